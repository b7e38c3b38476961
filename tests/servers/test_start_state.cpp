#include <gtest/gtest.h>

#include "servers/ServerTable.h"

namespace {

TEST(StartStateTest, AFreshTableIsEmptyWithARedrawPending) {
  ServerTable table;
  {
    const auto guard = table.lock();
    EXPECT_TRUE(table.servers().empty());
    EXPECT_TRUE(table.watches().empty());
  }
  // The first timer tick must draw the empty list.
  EXPECT_TRUE(table.takeRedrawRequest());
}

TEST(StartStateTest, ClearingEmptiesServersAndWatches) {
  ServerTable table;
  auto record = std::make_shared<ServerReply>();
  record->gameName = "giants";
  record->address = 7;
  {
    const auto guard = table.lock();
    table.watches() = {{7, {}}};
  }
  table.publish(record);
  table.clear();
  const auto guard = table.lock();
  EXPECT_TRUE(table.servers().empty());
  EXPECT_TRUE(table.watches().empty());
}

}  // namespace
