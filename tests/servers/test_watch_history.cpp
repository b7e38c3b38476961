#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "RecordPrinting.h"
#include "ReplyArrival.h"
#include "servers/ServerTable.h"
#include "servers/WatchHistory.h"

namespace {

// A record received at `time` with `players` player slots.
ServerRef recordWith(int players, DateTime time) {
  auto record = std::make_shared<ServerReply>(time);
  record->received = time;
  record->hostName = "A host name longer than a short string";
  for (int p = 0; p < players; ++p) record->players.emplace_back(PlayerSlot{});
  return record;
}

TEST(WatchHistoryTest, RecordBytesCountTheRecordItsLongTextsAndItsSlots) {
  const ServerRef small = recordWith(0, 1.0);
  const ServerRef large = recordWith(100, 1.0);
  EXPECT_GT(recordBytes(*small), sizeof(ServerReply));
  EXPECT_GE(recordBytes(*large), recordBytes(*small) + 100 * sizeof(OptionalPlayer));
}

struct BoundCase {
  const char* name;
  int records;  // appended, each with `players` slots, one a second
  int players;
  int boundInRecords;  // the bound, as so many records' bytes (0: half of one)
  size_t kept;
};

class WatchHistoryBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(WatchHistoryBound, KeepsTheNewestWithinTheBoundAndSaysWhatItDropped) {
  const BoundCase& c = GetParam();
  // The bytes of such records as a history counts them: the oldest one
  // holds the texts that the later ones share with it.
  WatchHistory measure;
  measure.setMaxBytes(SIZE_MAX);
  measure.add(recordWith(c.players, 0));
  const size_t first = measure.bytes();
  measure.add(recordWith(c.players, 0));
  const size_t one = measure.bytes() - first;
  WatchHistory history;
  history.setMaxBytes(c.boundInRecords > 0 ? first + one * static_cast<size_t>(c.boundInRecords - 1)
                                           : first / 2);
  std::vector<ServerRef> appended;
  for (int i = 0; i < c.records; ++i) {
    appended.push_back(recordWith(c.players, 100.0 + i));
    history.add(appended.back());
  }
  ASSERT_EQ(history.size(), c.kept);
  EXPECT_EQ(history.appended(), static_cast<uint64_t>(c.records));
  // The newest ones, in their order.
  for (size_t i = 0; i < c.kept; ++i)
    EXPECT_EQ(history[i], appended[appended.size() - c.kept + i]) << i;
  EXPECT_LE(history.bytes(), std::max(history.maxBytes(), first));
  const uint64_t dropped = static_cast<uint64_t>(c.records) - c.kept;
  EXPECT_EQ(history.drops().replies, dropped);
  EXPECT_EQ(history.drops().last, dropped ? 100.0 + static_cast<double>(dropped) - 1 : 0.0);
  // The records dropped are let go.
  if (dropped) {
    EXPECT_EQ(appended.front().use_count(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchHistoryBound,
                         ::testing::Values(BoundCase{"UnderTheBound", 5, 4, 10, 5},
                                           BoundCase{"AtTheBound", 10, 4, 10, 10},
                                           BoundCase{"PastTheBound", 1000, 4, 10, 10},
                                           BoundCase{"LargeRecords", 50, 1024, 3, 3},
                                           BoundCase{"ARecordLargerThanTheBoundIsKeptAlone", 4, 8,
                                                     0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WatchHistoryTest, ALowerBoundDropsAtOnceAndClearingForgetsTheDrops) {
  WatchHistory history;
  history.add(recordWith(2, 1.0));
  const size_t first = history.bytes();
  for (int i = 1; i < 10; ++i) history.add(recordWith(2, 1.0 + i));
  // Room for five: the oldest holds the texts that the others share.
  history.setMaxBytes(first + 4 * ((history.bytes() - first) / 9));
  EXPECT_EQ(history.size(), 5u);
  EXPECT_EQ(history.drops().replies, 5u);
  EXPECT_EQ(history.front()->received, 6.0);
  history.clear();
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(history.drops(), HistoryDrops{});
  EXPECT_EQ(history.bytes(), 0u);
}

// The fault: a flood of distinct replies at a watched address grew its
// history without end. The table's own bound holds it.
TEST(WatchHistoryTest, AFloodAtAWatchedAddressStaysWithinTheBound) {
  ServerTable table;
  const std::array<uint8_t, 4> source = {10, 0, 0, 9};
  uint32_t address;
  std::memcpy(&address, source.data(), sizeof address);
  {
    const auto guard = table.lock();
    table.watches() = {{address, {}}};
  }
  // About 2 KB each, every one different, its player names too.
  const size_t replies = 3 * WatchHistory::MaxBytes / 4096;
  for (size_t i = 0; i < replies; ++i) {
    std::string players;
    for (int p = 0; p < 60; ++p)
      players += "\\player_" + std::to_string(p) + "\\Player " + std::to_string(i) + " number " +
                 std::to_string(p) + "\\frags_" + std::to_string(p) + "\\" + std::to_string(p);
    arriveReply(table,
                "\\gamename\\giants\\hostname\\Flood " + std::to_string(i) +
                    "\\numplayers\\60\\maxplayers\\64" + players + "\\final\\",
                source);
  }
  const auto guard = table.lock();
  const WatchHistory& history = *table.historyOf(address);
  EXPECT_LE(history.bytes(), WatchHistory::MaxBytes);
  EXPECT_GT(history.drops().replies, 0u);
  EXPECT_EQ(history.appended(), replies);
  EXPECT_EQ(history.back(), table.find(address));
  EXPECT_EQ(history.front()->hostName, "Flood " + std::to_string(history.drops().replies));
}

TEST(WatchHistoryTest, AFloodAtEveryWatchedAddressStaysWithinTheTablesBudget) {
  ServerTable table;
  constexpr size_t Watches = 8, Budget = size_t{2} << 20;
  table.setHistoryBudgetForTests(Budget);
  std::vector<std::array<uint8_t, 4>> sources;
  {
    const auto guard = table.lock();
    for (size_t w = 0; w < Watches; ++w) {
      sources.push_back({10, 0, 1, static_cast<uint8_t>(w + 1)});
      uint32_t address;
      std::memcpy(&address, sources.back().data(), sizeof address);
      table.watches().push_back({address, {}});
    }
  }
  // Each address alone sends more than the whole budget, its player names
  // new in every reply.
  const size_t replies = 2 * Budget / 1024;
  for (size_t i = 0; i < replies; ++i) {
    std::string players;
    for (int p = 0; p < 60; ++p)
      players += "\\player_" + std::to_string(p) + "\\Player " + std::to_string(i) + " number " +
                 std::to_string(p);
    const auto& source = sources[i % Watches];
    arriveReply(table,
                "\\gamename\\giants\\hostname\\Flood " + std::to_string(i) +
                    "\\numplayers\\60\\maxplayers\\64" + players + "\\final\\",
                source);
  }
  const auto guard = table.lock();
  size_t total = 0, largest = 0;
  for (const Watch& watch : table.watches()) {
    EXPECT_EQ(watch.history.maxBytes(), Budget / Watches);
    EXPECT_GT(watch.history.drops().replies, 0u);
    total += watch.history.bytes();
    largest = std::max(largest, watch.history.bytes());
  }
  EXPECT_LE(total, Budget);
  EXPECT_GT(largest, 0u);
}

const std::string LongHost = "A host whose name is far longer than any short string holds";

// A reply of a server with `players` named players, the numbers changing
// with `serial` as a real server's do.
ServerRef replyOf(int players, int serial) {
  auto record = std::make_shared<ServerReply>(100.0 + serial);
  record->received = 100.0 + serial + 0.5;
  record->address = 0x01020304;
  record->hostName = LongHost;
  record->mapName = "Three Way Island with a long name";
  record->gameVer = "1.502";
  record->gameName = "giants";
  record->gameType = "Team Deathmatch";
  record->numPlayers = players;
  record->maxPlayers = 20;
  record->timeLimit = serial % 60;
  for (int p = 0; p < players; ++p) {
    PlayerSlot player;
    player.name = "Player with a long name number " + std::to_string(p);
    player.frags = serial % 50;
    player.deaths = p;
    player.ping = 30 + (serial * 7 + p) % 200;
    player.teamNo = p % 2 + 1;
    player.team = p % 2 ? "Reapers of the long team name" : "Meccs of the long team name";
    record->players.emplace_back(std::move(player));
  }
  return record;
}

// The edge cases of what a reply may hold, one after another, each sharing
// what it can with the one before.
std::vector<ServerRef> unusualReplies() {
  std::vector<ServerRef> records;
  auto plain = replyOf(4, 1);
  records.push_back(plain);
  // Numbers at their ends and below zero; every flag set.
  auto extremes = std::make_shared<ServerReply>(*plain);
  extremes->hostPort = std::numeric_limits<int32_t>::max();
  extremes->numPlayers = std::numeric_limits<int32_t>::min();
  extremes->fragLimit = -1;
  extremes->teamFragLimit = 127;
  extremes->firstBaseComplete = -128;
  extremes->mapNumber = 65536;
  extremes->mapKind = -65537;
  extremes->gameTypeCode = -8;
  extremes->roundTrip = 12345;
  extremes->openPlaying = extremes->dedicated = extremes->isGMMMap = true;
  extremes->listed = extremes->incomplete = true;
  extremes->queryPort = 65535;
  extremes->players[1]->frags = std::numeric_limits<int32_t>::min();
  extremes->players[2]->ping = std::numeric_limits<int32_t>::max();
  records.push_back(extremes);
  // Empty slots between players, texts emptied, a player gone, two moved.
  auto gaps = std::make_shared<ServerReply>(*plain);
  gaps->players[1] = nullptr;
  std::swap(gaps->players[2], gaps->players[3]);
  gaps->players.emplace_back();
  gaps->hostName.clear();
  gaps->gameVer.clear();
  records.push_back(gaps);
  // Another map, a new player with a name of a byte above 127, a team of
  // his own.
  auto changed = std::make_shared<ServerReply>(*gaps);
  changed->mapName = "Another map";
  PlayerSlot newcomer;
  newcomer.name = "\xe9t\xe9 newcomer with a long name";
  newcomer.team = "Kabuto";
  changed->players.emplace_back(std::move(newcomer));
  records.push_back(changed);
  // No players at all, then the plain reply again.
  auto empty = std::make_shared<ServerReply>(*changed);
  empty->players.clear();
  records.push_back(empty);
  records.push_back(std::make_shared<ServerReply>(*plain));
  return records;
}

TEST(KeptReplyTest, EveryFieldComesOutAsItWentIn) {
  const std::vector<ServerRef> records = unusualReplies();
  WatchHistory history;
  for (const ServerRef& record : records) history.add(record);
  ASSERT_EQ(history.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("reply " + std::to_string(i));
    // Read into a record that held another reply before, as a reader that
    // reuses one record does.
    ServerReply read = *records[(i + 1) % records.size()];
    history.entry(i)->fill(read);
    EXPECT_EQ(read, *records[i]);
    // A record made from the entry alone, too.
    EXPECT_EQ(*KeptReply(*records[i], nullptr).record(), *records[i]);
  }
}

TEST(KeptReplyTest, RepliesThatRepeatTheirTextsHoldEachTextOnce) {
  WatchHistory history;
  history.setMaxBytes(SIZE_MAX);
  history.add(replyOf(16, 0));
  const size_t first = history.bytes();
  constexpr int Replies = 1000;
  for (int i = 1; i < Replies; ++i) history.add(replyOf(16, i));
  // Every entry holds the first one's texts themselves.
  for (size_t i = 1; i < history.size(); ++i) {
    ASSERT_EQ(history.entry(i)->hostName(), history.entry(0)->hostName()) << i;
    ASSERT_EQ(history.entry(i)->names(), history.entry(0)->names()) << i;
  }
  // The texts alone of one reply take more than a later entry does whole.
  size_t texts = LongHost.size();
  const ServerRef sample = replyOf(16, 0);
  for (const OptionalPlayer& slot : sample->players) texts += slot->name.size() + slot->team.size();
  const size_t later = (history.bytes() - first) / (Replies - 1);
  EXPECT_LT(later, texts / 4);
  EXPECT_LT(later, recordBytes(*replyOf(16, 0)) / 4);

  // One player renamed: only his name is new, the others stay shared.
  auto renamed = replyOf(16, Replies);
  renamed->players[5]->name = "Someone else entirely, by a long name";
  history.add(renamed);
  const KeptReply& last = *history.entry(history.size() - 1);
  const KeptReply& before = *history.entry(history.size() - 2);
  for (size_t p = 0; p < 16; ++p) EXPECT_EQ(last.names()[p] == before.names()[p], p != 5) << p;
  EXPECT_EQ(last.hostName(), before.hostName());
}

TEST(KeptReplyTest, TheOldestEntryCountsTheTextsItSharedOnceTheOthersGo) {
  const std::vector<ServerRef> records = unusualReplies();
  for (size_t keep = 1; keep <= records.size(); ++keep) {
    SCOPED_TRACE("kept " + std::to_string(keep));
    WatchHistory history;
    history.setMaxBytes(SIZE_MAX);
    for (const ServerRef& record : records) history.add(record);
    // The same replies appended to a history of their own from the first
    // one kept: it counts the same bytes.
    WatchHistory alone;
    for (size_t i = records.size() - keep; i < records.size(); ++i) alone.add(records[i]);
    const size_t bound = alone.bytes();
    history.setMaxBytes(bound);
    ASSERT_EQ(history.size(), keep);
    EXPECT_EQ(history.bytes(), bound);
  }
}

}  // namespace
