#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <filesystem>
#include <future>
#include <thread>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "capture/PacketDriver.h"
#include "servers/ServerTable.h"
#include "ui/QtPlatform.h"
#include "ui/MainWindow.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    resetSharedState();
  }
  void TearDown() override {
    PacketSetDeviceLister(nullptr);
    resetSharedState();
  }

  std::unique_ptr<MainWindow> makeWindow(StartOptions options = {}) {
    options.GameDirOverride = Game.dir();
    return std::make_unique<MainWindow>(Platform, options);
  }

  FakeGameFolder Game;
  RecordingPlatform Platform;
};

struct ControlCase {
  const char* name;
  QRect geometry;
  const char* caption;
  bool visible;
};

TEST_F(MainWindowTest, HoldsTheDesignedControls) {
  // A lister with one adapter that cannot be opened keeps the test off the
  // real network.
  PacketSetDeviceLister([](std::vector<PacketDevice>& devices) {
    devices = {{"nosuchadapter0", ""}};
    return true;
  });
  auto form = makeWindow();
  EXPECT_EQ(form->windowTitle(), "Vantorel");
  EXPECT_EQ(form->size(), QSize(785, 501));
  EXPECT_EQ(form->outerWidth(), 793);
  const ControlCase controls[] = {
      {"Panel1", {0, 0, 785, 41}, "", true},
      {"Image4", {0, 0, 785, 41}, "", true},
      {"Button2", {8, 8, 57, 25}, "Options", true},
      {"BitBtn1", {72, 8, 49, 25}, "Addons", true},
      {"SpeedButton12", {128, 8, 33, 25}, "Help", true},
      {"SpeedButton8", {184, 8, 41, 25}, "Open", true},
      {"SpeedButton9", {232, 8, 41, 25}, "Closed", true},
      {"SpeedButton10", {280, 8, 49, 25}, "Outdated", true},
      {"SpeedButton11", {336, 8, 25, 25}, "All", true},
      {"SpeedButton13", {384, 8, 81, 25}, "WatchTemplate", false},
      {"ComboBox1", {16, 8, 129, 21}, "", false},
      {"Button1", {88, 8, 49, 25}, "Freeze", false},
      {"SpeedButton1", {32, 4, 73, 33}, "Players", false},
      {"SpeedButton2", {32, 4, 73, 33}, "Servers", false},
      {"SpeedButton3", {376, 10, 31, 20}, "", false},
      {"SpeedButton7", {504, 10, 31, 20}, "", false},
      {"ScrollBox1", {0, 41, 785, 460}, "", true},
  };
  form->show();
  for (const ControlCase& c : controls) {
    auto* widget = form->findChild<QWidget*>(c.name);
    ASSERT_TRUE(widget) << c.name;
    EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    EXPECT_EQ(widget->isVisible(), c.visible) << c.name;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text().toStdString(), c.caption) << c.name;
    }
  }
  EXPECT_FALSE(form->ComboBox1->isEnabled());
  // Group 3 is one exclusive group; Open is down at start.
  EXPECT_TRUE(form->Group3->exclusive());
  EXPECT_TRUE(form->SpeedButton8->isChecked());
  form->SpeedButton11->click();
  EXPECT_TRUE(form->SpeedButton11->isChecked());
  EXPECT_FALSE(form->SpeedButton8->isChecked());
  EXPECT_EQ(form->Group3->buttons().size(), 6);
  EXPECT_TRUE(form->SpeedButton2->isChecked());
  EXPECT_TRUE(form->SpeedButton3->isChecked());
  EXPECT_EQ(form->Timer1->interval(), 50);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer2->interval(), 600);
  EXPECT_FALSE(form->Timer2->isActive());  // the patch is present
  const QStringList items = {"placeholder for game name", "placeholder for game IP",
                             "Join this game", "", "Watch this game"};
  ASSERT_EQ(form->PopupMenu1->actions().size(), items.size());
  for (int i = 0; i < items.size(); ++i)
    EXPECT_EQ(form->PopupMenu1->actions()[i]->text(), items[i]);
  EXPECT_FALSE(form->N1->isEnabled());
  EXPECT_TRUE(form->N2->isSeparator());
  // The adapter that failed to open was reported once; the window runs on.
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text, "Cannot Open Adapter \"nosuchadapter0\"");
  EXPECT_EQ(form->ComboBox1->itemText(0), "nosuchadapter0");
}

