// The one-pass decoder against the first, token-at-a-time one: the same
// records and sections for the bundled evening's replies and for a large set
// of generated ones, odd numbers, odd keys and cut-off texts among them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RecordPrinting.h"
#include "ReferenceDecoder.h"
#include "servers/Decode.h"
#include "servers/ReplyAssembler.h"

namespace {

// Any fixed value would serve, as it is only compared with itself.
constexpr DateTime Stamp = 45000.5;

// Replies put together from the keys that servers send and some they do
// not, with values that test every rule of the number conversion.
std::string generatedReply(std::mt19937& random) {
  // clang-format off: a table laid out by hand
  static const std::vector<std::string> Keys = {"gamename",
                                                "gamever",
                                                "hostname",
                                                "hostport",
                                                "mapname",
                                                "gametype",
                                                "numplayers",
                                                "maxplayers",
                                                "gamemode",
                                                "timelimit",
                                                "fraglimit",
                                                "teamfraglimit",
                                                "firstbasecomplete",
                                                "location",
                                                "teamplay",
                                                "final",
                                                "queryid",
                                                "queryid",
                                                "player_",
                                                "team_",
                                                "frags_",
                                                "deaths_",
                                                "ping_",
                                                "Player_",
                                                "frag_",
                                                "x_",
                                                "hostnamex",
                                                "game_name",
                                                "_3",
                                                "player_-1",
                                                "ping_1023",
                                                "ping_1024",
                                                "frags_0x1f",
                                                "team_ 2",
                                                "deaths_$a",
                                                "MAPNAME"};
  // No value holds a backslash, so each stays one token. Some probe number limits: 0x00000000ff
  // has ten digits but only two significant and converts, 0x123456789 has nine and does not. The
  // dotted ones are for queryid, where 7.1 is well formed and 12.0, 3. and .2 are not. The two
  // with a zero byte are built with their length, which keeps the bytes behind it; the first of
  // them converts to 9.
  static const std::vector<std::string> Values = {"",
                                                  "0",
                                                  "7",
                                                  "-12",
                                                  "+5",
                                                  "  42",
                                                  "0x1F",
                                                  "0X7fffffff",
                                                  "$ff",
                                                  "x10",
                                                  "X",
                                                  "0x",
                                                  "2147483647",
                                                  "2147483648",
                                                  "-2147483648",
                                                  "-2147483649",
                                                  "123456789",
                                                  "1234567890",
                                                  "00012",
                                                  "1 2",
                                                  "12a",
                                                  std::string("9\0tail", 6),
                                                  std::string("\0", 1),
                                                  "-",
                                                  "+",
                                                  "openplaying",
                                                  "closedplaying",
                                                  "giants",
                                                  "1.400",
                                                  "Kabuto",
                                                  "Mecc v. Mecc I (V. Small)",
                                                  "0x123456789",
                                                  "0x00000000ff",
                                                  "\xE9t\xE9",
                                                  "  ",
                                                  "-0",
                                                  "7.1",
                                                  "7.2",
                                                  "12.0",
                                                  "3.",
                                                  ".2",
                                                  "4.64",
                                                  "4.65",
                                                  "1.2.3"};
  // clang-format on
  std::uniform_int_distribution<size_t> pickKey(0, Keys.size() - 1),
      pickValue(0, Values.size() - 1);
  // coin has ten outcomes, so each test against a single number below comes true about one time in
  // ten.
  std::uniform_int_distribution<int> count(0, 60), slot(0, 20), coin(0, 9);
  std::string text = coin(random) ? "\\gamename\\giants" : "";
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    // queryid stands twice in Keys and so is drawn twice as often as any other key, which makes
    // repeated ids in one reply more likely.
    std::string key = Keys[pickKey(random)];
    // A key ending in an underscore is only a prefix and gets a slot number: player_ may become
    // player_7. Keys such as _3 or ping_1024 bring their own index. No entry in Keys may be empty,
    // since back() needs a character.
    if (key.back() == '_') key += std::to_string(slot(random));
    text += "\\" + key + "\\" + Values[pickValue(random)];
    const int c = coin(random);
    if (c == 0) text += "\\";  // an empty key ends the reply
    // The first of these backslashes already leaves an empty key, so decoding ends here as well,
    // with more text behind it. One or the other follows about one pair in five, so long texts are
    // often read only in part, and both decoders must stop at the same place.
    if (c == 1) text += "\\\\";
  }
  // The middle can fall inside a key, inside a value or right behind a backslash, so half a key or
  // an empty last token turns up too.
  if (coin(random) == 0) text.resize(text.size() / 2);  // cut off anywhere
  // The first token is then empty, so no section may be reported and the record must stay as
  // constructed.
  if (coin(random) == 0) text = "x" + text;             // not a reply text at all
  return text;
}

