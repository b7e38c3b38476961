// How a record is classified as it enters the table: dedicated host, game
// type, map, teams, and the state it is shown in.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "ServerTableFixture.h"
#include "servers/ServerState.h"

namespace {

// The players text is raw key text put straight after the numplayers value, so it has to be empty
// or begin with a backslash; otherwise it would run into the number.
struct DedicatedCase {
  const char* players;
  int numPlayers;
  bool dedicated;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const DedicatedCase& c, std::ostream* os) { *os << c.players << " " << c.numPlayers; }

class DedicatedTest : public ::testing::TestWithParam<DedicatedCase> {};

// Slot 0 is the host when it is named exactly "[Server]" and the reported count leaves it out.
// Slots 0 to 2 filled with numplayers 2 means one uncounted entry, so dedicated; with numplayers 3
// the entry is counted as a player. A plain "Server" or an unfilled slot 0 does not qualify, while
// a lone "[Server]" with a count of 0 does.
TEST_P(DedicatedTest, SlotZeroIsTheUncountedHost) {
  const DedicatedCase& c = GetParam();
  auto r = std::make_shared<ServerReply>();
  // This test decodes straight into a record, with no table, because isDedicatedHost works from
  // the decoded fields alone.
  decodeReply(
      std::string("\\gamename\\giants\\numplayers\\") + std::to_string(c.numPlayers) + c.players,
      *r);
  EXPECT_EQ(isDedicatedHost(*r), c.dedicated) << c.players << " " << c.numPlayers;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DedicatedTest,
    ::testing::Values(DedicatedCase{"\\player_0\\[Server]\\player_1\\A\\player_2\\B", 2, true},
                      DedicatedCase{"\\player_0\\[Server]\\player_1\\A\\player_2\\B", 3, false},
                      DedicatedCase{"\\player_0\\Server\\player_1\\A\\player_2\\B", 2, false},
                      DedicatedCase{"\\player_1\\A\\player_2\\B\\player_3\\C", 2, false},
                      DedicatedCase{"", 0, false}, DedicatedCase{"\\player_0\\[Server]", 0, true}));

// The text is matched as single bytes, so accented letters are hex escapes. An escape swallows
// each hex digit that follows it: "\xE9quipe" works because q is not one, but a next letter from a
// to f would need the literal split in two.
struct GameTypeCase {
  std::string gameType;
  int code;
};

void PrintTo(const GameTypeCase& c, std::ostream* os) { *os << c.gameType; }

// WithParamInterface is mixed in here in place of TestWithParam, which brings its own
// testing::Test base and would clash with the one that ServerTableTest already has.
class GameTypeTest : public ServerTableTest, public ::testing::WithParamInterface<GameTypeCase> {};

TEST_P(GameTypeTest, ClassifiesTheGameType) {
  const ServerRef r = publish("\\gametype\\" + GetParam().gameType);
  EXPECT_EQ(r->gameTypeCode, GetParam().code) << GetParam().gameType;
}

// Translated names and the internal GType name are classified too, and plain "Deathmatch" shares
// code 2 with the team form. An empty game type gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, GameTypeTest,
                         ::testing::Values(GameTypeCase{"Team Deathmatch", 2},
                                           GameTypeCase{"Deathmatch en \xE9quipe", 2},
                                           GameTypeCase{"Deathmatch", 2},
                                           GameTypeCase{"GTypeDefendBaseCap", 7},
                                           GameTypeCase{"Capture Smartie mit Basis", 4},
                                           GameTypeCase{"Frisbee", 8}, GameTypeCase{"", 0}));

// The teams text is appended to the map name as raw keys, so it is either empty or starts with a
// backslash that ends the name.
struct MapCase {
  std::string mapName;
  const char* teams;
  int kind;
  int number;
  bool gmm;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.mapName << c.teams; }

class MapTest : public ServerTableTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapTest, ClassifiesTheMap) {
  const MapCase& c = GetParam();
  const ServerRef r = publish("\\mapname\\" + c.mapName + c.teams);
  EXPECT_EQ(r->mapKind, c.kind) << c.mapName;
  EXPECT_EQ(r->mapNumber, c.number) << c.mapName;
  EXPECT_EQ(r->isGMMMap, c.gmm) << c.mapName;
}