// The window shows the icon that the desktop menu shows: each installed size,
// pixel for pixel.
TEST_F(MainWindowTest, WindowIconIsTheMenuIcon) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& devices) {
    devices = {{"nosuchadapter0", ""}};
    return true;
  });
  auto form = makeWindow();
  const QIcon icon = form->windowIcon();
  const std::filesystem::path themes =
      std::filesystem::path(VANTOREL_TEST_DATA) / ".." / ".." / "packaging" / "icons" / "hicolor";
  int sizes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(themes)) {
    const QImage menu(QString::fromStdString((entry.path() / "apps" / "vantorel.png").string()));
    ASSERT_FALSE(menu.isNull()) << entry.path();
    const QImage shown = icon.pixmap(menu.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(shown == menu.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << entry.path();
    ++sizes;
  }
  EXPECT_GE(sizes, 6);
  EXPECT_EQ(icon.availableSizes().size(), sizes);
}

TEST_F(MainWindowTest, StartsWithoutAdaptersShowingTheIndexError) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& devices) {
    devices.clear();
    return true;
  });
  auto form = makeWindow();
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text, "List index out of bounds (0)");
  EXPECT_EQ(Platform.Boxes[0].Caption, "Error");
  EXPECT_FALSE(form->m_sniffer->Active());
  // Still usable: the first tick draws the empty list, Help draws the page.
  form->Timer1Timer();
  EXPECT_FALSE(form->serverTable().redrawRequested());
  EXPECT_TRUE(form->Picture.isNull() || form->Picture.height() == 0);
  form->SpeedButton12->click();
  EXPECT_TRUE(form->serverTable().redrawRequested());
  form->Timer1Timer();
  EXPECT_EQ(form->Picture.size(), QSize(800, 610));
  EXPECT_EQ(form->Image1->size(), QSize(800, 610));
}

TEST_F(MainWindowTest, RebuildGUIUsesTheLanguage) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  auto form = makeWindow();
  form->serverTable().takeRedrawRequest();
  form->SpeedButton5Click();
  EXPECT_EQ(Language, 3);
  EXPECT_EQ(form->Button1->text(), "Pause");
  EXPECT_EQ(form->SpeedButton1->text(), "Spieler");
  EXPECT_EQ(form->SpeedButton2->text(), "Server");
  const QStringList hints = {"English", "Francais", "Deutsch", "Italiano", "Espanol"};
  const QToolButton* buttons[] = {form->SpeedButton3, form->SpeedButton4, form->SpeedButton5,
                                  form->SpeedButton6, form->SpeedButton7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[i]->toolTip(), hints[i]);
  EXPECT_TRUE(form->serverTable().redrawRequested());
  form->SpeedButton3Click();
  EXPECT_EQ(form->Button1->text(), "Freeze");
}

TEST_F(MainWindowTest, ViewButtonsOnlyRequestARedraw) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  auto form = makeWindow();
  form->Timer1Timer();
  const QImage before = form->Picture;
  for (QToolButton* b : {form->SpeedButton8, form->SpeedButton9, form->SpeedButton10,
                         form->SpeedButton11, form->SpeedButton12}) {
    form->serverTable().takeRedrawRequest();
    b->click();
    EXPECT_TRUE(form->serverTable().redrawRequested()) << b->objectName().toStdString();
    EXPECT_EQ(form->Picture, before);  // nothing is drawn until the timer ticks
  }
}

TEST_F(MainWindowTest, ARequestMadeWhileTheListIsDrawnSurvivesForTheNextTick) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  auto form = makeWindow();
  ServerTable& table = form->serverTable();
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
  form->Timer1Timer();  // clears the request, then waits for the table
  capture.join();
  EXPECT_TRUE(form->serverTable().redrawRequested());
  form->Timer1Timer();
  EXPECT_FALSE(form->serverTable().redrawRequested());
}

