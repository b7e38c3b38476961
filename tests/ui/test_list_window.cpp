// The list in the window: the part in view as it scrolls, redraws only when
// something shown changed, and a window that resizes.
#include <QCoreApplication>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>

#include "MenuFixture.h"
#include "session/Join.h"
#include "text/TextTable.h"
#include "view/ListDrawing.h"

namespace {

bool isBlack(const QImage& picture, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (picture.pixel(x, y) != qRgb(0, 0, 0)) return false;
  return true;
}

class ListWindowTest : public MainWindowFixture {
 protected:
  // Shown, so that it lays out and resizes at once.
  void SetUp() override {
    MainWindowFixture::SetUp();
    mainWindow->show();
  }
  QScrollBar* scrollBar() { return list().verticalScrollBar(); }

  // The whole list as one picture, drawn from the table as the view shows it.
  QImage wholePicture() {
    QImage whole;
    drawServerList(whole, mainWindow->serverTable(), mainWindow->listInputs(currentDateTime()),
                   list().picture().width());
    return whole;
  }

  // The picture in view equals the whole picture's rows at the scroll
  // position, over the picture's width (black beyond the whole picture).
  ::testing::AssertionResult viewMatches(const QImage& whole) {
    const QImage& part = list().picture();
    const int top = list().scrollTop();
    const int width = std::min(part.width(), whole.width());
    for (int r = 0; r < part.height(); ++r) {
      const int y = top + r;
      for (int x = 0; x < part.width(); ++x) {
        const QRgb want = y < whole.height() && x < width ? whole.pixel(x, y) : qRgb(0, 0, 0);
        if (part.pixel(x, r) != want)
          return ::testing::AssertionFailure()
                 << "view row " << r << " (list row " << y << ") differs at x " << x;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Shows the history of watch button k.
  void showWatch(int k) {
    bar().buttons()[k]->click();
    mainWindow->redrawIfDirty();
  }

  // The watch history on screen is what a fresh look at it at `now` gives:
  // the same bands at the same places, and the whole picture's pixels.
  void expectWatchAsFresh(uint32_t address, DateTime now) {
    ListInputs inputs = mainWindow->listInputs(now);
    inputs.shown = ShownList();
    inputs.shown.watchAddress = address;
    const ListSnapshot fresh = snapshotList(mainWindow->serverTable(), inputs);
    ASSERT_EQ(list().layout().size(), fresh.layout.size());
    for (size_t i = 0; i < fresh.layout.size(); ++i) {
      EXPECT_EQ(list().layout()[i].server, fresh.layout[i].server) << i;
      EXPECT_EQ(list().layout()[i].top, fresh.layout[i].top) << i;
      EXPECT_EQ(list().layout()[i].height, fresh.layout[i].height) << i;
    }
    EXPECT_EQ(list().listHeight(), fresh.height);
    EXPECT_TRUE(viewMatches(wholePicture()));
  }

  void fillList(int servers) {
    for (int i = 1; i <= servers; ++i)
      publish(makeServer(addressOf({10, 0, uint8_t(i / 256), uint8_t(i % 256)}),
                         "Server " + std::to_string(i), i % 9));
  }
};

TEST_F(ListWindowTest, ScrollingDrawsOnlyTheStripThatComesIntoView) {
  fillList(40);
  redraw();
  const QImage whole = wholePicture();
  ASSERT_EQ(list().listHeight(), whole.height());
  ASSERT_GT(whole.height(), 3000);
  EXPECT_EQ(scrollBar()->maximum(), whole.height() - 427);
  QCoreApplication::processEvents();  // the scroll bar takes its place
  EXPECT_EQ(list().picture().size(), list().viewport()->size()) << "beside the scroll bar";
  EXPECT_LT(list().picture().width(), 785);
  EXPECT_TRUE(viewMatches(whole));

  const int wholeBefore = list().wholeDrawings();
  struct Step {
    int to;
    bool strip;  // a strip drawn, or the whole part (a jump past a screenful)
  } steps[] = {{1, true},
               {15, true},
               {300, true},
               {297, true},
               {2000, false},
               {1950, true},
               {whole.height() - 427, false},
               {whole.height() - 470, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.to);
    const int strips = list().stripDrawings(), wholes = list().wholeDrawings();
    scrollBar()->setValue(step.to);
    EXPECT_EQ(list().scrollTop(), step.to);
    EXPECT_EQ(list().stripDrawings() - strips, step.strip ? 1 : 0);
    EXPECT_EQ(list().wholeDrawings() - wholes, step.strip ? 0 : 1);
    EXPECT_TRUE(viewMatches(whole));
  }
  EXPECT_EQ(list().wholeDrawings() - wholeBefore, 2);
  // The hit test works in list rows: the band under the viewport's top.
  const ListBand& band = list().layout()[10];
  scrollBar()->setValue(band.top);
  EXPECT_TRUE(rightClick(5, band.top + 1));
  EXPECT_EQ(list().selectedServer(), band.server);
}

TEST_F(ListWindowTest, OnlyAChangeOfWhatIsShownRedraws) {
  const uint32_t a = addressOf({10, 0, 0, 1}), full = addressOf({10, 0, 0, 2}),
                 other = addressOf({10, 0, 0, 3});
  publish(makeServer(a, "Alpha"));
  auto crowded = makeServer(full, "Crowded", 16);
  publish(crowded);
  redraw();
  ASSERT_EQ(list().layout().size(), 1u) << "Open: the full server is not shown";
  int draws = list().wholeDrawings();

  struct Case {
    const char* what;
    std::function<void()> act;
    bool draws;
  } cases[] = {
      {"the full server answers again, still full",
       [&] { publish(makeServer(full, "Crowded", 16)); }, false},
      {"a redraw asked for with nothing new", [] {}, false},
      {"the shown server answers", [&] { publish(makeServer(a, "Alpha")); }, true},
      {"a new server appears", [&] { publish(makeServer(other, "Other")); }, true},
      {"the view changes", [&] { viewButton("allViewButton")->click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    redraw();
    EXPECT_EQ(list().wholeDrawings() - draws, c.draws ? 1 : 0);
    draws = list().wholeDrawings();
  }

  // A watch history on screen: replies of other servers draw nothing; going
  // back to the server list shows what they brought.
  bar().addWatch(a);
  bar().buttons()[0]->click();
  redraw();
  ASSERT_EQ(list().layout().size(), 1u);
  draws = list().wholeDrawings();
  auto renamed = makeServer(other, "Renamed");
  for (int i = 0; i < 5; ++i) {
    publish(i == 4 ? renamed : makeServer(other, "Other"));
    redraw();
  }
  EXPECT_EQ(list().wholeDrawings(), draws);
  publish(makeServer(a, "Alpha"));
  redraw();
  EXPECT_EQ(list().layout().size(), 2u);
  viewButton("allViewButton")->click();
  redraw();
  const auto shown = std::find_if(list().layout().begin(), list().layout().end(),
                                  [&](const ListBand& b) { return b.server->address == other; });
  ASSERT_NE(shown, list().layout().end());
  EXPECT_EQ(shown->server, renamed);
}

// Watch histories not on screen are kept laid out as replies come; shown
// again, each is what a fresh look at the table gives.
TEST_F(ListWindowTest, AWatchHistoryShownAgainHoldsEveryReplySinceAndItsAges) {
  DateTime now = FixedNow;
  setClock([&] { return now; });
  const uint32_t a = addressOf({10, 0, 0, 1}), b = addressOf({10, 0, 0, 2});
  publish(makeServer(a, "Alpha"));
  publish(makeServer(b, "Bravo"));
  bar().addWatch(a);
  bar().addWatch(b);
  const auto expectFresh = [&](uint32_t address) { expectWatchAsFresh(address, now); };
  showWatch(0);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    // Replies of both while A is on screen, then time passes that makes
    // the first ones Outdated; B is shown, then A again.
    for (int i = 0; i < 4; ++i) {
      publish(makeServer(a, "Alpha", i));
      publish(makeServer(b, "Bravo", i));
      mainWindow->redrawIfDirty();
    }
    now += 200 / SecondsPerDay;
    mainWindow->redrawIfDirty();
    showWatch(1);
    expectFresh(b);
    showWatch(0);
    expectFresh(a);
  }
  EXPECT_EQ(list().layout().size(), 13u);
}

// After a change of the display options or the language, the watch
// histories not on screen are brought up to date only when shown; shown,
// each is what a fresh look with the new inputs gives, with every reply
// that came meanwhile.
TEST_F(ListWindowTest, AWatchShownAfterAChangeOfInputsShowsTheNewestState) {
  DateTime now = FixedNow;
  setClock([&] { return now; });
  const uint32_t a = addressOf({10, 0, 0, 1}), b = addressOf({10, 0, 0, 2});
  const auto dedicated = [&](uint32_t address, const std::string& name, int players) {
    // Entry 0 is the host, which the table's classification recognises.
    auto server = makeServer(address, name, players);
    server->players[0]->name = "[Server]";
    server->numPlayers = players - 1;
    server->created = server->received = now;
    return server;
  };
  publish(dedicated(a, "Alpha", 3));
  publish(dedicated(b, "Bravo", 3));
  bar().addWatch(a);
  bar().addWatch(b);
  const auto expectFresh = [&](uint32_t address) {
    expectWatchAsFresh(address, now);
    for (const ListBand& band : list().layout()) EXPECT_TRUE(band.server->dedicated);
  };
  showWatch(0);
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"the host shown, which makes Bravo's bands taller",
       [&] {
         DisplayOptions options = mainWindow->displayOptions();
         options.hideHostOnDedicated = false;
         mainWindow->setDisplayOptions(options);
       }},
      {"the ping column",
       [&] {
         DisplayOptions options = mainWindow->displayOptions();
         options.showPing = true;
         mainWindow->setDisplayOptions(options);
       }},
      {"the language", [&] { mainWindow->setLanguage(Language::French); }},
  };
  int n = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Bravo's replies come before and after the change, while Alpha's
    // history is on screen.
    for (int i = 0; i < 2; ++i, ++n) publish(dedicated(b, "Bravo", 4 + n % 6));
    mainWindow->redrawIfDirty();
    change.make();
    mainWindow->redrawIfDirty();
    expectFresh(a);
    for (int i = 0; i < 2; ++i, ++n) publish(dedicated(b, "Bravo", 4 + n % 6));
    now += 200 / SecondsPerDay;  // the first replies turn Outdated
    mainWindow->redrawIfDirty();
    showWatch(1);
    expectFresh(b);
    showWatch(0);
    expectFresh(a);
  }
  showWatch(1);
  EXPECT_EQ(list().layout().size(), 13u);
}

TEST_F(ListWindowTest, ARecordTurningOutdatedRedrawsOnceWithNoReply) {
  DateTime now = FixedNow;
  setClock([&] { return now; });
  publish(makeServer(addressOf({10, 0, 0, 1}), "Alpha"));
  auto older = makeServer(addressOf({10, 0, 0, 2}), "Bravo");
  older->created = now - 100 / SecondsPerDay;
  publish(older);
  viewButton("allViewButton")->click();
  mainWindow->redrawIfDirty();
  ASSERT_EQ(list().layout().size(), 2u);
  const int draws = list().wholeDrawings();
  const QRgb greenLogo = list().picture().pixel(48, 80 + 16);

  struct Tick {
    double seconds;  // since FixedNow
    int draws;       // redraws so far
  } ticks[] = {{100, 0}, {199.9, 0}, {200.5, 1}, {201, 1},
               {250, 1}, {299.9, 1}, {300.5, 2}, {900, 2}};
  for (const Tick& tick : ticks) {
    SCOPED_TRACE(tick.seconds);
    now = FixedNow + tick.seconds / SecondsPerDay;
    mainWindow->redrawIfDirty();
    EXPECT_EQ(list().wholeDrawings() - draws, tick.draws);
    if (tick.seconds == 200.5) {
      EXPECT_NE(list().picture().pixel(48, 80 + 16), greenLogo) << "Bravo's logo turned grey";
    }
  }
}

TEST_F(ListWindowTest, TheWindowResizesAndTheListTakesItsWidth) {
  EXPECT_EQ(mainWindow->minimumSize(), QSize(785, 501));
  EXPECT_EQ(mainWindow->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  // A server with players in three teams and two more of another: four
  // columns, at 300, 440, 580 and 720.
  auto server = makeServer(addressOf({10, 0, 0, 1}),
                           "A host name long enough to run on past "
                           "the edge of the designed window's list");
  server->mapKind = 3;
  for (int t = 0; t < 4; ++t) {
    auto player = std::make_unique<PlayerSlot>();
    player->name = "team" + std::to_string(t);
    if (t > 0) player->team = "CommTeamNo" + std::to_string(t);  // the table classifies it
    server->players.push_back(std::move(player));
  }
  publish(server);
  redraw();
  QWidget* panel = child<QWidget>(mainWindow.get(), "topPanel");
  QWidget* servers = child<QWidget>(mainWindow.get(), "serverListButton");
  EXPECT_EQ(list().picture().width(), 785) << "the scroll box's width";
  EXPECT_FALSE(isBlack(list().picture(), 720, 728, 36, 44)) << "the fourth column's marker";

  const int draws = list().wholeDrawings();
  mainWindow->resize(1200, 700);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 1200, 41));
  EXPECT_EQ(servers->geometry(), QRect(1135, 8, 57, 25));
  EXPECT_EQ(list().geometry(), QRect(0, 41, 1200, 626));
  // A resize draws the part in view again, from what the last redraw took.
  EXPECT_EQ(list().wholeDrawings(), draws + 1);
  EXPECT_EQ(list().picture().size(), QSize(1200, 626));
  EXPECT_FALSE(isBlack(list().picture(), 785, 860, 32, 46)) << "the fourth column's names";
  EXPECT_TRUE(isBlack(list().picture(), 860, 1200, 32, 626)) << "no fifth column";
  EXPECT_FALSE(isBlack(list().picture(), 800, 1200, 0, 24)) << "the title runs on";
  EXPECT_TRUE(rightClick(1100, 10));
}

// Rows of watch buttons never take the whole window: the most watches
// there can be leave bands of the list in view at the window's first size,
// so that it need not grow past a small screen.
TEST_F(ListWindowTest, ManyWatchRowsLeaveOneBandOfTheList) {
  mainWindow->resize(785, 501);
  for (int i = 1; i <= static_cast<int>(MaxWatches); ++i) {
    publish(makeServer(addressOf({10, 2, 0, uint8_t(i)}), "S"));
    bar().addWatch(addressOf({10, 2, 0, uint8_t(i)}));
  }
  QWidget* panel = child<QWidget>(mainWindow.get(), "topPanel");
  ASSERT_EQ(panel->height(), 41 + 33 * 10) << "three buttons a row at 785 px";
  EXPECT_EQ(mainWindow->minimumHeight(), 501);
  EXPECT_EQ(mainWindow->height(), 501);
  EXPECT_GE(list().height(), 88);
  for (int i = 1; i <= static_cast<int>(MaxWatches); ++i)
    bar().removeWatch(addressOf({10, 2, 0, uint8_t(i)}));
  EXPECT_EQ(panel->height(), 41);
  EXPECT_EQ(mainWindow->minimumHeight(), 501);
}

TEST_F(ListWindowTest, WatchButtonsWrapBeforeThePanelsRightButton) {
  for (int i = 1; i <= 6; ++i) {
    publish(makeServer(addressOf({10, 1, 0, uint8_t(i)}), "S"));
    bar().addWatch(addressOf({10, 1, 0, uint8_t(i)}));
  }
  QWidget* panel = child<QWidget>(mainWindow.get(), "topPanel");
  QWidget* servers = child<QWidget>(mainWindow.get(), "serverListButton");
  struct Width {
    int window;
    int perRow;
  } widths[] = {{785, 3}, {900, 5}, {1200, 6}, {785, 3}};
  for (const Width& w : widths) {
    SCOPED_TRACE(w.window);
    mainWindow->resize(w.window, 501);
    const int rows = (6 + w.perRow - 1) / w.perRow;
    EXPECT_EQ(panel->height(), 41 + 33 * (rows - 1));
    EXPECT_EQ(list().y(), panel->height());
    EXPECT_EQ(list().y() + list().height(), 501 - 33) << "the action bar below";
    const std::vector<QToolButton*> buttons = bar().buttons();
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(buttons[k]->geometry(),
                QRect(384 + 88 * (k % w.perRow), 8 + 33 * (k / w.perRow), 81, 25));
      EXPECT_LT(buttons[k]->geometry().right(), servers->x());
      EXPECT_TRUE(panel->rect().contains(buttons[k]->geometry()));
    }
  }
  bar().removeWatch(addressOf({10, 1, 0, 1}));
  bar().removeWatch(addressOf({10, 1, 0, 2}));
  bar().removeWatch(addressOf({10, 1, 0, 3}));
  EXPECT_EQ(panel->height(), 41);
  EXPECT_EQ(list().geometry(), QRect(0, 41, 785, 427));
}

}  // namespace
