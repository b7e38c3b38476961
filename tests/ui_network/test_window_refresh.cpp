// "Refresh this server" for real: the window asks one server on the
// loopback of the executable's own network namespace (entered before any
// test, see test_window_community_list.cpp), and its band shows the answer.
#include <gtest/gtest.h>
#include <net/if.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "servers/ServerTable.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"

namespace {

// Only lo: the namespace of our own, not the machine's network.
bool onlyLoopback() {
  struct if_nameindex* names = if_nameindex();
  if (!names) return false;
  std::vector<std::string> found;
  for (const struct if_nameindex* n = names; n->if_index != 0; ++n) found.emplace_back(n->if_name);
  if_freenameindex(names);
  return found == std::vector<std::string>{"lo"};
}

// Runs events until `done` holds or a generous guard is up.
bool runUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 15000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// The stand-in game server on 127.0.0.2:8911, a line in its log for each
// question it is asked.
class OneServer {
 public:
  OneServer() {
    const QString ready = m_files.filePath(QStringLiteral("ready"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        QStringLiteral("python3"),
        {QStringLiteral(VANTOREL_TEST_DATA "/../fake_server/fake_giants_server.py"),
         QStringLiteral("--bind"), QStringLiteral("127.0.0.2"), QStringLiteral("--players"),
         QStringLiteral("2"), QStringLiteral("--log"), m_files.filePath(QStringLiteral("log")),
         QStringLiteral("--ready-file"), ready});
    runUntil([&] { return QFile::exists(ready); });
  }
  ~OneServer() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool ready() const { return QFile::exists(m_files.filePath(QStringLiteral("ready"))); }
  int questions() const {
    QFile log(m_files.filePath(QStringLiteral("log")));
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
  }

 private:
  QTemporaryDir m_files;
  QProcess m_process;
};

TEST(WindowRefreshTest, RefreshThisServerAsksItOnceAndItsBandShowsTheAnswer) {
  if (!onlyLoopback()) GTEST_SKIP() << "no network namespace of our own";
  testApp();
  setAdapterLister([](std::vector<AdapterInfo>& devices) { return devices.clear(), true; });
  FakeGameFolder game;
  RecordingPlatform platform;
  StartOptions options;
  options.gameDirOverride = game.dir();
  MainWindow window(platform, options);
  window.listView()->popupMenuAt = [](const QPoint&) {};
  child<QToolButton>(&window, "allViewButton")->click();
  OneServer server;
  ASSERT_TRUE(server.ready()) << "the stand-in server did not start";

  // Heard once, by capture say, as "Before"; only a question brings its name now.
  uint32_t address = 0;
  const std::array<uint8_t, 4> bytes = {127, 0, 0, 2};
  std::memcpy(&address, bytes.data(), 4);
  window.serverTable().handlePayload(
      address, 8911,
      "\\gamename\\giants\\gamever\\1."
      "400\\hostname\\Before\\numplayers\\0\\maxplayers\\8\\final\\");
  const auto bandName = [&] {
    window.redrawIfDirty();
    const ListLayout& layout = window.listView()->layout();
    return layout.size() == 1 ? layout[0].server->hostName : std::string();
  };
  ASSERT_TRUE(runUntil([&] { return bandName() == "Before"; }));
  EXPECT_EQ(server.questions(), 0);

  window.listView()->showServerMenu(QPoint(5, 5));
  ASSERT_TRUE(window.listView()->refreshAction()->isEnabled());
  window.listView()->refreshAction()->trigger();
  ASSERT_TRUE(runUntil([&] { return bandName() == "Fake 127.0.0.2:8911"; }))
      << "the band shows the answer";
  EXPECT_EQ(server.questions(), 1) << "one question";
  const ServerRef shown = window.listView()->layout()[0].server.get();
  EXPECT_GE(shown->roundTrip, 0) << "an answer to our own question";
  EXPECT_EQ(shown->numPlayers, 2);
  setAdapterLister(nullptr);
}

}  // namespace
