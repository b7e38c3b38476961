// The server list picture: bands, filters, layout and the redraw request.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ViewTestSupport.h"
#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"
#include "view/Icons.h"
#include "view/ListDrawing.h"

namespace {

constexpr DateTime Moment = 45000.5;  // the redraw's "now"
constexpr int PictureWidth = 763;     // the designed window's list picture

DateTime secondsAgo(double seconds) { return Moment - seconds / SecondsPerDay; }

// A joinable server: right version, open, room left.
ServerRef newServer(uint32_t address) {
  auto server = std::make_shared<ServerReply>();
  server->address = address;
  server->gameName = "giants";
  server->gameVer = "1.400";
  server->openPlaying = true;
  server->maxPlayers = 10;
  server->hostName = "Host";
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

ShownList viewOf(bool open, bool closed, bool outdated) {
  ShownList view;
  view.showOpen = open;
  view.showClosed = closed;
  view.showOutdated = outdated;
  return view;
}

const ShownList OpenView = viewOf(true, false, false);
const ShownList ClosedView = viewOf(false, true, false);
const ShownList OutdatedView = viewOf(false, false, true);
const ShownList AllView = viewOf(true, true, true);

class ListDrawing : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }

  void setTable(const std::vector<ServerRef>& servers) {
    const auto guard = table.lock();
    table.setServers(servers);
  }

  QImage draw(const ShownList& view, const AddonFlags& addons = {},
              const DisplayOptions& options = {}, Language language = Language::English) {
    QImage picture;
    layout =
        drawServerList(picture, table, {view, language, addons, options, Moment}, PictureWidth);
    return picture;
  }

  // The band the last drawing gave the record: {top, height}, or {-1, 0}
  // when it was not drawn.
  std::pair<int, int> bandOf(const ServerRef& server) const {
    for (const ListBand& band : layout)
      if (band.server == server) return {band.top, band.height};
    return {-1, 0};
  }

  ServerTable table;
  ListLayout layout;
};

TEST_F(ListDrawing, BandsStackInTableOrderAndTheLayoutSaysWhere) {
  auto empty = newServer(1);
  auto teams = newServer(2);
  for (int i = 0; i < 4; ++i) addPlayer(*teams, i, "Blue" + std::to_string(i), 1);
  addPlayer(*teams, 5, "Green0", 2);
  addPlayer(*teams, 7, "Green1", 2);
  auto full = newServer(3);
  full->numPlayers = full->maxPlayers;
  auto unknown = newServer(4);  // five players of unknown or unrecognised teams
  for (int i = 0; i < 5; ++i) addPlayer(*unknown, i, "P", i == 4 ? 7 : -i);
  setTable({empty, teams, full, unknown});

  const QImage picture = draw(OpenView);

  ASSERT_EQ(layout.size(), 3u) << "a hidden server has no band";
  EXPECT_EQ(bandOf(empty), std::make_pair(0, 80));
  EXPECT_EQ(bandOf(teams), std::make_pair(80, 88));
  EXPECT_EQ(bandOf(full), std::make_pair(-1, 0));
  EXPECT_EQ(bandOf(unknown), std::make_pair(168, 32 + 5 * 14));
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  EXPECT_EQ(picture.width(), PictureWidth);
  EXPECT_EQ(picture.height(), 168 + 102);

  // Team 1 packs into the first column, team 2 into the next; rows 14 apart.
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(iconAt(picture, 300, 80 + 32 + 14 * r + 4, 49));
  for (int r = 0; r < 2; ++r) EXPECT_TRUE(iconAt(picture, 440, 80 + 32 + 14 * r + 4, 50));
  // The players without a known team share bucket 0's column and marker.
  for (int r = 0; r < 5; ++r) EXPECT_TRUE(iconAt(picture, 300, 168 + 32 + 14 * r + 4, 48));
  EXPECT_TRUE(isBlack(picture, 440, 168 + 32, 140, 70));
  // The empty server has no column at all.
  EXPECT_TRUE(isBlack(picture, 300, 0, PictureWidth - 300, 80));
}

