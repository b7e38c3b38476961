#pragma once
// The main window: the top panel with its buttons, the server list view,
// the watch bar, the capture and the redraw timer.
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/CaptureComponent.h"
#include "install/GameInstall.h"
#include "install/Platform.h"
#include "servers/ServerTable.h"
#include "ui/Querying.h"
#include "view/ListDrawing.h"

class AddonsDialog;
class OptionsDialog;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class ServerListView;
class WatchBar;

// How the program was asked to start; the defaults capture on the first
// adapter.
struct StartOptions {
  std::string gameDirOverride;  // --game-dir
  std::string adapterName;      // -i; empty: the first adapter
  std::string captureFile;      // -r; replayed at its recorded pace
  // The servers to ask (--query, --servers or the default list) and how.
  std::vector<QueryTarget> queryTargets;
  bool lan = false;          // --lan
  int intervalSeconds = 30;  // --interval
  // The list file that the server list dialog edits; empty: the default one.
  std::string serverListPath;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(IPlatform& platform, StartOptions options = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The servers this window shows; the capture thread publishes into it.
  ServerTable& serverTable() { return m_serverTable; }
  // What game detection found; the add-ons dialog and the join read it.
  GameInstall& gameInstall() { return m_install; }
  // The column of the language in use: 1 English to 5 Spanish.
  int language() const { return m_language; }
  // What the list shows of each player and of a dedicated host.
  const DisplayOptions& displayOptions() const { return m_displayOptions; }
  void setDisplayOptions(const DisplayOptions& options);

  ServerListView* listView() const { return m_listView; }
  WatchBar* watchBar() const { return m_watchBar; }
  OptionsDialog* optionsDialog() const { return m_optionsDialog; }
  AddonsDialog* addonsDialog() const { return m_addonsDialog; }
  // The capture; nothing once the window is closing.
  CaptureComponent* capture() const { return m_capture.get(); }

  // Which list the view buttons, the help button or a watch button ask for.
  ShownList shownList() const;
  // The window's outer width, frame included; the list picture follows it.
  int outerWidth() const;

  // Asks the redraw timer to draw the list again at its next tick.
  void requestRedraw() { m_serverTable.requestRedraw(); }
  // The redraw timer's tick: draws the list if anything asked for it.
  void redrawIfDirty();
  void setLanguage(int language);
  // "Freeze" stops capture and lets another adapter be chosen; "Continue"
  // goes on.
  void toggleFreeze();
  // "Options": the options dialog, then a redraw.
  void showOptions();
  // "Addons": the add-ons dialog, again after every rescan it asks for.
  void showAddons();
  // One blink of the "Addons" caption while the patch is missing.
  void blinkAddonsButton();
  // Game detection; without the game, an error box and the end of the
  // program.
  void locateGame();
  // The server menu's items, for the server it was opened on.
  void joinSelectedServer();
  void toggleWatchOfSelected();
  // "Servers": the dialog that edits the list of servers to ask.
  void editServerList();
  // Asking the servers: started with the window when there is anything to
  // ask, and when the server list dialog first gives it something.
  void startQuerying();
  bool querying() const { return m_querying != nullptr; }

 signals:
  // The capture thread asks for its end notification to run here.
  void captureWantsOwner();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createWidgets();
  QToolButton* makeToolButton(const char* name, const QString& caption, const QRect& place);
  void startCapture();
  // Captures on the adapter chosen in the combo box.
  void captureOnChosenAdapter();
  // Capture resumes on an adapter that went away, once it is back.
  void resumeLostAdapter();
  // The adapter list opens as wide as the window and closes to its size.
  void widenAdapterList();
  void narrowAdapterList();
  // The captions and hints in the current language.
  void retranslate();
  QString uiText(const char* key) const;
  void redraw();
  // Stops capture before anything else goes; safe to call twice.
  void stopCapture();
  // Runs a handler and shows what it raises in an "Error" box, so that one
  // failing action never ends the program.
  template <typename F>
  void guarded(F&& handler);

  IPlatform& m_platform;
  StartOptions m_options;
  ServerTable m_serverTable;
  GameInstall m_install;
  int m_language = 1;
  DisplayOptions m_displayOptions;
  std::unique_ptr<CaptureComponent> m_capture;
  // Looks once a second for an adapter that went away; runs only then.
  QTimer* m_resumeTimer = nullptr;
  QString m_titleBeforeLoss;

  QFrame* m_topPanel;
  QLabel* m_panelBackdrop;
  QPushButton* m_optionsButton;
  QPushButton* m_addonsButton;
  QToolButton* m_helpButton;
  QToolButton* m_openViewButton;
  QToolButton* m_closedViewButton;
  QToolButton* m_outdatedViewButton;
  QToolButton* m_allViewButton;
  QComboBox* m_adapterCombo;
  QPushButton* m_freezeButton;
  QToolButton* m_playersButton;
  QToolButton* m_serversButton;
  std::array<QToolButton*, 5> m_languageButtons;
  QButtonGroup* m_listModeGroup;
  QButtonGroup* m_languageGroup;
  QButtonGroup* m_viewGroup;
  ServerListView* m_listView;
  WatchBar* m_watchBar;
  QTimer* m_redrawTimer;
  QTimer* m_addonsBlinkTimer;
  OptionsDialog* m_optionsDialog;
  AddonsDialog* m_addonsDialog;
  QPushButton* m_serverListButton;
  // Last, so that it stops first, before the table goes.
  std::unique_ptr<QuerySession> m_querying;
};

template <typename F>
void MainWindow::guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    m_platform.messageBox(error.what(), "Error", MessageButtons::Ok);
  }
}
