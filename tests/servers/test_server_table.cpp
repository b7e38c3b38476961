#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <thread>

#include "ReplyArrival.h"
#include "servers/Decode.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"

namespace {

class ServerTableTest : public ::testing::Test {
 protected:
  void arrive(const std::string& reply, std::array<uint8_t, 4> source = {192, 168, 1, 20}) {
    arriveReply(table, reply, source);
  }

  ServerRef publish(const std::string& reply) {
    auto r = std::make_shared<ServerReply>();
    decodeReply("\\gamename\\giants" + reply, *r);
    table.publish(r);
    return r;
  }

  // The servers, read under the table's lock.
  std::vector<ServerRef> servers() const {
    const auto guard = table.lock();
    return table.servers();
  }

  ServerTable table;
};

TEST(RecordsTest, FreshRecordsHoldTheirInitialValues) {
  const DateTime before = currentDateTime();
  const ServerReply s;
  EXPECT_EQ(s.gameTypeCode, 8);
  EXPECT_EQ(s.mapKind, 0);
  EXPECT_EQ(s.mapNumber, 0);
  EXPECT_FALSE(s.openPlaying);
  EXPECT_FALSE(s.dedicated);
  EXPECT_FALSE(s.isGMMMap);
  EXPECT_TRUE(s.players.empty());
  EXPECT_EQ(s.received, 0);
  EXPECT_GE(s.created, before);
  EXPECT_LE(s.created, currentDateTime());
  const PlayerSlot p;
  EXPECT_EQ(p.frags, -1);
  EXPECT_EQ(p.deaths, -1);
  EXPECT_EQ(p.ping, -1);
  EXPECT_EQ(p.teamNo, 0);
}

TEST(RecordsTest, AddressTextUsesFrameOrder) {
  const auto text = [](std::array<uint8_t, 4> b) {
    uint32_t a;
    std::memcpy(&a, b.data(), 4);
    return addressToText(a);
  };
  EXPECT_EQ(text({192, 168, 1, 20}), "192.168.1.20");
  EXPECT_EQ(text({10, 0, 0, 1}), "10.0.0.1");
  EXPECT_EQ(text({255, 255, 255, 255}), "255.255.255.255");
  EXPECT_EQ(text({0, 0, 0, 0}), "0.0.0.0");
}

TEST_F(ServerTableTest, OnlyGiantsRepliesReachTheTable) {
  ASSERT_TRUE(table.takeRedrawRequest());
  arrive("\\gamename\\Giants\\hostname\\A");
  arrive("\\hostname\\B");
  arrive("\\gamename\\quake3\\hostname\\C");
  arrive("", {1, 1, 1, 1});
  EXPECT_TRUE(servers().empty());
  EXPECT_FALSE(table.takeRedrawRequest());
  arrive("\\gamename\\giants\\hostname\\D");
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_EQ(servers()[0]->hostName, "D");
  EXPECT_TRUE(table.takeRedrawRequest());
}

// The counts of -v follow a reply down its road: the datagrams from the
// query port, those that were a Giants server's reply, and the servers they
// made.
TEST_F(ServerTableTest, CountsTellHowFarEachFrameGot) {
  EXPECT_EQ(table.counts(), TrafficCounts{});
  arrive("\\gamename\\giants\\hostname\\A", {1, 1, 1, 1});
  arrive("\\gamename\\giants\\hostname\\A again", {1, 1, 1, 1});
  arrive("\\gamename\\giants\\hostname\\B", {2, 2, 2, 2});
  arrive("\\gamename\\quake3\\hostname\\C", {3, 3, 3, 3});
  table.flushReplies();
  EXPECT_EQ(table.counts(), (TrafficCounts{4, 3, 2}));
  // A record from the community list is no reply.
  auto listed = std::make_shared<ServerReply>();
  decodeReply("\\gamename\\giants\\hostname\\Listed", *listed);
  listed->address = 0x09090909;
  listed->listed = true;
  ASSERT_TRUE(table.publishListed(listed));
  EXPECT_EQ(table.counts(), (TrafficCounts{4, 3, 3}));
  table.clear();
  EXPECT_EQ(table.counts().servers, 0u);
}

// The listener sees each record as the table holds it, merged, in order.
TEST_F(ServerTableTest, TheListenerSeesEachPublishedRecord) {
  std::vector<std::string> seen;
  table.setOnPublished([&](const ServerReply& record) {
    seen.push_back(addressToText(record.address) + " " + record.hostName + " " + record.mapName);
  });
  arrive("\\gamename\\giants\\hostname\\A\\mapname\\M1", {1, 1, 1, 1});
  arrive("\\gamename\\quake3\\hostname\\Q", {3, 3, 3, 3});
  arrive("\\gamename\\giants\\hostname\\B\\mapname\\M2", {2, 2, 2, 2});
  table.flushReplies();
  EXPECT_EQ(seen, (std::vector<std::string>{"1.1.1.1 A M1", "2.2.2.2 B M2"}));
}

TEST_F(ServerTableTest, MergesByAddressInOrderOfFirstAppearance) {
  arrive("\\gamename\\giants\\hostname\\First", {1, 1, 1, 1});
  arrive("\\gamename\\giants\\hostname\\Other", {2, 2, 2, 2});
  const ServerRef replaced = servers()[0];
  arrive("\\gamename\\giants\\hostname\\Second", {1, 1, 1, 1});
  ASSERT_EQ(servers().size(), 2u);
  EXPECT_EQ(servers()[0]->hostName, "Second");
  EXPECT_EQ(servers()[1]->hostName, "Other");
  EXPECT_EQ(table.find(replaced->address), servers()[0]);
  EXPECT_EQ(table.find(12345), nullptr);
  // The replaced record lives on unchanged for its other holders.
  EXPECT_EQ(replaced->hostName, "First");
  EXPECT_EQ(addressToText(replaced->address), "1.1.1.1");
}

TEST_F(ServerTableTest, WatchedAddressesCollectEveryAcceptedReply) {
  arrive("\\gamename\\giants\\hostname\\W", {5, 5, 5, 5});
  {
    const auto guard = table.lock();
    const ServerRef first = table.servers()[0];
    table.watches() = {{9, {}}, {first->address, {first}}};
    EXPECT_EQ(table.watchIndexOf(first->address), 1);
    EXPECT_EQ(table.watchIndexOf(9), 0);
    EXPECT_EQ(table.watchIndexOf(12345), -1);
    EXPECT_EQ(table.historyOf(first->address), &table.watches()[1].history);
    EXPECT_EQ(table.historyOf(12345), nullptr);
  }
  arrive("\\gamename\\giants\\hostname\\W", {5, 5, 5, 5});
  arrive("\\gamename\\giants\\hostname\\W", {5, 5, 5, 5});
  arrive("\\gamename\\other\\hostname\\W", {5, 5, 5, 5});
  arrive("\\gamename\\giants\\hostname\\X", {6, 6, 6, 6});
  const auto guard = table.lock();
  const WatchHistory& history = table.watches()[1].history;
  ASSERT_EQ(history.size(), 3u);
  EXPECT_TRUE(table.watches()[0].history.empty());
  EXPECT_EQ(history.back(), table.servers()[0]);
  EXPECT_NE(history[0], history[1]);
}

TEST_F(ServerTableTest, AListedRecordGivesWayToAReplyWhileTheReplyLasts) {
  const DateTime t0 = 46000.5;
  const auto record = [&](bool listed, double seconds, const char* name) {
    auto r = std::make_shared<ServerReply>();
    decodeReply(std::string("\\gamename\\giants\\hostname\\") + name, *r);
    r->listed = listed;
    r->created = r->received = t0 + seconds / SecondsPerDay;
    return r;
  };
  const auto shown = [&] {
    const std::vector<ServerRef> now = servers();
    EXPECT_EQ(now.size(), 1u);
    return now.empty() ? std::string() : now[0]->hostName;
  };
  EXPECT_TRUE(table.publishListed(record(true, 0, "list")));
  EXPECT_EQ(shown(), "list");
  EXPECT_TRUE(table.publishListed(record(true, 30, "list again")));  // a newer list
  EXPECT_EQ(shown(), "list again");
  table.publish(record(false, 31, "reply"));  // the reply always wins
  EXPECT_EQ(shown(), "reply");
  EXPECT_FALSE(table.publishListed(record(true, 60, "stale list")));
  EXPECT_FALSE(table.publishListed(record(true, 331, "still fresh")));
  EXPECT_EQ(shown(), "reply");
  // Once the reply is outdated, the list shows what it knows.
  EXPECT_TRUE(table.publishListed(record(true, 332, "list after silence")));
  EXPECT_EQ(shown(), "list after silence");
  EXPECT_FALSE(table.publishListed(std::make_shared<ServerReply>()));  // another game's
}

TEST_F(ServerTableTest, NoAddressIsWatchedInAFreshTable) {
  const auto guard = table.lock();
  EXPECT_EQ(table.watchIndexOf(0), -1);
  EXPECT_EQ(table.historyOf(0), nullptr);
}

TEST_F(ServerTableTest, EachTableIsItsOwn) {
  ServerTable other;
  arrive("\\gamename\\giants\\hostname\\Mine");
  const auto guard = other.lock();
  EXPECT_TRUE(other.servers().empty());
  EXPECT_EQ(servers().size(), 1u);
}

struct DedicatedCase {
  const char* players;
  int numPlayers;
  bool dedicated;
};

void PrintTo(const DedicatedCase& c, std::ostream* os) { *os << c.players << " " << c.numPlayers; }

class DedicatedTest : public ::testing::TestWithParam<DedicatedCase> {};

TEST_P(DedicatedTest, SlotZeroIsTheUncountedHost) {
  const DedicatedCase& c = GetParam();
  auto r = std::make_shared<ServerReply>();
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

struct GameTypeCase {
  std::string gameType;
  int code;
};

void PrintTo(const GameTypeCase& c, std::ostream* os) { *os << c.gameType; }

class GameTypeTest : public ServerTableTest, public ::testing::WithParamInterface<GameTypeCase> {};

TEST_P(GameTypeTest, ClassifiesTheGameType) {
  const ServerRef r = publish("\\gametype\\" + GetParam().gameType);
  EXPECT_EQ(r->gameTypeCode, GetParam().code) << GetParam().gameType;
}

INSTANTIATE_TEST_SUITE_P(Cases, GameTypeTest,
                         ::testing::Values(GameTypeCase{"Team Deathmatch", 2},
                                           GameTypeCase{"Deathmatch en \xE9quipe", 2},
                                           GameTypeCase{"Deathmatch", 2},
                                           GameTypeCase{"GTypeDefendBaseCap", 7},
                                           GameTypeCase{"Capture Smartie mit Basis", 4},
                                           GameTypeCase{"Frisbee", 8}, GameTypeCase{"", 0}));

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

TEST_F(ServerTableTest, PlayersWithoutTeamKeyStillGetClassified) {
  const ServerRef r = publish("\\player_1\\P\\player_3\\Q\\team_3\\Red");
  EXPECT_FALSE(r->players[0]);
  EXPECT_EQ(r->players[1]->teamNo, 4);  // an empty team text is the white team
  EXPECT_EQ(r->players[3]->teamNo, 3);
}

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
    const auto guard = table.lock();
    for (const auto& s : table.servers())
      if (s->gameTypeCode != 2 || s->mapKind != 4 || s->players.empty() || !s->players[0] ||
          s->players[0]->teamNo != 1)
        halfClassified = true;
  }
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
  const DateTime t = s.created;
  EXPECT_EQ(stateOf(s, all, t), ServerState::Open);
  EXPECT_EQ(stateOf(s, all, t + 300.0 / SecondsPerDay), ServerState::Open);
  EXPECT_EQ(stateOf(s, all, t + 300.001 / SecondsPerDay), ServerState::Outdated);
  for (const char* version : {"1.40", "1.400 ", "1.4", "1.320", ""}) {
    s.gameVer = version;
    EXPECT_TRUE(reasonsOf(s, all).oldVersion) << version;
    EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  }
  // A later version closes the server too, as another version.
  s.gameVer = "1.500";
  EXPECT_TRUE(reasonsOf(s, all).newerVersion);
  EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  s.gameVer = "1.400";
  s.numPlayers = 8;
  EXPECT_TRUE(reasonsOf(s, all).full);
  EXPECT_EQ(stateOf(s, all, t), ServerState::Closed);
  // Outdated takes precedence.
  EXPECT_EQ(stateOf(s, all, t + 301.0 / SecondsPerDay), ServerState::Outdated);
  s.numPlayers = 9;
  EXPECT_FALSE(reasonsOf(s, all).full);
  s.openPlaying = false;
  EXPECT_TRUE(reasonsOf(s, all).closed);
}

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

