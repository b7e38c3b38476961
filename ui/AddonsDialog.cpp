#include "ui/AddonsDialog.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QGridLayout>
#include <QMouseEvent>
#include <QShowEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "install/GameInstall.h"
#include "install/WinePaths.h"
#include "text/Windows1252.h"
#include "ui/QtPlatform.h"

namespace {

constexpr int ClientWidth = 655;
constexpr int ClientHeight = 183;
constexpr int PanelLeft = 336;
constexpr int PanelWidth = 313;
constexpr int PanelHeight = 169;
// The narrow dialog ends a little short of the sites panel, so that none of
// the panel's edge shows.
constexpr int NarrowClientWidth = PanelLeft - 6;
// An add-on line's height for one line of text, and the step between lines.
constexpr int LineHeight = 20;
constexpr int LineStep = 32;
constexpr int LineLeft = 16;
// The sites panel's caption and links, one every LinkStep px.
constexpr int LinkStep = 24;
constexpr int LinkRows = 6;

const QColor Navy(0, 0, 128);
// The lines of add-ons that cannot be judged without the game.
const QColor UnknownColor(128, 128, 128);
const QColor Yellow(255, 255, 0);

// "MS Sans Serif" where it is installed, else a sans face of about its
// widths. The size is the character height in pixels, without the leading.
QFont dialogFont(int characterHeight, bool bold) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(characterHeight);
  font.setBold(bold);
  return font;
}

void setFontColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

QColor fontColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

// Sizes a line to its text. A line too long for the narrow dialog, as a
// missing add-on's line can be, wraps onto a second line within the rows'
// spacing instead of running under the dialog's edge.
void fitLine(AddonLine* line) {
  const int maxWidth = NarrowClientWidth - 2 * LineLeft;
  line->setWordWrap(false);
  const QSize natural = line->sizeHint();
  if (natural.width() <= maxWidth) {
    line->setFixedSize(natural.width(), std::max(natural.height(), LineHeight));
    return;
  }
  line->setWordWrap(true);
  line->setFixedSize(maxWidth, std::max(line->heightForWidth(maxWidth), LineHeight));
}

void showLine(AddonLine* line, bool present, const QString& text) {
  setFontColor(line, AddonColors[present]);
  line->setText(text);
  fitLine(line);
}

// The line's caption from its add-on's name and the suffix for its flag.
void showAddon(AddonLine* line, bool present, const char* const (&suffixes)[2]) {
  showLine(line, present, line->addonName() + AddonsDialog::tr(suffixes[present]));
}

// Without the game: grey, saying why it is not known.
void showUnknownAddon(AddonLine* line) {
  setFontColor(line, UnknownColor);
  line->setText(line->addonName() + AddonsDialog::tr(GameMissingAddonText));
  fitLine(line);
}

}  // namespace

std::string patchLineText(const std::string& gameVersion, bool patched) {
  if (gameVersion.empty())
    return toWindows1252(AddonsDialog::tr("Giants patch 1.4") +
                         AddonsDialog::tr(PatchStateTexts[patched]));
  return "Giants " + gameVersion +
         toWindows1252(patched ? AddonsDialog::tr(PatchStateTexts[true])
                               : AddonsDialog::tr(": patch 1.4 missing"));
}

std::array<int, 3> drawFanSiteRows(QRandomGenerator& random) {
  auto draw = [&random] { return 32 + 24 * static_cast<int>(random.bounded(3)); };
  std::array<int, 3> rows{};
  rows[0] = draw();
  do rows[1] = draw();
  while (rows[1] == rows[0]);
  do rows[2] = draw();
  while (rows[2] == rows[0] || rows[2] == rows[1]);
  return rows;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
    onClick();
}

AddonsDialog::AddonsDialog(IPlatform& platform, const GameInstall& install, QWidget* parent)
    : QDialog(parent), m_platform(platform), m_install(install) {
  createWidgets();
}

