#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "install/GameFolderCheck.h"
#include "session/Settings.h"
#include "text/Windows1252.h"
#include "ui/MissingGame.h"
#include "ui/QtPlatform.h"

namespace {

QCheckBox* makeCheckBox(const char* name, const char* caption, int left, int top, int width,
                        bool ticked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(left, top, width, 17);
  box->setChecked(ticked);
  return box;
}

QPushButton* makeButton(const char* name, const char* caption, int left, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(left, 416, 75, 25);
  return button;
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
  setWindowTitle("Options");
  // The fixed sizes below fit the captions in a narrow 8-point face; "Arial"
  // (Liberation Sans) is one, the desktop's default sans often is not.
  setFont(QFont("Arial", 8));
  // A fixed dialog border: the client area keeps its size.
  setFixedSize(313, 448);

  const DisplayOptions defaults;
  m_hideHostBox = makeCheckBox("hideHostBox", "Hide host on dedicated servers", 16, 8, 185,
                               defaults.hideHostOnDedicated, this);
  m_showFragsBox =
      makeCheckBox("showFragsBox", "Show player frags", 16, 40, 121, defaults.showFrags, this);
  m_showDeathsBox =
      makeCheckBox("showDeathsBox", "Show player deaths", 16, 56, 121, defaults.showDeaths, this);
  m_showPingBox =
      makeCheckBox("showPingBox", "Show player ping", 16, 72, 121, defaults.showPing, this);
  m_showIndexBox =
      makeCheckBox("showIndexBox", "Show player index", 16, 88, 121, defaults.showIndex, this);

  // Below the list's options, what a player asks of the program beyond it.
  m_alertsBox = makeCheckBox("alertsBox", "Desktop alerts: a free slot, a server back, a friend",
                             16, 120, 281, true, this);
  m_friendsLabel = new QLabel("Friends, one name a line:", this);
  m_friendsLabel->setObjectName("friendsLabel");
  m_friendsLabel->setGeometry(16, 144, 281, 14);
  m_friendsEdit = new QPlainTextEdit(this);
  m_friendsEdit->setObjectName("friendsEdit");
  m_friendsEdit->setGeometry(16, 160, 281, 72);
  m_friendsEdit->setTabChangesFocus(true);
  // A name is one line.
  m_friendsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_askCommunityListBox = makeCheckBox("askCommunityListBox", "Ask the community server list", 16,
                                       240, 281, false, this);
  connect(m_alertsBox, &QCheckBox::toggled, this, [this](bool on) {
    m_friendsLabel->setEnabled(on);
    m_friendsEdit->setEnabled(on);
  });

  // Which install joins: those found, or a folder of the user's.
  auto* gameLabel = new QLabel("Giants to join with:", this);
  gameLabel->setObjectName("gameLabel");
  gameLabel->setGeometry(16, 266, 281, 14);
  m_installsBox = new QComboBox(this);
  m_installsBox->setObjectName("installsBox");
  m_installsBox->setGeometry(16, 282, 281, 22);
  m_runnerLabel = new QLabel(this);
  m_runnerLabel->setObjectName("runnerLabel");
  m_runnerLabel->setGeometry(16, 308, 281, 68);
  m_runnerLabel->setWordWrap(true);
  m_runnerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_runnerLabel->setTextFormat(Qt::PlainText);
  m_chooseFolderButton = new QPushButton("Choose folder...", this);
  m_chooseFolderButton->setObjectName("chooseFolderButton");
  m_chooseFolderButton->setGeometry(16, 378, 100, 25);
  connect(m_installsBox, &QComboBox::currentIndexChanged, this, [this] { showRunner(); });
  connect(m_chooseFolderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
  showRunner();

  // Enter presses OK; Esc (and closing the window) reject, as Cancel does.
  m_okButton = makeButton("okButton", "OK", 71, this);
  m_okButton->setDefault(true);
  m_cancelButton = makeButton("cancelButton", "Cancel", 159, this);
  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Centred on the screen rather than over the main window.
  centreOnScreen(*this);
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
    m_runnerLabel->setText("No Giants was found. Choose the folder that holds Giants.exe.");
    return;
  }
  const FoundInstall& install = m_installs[static_cast<size_t>(index)];
  m_runnerLabel->setText(breakablePath(QString::fromStdString(install.gameDir)) + "\nStarted by " +
                         breakablePath(QString::fromStdString(runnerDescription(install.runner))));
  m_installsBox->setToolTip(QString::fromStdString(install.gameDir));
}

void OptionsDialog::chooseFolder() {
  const std::string start = chosenGameDir();
  const std::optional<std::string> folder =
      folderChooser ? folderChooser(start) : pickGameFolder(this, start);
  if (!folder) return;
  const FoundInstall install = installOfFolder(*folder, m_installs);
  if (install.gameDir.empty()) {
    m_runnerLabel->setText(breakablePath(fromWindows1252(gameFolderProblem(*folder))));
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
