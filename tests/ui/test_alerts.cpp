#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "MenuFixture.h"
#include "UiTestSupport.h"
#include "ui/DesktopNotifier.h"

namespace {

// An alert's body parted at its line breaks.
std::vector<std::string> linesOf(const std::string& body) {
  std::vector<std::string> lines;
  for (size_t from = 0; !body.empty();) {
    const size_t to = body.find(AlertLineBreak, from);
    lines.push_back(body.substr(from, to == std::string::npos ? to : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return lines;
}

// What `run` writes to standard error (file descriptor 2, as fprintf does).
std::string standardErrorOf(const std::function<void()>& run) {
  std::fflush(stderr);
  std::FILE* kept = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(kept), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(kept);
  for (int c; (c = std::fgetc(kept)) != EOF;) text += static_cast<char>(c);
  std::fclose(kept);
  return text;
}

// A stand-in notification service on the session bus that records calls.
class NotificationStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList summaries, bodies;
  std::vector<QStringList> actions;
  QStringList capabilities{"body"};
 public slots:
  // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's own name
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& shownActions, const QVariantMap&, int) {
    summaries << summary;
    bodies << body;
    actions.push_back(shownActions);
    return static_cast<uint>(summaries.size());
  }
  // NOLINTNEXTLINE(readability-identifier-naming): the D-Bus method's own name
  QStringList GetCapabilities() { return capabilities; }
};

// The stand-in on a session bus of the suite's own (dbus-run-session, which
// the suite says with VANTOREL_OWN_SESSION_BUS): a desktop's own bus has a
// notification service already, and a test must not show on it.
class OnTheBus {
 public:
  static bool ours() { return std::getenv("VANTOREL_OWN_SESSION_BUS") != nullptr; }

  OnTheBus() : m_service(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "standin")) {
    registered = m_service.isConnected() &&
                 m_service.registerObject("/org/freedesktop/Notifications", &standIn,
                                          QDBusConnection::ExportAllSlots) &&
                 m_service.registerService("org.freedesktop.Notifications");
  }
  ~OnTheBus() {
    m_service.unregisterService("org.freedesktop.Notifications");
    m_service.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("standin");
  }
  OnTheBus(const OnTheBus&) = delete;
  OnTheBus& operator=(const OnTheBus&) = delete;

  // Serves the bus until the stand-in has `count` calls or five seconds
  // went by; returns the summaries it has.
  QStringList summariesOnceThere(qsizetype count) {
    QElapsedTimer waited;
    waited.start();
    while (standIn.summaries.size() < count && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return standIn.summaries;
  }

  // The service says the user chose `action` on notification `id`.
  void invoke(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    signal << id << action;
    m_service.send(signal);
  }
  // Serves the bus until `done` holds or `ms` went by; whether it holds.
  static bool serveUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  NotificationStandIn standIn;
  bool registered = false;

 private:
  QDBusConnection m_service;
};

TEST(DesktopNotifierTest, SendsAlertsToTheNotificationService) {
  if (!OnTheBus::ours()) GTEST_SKIP() << "the suite runs this test under dbus-run-session";
  testApp();
  OnTheBus bus;
  ASSERT_TRUE(bus.registered);
  DesktopNotifier notifier;
  notifier.notify({"A slot is free on Host 1 (10.0.0.1)", "7 of 8 players"});
  notifier.notify({"B\xF6rje plays on Host 2 (10.0.0.2)", ""});
  // A map name is the server's own text: markup in it is shown as text.
  notifier.notify({"Ann plays on Host 3 (10.0.0.3)", "Map: <a href=\"x\">M&M</a>"});
  // So are player and host names in the summary, and their control
  // characters are shown as escapes in either.
  notifier.notify({"<b>Ann</b> plays on <a href=\"x\">H</a>\x1B]2;t\x07\r\n (10.0.0.4)",
                   "Map: \x1B[2J\x07M\r\n"});
  EXPECT_EQ(bus.summariesOnceThere(4),
            (QStringList{"A slot is free on Host 1 (10.0.0.1)",
                         QString::fromUtf8("B\xC3\xB6rje plays on Host 2 (10.0.0.2)"),
                         "Ann plays on Host 3 (10.0.0.3)",
                         "&lt;b&gt;Ann&lt;/b&gt; plays on &lt;a href=&quot;x&quot;&gt;H&lt;/a&gt;"
                         "\\x1B]2;t\\x07\\x0D\\x0A (10.0.0.4)"}));
  EXPECT_EQ(bus.standIn.bodies,
            (QStringList{"7 of 8 players", "", "Map: &lt;a href=&quot;x&quot;&gt;M&amp;M&lt;/a&gt;",
                         "Map: \\x1B[2J\\x07M\\x0D\\x0A"}));
}

// A gathered alert's lines are lines on the desktop; a line break in a
// server's own text is still shown, not obeyed.
TEST(DesktopNotifierTest, AGatheredAlertIsOneNotificationWithALineEach) {
  if (!OnTheBus::ours()) GTEST_SKIP() << "the suite runs this test under dbus-run-session";
  testApp();
  OnTheBus bus;
  ASSERT_TRUE(bus.registered);
  DesktopNotifier notifier;
  notifier.notify(combinedAlert(
      {{"Ann plays on H (10.0.0.3)", "Map: A\nB"}, {"Bob plays on G (10.0.0.4)", "Map: M"}}));
  EXPECT_EQ(bus.summariesOnceThere(1), QStringList{"Ann plays on H (10.0.0.3) (and 1 more)"});
  EXPECT_EQ(bus.standIn.bodies, QStringList{"Ann plays on H (10.0.0.3) - Map: A\\x0AB\n"
                                            "Bob plays on G (10.0.0.4) - Map: M"});
}

// Where the service offers actions, an alert about one server has "Join",
// and choosing it asks to join that server; other actions and other
// notifications ask nothing.
TEST(DesktopNotifierTest, AnAlertAboutOneServerOffersJoinWhereTheServiceHasActions) {
  if (!OnTheBus::ours()) GTEST_SKIP() << "the suite runs this test under dbus-run-session";
  testApp();
  const ServerKey server{0x0300000A, 8912};
  struct Case {
    const char* name;
    QStringList capabilities;
    std::optional<ServerKey> about;
    QStringList actions;
  } cases[] = {
      {"actions offered", {"body", "actions"}, server, {"join", "Join"}},
      {"no actions", {"body"}, server, {}},
      {"about no one server", {"body", "actions"}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnTheBus bus;
    ASSERT_TRUE(bus.registered);
    bus.standIn.capabilities = c.capabilities;
    DesktopNotifier notifier;
    std::vector<ServerKey> joins;
    QObject::connect(&notifier, &DesktopNotifier::joinRequested,
                     [&](ServerKey key) { joins.push_back(key); });
    notifier.notify({"Ann plays on Host 3 (10.0.0.3)", "", c.about});
    notifier.notify({"A slot is free on Host 3 (10.0.0.3)", "", c.about});
    ASSERT_EQ(bus.summariesOnceThere(2).size(), 2);
    EXPECT_EQ(bus.standIn.actions, (std::vector<QStringList>{c.actions, c.actions}));
    // The signals come after the answers that told the notifications' ids,
    // and in their order: once "join" on the second has come, so have the
    // others.
    bus.invoke(1, "default");
    bus.invoke(7, "join");
    bus.invoke(2, "join");
    const bool joined =
        OnTheBus::serveUntil([&] { return !joins.empty(); }, c.actions.empty() ? 300 : 5000);
    EXPECT_EQ(joined, !c.actions.empty());
    EXPECT_EQ(joins, c.actions.empty() ? std::vector<ServerKey>{} : std::vector<ServerKey>{server});
  }
}

// Without a notification service and a tray, an alert is one line on
// standard error; host and player names come from the network, and their
// control characters are shown as escapes instead of reaching the terminal.
TEST(DesktopNotifierTest, WithoutAServiceAnAlertIsOneLineOnStandardError) {
  if (!OnTheBus::ours()) GTEST_SKIP() << "the suite runs this test under dbus-run-session";
  testApp();
  ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
      "org.freedesktop.Notifications"));
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray takes the alerts here";
  DesktopNotifier notifier;
  const std::string err = standardErrorOf([&] {
    notifier.notify({"Ann plays on Host\x1B]2;owned\x07 (10.0.0.3)", "Map: M\r\x9Dx\x7F"});
    notifier.notify({"A slot is free on Host 1 (10.0.0.1)", ""});
  });
  EXPECT_EQ(err,
            "vantorel: Ann plays on Host\\x1B]2;owned\\x07 (10.0.0.3): Map: M\\x0D\\x9Dx\\x7F\n"
            "vantorel: A slot is free on Host 1 (10.0.0.1)\n");
}

// The window's alerts, as its redraw ticks find them, on the desktop.
class WindowAlertsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    if (!OnTheBus::ours()) GTEST_SKIP() << "the suite runs this test under dbus-run-session";
    MainWindowFixture::SetUp();
    mainWindow->alertShown = nullptr;  // to the desktop
    // A clock the ticks move on: alerts are shown a second after they came.
    time = FixedNow;
    setClock([this] { return time; });
    bus = std::make_unique<OnTheBus>();
    ASSERT_TRUE(bus->registered);
  }
  void TearDown() override {
    bus.reset();
    if (mainWindow) MainWindowFixture::TearDown();
  }

  // A reply of 10.0.0.`last`, heard `secondsAgo` before the fixed clock.
  ServerRef reply(uint8_t last, int players, const std::vector<std::string>& names = {},
                  double secondsAgo = 0) {
    ServerRef record = makeServer(addressOf({10, 0, 0, last}), "Host " + std::to_string(last), 0);
    record->numPlayers = players;
    record->maxPlayers = 8;
    record->created = record->received = time - secondsAgo / SecondsPerDay;
    for (const std::string& name : names) {
      record->players.push_back(std::make_unique<PlayerSlot>());
      record->players.back()->name = name;
    }
    return record;
  }
  // Publishes the replies and lets a redraw tick look at them, and another
  // a second later show what it found.
  void tick(const std::vector<ServerRef>& replies) {
    for (const ServerRef& r : replies) publish(r);
    redraw();
    time += 1.1 / SecondsPerDay;
    redraw();
  }

  std::unique_ptr<OnTheBus> bus;
  DateTime time = FixedNow;
};