// The in-game title and the file name give the same result: "Mecc v. Mecc II (Small)" and
// "WNM_Mecc_L2" are both kind 1, number 2. The GMM mark depends on the exact prefix, so
// "WN_Cliffs" has it while "wn_Cliffs" and "Cliffs" do not. An empty name counts as kind 1, number
// 6. The 2 in "2nd floor" is not read as a map number. A race team changes the kind to 3 and takes
// the GMM mark away, but leaves the number as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapTest,
    ::testing::Values(MapCase{"WNM_Mecc_L2", "", 1, 2, false},
                      MapCase{"Mecc v. Mecc II (Small)", "", 1, 2, false},
                      MapCase{"M\xE9nage \xE0 trois II", "", 3, 2, false},
                      MapCase{"Azote contra Azote en el Mundo Perdido I", "", 2, 4, false},
                      MapCase{"WN_None", "", 4, 5, false}, MapCase{"WNm_Mecc_L6", "", 1, 6, false},
                      MapCase{"WN_mvm_Quillmar - 2nd floor", "", 1, 0, false},
                      MapCase{"Ash Grove - Sunset Bay", "", 3, 0, false},
                      MapCase{"WN_Cliffs", "", 0, 0, true}, MapCase{"Cliffs", "", 0, 0, false},
                      MapCase{"wn_Cliffs", "", 0, 0, false}, MapCase{"", "", 1, 6, false},
                      // A race team makes any map three-way.
                      MapCase{"WNM_Mecc_L1", "\\player_0\\A\\team_0\\Mecc", 3, 1, false},
                      MapCase{"WN_Cliffs", "\\player_0\\A\\team_0\\Reaper", 3, 0, false},
                      MapCase{"WNM_Mecc_L1", "\\player_0\\A\\team_0\\???", 1, 1, false}));

struct TeamCase {
  std::string team;
  int teamNo;
};

void PrintTo(const TeamCase& c, std::ostream* os) { *os << c.team; }

class TeamTest : public ServerTableTest, public ::testing::WithParamInterface<TeamCase> {};

TEST_P(TeamTest, ClassifiesTheTeam) {
  const ServerRef r = publish("\\player_0\\P\\team_0\\" + GetParam().team);
  ASSERT_EQ(r->players.size(), 1u);
  EXPECT_EQ(r->players[0]->teamNo, GetParam().teamNo) << GetParam().team;
}

INSTANTIATE_TEST_SUITE_P(Cases, TeamTest,
                         ::testing::Values(TeamCase{"Blue", 1}, TeamCase{"Bleue", 1},
                                           TeamCase{"Verde", 2}, TeamCase{"Gr\xFCn", 2},
                                           TeamCase{"Mecc", 1}, TeamCase{"Kabuto2", 4},
                                           TeamCase{"???", 0}, TeamCase{"", 4},
                                           TeamCase{"CommTeamNo5", -1},
                                           TeamCase{"CommTeamNo3B", -1}, TeamCase{"Purple", -1}));

// The player list is indexed by slot number, so a slot that no key filled is a null pointer. Keys
// for slots 1 and 3 leave players[0] null, and code that walks the list has to test each entry
// before using it.
TEST_F(ServerTableTest, PlayersWithoutTeamKeyStillGetClassified) {
  const ServerRef r = publish("\\player_1\\P\\player_3\\Q\\team_3\\Red");
  EXPECT_FALSE(r->players[0]);
  EXPECT_EQ(r->players[1]->teamNo, 4);  // an empty team text is the white team
  EXPECT_EQ(r->players[3]->teamNo, 3);
}

