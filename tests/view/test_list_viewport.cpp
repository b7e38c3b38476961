// Drawing only the part of the list in view: the same pixels as the whole
// picture, bands at the places the layout rules give, and snapshots that
// tell whether anything shown has changed.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "view/ListDrawing.h"

namespace {

constexpr DateTime Moment = 45000.5;
constexpr int PictureWidth = 763;  // the designed window's list picture

DateTime secondsAgo(double seconds) { return Moment - seconds / SecondsPerDay; }

ServerRef newServer(uint32_t address) {
  auto server = std::make_shared<ServerReply>();
  server->address = address;
  server->gameName = "giants";
  server->gameVer = "1.400";
  server->openPlaying = true;
  server->maxPlayers = 10;
  server->hostName = "Host " + std::to_string(address);
  server->hostPort = 19711;
  server->mapKind = 1;
  server->mapNumber = 2;
  server->gameTypeCode = 2;
  server->created = secondsAgo(10);
  server->received = server->created;
  return server;
}

PlayerSlot& addPlayer(ServerReply& server, size_t slot, const std::string& name, int teamNo) {
  if (server.players.size() <= slot) server.players.resize(slot + 1);
  server.players[slot] = std::make_unique<PlayerSlot>();
  server.players[slot]->name = name;
  server.players[slot]->teamNo = teamNo;
  return *server.players[slot];
}

ShownList allStates() {
  ShownList view;
  view.showOpen = view.showClosed = view.showOutdated = true;
  return view;
}

class ListViewport : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }
  void setTable(const std::vector<ServerRef>& servers) {
    const auto guard = table.lock();
    table.setServers(servers);
  }
  ListSnapshot snapshot(const ShownList& view, DateTime now = Moment,
                        const DisplayOptions& options = {}) {
    return snapshotList(table, {view, Language::English, {}, options, now});
  }
  ServerTable table;
};

// A list of every kind of band: plain ones, one with forty players in a
// team, a host name with accents reaching above its cell, and a spoofed
// reply with 1,024 player slots.
std::vector<ServerRef> variedList() {
  std::vector<ServerRef> list;
  for (uint32_t i = 1; i <= 60; ++i) {
    auto server = newServer(i);
    server->mapKind = static_cast<int>(i % 4);
    server->mapNumber = static_cast<int>(i % 7);
    server->gameTypeCode = static_cast<int>(i % 9);
    server->hostPort = i % 3 ? 19711 : static_cast<int32_t>(1000 + i);
    server->timeLimit = i % 2 ? 20 : 0;
    if (i % 5 == 0) server->numPlayers = server->maxPlayers;
    if (i % 7 == 0) server->created = secondsAgo(400);
    const int players = static_cast<int>(i % 9);
    for (int p = 0; p < players; ++p)
      addPlayer(*server, p, "Pl\xE4yer_" + std::to_string(p), p % 5).frags = p;
    if (i == 5) server->hostName = "\xC5ngstr\xF6m \xC9\xCE\xD4 gy\xFFpq";
    if (i == 12)
      for (int p = 0; p < 40; ++p) addPlayer(*server, p, "Blue " + std::to_string(p), 1);
    if (i == 30)
      for (int p = 0; p < 1024; ++p) addPlayer(*server, p, "Spoof" + std::to_string(p), p % 5);
    list.push_back(server);
  }
  return list;
}

TEST_F(ListViewport, EveryPixelInViewIsTheWholePicturesPixelThere) {
  setTable(variedList());
  QImage whole;
  const ListLayout layout =
      drawServerList(whole, table, {allStates(), Language::English, {}, {}, Moment}, PictureWidth);
  ASSERT_EQ(whole.width(), PictureWidth);
  const ListSnapshot shot = snapshot(allStates());
  ASSERT_EQ(shot.height, whole.height());
  ASSERT_EQ(shot.layout.size(), layout.size());

  const ListBand& huge = layout[29];
  ASSERT_EQ(huge.height, 32 + 14 * 205) << "1,024 players in five teams";
  const int total = whole.height();
  struct Part {
    int top, height;
  };
  std::vector<Part> parts = {{0, 460},
                             {1, 460},
                             {79, 460},
                             {80, 460},
                             {333, 460},
                             {huge.top - 7, 460},
                             {huge.top + huge.height - 13, 460},
                             {total - 460, 460},
                             {total - 100, 460},
                             {4321, 7},
                             {layout[4].top - 3, 30}};
  // Every phase of a player row against the part's edges, at both edges.
  for (int phase = 0; phase < 14; ++phase) parts.push_back({huge.top + 1500 + phase, 40});
  for (const Part& part : parts) {
    SCOPED_TRACE("part at " + std::to_string(part.top) + ", " + std::to_string(part.height) +
                 " high");
    QImage view;
    drawListPart(view, shot, part.top, QSize(PictureWidth, part.height));
    ASSERT_EQ(view.size(), QSize(PictureWidth, part.height));
    ASSERT_EQ(view.format(), QImage::Format_RGB32);
    int wrongRows = 0;
    for (int r = 0; r < part.height; ++r) {
      const int y = part.top + r;
      const bool same =
          y < total ? std::equal(view.constScanLine(r), view.constScanLine(r) + PictureWidth * 4,
                                 whole.constScanLine(y))
                    : isBlack(view, 0, r, PictureWidth, 1);
      if (!same && ++wrongRows <= 3) ADD_FAILURE() << "list row " << y << " differs";
    }
    EXPECT_EQ(wrongRows, 0);
  }
}

