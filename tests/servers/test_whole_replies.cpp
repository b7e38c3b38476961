// Whole replies in the table: split replies published once and complete,
// lighter replies keeping what a fuller one said, both roads meeting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReplyArrival.h"
#include "servers/Decode.h"
#include "servers/ServerTable.h"

namespace {

constexpr double Second = 1.0 / SecondsPerDay;
constexpr DateTime Start = 46000.5;
constexpr std::array<uint8_t, 4> Source = {192, 168, 1, 20};

uint32_t sourceAddress() {
  uint32_t a;
  std::memcpy(&a, Source.data(), 4);
  return a;
}

std::string playerKeys(int i, const std::string& name) {
  const std::string n = std::to_string(i);
  return "\\player_" + n + "\\" + name + "\\frags_" + n + "\\" + std::to_string(i + 1) +
         "\\deaths_" + n + "\\2\\ping_" + n + "\\50\\team_" + n + "\\Red";
}

const std::string StatusHead =
    "\\gamename\\giants\\gamever\\1.400\\location\\0\\hostname\\Full House\\hostport\\8912"
    "\\mapname\\WNM_Mecc_L2\\gametype\\Team Deathmatch\\numplayers\\3\\maxplayers\\8"
    "\\gamemode\\openplaying\\timelimit\\30\\fraglimit\\0\\teamfraglimit\\0"
    "\\firstbasecomplete\\1\\teamplay\\1";

class WholeRepliesTest : public ::testing::Test {
 protected:
  void arrive(const std::string& payload) { arriveReply(table, payload, Source); }
  std::vector<ServerRef> servers() const {
    const auto guard = table.lock();
    return table.servers();
  }
  void watchSource() {
    const auto guard = table.lock();
    table.watches() = {{sourceAddress(), {}}};
  }
  std::vector<ServerRef> history() const {
    const auto guard = table.lock();
    return table.watches()[0].history.copy();
  }
  ServerTable table;
};

TEST_F(WholeRepliesTest, ASplitStatusReplyIsOneRecordWithEveryPlayer) {
  // The way the game splits it: Bob's name ends one datagram and his
  // numbers begin the next.
  const std::string bob = playerKeys(1, "Bob");
  const size_t cut = bob.find("\\frags_");
  const std::vector<std::string> parts = {
      StatusHead + playerKeys(0, "Ann") + bob.substr(0, cut) + "\\queryid\\9.1",
      bob.substr(cut) + "\\queryid\\9.2", playerKeys(2, "Cid") + "\\queryid\\9.3\\final\\"};
  watchSource();
  arrive(parts[0]);
  arrive(parts[2]);
  EXPECT_TRUE(servers().empty()) << "nothing is published before the reply is whole";
  arrive(parts[1]);

  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  const ServerReply& s = *all[0];
  EXPECT_EQ(s.hostName, "Full House");
  ASSERT_EQ(s.players.size(), 3u);
  for (const auto& p : s.players) {
    ASSERT_TRUE(p);
    EXPECT_GE(p->frags, 1) << p->name << ": no phantom at a datagram boundary";
    EXPECT_EQ(p->ping, 50) << p->name;
    EXPECT_EQ(p->teamNo, 3) << p->name;
  }
  EXPECT_EQ(s.players[1]->name, "Bob");
  EXPECT_EQ(history().size(), 1u) << "published once";
}

TEST_F(WholeRepliesTest, OneDatagramPerSectionStillNamesTheServer) {
  // Some servers start each section in a datagram of its own.
  arrive("\\gamename\\giants\\gamever\\1.400\\queryid\\4.1");
  arrive("\\hostname\\Sections\\numplayers\\1\\maxplayers\\8\\gamemode\\openplaying\\queryid\\4.2");
  arrive("\\timelimit\\30\\queryid\\4.3");
  arrive(playerKeys(0, "Ann") + "\\queryid\\4.4\\final\\");
  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->hostName, "Sections");
  EXPECT_EQ(all[0]->numPlayers, 1);
  EXPECT_TRUE(all[0]->openPlaying);
  ASSERT_EQ(all[0]->players.size(), 1u);
}

