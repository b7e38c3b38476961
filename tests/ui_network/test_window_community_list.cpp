// The window asking the community server list and the servers of its
// server list dialog, against a stand-in list and fake game servers on
// loopback. The whole executable runs in a network namespace of its own;
// the tests skip, saying why, when none could be made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PrivateNetwork.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "servers/ServerTable.h"
#include "session/CommunityList.h"
#include "session/Querying.h"
#include "session/Settings.h"
#include "ui/MainWindow.h"
#include "ui/NoticeBar.h"
#include "ui/OptionsDialog.h"
#include "ui/ServerListDialog.h"
#include "ui/ServerListView.h"

namespace {

std::string noNetworkReason = "not set up";

class PrivateNetworkEnvironment : public ::testing::Environment {
 public:
  // Before any thread starts: the application's own come after.
  void SetUp() override {
    noNetworkReason = enterPrivateNetwork();
    if (noNetworkReason.empty()) noNetworkReason = addLocalNetwork("10.77.0.0/24");
  }
};

[[maybe_unused]] ::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

// Runs events until `done` holds or the time is up; returns `done()`.
bool runUntil(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

class WindowCommunityListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!noNetworkReason.empty()) return;
    testApp();
    s_list = start({QStringLiteral(VANTOREL_TEST_DATA "/../common/master_list_server.py"),
                    QStringLiteral(VANTOREL_TEST_DATA "/master")});
    if (s_list->waitForReadyRead(10000)) s_port = s_list->readLine().trimmed().toInt();
    // Two servers that answer and one behind a firewall.
    s_ready = new QTemporaryDir;
    const QString ready = s_ready->filePath(QStringLiteral("ready"));
    s_servers =
        start({QStringLiteral(VANTOREL_TEST_DATA "/../fake_server/fake_giants_server.py"),
               QStringLiteral("--bind"), QStringLiteral("10.77.0.2"), QStringLiteral("--bind"),
               QStringLiteral("10.77.0.3"), QStringLiteral("--silent"), QStringLiteral("10.77.0.4"),
               QStringLiteral("--players"), QStringLiteral("3"),
               // Game ports as the list gives them, so that each reply takes its entry.
               QStringLiteral("--game-port-offset"), QStringLiteral("10800"),
               QStringLiteral("--ready-file"), ready});
    runUntil([&] { return QFile::exists(ready); }, 10000);
  }
  static void TearDownTestSuite() {
    for (QProcess** process : {&s_list, &s_servers}) {
      if (!*process) continue;
      (*process)->kill();
      (*process)->waitForFinished();
      delete *process;
      *process = nullptr;
    }
    delete s_ready;
    s_ready = nullptr;
  }
  static QProcess* start(const QStringList& arguments) {
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("python3"), arguments);
    process->waitForStarted();
    return process;
  }

  void SetUp() override {
    if (!noNetworkReason.empty()) GTEST_SKIP() << noNetworkReason;
    ASSERT_GT(s_port, 0) << "the list server did not start";
    ASSERT_TRUE(QFile::exists(s_ready->filePath(QStringLiteral("ready"))))
        << "the fake game servers did not start";
    // No adapter: the window only asks.
    setAdapterLister([](std::vector<AdapterInfo>& devices) { return devices.clear(), true; });
  }
  void TearDown() override { setAdapterLister(nullptr); }

  std::unique_ptr<MainWindow> makeWindow(const char* path) {
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.masterUrl = "http://127.0.0.1:" + std::to_string(s_port) + path;
    return std::make_unique<MainWindow>(platform, options);
  }

  struct Shown {
    std::string hostName;
    bool listed;
  };
  static std::map<std::string, Shown> shown(MainWindow& window) {
    std::map<std::string, Shown> servers;
    const auto guard = window.serverTable().lock();
    for (const ServerRef& server : window.serverTable().servers())
      servers[addressToText(server->address)] = {server->hostName, server->listed};
    return servers;
  }

  FakeGameFolder game;
  RecordingPlatform platform;
  static inline QProcess* s_list = nullptr;
  static inline QProcess* s_servers = nullptr;
  static inline QTemporaryDir* s_ready = nullptr;
  static inline int s_port = 0;
};