TEST_F(MainWindowTest, ADamagedReplaySaysSoInABox) {
  const TempPath path("window-damaged");
  const auto reply = makeFrame("\\gamename\\giants\\hostname\\Kept", {10, 0, 0, 9});
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1000, 1000, reply}});
  std::filesystem::resize_file(path.path(), std::filesystem::file_size(path.path()) - 5);
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  StartOptions options;
  options.CaptureFile = path.str();
  auto form = makeWindow(options);
  QElapsedTimer clock;
  clock.start();
  while (!form->m_sniffer->fileDone() && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Caption, "Error");
  EXPECT_NE(Platform.Boxes[0].Text.find("could not be read to its end"), std::string::npos);
  EXPECT_EQ(form->windowTitle(), "Vantorel - replay stopped");
  const auto guard = form->serverTable().lock();
  const std::vector<ServerRef>& servers = form->serverTable().servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->HostName, "Kept");
}

TEST_F(MainWindowTest, NoGameShowsTheErrorAndEndsWithCodeOne) {
  RecordingPlatform platform;
  StartOptions options;
  options.GameDirOverride = "/nonexistent-vantorel-game/";
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  try {
    MainWindow form(platform, options);
    FAIL() << "the window started without a game";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.Code, 1);
  }
  ASSERT_EQ(platform.Boxes.size(), 1u);
  EXPECT_EQ(platform.Boxes[0].Caption, "Error");
  EXPECT_EQ(platform.Boxes[0].Text,
            "Can't find Giants.\r\rIf Giants really is installed on your machine\rmake sure to "
            "run this tool from within your Giants folder.\r"
            "On Linux: --game-dir FOLDER, or WINEPREFIX set to the prefix the game is installed "
            "in.");
}

TEST_F(MainWindowTest, ALaterRescanWithoutTheGameStopsCaptureFirst) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  // A replay at its recorded pace keeps capture running for a minute.
  const TempPath path("rescan");
  const auto reply = makeFrame("\\gamename\\giants", {10, 0, 0, 8});
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1060, 0, reply}});
  StartOptions options;
  options.CaptureFile = path.str();
  auto form = makeWindow(options);
  ASSERT_TRUE(form->m_sniffer && form->m_sniffer->Active());
  std::filesystem::remove_all(Game.Path);
  EXPECT_THROW(form->locateGame(), ExitCalled);
  EXPECT_EQ(Platform.Exits, std::vector<int>{1});
  EXPECT_FALSE(form->m_sniffer);  // capture was stopped before the exit
}

TEST_F(MainWindowTest, APatchOfTheWrongSizeMakesTheAddonsButtonBlink) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  Game.write("Giants.exe", 1630209);
  auto form = makeWindow();
  EXPECT_FALSE(HasPatch14);
  EXPECT_TRUE(form->Timer2->isActive());
  EXPECT_EQ(form->BitBtn1->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

TEST_F(MainWindowTest, ReplayedRepliesFillTheTable) {
  const TempPath path("window-replay");
  const auto reply =
      makeFrame("\\gamename\\giants\\hostname\\Replayed\\numplayers\\1", {10, 0, 0, 7});
  // One second apart at the recorded pace.
  writeCaptureFile(path.str(), {{1000, 0, reply}, {1001, 0, reply}});
  PacketSetDeviceLister([](std::vector<PacketDevice>& d) { return d.clear(), true; });
  StartOptions options;
  options.CaptureFile = path.str();
  auto form = makeWindow(options);
  EXPECT_TRUE(Platform.Boxes.empty());
  QElapsedTimer clock;
  clock.start();
  while (form->m_sniffer->Active() && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(form->m_sniffer->fileDone());
  EXPECT_EQ(form->windowTitle(), "Vantorel - replay finished");
  EXPECT_GE(clock.elapsed(), 900);  // the second frame kept its distance
  const auto guard = form->serverTable().lock();
  const std::vector<ServerRef>& servers = form->serverTable().servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]->HostName, "Replayed");
  EXPECT_EQ(IPToText(servers[0]->Address), "10.0.0.7");
}

}  // namespace