TEST_F(ListViewport, PartsFarOutsideTheListAreBlackAndTheHelpPageIsCutAlike) {
  setTable(variedList());
  const ListSnapshot shot = snapshot(allStates());
  QImage view;
  drawListPart(view, shot, shot.height + 1000, QSize(PictureWidth, 460));
  EXPECT_TRUE(isBlack(view, 0, 0, PictureWidth, 460));

  ShownList help;
  help.help = true;
  QImage page;
  showHelp(page);
  drawListPart(view, snapshot(help), 150, QSize(785, 460));
  ASSERT_EQ(view.size(), QSize(785, 460));
  EXPECT_TRUE(view == page.copy(0, 150, 785, 460));
  // At twice the density the page is drawn anew at that resolution: the
  // Mecc face at (10, 210) lies 60 rows into the part, in 2 x 2 squares.
  QImage dense;
  drawListPart(dense, snapshot(help), 150, QSize(785, 460), 2.0);
  ASSERT_EQ(dense.size(), QSize(1570, 920));
  const IconRect& face = IconTable[30];
  int wrong = 0;
  for (int y = 0; y < 2 * face.height; ++y)
    for (int x = 0; x < 2 * face.width; ++x)
      wrong +=
          dense.pixel(20 + x, 120 + y) != iconSheet().pixel(face.left + x / 2, face.top + y / 2);
  EXPECT_EQ(wrong, 0);
}

// The colour classes of the list's texts. Glyph edges are the colour scaled
// toward black, so a pixel counts when it is a darker shade of it.
bool shadeOf(QRgb pixel, QColor colour) {
  const int top = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
  const int ref = std::max({colour.red(), colour.green(), colour.blue()});
  if (top < 90) return false;
  const auto near = [&](int got, int want) { return std::abs(got * ref - want * top) <= 6 * ref; };
  return near(qRed(pixel), colour.red()) && near(qGreen(pixel), colour.green()) &&
         near(qBlue(pixel), colour.blue());
}

