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
      bob.substr(cut) + "\\queryid\\9.2",
      playerKeys(2, "Cid") + "\\queryid\\9.3\\final\\"};
  watchSource();
  arrive(parts[0]);
  arrive(parts[2]);
  EXPECT_TRUE(servers().empty()) << "nothing is published before the reply is whole";
  arrive(parts[1]);

  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  const ServerReply& s = *all[0];
  EXPECT_EQ(s.HostName, "Full House");
  ASSERT_EQ(s.Players.size(), 3u);
  for (const auto& p : s.Players) {
    ASSERT_TRUE(p);
    EXPECT_GE(p->Frags, 1) << p->Name << ": no phantom at a datagram boundary";
    EXPECT_EQ(p->Ping, 50) << p->Name;
    EXPECT_EQ(p->TeamNo, 3) << p->Name;
  }
  EXPECT_EQ(s.Players[1]->Name, "Bob");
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
  EXPECT_EQ(all[0]->HostName, "Sections");
  EXPECT_EQ(all[0]->NumPlayers, 1);
  EXPECT_TRUE(all[0]->OpenPlaying);
  ASSERT_EQ(all[0]->Players.size(), 1u);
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
  ASSERT_EQ(all[0]->Players.size(), 3u);
  EXPECT_TRUE(all[0]->Players[0]);
  EXPECT_FALSE(all[0]->Players[1]) << "the lost part's player is simply absent";
  EXPECT_TRUE(all[0]->Players[2]);
  EXPECT_EQ(all[0]->Received, Start + 0.1 * Second);
  EXPECT_EQ(all[0]->Created, Start + 0.1 * Second);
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
  arrive("\\hostname\\Renamed\\hostport\\8912\\mapname\\WNM_Mecc_L2\\gametype\\Team Deathmatch"
         "\\numplayers\\2\\maxplayers\\8\\gamemode\\openplaying\\queryid\\3.1\\final\\");  // info only

  const auto all = servers();
  ASSERT_EQ(all.size(), 1u);
  const ServerReply& s = *all[0];
  EXPECT_EQ(s.HostName, "Renamed");
  EXPECT_EQ(s.GameName, "giants");
  EXPECT_EQ(s.TimeLimit, 30);
  ASSERT_EQ(s.Players.size(), 2u);
  EXPECT_EQ(s.Players[1]->Name, "Bob");
  EXPECT_EQ(s.Players[1]->TeamNo, 3);
  EXPECT_EQ(s.MapKind, 1);
  EXPECT_EQ(s.MapNumber, 2);

  const auto watched = history();
  ASSERT_EQ(watched.size(), 3u);
  EXPECT_EQ(watched[0], full);
  EXPECT_EQ(watched[0]->HostName, "Full House") << "a history keeps its snapshots";
  EXPECT_EQ(watched[1]->HostName, "Full House");
  EXPECT_EQ(watched[1]->Players.size(), 2u);
  EXPECT_NE(watched[1], watched[2]);
}

TEST_F(WholeRepliesTest, PlayerKeysOrAStatusReplaceThePlayers) {
  arrive(StatusHead + playerKeys(0, "Ann") + playerKeys(1, "Bob"));
  arrive(playerKeys(0, "Cid"));  // players alone
  ASSERT_EQ(servers()[0]->Players.size(), 1u);
  EXPECT_EQ(servers()[0]->Players[0]->Name, "Cid");
  EXPECT_EQ(servers()[0]->HostName, "Full House");
  arrive(StatusHead);  // everyone left
  EXPECT_TRUE(servers()[0]->Players.empty());
}

TEST_F(WholeRepliesTest, ALighterReplyOfAnUnknownOrForeignServerIsDropped) {
  arrive("\\hostname\\Stranger\\numplayers\\3");
  arrive(playerKeys(0, "Ann"));
  EXPECT_TRUE(servers().empty()) << "nothing says these are Giants servers";
  arrive(StatusHead);
  arrive("\\gamename\\quake3\\hostname\\Other");
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_EQ(servers()[0]->GameName, "giants");
  EXPECT_EQ(servers()[0]->HostName, "Full House");
}

TEST_F(WholeRepliesTest, OurQueryAndTheCaptureSeeingItArePublishedOnce) {
  const std::string reply = StatusHead + "\\queryid\\6.1\\final\\";
  table.setBothRoads(true);
  table.handlePayload(sourceAddress(), 8911, reply, Start, 35);  // our socket
  table.handlePayload(sourceAddress(), 8911, reply, Start + 0.002 * Second);  // the capture
  watchSource();
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_EQ(servers()[0]->RoundTrip, 35);
  // The next answer of a later round, seen by the capture alone, keeps the
  // measured round trip.
  table.handlePayload(sourceAddress(), 8911, StatusHead + "\\queryid\\7.1\\final\\",
                      Start + 30 * Second);
  EXPECT_EQ(servers()[0]->RoundTrip, 35);
  EXPECT_EQ(history().size(), 1u);
}

}  // namespace