TEST_F(ListDrawing, EachViewShowsItsStatesOnly) {
  auto open = newServer(1);
  auto full = newServer(2);
  full->numPlayers = full->maxPlayers;
  auto old = newServer(3);
  old->created = secondsAgo(301);
  setTable({open, full, old});

  struct Case {
    const char* name;
    ShownList view;
    int openHeight, fullHeight, oldHeight;
  } cases[] = {
      {"Open", OpenView, 80, 0, 0},
      {"Closed", ClosedView, 0, 80, 0},
      {"Outdated", OutdatedView, 0, 0, 80},
      {"All", AllView, 80, 80, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = draw(c.view);
    EXPECT_EQ(bandOf(open).second, c.openHeight);
    EXPECT_EQ(bandOf(full).second, c.fullHeight);
    EXPECT_EQ(bandOf(old).second, c.oldHeight);
    EXPECT_EQ(picture.height(), c.openHeight + c.fullHeight + c.oldHeight);
  }
  // "All" keeps table order, states interleaved.
  EXPECT_EQ(bandOf(open).first, 0);
  EXPECT_EQ(bandOf(full).first, 80);
  EXPECT_EQ(bandOf(old).first, 160);
}

TEST_F(ListDrawing, NothingToShowGivesAnEmptyPicture) {
  auto full = newServer(1);
  full->numPlayers = full->maxPlayers;
  setTable({full});
  QImage picture(50, 50, QImage::Format_RGB32);
  EXPECT_TRUE(
      drawServerList(picture, table, {OpenView, Language::English, {}, {}, Moment}, PictureWidth)
          .empty());
  EXPECT_EQ(picture.height(), 0);

  table.clear();
  EXPECT_TRUE(
      drawServerList(picture, table, {AllView, Language::English, {}, {}, Moment}, PictureWidth)
          .empty());
  EXPECT_EQ(picture.height(), 0);
}

TEST_F(ListDrawing, LogoAndReasonLabelsTellTheState) {
  const AddonFlags noGMM{true, true, false};
  AddonFlags game1499;
  game1499.gameVersion = "1.499";
  struct Case {
    const char* name;
    void (*make)(ServerReply&);
    ShownList view;
    AddonFlags addons;
    Language language;
    int logo;
    std::vector<std::pair<int, int>> labels;  // (row offset, icon)
  } cases[] = {
      {"open", [](ServerReply&) {}, OpenView, {}, Language::English, 0, {}},
      {"full",
       [](ServerReply& s) { s.numPlayers = s.maxPlayers; },
       ClosedView,
       {},
       Language::English,
       1,
       {{0, 10}}},
      {"GMM map without GMM",
       [](ServerReply& s) {
         s.isGMMMap = true;
         s.mapKind = s.mapNumber = 0;
       },
       ClosedView,
       noGMM,
       Language::English,
       4,
       {{8, 11}}},
      {"GMM map, German labels",
       [](ServerReply& s) {
         s.isGMMMap = true;
         s.mapKind = s.mapNumber = 0;
       },
       ClosedView,
       noGMM,
       Language::German,
       4,
       {{8, 19}}},
      {"open GMM map",
       [](ServerReply& s) { s.isGMMMap = true; },
       OpenView,
       {},
       Language::English,
       2,
       {}},
      {"old version and closed",
       [](ServerReply& s) {
         s.gameVer = "1.400 ";
         s.openPlaying = false;
       },
       ClosedView,
       {},
       Language::English,
       1,
       {{16, 12}, {24, 13}}},
      {"version 1.40",
       [](ServerReply& s) { s.gameVer = "1.40"; },
       ClosedView,
       {},
       Language::English,
       1,
       {{16, 12}}},
      {"a newer version than the 1.4 game",
       [](ServerReply& s) { s.gameVer = "1.498"; },
       ClosedView,
       {},
       Language::English,
       1,
       {{16, NewerVersionLabels + columnOf(Language::English)}}},
      {"the 1.499 game's own version",
       [](ServerReply& s) { s.gameVer = "1.499"; },
       OpenView,
       game1499,
       Language::English,
       0,
       {}},
      {"older than the 1.499 game",
       [](ServerReply& s) { s.gameVer = "1.498"; },
       ClosedView,
       game1499,
       Language::German,
       1,
       {{16, 20}}},
      {"newer than the 1.499 game, Spanish labels",
       [](ServerReply& s) { s.gameVer = "1.500"; },
       ClosedView,
       game1499,
       Language::Spanish,
       1,
       {{16, NewerVersionLabels + columnOf(Language::Spanish)}}},
      {"301 s old and full",
       [](ServerReply& s) {
         s.created = secondsAgo(301);
         s.numPlayers = s.maxPlayers;
       },
       OutdatedView,
       {},
       Language::English,
       3,
       {{0, 10}}},
      {"301 s old GMM map",
       [](ServerReply& s) {
         s.created = secondsAgo(301);
         s.isGMMMap = true;
       },
       OutdatedView,
       {},
       Language::English,
       5,
       {}},
      {"exactly 300 s old",
       [](ServerReply& s) { s.created = secondsAgo(300); },
       OpenView,
       {},
       Language::English,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = newServer(1);
    c.make(*server);
    setTable({server});
    const QImage picture = draw(c.view, c.addons, {}, c.language);
    ASSERT_EQ(bandOf(server).second, 80);
    // The logo shows in every 8-row strip that carries no label.
    for (int strip = 0; strip < 4; ++strip) {
      int label = -1;
      for (auto [offset, icon] : c.labels)
        if (offset == strip * 8) label = icon;
      if (label >= 0)
        EXPECT_TRUE(iconAt(picture, 16, strip * 8, label));
      else
        EXPECT_TRUE(iconRowsAt(picture, 16, 0, c.logo, strip * 8, strip * 8 + 7));
    }
  }
}

TEST_F(ListDrawing, MarksForGameTypeRacesAndOfficialMap) {
  struct Case {
    const char* name;
    int gameType, mapKind, mapNumber;
    int first, second;
    std::vector<std::pair<int, int>> faces;  // (x, icon)
    int numberX;                             // -1: no number
  } cases[] = {
      {"base build, Mecc v. Mecc II", 0, 1, 2, 35, 41, {{176, 30}, {192, 30}}, 216},
      {"DM capture, Reaper v. Reaper LW", 3, 2, 4, 38, 34, {{176, 31}, {192, 31}}, 216},
      {"defend capture, three-way III", 7, 3, 3, 39, 34, {{168, 30}, {184, 31}, {200, 32}}, 216},
      {"full base, no map", 5, 4, 5, 37, 41, {}, 168},
      {"unknown type, user map", 8, 0, 0, 36, 41, {}, -1},
      {"capture full base, map pack VI", 4, 1, 6, 37, 34, {{176, 30}, {192, 30}}, 216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = newServer(1);
    server->gameTypeCode = c.gameType;
    server->mapKind = c.mapKind;
    server->mapNumber = c.mapNumber;
    setTable({server});
    const QImage picture = draw(OpenView);
    EXPECT_TRUE(iconAt(picture, 96, 32, c.first));
    EXPECT_TRUE(iconAt(picture, 128, 32, c.second));
    for (auto [x, icon] : c.faces) EXPECT_TRUE(iconAt(picture, x, 32, icon));
    // Right of the marks shown, up to the team columns, nothing.
    int free = c.faces.empty() ? 168 : 216;
    if (c.numberX >= 0) {
      EXPECT_TRUE(iconAt(picture, c.numberX, 32, 41 + c.mapNumber));
      free = c.numberX + IconTable[41 + c.mapNumber].width;
    }
    EXPECT_TRUE(isBlack(picture, free, 32, 300 - free, 48));
  }
}

TEST_F(ListDrawing, TeamMarkersFollowTheMapKind) {
  for (int kind : {1, 3}) {
    SCOPED_TRACE(kind);
    auto server = newServer(1);
    server->mapKind = kind;
    for (int team = 0; team <= 4; ++team) addPlayer(*server, team, "P", team);
    setTable({server});
    QImage picture;  // wide enough for all five columns
    drawServerList(picture, table, {OpenView, Language::English, {}, {}, Moment}, 1000);
    for (int team = 0; team <= 4; ++team)
      EXPECT_TRUE(iconAt(picture, 300 + 140 * team, 36, (kind == 3 ? 53 : 48) + team));
  }
}

TEST_F(ListDrawing, HideHostLeavesOutADedicatedHostOnly) {
  auto make = [](bool dedicated) {
    auto server = newServer(1);
    addPlayer(*server, 0, "[Server]", 0);
    for (int i = 1; i <= 4; ++i) addPlayer(*server, i, "P", 1);
    server->dedicated = dedicated;
    return server;
  };
  DisplayOptions hide, show;
  show.hideHostOnDedicated = false;
  struct Case {
    const char* name;
    bool dedicated;
    DisplayOptions options;
    int hostColumn;  // -1: the host is not listed
  } cases[] = {
      {"dedicated, hidden", true, hide, -1},
      {"dedicated, shown", true, show, 300},
      {"not dedicated", false, hide, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = make(c.dedicated);
    setTable({server});
    const QImage picture = draw(OpenView, {}, c.options);
    EXPECT_EQ(bandOf(server).second, 88);
    const int teamColumn = c.hostColumn < 0 ? 300 : 440;
    EXPECT_TRUE(iconAt(picture, teamColumn, 36, 49));
    if (c.hostColumn >= 0)
      EXPECT_TRUE(iconAt(picture, c.hostColumn, 36, 48));
    else
      EXPECT_TRUE(isBlack(picture, 440, 32, 140, 56));
  }
  // Five hidden-host players in one team would need five rows; four do.
  auto crowded = make(true);
  crowded->players[0]->teamNo = 1;
  setTable({crowded});
  draw(OpenView, {}, show);
  EXPECT_EQ(bandOf(crowded).second, 32 + 5 * 14);
  draw(OpenView, {}, hide);
  EXPECT_EQ(bandOf(crowded).second, 32 + 4 * 14);
}

TEST_F(ListDrawing, WatchViewShowsEverySnapshotWithItsTime) {
  auto old = newServer(7);
  old->received = old->created = secondsAgo(400);
  auto full = newServer(7);
  full->numPlayers = full->maxPlayers;
  full->received = 45000 + (12 * 3600 + 34 * 60 + 56.25) / SecondsPerDay;
  {
    const auto guard = table.lock();
    table.setServers({full});
    table.watches() = {{7, {old, full}}};
  }
  ShownList view = OpenView;
  view.watchAddress = 7;
  const QImage picture = draw(view);
  ASSERT_EQ(bandOf(old), std::make_pair(0, 80));
  ASSERT_EQ(bandOf(full), std::make_pair(80, 80));
  EXPECT_TRUE(iconAt(picture, 16, 0, 3)) << "an old snapshot is outdated";
  EXPECT_TRUE(iconRowsAt(picture, 16, 80, 1, 8, 31));
  EXPECT_TRUE(iconAt(picture, 16, 80, 10));

  // The caption under the logo is the time of day, centred on x 48.
  QImage expected(picture.width(), picture.height(), QImage::Format_RGB32);
  expected.fill(Qt::black);
  {
    ListCanvas canvas(expected);
    canvas.setFontSize(8);
    canvas.setColor(QColor(128, 255, 128));
    const QString time = timeOfDayText(full->received, QLocale::system());
    canvas.drawText(48 - canvas.textWidth(time) / 2, 80 + 32, time);
  }
  EXPECT_TRUE(expected.copy(0, 80 + 32, 96, 14) == picture.copy(0, 80 + 32, 96, 14));
}

// Qt requires 0xFFRRGGBB of Format_RGB32; Wayland shows the alpha byte that
// X11 ignores, so a single transparent pixel would be a hole in the list.
TEST_F(ListDrawing, EveryPixelIsOpaque) {
  auto busy = newServer(0x0100007F);
  busy->hostName = "Busy";
  busy->mapKind = 3;
  busy->hostPort = 1234;
  busy->timeLimit = 20;
  for (int i = 0; i < 9; ++i) addPlayer(*busy, i, "Player" + std::to_string(i), i % 5);
  auto closed = newServer(2);
  closed->numPlayers = closed->maxPlayers;
  closed->gameVer = "1.3";
  closed->openPlaying = false;
  closed->isGMMMap = true;
  auto old = newServer(3);
  old->created = secondsAgo(400);
  setTable({busy, closed, old});
  ShownList help = AllView;
  help.help = true;
  for (const ShownList& view : {AllView, help}) {
    SCOPED_TRACE(view.help ? "help page" : "list");
    const QImage picture = draw(view, {true, false, false});
    ASSERT_FALSE(picture.isNull());
    int transparent = 0;
    for (int y = 0; y < picture.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x) transparent += qAlpha(line[x]) != 0xFF;
    }
    EXPECT_EQ(transparent, 0);
  }
}

TEST_F(ListDrawing, TheHelpPageHasNoBands) {
  auto server = newServer(1);
  setTable({server});
  draw(OpenView);
  ASSERT_EQ(bandOf(server), std::make_pair(0, 80));
  ShownList help = OpenView;
  help.help = true;
  const QImage picture = draw(help);
  EXPECT_EQ(picture.size(), QSize(800, 610));
  EXPECT_TRUE(layout.empty());
  // Back to the list: its own size again.
  EXPECT_EQ(draw(OpenView).size(), QSize(PictureWidth, 80));
}

TEST_F(ListDrawing, AReplyMergedDuringARedrawIsDrawnAtTheNextTick) {
  ASSERT_TRUE(table.takeRedrawRequest()) << "a new table asks for its first drawing";
  EXPECT_FALSE(table.takeRedrawRequest()) << "nothing changed, nothing to draw";

  table.requestRedraw();
  ASSERT_TRUE(table.takeRedrawRequest());
  auto reply = newServer(9);
  std::thread capture([&] { table.publish(reply); });
  draw(OpenView);
  capture.join();

  ASSERT_TRUE(table.takeRedrawRequest()) << "the next tick must draw again";
  const QImage picture = draw(OpenView);
  EXPECT_EQ(bandOf(reply), std::make_pair(0, 80));
  EXPECT_EQ(picture.height(), 80);
  EXPECT_FALSE(table.takeRedrawRequest());
}

}  // namespace
