#pragma once
// The main window: the top panel with its buttons, the server list view,
// the watch bar, the capture and the redraw timer.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "capture/CaptureComponent.h"
#include "install/GameInstall.h"
#include "install/Platform.h"
#include "servers/ServerTable.h"
#include "session/Alerts.h"
#include "session/Monitor.h"
#include "session/Querying.h"
#include "session/Settings.h"
#include "text/Phrase.h"
#include "text/Windows1252.h"
#include "view/ListDrawing.h"

class AddonsDialog;
class HistoryWindow;
class CommunityList;
class DesktopNotifier;
class EmptyState;
class NoticeBar;
class OptionsDialog;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class ListFilterBar;
class ServerActions;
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
  // The --query ones among them: asked in this run only, never written
  // into the list file by the server list dialog.
  std::vector<QueryTarget> commandLineTargets;
  bool lan = false;          // --lan
  int intervalSeconds = 30;  // --interval
  // The list file that the server list dialog edits; empty: the default one.
  std::string serverListPath;
  // The settings file read at the start and written at the end; empty:
  // nothing is read or kept. What the command line gave (--game-dir, -i)
  // wins over what the file holds for this run, and is what gets kept.
  QString settingsPath;
  // --watch: servers watched from the start, after the kept watches.
  std::vector<ServerKey> watches;
  // --master: the community server list's address, asked from the start;
  // empty: asked only when the options say so, at its usual address.
  std::string masterUrl;
  // -v: the counts of what was seen on standard error every 10 seconds.
  bool verbose = false;
  // Without a language chosen in Options, the desktop's; else English (the
  // tests, whatever the locale of the machine they run on).
  bool desktopLanguage = false;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(IPlatform& platform, StartOptions options = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The session this window shows: the table, what feeds it, its ticks.
  Monitor& monitor() { return m_monitor; }
  // The servers this window shows; the capture thread publishes into it.
  ServerTable& serverTable() { return m_serverTable; }
  // What game detection found; the add-ons dialog and the join read it.
  GameInstall& gameInstall() { return m_install; }
  const std::vector<FoundInstall>& installsFound() const { return m_installs; }
  Language language() const { return m_language; }
  // The language chosen in Options (none: the desktop's), kept in the
  // settings; the window, its dialogs and the list switch to it at once.
  std::optional<Language> chosenLanguage() const { return m_settings.language; }
  void chooseLanguage(std::optional<Language> choice);
  // What the list shows of each player and of a dedicated host.
  const DisplayOptions& displayOptions() const { return m_displayOptions; }
  void setDisplayOptions(const DisplayOptions& options);
  // The settings as they stand now: what the next start gets back.
  SavedSettings currentSettings() const;
  // Writes them to the settings file, if there is one; the window does it
  // a moment after they change and when it goes. A failure is one line on
  // standard error.
  void saveSettings() const;
  // How long after a change the settings are written: the changes of that
  // moment (a dialog's several options, watches made in a row) make one
  // write, and a window killed after it has lost nothing.
  static constexpr std::chrono::milliseconds SettingsWriteDelay{500};
  // A change waits to be written.
  bool settingsWritePending() const;
  // The "Ask the community server list" tick of the options dialog, kept
  // in the settings; askCommunityListChanged tells when the user changes it.
  bool askCommunityList() const { return m_settings.askCommunityList; }
  // Desktop alerts, as the options dialog sets them.
  bool alertsOn() const { return m_settings.alerts; }
  void setAlerts(bool on, const std::vector<std::string>& friends);

  // Where alerts go; unset, to the desktop's notifications. Tests set it to
  // see the alerts without a desktop.
  std::function<void(const Alert&)> alertShown;
  // The history windows open now, by the watched address.
  HistoryWindow* historyWindow(ServerKey server) const;

  ServerListView* listView() const { return m_listView; }
  // What the list area shows while the shown view has no server.
  EmptyState* emptyState() const { return m_emptyState; }
  NoticeBar* noticeBar() const { return m_noticeBar; }
  // Refresh, history and "Join address..." of the server menu.
  ServerActions* serverActions() const { return m_serverActions; }
  // Search, sort and quick filters over the list.
  ListFilterBar* filterBar() const { return m_filterBar; }
  WatchBar* watchBar() const { return m_watchBar; }
  OptionsDialog* optionsDialog() const { return m_optionsDialog; }
  AddonsDialog* addonsDialog() const { return m_addonsDialog; }
  // The capture; nothing once the window is closing.
  CaptureComponent* capture() { return m_closing ? nullptr : &m_monitor.capture(); }
  // The adapter chosen for capture (-i, else the one kept, else the first
  // listed), by its name; empty when the capture lists none.
  std::string chosenAdapter() const;

  // Which list the view buttons, the help button or a watch button ask for.
  ShownList shownList() const;
  // What the list is drawn from at `now`: the shown list, the language,
  // the add-ons and the display options in force.
  ListInputs listInputs(DateTime now) const;

  // How long the window waits, from its start, before it says over an
  // empty list that nothing was seen: a start needs a moment to hear
  // anything at all.
  static constexpr std::chrono::milliseconds NothingSeenDelay{3000};
  // Tests shorten it.
  void setNothingSeenDelay(std::chrono::milliseconds delay) { m_nothingSeenDelay = delay; }
  // -v: the counts of what was seen, one line on standard error; the
  // counts timer calls it every 10 seconds.
  void printCounts() const;

  // Asks the redraw timer to draw the list again at its next tick.
  void requestRedraw() { m_serverTable.requestRedraw(); }
  // An option or the language changed, not the table: the next tick draws
  // it from the view's snapshot where it can, without the table.
  void requestRestyle() { m_restyleRequested = true; }
  // The next tick draws the list: the table or what it is drawn from changed.
  bool redrawPending() const { return m_restyleRequested || m_serverTable.redrawRequested(); }
  // The redraw timer's tick: draws the list if anything asked for it.
  void redrawIfDirty();
  void setLanguage(Language language);
  // "Options": the options dialog, then a redraw.
  void showOptions();
  // "Addons": the add-ons dialog, again after every rescan it asks for.
  void showAddons();
  // One blink of the "Addons" caption while the patch is missing.
  void blinkAddonsButton();
  // Game detection. Without the game everything but joining goes on: the
  // add-ons count as installed, the empty list and the add-ons dialog say
  // what is missing, and "Join this game" offers to choose the folder.
  void locateGame();
  // The folder picker, then detection in the folder chosen, which is kept.
  // A folder without the game is said so, with another choice offered.
  // False when the user cancelled.
  bool chooseGameFolder();
  // Where chooseGameFolder gets its folder; unset, a folder dialog. Tests
  // set it to answer without a dialog.
  std::function<std::optional<std::string>(const std::string& startDir)> gameFolderChooser;
  // The server menu's items, for the server it was opened on.
  void joinSelectedServer();
  // Joins the server's current record, as "Join this game" does; an alert's
  // "Join" comes here.
  void joinServerOf(ServerKey server);
  void joinRecord(const ServerRef& server);
  void toggleWatchOfSelected();
  // "Servers": the dialog that edits the list of servers to ask.
  void editServerList();
  // Asking the servers: started with the window when there is anything to
  // ask, and when the server list dialog first gives it something.
  void startQuerying();
  // Adds to the title, once, that the window asks servers but captures nothing.
  void sayOnlyAsking();
  bool querying() const { return m_monitor.querying() != nullptr; }
  // "History..." on a watch button: the history window of that watch.
  void showHistory(ServerKey server);
  // "Ask the community server list": on, the list is read now and every
  // --interval, its servers are shown from its data and asked with the
  // others; off, it is read no more and its servers are not asked (those
  // shown stay and age like any other). A replay asks nobody.
  void setAskCommunityList(bool ask);
  bool askingCommunityList() const { return m_monitor.askingCommunityList(); }
  CommunityList* communityList() const { return m_monitor.communityList(); }
  // Why the community list could not be read, the last time; empty after
  // a list was read or the list was turned off. Also said on standard error.
  const QString& communityListProblem() const { return m_monitor.communityListProblem(); }
  // The servers the next round asks: the user's own, then those of the
  // community list.
  std::vector<QueryTarget> targetsToAsk() const;

 signals:
  // The user ticked or cleared "Ask the community server list".
  void askCommunityListChanged(bool ask);
  // The community list could not be read: one line.
  void communityListFailed(const QString& line);

 public:
  // The size of a first start, before any is saved, ere the screen fits it.
  QSize firstSize() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Tab goes through every control in reading order.
  bool focusNextPrevChild(bool next) override;

 private:
  // The saved settings: read before the widgets are made, given to them
  // after.
  void loadSettings();
  void applySettings();
  // Something kept between runs changed: written after SettingsWriteDelay.
  void settingsChanged();
  // Shows an alert that the Monitor found.
  void showAlert(const Alert& alert);
  // What the Monitor tells of the capture: a lost adapter, one back, an
  // end (a replay that ran out).
  void sayAdapterLost(bool gone);
  void sayAdapterBack();
  void sayCaptureEnded();
  // The Monitor read the community list, or could not.
  void takeCommunityList();
  void sayCommunityListFailed(const QString& line);
  // Gives the open history windows what their watches kept since.
  void refreshHistoryWindows();
  // Makes the window's widgets in the layouts' order
  // (ui/MainWindowWidgets.cpp), one part after another.
  void createWidgets();
  void createPanel();
  void createViewGroup();
  void layOutPanelAndList();
  void createCountsAndTimers();
  void connectPanel();
  void createListControls();
  void createActionBar();
  QToolButton* makeToolButton(const char* name, const QString& caption, int width);
  void startCapture();
  // Captures on the adapter at `index` of the capture's list.
  void captureOnAdapter(int index);
  // While the table is empty, the line over the list that says what was
  // seen and what to check; hidden once a server is in it. Each redraw tick.
  void updateCountsLine();
  // While the shown view has no server: what was tried, where hidden
  // servers are, and the next steps (ui/MainWindowEmptyState.cpp).
  void createEmptyState();
  void updateEmptyState();
  void placeEmptyState(int listTop);
  // The bar above the list with what keeps servers from it.
  void updateNotices();
  // A line of the querier (on its thread).
  void noteQuerierLine(const std::string& line);
  // The captions and hints in the current language.
  void retranslate();
  // Qt's translators installed anew: every caption again, and the dialogs
  // made anew in the language.
  void changeEvent(QEvent* event) override;
  // The language that `choice` means here.
  Language languageOf(std::optional<Language> choice) const;
  void redraw(DateTime now);
  // Places the panel, its right-hand button, the watch buttons and the list
  // for the window's size.
  void layOutWidgets();
  // Where the first watch button goes, after the view buttons.
  int watchesLeft() const;
  // Stops capture before anything else goes; safe to call twice.
  void stopCapture();
  // Runs a handler and shows what it raises in an "Error" box, so that one
  // failing action never ends the program.
  template <typename F>
  void guarded(F&& handler);

  IPlatform& m_platform;
  StartOptions m_options;
  // The settings in force; the display options live in m_displayOptions.
  SavedSettings m_settings;
  QTimer* m_settingsWriteTimer = nullptr;
  DesktopNotifier* m_notifier = nullptr;
  std::map<ServerKey, QPointer<HistoryWindow>> m_historyWindows;
  // The session: before everything that reads its table.
  Monitor m_monitor;
  ServerTable& m_serverTable = m_monitor.table();
  GameInstall m_install;
  std::vector<FoundInstall> m_installs;  // every install found, the one in use first
  Language m_language = Language::English;
  DisplayOptions m_displayOptions;
  bool m_restyleRequested = false;
  // The capture is stopped: the window is closing.
  bool m_closing = false;
  QString m_titleBeforeLoss;
  bool m_startedUp = false;  // the start-up's capture has been tried
  // Without the game: what is wrong with the folder named, if one was.
  Phrase m_gameDirProblem;

  QFrame* m_topPanel;
  QLabel* m_panelBackdrop;
  QPushButton* m_optionsButton;
  QPushButton* m_addonsButton;
  QToolButton* m_helpButton;
  QToolButton* m_openViewButton;
  QToolButton* m_closedViewButton;
  QToolButton* m_outdatedViewButton;
  QToolButton* m_allViewButton;
  QButtonGroup* m_viewGroup;
  ServerListView* m_listView;
  ServerActions* m_serverActions = nullptr;
  ListFilterBar* m_filterBar = nullptr;
  // Below the list: the search and "Join address..." as buttons.
  QWidget* m_actionBar = nullptr;
  WatchBar* m_watchBar;
  QTimer* m_redrawTimer;
  QLabel* m_countsLine;
  EmptyState* m_emptyState = nullptr;
  NoticeBar* m_noticeBar = nullptr;
  // The servers that did not answer in the round under way.
  QStringList m_silentThisRound;
  std::chrono::steady_clock::time_point m_startedAt = std::chrono::steady_clock::now();
  std::chrono::milliseconds m_nothingSeenDelay = NothingSeenDelay;
  std::string m_countsShown;  // the text in m_countsLine
  QTimer* m_countsTimer;      // -v: every 10 seconds
  QTimer* m_addonsBlinkTimer;
  OptionsDialog* m_optionsDialog;
  AddonsDialog* m_addonsDialog;
  QPushButton* m_serverListButton;
};

template <typename F>
void MainWindow::guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    m_platform.messageBox(error.what(), toWindows1252(tr("Error")), MessageButtons::Ok);
  }
}