// The list's servers are shown at once from its data, then asked: the two
// that answer are shown from their replies, the silent one stays listed.
TEST_F(WindowCommunityListTest, ListedServersAreShownThenAskedAndTheAnswersWin) {
  auto window = makeWindow("/lan.json");
  EXPECT_TRUE(window->askingCommunityList());
  ASSERT_TRUE(runUntil([&] { return shown(*window).size() == 3; }));
  ASSERT_TRUE(runUntil([&] {
    const auto servers = shown(*window);
    return !servers.at("10.77.0.2").listed && !servers.at("10.77.0.3").listed;
  })) << "no replies came";
  const auto servers = shown(*window);
  EXPECT_EQ(servers.at("10.77.0.2").hostName, "Fake 10.77.0.2:8911");
  EXPECT_EQ(servers.at("10.77.0.3").hostName, "Fake 10.77.0.3:8911");
  EXPECT_TRUE(servers.at("10.77.0.4").listed);
  EXPECT_EQ(servers.at("10.77.0.4").hostName, "Behind A Firewall");
  EXPECT_TRUE(window->querying());
  EXPECT_TRUE(window->communityListProblem().isEmpty());
  // Only asking, no adapter: said in the title, never in a box.
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_TRUE(
      window->windowTitle().endsWith(QStringLiteral("only asking the servers, not listening")))
      << window->windowTitle().toStdString();

  EXPECT_EQ(window->targetsToAsk().size(), 3u);
  // Turned off, the list is read no more and its servers are not asked;
  // what it showed stays.
  window->setAskCommunityList(false);
  EXPECT_FALSE(window->askingCommunityList());
  EXPECT_TRUE(window->targetsToAsk().empty());
  EXPECT_EQ(shown(*window).size(), 3u);
}

// A list that cannot be read is one line, never a box, and the window
// keeps the servers it knew; the next --interval tries again.
TEST_F(WindowCommunityListTest, AFailingListIsOneLineAndKeepsTheServersKnown) {
  auto window = makeWindow("/lan.json");
  ASSERT_TRUE(runUntil([&] { return shown(*window).size() == 3; }));
  QStringList failed;
  QObject::connect(window.get(), &MainWindow::communityListFailed,
                   [&](const QString& line) { failed << line; });
  MasterListClient& client = window->communityList()->client();
  const char* const paths[] = {"/status/500", "/malformed.json", "/object.json", "/huge",
                               "/silent"};
  for (const char* path : paths) {
    failed.clear();
    client.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(s_port).arg(path)));
    client.setTimeout(std::chrono::milliseconds(500));
    client.fetch();
    ASSERT_TRUE(runUntil([&] { return !failed.isEmpty(); })) << path;
    runUntil([] { return false; }, 100);
    ASSERT_EQ(failed.size(), 1) << path;
    EXPECT_EQ(window->communityListProblem(), failed.front()) << path;
    EXPECT_TRUE(failed.front().contains(QStringLiteral("community server list")));
    EXPECT_TRUE(platform.boxes.empty()) << path;
    EXPECT_EQ(shown(*window).size(), 3u) << path;
    EXPECT_TRUE(window->askingCommunityList()) << path;
  }
  // A list read again clears the line.
  client.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/lan.json").arg(s_port)));
  client.fetch();
  ASSERT_TRUE(runUntil([&] { return window->communityListProblem().isEmpty(); }));
}