TEST(DecoderReferenceTest, GivesWhatTheTokenAtATimeDecoderGives) {
  // The seed makes the generator's numbers the same in each run. The distributions that shape them
  // are left to the standard library, so another library may give other texts; the failure
  // messages therefore print the text itself.
  std::mt19937 random(20261222);
  for (int i = 0; i < 100000; ++i) {
    const std::string text = generatedReply(random);
    // One time stamp for both: the rest of each record is what its
    // decoder made of the text, so a fault in any field shows.
    ServerReply fast(Stamp), reference(Stamp);
    ReplyPartInfo part;
    // The part information is filled in through the pointer during this same walk, and is checked
    // against the separate walk below.
    const unsigned sections = decodeReply(text, fast, &part);
    const unsigned expected = reference::referenceDecodeReply(text, reference);
    ASSERT_EQ(sections, expected) << text;
    // The part information read on the decoding walk and by itself.
    const ReplyPartInfo expectedPart = reference::referencePartInfo(text);
    ASSERT_EQ(part, expectedPart) << text;
    // replyPartInfo reads the text without decoding a record, so the same answer is asked of three
    // readers: this one, the decoding walk and the reference.
    ASSERT_EQ(replyPartInfo(text), expectedPart) << text;
    EXPECT_EQ(fast, reference) << text;
    // EXPECT_EQ notes a failure and goes on, unlike the ASSERT_EQ lines above. Without this
    // return, one wrong field could be printed for thousands of texts.
    if (HasFailure()) return;
  }
}

TEST(DecoderReferenceTest, NumbersConvertAsBefore) {
  // Lengths around nine and ten digits stand beside the limits of 32 bits, as a conversion that
  // takes several digits at once could go wrong there. The literal with the NUL is written in two
  // pieces because \0 followed directly by 2 would be read as one octal escape. The last text is a
  // digit outside ASCII, whose bytes are not '0' to '9', so it must be refused.
  const std::vector<std::string> texts = {"",
                                          "0",
                                          "9",
                                          "00",
                                          "0x",
                                          "0x0",
                                          "012345678",
                                          "123456789",
                                          "999999999",
                                          "1000000000",
                                          "2147483647",
                                          "2147483648",
                                          "-2147483648",
                                          " 1",
                                          "1 ",
                                          std::string("1\0"
                                                      "2",
                                                      3),  // a NUL inside the digits
                                          "+0",
                                          "-0",
                                          "$",
                                          "$0",
                                          "x7FFFFFFF",
                                          "X80000000",
                                          "0xFFFFFFFF",
                                          "0x100000000",
                                          "0x0000000001",
                                          "١"};
  for (const std::string& text : texts) {
    // Both start from the same number, which none of the texts stands for. The reference writes
    // only on success, so for a refused text the comparison of a and b also shows that textToInt
    // left its output at 77.
    int32_t a = 77, b = 77;
    const bool fast = textToInt(text, a), reference = reference::referenceTextToInt(text, b);
    EXPECT_EQ(fast, reference) << text;
    EXPECT_EQ(a, b) << text;
  }
}

}  // namespace
