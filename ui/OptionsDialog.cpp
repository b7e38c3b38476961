#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/QtPlatform.h"
#include "ui/Settings.h"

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
  button->setGeometry(left, 272, 75, 25);
  return button;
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
  setFixedSize(313, 304);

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
