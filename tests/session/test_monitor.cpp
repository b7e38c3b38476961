/*
 * Drives a Monitor through replayed capture files, manual ticks and one real query round, and
 * checks the clock, signals, alerts and table that result. Replays go through a temporary file and
 * an event loop that runs until the capture ends; the tests then read the table under its lock or
 * call tick() with times of their own. The application object must exist before a Monitor is made,
 * so each test calls testApp() first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "PrivateNetwork.h"
#include "servers/Clock.h"
#include "session/Monitor.h"

namespace {

// QCoreApplication keeps referring to argc and argv, so both are static and outlive it. The object
// is made on the first call, shared by the tests and never deleted.
QCoreApplication& testApp() {
  static int argc = 1;
  static char name[] = "test_session";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until the Monitor's capture has ended; false if it
// never does (a generous guard, not a measure).
bool waitForCaptureEnd(Monitor& monitor) {
  QEventLoop loop;
  bool ended = false;
  // The loop is the context object here and for the timer, so both connections end with it and
  // neither can touch these locals after the return.
  QObject::connect(&monitor, &Monitor::captureEnded, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  return ended;
}

// Replays a file of the given replies (one a second from t0) at full speed.
void replay(Monitor& monitor, const TempPath& file, const std::vector<std::string>& replies) {
  std::vector<TestFrame> frames;
  for (size_t i = 0; i < replies.size(); ++i)
    frames.push_back({1000 + static_cast<uint32_t>(i), 250000,
                      makeFrame(replies[i], {10, 0, 0, static_cast<uint8_t>(i + 1)})});
  writeCaptureFile(file.str(), frames);
  monitor.replayFile(file.str(), false);
  std::string message;
  // A failed ASSERT leaves only this helper. The calling test carries on, and its own checks then
  // run on an incomplete replay.
  ASSERT_TRUE(monitor.activateCapture(message)) << message;
  ASSERT_TRUE(waitForCaptureEnd(monitor));
}

// Without queryid this is a whole reply in one datagram. The friend is entered as "timmy", so
// matching has to ignore case, while the alert shows the player's own spelling.
const std::string FriendPlays =
    "\\gamename\\giants\\hostname\\Lair\\numplayers\\1\\maxplayers\\8\\player_0\\Timmy";

TEST(MonitorTest, AFileAtFullSpeedKeepsItsTimeLineWhileTheMonitorLives) {
  testApp();
  const TempPath file("monitor-time");
  {
    // The inner scope destroys the Monitor before the last check. The guard is declared after it
    // and so lets go of the table's lock first.
    Monitor monitor;
    replay(monitor, file,
           {"\\gamename\\giants\\hostname\\First", "\\gamename\\giants\\hostname\\Second"});
    EXPECT_TRUE(monitor.capture().fileDone());
    const DateTime last = dateTimeFromUnix(1001, 250000);
    EXPECT_EQ(monitor.lastFrameTime(), last);
    // The program-wide clock follows the replay, so it stands at the last frame's time and not at
    // today's.
    EXPECT_EQ(currentDateTime(), last);
    const auto guard = monitor.table().lock();
    ASSERT_EQ(monitor.table().servers().size(), 2u);
    EXPECT_EQ(monitor.table().servers()[0]->received, dateTimeFromUnix(1000, 250000));
    EXPECT_EQ(monitor.table().servers()[1]->received, last);
  }
  // Gone, it leaves the system's clock.
  EXPECT_GT(currentDateTime(), dateTimeFromUnix(1700000000, 0));
}

TEST(MonitorTest, ATickTellsOfEachRedrawRequestOnce) {
  testApp();
  Monitor monitor;
  std::vector<bool> ticks;
  QObject::connect(&monitor, &Monitor::ticked,
                   [&](DateTime, bool published) { ticks.push_back(published); });
  monitor.table().requestRedraw();
  EXPECT_TRUE(monitor.tick(46000.5));
  // The time is the same as before, so only the request used up by the first tick can make the
  // answer differ. The signal carries the same flag that tick() returns.
  EXPECT_FALSE(monitor.tick(46000.5));
  EXPECT_EQ(ticks, (std::vector<bool>{true, false}));
}

// A friend already playing is told once the alerts' second is over, and
// only when alerts are on.
TEST(MonitorTest, AFriendPlayingIsOneAlertWhenAlertsAreOn) {
  testApp();
  for (const bool on : {false, true}) {
    const TempPath file("monitor-alert");
    Monitor monitor;
    monitor.setFriends({"timmy"});
    monitor.setAlerts(on);
    std::vector<Alert> shown;
    QObject::connect(&monitor, &Monitor::alertReady,
                     [&](const Alert& alert) { shown.push_back(alert); });
    replay(monitor, file, {FriendPlays});
    // Ticks use the replay's time line. The first one gathers the alert and shows nothing yet; the
    // second, 1.5 s later, is past the one-second wait.
    const DateTime now = monitor.lastFrameTime();
    monitor.tick(now);
    EXPECT_TRUE(shown.empty()) << on;
    monitor.tick(now + 1.5 / SecondsPerDay);
    if (!on) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Timmy plays on Lair (10.0.0.1)");
  }
}

// A server asked that did not answer is kept by the table, for the list to
// show greyed, until it is no longer among those asked.
TEST(MonitorTest, AServerThatDidNotAnswerIsKeptUntilItIsAskedNoMore) {
  // An empty string means the private network was entered; otherwise it holds the reason shown for
  // skipping. Being static, it is tried once per process.
  static const std::string NoNetwork = enterPrivateNetwork();
  if (!NoNetwork.empty()) GTEST_SKIP() << NoNetwork;
  testApp();
  Monitor monitor;
  QueryOptions options;
  options.targets = {{"127.0.0.7", 8913}};
  options.timeout = std::chrono::milliseconds(50);
  // With no retries, a single round and a 50 ms timeout, roundEnded comes soon; the 30 s timer
  // only keeps a failure from hanging.
  options.retries = 0;
  options.once = true;
  QEventLoop loop;
  bool ended = false;
  QObject::connect(&monitor, &Monitor::roundEnded, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  std::string error;
  ASSERT_TRUE(monitor.startQuerying(options, {}, error)) << error;
  loop.exec();
  ASSERT_TRUE(ended);
  {
    const auto guard = monitor.table().lock();
    ASSERT_EQ(monitor.table().silentServers().size(), 1u);
    const ServerReply& silent = *monitor.table().silentServers()[0];
    EXPECT_EQ(addressToText(silent.address), "127.0.0.7");
    EXPECT_EQ(silent.queryPort, 8913);
    // No reply gave a name, so the address and port asked stand in for it.
    EXPECT_EQ(silent.hostName, "127.0.0.7:8913");
    EXPECT_TRUE(monitor.table().servers().empty());
  }
  monitor.setOwnTargets({{"127.0.0.7", 8913}, {"127.0.0.8", 8911}});
  {
    const auto guard = monitor.table().lock();
    EXPECT_EQ(monitor.table().silentServers().size(), 1u) << "still asked";
  }
  monitor.setOwnTargets({{"127.0.0.8", 8911}});
  const auto guard = monitor.table().lock();
  EXPECT_TRUE(monitor.table().silentServers().empty());
}

}  // namespace
