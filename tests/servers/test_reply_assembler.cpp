#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servers/Decode.h"
#include "servers/ReplyAssembler.h"
#include "servers/ReplyMerge.h"

namespace {

constexpr double Second = 1.0 / SecondsPerDay;
constexpr DateTime Start = 46000.5;

// Parts of one reply, as a server splits it: queryid N.M on each, final
// after the last one.
std::vector<std::string> splitReply(uint32_t id, const std::vector<std::string>& bodies) {
  std::vector<std::string> parts;
  for (size_t m = 1; m <= bodies.size(); ++m) {
    std::string text = bodies[m - 1] + "\\queryid\\" + std::to_string(id) + "." + std::to_string(m);
    if (m == bodies.size()) text += "\\final\\";
    parts.push_back(text);
  }
  return parts;
}

const std::vector<std::string> ThreeParts =
    splitReply(7, {"\\gamename\\giants\\hostname\\Split\\numplayers\\2\\player_0\\Ann\\frags_0\\5",
                   "\\deaths_0\\1\\ping_0\\30\\team_0\\Blue\\player_1\\Bob",
                   "\\frags_1\\2\\deaths_1\\3\\ping_1\\44\\team_1\\Red"});

// A reply handed on, its text kept beyond the sink's call.
struct KeptReply {
  uint32_t address;
  uint16_t port;
  std::string text;
  DateTime time;
  int32_t roundTrip;
  bool complete;
};

struct Collected {
  std::vector<KeptReply> replies;
  ReplyAssembler assembler{[this](ArrivedReply&& r) {
    replies.push_back({r.address, r.port, std::string(r.text), r.time, r.roundTrip, r.complete});
  }};
};

std::string joined(const std::vector<std::string>& parts, const std::vector<int>& order) {
  std::string text;
  for (int m : order) text += parts[m - 1];
  return text;
}

struct DeliveryCase {
  const char* name;
  std::vector<int> arrivals;   // part numbers, one arrival every 10 ms
  bool publishedAtOnce;        // before the wait is over
  std::vector<int> published;  // the parts in the text handed on
};

class DeliveryOrderTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryOrderTest, HandsOnOneReplyInPartOrder) {
  const DeliveryCase& c = GetParam();
  Collected out;
  DateTime t = Start;
  for (int m : c.arrivals) {
    out.assembler.add(0x0100007f, 8911, ThreeParts[m - 1], t);
    t += 0.01 * Second;
  }
  EXPECT_EQ(out.replies.size(), c.publishedAtOnce ? 1u : 0u);
  out.assembler.expire(Start + 0.5 * Second);
  EXPECT_EQ(out.replies.size(), c.publishedAtOnce ? 1u : 0u) << "handed on before the wait";
  out.assembler.expire(Start + 1.0 * Second);
  ASSERT_EQ(out.replies.size(), 1u);
  EXPECT_EQ(out.replies[0].text, joined(ThreeParts, c.published));
  EXPECT_EQ(out.replies[0].address, 0x0100007fu);
  EXPECT_EQ(out.replies[0].port, 8911);
  EXPECT_EQ(out.assembler.pending(), 0u);
  // Nothing more comes of it, not even at the end.
  out.assembler.flush();
  EXPECT_EQ(out.replies.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DeliveryOrderTest,
    ::testing::Values(DeliveryCase{"InOrder", {1, 2, 3}, true, {1, 2, 3}},
                      DeliveryCase{"FinalFirst", {3, 1, 2}, true, {1, 2, 3}},
                      DeliveryCase{"Reversed", {3, 2, 1}, true, {1, 2, 3}},
                      DeliveryCase{"MiddleLost", {1, 3}, false, {1, 3}},
                      DeliveryCase{"FirstLost", {2, 3}, false, {2, 3}},
                      DeliveryCase{"FinalLost", {1, 2}, false, {1, 2}},
                      DeliveryCase{"Duplicates", {1, 1, 2, 3, 2, 3, 1}, true, {1, 2, 3}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReplyAssemblerTest, InterleavedQueriesOfOneServerStayApart) {
  const auto a = splitReply(1, {"\\gamename\\giants\\hostname\\A", "\\player_0\\Ann"});
  const auto b = splitReply(2, {"\\gamename\\giants\\hostname\\B", "\\player_0\\Bob"});
  Collected out;
  out.assembler.add(1, 8911, a[0], Start);
  out.assembler.add(1, 8911, b[0], Start);
  out.assembler.add(1, 8911, b[1], Start);
  out.assembler.add(1, 8911, a[1], Start);
  ASSERT_EQ(out.replies.size(), 2u);
  EXPECT_EQ(out.replies[0].text, b[0] + b[1]);
  EXPECT_EQ(out.replies[1].text, a[0] + a[1]);
}

TEST(ReplyAssemblerTest, SameQueryIdFromAnotherPortOrAddressIsAnotherReply) {
  Collected out;
  out.assembler.add(1, 8911, ThreeParts[0], Start);
  out.assembler.add(1, 8912, ThreeParts[1], Start);
  out.assembler.add(2, 8911, ThreeParts[2], Start);
  EXPECT_TRUE(out.replies.empty());
  EXPECT_EQ(out.assembler.pending(), 3u);
  out.assembler.flush();
  EXPECT_EQ(out.replies.size(), 3u);
}

TEST(ReplyAssemblerTest, SinglePacketRepliesAreHandedOnAtOnceUnchanged) {
  const std::vector<std::string> texts = {
      "\\gamename\\giants\\hostname\\NoId",         // no query id
      "\\gamename\\giants\\queryid\\3.1\\final\\",  // whole in one
      "\\final\\\\queryid\\4.1\\gamename\\giants",  // final before the id
      "\\gamename\\giants\\queryid\\x.2",           // an id that is no id
      "\\gamename\\giants\\queryid\\5.65",          // a part number beyond reason
      "no backslash \\queryid\\6.2",                // the decoder reads nothing
  };
  Collected out;
  for (const auto& text : texts) out.assembler.add(9, 8911, text, Start);
  ASSERT_EQ(out.replies.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(out.replies[i].text, texts[i]);
  EXPECT_EQ(out.assembler.pending(), 0u);
}

TEST(ReplyAssemblerTest, WaitIsMeasuredOnTheTimeLineOfTheDatagrams) {
  // A replay: the second reply's datagram, 1 s later in frame time, hands
  // on the first reply's incomplete parts before itself.
  Collected out;
  out.assembler.add(1, 8911, ThreeParts[0], Start);
  out.assembler.add(2, 8911, "\\gamename\\giants\\hostname\\Later", Start + 1.0 * Second);
  ASSERT_EQ(out.replies.size(), 2u);
  EXPECT_EQ(out.replies[0].text, ThreeParts[0]);
  EXPECT_EQ(out.replies[0].address, 1u);
  EXPECT_EQ(out.replies[1].address, 2u);
}

// The wait hands on what came, marked incomplete; a part that comes up to
// five seconds after the wait is merged in and the reply handed on again.
// Later, or a copy of a part that came in time, it starts nothing: a
// fragment of its own would put half the players in place of the whole list.
TEST(ReplyAssemblerTest, ALatePartIsMergedInUpToFiveSecondsAfterTheWait) {
  const struct {
    const char* what;
    int part;                // the part that comes after the wait
    double seconds;          // when, from the first part
    std::vector<int> again;  // the parts handed on again; none: nothing more
  } cases[] = {
      {"the final part half a second late", 3, 1.5, {1, 2, 3}},
      {"the final part two seconds late", 3, 3.0, {1, 2, 3}},
      {"at the end of the five seconds", 3, 6.0, {1, 2, 3}},
      {"after them", 3, 6.1, {}},
      {"a copy of a part that came in time", 2, 2.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collected out;
    out.assembler.add(1, 8911, ThreeParts[0], Start, 30);
    out.assembler.add(1, 8911, ThreeParts[1], Start);
    out.assembler.expire(Start + 1.0 * Second);
    ASSERT_EQ(out.replies.size(), 1u);
    EXPECT_FALSE(out.replies[0].complete);
    EXPECT_EQ(out.replies[0].text, joined(ThreeParts, {1, 2}));
    out.assembler.add(1, 8911, ThreeParts[c.part - 1], Start + c.seconds * Second);
    out.assembler.flush();
    ASSERT_EQ(out.replies.size(), c.again.empty() ? 1u : 2u);
    if (c.again.empty()) continue;
    EXPECT_TRUE(out.replies[1].complete);
    EXPECT_EQ(out.replies[1].text, joined(ThreeParts, c.again));
    EXPECT_EQ(out.replies[1].roundTrip, 30);
    // Once whole, a copy of the late part starts nothing either.
    out.assembler.add(1, 8911, ThreeParts[c.part - 1], Start + (c.seconds + 0.1) * Second);
    out.assembler.flush();
    EXPECT_EQ(out.replies.size(), 2u);
  }
}

// With two parts lost, each late one comes in as it arrives: the reply is
// handed on again each time, whole at the last.
TEST(ReplyAssemblerTest, EachLatePartHandsTheReplyOnAgain) {
  Collected out;
  out.assembler.add(1, 8911, ThreeParts[1], Start);
  out.assembler.expire(Start + 1.0 * Second);
  out.assembler.add(1, 8911, ThreeParts[2], Start + 2.0 * Second);
  out.assembler.add(1, 8911, ThreeParts[0], Start + 3.0 * Second);
  ASSERT_EQ(out.replies.size(), 3u);
  EXPECT_EQ(out.replies[1].text, joined(ThreeParts, {2, 3}));
  EXPECT_FALSE(out.replies[1].complete);
  EXPECT_EQ(out.replies[2].text, joined(ThreeParts, {1, 2, 3}));
  EXPECT_TRUE(out.replies[2].complete);
}

// Query ids are numbers: written differently, the same id is one reply; a
// ten-digit id or a negative one (a wrapped counter) is an id like any other.
TEST(ReplyAssemblerTest, QueryIdsCompareAsTheNumbersTheyAre) {
  const struct {
    const char* what;
    const char* first;
    const char* second;
    size_t replies;  // handed on at once
  } cases[] = {
      {"a sign and leading zeros", "+7.1", "007.2", 1},
      {"ten digits", "4294967297.1", "4294967297.2", 1},
      {"negative", "-2147483648.1", "-2147483648.2", 1},
      {"beyond 32 bits is not the id wrapped", "4294967297.1", "1.2", 0},
      {"minus zero is zero", "-0.1", "0.2", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collected out;
    out.assembler.add(1, 8911, std::string("\\gamename\\giants\\queryid\\") + c.first, Start);
    out.assembler.add(1, 8911, std::string("\\player_0\\Ann\\queryid\\") + c.second + "\\final\\",
                      Start);
    ASSERT_EQ(out.replies.size(), c.replies);
    for (const KeptReply& reply : out.replies) EXPECT_TRUE(reply.complete);
  }
}

TEST(ReplyAssemblerTest, RepeatsFromTheSecondRoadAreDroppedOnlyWhenAsked) {
  const std::string single = "\\gamename\\giants\\hostname\\Twice\\queryid\\8.1\\final\\";
  Collected out;
  out.assembler.add(1, 8911, single, Start);
  out.assembler.add(1, 8911, single, Start + 0.01 * Second);
  EXPECT_EQ(out.replies.size(), 2u) << "a capture alone keeps every reply";

  out.assembler.setDropRepeats(true);
  out.replies.clear();
  out.assembler.add(1, 8911, single, Start, 12);
  out.assembler.add(1, 8911, single, Start + 0.01 * Second);  // the capture's copy
  out.assembler.add(2, 8911, single, Start + 0.01 * Second);  // another server
  out.assembler.add(1, 8911, single, Start + 1.5 * Second);   // asked again later
  ASSERT_EQ(out.replies.size(), 3u);
  EXPECT_EQ(out.replies[0].roundTrip, 12);
  EXPECT_EQ(out.replies[1].address, 2u);
}

TEST(ReplyAssemblerTest, JoinedReplyLosesNoPlayerAtAPartBoundary) {
  // Bob's name is in the second part, his numbers in the third; Ann's
  // frags in the first and the rest in the second.
  Collected out;
  for (int m : {2, 3, 1}) out.assembler.add(1, 8911, ThreeParts[m - 1], Start, 20 + m);
  ASSERT_EQ(out.replies.size(), 1u);
  EXPECT_EQ(out.replies[0].roundTrip, 21) << "the earliest answer counts";
  ServerReply record;
  const ReplySections sections = decodeReply(out.replies[0].text, record);
  EXPECT_EQ(sections, BasicSection | InfoSection | PlayersSection);
  ASSERT_EQ(record.players.size(), 2u);
  for (const auto& p : record.players) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->name.empty());
    EXPECT_GE(p->frags, 0) << p->name;
    EXPECT_GE(p->deaths, 0) << p->name;
    EXPECT_GE(p->ping, 0) << p->name;
    EXPECT_FALSE(p->team.empty()) << p->name;
  }
  EXPECT_EQ(record.players[1]->name, "Bob");
  EXPECT_EQ(record.players[1]->ping, 44);
}

TEST(ReplyAssemblerTest, ATrailingBackslashBeforeTheNextPartDoesNotEndTheReply) {
  const std::vector<std::string> parts = {"\\gamename\\giants\\queryid\\2.1\\",
                                          "\\hostname\\Kept\\queryid\\2.2\\final\\"};
  Collected out;
  out.assembler.add(1, 8911, parts[0], Start);
  out.assembler.add(1, 8911, parts[1], Start);
  ASSERT_EQ(out.replies.size(), 1u);
  ServerReply record;
  decodeReply(out.replies[0].text, record);
  EXPECT_EQ(record.hostName, "Kept");
}

TEST(ReplyAssemblerTest, TooManyWaitingRepliesHandOnTheOldest) {
  Collected out;
  for (uint32_t i = 0; i <= ReplyAssembler::MaxPending; ++i)
    out.assembler.add(i, 8911, ThreeParts[0], Start + i * 1e-6 * Second);
  ASSERT_EQ(out.replies.size(), 1u);
  EXPECT_EQ(out.replies[0].address, 0u);
  EXPECT_EQ(out.assembler.pending(), ReplyAssembler::MaxPending);
}

struct PartInfoCase {
  const char* text;
  bool hasId;
  int64_t id;
  uint32_t part;
  bool final;
};

TEST(ReplyPartInfoTest, ReadsQueryIdAndFinal) {
  const PartInfoCase cases[] = {
      {"\\gamename\\giants", false, 0, 1, false},
      {"\\queryid\\12.3", true, 12, 3, false},
      {"\\a\\b\\queryid\\12.3\\final\\", true, 12, 3, true},
      {"\\queryid\\5", true, 5, 1, false},
      {"\\queryid\\5.0", false, 0, 1, false},
      {"\\queryid\\-1.2", true, -1, 2, false},
      {"\\queryid\\+12.3", true, 12, 3, false},
      {"\\queryid\\0012.3", true, 12, 3, false},
      {"\\queryid\\4294967296.1", true, 4294967296, 1, false},
      {"\\queryid\\9223372036854775807.2", true, INT64_MAX, 2, false},
      {"\\queryid\\-9223372036854775808.2", true, INT64_MIN, 2, false},
      {"\\queryid\\00000000000000000000000000042.2", true, 42, 2, false},
      {"\\queryid\\9223372036854775808.2", false, 0, 1, false},
      {"\\queryid\\-9223372036854775809.2", false, 0, 1, false},
      {"\\queryid\\99999999999999999999.2", false, 0, 1, false},
      {"\\queryid\\+-1.2", false, 0, 1, false},
      {"\\queryid\\--1.2", false, 0, 1, false},
      {"\\queryid\\+.2", false, 0, 1, false},
      {"\\queryid\\-", false, 0, 1, false},
      {"\\queryid\\ 1.2", false, 0, 1, false},
      {"\\queryid\\0x1F.2", false, 0, 1, false},
      {"\\queryid\\1.-2", false, 0, 1, false},
      {"\\queryid\\1.2x", false, 0, 1, false},
      {"\\a\\b\\\\queryid\\1.2", false, 0, 1, false},  // the decoder stops before it
  };
  for (const auto& c : cases) {
    const ReplyPartInfo info = replyPartInfo(c.text);
    EXPECT_EQ(info.hasQueryId, c.hasId) << c.text;
    if (c.hasId) {
      EXPECT_EQ(info.queryId, c.id) << c.text;
      EXPECT_EQ(info.part, c.part) << c.text;
    }
    EXPECT_EQ(info.isFinal, c.final) << c.text;
  }
}

// Section merge.

ServerRef decoded(const std::string& text, ReplySections& sections, int32_t roundTrip = -1) {
  auto r = std::make_shared<ServerReply>();
  sections = decodeReply(text, *r);
  r->roundTrip = roundTrip;
  return r;
}

const std::string FullStatus =
    "\\gamename\\giants\\gamever\\1.400\\location\\0\\hostname\\Full\\hostport\\8912"
    "\\mapname\\WNM_Mecc_L2\\gametype\\Team Deathmatch\\numplayers\\2\\maxplayers\\8"
    "\\gamemode\\openplaying\\timelimit\\30\\fraglimit\\10\\teamfraglimit\\50"
    "\\firstbasecomplete\\1\\teamplay\\1\\player_0\\Ann\\frags_0\\3\\team_0\\Blue"
    "\\player_1\\Bob\\frags_1\\4\\team_1\\Red";

TEST(ReplyMergeTest, ALighterReplyUpdatesOnlyItsSections) {
  ReplySections s;
  const ServerRef current = decoded(FullStatus, s, 40);
  ASSERT_EQ(s, AllSections);

  struct Case {
    const char* text;
    ReplySections sections;
    const char* hostName;
    int32_t numPlayers, timeLimit;
    const char* gameVer;
    size_t players;
  };
  const Case cases[] = {
      {"\\gamename\\giants\\gamever\\1.500\\location\\0", BasicSection, "Full", 2, 30, "1.500", 2},
      {"\\hostname\\Renamed\\numplayers\\1\\maxplayers\\8", InfoSection, "Renamed", 1, 30, "1.400",
       2},
      {"\\timelimit\\60\\teamplay\\0", RulesSection, "Full", 2, 60, "1.400", 2},
      {"\\player_0\\Cid", PlayersSection, "Full", 2, 30, "1.400", 1},
      {"\\gamename\\giants\\hostname\\Empty\\numplayers\\0\\timelimit\\5", StatusSections, "Empty",
       0, 5, "", 0},
  };
  for (const Case& c : cases) {
    const ServerRef reply = decoded(c.text, s);
    EXPECT_EQ(s, c.sections) << c.text;
    const ServerRef merged = mergeReply(current.get(), reply, s);
    EXPECT_NE(merged, current) << "a new record is published";
    EXPECT_EQ(merged->hostName, c.hostName) << c.text;
    EXPECT_EQ(merged->numPlayers, c.numPlayers) << c.text;
    EXPECT_EQ(merged->timeLimit, c.timeLimit) << c.text;
    EXPECT_EQ(merged->gameVer, c.gameVer) << c.text;
    EXPECT_EQ(merged->players.size(), c.players) << c.text;
    EXPECT_EQ(merged->roundTrip, 40) << "the last measured round trip stands";
  }
  // The record that histories hold is untouched.
  EXPECT_EQ(current->hostName, "Full");
  EXPECT_EQ(current->players.size(), 2u);
  EXPECT_EQ(current->players[1]->name, "Bob");
}

TEST(ReplyMergeTest, KeptPlayersAreCopiesNotShared) {
  ReplySections s;
  const ServerRef current = decoded(FullStatus, s);
  const ServerRef reply = decoded("\\hostname\\X", s, 15);
  const ServerRef merged = mergeReply(current.get(), reply, s);
  ASSERT_EQ(merged->players.size(), 2u);
  EXPECT_NE(merged->players[0].get(), current->players[0].get());
  EXPECT_EQ(merged->players[0]->name, "Ann");
  EXPECT_EQ(merged->players[0]->frags, 3);
  EXPECT_EQ(merged->roundTrip, 15);
}

TEST(ReplyMergeTest, AListedRecordStaysMarkedUntilAReplyGivesTheInfo) {
  ReplySections s;
  const ServerRef listed = decoded("\\gamename\\giants\\hostname\\FromList", s);
  listed->listed = true;
  const ServerRef basic = decoded("\\gamename\\giants\\gamever\\1.400", s);
  const ServerRef stillListed = mergeReply(listed.get(), basic, s);
  EXPECT_TRUE(stillListed->listed);  // the player limit is still unknown
  EXPECT_EQ(stillListed->hostName, "FromList");
  const ServerRef info = decoded("\\hostname\\Answered\\maxplayers\\8", s);
  EXPECT_FALSE(mergeReply(stillListed.get(), info, s)->listed);
  const ServerRef status = decoded(FullStatus, s);
  EXPECT_FALSE(mergeReply(listed.get(), status, s)->listed);
}

TEST(ReplyMergeTest, ARoundTripStandsForCopiesOfRepliesButNotForTheList) {
  ReplySections s;
  const ServerRef asked = decoded(FullStatus, s, 40);
  const ServerRef heard = decoded(FullStatus, s);
  EXPECT_EQ(mergeReply(asked.get(), heard, s)->roundTrip, 40);
  const ServerRef listed = decoded(FullStatus, s);
  listed->listed = true;
  EXPECT_EQ(mergeReply(asked.get(), listed, AllSections)->roundTrip, -1)
      << "a band from the list shows no round trip";
}

TEST(ReplyMergeTest, WithoutACurrentRecordTheReplyStandsAsItIs) {
  ReplySections s;
  const ServerRef reply = decoded("\\hostname\\Alone", s);
  EXPECT_EQ(mergeReply(nullptr, reply, s), reply);
  EXPECT_TRUE(reply->gameName.empty());
}

}  // namespace