// Columns from the leftmost to the rightmost pixel of the colour in the rows.
std::pair<int, int> extentOf(const QImage& picture, QColor colour, int x0, int x1, int y0, int y1) {
  int left = x1, right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (shadeOf(picture.pixel(x, y), colour)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

// Positions and colours measured from the layout rules as written: logo at
// (16, 0); the address centred on x 48 in the row at 32, the player count at
// 46, the port at (16, 60); game-type marks at 96 and 128, faces of a three-way
// map at 168, 184 and 200 in row 32; the title at (84, 0) in light yellow;
// team columns from x 300, 140 apart, player rows 14 apart from row 32, each
// marker 4 rows down and the name 10 pixels right of the column.
TEST_F(ListViewport, BandElementsLieWhereTheLayoutRulesPutThem) {
  auto first = newServer(1);
  auto server = newServer(0x1401A8C0);  // 192.168.1.20
  server->hostName = "Kabuto's Lair";
  server->mapName = "WN_Cliffs";
  server->mapKind = 3;
  server->mapNumber = 0;
  server->gameTypeCode = 1;
  server->hostPort = 1234;
  server->numPlayers = 3;
  server->timeLimit = 20;
  server->dedicated = true;
  addPlayer(*server, 0, "[Server]", 0);
  addPlayer(*server, 1, "Alice", 1).frags = 5;
  addPlayer(*server, 2, "Bob", 2);
  addPlayer(*server, 4, "Carol", 1);
  setTable({first, server});

  // The band starts 80 rows down; the view starts 50 rows into the list, so
  // the band lies at row 30 of the picture in view.
  const ListSnapshot shot = snapshot(allStates());
  ASSERT_EQ(shot.layout.size(), 2u);
  ASSERT_EQ(shot.layout[1].top, 80);
  ASSERT_EQ(shot.layout[1].height, 80);
  QImage view;
  drawListPart(view, shot, 50, QSize(PictureWidth, 460));
  const int y = 30;

  const QColor lightGreen(128, 255, 128), lightYellow(255, 255, 128), yellow(255, 255, 0),
      silver(192, 192, 192);
  EXPECT_TRUE(iconAt(view, 16, y, 0)) << "green logo of an open server";
  EXPECT_TRUE(iconAt(view, 96, y + 32, 35)) << "base build";
  EXPECT_TRUE(iconAt(view, 128, y + 32, 34)) << "capture the smartie";
  EXPECT_TRUE(iconAt(view, 168, y + 32, 30));
  EXPECT_TRUE(iconAt(view, 184, y + 32, 31));
  EXPECT_TRUE(iconAt(view, 200, y + 32, 32));
  EXPECT_TRUE(isBlack(view, 216, y + 32, 300 - 216, 48)) << "a user map has no number mark";
  EXPECT_TRUE(iconAt(view, 300, y + 32 + 4, 54)) << "Alice, team 1, three-way marker";
  EXPECT_TRUE(iconAt(view, 300, y + 32 + 14 + 4, 54)) << "Carol, the second row of team 1";
  EXPECT_TRUE(iconAt(view, 440, y + 32 + 4, 55)) << "Bob, team 2, the next column";
  EXPECT_TRUE(isBlack(view, 580, y, PictureWidth - 580, 80)) << "no third column";

  const auto caption = extentOf(view, lightGreen, 0, 96, y + 32, y + 46);
  ASSERT_GE(caption.second, 0) << "the address under the logo";
  EXPECT_NEAR((caption.first + caption.second) / 2.0, 48, 2.5);
  const auto count = extentOf(view, yellow, 0, 96, y + 46, y + 60);
  ASSERT_GE(count.second, 0) << "the player count";
  EXPECT_NEAR((count.first + count.second) / 2.0, 48, 2.5);
  const auto port = extentOf(view, lightGreen, 0, 96, y + 60, y + 74);
  ASSERT_GE(port.second, 0) << "the port";
  EXPECT_GE(port.first, 16);
  EXPECT_LE(port.first, 18);
  const auto title = extentOf(view, lightYellow, 0, 300, y, y + 24);
  ASSERT_GE(title.second, 0);
  EXPECT_GE(title.first, 84);
  EXPECT_LE(title.first, 86);
  EXPECT_LE(title.second - title.first, 300) << "one title, not two";
  // The settings follow the title 4 pixels right of its advance, 4 rows down,
  // in the small font: Arial 8 points is 11 pixels, 16 points 21.
  QFont big(QStringLiteral("Arial"));
  big.setPixelSize(21);
  const int tw = QFontMetrics(big).horizontalAdvance(QStringLiteral("Kabuto's Lair (_Cliffs)"));
  const auto settings = extentOf(view, lightYellow, 88 + tw, PictureWidth, y + 4, y + 18);
  EXPECT_GE(settings.first, 88 + tw);
  EXPECT_LE(settings.first, 88 + tw + 2);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const auto name = extentOf(view, silver, 300, 440, y + 32 + 14 * row, y + 46 + 14 * row);
    ASSERT_GE(name.second, 0);
    EXPECT_GE(name.first, 310);
    EXPECT_LE(name.first, 312);
  }
  const auto bob = extentOf(view, silver, 440, 580, y + 32, y + 46);
  EXPECT_GE(bob.first, 450);
  EXPECT_LE(bob.first, 452);
}

TEST_F(ListViewport, AReplyFromAServerNotShownChangesNothingShown) {
  auto open = newServer(1);
  auto full = newServer(2);
  full->numPlayers = full->maxPlayers;
  setTable({open, full});
  ShownList openView;  // Open only
  const ListSnapshot before = snapshot(openView);
  ASSERT_EQ(before.layout.size(), 1u);

  // The full server answers again, still full: nothing in view changes.
  auto fullAgain = newServer(2);
  fullAgain->numPlayers = fullAgain->maxPlayers;
  table.publish(fullAgain);
  EXPECT_TRUE(snapshot(openView).showsTheSameAs(before));
  // It opens up: now it is shown.
  table.publish(newServer(2));
  EXPECT_FALSE(snapshot(openView).showsTheSameAs(before));

  // A watch history on screen changes only with its own server's replies.
  {
    const auto guard = table.lock();
    table.watches() = {Watch{1, {open}}};
  }
  ShownList watch;
  watch.watchAddress = 1;
  const ListSnapshot history = snapshot(watch);
  ASSERT_EQ(history.layout.size(), 1u);
  table.publish(newServer(2));
  EXPECT_TRUE(snapshot(watch).showsTheSameAs(history));
  table.publish(newServer(1));
  const ListSnapshot grown = snapshot(watch);
  EXPECT_FALSE(grown.showsTheSameAs(history));
  EXPECT_EQ(grown.layout.size(), 2u);
  // Other inputs of the drawing count too.
  DisplayOptions ping;
  ping.showPing = true;
  EXPECT_FALSE(snapshot(watch, Moment, ping).showsTheSameAs(grown));
  EXPECT_TRUE(snapshot(watch).showsTheSameAs(grown));
}

TEST_F(ListViewport, TheSnapshotKnowsWhenARecordWillTurnOutdated) {
  auto young = newServer(1);  // 10 s old
  auto older = newServer(2);
  older->created = secondsAgo(200);
  auto old = newServer(3);
  old->created = secondsAgo(400);
  setTable({young, older, old});
  const ListSnapshot now = snapshot(allStates());
  // The 200-second-old record turns first, 100 seconds from now; exactly
  // 300 seconds is not yet Outdated.
  EXPECT_NEAR((now.nextStateChange - Moment) * SecondsPerDay, 100, 1e-3);
  EXPECT_TRUE(snapshot(allStates(), older->created + 300 / SecondsPerDay).showsTheSameAs(now));
  const ListSnapshot later = snapshot(allStates(), Moment + 101 / SecondsPerDay);
  EXPECT_FALSE(later.showsTheSameAs(now));
  EXPECT_EQ(later.states[1], ServerState::Outdated);
  EXPECT_NEAR((later.nextStateChange - Moment) * SecondsPerDay, 290, 1e-3);
  // With nothing left to turn, nothing is due.
  const ListSnapshot all = snapshot(allStates(), Moment + 1000 / SecondsPerDay);
  EXPECT_FALSE(all.nextStateChange < Moment + 1e6);
}

TEST_F(ListViewport, ARefreshedWatchViewEqualsOneTakenAnew) {
  const uint32_t watched = 7;
  {
    const auto guard = table.lock();
    table.watches() = {Watch{watched, {}}};
  }
  ShownList view;
  view.watchAddress = watched;
  ListSnapshot kept = snapshot(view);
  DateTime now = Moment;
  const auto reply = [&](int players, bool full) {
    auto record = newServer(watched);
    record->created = record->received = now;
    for (int p = 0; p < players; ++p) addPlayer(*record, p, "P", 1);
    if (full) record->numPlayers = record->maxPlayers;
    table.publish(record);
  };
  struct Step {
    const char* what;
    int replies;
    double secondsLater;
    bool changed;
  } steps[] = {
      {"first replies", 3, 0, true},
      {"nothing new", 0, 1, false},
      {"one more", 1, 100, true},
      {"time alone, none old yet", 0, 100, false},
      {"the first turn Outdated", 0, 150, true},
      {"more, then all old", 5, 400, true},
      {"nothing left to turn", 0, 1000, false},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int i = 0; i < step.replies; ++i, ++n) reply(n % 6, n % 4 == 0);
    now += step.secondsLater / SecondsPerDay;
    EXPECT_EQ(refreshSnapshot(kept, table, {view, Language::English, {}, {}, now}), step.changed);
    const ListSnapshot fresh = snapshot(view, now);
    EXPECT_TRUE(kept.showsTheSameAs(fresh));
    EXPECT_EQ(kept.nextStateChange, fresh.nextStateChange);
  }
  // The history starts again (the watch was removed and added): taken anew.
  {
    const auto guard = table.lock();
    table.watches() = {Watch{watched, {}}};
  }
  reply(1, false);
  EXPECT_TRUE(refreshSnapshot(kept, table, {view, Language::English, {}, {}, now}));
  EXPECT_EQ(kept.layout.size(), 1u);
}

