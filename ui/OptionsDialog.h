#pragma once
// The options dialog: what the list shows of players and dedicated hosts,
// the desktop alerts with their friends list, and whether the community
// server list is asked.
#include <QDialog>
#include <string>
#include <vector>

#include "view/ListDrawing.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit OptionsDialog(QWidget* parent = nullptr);

  // The ticks as options, and the other way round.
  DisplayOptions options() const;
  void setOptions(const DisplayOptions& options);

  bool alertsOn() const;
  void setAlertsOn(bool on);
  // The friends list, one name a line in the dialog.
  std::vector<std::string> friends() const;
  void setFriends(const std::vector<std::string>& friends);
  bool askCommunityList() const;
  void setAskCommunityList(bool ask);

 private:
  QCheckBox* m_hideHostBox;
  QCheckBox* m_showFragsBox;
  QCheckBox* m_showDeathsBox;
  QCheckBox* m_showPingBox;
  QCheckBox* m_showIndexBox;
  QCheckBox* m_alertsBox;
  QLabel* m_friendsLabel;
  QPlainTextEdit* m_friendsEdit;
  QCheckBox* m_askCommunityListBox;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
};