uint32_t addressOf(std::array<uint8_t, 4> bytes) {
  uint32_t address;
  std::memcpy(&address, bytes.data(), 4);
  return address;
}

// Host names of the servers in table order.
std::vector<std::string> hostNames(const ServerTable& table) {
  const auto guard = table.lock();
  std::vector<std::string> names;
  for (const ServerRef& r : table.servers()) names.push_back(r->hostName);
  return names;
}

TEST_F(ServerTableTest, AtItsBoundANewAddressTakesThePlaceOfTheLongestSilent) {
  table.setCapacityForTests(3);
  auto from = [&](uint8_t last, const std::string& name) {
    arrive("\\gamename\\giants\\hostname\\" + name, {10, 0, 0, last});
  };
  from(1, "A");
  from(2, "B");
  from(3, "C");
  from(1, "A again");  // B is now the one silent longest
  ::testing::internal::CaptureStderr();
  from(4, "D");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(hostNames(table), (std::vector<std::string>{"A again", "D", "C"}));
  EXPECT_NE(said.find("3 servers"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);

  // A watched server stays however long it is silent: C is, and A goes.
  {
    const auto guard = table.lock();
    table.watches() = {{addressOf({10, 0, 0, 3}), {}}};
  }
  ::testing::internal::CaptureStderr();
  from(5, "E");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // said once only
  EXPECT_EQ(hostNames(table), (std::vector<std::string>{"E", "D", "C"}));
  // The replaced address is forgotten; a known one is found in its place.
  {
    const auto guard = table.lock();
    EXPECT_EQ(table.find(addressOf({10, 0, 0, 1})), nullptr);
    ASSERT_NE(table.find(addressOf({10, 0, 0, 4})), nullptr);
    EXPECT_EQ(table.find(addressOf({10, 0, 0, 4}))->hostName, "D");
  }
  from(4, "D again");
  EXPECT_EQ(hostNames(table), (std::vector<std::string>{"E", "D again", "C"}));

  // With every entry watched, a new address has no place and is dropped.
  {
    const auto guard = table.lock();
    table.watches() = {{addressOf({10, 0, 0, 3}), {}},
                       {addressOf({10, 0, 0, 4}), {}},
                       {addressOf({10, 0, 0, 5}), {}}};
  }
  from(6, "F");
  EXPECT_EQ(hostNames(table), (std::vector<std::string>{"E", "D again", "C"}));
}

}  // namespace

