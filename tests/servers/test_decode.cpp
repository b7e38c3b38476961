#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RecordPrinting.h"
#include "servers/Decode.h"

namespace {

struct NumberCase {
  std::string text;
  bool numeric;
  int32_t value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

class TextToIntTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToIntTest, ConvertsOnlyWholeNumbers) {
  const NumberCase& c = GetParam();
  int32_t value = 12345;
  EXPECT_EQ(textToInt(c.text, value), c.numeric) << '"' << c.text << '"';
  if (c.numeric) {
    EXPECT_EQ(value, c.value) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    ::testing::Values(
        NumberCase{"12", true, 12}, NumberCase{"  12", true, 12}, NumberCase{"-7", true, -7},
        NumberCase{"+7", true, 7}, NumberCase{"007", true, 7}, NumberCase{"$1F", true, 31},
        NumberCase{"x1f", true, 31}, NumberCase{"X10", true, 16}, NumberCase{"0x10", true, 16},
        NumberCase{"0X10", true, 16}, NumberCase{"0", true, 0},
        NumberCase{"2147483647", true, 2147483647},
        NumberCase{"-2147483648", true, -2147483647 - 1}, NumberCase{"$FFFFFFFF", true, -1},
        NumberCase{"$80000000", true, -2147483647 - 1},
        NumberCase{"$000000001", true, 1},                // leading zeros are not significant
        NumberCase{std::string("12\0xyz", 6), true, 12},  // a zero byte ends the text
        NumberCase{"12abc", false, 0}, NumberCase{"12 ", false, 0}, NumberCase{"", false, 0},
        NumberCase{"   ", false, 0}, NumberCase{"-", false, 0}, NumberCase{"+", false, 0},
        NumberCase{"$", false, 0}, NumberCase{"0x", false, 0}, NumberCase{"-$10", false, 0},
        NumberCase{"\t5", false, 0}, NumberCase{"2147483648", false, 0},
        NumberCase{"-2147483649", false, 0}, NumberCase{"99999999999999999999", false, 0},
        NumberCase{"$100000000", false, 0}, NumberCase{"$1G", false, 0}));

TEST(NextTokenTest, SplitsAtBackslashes) {
  std::string_view rest = "\\key\\value\\";
  EXPECT_EQ(nextToken(rest), "key");
  EXPECT_EQ(rest, "\\value\\");
  EXPECT_EQ(nextToken(rest), "value");
  EXPECT_EQ(rest, "\\");
  EXPECT_EQ(nextToken(rest), "");
  EXPECT_EQ(rest, "");
  std::string_view noBackslash = "abc";
  EXPECT_EQ(nextToken(noBackslash), "");
  EXPECT_EQ(noBackslash, "abc");
  std::string_view last = "\\tail";
  EXPECT_EQ(nextToken(last), "tail");
  EXPECT_EQ(last, "");
}

// The pair walk, which looks at blocks of the text at a time, against the
// token at a time split: texts of every length up to a few blocks, with
// backslashes dense and sparse, alone and doubled, at every place.
TEST(ForEachPairTest, GivesThePairsOfTheTokenSplit) {
  std::mt19937 random(1222);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  for (size_t length = 0; length <= 100; ++length) {
    for (const int oneIn : {2, 5, 20}) {
      for (int round = 0; round < 20; ++round) {
        std::string text(length, 'a');
        for (char& c : text)
          if (random() % oneIn == 0) c = '\\';
        if (!text.empty() && round % 4 != 0) text[0] = '\\';
        Pairs expected;
        std::string_view rest = text;
        while (!rest.empty()) {
          const std::string_view key = nextToken(rest);
          if (key.empty()) break;
          const std::string_view value = rest.empty() ? std::string_view() : nextToken(rest);
          expected.emplace_back(key, value);
        }
        Pairs seen;
        forEachPair(text, [&](std::string_view key, std::string_view value) {
          seen.emplace_back(key, value);
        });
        ASSERT_EQ(seen, expected) << text;
      }
    }
  }
}

// The pair loop and the per-player keys: each case is a reply text and what
// it must change on a fresh record; every other field must keep its
// constructed value.
struct ReplyCase {
  const char* what;
  std::string text;
  void (*expect)(ServerReply&);
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

void setSlot(ServerReply& r, size_t index, const PlayerSlot& player) {
  if (r.players.size() <= index) r.players.resize(index + 1);
  r.players[index] = std::make_unique<PlayerSlot>(player);
}

PlayerSlot namedSlot(const std::string& name) {
  PlayerSlot p;
  p.name = name;
  return p;
}

class DecodeReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DecodeReplyTest, ChangesWhatTheReplyNames) {
  const ReplyCase& c = GetParam();
  // One creation time for both, so that the comparison covers every field.
  ServerReply decoded(0.0);
  decodeReply(c.text, decoded);
  ServerReply expected(0.0);
  c.expect(expected);
  EXPECT_EQ(decoded, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeReplyTest,
    ::testing::Values(
        ReplyCase{"the named fields only; queryid changes nothing",
                  "\\gamename\\giants\\hostname\\Arena\\numplayers\\2\\maxplayers\\8"
                  "\\queryid\\1.1",
                  [](ServerReply& r) {
                    r.gameName = "giants";
                    r.hostName = "Arena";
                    r.numPlayers = 2;
                    r.maxPlayers = 8;
                  }},
        ReplyCase{"every fixed key",
                  "\\gamever\\1.400\\mapname\\WNM_Mecc_L2\\gametype\\GTypeDM\\hostport\\19711"
                  "\\gamemode\\openplaying\\timelimit\\20\\fraglimit\\30\\teamfraglimit\\40"
                  "\\firstbasecomplete\\1",
                  [](ServerReply& r) {
                    r.gameVer = "1.400";
                    r.mapName = "WNM_Mecc_L2";
                    r.gameType = "GTypeDM";
                    r.hostPort = 19711;
                    r.openPlaying = true;
                    r.timeLimit = 20;
                    r.fragLimit = 30;
                    r.teamFragLimit = 40;
                    r.firstBaseComplete = 1;
                  }},
        ReplyCase{"a trailing non-digit makes no number", "\\numplayers\\12abc",
                  [](ServerReply&) {}},
        ReplyCase{"a leading blank is skipped", "\\numplayers\\ 12",
                  [](ServerReply& r) { r.numPlayers = 12; }},
        ReplyCase{"$ hexadecimal", "\\numplayers\\$1F", [](ServerReply& r) { r.numPlayers = 31; }},
        ReplyCase{"0x hexadecimal", "\\numplayers\\0x10",
                  [](ServerReply& r) { r.numPlayers = 16; }},
        ReplyCase{"an empty value sets nothing and decoding goes on",
                  "\\numplayers\\5\\numplayers\\\\maxplayers\\3",
                  [](ServerReply& r) {
                    r.numPlayers = 5;
                    r.maxPlayers = 3;
                  }},
        ReplyCase{"the last occurrence wins", "\\numplayers\\5\\numplayers\\6",
                  [](ServerReply& r) { r.numPlayers = 6; }},
        ReplyCase{"another game mode", "\\gamemode\\closedplaying", [](ServerReply&) {}},
        ReplyCase{"the game mode compares case-sensitively", "\\gamemode\\OpenPlaying",
                  [](ServerReply&) {}},
        ReplyCase{"open playing stays set", "\\gamemode\\openplaying\\gamemode\\wait",
                  [](ServerReply& r) { r.openPlaying = true; }},
        ReplyCase{"two backslashes where a key is due end decoding",
                  "\\hostname\\A\\\\numplayers\\3", [](ServerReply& r) { r.hostName = "A"; }},
        ReplyCase{"a text not beginning with a backslash decodes nothing", "hostname\\A",
                  [](ServerReply&) {}},
        ReplyCase{"the last value runs to the end", "\\hostname\\Last one",
                  [](ServerReply& r) { r.hostName = "Last one"; }},
        ReplyCase{"a key at the very end gets an empty value", "\\hostname\\X\\hostname",
                  [](ServerReply&) {}},
        ReplyCase{"values keep every byte, a zero byte too", std::string("\\hostname\\a\0b", 13),
                  [](ServerReply& r) { r.hostName = std::string("a\0b", 3); }},
        ReplyCase{"player keys fill their slot; lower slots stay empty",
                  "\\player_3\\Ann\\team_3\\Red\\frags_3\\10\\deaths_3\\2\\ping_3\\50",
                  [](ServerReply& r) {
                    setSlot(r, 3,
                            {.name = "Ann", .frags = 10, .deaths = 2, .ping = 50, .team = "Red"});
                  }},
        ReplyCase{"slots only grow", "\\player_3\\Ann\\player_1\\Bob",
                  [](ServerReply& r) {
                    setSlot(r, 3, namedSlot("Ann"));
                    setSlot(r, 1, namedSlot("Bob"));
                  }},
        ReplyCase{"an unknown prefix still makes the player; bad indexes are ignored",
                  "\\score_2\\9\\_5\\x\\player_x\\A\\player_-1\\B\\player_1_2\\C",
                  [](ServerReply& r) {
                    setSlot(r, 2, {});
                    setSlot(r, 5, {});
                  }},
        ReplyCase{"a non-numeric or empty player number changes nothing",
                  "\\frags_0\\abc\\ping_0\\", [](ServerReply& r) { setSlot(r, 0, {}); }},
        ReplyCase{"indexes above the bound are ignored",
                  "\\player_1023\\Last\\player_1024\\Over\\player_2147483647\\Huge",
                  [](ServerReply& r) { setSlot(r, MaxPlayerIndex, namedSlot("Last")); }}));

}  // namespace
