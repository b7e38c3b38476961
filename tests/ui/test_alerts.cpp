#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>
#include <cstring>

#include "UiTestSupport.h"
#include "ui/Alerts.h"

namespace {

constexpr DateTime Now = 46000.5;

ServerRef server(uint8_t last, int players, int maxPlayers, double secondsAgo = 0,
                 std::vector<std::string> names = {}) {
  auto r = std::make_shared<ServerReply>();
  const uint8_t bytes[4] = {10, 0, 0, last};
  std::memcpy(&r->Address, bytes, 4);
  r->HostName = "Host " + std::to_string(last);
  r->NumPlayers = players;
  r->MaxPlayers = maxPlayers;
  r->MapName = "Three Way Island I";
  r->Created = Now - secondsAgo / SecondsPerDay;
  for (const std::string& name : names) {
    r->Players.push_back(std::make_unique<PlayerSlot>());
    r->Players.back()->Name = name;
  }
  return r;
}

uint32_t addressOf(const ServerRef& r) { return r->Address; }

std::vector<std::string> titles(const std::vector<Alert>& alerts) {
  std::vector<std::string> t;
  for (const Alert& a : alerts) t.push_back(a.title);
  return t;
}

TEST(AlertTrackerTest, AlertsOncePerChangeOfAWatchedServer) {
  AlertTracker tracker;
  const auto full = server(1, 8, 8), silent = server(2, 2, 8, 400);
  const std::vector<uint32_t> watched = {addressOf(full), addressOf(silent)};
  EXPECT_EQ(titles(tracker.update({full, silent}, watched, Now)), std::vector<std::string>{});
  // Nothing changed: nothing said, however often it looks.
  EXPECT_TRUE(tracker.update({full, silent}, watched, Now).empty());

  const auto freed = server(1, 7, 8), answers = server(2, 3, 8);
  EXPECT_EQ(titles(tracker.update({freed, answers}, watched, Now)),
            (std::vector<std::string>{"A slot is free on Host 1 (10.0.0.1)",
                                      "Host 2 (10.0.0.2) answers again"}));
  EXPECT_TRUE(tracker.update({freed, answers}, watched, Now).empty());
  // Full again, then free again: that is a new change.
  EXPECT_TRUE(tracker.update({full, answers}, watched, Now).empty());
  EXPECT_EQ(tracker.update({freed, answers}, watched, Now).size(), 1u);
  // Servers that are not watched never alert.
  AlertTracker unwatched;
  unwatched.update({full, silent}, {}, Now);
  EXPECT_TRUE(unwatched.update({freed, answers}, {}, Now).empty());
}

TEST(AlertTrackerTest, AFriendAppearingOnAnyServerAlertsOnce) {
  AlertTracker tracker;
  tracker.setFriends({"ann", "Bob"});
  const auto without = server(1, 1, 8, 0, {"Cid"});
  EXPECT_TRUE(tracker.update({without}, {}, Now).empty());
  const auto with = server(1, 2, 8, 0, {"Cid", "ANN"});
  const auto alerts = tracker.update({with}, {}, Now);
  ASSERT_EQ(titles(alerts), (std::vector<std::string>{"ANN plays on Host 1 (10.0.0.1)"}));
  EXPECT_EQ(alerts[0].body, "Map: Three Way Island I");
  EXPECT_TRUE(tracker.update({with}, {}, Now).empty());
  // On another server too, and again after leaving.
  const auto elsewhere = server(2, 1, 8, 0, {"bob"});
  EXPECT_EQ(tracker.update({with, elsewhere}, {}, Now).size(), 1u);
  EXPECT_TRUE(tracker.update({without, elsewhere}, {}, Now).empty());
  EXPECT_EQ(tracker.update({with, elsewhere}, {}, Now).size(), 1u);
  // A server that fell silent does not count as a friend playing.
  const auto stale = server(3, 1, 8, 400, {"Bob"});
  EXPECT_TRUE(tracker.update({with, elsewhere, stale}, {}, Now).empty());
}

// A stand-in notification service on the session bus that records calls.
class NotificationStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList summaries, bodies;
 public slots:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int) {
    summaries << summary;
    bodies << body;
    return static_cast<uint>(summaries.size());
  }
};

TEST(DesktopNotifierTest, SendsAlertsToTheNotificationService) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "no session bus; the suite runs this test under dbus-run-session";
  testApp();
  // The service has a connection of its own, as a real one would.
  QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "standin");
  ASSERT_TRUE(service.isConnected());
  NotificationStandIn standIn;
  ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &standIn,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

  DesktopNotifier notifier;
  notifier.notify({"A slot is free on Host 1 (10.0.0.1)", "7 of 8 players"});
  notifier.notify({"B\xF6rje plays on Host 2 (10.0.0.2)", ""});
  QElapsedTimer waited;
  waited.start();
  while (standIn.summaries.size() < 2 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(standIn.summaries, (QStringList{"A slot is free on Host 1 (10.0.0.1)",
                                            QString::fromUtf8("B\xC3\xB6rje plays on Host 2 (10.0.0.2)")}));
  EXPECT_EQ(standIn.bodies, (QStringList{"7 of 8 players", ""}));
  service.unregisterService("org.freedesktop.Notifications");
  QDBusConnection::disconnectFromBus("standin");
}

}  // namespace

#include "test_alerts.moc"