// The option in the options dialog starts and stops the reading; it is off
// until ticked, and kept for the next start.
TEST_F(WindowCommunityListTest, TheOptionsTickStartsAndStopsTheList) {
  QTemporaryDir config;
  const QString settingsPath = config.filePath(QStringLiteral("vantorel.conf"));
  SavedSettings kept;
  kept.communityListUrl = "http://127.0.0.1:" + std::to_string(s_port) + "/lan.json";
  std::string problem;
  ASSERT_TRUE(SettingsStore(settingsPath).save(kept, problem)) << problem;
  StartOptions options;
  options.gameDirOverride = game.dir();
  options.settingsPath = settingsPath;
  auto window = std::make_unique<MainWindow>(platform, options);
  EXPECT_FALSE(window->askingCommunityList());
  platform.boxes.clear();  // nothing to ask and no adapter: the index error

  // Ticks or clears the box and presses OK; returns how the box opened.
  const auto tick = [&](bool ask) {
    bool shown = false;
    QTimer::singleShot(0, window->optionsDialog(), [&] {
      auto* box = child<QCheckBox>(window->optionsDialog(), "askCommunityListBox");
      shown = box->isChecked();
      box->setChecked(ask);
      child<QPushButton>(window->optionsDialog(), "okButton")->click();
    });
    window->showOptions();
    return shown;
  };
  EXPECT_FALSE(tick(true));
  EXPECT_TRUE(window->askingCommunityList());
  ASSERT_TRUE(runUntil([&] { return shown(*window).size() == 3; }));
  EXPECT_TRUE(tick(false));
  EXPECT_FALSE(window->askingCommunityList());
  EXPECT_FALSE(tick(true));  // kept on: a later start asks at once
  window.reset();
  window = std::make_unique<MainWindow>(platform, options);
  EXPECT_TRUE(window->askingCommunityList());
  for (const auto& box : platform.boxes) ADD_FAILURE() << box.caption << ": " << box.text;
}

// An empty list's line says why the community list gave no servers.
TEST_F(WindowCommunityListTest, TheEmptyListSaysWhyTheCommunityListGaveNone) {
  auto window = makeWindow("/status/500");
  window->show();
  window->setNothingSeenDelay(std::chrono::milliseconds(0));
  auto* line = child<QLabel>(window.get(), "countsLine");
  ASSERT_TRUE(runUntil([&] { return !window->communityListProblem().isEmpty(); }));
  window->redrawIfDirty();
  ASSERT_TRUE(line->isVisible());
  EXPECT_TRUE(line->text().contains(QStringLiteral("Query mode is on")))
      << line->text().toStdString();
  EXPECT_TRUE(
      line->text().contains(QStringLiteral("\nThe community server list at http://127.0.0.1:")))
      << line->text().toStdString();
  EXPECT_TRUE(line->text().endsWith(QStringLiteral("answered HTTP 500 (Internal Server Error).")))
      << line->text().toStdString();
  // Turned off, the list is no reason for an empty list any more.
  window->setAskCommunityList(false);
  EXPECT_TRUE(window->communityListProblem().isEmpty());
  window->redrawIfDirty();
  ASSERT_TRUE(line->isVisible());
  EXPECT_FALSE(line->text().contains(QStringLiteral("community server list at")))
      << line->text().toStdString();
  EXPECT_TRUE(platform.boxes.empty());
}

// A list that cannot be read says why in the bar above the list, not in a
// box, and the bar goes once the list is turned off.
TEST_F(WindowCommunityListTest, AFailedCommunityListIsToldInTheWindow) {
  auto window = makeWindow("/status/500");
  window->show();
  ASSERT_TRUE(runUntil([&] { return !window->communityListProblem().isEmpty(); }));
  window->redrawIfDirty();
  NoticeBar* bar = window->noticeBar();
  ASSERT_TRUE(bar->isVisible());
  const QString text = bar->notice(NoticeBar::Kind::CommunityList);
  EXPECT_TRUE(text.startsWith(QStringLiteral("The community server list at http://127.0.0.1:")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("answered HTTP 500 (Internal Server Error).")))
      << text.toStdString();
  EXPECT_TRUE(bar->toolTip().contains(text)) << bar->toolTip().toStdString();
  // Above the list, which moves down for it.
  EXPECT_EQ(bar->geometry().bottom() + 1, window->listView()->y());
  EXPECT_TRUE(platform.boxes.empty());
  window->setAskCommunityList(false);
  window->redrawIfDirty();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(window->listView()->y(), bar->y());
}

// The list's servers that did not answer are told in the bar at the end of
// the round, with no box.
TEST_F(WindowCommunityListTest, ServersThatDidNotAnswerAreToldInTheWindow) {
  auto window = makeWindow("/lan.json");
  window->show();
  NoticeBar* bar = window->noticeBar();
  ASSERT_TRUE(runUntil(
      [&] {
        window->redrawIfDirty();
        return !bar->notice(NoticeBar::Kind::Silent).isEmpty();
      },
      30000));
  EXPECT_EQ(bar->notice(NoticeBar::Kind::Silent).toStdString(),
            "1 of the community list's servers did not answer");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(platform.boxes.empty());
}

