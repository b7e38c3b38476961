#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "MenuFixture.h"
#include "capture/CaptureSession.h"
#include "session/Settings.h"

namespace {

uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint32_t value;
  const uint8_t bytes[4] = {a, b, c, d};
  std::memcpy(&value, bytes, 4);
  return value;
}

// The window reads the settings at its start and writes them when it goes.
class WindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    // Two adapters that cannot be opened keep the test off the network.
    setAdapterLister([](std::vector<AdapterInfo>& devices) {
      devices = {{"nosuchadapter0", ""}, {"nosuchadapter1", ""}};
      return true;
    });
  }
  void TearDown() override { setAdapterLister(nullptr); }

  QString path() const { return dir.path() + "/vantorel/vantorel.conf"; }
  std::unique_ptr<MainWindow> start(StartOptions options = {}) {
    options.settingsPath = path();
    auto window = std::make_unique<MainWindow>(platform, options);
    window->alertShown = [](const Alert&) {};
    return window;
  }
  static std::vector<QString> buttonTexts(MainWindow& window) {
    std::vector<QString> texts;
    for (const QToolButton* button : window.watchBar()->buttons()) texts.push_back(button->text());
    return texts;
  }
  static std::string adapterInUse(MainWindow& window) { return window.chosenAdapter(); }

  QTemporaryDir dir;
  FakeGameFolder game;
  RecordingPlatform platform;
};

TEST_F(WindowSettingsTest, WatchesAndOptionsComeBackAtTheNextStart) {
  const ServerRef first = makeServer(address(10, 0, 0, 1), "First");
  const ServerRef second = makeServer(address(10, 0, 0, 2), "Second");
  {
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.adapterName = "nosuchadapter1";
    auto window = start(options);
    window->serverTable().publish(first);
    window->serverTable().publish(second);
    // The bar's order, not the table's.
    window->watchBar()->addWatch(second->address);
    window->watchBar()->addWatch(first->address);
    DisplayOptions display = window->displayOptions();
    display.showPing = true;
    display.hideHostOnDedicated = false;
    window->setDisplayOptions(display);
    window->setAlerts(false, {"Ann"});
    // Within the test screen's free area (800 x 600 offscreen): a larger
    // size would be fitted to it.
    window->resize(795, 560);
  }
  DisplayOptions expected;
  expected.showPing = true;
  expected.hideHostOnDedicated = false;

  auto window = start();
  EXPECT_EQ(buttonTexts(*window), (std::vector<QString>{"10.0.0.2", "10.0.0.1"}));
  EXPECT_EQ(window->displayOptions(), expected);
  EXPECT_FALSE(window->alertsOn());
  EXPECT_EQ(window->currentSettings().friends, std::vector<std::string>{"Ann"});
  EXPECT_EQ(window->size(), QSize(795, 560));
  EXPECT_EQ(window->gameInstall().gameDir, game.dir());
  EXPECT_EQ(adapterInUse(*window), "nosuchadapter1");
  // Not heard from yet, the watches start their histories with the first
  // reply.
  {
    const auto guard = window->serverTable().lock();
    ASSERT_EQ(window->serverTable().watches().size(), 2u);
    EXPECT_TRUE(window->serverTable().watches()[0].history.empty());
  }
  window->serverTable().publish(makeServer(address(10, 0, 0, 2), "Second again"));
  const auto guard = window->serverTable().lock();
  ASSERT_EQ(window->serverTable().watches()[0].history.size(), 1u);
  EXPECT_EQ(window->serverTable().watches()[0].history[0]->hostName, "Second again");
}

// A size kept from a larger screen or a smaller scale (at scale 2 a kept
// 1200 x 700 is 2400 x 1400 pixels) is fitted to the screen's free area, and
// the window's top left, with the panel's buttons, is on the screen; one
// that fits is kept, one below the minimum grows to it.
TEST_F(WindowSettingsTest, AKeptSizeIsFittedToTheScreensFreeArea) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect area = screen->availableGeometry();
  const QSize minimum(785, 501);
  ASSERT_TRUE(area.width() >= minimum.width() && area.height() >= minimum.height());
  const struct {
    const char* name;
    QSize kept;
    QSize shown;
  } cases[] = {
      {"larger both ways", area.size() + QSize(400, 300), area.size()},
      {"1200 x 700 of a larger screen", QSize(std::max(1200, area.width() + 1), 700),
       QSize(area.width(), std::min(700, area.height()))},
      {"taller only", QSize(minimum.width() + 5, area.height() + 800),
       QSize(minimum.width() + 5, area.height())},
      {"fits", minimum + QSize(5, 20), minimum + QSize(5, 20)},
      {"below the minimum", QSize(300, 200), minimum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SavedSettings saved;
    saved.windowSize = c.kept;
    std::string problem;
    ASSERT_TRUE(SettingsStore(path()).save(saved, problem)) << problem;
    auto window = start();
    EXPECT_EQ(window->size(), c.shown);
    EXPECT_TRUE(area.contains(window->geometry()))
        << window->geometry().x() << "," << window->geometry().y();
  }
}

