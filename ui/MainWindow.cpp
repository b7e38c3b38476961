#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "capture/CaptureHelper.h"
#include "install/GameFolderCheck.h"
#include "master/MasterList.h"
#include "session/CommunityList.h"
#include "session/Counts.h"
#include "session/Join.h"
#include "session/Querying.h"
#include "session/StartNotices.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "ui/AddonsDialog.h"
#include "ui/DesktopNotifier.h"
#include "ui/HistoryWindow.h"
#include "ui/ListFilterBar.h"
#include "ui/MissingGame.h"
#include "ui/OptionsDialog.h"
#include "ui/QtPlatform.h"
#include "ui/ServerActions.h"
#include "ui/ServerListView.h"
#include "ui/Translators.h"
#include "ui/WatchBar.h"
#include "view/Translated.h"

MainWindow::MainWindow(IPlatform& platform, StartOptions options, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_options(std::move(options)) {
  loadSettings();
  // Before the widgets, which are then made in it.
  m_language = languageOf(m_settings.language);
  installTranslators(m_language);
  m_monitor.setAlertLanguage(m_language);
  createWidgets();
  applySettings();
  m_settingsWriteTimer = new QTimer(this);
  m_settingsWriteTimer->setSingleShot(true);
  m_settingsWriteTimer->setInterval(SettingsWriteDelay);
  connect(m_settingsWriteTimer, &QTimer::timeout, this, &MainWindow::saveSettings);
  connect(m_watchBar, &WatchBar::buttonsChanged, this, &MainWindow::settingsChanged);
  connect(this, &MainWindow::askCommunityListChanged, this, &MainWindow::setAskCommunityList);
  connect(&m_monitor, &Monitor::alertReady, this, &MainWindow::showAlert);
  connect(&m_monitor, &Monitor::adapterLost, this, &MainWindow::sayAdapterLost);
  connect(&m_monitor, &Monitor::adapterBack, this, &MainWindow::sayAdapterBack);
  connect(&m_monitor, &Monitor::captureEnded, this, &MainWindow::sayCaptureEnded);
  connect(&m_monitor, &Monitor::communityListTaken, this, &MainWindow::takeCommunityList);
  connect(&m_monitor, &Monitor::communityListFailed, this, &MainWindow::sayCommunityListFailed);
  startCapture();
}

MainWindow::~MainWindow() {
  saveSettings();
  stopCapture();
}

void MainWindow::loadSettings() {
  if (m_options.settingsPath.isEmpty()) return;
  std::string problem;
  m_settings = SettingsStore(m_options.settingsPath).load(problem);
  if (!problem.empty()) std::cerr << "vantorel: " << problem << '\n';
  m_displayOptions = m_settings.display;
  // What the command line gave wins for this run and is kept for the next.
  if (m_options.gameDirOverride.empty())
    m_options.gameDirOverride = m_settings.gameDir;
  else
    m_settings.gameDir = m_options.gameDirOverride;
  if (m_options.adapterName.empty()) m_options.adapterName = m_settings.adapter;
}

void MainWindow::applySettings() {
  // The servers are watched before they are heard from again.
  for (const ServerKey& server : m_settings.watches) m_watchBar->restoreWatch(server);
  for (const ServerKey& server : m_options.watches) m_watchBar->restoreWatch(server);
  fitToScreen(*this, m_settings.windowSize ? *m_settings.windowSize : firstSize());
  m_filterBar->setSort(m_settings.listSort);
}

SavedSettings MainWindow::currentSettings() const {
  SavedSettings saved = m_settings;
  saved.display = m_displayOptions;
  saved.watches.clear();
  {
    const auto guard = m_serverTable.lock();
    for (const Watch& watch : m_serverTable.watches()) saved.watches.push_back(watch.key());
  }
  // The adapter of a live capture; a replay leaves the kept one alone.
  const std::string adapter = chosenAdapter();
  if (m_options.captureFile.empty() && !adapter.empty()) saved.adapter = adapter;
  saved.windowSize = size();
  saved.listSort = m_filterBar->sort();
  return saved;
}

void MainWindow::saveSettings() const {
  if (m_options.settingsPath.isEmpty()) return;
  std::string problem;
  if (!SettingsStore(m_options.settingsPath).save(currentSettings(), problem))
    std::cerr << "vantorel: " << problem << '\n';
}

void MainWindow::settingsChanged() {
  // Timed from the first change, so that changes in a row cannot put the
  // write off for ever.
  if (!m_options.settingsPath.isEmpty() && m_settingsWriteTimer &&
      !m_settingsWriteTimer->isActive())
    m_settingsWriteTimer->start();
}

bool MainWindow::settingsWritePending() const {
  return m_settingsWriteTimer && m_settingsWriteTimer->isActive();
}

void MainWindow::setAlerts(bool on, const std::vector<std::string>& friends) {
  m_settings.alerts = on;
  m_settings.friends = friends;
  m_monitor.setAlerts(on);
  m_monitor.setFriends(friends);
  settingsChanged();
}

void MainWindow::showAlert(const Alert& alert) {
  if (alertShown) {
    alertShown(alert);
    return;
  }
  if (!m_notifier) {
    m_notifier = new DesktopNotifier(this);
    connect(m_notifier, &DesktopNotifier::joinRequested, this,
            [this](ServerKey server) { guarded([this, server] { joinServerOf(server); }); });
  }
  m_notifier->notify(alert);
}

HistoryWindow* MainWindow::historyWindow(ServerKey server) const {
  const auto it = m_historyWindows.find(server);
  return it == m_historyWindows.end() ? nullptr : it->second.data();
}

void MainWindow::showHistory(ServerKey server) {
  QPointer<HistoryWindow>& window = m_historyWindows[server];
  if (!window) {
    window = new HistoryWindow(server, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  refreshHistoryWindows();
  window->show();
  window->raise();
  window->activateWindow();
}

void MainWindow::refreshHistoryWindows() {
  const AddonFlags addons = addonFlagsOf(m_install);
  for (auto it = m_historyWindows.begin(); it != m_historyWindows.end();) {
    HistoryWindow* window = it->second.data();
    if (!window) {
      it = m_historyWindows.erase(it);
      continue;
    }
    ++it;
    std::vector<ServerRef> history;
    HistoryDrops drops;
    {
      const auto guard = m_serverTable.lock();
      const WatchHistory* kept = m_serverTable.historyOf(window->address());
      // A watch that ended leaves its window as it was.
      if (!kept) continue;
      // Records never change once kept, so a history is new when it grew,
      // dropped its oldest or (watched again) started over.
      const std::vector<ServerRef>& shown = window->history();
      if (kept->size() == shown.size() && kept->drops() == window->drops() &&
          (kept->empty() || kept->back() == shown.back()))
        continue;
      history = kept->copy();
      drops = kept->drops();
    }
    window->setHistory(std::move(history), addons, drops);
  }
}

void MainWindow::setLanguage(Language language) {
  m_language = language;
  m_monitor.setAlertLanguage(language);
  retranslate();
}

Language MainWindow::languageOf(std::optional<Language> choice) const {
  if (choice) return *choice;
  return m_options.desktopLanguage ? systemLanguage() : Language::English;
}

void MainWindow::chooseLanguage(std::optional<Language> choice) {
  const bool changed = choice != m_settings.language;
  m_settings.language = choice;
  const Language language = languageOf(choice);
  if (language != m_language) {
    installTranslators(language);
    setLanguage(language);
  }
  if (changed) settingsChanged();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  retranslate();
  // The dialogs, made once and kept, are made anew in the language.
  delete m_optionsDialog;
  m_optionsDialog = new OptionsDialog(this);
  delete m_addonsDialog;
  m_addonsDialog = new AddonsDialog(m_platform, m_install, this);
}

void MainWindow::retranslate() {
  // A caption longer than the button was made for widens it.
  const auto caption = [](QAbstractButton* button, const QString& text) {
    button->setText(text);
    const int designed = button->property("designedWidth").toInt();
    const int needed = button->fontMetrics().horizontalAdvance(text) + 6;
    button->setFixedWidth(std::max(designed, needed));
  };
  caption(m_optionsButton, tr("Options"));
  caption(m_addonsButton, tr("Addons"));
  caption(m_helpButton, tr("Help"));
  caption(m_openViewButton, tr("Open"));
  caption(m_closedViewButton, tr("Closed"));
  caption(m_outdatedViewButton, tr("Outdated"));
  caption(m_allViewButton, tr("All"));
  caption(m_serverListButton, tr("Servers"));
  // The buttons below the list, sized to their captions.
  const auto below = [this](const char* name, const QString& text, const QString& tip) {
    if (auto* button = findChild<QPushButton*>(name)) {
      button->setText(text);
      button->setToolTip(tip);
      button->setMinimumWidth(button->sizeHint().width() + 8);
    }
  };
  below("searchButton", tr("Search..."), tr("Search servers, maps and players (Ctrl+F)"));
  below("joinAddressButton", tr("Join address..."), tr("Join a server by its address (Ctrl+J)"));
  m_watchBar->retranslate();
  // The watch buttons follow the view buttons' new widths; the panel grows
  // only where they now need another row.
  if (m_watchBar->arrange(watchesLeft(), m_watchBar->right()) != m_topPanel->height())
    layOutWidgets();
  requestRestyle();
}

void MainWindow::setDisplayOptions(const DisplayOptions& options) {
  m_displayOptions = options;
  settingsChanged();
  requestRestyle();
}

void MainWindow::redrawIfDirty() {
  const DateTime now = currentDateTime();
  // An option or the language changed: the view draws it from the snapshot
  // it holds, or asks the table for what only the table can give, which
  // the Monitor's tick then tells with the table's own changes.
  if (m_restyleRequested) {
    m_restyleRequested = false;
    m_listView->restyle(listInputs(now));
  }
  // The redraw timer gives the Monitor its ticks: split replies past their
  // second, the redraw request, the alerts.
  const bool dirty = m_monitor.tick(now);
  // A record shown that has just turned Outdated changes its look with no
  // reply: that redraws too, once.
  if (dirty || now > m_listView->nextChangeByTime()) redraw(now);
  if (dirty) {
    refreshHistoryWindows();
    m_watchBar->refreshCaptions();
  }
  updateCountsLine();
  updateEmptyState();
}

void MainWindow::redraw(DateTime now) {
  // The view draws only when what it shows has changed.
  m_listView->redraw(listInputs(now));
}

ListInputs MainWindow::listInputs(DateTime now) const {
  return {shownList(), m_language, addonFlagsOf(m_install), m_displayOptions, now};
}

ShownList MainWindow::shownList() const {
  ShownList shown;
  shown.help = m_helpButton->isChecked();
  const bool all = m_allViewButton->isChecked();
  shown.showOpen = m_openViewButton->isChecked() || all;
  shown.showClosed = m_closedViewButton->isChecked() || all;
  shown.showOutdated = m_outdatedViewButton->isChecked() || all;
  shown.watchAddress = m_watchBar->shownWatch();
  shown.filter = m_filterBar->filter();
  return shown;
}

void MainWindow::showOptions() {
  m_optionsDialog->setLanguageChoice(m_settings.language);
  m_optionsDialog->setOptions(m_displayOptions);
  m_optionsDialog->setAlertsOn(m_settings.alerts);
  m_optionsDialog->setFriends(m_settings.friends);
  // The tick says whether the list is asked, by the options or by --master.
  const bool asked = m_settings.askCommunityList || askingCommunityList();
  m_optionsDialog->setAskCommunityList(asked);
  m_optionsDialog->setInstalls(m_installs, m_install.gameDir);
  if (m_optionsDialog->exec() == QDialog::Accepted) {
    // The install chosen joins from now on and is kept for the next start.
    const std::string chosen = m_optionsDialog->chosenGameDir();
    if (!chosen.empty() && chosen != m_install.gameDir) {
      m_options.gameDirOverride = chosen;
      m_settings.gameDir = chosen;
      locateGame();
    }
    m_displayOptions = m_optionsDialog->options();
    setAlerts(m_optionsDialog->alertsOn(), m_optionsDialog->friends());
    const bool ask = m_optionsDialog->askCommunityList();
    if (ask != asked) {
      m_settings.askCommunityList = ask;
      emit askCommunityListChanged(ask);
    }
    settingsChanged();
    // Last: the dialog is made anew in another language.
    chooseLanguage(m_optionsDialog->languageChoice());
  }
  requestRestyle();
}

void MainWindow::showAddons() {
  // "Scan again" and the censoring removal ask for a rescan and another
  // look, and so does a folder chosen for a game that was not found.
  for (;;) {
    const int result = m_addonsDialog->exec();
    if (result == AddonsDialog::RetryResult)
      locateGame();
    else if (result == AddonsDialog::ChooseFolderResult)
      chooseGameFolder();
    else
      break;
  }
}

bool MainWindow::chooseGameFolder() {
  for (;;) {
    const std::string start = m_options.gameDirOverride;
    const std::optional<std::string> folder =
        gameFolderChooser ? gameFolderChooser(start) : pickGameFolder(this, start);
    if (!folder) return false;
    const Phrase problem = gameFolderPhrase(*folder);
    if (problem.empty()) {
      // Kept for the next start, as a --game-dir would be.
      m_options.gameDirOverride = *folder;
      m_settings.gameDir = *folder;
      locateGame();
      return !m_install.gameDir.empty();
    }
    if (m_platform.messageBox(notTheGameFolderText(translated(problem)), toWindows1252(tr("Error")),
                              MessageButtons::YesNo) != MessageResult::Yes)
      return false;
  }
}

void MainWindow::blinkAddonsButton() {
  const QColor maroon(128, 0, 0);
  QPalette palette = m_addonsButton->palette();
  const bool isMaroon = palette.color(QPalette::ButtonText) == maroon;
  palette.setColor(QPalette::ButtonText, isMaroon ? QColor(255, 255, 0) : maroon);
  m_addonsButton->setPalette(palette);
}

void MainWindow::joinSelectedServer() {
  // The record is shared and only read here; the selection keeps it alive.
  const ServerRef server = m_listView->selectedServer();
  // One that did not answer is asked again, and joined if it answers now.
  if (server && m_listView->selectedIsSilent()) {
    m_serverActions->joinWhenItAnswers(serverKeyOf(*server));
    return;
  }
  joinRecord(server);
}

void MainWindow::joinServerOf(ServerKey key) {
  ServerRef server;
  {
    const auto guard = m_serverTable.lock();
    server = m_serverTable.find(key);
  }
  joinRecord(server);
}

void MainWindow::joinRecord(const ServerRef& server) {
  if (!server) return;
  if (m_install.gameDir.empty() &&
      (m_platform.messageBox(joinWithoutGameText(translated(m_gameDirProblem)),
                             toWindows1252(tr("Warning")),
                             MessageButtons::YesNo) != MessageResult::Yes ||
       !chooseGameFolder()))
    return;
  joinServer(*server, m_install, currentDateTime(), m_platform);
}

void MainWindow::toggleWatchOfSelected() {
  const ServerRef server = m_listView->selectedServer();
  if (!server) return;
  // The mark as the menu showed it decides.
  if (m_listView->selectedWasWatched())
    m_watchBar->removeWatch(serverKeyOf(*server));
  else
    m_watchBar->addWatch(serverKeyOf(*server));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The history windows go with the window they belong to.
  for (const auto& [address, window] : m_historyWindows)
    if (window) window->close();
  stopCapture();
  QWidget::closeEvent(event);
}

void MainWindow::locateGame() {
  const std::optional<std::string> override =
      m_options.gameDirOverride.empty() ? std::nullopt
                                        : std::optional<std::string>(m_options.gameDirOverride);
  m_gameDirProblem = {};
  if (!locateGameInstall(m_install, m_installs, m_platform.programPath(), m_options.gameDirOverride,
                         std::cerr)) {
    // As a machine without the game gets its table headless: the add-ons
    // count as installed, so that no server looks closed for want of them.
    m_install = GameInstall{};
    if (override) m_gameDirProblem = gameFolderPhrase(*override);
    std::cerr << "vantorel: the game was not found; the list works, joining needs its folder "
                 "(\"Addons\" lets you choose it)\n";
    requestRedraw();
  }
  if (!m_install.versionProblem.empty())
    std::cerr << "vantorel: " << m_install.versionProblem << '\n';
  if (m_install.hasPatch14)
    m_addonsBlinkTimer->stop();
  else
    m_addonsBlinkTimer->start();
  QPalette p = m_addonsButton->palette();
  p.setColor(QPalette::ButtonText, Qt::black);
  m_addonsButton->setPalette(p);
}