TEST_F(WholeRepliesTest, WhatArrivedIsPublishedAfterASecondOnTheRepliesTimeLine) {
  table.handlePayload(sourceAddress(), 8911, StatusHead + playerKeys(0, "Ann") + "\\queryid\\3.1",
                      Start);
  table.handlePayload(sourceAddress(), 8911, playerKeys(2, "Cid") + "\\queryid\\3.3\\final\\",
                      Start + 0.1 * Second);
  table.expireReplies(Start + 0.9 * Second);
  EXPECT_TRUE(servers().empty());
  table.expireReplies(Start + 1.0 * Second);
  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0]->players.size(), 3u);
  EXPECT_TRUE(all[0]->players[0]);
  EXPECT_FALSE(all[0]->players[1]) << "the lost part's player is simply absent";
  EXPECT_TRUE(all[0]->players[2]);
  EXPECT_EQ(all[0]->received, Start + 0.1 * Second);
  EXPECT_EQ(all[0]->created, Start + 0.1 * Second);
}

TEST_F(WholeRepliesTest, TheEndOfCaptureHandsOnWhatWaits) {
  arrive(StatusHead + "\\queryid\\5.1");
  EXPECT_EQ(table.pendingReplies(), 1u);
  table.flushReplies();
  EXPECT_EQ(table.pendingReplies(), 0u);
  ASSERT_EQ(servers().size(), 1u);
}

TEST_F(WholeRepliesTest, LighterRepliesKeepWhatAFullerOneSaid) {
  watchSource();
  arrive(StatusHead + playerKeys(0, "Ann") + playerKeys(1, "Bob") + "\\queryid\\1.1\\final\\");
  const ServerRef full = servers()[0];
  arrive("\\gamename\\giants\\gamever\\1.400\\location\\0\\queryid\\2.1\\final\\");  // basic only
  arrive(
      "\\hostname\\Renamed\\hostport\\8912\\mapname\\WNM_Mecc_L2\\gametype\\Team Deathmatch"
      "\\numplayers\\2\\maxplayers\\8\\gamemode\\openplaying\\queryid\\3.1\\final\\");  // info only

  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  const ServerReply& s = *all[0];
  EXPECT_EQ(s.hostName, "Renamed");
  EXPECT_EQ(s.gameName, "giants");
  EXPECT_EQ(s.timeLimit, 30);
  ASSERT_EQ(s.players.size(), 2u);
  EXPECT_EQ(s.players[1]->name, "Bob");
  EXPECT_EQ(s.players[1]->teamNo, 3);
  EXPECT_EQ(s.mapKind, 1);
  EXPECT_EQ(s.mapNumber, 2);

  const auto watched = history();
  ASSERT_EQ(watched.size(), 3u);
  EXPECT_EQ(watched[0], full);
  EXPECT_EQ(watched[0]->hostName, "Full House") << "a history keeps its snapshots";
  EXPECT_EQ(watched[1]->hostName, "Full House");
  EXPECT_EQ(watched[1]->players.size(), 2u);
  EXPECT_NE(watched[1], watched[2]);
}

TEST_F(WholeRepliesTest, PlayerKeysOrAStatusReplaceThePlayers) {
  arrive(StatusHead + playerKeys(0, "Ann") + playerKeys(1, "Bob"));
  arrive(playerKeys(0, "Cid"));  // players alone
  ASSERT_EQ(servers()[0]->players.size(), 1u);
  EXPECT_EQ(servers()[0]->players[0]->name, "Cid");
  EXPECT_EQ(servers()[0]->hostName, "Full House");
  arrive(StatusHead);  // everyone left
  EXPECT_TRUE(servers()[0]->players.empty());
}

TEST_F(WholeRepliesTest, ALighterReplyOfAnUnknownOrForeignServerIsDropped) {
  arrive("\\hostname\\Stranger\\numplayers\\3");
  arrive(playerKeys(0, "Ann"));
  EXPECT_TRUE(servers().empty()) << "nothing says these are Giants servers";
  arrive(StatusHead);
  arrive("\\gamename\\quake3\\hostname\\Other");
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_EQ(servers()[0]->gameName, "giants");
  EXPECT_EQ(servers()[0]->hostName, "Full House");
}

TEST_F(WholeRepliesTest, OurQueryAndTheCaptureSeeingItArePublishedOnce) {
  const std::string reply = StatusHead + "\\queryid\\6.1\\final\\";
  table.setBothRoads(true);
  table.handlePayload(sourceAddress(), 8911, reply, Start, 35);               // our socket
  table.handlePayload(sourceAddress(), 8911, reply, Start + 0.002 * Second);  // the capture
  watchSource();
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_EQ(servers()[0]->roundTrip, 35);
  // The next answer of a later round, seen by the capture alone, keeps the
  // measured round trip.
  table.handlePayload(sourceAddress(), 8911, StatusHead + "\\queryid\\7.1\\final\\",
                      Start + 30 * Second);
  EXPECT_EQ(servers()[0]->roundTrip, 35);
  EXPECT_EQ(history().size(), 1u);
}

}  // namespace