// A change is written a moment after it is made, changes in a row in one
// write, while the window still runs: a program killed then keeps them.
TEST_F(WindowSettingsTest, ChangesAreWrittenAMomentAfterTheyAreMade) {
  StartOptions options;
  options.gameDirOverride = game.dir();
  auto window = start(options);
  const ServerRef first = makeServer(address(10, 0, 0, 1), "First");
  window->serverTable().publish(first);
  EXPECT_FALSE(window->settingsWritePending());
  window->watchBar()->addWatch(first->address);
  DisplayOptions display = window->displayOptions();
  display.showPing = true;
  window->setDisplayOptions(display);
  window->setAlerts(false, {"Ann"});
  EXPECT_TRUE(window->settingsWritePending());
  EXPECT_FALSE(QFileInfo::exists(path())) << "written at once, not a moment later";

  const auto written = [&] {
    QElapsedTimer waited;
    waited.start();
    while (window->settingsWritePending() && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::string problem;
    return SettingsStore(path()).load(problem);
  };
  SavedSettings kept = written();
  EXPECT_EQ(kept.watches, std::vector<ServerKey>{first->address});
  EXPECT_TRUE(kept.display.showPing);
  EXPECT_FALSE(kept.alerts);
  EXPECT_EQ(kept.friends, std::vector<std::string>{"Ann"});

  window->watchBar()->removeWatch(first->address);
  EXPECT_TRUE(written().watches.empty());
}

// Without a settings file (--demo), changes are written nowhere.
TEST_F(WindowSettingsTest, WithoutASettingsFileChangesAreWrittenNowhere) {
  const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  {
    StartOptions options;
    options.gameDirOverride = game.dir();
    MainWindow window(platform, options);
    window.alertShown = [](const Alert&) {};
    const ServerRef first = makeServer(address(10, 0, 0, 1), "First");
    window.serverTable().publish(first);
    window.watchBar()->addWatch(first->address);
    window.setAlerts(false, {});
    EXPECT_FALSE(window.settingsWritePending());
  }
  qputenv("XDG_CONFIG_HOME", configBefore);
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(WindowSettingsTest, TheCommandLineWinsForItsRunAndIsKept) {
  SavedSettings kept;
  kept.gameDir = "/nonexistent-vantorel-game/";
  kept.adapter = "nosuchadapter0";
  std::string problem;
  ASSERT_TRUE(SettingsStore(path()).save(kept, problem)) << problem;
  {
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.adapterName = "nosuchadapter1";
    auto window = start(options);
    EXPECT_EQ(window->gameInstall().gameDir, game.dir());
    EXPECT_EQ(adapterInUse(*window), "nosuchadapter1");
  }
  const SavedSettings saved = SettingsStore(path()).load(problem);
  EXPECT_EQ(saved.gameDir, game.dir());
  EXPECT_EQ(saved.adapter, "nosuchadapter1");

  // A kept adapter that is gone gives the first one.
  kept.gameDir = game.dir();
  kept.adapter = "gone0";
  ASSERT_TRUE(SettingsStore(path()).save(kept, problem)) << problem;
  EXPECT_EQ(adapterInUse(*start()), "nosuchadapter0");
}

TEST_F(WindowSettingsTest, AGarbageFileStartsTheWindowWithTheDefaultsAndOneLine) {
  std::filesystem::create_directories((dir.path() + "/vantorel").toStdString());
  std::ofstream(path().toStdString(), std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[watches]\naddresses=\xff\xfe", 32);
  std::ostringstream captured;
  std::streambuf* const before = std::cerr.rdbuf(captured.rdbuf());
  StartOptions options;
  options.gameDirOverride = game.dir();
  auto window = start(options);
  std::cerr.rdbuf(before);
  // Capture on the stand-in adapters says its own lines; the file one.
  std::string err;
  std::istringstream lines(captured.str());
  for (std::string line; std::getline(lines, line);)
    if (line.find("settings file") != std::string::npos) err += line + '\n';
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << captured.str();
  EXPECT_NE(err.find("vantorel: the settings file " + path().toStdString() + " is damaged"),
            std::string::npos)
      << err;
  EXPECT_TRUE(window->watchBar()->buttons().empty());
  EXPECT_EQ(window->displayOptions(), DisplayOptions());
  EXPECT_TRUE(window->alertsOn());
  // Closing writes a good file in its place.
  captured.str("");
  std::cerr.rdbuf(captured.rdbuf());
  window.reset();
  std::cerr.rdbuf(before);
  EXPECT_EQ(captured.str().find("settings file"), std::string::npos) << captured.str();
  std::string problem;
  SettingsStore(path()).load(problem);
  EXPECT_EQ(problem, "");
}

TEST_F(WindowSettingsTest, WatchOnTheCommandLineComesAfterTheKeptWatchesOnce) {
  SavedSettings kept;
  kept.gameDir = game.dir();
  kept.watches = {address(10, 0, 0, 2), address(10, 0, 0, 1)};
  std::string problem;
  ASSERT_TRUE(SettingsStore(path()).save(kept, problem)) << problem;
  StartOptions options;
  options.watches = {address(10, 0, 0, 3), address(10, 0, 0, 1)};
  {
    auto window = start(options);
    EXPECT_EQ(buttonTexts(*window), (std::vector<QString>{"10.0.0.2", "10.0.0.1", "10.0.0.3"}));
  }
  EXPECT_EQ(
      SettingsStore(path()).load(problem).watches,
      (std::vector<ServerKey>{address(10, 0, 0, 2), address(10, 0, 0, 1), address(10, 0, 0, 3)}));
}

}  // namespace
