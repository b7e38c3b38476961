#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <future>
#include <thread>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "servers/ServerTable.h"
#include "ui/MainWindow.h"
#include "ui/QtPlatform.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"
#include "view/BandGrid.h"
#include "view/HelpPage.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { testApp(); }
  void TearDown() override { setAdapterLister(nullptr); }

  std::unique_ptr<MainWindow> makeWindow(StartOptions options = {}) {
    options.gameDirOverride = game.dir();
    return std::make_unique<MainWindow>(platform, options);
  }

  FakeGameFolder game;
  RecordingPlatform platform;
};

// Without a saved size the window opens wide enough for a band's four team
// columns beside the scroll bar, or as wide as the screen's free area.
TEST_F(MainWindowTest, AFirstStartIsWideEnoughForFourTeamColumns) {
  auto window = makeWindow();
  const QSize first = window->firstSize();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window->size(), first.boundedTo(area.size()).expandedTo(window->minimumSize()));
  EXPECT_EQ(first.height(), 501);
  EXPECT_GT(first.width(), 785) << "the old width cut the fourth column off";

  // Laid out at that size, the list leaves room for the fourth column.
  window->show();
  window->resize(first);
  auto* list = child<ServerListView>(window.get(), "serverListView");
  EXPECT_GE(list->width() - list->verticalScrollBar()->sizeHint().width(), FourTeamsWidth);
}

TEST_F(MainWindowTest, ShowsItsPanelButtonsInOrderAboveTheList) {
  // A lister with one adapter that cannot be opened keeps the test off the
  // real network.
  setAdapterLister([](std::vector<AdapterInfo>& devices) {
    devices = {{"nosuchadapter0", ""}};
    return true;
  });
  auto window = makeWindow();
  EXPECT_EQ(window->objectName(), "mainWindow");
  EXPECT_EQ(window->windowTitle(), "Vantorel");
  window->resize(window->minimumSize());
  EXPECT_EQ(window->size(), QSize(785, 501));
  window->show();
  // Left to right along one row, the "Servers" button at the right end.
  const std::pair<const char*, const char*> buttons[] = {
      {"optionsButton", "Options"},   {"addonsButton", "Addons"},
      {"helpButton", "Help"},         {"openViewButton", "Open"},
      {"closedViewButton", "Closed"}, {"outdatedViewButton", "Outdated"},
      {"allViewButton", "All"},       {"serverListButton", "Servers"},
  };
  int right = 0;
  for (const auto& [name, caption] : buttons) {
    auto* button = child<QAbstractButton>(window.get(), name);
    EXPECT_TRUE(button->isVisible()) << name;
    EXPECT_EQ(button->text().toStdString(), caption) << name;
    const QRect place(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    EXPECT_EQ(place.top(), 8) << name;
    EXPECT_GT(place.left(), right) << name;
    right = place.right();
  }
  EXPECT_EQ(right, 785 - 8 - 1) << "the last button ends 8 pixels before the edge";
  // The list takes the window between the panel and the action bar.
  EXPECT_EQ(child<QWidget>(window.get(), "serverListView")->geometry(), QRect(0, 41, 785, 427));
  // No control is made only to stay hidden: the adapter is chosen on the
  // command line, and capture is never frozen.
  for (const char* name : {"adapterCombo", "freezeButton"})
    EXPECT_EQ(window->findChild<QWidget*>(name), nullptr) << name;
  // The view buttons are one exclusive group; Open is down at start.
  auto* viewGroup = child<QButtonGroup>(window.get(), "viewGroup");
  auto* open = child<QToolButton>(window.get(), "openViewButton");
  auto* all = child<QToolButton>(window.get(), "allViewButton");
  EXPECT_TRUE(viewGroup->exclusive());
  EXPECT_TRUE(open->isChecked());
  all->click();
  EXPECT_TRUE(all->isChecked());
  EXPECT_FALSE(open->isChecked());
  // Help, the four views, and a button per watch: none yet.
  EXPECT_EQ(viewGroup->buttons().size(), 5);
  auto* redrawTimer = child<QTimer>(window.get(), "redrawTimer");
  EXPECT_EQ(redrawTimer->interval(), 50);
  EXPECT_TRUE(redrawTimer->isActive());
  auto* blinkTimer = child<QTimer>(window.get(), "addonsBlinkTimer");
  EXPECT_EQ(blinkTimer->interval(), 600);
  EXPECT_FALSE(blinkTimer->isActive());  // the patch is present
  // The adapter that failed to open was reported once; the window runs on.
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text.rfind("Cannot Open Adapter \"nosuchadapter0\"\n", 0), 0u)
      << platform.boxes[0].text;
  EXPECT_EQ(window->chosenAdapter(), "nosuchadapter0");
}