TEST_F(WindowAlertsTest, EachChangeAlertsOnceAndNothingWhenSwitchedOff) {
  mainWindow->setAlerts(true, {"ann"});
  tick({reply(1, 8), reply(2, 3, {}, 400)});  // full, and silent for long
  bar().addWatch(addressOf({10, 0, 0, 1}));
  bar().addWatch(addressOf({10, 0, 0, 2}));
  tick({});

  tick({reply(1, 7)});
  EXPECT_EQ(bus->summariesOnceThere(1), QStringList{"A slot is free on Host 1 (10.0.0.1)"});
  EXPECT_EQ(bus->standIn.bodies, QStringList{"7 of 8 players"});
  tick({reply(2, 3)});
  tick({reply(3, 2, {"Cid", "ANN"})});  // not watched, but a friend
  // Nothing changed: no more, however often replies come.
  for (int i = 0; i < 3; ++i) tick({reply(1, 7), reply(2, 3), reply(3, 2, {"Cid", "ANN"})});

  // Switched off: a slot freed again and a friend on another server say
  // nothing.
  mainWindow->setAlerts(false, {"ann"});
  tick({reply(1, 8)});
  tick({reply(1, 6), reply(4, 1, {"Ann"})});
  // On again, what changed while off is not told late; the next change is.
  mainWindow->setAlerts(true, {"ann"});
  tick({reply(1, 8), reply(4, 1, {"Ann"})});
  tick({reply(1, 5)});
  EXPECT_EQ(bus->summariesOnceThere(4),
            (QStringList{"A slot is free on Host 1 (10.0.0.1)", "Host 2 (10.0.0.2) answers again",
                         "ANN plays on Host 3 (10.0.0.3)", "A slot is free on Host 1 (10.0.0.1)"}));
  EXPECT_EQ(bus->standIn.bodies.last(), "5 of 8 players");
}

