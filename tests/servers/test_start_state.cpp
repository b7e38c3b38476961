#include <gtest/gtest.h>

#include <cstddef>

#include "servers/ServerTable.h"

namespace {

// Taken during static initialisation, before main and before any test can
// change them. The table's globals are constant-initialised (constinit), so
// they already hold the values the program starts with.
struct StartState {
  bool listDirty;
  size_t servers;
  size_t watchAddresses;
  size_t watchHistory;
};

const StartState startState{ListDirty.load(), Servers.size(), WatchAddresses.size(),
                             WatchHistory.size()};

TEST(StartStateTest, TheServerTablesStartEmptyWithARedrawPending) {
  // The first timer tick must draw the empty list.
  EXPECT_TRUE(startState.listDirty);
  EXPECT_EQ(startState.servers, 0u);
  EXPECT_EQ(startState.watchAddresses, 0u);
  EXPECT_EQ(startState.watchHistory, 0u);
}

}  // namespace