TEST_F(MainWindowTest, StartsInEnglishWithTheDefaultOptionsAndNoWatch) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  auto window = makeWindow();
  EXPECT_EQ(window->language(), Language::English);
  EXPECT_EQ(window->displayOptions(), DisplayOptions());
  EXPECT_TRUE(window->watchBar()->buttons().empty());
  EXPECT_EQ(window->shownList().watchAddress, std::nullopt);
  EXPECT_TRUE(window->shownList().showOpen);
  EXPECT_FALSE(window->shownList().help);
  // Detection found the stand-in folder with its patch.
  EXPECT_EQ(window->gameInstall().gameDir, game.dir());
  EXPECT_TRUE(window->gameInstall().hasPatch14);
}

// The window shows the icon that the desktop menu shows: each installed size,
// pixel for pixel.
TEST_F(MainWindowTest, WindowIconIsTheMenuIcon) {
  setAdapterLister([](std::vector<AdapterInfo>& devices) {
    devices = {{"nosuchadapter0", ""}};
    return true;
  });
  auto window = makeWindow();
  const QIcon icon = window->windowIcon();
  const std::filesystem::path themes =
      std::filesystem::path(VANTOREL_TEST_DATA) / ".." / ".." / "packaging" / "icons" / "hicolor";
  int sizes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(themes)) {
    const QImage menu(QString::fromStdString((entry.path() / "apps" / "vantorel.png").string()));
    ASSERT_FALSE(menu.isNull()) << entry.path();
    const QImage shown =
        icon.pixmap(menu.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(shown == menu.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << entry.path();
    ++sizes;
  }
  EXPECT_GE(sizes, 6);
  EXPECT_EQ(icon.availableSizes().size(), sizes);
}

TEST_F(MainWindowTest, StartsWithoutAdaptersShowingTheIndexError) {
  setAdapterLister([](std::vector<AdapterInfo>& devices) {
    devices.clear();
    return true;
  });
  auto window = makeWindow();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "List index out of bounds (0)");
  EXPECT_EQ(platform.boxes[0].caption, "Error");
  EXPECT_FALSE(window->capture()->isActive());
  // Still usable: the first tick draws the empty list, Help draws the page.
  window->redrawIfDirty();
  EXPECT_FALSE(window->serverTable().redrawRequested());
  EXPECT_EQ(window->listView()->listHeight(), 0);
  const QImage& picture = window->listView()->picture();
  EXPECT_EQ(picture.size(), QSize(785, 427));
  EXPECT_EQ(picture.pixel(400, 200), qRgb(0, 0, 0));
  child<QToolButton>(window.get(), "helpButton")->click();
  EXPECT_TRUE(window->serverTable().redrawRequested());
  window->redrawIfDirty();
  // The page is taller than the list's 427 rows: the part in view is drawn,
  // beside the scroll bar.
  const QImage& part = window->listView()->picture();
  EXPECT_EQ(part.height(), 427);
  EXPECT_GT(part.width(), 763);
  EXPECT_LT(part.width(), 785);
  EXPECT_EQ(window->listView()->listHeight(), 610);
  QImage page;
  showHelp(page);
  EXPECT_TRUE(part == page.copy(0, 0, part.width(), 427));
}

TEST_F(MainWindowTest, AnotherLanguageRetranslatesTheCaptionsAndRedraws) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  auto window = makeWindow();
  window->redrawIfDirty();
  EXPECT_FALSE(window->redrawPending());
  window->setLanguage(Language::German);
  EXPECT_EQ(window->language(), Language::German);
  EXPECT_EQ(window->listInputs(0).language, Language::German);
  EXPECT_TRUE(window->redrawPending());
  // The next tick draws the list in it, and back.
  window->redrawIfDirty();
  EXPECT_EQ(window->listView()->snapshot().inputs.language, Language::German);
  window->setLanguage(Language::English);
  window->redrawIfDirty();
  EXPECT_EQ(window->listView()->snapshot().inputs.language, Language::English);
}

TEST_F(MainWindowTest, ViewButtonsOnlyRequestARedraw) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  auto window = makeWindow();
  window->redrawIfDirty();
  const QImage before = window->listView()->picture();
  for (const char* name : {"openViewButton", "closedViewButton", "outdatedViewButton",
                           "allViewButton", "helpButton"}) {
    window->serverTable().takeRedrawRequest();
    child<QToolButton>(window.get(), name)->click();
    EXPECT_TRUE(window->serverTable().redrawRequested()) << name;
    // Nothing is drawn until the timer ticks.
    EXPECT_EQ(window->listView()->picture(), before) << name;
  }
}

TEST_F(MainWindowTest, ARequestMadeWhileTheListIsDrawnSurvivesForTheNextTick) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  auto window = makeWindow();
  ServerTable& table = window->serverTable();
  table.requestRedraw();
  std::promise<void> locked;
  std::thread capture([&] {
    // Holds the table as a publishing capture thread would, and asks for a
    // redraw once the tick has taken the previous request.
    const auto guard = table.lock();
    locked.set_value();
    while (table.redrawRequested()) std::this_thread::yield();
    table.requestRedraw();
  });
  locked.get_future().wait();
  window->redrawIfDirty();  // clears the request, then waits for the table
  capture.join();
  EXPECT_TRUE(window->serverTable().redrawRequested());
  window->redrawIfDirty();
  EXPECT_FALSE(window->serverTable().redrawRequested());
}

