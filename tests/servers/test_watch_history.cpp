#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ReplyArrival.h"
#include "servers/ServerTable.h"
#include "servers/WatchHistory.h"

namespace {

// A record received at `time` with `players` player slots.
ServerRef recordWith(int players, DateTime time) {
  auto record = std::make_shared<ServerReply>(time);
  record->Received = time;
  record->HostName = "A host name longer than a short string";
  for (int p = 0; p < players; ++p) record->Players.emplace_back(PlayerSlot{});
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
  const size_t one = recordBytes(*recordWith(c.players, 0));
  WatchHistory history;
  history.setMaxBytes(c.boundInRecords > 0 ? one * static_cast<size_t>(c.boundInRecords) : one / 2);
  std::vector<ServerRef> appended;
  for (int i = 0; i < c.records; ++i) {
    appended.push_back(recordWith(c.players, 100.0 + i));
    history.push_back(appended.back());
  }
  ASSERT_EQ(history.size(), c.kept);
  EXPECT_EQ(history.appended(), static_cast<uint64_t>(c.records));
  // The newest ones, in their order.
  for (size_t i = 0; i < c.kept; ++i)
    EXPECT_EQ(history[i], appended[appended.size() - c.kept + i]) << i;
  EXPECT_LE(history.bytes(), std::max(history.maxBytes(), one));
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
  for (int i = 0; i < 10; ++i) history.push_back(recordWith(2, 1.0 + i));
  history.setMaxBytes(history.bytes() / 2);
  EXPECT_EQ(history.size(), 5u);
  EXPECT_EQ(history.drops().replies, 5u);
  EXPECT_EQ(history.front()->Received, 6.0);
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
  // About 2 KB each, every one different.
  std::string players;
  for (int p = 0; p < 60; ++p)
    players += "\\player_" + std::to_string(p) + "\\Player number " + std::to_string(p) +
               "\\frags_" + std::to_string(p) + "\\" + std::to_string(p);
  const size_t replies = 3 * WatchHistory::MaxBytes / 4096;
  for (size_t i = 0; i < replies; ++i) {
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
  EXPECT_EQ(history.front()->HostName, "Flood " + std::to_string(history.drops().replies));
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
  std::string players;
  for (int p = 0; p < 60; ++p)
    players += "\\player_" + std::to_string(p) + "\\Player number " + std::to_string(p);
  // Each address alone sends more than the whole budget.
  const size_t replies = 2 * Budget / 1024;
  for (size_t i = 0; i < replies; ++i) {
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

}  // namespace
