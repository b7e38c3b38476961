#pragma once
// The options dialog: what the list shows of players and dedicated hosts,
// the desktop alerts with their friends list, whether the community server
// list is asked, and which install of the game joins.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/InstallSearch.h"
#include "view/ListDrawing.h"

class QCheckBox;
class QComboBox;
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
  // The language chosen: one of the five, or none for the desktop's.
  std::optional<Language> languageChoice() const;
  void setLanguageChoice(std::optional<Language> choice);

  // The installs found, the one in use (by its folder) selected.
  void setInstalls(const std::vector<FoundInstall>& installs, const std::string& current);
  // The folder of the install selected; empty when none is.
  std::string chosenGameDir() const;
  // Where "Choose folder..." gets its folder; unset, a folder dialog. Tests
  // answer here instead.
  std::function<std::optional<std::string>(const std::string& startDir)> folderChooser;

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
  QLabel* m_languageLabel;
  QComboBox* m_languageBox;
  QComboBox* m_installsBox;
  QLabel* m_runnerLabel;
  QPushButton* m_chooseFolderButton;
  std::vector<FoundInstall> m_installs;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;

  void chooseFolder();
  // The language, right of "Choose folder...", each named in itself.
  void addLanguageChoice();
  void showRunner();
};