TEST_F(MainWindowTest, ADamagedReplaySaysSoInABox) {
  const TempPath path("window-damaged");
  const auto reply = makeFrame("\\gamename\\giants\\hostname\\Kept", {10, 0, 0, 9});
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1000, 1000, reply}});
  std::filesystem::resize_file(path.path(), std::filesystem::file_size(path.path()) - 5);
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  StartOptions options;
  options.captureFile = path.str();
  auto window = makeWindow(options);
  QElapsedTimer clock;
  clock.start();
  while (!window->capture()->fileDone() && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "Error");
  EXPECT_NE(platform.boxes[0].text.find("could not be read to its end"), std::string::npos);
  EXPECT_EQ(window->windowTitle(), "Vantorel - replay stopped");
  const auto guard = window->serverTable().lock();
  const std::vector<ServerRef>& servers = window->serverTable().servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->hostName, "Kept");
}

TEST_F(MainWindowTest, WithoutTheGameTheWindowStartsAndTheEmptyListSaysSo) {
  RecordingPlatform ownPlatform;
  StartOptions options;
  options.gameDirOverride = "/nonexistent-vantorel-game/";
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  MainWindow window(ownPlatform, options);
  window.show();
  EXPECT_TRUE(ownPlatform.exits.empty());
  // No box about the game (one about capture on no adapter may come).
  for (const auto& box : ownPlatform.boxes)
    EXPECT_EQ(box.text.find("Giants"), std::string::npos) << box.text;
  EXPECT_TRUE(window.gameInstall().gameDir.empty());
  // Said at once, before the delay after which the counts join it.
  window.redrawIfDirty();
  const auto* line = child<QLabel>(&window, "countsLine");
  ASSERT_TRUE(line->isVisible());
  // The line keeps its hyphens from breaking a row (U+2011).
  QString shown = line->text();
  shown.replace(QChar(0x2011), '-');
  EXPECT_EQ(shown.toStdString(),
            "Giants was not found. The list works without it; to join a game, choose its folder "
            "in \"Addons\".\nThe game folder \"/nonexistent-vantorel-game/\" does not exist.");
}

TEST_F(MainWindowTest, AGameThatGoesAwayLeavesCaptureGoing) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  // A replay at its recorded pace keeps capture running for a minute.
  const TempPath path("rescan");
  const auto reply = makeFrame("\\gamename\\giants", {10, 0, 0, 8});
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1060, 0, reply}});
  StartOptions options;
  options.captureFile = path.str();
  auto window = makeWindow(options);
  ASSERT_TRUE(window->capture() && window->capture()->isActive());
  window->gameInstall().hasPmsMapPack1 = false;
  std::filesystem::remove_all(game.path);
  window->locateGame();
  EXPECT_TRUE(platform.exits.empty());
  EXPECT_TRUE(window->capture() && window->capture()->isActive());
  EXPECT_TRUE(window->gameInstall().gameDir.empty());
  // Judged as a machine without the game is: every add-on counts.
  EXPECT_TRUE(window->gameInstall().hasPmsMapPack1);
}

TEST_F(MainWindowTest, APatchOfTheWrongSizeMakesTheAddonsButtonBlink) {
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  game.write("Giants.exe", 1630209);
  auto window = makeWindow();
  EXPECT_FALSE(window->gameInstall().hasPatch14);
  EXPECT_TRUE(child<QTimer>(window.get(), "addonsBlinkTimer")->isActive());
  EXPECT_EQ(child<QPushButton>(window.get(), "addonsButton")->palette().color(QPalette::ButtonText),
            QColor(Qt::black));
}

TEST_F(MainWindowTest, ReplayedRepliesFillTheTable) {
  const TempPath path("window-replay");
  const auto reply =
      makeFrame("\\gamename\\giants\\hostname\\Replayed\\numplayers\\1", {10, 0, 0, 7});
  // One second apart at the recorded pace.
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1001, 0, reply}});
  setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  StartOptions options;
  options.captureFile = path.str();
  auto window = makeWindow(options);
  EXPECT_TRUE(platform.boxes.empty());
  QElapsedTimer clock;
  clock.start();
  while (window->capture()->isActive() && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(window->capture()->fileDone());
  EXPECT_EQ(window->windowTitle(), "Vantorel - replay finished");
  EXPECT_GE(clock.elapsed(), 900);  // the second frame kept its distance
  const auto guard = window->serverTable().lock();
  const std::vector<ServerRef>& servers = window->serverTable().servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->hostName, "Replayed");
  EXPECT_EQ(addressToText(servers[0]->address), "10.0.0.7");
}

}  // namespace
