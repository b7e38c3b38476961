// The texts of a band and its player lines: title, settings, prefixes,
// times of day, and which player a point of the band names.
#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <string>

#include "text/Windows1252.h"
#include "view/ListDrawing.h"

namespace {

TEST(TimeOfDay, UsesTheLocaleWithoutTimeZone) {
  const DateTime afternoon = 45000 + (13 * 3600 + 4 * 60 + 5.4) / SecondsPerDay;
  EXPECT_EQ(timeOfDayText(afternoon, QLocale(QLocale::English, QLocale::UnitedKingdom)),
            u"13:04:05");
  EXPECT_EQ(timeOfDayText(afternoon, QLocale(QLocale::German, QLocale::Germany)), u"13:04:05");
  EXPECT_EQ(timeOfDayText(afternoon, QLocale(QLocale::French, QLocale::France)), u"13:04:05");
  EXPECT_EQ(timeOfDayText(afternoon, QLocale(QLocale::Italian, QLocale::Italy)), u"13:04:05");
  // Its zone in brackets, which go with it.
  EXPECT_EQ(timeOfDayText(afternoon, QLocale(QLocale::Spanish, QLocale::Spain)), u"13:04:05");
  const QString us = timeOfDayText(afternoon, QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(us.startsWith(u"1:04:05") && us.endsWith(u"PM")) << us.toStdString();
  EXPECT_EQ(timeOfDayText(45000.0, QLocale::c()), u"00:00:00");
}

TEST(BandTexts, Title) {
  struct Case {
    const char* name;
    std::string mapName;
    int mapNumber;
    Language language;
    std::string title;
  } cases[] = {
      {"unlisted WN map", "WN_Cliffs", 0, Language::English, "Host (_Cliffs)"},
      {"unlisted, lower case wn", "wnCliffs", 0, Language::English, "Host (Cliffs)"},
      {"unlisted, other name", "Cliffs", 0, Language::English, "Host (Cliffs)"},
      {"listed user map by key", "WN_mvm_Pellmark - Grass", 0, Language::English,
       "Host (Pellmark - Grass)"},
      {"listed user map, German falls back to English", "WN_3way_Marrow4 - Tripleland", 0,
       Language::German, "Host (Marrow4 - Tripleland)"},
      {"official map", "WNM_Mecc_L2", 2, Language::English, "Host"},
      {"map pack map", "WNm_Mecc_L6", 6, Language::German, "Host"},
  };
  for (const Case& c : cases) {
    ServerReply server;
    server.hostName = "Host";
    server.mapName = c.mapName;
    server.mapNumber = c.mapNumber;
    EXPECT_EQ(serverTitle(server, c.language), c.title) << c.name;
  }
}

TEST(BandTexts, Settings) {
  ServerReply server;
  EXPECT_EQ(settingsText(server), "");
  server.timeLimit = 20;
  server.dedicated = true;
  EXPECT_EQ(settingsText(server), "(timelimit=20 dedicated)");
  server.fragLimit = 50;
  server.teamFragLimit = -3;
  server.firstBaseComplete = 1;
  EXPECT_EQ(settingsText(server),
            "(timelimit=20 fraglimit=50 teamfraglimit=-3 firstbasecomplete dedicated)");
  ServerReply base;
  base.firstBaseComplete = 7;
  EXPECT_EQ(settingsText(base), "(firstbasecomplete)");
  ServerReply listed;
  listed.listed = true;
  EXPECT_EQ(settingsText(listed), "(from the list)");
  listed.timeLimit = 20;
  EXPECT_EQ(settingsText(listed), "(timelimit=20 from the list)");
  ServerReply asked;
  asked.roundTrip = 0;
  EXPECT_EQ(settingsText(asked), "(rtt 0 ms)");
  asked.timeLimit = 20;
  asked.roundTrip = 143;
  EXPECT_EQ(settingsText(asked), "(timelimit=20 rtt 143 ms)");
}

TEST(BandTexts, PlayerPrefix) {
  PlayerSlot player;
  player.frags = 10;
  player.deaths = 2;
  player.ping = 50;
  const DisplayOptions all{true, true, true, true, true};
  const DisplayOptions none{true, false, false, false, false};
  DisplayOptions indexOnly = none;
  indexOnly.showIndex = true;
  EXPECT_EQ(playerPrefix(3, player, all), "(3/10/2/50) ");
  EXPECT_EQ(playerPrefix(3, player, none), "");
  EXPECT_EQ(playerPrefix(3, player, indexOnly), "(3) ");
  EXPECT_EQ(playerPrefix(0, PlayerSlot(), DisplayOptions()), "(-1/-1) ");
  ServerReply server;
  server.numPlayers = 3;
  server.maxPlayers = 12;
  EXPECT_EQ(playerCountText(server), "3 / 12 players");
  server.listed = true;  // a list entry with its player limit
  EXPECT_EQ(playerCountText(server), "3 / 12 players");
  server.maxPlayers = 0;  // one without
  EXPECT_EQ(playerCountText(server), "3 / ? players");
}

TEST(BandTexts, WindowsCodePage) {
  EXPECT_EQ(fromWindows1252("Gr\xFCn \x80"), QString::fromUtf8("Grün €"));
}

// The point of a band maps to the player line drawn there: teams in their
// columns (only teams with players take one), players in slot order.
TEST(PlayerLines, APointOfABandNamesThePlayerDrawnThere) {
  auto server = std::make_shared<ServerReply>();
  const struct {
    const char* name;
    int team;
  } players[] = {{"Host", 0}, {"Ann", 1}, {"Bob", 2}, {"Cid", 1}, {"Dee", 4}};
  for (const auto& p : players) {
    server->players.push_back(std::make_unique<PlayerSlot>());
    server->players.back()->name = p.name;
    server->players.back()->teamNo = p.team;
  }
  // Columns from x 300, 140 wide: no team (Host), 1, 2, 4; rows from y 32,
  // 14 high.
  DisplayOptions options;
  const struct {
    int x, y;
    bool dedicated;
    int slot;
  } cases[] = {
      {305, 33, false, 0},
      {445, 33, false, 1},
      {445, 47, false, 3},
      {585, 40, false, 2},
      {725, 32, false, 4},
      {585, 47, false, -1},
      {865, 33, false, -1},
      {299, 33, false, -1},
      {305, 31, false, -1},
      {80, 40, false, -1},
      // A dedicated server's host is left out: the teams move left.
      {305, 33, true, 1},
      {445, 33, true, 2},
      {585, 33, true, 4},
  };
  for (const auto& c : cases) {
    server->dedicated = c.dedicated;
    EXPECT_EQ(playerAt(*server, options, {c.x, c.y}), c.slot) << c.x << "," << c.y;
  }
}

TEST(PlayerLines, TheFiguresAreNamedInTheOrderShown) {
  PlayerSlot player;
  player.name = "Bj\xF6rn";
  player.frags = 3;
  player.deaths = 1;
  player.ping = 40;
  const struct {
    bool index, frags, deaths, ping;
    const char* text;
  } cases[] = {
      {false, true, true, false, "(frags/deaths)\nBj\xC3\xB6rn: 3 frags, 1 death"},
      {false, true, true, true, "(frags/deaths/ping)\nBj\xC3\xB6rn: 3 frags, 1 death, ping 40 ms"},
      {true, true, true, true,
       "(slot/frags/deaths/ping)\nBj\xC3\xB6rn: slot 2, 3 frags, 1 death, ping 40 ms"},
      {false, false, false, true, "(ping)\nBj\xC3\xB6rn: ping 40 ms"},
      {false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    DisplayOptions options;
    options.showIndex = c.index;
    options.showFrags = c.frags;
    options.showDeaths = c.deaths;
    options.showPing = c.ping;
    EXPECT_EQ(playerFiguresText(2, player, options).toStdString(), c.text);
  }
  player.frags = 1;
  player.deaths = 0;
  EXPECT_EQ(playerFiguresText(0, player, DisplayOptions{}).toStdString(),
            "(frags/deaths)\nBj\xC3\xB6rn: 1 frag, 0 deaths");
}

}  // namespace