// Another language, options or add-ons bring a kept watch view up to date
// in place, without taking the history anew: each time it equals a
// snapshot taken anew with the same inputs, in bands, states, what is still
// young and when the next record turns Outdated.
TEST_F(ListViewport, AWatchViewBroughtUpToDateAfterAnyChangeEqualsOneTakenAnew) {
  const uint32_t watched = 7;
  std::vector<ServerRef> history;
  for (int i = 0; i < 12; ++i) {
    auto record = newServer(watched);
    record->created = record->received = secondsAgo(600 - 50 * i);  // the first six Outdated
    record->dedicated = i % 3 == 0;
    record->isGMMMap = i % 4 == 1;
    for (int p = 0; p < 4 + i % 3; ++p) addPlayer(*record, p, "P", 1);
    history.push_back(record);
  }
  {
    const auto guard = table.lock();
    table.watches() = {Watch{watched, history}};
  }
  ListInputs inputs;
  inputs.shown.watchAddress = watched;
  inputs.language = Language::English;
  inputs.now = Moment;
  ListSnapshot kept = snapshotList(table, inputs);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool changed;
  } steps[] = {
      {"nothing", [] {}, false},
      {"the language", [&] { inputs.language = Language::German; }, true},
      {"the ping column", [&] { inputs.options.showPing = true; }, true},
      {"the host shown", [&] { inputs.options.hideHostOnDedicated = false; }, true},
      {"no mod manager", [&] { inputs.addons.hasGmm = false; }, true},
      {"a reply and the host left out",
       [&] {
         table.publish(history[3]);
         inputs.options.hideHostOnDedicated = true;
       },
       true},
      {"the mod manager, later",
       [&] {
         inputs.addons.hasGmm = true;
         inputs.now += 120 / SecondsPerDay;
       },
       true},
      {"everything back",
       [&] {
         inputs.language = Language::English;
         inputs.options = {};
       },
       true},
      {"the oldest three dropped at a lower bound",
       [&] {
         const auto guard = table.lock();
         WatchHistory& records = table.watches()[0].history;
         size_t oldest = 0;
         for (size_t i = 0; i < 3; ++i) oldest += recordBytes(*records[i]);
         records.setMaxBytes(records.bytes() - oldest);
       },
       true},
      // Copies: the table's step works on the record it is given.
      {"a reply that drops the oldest",
       [&] { table.publish(std::make_shared<ServerReply>(*history[9])); }, true},
      {"two more",
       [&] {
         table.publish(std::make_shared<ServerReply>(*history[10]));
         table.publish(std::make_shared<ServerReply>(*history[11]));
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(refreshSnapshot(kept, table, inputs), step.changed);
    const ListSnapshot fresh = snapshotList(table, inputs);
    EXPECT_TRUE(kept.showsTheSameAs(fresh));
    EXPECT_EQ(kept.young, fresh.young);
    EXPECT_EQ(kept.nextStateChange, fresh.nextStateChange);
    EXPECT_EQ(kept.sourceSize, fresh.sourceSize);
    EXPECT_EQ(kept.sourceFirst, fresh.sourceFirst);
  }
  const auto guard = table.lock();
  const WatchHistory& last = table.watches()[0].history;
  EXPECT_EQ(last.appended(), 16u);
  EXPECT_GE(last.drops().replies, 4u);
  EXPECT_EQ(kept.layout.size(), last.size());
  EXPECT_EQ(kept.layout.back().server, last.back());
}

// Bands stop where the list would pass its height limit (what an int can
// address); a record left out then is not among the young, which are
// classified again later. The limit is lowered to a hundred spoofed bands
// and a half: at an int's it takes 130,000 such bands, which only a history
// without a bound on its memory can hold, and the cut is the same code.
TEST_F(ListViewport, AWatchHistoryCutAtTheLimitKeepsOnlyBandsThatAreThere) {
  const uint32_t watched = 7;
  auto spoofed = newServer(watched);
  for (int p = 0; p < 1024; ++p) addPlayer(*spoofed, p, "S", 1);
  const int band = bandHeight(*spoofed, {});
  const size_t fit = 100;
  const int limit = static_cast<int>(fit) * band + band / 2;
  {
    const auto guard = table.lock();
    // One record in every place: counted each time, it would pass the
    // history's bound long before.
    Watch watch{watched, {}};
    watch.history.setMaxBytes(SIZE_MAX);
    for (size_t i = 0; i < fit + 2; ++i) watch.history.add(spoofed);
    table.watches() = {std::move(watch)};
  }
  ShownList view;
  view.watchAddress = watched;
  const auto cutSnapshot = [&](DateTime now, const DisplayOptions& options) {
    return snapshotList(table, {view, Language::English, {}, options, now}, limit);
  };
  ListSnapshot kept = cutSnapshot(Moment, {});
  ASSERT_EQ(kept.layout.size(), fit);
  EXPECT_LE(kept.height, limit);
  EXPECT_EQ(kept.young.size(), fit);
  EXPECT_LT(kept.young.back(), kept.layout.size());
  // A day later every band has turned Outdated.
  EXPECT_TRUE(refreshSnapshot(kept, table, {view, Language::English, {}, {}, Moment + 1}));
  EXPECT_TRUE(kept.young.empty());
  EXPECT_EQ(kept.layout.size(), fit);
  EXPECT_EQ(kept.states.back(), ServerState::Outdated);
  // With the host shown the cut list is laid out again, cut alike.
  DisplayOptions shown;
  shown.hideHostOnDedicated = false;
  EXPECT_TRUE(refreshSnapshot(kept, table, {view, Language::English, {}, shown, Moment + 1}));
  EXPECT_TRUE(kept.showsTheSameAs(cutSnapshot(Moment + 1, shown)));
  EXPECT_EQ(kept.heightLimit, limit);
}

}  // namespace

