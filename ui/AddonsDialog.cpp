#include "ui/AddonsDialog.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QShowEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "install/GameInstall.h"
#include "install/WinePaths.h"
#include "ui/QtPlatform.h"
#include "ui/SharedState.h"

int32_t FullWidth = 0;

namespace {

constexpr int ClientWidth = 655;
constexpr int ClientHeight = 183;
// The fixed dialog frame that Windows draws, 3 pixels on either side; the
// dialog's widths are outer widths.
constexpr int DialogFrameWidth = 6;
// The client width of the narrow dialog, whose outer width is Panel1's left.
constexpr int PanelLeft = 336;
constexpr int NarrowClientWidth = PanelLeft - DialogFrameWidth;
// An add-on line's height for one line of text.
constexpr int LineHeight = 20;

const QColor Navy(0, 0, 128);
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
void fitLine(HintedLabel* line) {
  const int maxWidth = NarrowClientWidth - 2 * line->x();
  line->setWordWrap(false);
  const QSize natural = line->sizeHint();
  if (natural.width() <= maxWidth) {
    line->resize(natural.width(), std::max(natural.height(), LineHeight));
    return;
  }
  line->setWordWrap(true);
  line->resize(maxWidth, std::max(line->heightForWidth(maxWidth), LineHeight));
}

// The line's caption from its hint and the suffix for its flag.
void showAddon(HintedLabel* line, bool present, const char* const (&suffixes)[2]) {
  setFontColor(line, AddonColors[present]);
  line->setText(line->Hint + textToQString(suffixes[present]));
  fitLine(line);
}

}  // namespace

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

AddonsDialog::AddonsDialog(IPlatform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform) {
  createControls();
  FormCreate();
}

void AddonsDialog::createControls() {
  setObjectName("OKBottomDlg");
  setWindowTitle("Whether or not you've got important addons");
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(ClientWidth, ClientHeight);
  // The buttons' font; the lines and links set their own.
  setFont(dialogFont(11, false));

  auto makeLine = [this](const char* name, const char* caption, int top) {
    auto* line = new HintedLabel(textToQString(caption), this);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setFont(dialogFont(13, true));
    line->move(16, top);
    fitLine(line);
    return line;
  };
  StaticText1 = makeLine("StaticText1", "Giants patch 1.4", 16);
  StaticText2 = makeLine("StaticText2", "PMS map pack 1 (1 additional map)", 48);
  StaticText3 = makeLine("StaticText3", "Unofficial map pack 1 (24 maps)", 80);
  StaticText4 = makeLine("StaticText4", "GMM (for playing usermade maps)", 112);

  // Raised inner and lowered outer bevel: an etched groove.
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(PanelLeft, 8, 313, 169);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  Label1 = new QLabel("You can get Giants stuff from these sites:", Panel1);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setFont(dialogFont(11, false));
  Label1->move(8, 8);
  Label1->adjustSize();

  QFont linkFont = dialogFont(11, false);
  linkFont.setUnderline(true);
  auto makeLink = [&](const char* name, const char* caption, int top) {
    auto* link = new LinkLabel(textToQString(caption), Panel1);
    link->setObjectName(name);
    link->setTextFormat(Qt::PlainText);
    link->setFont(linkFont);
    setFontColor(link, Navy);
    link->setCursor(Qt::PointingHandCursor);
    link->move(8, top);
    link->adjustSize();
    return link;
  };
  // Where a player finds the community, help with the game on today's
  // systems, and the game itself with its last patch.
  Label2 = makeLink("Label2", "https://www.giantswd.org/", 32);
  Label3 = makeLink("Label3", "https://www.pcgamingwiki.com/wiki/Giants:_Citizen_Kabuto", 56);
  Label4 = makeLink("Label4", "https://en.wikipedia.org/wiki/Giants:_Citizen_Kabuto", 80);
  Label5 = makeLink("Label5", "https://www.gog.com/game/giants_citizen_kabuto", 104);
  Label6 = makeLink("Label6", "Get rid of censorship in US version", 128);
  for (LinkLabel* link : {Label2, Label3, Label4, Label5})
    link->onClick = [this, link] { HyperlinkClick(link); };
  Label6->onClick = [this] { Label6Click(); };

  Button1 = new QPushButton("Close", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(16, 152, 73, 25);
  Button3 = new QPushButton("Scan again", this);
  Button3->setObjectName("Button3");
  Button3->setGeometry(120, 152, 73, 25);
  Button2 = new QPushButton("Download ->", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(224, 152, 75, 25);
  // Esc rejects the dialog as well, which is Button1's Cancel.
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { done(RetryResult); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(600);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

void AddonsDialog::FormCreate() {
  for (HintedLabel* line : {StaticText1, StaticText2, StaticText3, StaticText4})
    line->Hint = line->text();

  // Once per run, so the order stays the same for every showing.
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  const std::array<int, 3> rows = drawFanSiteRows(random);
  Label2->move(Label2->x(), rows[0]);
  Label3->move(Label3->x(), rows[1]);
  Label4->move(Label4->x(), rows[2]);
}

void AddonsDialog::showEvent(QShowEvent* event) {
  // A window restored by the user is not a new showing.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void AddonsDialog::FormShow() {
  if (FullWidth == 0) FullWidth = outerWidth();
  // Narrow: the link panel lies beyond the right edge until "Download ->".
  setOuterWidth(Panel1->x());
  // Centred as it opens, narrow; "Download ->" then widens it to the right.
  ::centreOnScreen(*this);
  Label6->setVisible(IsCensored);
  showAddon(StaticText1, HasPatch14, PatchStateTexts);
  showAddon(StaticText2, HasPMSMapPack1, AddonStateTexts);
  showAddon(StaticText3, HasUnofficialMapPack1, AddonStateTexts);
  showAddon(StaticText4, HasGMM, AddonStateTexts);
  Button2->setEnabled(true);
}

void AddonsDialog::Button2Click() {
  setOuterWidth(FullWidth);
  Button2->setEnabled(false);
}

void AddonsDialog::Timer1Timer() {
  // Only the missing patch blinks; green, or the colour before the first
  // showing, stays.
  const QColor color = fontColor(StaticText1);
  if (color == AddonColors[false])
    setFontColor(StaticText1, Yellow);
  else if (color == Yellow)
    setFontColor(StaticText1, AddonColors[false]);
}

void AddonsDialog::HyperlinkClick(QLabel* sender) {
  std::string address = QStringToAnsi(sender->text());
  if (const size_t blank = address.find(' '); blank != std::string::npos) address.resize(blank);
  m_platform.openUrl(address);
}

void AddonsDialog::Label6Click() {
  if (m_platform.messageBox(CensorQuestionText, "", MessageButtons::YesNo) != MessageResult::Yes) return;
  // Found the way detection finds it, whatever the case of its name; a
  // failed deletion shows as the link staying after the rescan.
  const std::string path = resolveFile(joinPath(GameDir, CensorFile));
  if (!path.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  done(RetryResult);
}

int AddonsDialog::outerWidth() const { return width() + DialogFrameWidth; }

void AddonsDialog::setOuterWidth(int outerWidth) {
  setFixedSize(outerWidth - DialogFrameWidth, ClientHeight);
}