// A replay shows what was recorded: the list is not read.
TEST_F(WindowCommunityListTest, AReplayDoesNotReadTheList) {
  StartOptions options;
  options.gameDirOverride = game.dir();
  options.captureFile = VANTOREL_TEST_DATA "/../../samples/evening.pcap";
  auto window = std::make_unique<MainWindow>(platform, options);
  window->setAskCommunityList(true);
  EXPECT_FALSE(window->askingCommunityList());
}

// The server list dialog edits the list file, not what the command line
// asks: a run with --query shows and writes the default list's own servers,
// never the --query one, and from the change on asks them all.
TEST_F(WindowCommunityListTest, TheServersDialogEditsTheListFileNotTheCommandLine) {
  QTemporaryDir config;
  std::optional<std::string> saved;
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) saved = value;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  const std::string path = defaultServerListPath();
  std::string problem;
  ASSERT_TRUE(saveServerList(path, {{"10.77.0.4"}}, problem)) << problem;

  StartOptions options;
  options.gameDirOverride = game.dir();
  options.queryTargets = options.commandLineTargets = {{"10.77.0.2"}};
  auto window = std::make_unique<MainWindow>(platform, options);
  ASSERT_TRUE(runUntil([&] { return shown(*window).count("10.77.0.2") == 1; }));
  EXPECT_EQ(shown(*window).count("10.77.0.3"), 0u);

  std::vector<std::string> listed;
  QTimer::singleShot(0, window.get(), [&] {
    auto* dialog = qobject_cast<ServerListDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (int row = 0; row < dialog->serverList->count(); ++row)
      listed.push_back(dialog->serverList->item(row)->text().toStdString());
    dialog->addServer(QStringLiteral("10.77.0.3"));
    dialog->closeButton->click();
  });
  child<QPushButton>(window.get(), "serverListButton")->click();
  EXPECT_EQ(listed, std::vector<std::string>{"10.77.0.4"}) << "the dialog shows the file's servers";

  std::vector<QueryTarget> reread;
  std::vector<std::string> warnings;
  ASSERT_TRUE(loadServerList(path, reread, warnings, problem)) << problem;
  std::vector<std::string> kept;
  kept.reserve(reread.size());
  for (const QueryTarget& target : reread) kept.push_back(queryTargetText(target));
  EXPECT_EQ(kept, (std::vector<std::string>{"10.77.0.4", "10.77.0.3"}))
      << "the file keeps its server, gains the new one and not the --query one";
  // The added server is asked at once, beside the --query one.
  EXPECT_TRUE(runUntil([&] { return shown(*window).count("10.77.0.3") == 1; }));
  EXPECT_EQ(shown(*window).count("10.77.0.2"), 1u);

  window.reset();
  if (saved)
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// A window with nothing to ask and no adapter says so in a box; a server
// added afterwards is asked, and the title then says that the window only
// asks.
TEST_F(WindowCommunityListTest, AServerAddedToAWindowThatCapturesNothingIsAskedAndTheTitleSaysSo) {
  QTemporaryDir config;
  std::optional<std::string> saved;
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) saved = value;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

  StartOptions options;
  options.gameDirOverride = game.dir();
  auto window = std::make_unique<MainWindow>(platform, options);
  EXPECT_FALSE(window->querying());
  EXPECT_EQ(platform.boxes.size(), 1u) << "nothing to ask: the failed capture is a box";
  EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("only asking")));

  QTimer::singleShot(0, window.get(), [] {
    auto* dialog = qobject_cast<ServerListDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->addServer(QStringLiteral("10.77.0.2"));
    dialog->closeButton->click();
  });
  child<QPushButton>(window.get(), "serverListButton")->click();
  EXPECT_TRUE(runUntil([&] { return shown(*window).count("10.77.0.2") == 1; }));
  EXPECT_TRUE(
      window->windowTitle().endsWith(QStringLiteral(" - only asking the servers, not listening")))
      << window->windowTitle().toStdString();
  EXPECT_EQ(platform.boxes.size(), 1u);

  window.reset();
  if (saved)
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