namespace {

uint32_t host(uint8_t last) { return *addressFromText("10.0.0." + std::to_string(last)); }

// What the table shows, entry by entry: name, query port, from the list.
std::vector<std::string> shownEntries(const ServerTable& table) {
  const auto guard = table.lock();
  std::vector<std::string> shown;
  for (const ServerRef& server : table.servers())
    shown.push_back(server->hostName + " " + serverKeyToText(serverKeyOf(*server)) +
                    (server->listed ? " listed" : ""));
  return shown;
}

// Two servers on one host answer from their own query ports: two entries,
// each with its own watch, however their replies interleave.
TEST(ServerKeyTableTest, TwoServersOnOneHostAreTwoEntries) {
  ServerTable table;
  const uint32_t a = host(2);
  {
    const auto guard = table.lock();
    table.watches() = {Watch({a, 8912}), Watch({a, 8911})};
  }
  const DateTime t = 46000.5;
  for (int round = 0; round < 3; ++round) {
    table.handlePayload(a, 8911, "\\gamename\\giants\\hostname\\First\\hostport\\19711", t);
    table.handlePayload(a, 8912, "\\gamename\\giants\\hostname\\Second\\hostport\\19712", t);
  }
  EXPECT_EQ(shownEntries(table),
            (std::vector<std::string>{"First 10.0.0.2", "Second 10.0.0.2:8912"}));
  const auto guard = table.lock();
  EXPECT_EQ(table.find({a, 8912})->hostName, "Second");
  EXPECT_EQ(table.find(a)->hostName, "First");
  EXPECT_EQ(table.find({a, 8913}), nullptr);
  ASSERT_EQ(table.historyOf({a, 8912})->size(), 3u);
  for (const ServerRef& r : *table.historyOf({a, 8912})) EXPECT_EQ(r->hostName, "Second");
  for (const ServerRef& r : *table.historyOf(a)) EXPECT_EQ(r->hostName, "First");
}

// The community list names a server by host and game port. A reply takes
// the place of its host's entry whose game port is the reply's hostport,
// whichever came first; any other entry stays an entry of its own.
TEST(ServerKeyTableTest, RepliesTakeTheListEntryOfTheirHostport) {
  const DateTime t = 46000.5;
  const auto listed = [&](uint32_t address, int32_t gamePort, const char* name) {
    auto r = std::make_shared<ServerReply>(t);
    r->listed = true;
    r->address = address;
    r->hostPort = gamePort;
    r->gameName = "giants";
    r->hostName = name;
    r->received = t;
    return r;
  };
  struct Step {
    bool fromList;
    uint8_t host;
    uint16_t port;  // the query port of a reply, the game port of a list entry
    int32_t hostport;
    const char* name;
  };
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> shown;
  } cases[] = {
      {"two list entries of one host are two entries",
       {{true, 2, 19711, 0, "L1"}, {true, 2, 19712, 0, "L2"}},
       {"L1 10.0.0.2 listed", "L2 10.0.0.2 listed"}},
      {"each reply takes the entry of its hostport",
       {{true, 2, 19711, 0, "L1"},
        {true, 2, 19712, 0, "L2"},
        {false, 2, 8912, 19712, "R2"},
        {false, 2, 8911, 19711, "R1"}},
       {"R1 10.0.0.2", "R2 10.0.0.2:8912"}},
      {"the list again while the replies are fresh changes nothing",
       {{false, 2, 8911, 19711, "R1"},
        {false, 2, 8912, 19712, "R2"},
        {true, 2, 19712, 0, "L2"},
        {true, 2, 19711, 0, "L1"},
        {true, 2, 19711, 0, "L1"}},
       {"R1 10.0.0.2", "R2 10.0.0.2:8912"}},
      {"a reply whose hostport no entry has is an entry of its own",
       {{true, 2, 19711, 0, "L1"}, {false, 2, 8911, 19713, "R3"}},
       {"L1 10.0.0.2 listed", "R3 10.0.0.2"}},
      {"another host's entry of that game port is not taken",
       {{true, 3, 19711, 0, "L3"}, {false, 2, 8911, 19711, "R1"}},
       {"L3 10.0.0.3 listed", "R1 10.0.0.2"}},
      {"a second reply on another query port does not take the first's entry",
       {{true, 2, 19711, 0, "L1"}, {false, 2, 8911, 19711, "R1"}, {false, 2, 8912, 19711, "R2"}},
       {"R1 10.0.0.2", "R2 10.0.0.2:8912"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerTable table;
    for (const Step& s : c.steps) {
      if (s.fromList) {
        table.publishListed(listed(host(s.host), s.port, s.name));
      } else {
        const std::string reply = "\\gamename\\giants\\hostname\\" + std::string(s.name) +
                                  "\\hostport\\" + std::to_string(s.hostport);
        table.handlePayload(host(s.host), s.port, reply, t);
      }
    }
    EXPECT_EQ(shownEntries(table), c.shown);
  }
}

// A stale reply gives way to its list entry in the same place, and the
// entry keeps the port its server answers on.
TEST(ServerKeyTableTest, AListEntryStandsInForItsSilentServerOnItsPort) {
  ServerTable table;
  const DateTime t = 46000.5;
  table.handlePayload(host(2), 8912, "\\gamename\\giants\\hostname\\R2\\hostport\\19712", t);
  auto entry = std::make_shared<ServerReply>(t + 400.0 / SecondsPerDay);
  entry->listed = true;
  entry->address = host(2);
  entry->hostPort = 19712;
  entry->gameName = "giants";
  entry->hostName = "L2";
  EXPECT_TRUE(table.publishListed(entry));
  EXPECT_EQ(shownEntries(table), std::vector<std::string>{"L2 10.0.0.2:8912 listed"});
  table.handlePayload(host(2), 8912, "\\gamename\\giants\\hostname\\R2\\hostport\\19712",
                      t + 401.0 / SecondsPerDay);
  EXPECT_EQ(shownEntries(table), std::vector<std::string>{"R2 10.0.0.2:8912"});
}

}  // namespace

namespace {

// A split reply whose second part (Bob's name, Ann's last numbers) is lost:
// after the wait the table shows what came, without a nameless Bob made of
// the third part's numbers, and says it is incomplete; the part coming late
// makes it whole.
TEST(SplitReplyTableTest, ALostPartInventsNoPlayerAndALateOneMakesTheReplyWhole) {
  const std::vector<std::string> parts = {
      "\\gamename\\giants\\hostname\\Split\\numplayers\\2\\maxplayers\\8\\player_0\\Ann"
      "\\frags_0\\5\\queryid\\41.1",
      "\\deaths_0\\1\\team_0\\Blue\\player_1\\Bob\\queryid\\41.2",
      "\\frags_1\\2\\deaths_1\\3\\ping_1\\44\\team_1\\Red\\queryid\\41.3\\final\\"};
  const DateTime t = 46000.5;
  const double second = 1.0 / SecondsPerDay;
  const auto players = [](const ServerTable& table) {
    const auto guard = table.lock();
    std::vector<std::string> names;
    for (const OptionalPlayer& slot : table.servers().at(0)->players)
      names.push_back(slot ? slot->name : "(empty)");
    return names;
  };
  const auto incomplete = [](const ServerTable& table) {
    const auto guard = table.lock();
    return table.servers().at(0)->incomplete;
  };
  ServerTable table;
  table.handlePayload(1, 8911, parts[0], t);
  table.handlePayload(1, 8911, parts[2], t + 0.01 * second);
  table.expireReplies(t + 1.0 * second);
  EXPECT_EQ(players(table), std::vector<std::string>{"Ann"});
  EXPECT_TRUE(incomplete(table));
  table.handlePayload(1, 8911, parts[1], t + 2.0 * second);
  EXPECT_EQ(players(table), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_FALSE(incomplete(table));
  const auto guard = table.lock();
  EXPECT_EQ(table.servers()[0]->players[1]->frags, 2);
  EXPECT_EQ(table.servers()[0]->players[0]->deaths, 1);
}

// A slot that no player key names is not shown, whole reply or not; a
// named one with its other keys lost stays.
TEST(SplitReplyTableTest, ASlotWithoutANameIsNoPlayer) {
  const struct {
    const char* reply;
    std::vector<std::string> shown;
  } cases[] = {
      {"\\player_0\\Ann\\frags_1\\3", {"Ann"}},
      {"\\frags_0\\3\\player_1\\Bob", {"(empty)", "Bob"}},
      {"\\team_2\\Red\\ping_2\\40", {}},
      {"\\player_0\\\\frags_0\\4\\player_1\\Cid", {"(empty)", "Cid"}},
      {"\\player_0\\Ann\\player_3\\Dan", {"Ann", "(empty)", "(empty)", "Dan"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    ServerTable table;
    table.handlePayload(1, 8911, std::string("\\gamename\\giants\\hostname\\H") + c.reply, 46000.5);
    const auto guard = table.lock();
    ASSERT_EQ(table.servers().size(), 1u);
    std::vector<std::string> names;
    for (const OptionalPlayer& slot : table.servers()[0]->players)
      names.push_back(slot ? slot->name : "(empty)");
    EXPECT_EQ(names, c.shown);
    EXPECT_FALSE(table.servers()[0]->incomplete);
  }
}

}  // namespace