void AddonsDialog::createWidgets() {
  setObjectName("addonsDialog");
  setWindowTitle(tr("Whether or not you've got important addons"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(ClientWidth, ClientHeight);
  // The buttons' font; the lines and links set their own.
  setFont(dialogFont(11, false));
  // The whole dialog's width, laid out once: narrowing the dialog leaves
  // the sites panel beyond its right edge.
  m_page = new QWidget(this);
  m_page->setObjectName("addonsPage");
  m_page->setFixedSize(ClientWidth, ClientHeight);

  auto makeLine = [this](const char* name, const QString& caption) {
    auto* line = new AddonLine(caption, m_page);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setFont(dialogFont(13, true));
    fitLine(line);
    return line;
  };
  m_patchLine = makeLine("patchLine", tr("Giants patch 1.4"));
  m_pmsMapPackLine = makeLine("pmsMapPackLine", tr("PMS map pack 1 (1 additional map)"));
  m_unofficialMapPackLine =
      makeLine("unofficialMapPackLine", tr("Unofficial map pack 1 (24 maps)"));
  m_gmmLine = makeLine("gmmLine", tr("GMM (for playing usermade maps)"));

  // Raised inner and lowered outer bevel: an etched groove.
  m_sitesPanel = new QFrame(m_page);
  m_sitesPanel->setObjectName("sitesPanel");
  m_sitesPanel->setFixedSize(PanelWidth, PanelHeight);
  m_sitesPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  m_sitesPanel->setLineWidth(1);
  m_sitesPanel->setMidLineWidth(0);

  m_sitesCaption = new QLabel(tr("You can get Giants stuff from these sites:"), m_sitesPanel);
  m_sitesCaption->setObjectName("sitesCaption");
  m_sitesCaption->setTextFormat(Qt::PlainText);
  m_sitesCaption->setFont(dialogFont(11, false));
  m_sitesCaption->setFixedSize(m_sitesCaption->sizeHint());

  QFont linkFont = dialogFont(11, false);
  linkFont.setUnderline(true);
  auto makeLink = [&](const char* name, const QString& caption, QWidget* parent) {
    auto* link = new LinkLabel(caption, parent);
    link->setObjectName(name);
    link->setTextFormat(Qt::PlainText);
    link->setFont(linkFont);
    setFontColor(link, Navy);
    link->setCursor(Qt::PointingHandCursor);
    link->setFixedSize(link->sizeHint());
    return link;
  };
  // Where a player finds the community, help with the game on today's
  // systems, and the game itself with its last patch.
  m_communityLink = makeLink("communityLink", "https://www.giantswd.org/", m_sitesPanel);
  m_compatibilityLink =
      makeLink("compatibilityLink", "https://www.pcgamingwiki.com/wiki/Giants:_Citizen_Kabuto",
               m_sitesPanel);
  m_encyclopediaLink = makeLink(
      "encyclopediaLink", "https://en.wikipedia.org/wiki/Giants:_Citizen_Kabuto", m_sitesPanel);
  m_storeLink =
      makeLink("storeLink", "https://www.gog.com/game/giants_citizen_kabuto", m_sitesPanel);
  m_censorshipLink =
      makeLink("censorshipLink", tr("Get rid of censorship in US version"), m_sitesPanel);
  for (LinkLabel* link : {m_communityLink, m_compatibilityLink, m_encyclopediaLink, m_storeLink})
    link->onClick = [this, link] { openLink(link); };
  m_censorshipLink->onClick = [this] { removeCensoring(); };
  // Beside the patch line's "Giants: not found", in the links' style.
  m_chooseFolderLink = makeLink("chooseFolderLink", tr(ChooseFolderText), m_page);
  m_chooseFolderLink->hide();
  m_chooseFolderLink->onClick = [this] { done(ChooseFolderResult); };

  auto makeButton = [this](const char* name, const QString& caption, int width) {
    auto* button = new QPushButton(caption, m_page);
    button->setObjectName(name);
    button->setFixedSize(width, 25);
    return button;
  };
  m_closeButton = makeButton("closeButton", tr("Close"), 73);
  m_scanAgainButton = makeButton("scanAgainButton", tr("Scan again"), 73);
  m_downloadButton = makeButton("downloadButton", tr("Download ->"), 75);
  // Esc rejects the dialog as well, as "Close" does.
  connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_scanAgainButton, &QPushButton::clicked, this, [this] { done(RetryResult); });
  connect(m_downloadButton, &QPushButton::clicked, this, &AddonsDialog::showDownloadSites);

  layOut();

  m_blinkTimer = new QTimer(this);
  m_blinkTimer->setObjectName("blinkTimer");
  m_blinkTimer->setInterval(600);
  connect(m_blinkTimer, &QTimer::timeout, this, &AddonsDialog::blinkPatchLine);
  m_blinkTimer->start();
}

void AddonsDialog::layOut() {
  // The lines one every LineStep px, the folder link beside the first.
  auto* lines = new QGridLayout;
  lines->setSpacing(0);
  auto* firstLine = new QHBoxLayout;
  firstLine->setSpacing(12);
  firstLine->addWidget(m_patchLine, 0, Qt::AlignTop);
  firstLine->addWidget(m_chooseFolderLink, 0, Qt::AlignVCenter);
  firstLine->addStretch();
  lines->addLayout(firstLine, 0, 0, Qt::AlignTop);
  int row = 1;
  for (AddonLine* line : {m_pmsMapPackLine, m_unofficialMapPackLine, m_gmmLine})
    lines->addWidget(line, row++, 0, Qt::AlignLeft | Qt::AlignTop);
  for (int k = 0; k < row; ++k) lines->setRowMinimumHeight(k, LineStep);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(31);
  for (QPushButton* button : {m_closeButton, m_scanAgainButton, m_downloadButton})
    buttons->addWidget(button);
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addSpacing(8);
  left->addLayout(lines);
  left->addStretch();
  left->addLayout(buttons);

  auto* page = new QHBoxLayout(m_page);
  page->setContentsMargins(LineLeft, 8, 6, 6);
  page->setSpacing(0);
  page->addLayout(left, 1);
  page->addWidget(m_sitesPanel);

  placeFanSiteLinks();
  page->activate();
}

void AddonsDialog::placeFanSiteLinks() {
  // Once per run, so the order stays the same for every showing.
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  const std::array<int, 3> rows = drawFanSiteRows(random);
  auto* links = new QGridLayout;
  links->setSpacing(0);
  auto rowOf = [](int top) { return (top - 8) / LinkStep; };
  links->addWidget(m_sitesCaption, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  links->addWidget(m_communityLink, rowOf(rows[0]), 0, Qt::AlignLeft | Qt::AlignTop);
  links->addWidget(m_compatibilityLink, rowOf(rows[1]), 0, Qt::AlignLeft | Qt::AlignTop);
  links->addWidget(m_encyclopediaLink, rowOf(rows[2]), 0, Qt::AlignLeft | Qt::AlignTop);
  links->addWidget(m_storeLink, 4, 0, Qt::AlignLeft | Qt::AlignTop);
  links->addWidget(m_censorshipLink, 5, 0, Qt::AlignLeft | Qt::AlignTop);
  for (int k = 0; k < LinkRows; ++k) links->setRowMinimumHeight(k, LinkStep);
  auto* panel = new QVBoxLayout(m_sitesPanel);
  // Measured from the panel's outer edge, as the links' rows are.
  const int inset = 8 - m_sitesPanel->frameWidth();
  panel->setContentsMargins(inset, inset, inset, 0);
  panel->setSpacing(0);
  panel->addLayout(links);
  panel->addStretch();
  panel->activate();
}

void AddonsDialog::showEvent(QShowEvent* event) {
  // A window restored by the user is not a new showing.
  if (!event->spontaneous()) prepareShowing();
  QDialog::showEvent(event);
}

void AddonsDialog::prepareShowing() {
  // Narrow: the sites panel lies beyond the right edge until "Download ->".
  setFixedSize(NarrowClientWidth, ClientHeight);
  // Centred as it opens, narrow; "Download ->" then widens it to the right.
  ::centreOnScreen(*this);
  const bool gameFound = !m_install.gameDir.empty();
  m_censorshipLink->setVisible(gameFound && m_install.isCensored);
  m_chooseFolderLink->setVisible(!gameFound);
  m_downloadButton->setEnabled(true);
  if (!gameFound) {
    // Red, so that it blinks as a missing patch does.
    setFontColor(m_patchLine, AddonColors[false]);
    m_patchLine->setText(tr(GameMissingLineText));
    fitLine(m_patchLine);
    for (AddonLine* line : {m_pmsMapPackLine, m_unofficialMapPackLine, m_gmmLine})
      showUnknownAddon(line);
  } else {
    showLine(m_patchLine, m_install.hasPatch14,
             fromWindows1252(patchLineText(m_install.gameVersion, m_install.hasPatch14)));
    showAddon(m_pmsMapPackLine, m_install.hasPmsMapPack1, AddonStateTexts);
    showAddon(m_unofficialMapPackLine, m_install.hasUnofficialMapPack1, AddonStateTexts);
    showAddon(m_gmmLine, m_install.hasGmm, AddonStateTexts);
  }
  // The lines' new sizes and the folder link take their places before the
  // dialog shows.
  m_page->layout()->invalidate();
  m_page->layout()->activate();
}

void AddonsDialog::showDownloadSites() {
  setFixedSize(ClientWidth, ClientHeight);
  m_downloadButton->setEnabled(false);
}

void AddonsDialog::blinkPatchLine() {
  // Only the missing patch blinks; green, or the colour before the first
  // showing, stays.
  const QColor color = fontColor(m_patchLine);
  if (color == AddonColors[false])
    setFontColor(m_patchLine, Yellow);
  else if (color == Yellow)
    setFontColor(m_patchLine, AddonColors[false]);
}

void AddonsDialog::openLink(const QLabel* link) {
  std::string address = toWindows1252(link->text());
  if (const size_t blank = address.find(' '); blank != std::string::npos) address.resize(blank);
  m_platform.openUrl(address);
}

void AddonsDialog::removeCensoring() {
  if (m_platform.messageBox(toWindows1252(tr(CensorQuestionText)), "", MessageButtons::YesNo) !=
      MessageResult::Yes)
    return;
  // Found the way detection finds it, whatever the case of its name; a
  // failed deletion shows as the link staying after the rescan.
  const std::string path = resolveFile(joinPath(m_install.gameDir, CensorFile));
  if (!path.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  done(RetryResult);
}
