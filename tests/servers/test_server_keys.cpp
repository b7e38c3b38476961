// Which entry a reply takes: servers are told apart by host and query
// port, and a community list entry by its game port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReplyArrival.h"
#include "servers/ServerTable.h"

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
