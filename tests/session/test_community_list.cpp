#include <gtest/gtest.h>

#include <QFile>

#include "servers/ServerTable.h"
#include "session/CommunityList.h"
#include "session/Counts.h"

namespace {

std::vector<ListedServer> threeServers() {
  QFile file(QStringLiteral(VANTOREL_TEST_DATA "/master/three_servers.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  MasterListAnswer answer = parseMasterList(file.readAll());
  EXPECT_EQ(answer.servers.size(), 3u);
  return std::move(answer.servers);
}

TEST(CommunityListTest, ListedServersAreAskedOnTheQueryPortEachOnce) {
  std::vector<ListedServer> servers = threeServers();
  servers.push_back(servers[0]);  // listed twice, on another game port
  servers.back().port = 19712;
  const std::vector<QueryTarget> targets = listedTargets(servers);
  ASSERT_EQ(targets.size(), 3u);
  for (const QueryTarget& target : targets) EXPECT_EQ(target.port, DefaultQueryPort);
  EXPECT_EQ(targets[0].host, addressToText(servers[0].address));
  EXPECT_EQ(targets[2].host, addressToText(servers[2].address));

  // Joined to the user's own list: theirs first, a server named by both once.
  const std::vector<QueryTarget> own = {{"giants.example.org", 8911}, targets[1]};
  const std::vector<QueryTarget> joined = joinTargets(own, targets);
  EXPECT_EQ(joined, (std::vector<QueryTarget>{own[0], own[1], targets[0], targets[2]}));
  EXPECT_EQ(joinTargets(own, {}), own);
}

// A fresh reply stays in the table over the list's data; a server that only
// the list knows, or whose reply has gone stale, is shown from the list.
TEST(CommunityListTest, AFreshReplyOutranksTheListAndAStaleOneGivesWay) {
  const std::vector<ListedServer> servers = threeServers();
  const DateTime now = 46000.5;
  ServerTable table;
  const auto answer = [&](const ListedServer& server, DateTime at) {
    auto reply = std::make_shared<ServerReply>();
    reply->address = server.address;
    reply->hostPort = server.port;  // the game port the list gives
    reply->gameName = "giants";
    reply->hostName = "From its reply";
    reply->created = reply->received = at;
    table.publish(reply);
  };
  answer(servers[0], now - 10.0 / SecondsPerDay);
  answer(servers[1], now - 1.0);  // a day old
  EXPECT_EQ(publishListedServers(table, servers, now), 2u);
  const auto guard = table.lock();
  ASSERT_EQ(table.servers().size(), 3u);
  const ServerRef first = table.find(servers[0].address);
  EXPECT_FALSE(first->listed);
  EXPECT_EQ(first->hostName, "From its reply");
  const ServerRef second = table.find(servers[1].address);
  EXPECT_TRUE(second->listed);
  EXPECT_EQ(second->hostName, servers[1].sessionName);
  EXPECT_TRUE(table.find(servers[2].address)->listed);
}

// An empty list tells how to fill it, the community's list among the ways:
// its option on the command line and its tick in the options.
TEST(CommunityListTest, TheEmptyListNamesTheCommunityList) {
  TrafficCounts nothing;
  TrafficCounts otherGames;
  otherGames.queryPortReplies = 4;
  for (const auto& [counts, frames] :
       {std::pair{nothing, uint64_t{0}}, std::pair{otherGames, uint64_t{120}}}) {
    const std::string text = nothingSeenText(counts, {frames, 0}, "eth0");
    EXPECT_NE(text.find("--master"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Ask the community server list\" in Options"), std::string::npos) << text;
  }
}

}  // namespace