namespace {

// At a device pixel ratio the part is drawn at the device's resolution: at
// 2 every sheet pixel of an icon becomes a 2 x 2 square of its colour, the
// text is drawn anew (not the 1x picture doubled), and every pixel is
// opaque; at 1.5 the icons are scaled smoothly to the same places.
TEST_F(ListViewport, AtADevicePixelRatioIconsScaleEvenlyAndTextIsDrawnFiner) {
  auto server = newServer(1);
  server->mapKind = 3;
  addPlayer(*server, 1, "Alice", 1);
  setTable({server});
  const ListSnapshot shot = snapshot(allStates());
  QImage plain, twice, half;
  drawListPart(plain, shot, 0, QSize(PictureWidth, 100));
  drawListPart(twice, shot, 0, QSize(PictureWidth, 100), 2.0);
  drawListPart(half, shot, 0, QSize(PictureWidth, 100), 1.5);
  ASSERT_EQ(twice.size(), QSize(2 * PictureWidth, 200));
  ASSERT_EQ(half.size(), QSize(1145, 150)) << "763 x 1.5, rounded";
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);

  // The logo at (16, 0), the three faces at (168, 32), a team marker at
  // (300, 36): each icon as nearest-neighbour squares.
  struct Icon {
    int index, x, y;
  } icons[] = {{0, 16, 0}, {30, 168, 32}, {31, 184, 32}, {32, 200, 32}, {54, 300, 36}};
  for (const Icon& icon : icons) {
    SCOPED_TRACE(icon.index);
    const IconRect& r = IconTable[icon.index];
    int wrong = 0;
    for (int y = 0; y < 2 * r.height; ++y)
      for (int x = 0; x < 2 * r.width; ++x)
        wrong += twice.pixel(2 * icon.x + x, 2 * icon.y + y) !=
                 iconSheet().pixel(r.left + x / 2, r.top + y / 2);
    EXPECT_EQ(wrong, 0);
    // Smooth at 1.5: the icon's middle takes the colours of the sheet's
    // middle, near enough, and nothing of it leaks past its scaled box.
    const QColor sheetMiddle = iconSheet().pixelColor(r.left + r.width / 2, r.top + r.height / 2);
    const QColor scaledMiddle =
        half.pixelColor(int((icon.x + r.width / 2.0) * 1.5), int((icon.y + r.height / 2.0) * 1.5));
    EXPECT_NEAR(scaledMiddle.red(), sheetMiddle.red(), 64);
    EXPECT_NEAR(scaledMiddle.green(), sheetMiddle.green(), 64);
  }

  // The title's glyphs at 2x are not the 1x picture doubled.
  int differ = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 2 * 84; x < 2 * 300; ++x) differ += twice.pixel(x, y) != plain.pixel(x / 2, y / 2);
  EXPECT_GT(differ, 200) << "text at the device's resolution";
  for (const QImage* picture : {&twice, &half})
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x)
        ASSERT_EQ(qAlpha(picture->pixel(x, y)), 255) << x << "," << y;
}

}  // namespace
