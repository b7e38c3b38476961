// The frame handler under failure: an allocation that fails anywhere on the
// road, or a clock that throws, drops the reply, changes nothing that was
// published, and the next frame is handled as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ReplyArrival.h"
#include "servers/Clock.h"
#include "servers/ServerTable.h"

namespace {

// Allocations on this thread count down while armed; the one that reaches
// zero fails, and in persistent mode every one after it fails too.
thread_local long allocationsBeforeFailure = -1;
thread_local bool failPersistently = false;
thread_local bool allocationFailed = false;

void armAllocationFailure(long allocationsBefore, bool persistent) {
  allocationFailed = false;
  failPersistently = persistent;
  allocationsBeforeFailure = allocationsBefore;
}

// Disarms; true when an allocation was made to fail.
bool disarmAllocationFailure() {
  allocationsBeforeFailure = -1;
  failPersistently = false;
  return allocationFailed;
}

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsBeforeFailure == 0 || (failPersistently && allocationFailed)) {
    allocationsBeforeFailure = -1;
    allocationFailed = true;
    throw std::bad_alloc();
  }
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// The pair of the operator new above; GCC cannot see that and would warn of
// free() on memory from new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr std::array<uint8_t, 4> Watched = {5, 5, 5, 5};

uint32_t addressOf(std::array<uint8_t, 4> bytes) {
  uint32_t a;
  std::memcpy(&a, bytes.data(), 4);
  return a;
}

ServerRef recordAt(std::array<uint8_t, 4> bytes, const char* hostName) {
  auto r = std::make_shared<ServerReply>();
  r->address = addressOf(bytes);
  r->gameName = "giants";
  r->hostName = hostName;
  return r;
}

void arrive(ServerTable& table, const std::string& payload) {
  arriveReply(table, payload, Watched);
}

// Long texts and several players, so that the road allocates at many points.
std::string reply(const std::string& hostName) {
  return "\\gamename\\giants\\hostname\\" + hostName +
         "\\mapname\\Mecc v. Mecc II (Small)\\gametype\\Team Deathmatch"
         "\\numplayers\\2\\player_0\\[Server]\\team_0\\???"
         "\\player_1\\A player with a long name\\team_1\\Blue"
         "\\player_2\\Another long player name\\team_2\\Green";
}

struct FaultCase {
  const char* what;
  bool addressKnown;  // the watched address already has an entry in the table
  bool persistent;    // every allocation after the first failure fails too
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class AllocationFailureTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  // A table and histories that are full to capacity, so that publishing
  // must allocate in both.
  void prepare() {
    table.clear();
    table.takeRedrawRequest();
    const auto guard = table.lock();
    if (GetParam().addressKnown)
      table.setServers(
          {recordAt({1, 1, 1, 1}, "One"), recordAt(Watched, "Old"), recordAt({2, 2, 2, 2}, "Two")});
    else
      table.setServers({recordAt({1, 1, 1, 1}, "One"), recordAt({2, 2, 2, 2}, "Two")});
    const std::vector<ServerRef>& servers = table.servers();
    table.watches() = {{addressOf({9, 9, 9, 9}), {}}, {addressOf(Watched), {}}};
    if (GetParam().addressKnown) table.watches()[1].history = {servers[1]};
    table.watches()[1].history.shrinkToFit();
  }

  ServerTable table;
};

TEST_P(AllocationFailureTest, DropsTheReplyAndCaptureGoesOn) {
  const FaultCase& c = GetParam();
  const size_t index = c.addressKnown ? 1 : 2;
  const auto frame = reply("A host name longer than any short string");
  const auto next = reply("The next reply, which must get through");
  long failurePoints = 0;
  bool completed = false;
  for (long n = 0; n < 1000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    prepare();
    const auto& servers = table.servers();
    const auto& watches = table.watches();
    const std::vector<ServerRef> serversBefore = servers;
    const std::vector<Watch> watchesBefore = watches;
    ASSERT_EQ(servers.capacity(), servers.size());

    armAllocationFailure(n, c.persistent);
    arrive(table, frame);
    const bool failed = disarmAllocationFailure();
    {
      const auto guard = table.lock();
      if (failed) {
        // Dropped whole: not in the table, not in a history, no redraw.
        EXPECT_EQ(servers, serversBefore);
        EXPECT_EQ(watches, watchesBefore);
        EXPECT_FALSE(table.takeRedrawRequest());
      } else {
        ASSERT_EQ(servers.size(), 3u);
        EXPECT_EQ(servers[index]->hostName, "A host name longer than any short string");
        ASSERT_EQ(watches[1].history.size(), watchesBefore[1].history.size() + 1);
        EXPECT_EQ(watches[1].history.back(), servers[index]);
        EXPECT_TRUE(table.takeRedrawRequest());
      }
    }

    arrive(table, next);
    {
      const auto guard = table.lock();
      ASSERT_EQ(servers.size(), 3u);
      EXPECT_EQ(servers[index]->hostName, "The next reply, which must get through");
      EXPECT_EQ(servers[index]->players.size(), 3u);
      EXPECT_EQ(watches[1].history.back(), servers[index]);
      EXPECT_TRUE(watches[0].history.empty());
    }
    if (!failed) {
      completed = true;
      break;
    }
    ++failurePoints;
  }
  // The sweep ends with the first run that no failure reached, so every
  // allocation of the road failed once, those of publishing included.
  EXPECT_TRUE(completed);
  EXPECT_GE(failurePoints, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllocationFailureTest,
    ::testing::Values(FaultCase{"a reply for a known address, one failure", true, false},
                      FaultCase{"a reply for a new address, one failure", false, false},
                      FaultCase{"a reply for a known address, out of memory", true, true},
                      FaultCase{"a reply for a new address, out of memory", false, true}));

TEST(FrameHandlerFaultTest, AFailingClockDropsTheReply) {
  ServerTable table;
  table.takeRedrawRequest();
  setClock([]() -> DateTime { throw std::runtime_error("clock failed"); });
  arrive(table, reply("Dropped"));
  setClock({});
  {
    const auto guard = table.lock();
    EXPECT_TRUE(table.servers().empty());
    EXPECT_FALSE(table.takeRedrawRequest());
  }
  arrive(table, reply("Published"));
  {
    const auto guard = table.lock();
    ASSERT_EQ(table.servers().size(), 1u);
    EXPECT_EQ(table.servers()[0]->hostName, "Published");
  }
}

}  // namespace