// One thread publishes 2000 replies while this one scans the table under its lock. Since each
// reply carries the same type, map and team, a record with any other classification must have
// become visible before its classification was finished.
TEST_F(ServerTableTest, ReadersNeverSeeAHalfClassifiedRecord) {
  std::atomic<bool> stop{false};
  std::thread capture([&] {
    for (int i = 0; i < 2000; ++i)
      arrive(
          "\\gamename\\giants\\gametype\\Team Deathmatch\\mapname\\WN_None\\player_0\\A"
          "\\team_0\\Blue",
          {10, 0, static_cast<uint8_t>(i % 7), 1});
    stop = true;
  });
  // A failed check only records itself: returning from the loop would leave
  // the capture thread joinable and end the run in std::terminate.
  bool halfClassified = false;
  while (!stop && !halfClassified) {
    // The guard lasts for one pass of the loop, so the lock is released between scans.
    const auto guard = table.lock();
    for (const auto& s : table.servers())
      if (s->gameTypeCode != 2 || s->mapKind != 4 || s->players.empty() || !s->players[0] ||
          s->players[0]->teamNo != 1)
        halfClassified = true;
  }
  // The join comes before the final look at the table, so nothing is being written by then. The
  // address byte i % 7 takes seven values, hence seven records.
  capture.join();
  EXPECT_FALSE(halfClassified);
  EXPECT_EQ(servers().size(), 7u);
}

TEST(ServerStateTest, ClassifiesTheState) {
  const AddonFlags all;
  ServerReply s;
  s.numPlayers = 3;
  s.maxPlayers = 8;
  s.gameVer = "1.400";
  s.openPlaying = true;
  // Ages are counted from the record's own creation time, so the limits below don't depend on the
  // real clock. The limit is inclusive: at 300 seconds the server is still Open, at 300.001 it is
  // Outdated.
  const DateTime t = s.created;
  EXPECT_EQ(stateOf(s, all, t), ServerState::Open);
  EXPECT_EQ(stateOf(s, all, t + 300.0 / SecondsPerDay), ServerState::Open);
  EXPECT_EQ(stateOf(s, all, t + 300.001 / SecondsPerDay), ServerState::Outdated);
  // Being near the current version is not enough: "1.40", "1.4" and "1.400 " with a trailing space
  // all count as old, as does an empty version.
  for (const char* version : {"1.40", "1.400 ", "1.4", "1.320", ""}) {
    s.gameVer = version;
    EXPECT_TRUE(reasonsOf(s, all).oldVersion) << version;
    EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  }
  // A later version closes the server too, as another version.
  s.gameVer = "1.500";
  EXPECT_TRUE(reasonsOf(s, all).newerVersion);
  EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  // The version is put back first, so that the player count is what closes the server in the next
  // checks.
  s.gameVer = "1.400";
  s.numPlayers = 8;
  EXPECT_TRUE(reasonsOf(s, all).full);
  EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  // Outdated takes precedence.
  EXPECT_EQ(stateOf(s, all, t + 301.0 / SecondsPerDay), ServerState::Outdated);
  // Full means that the count equals the limit: 8 of 8 is full, 9 of 8 is not.
  s.numPlayers = 9;
  EXPECT_FALSE(reasonsOf(s, all).full);
  s.openPlaying = false;
  EXPECT_TRUE(reasonsOf(s, all).closed);
}

// Map number 6 needs the first flag, kind 3 the second and a GMM map the third. Those rows come in
// pairs, one with just the needed flag off and one with just that flag on, so a mixed-up flag
// fails at least one of them. The last two maps need no add-on, even with each flag off.
TEST(ServerStateTest, AddonMissingRules) {
  struct Case {
    int mapNumber, mapKind;
    bool gmm;
    AddonFlags flags;
    bool missing;
  } cases[] = {
      {6, 1, false, {false, true, true}, true},    {6, 1, false, {true, false, false}, false},
      {0, 3, false, {true, false, true}, true},    {0, 3, false, {false, true, false}, false},
      {0, 0, true, {true, true, false}, true},     {0, 0, true, {false, false, true}, false},
      {2, 1, false, {false, false, false}, false}, {0, 0, false, {false, false, false}, false},
  };
  for (const Case& c : cases) {
    ServerReply s;
    s.mapNumber = c.mapNumber;
    s.mapKind = c.mapKind;
    s.isGMMMap = c.gmm;
    EXPECT_EQ(reasonsOf(s, c.flags).addonMissing, c.missing)
        << c.mapNumber << " " << c.mapKind << " " << c.gmm;
  }
}

}  // namespace
