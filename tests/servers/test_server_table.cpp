// The server table: records merged by address, watches, counts, the
// listener, its bound and split replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <thread>

#include "ReplyArrival.h"
#include "ServerTableFixture.h"
#include "servers/Decode.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"

namespace {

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

// Servers asked that did not answer are kept beside the list, never in it:
// only those the table has no record of, until they answer or are asked
// no more.
TEST_F(ServerTableTest, SilentServersAreKeptApartUntilTheyAnswer) {
  const auto key = [](std::array<uint8_t, 4> bytes, uint16_t port = ReplyPort) {
    uint32_t address = 0;
    std::memcpy(&address, bytes.data(), 4);
    return ServerKey(address, port);
  };
  const auto silent = [&] {
    std::vector<std::string> names;
    const auto guard = table.lock();
    for (const ServerRef& s : table.silentServers()) names.push_back(s->hostName);
    return names;
  };
  arrive("\\gamename\\giants\\hostname\\Heard", {1, 1, 1, 1});
  table.takeRedrawRequest();
  const DateTime asked = 46000.5;
  table.noteSilent({{key({1, 1, 1, 1}), "heard.example"},
                    {key({2, 2, 2, 2}), "quiet.example"},
                    {key({2, 2, 2, 2}, 8912), "2.2.2.2:8912"}},
                   asked);
  EXPECT_EQ(silent(), (std::vector<std::string>{"quiet.example", "2.2.2.2:8912"}))
      << "a server with a record is not silent";
  EXPECT_TRUE(table.takeRedrawRequest());
  EXPECT_EQ(servers().size(), 1u) << "silent servers are no servers of the list";
  EXPECT_EQ(table.counts().servers, 1u);
  ServerRef first;
  {
    const auto guard = table.lock();
    first = table.silentServers()[0];
    EXPECT_EQ(serverKeyOf(*first), key({2, 2, 2, 2}));
    EXPECT_EQ(first->created, asked);
  }
  // Asked again: the same place, a new record with the new time.
  table.noteSilent({{key({2, 2, 2, 2}), "quiet.example"}}, asked + 0.001);
  {
    const auto guard = table.lock();
    ASSERT_EQ(table.silentServers().size(), 2u);
    EXPECT_NE(table.silentServers()[0], first);
    EXPECT_EQ(table.silentServers()[0]->created, asked + 0.001);
    EXPECT_EQ(first->created, asked) << "a record out never changes";
  }
  // It answers on its query port; the other port of that host stays silent.
  arrive("\\gamename\\giants\\hostname\\Quiet", {2, 2, 2, 2});
  EXPECT_EQ(silent(), std::vector<std::string>{"2.2.2.2:8912"});
  table.keepSilentNamed({"quiet.example"});
  EXPECT_TRUE(silent().empty()) << "no longer asked";
  table.noteSilent({{key({3, 3, 3, 3}), "3.3.3.3"}}, asked);
  table.clear();
  EXPECT_TRUE(silent().empty());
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