// "Join" on a friend's notification joins the friend's server through the
// same path as the server menu's "Join this game", warnings and all.
TEST_F(WindowAlertsTest, JoinOnAnAlertJoinsItsServer) {
  bus->standIn.capabilities = {"actions", "body"};
  mainWindow->setAlerts(true, {"ann"});
  tick({});
  ServerRef full = reply(3, 8, {"Ann"});
  tick({full});
  ASSERT_EQ(bus->summariesOnceThere(1), QStringList{"Ann plays on Host 3 (10.0.0.3)"});
  EXPECT_EQ(bus->standIn.actions, (std::vector<QStringList>{{"join", "Join"}}));
  bus->invoke(1, "join");
  ASSERT_TRUE(OnTheBus::serveUntil([&] { return !platform.starts.empty(); }));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text.rfind("This game is full.\n", 0), 0u);
  ASSERT_EQ(platform.starts.size(), 1u);
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.3");
}

// Friends heard on eight servers within a second, as a burst of replies
// brings them: one notification that names all, map names as the list has
// them; a friend later is an alert of its own.
class GatheredAlertsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    setClock([this] { return time; });
  }
  void at(double seconds, const std::vector<ServerRef>& replies) {
    time = FixedNow + seconds / SecondsPerDay;
    for (const ServerRef& r : replies) publish(r);
    redraw();
  }
  ServerRef reply(uint8_t last, const std::string& name) {
    ServerRef record = makeServer(addressOf({10, 0, 0, last}), "Host " + std::to_string(last), 0);
    record->mapName = "WNM_3WAY_L1";
    record->created = record->received = time;
    record->players.push_back(std::make_unique<PlayerSlot>());
    record->players.back()->name = name;
    record->numPlayers = 1;
    return record;
  }
  DateTime time = FixedNow;
};

TEST_F(GatheredAlertsTest, FriendsWithinASecondAreOneNotification) {
  const std::vector<std::string> friends = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal"};
  mainWindow->setAlerts(true, friends);
  at(0, {});
  for (uint8_t i = 0; i < 8; ++i) {
    at(0.1 * i, {reply(static_cast<uint8_t>(i + 1), friends[i])});
    EXPECT_TRUE(alerts.empty()) << "shown at " << 0.1 * i << " s";
  }
  at(1.05, {});
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Ann plays on Host 1 (10.0.0.1) (and 7 more)");
  EXPECT_EQ(alerts[0].server, std::nullopt);  // eight servers, none to join
  const std::vector<std::string> lines = linesOf(alerts[0].body);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Ann plays on Host 1 (10.0.0.1) - Map: Three Way Island I");
  EXPECT_EQ(lines[7], "Hal plays on Host 8 (10.0.0.8) - Map: Three Way Island I");

  at(3, {reply(9, "ann")});
  at(4.1, {});
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], (Alert{"ann plays on Host 9 (10.0.0.9)", "Map: Three Way Island I",
                              addressOf({10, 0, 0, 9})}));
}

}  // namespace

#include "test_alerts.moc"
