#include "ui/OptionsDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <utility>

#include "install/GameFolderCheck.h"
#include "session/Settings.h"
#include "text/Windows1252.h"
#include "ui/MissingGame.h"
#include "ui/QtPlatform.h"
#include "ui/Translators.h"
#include "view/Translated.h"

namespace {

constexpr int DialogWidth = 313;
constexpr int DialogHeight = 448;
constexpr int Margin = 16;
constexpr int ColumnWidth = DialogWidth - 2 * Margin;
// The list's four player boxes follow each other at 16 px steps.
constexpr int CheckBoxHeight = 16;
constexpr int LabelHeight = 14;
constexpr int ButtonHeight = 25;

template <typename Widget>
Widget* fixed(Widget* widget, const char* name, int width, int height) {
  widget->setObjectName(name);
  widget->setFixedSize(width, height);
  return widget;
}

QCheckBox* makeCheckBox(const char* name, const QString& caption, int width, bool ticked,
                        QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  // A translation longer than the box was made for widens it, within the
  // column: the caption's room is the box less its mark.
  QStyleOptionButton option;
  option.initFrom(box);
  option.rect = QRect(0, 0, width, CheckBoxHeight);
  option.text = caption;
  const int mark =
      width - box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
  const int needed = mark + box->fontMetrics().horizontalAdvance(caption);
  fixed(box, name, std::clamp(needed, width, ColumnWidth), CheckBoxHeight);
  box->setChecked(ticked);
  return box;
}

QPushButton* makeButton(const char* name, const QString& caption, int width, QWidget* parent) {
  return fixed(new QPushButton(caption, parent), name, width, ButtonHeight);
}

// A path may break after each separator: a label wraps at spaces only.
QString breakablePath(QString shown) {
  shown.replace('/', QStringLiteral("/\u200B"));
  return shown;
}

// Who knows of the install and the end of its folder: the whole folder is
// shown below the list.
QString installCaption(const FoundInstall& install) {
  QString folder = QString::fromStdString(install.gameDir);
  const QStringList parts = folder.split('/', Qt::SkipEmptyParts);
  if (parts.size() > 2)
    folder = QString::fromUtf8("\u2026/") + parts.mid(parts.size() - 2).join('/') + "/";
  QString caption =
      QString::fromStdString(install.runner.source.empty() ? "Wine" : install.runner.source) +
      ": " + folder;
  if (!install.version.empty()) caption = QString::fromStdString(install.version) + "  " + caption;
  return caption;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("optionsDialog");
  setWindowTitle(tr("Options"));
  // The fixed sizes below fit the captions in a narrow 8-point face; "Arial"
  // (Liberation Sans) is one, the desktop's default sans often is not.
  setFont(QFont("Arial", 8));
  // A fixed dialog border: the client area keeps its size.
  setFixedSize(DialogWidth, DialogHeight);

  const DisplayOptions defaults;
  m_hideHostBox = makeCheckBox("hideHostBox", tr("Hide host on dedicated servers"), 185,
                               defaults.hideHostOnDedicated, this);
  m_showFragsBox =
      makeCheckBox("showFragsBox", tr("Show player frags"), 121, defaults.showFrags, this);
  m_showDeathsBox =
      makeCheckBox("showDeathsBox", tr("Show player deaths"), 121, defaults.showDeaths, this);
  m_showPingBox = makeCheckBox("showPingBox", tr("Show player ping"), 121, defaults.showPing, this);
  m_showIndexBox =
      makeCheckBox("showIndexBox", tr("Show player index"), 121, defaults.showIndex, this);

  // Below the list's options, what a player asks of the program beyond it.
  m_alertsBox =
      makeCheckBox("alertsBox", tr("Desktop alerts: a free slot, a server back, a friend"),
                   ColumnWidth, true, this);
  m_friendsLabel = fixed(new QLabel(tr("Friends, one name a line:"), this), "friendsLabel",
                         ColumnWidth, LabelHeight);
  m_friendsEdit = fixed(new QPlainTextEdit(this), "friendsEdit", ColumnWidth, 72);
  m_friendsEdit->setTabChangesFocus(true);
  // A name is one line.
  m_friendsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_askCommunityListBox = makeCheckBox("askCommunityListBox", tr("Ask the community server list"),
                                       ColumnWidth, false, this);
  connect(m_alertsBox, &QCheckBox::toggled, this, [this](bool on) {
    m_friendsLabel->setEnabled(on);
    m_friendsEdit->setEnabled(on);
  });

  // Which install joins: those found, or a folder of the user's.
  auto* gameLabel =
      fixed(new QLabel(tr("Giants to join with:"), this), "gameLabel", ColumnWidth, LabelHeight);
  m_installsBox = fixed(new QComboBox(this), "installsBox", ColumnWidth, 22);
  m_runnerLabel = fixed(new QLabel(this), "runnerLabel", ColumnWidth, 68);
  m_runnerLabel->setWordWrap(true);
  m_runnerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_runnerLabel->setTextFormat(Qt::PlainText);
  m_chooseFolderButton = makeButton("chooseFolderButton", tr("Choose folder..."), 100, this);
  connect(m_installsBox, &QComboBox::currentIndexChanged, this, [this] { showRunner(); });
  connect(m_chooseFolderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
  showRunner();

  // Enter presses OK; Esc (and closing the window) reject, as Cancel does.
  m_okButton = makeButton("okButton", tr("OK"), 75, this);
  m_okButton->setDefault(true);
  m_cancelButton = makeButton("cancelButton", tr("Cancel"), 75, this);
  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // One column, its groups apart by the gaps between them.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Margin, 8, Margin, 7);
  column->setSpacing(0);
  const std::pair<QWidget*, int> rows[] = {
      {m_hideHostBox, 16},         {m_showFragsBox, 0}, {m_showDeathsBox, 0}, {m_showPingBox, 0},
      {m_showIndexBox, 16},        {m_alertsBox, 8},    {m_friendsLabel, 2},  {m_friendsEdit, 8},
      {m_askCommunityListBox, 10}, {gameLabel, 2},      {m_installsBox, 4},   {m_runnerLabel, 2},
      {m_chooseFolderButton, 13},
  };
  for (const auto& [widget, gapBelow] : rows) {
    column->addWidget(widget, 0, Qt::AlignLeft);
    column->addSpacing(gapBelow);
  }
  // OK and Cancel a little left of the middle.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(13);
  buttons->addSpacing(71 - Margin);
  buttons->addWidget(m_okButton);
  buttons->addWidget(m_cancelButton);
  buttons->addStretch();
  column->addLayout(buttons);
  column->addStretch();
  column->activate();
  addLanguageChoice();

  // Centred on the screen rather than over the main window.
  centreOnScreen(*this);
}

void OptionsDialog::addLanguageChoice() {
  m_languageLabel = new QLabel(tr("Language:"), this);
  m_languageLabel->setObjectName("languageLabel");
  m_languageBox = new QComboBox(this);
  m_languageBox->setObjectName("languageBox");
  m_languageBox->addItem(tr("Automatic"));
  for (Language language : Languages) m_languageBox->addItem(languageName(language));
  m_languageLabel->setBuddy(m_languageBox);
  // Right of "Choose folder...", outside the column, so that it moves
  // nothing: the language, each named in itself.
  const QRect folderButton = m_chooseFolderButton->geometry();
  const int boxWidth = 110;
  const int boxLeft = Margin + ColumnWidth - boxWidth;
  const int labelLeft = folderButton.right() + 1 + 8;
  m_languageLabel->setGeometry(labelLeft, folderButton.y(), boxLeft - 6 - labelLeft,
                               folderButton.height());
  m_languageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_languageBox->setGeometry(boxLeft, folderButton.y(), boxWidth, folderButton.height());
  // Read after the folder's button, before OK.
  setTabOrder(m_chooseFolderButton, m_languageBox);
  setTabOrder(m_languageBox, m_okButton);
}

DisplayOptions OptionsDialog::options() const {
  DisplayOptions options;
  options.hideHostOnDedicated = m_hideHostBox->isChecked();
  options.showFrags = m_showFragsBox->isChecked();
  options.showDeaths = m_showDeathsBox->isChecked();
  options.showPing = m_showPingBox->isChecked();
  options.showIndex = m_showIndexBox->isChecked();
  return options;
}

void OptionsDialog::setOptions(const DisplayOptions& options) {
  m_hideHostBox->setChecked(options.hideHostOnDedicated);
  m_showFragsBox->setChecked(options.showFrags);
  m_showDeathsBox->setChecked(options.showDeaths);
  m_showPingBox->setChecked(options.showPing);
  m_showIndexBox->setChecked(options.showIndex);
}

bool OptionsDialog::alertsOn() const { return m_alertsBox->isChecked(); }

void OptionsDialog::setAlertsOn(bool on) { m_alertsBox->setChecked(on); }

std::vector<std::string> OptionsDialog::friends() const {
  return friendsFromText(m_friendsEdit->toPlainText());
}

void OptionsDialog::setFriends(const std::vector<std::string>& friends) {
  m_friendsEdit->setPlainText(friendsToText(friends));
}

std::optional<Language> OptionsDialog::languageChoice() const {
  const int index = m_languageBox->currentIndex();
  if (index <= 0) return std::nullopt;
  return Languages[static_cast<size_t>(index - 1)];
}

void OptionsDialog::setLanguageChoice(std::optional<Language> choice) {
  int index = 0;
  for (size_t i = 0; choice && i < Languages.size(); ++i)
    if (Languages[i] == *choice) index = static_cast<int>(i) + 1;
  m_languageBox->setCurrentIndex(index);
}

bool OptionsDialog::askCommunityList() const { return m_askCommunityListBox->isChecked(); }

void OptionsDialog::setAskCommunityList(bool ask) { m_askCommunityListBox->setChecked(ask); }

void OptionsDialog::setInstalls(const std::vector<FoundInstall>& installs,
                                const std::string& current) {
  m_installs = installs;
  const QSignalBlocker quiet(m_installsBox);
  m_installsBox->clear();
  for (const FoundInstall& install : m_installs) m_installsBox->addItem(installCaption(install));
  m_installsBox->setCurrentIndex(-1);
  for (size_t i = 0; i < m_installs.size(); ++i)
    if (m_installs[i].gameDir == current) m_installsBox->setCurrentIndex(static_cast<int>(i));
  if (m_installsBox->currentIndex() < 0 && !m_installs.empty()) m_installsBox->setCurrentIndex(0);
  showRunner();
}

std::string OptionsDialog::chosenGameDir() const {
  const int index = m_installsBox->currentIndex();
  return index < 0 ? std::string() : m_installs[static_cast<size_t>(index)].gameDir;
}

void OptionsDialog::showRunner() {
  const int index = m_installsBox->currentIndex();
  if (index < 0) {
    m_runnerLabel->setText(tr("No Giants was found. Choose the folder that holds Giants.exe."));
    return;
  }
  const FoundInstall& install = m_installs[static_cast<size_t>(index)];
  m_runnerLabel->setText(
      tr("%1\nStarted by %2")
          .arg(breakablePath(QString::fromStdString(install.gameDir)),
               breakablePath(QString::fromStdString(runnerDescription(install.runner)))));
  m_installsBox->setToolTip(QString::fromStdString(install.gameDir));
}

void OptionsDialog::chooseFolder() {
  const std::string start = chosenGameDir();
  const std::optional<std::string> folder =
      folderChooser ? folderChooser(start) : pickGameFolder(this, start);
  if (!folder) return;
  const FoundInstall install = installOfFolder(*folder, m_installs);
  if (install.gameDir.empty()) {
    m_runnerLabel->setText(breakablePath(fromWindows1252(translated(gameFolderPhrase(*folder)))));
    return;
  }
  for (size_t i = 0; i < m_installs.size(); ++i) {
    if (m_installs[i].gameDir == install.gameDir) {
      m_installsBox->setCurrentIndex(static_cast<int>(i));
      showRunner();
      return;
    }
  }
  m_installs.push_back(install);
  m_installsBox->addItem(installCaption(install));
  m_installsBox->setCurrentIndex(static_cast<int>(m_installs.size() - 1));
  showRunner();
}
