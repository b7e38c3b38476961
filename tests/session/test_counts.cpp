// What -v prints and the empty list's line, as texts.
#include <gtest/gtest.h>

#include "session/Counts.h"

namespace {

TEST(CountsTest, CountThingsInTheirNumber) {
  // Zero takes the plural, and only exactly one takes the singular, checked below for every noun
  // that changes.
  EXPECT_EQ(countsText({}, {}),
            "0 frames captured, 0 dropped by the kernel, 0 UDP replies from port 8911, "
            "0 Giants replies, 0 servers");
  EXPECT_EQ(countsText({1, 1, 1}, {1, 1}),
            "1 frame captured, 1 dropped by the kernel, 1 UDP reply from port 8911, "
            "1 Giants reply, 1 server");
  // The first braces hold port replies, Giants replies and servers; the second hold frames and
  // drops. The drop count is the largest 64-bit unsigned value, which would print as -1 if it were
  // handled as signed.
  EXPECT_EQ(countsText({545, 533, 12}, {545, 18446744073709551615u}),
            "545 frames captured, 18446744073709551615 dropped by the kernel, 545 UDP replies "
            "from port 8911, 533 Giants replies, 12 servers");
}

TEST(CountsTest, MinusVTellsTheVersionTheServersAreJudgedBy) {
  // An install without a directory counts as no game. Clearing only the version further down keeps
  // the directory, which gives "unknown" instead.
  GameInstall install;
  EXPECT_EQ(gameVersionNote(install), "no game found");
  install.gameDir = "/games/Giants/";
  install.gameVersion = "1.499";
  EXPECT_EQ(gameVersionNote(install), "game 1.499");
  install.gameVersion.clear();
  EXPECT_EQ(gameVersionNote(install), "game version unknown");
}

// How far the frames got decides what the line asks to check; query mode
// is the remedy unless it is on already, and a replay asks nobody.
TEST(CountsTest, TheEmptyListSaysWhatToCheckByHowFarTheFramesGot) {
  // In source the first flag marks a replay from a file and the second that querying is already
  // on. Every text in says must appear, and none in saysNot may.
  struct Case {
    const char* what;
    TrafficCounts counts;
    uint64_t frames;
    FrameSource source;
    std::vector<const char*> says;
    std::vector<const char*> saysNot;
  };
  const Case cases[] = {
      {"no frame",
       {},
       0,
       {},
       {"Check the adapter (\"eth0\" now)", "-D lists them, -i NAME picks another",
        "setcap cap_net_raw=eip", "querying the servers", "Query mode asks the servers itself",
        "--query HOST", "the Servers button"},
       // The window shows no Freeze button nor adapter list to point at.
       {"Frames come", "Query mode is on", "capture file", "Freeze", "adapter list"}},
      {"frames of other games",
       {4, 0, 0},
       120,
       {},
       {"Frames come, but no Giants server's reply", "Query mode asks the servers itself"},
       {"Check the adapter", "capture file"}},
      {"asking already, no answer",
       {},
       0,
       {false, true},
       {"Check the adapter", "Query mode is on; no server has answered yet"},
       {"Query mode asks"}},
      {"a replay without Giants replies",
       {0, 0, 0},
       40,
       {true, false},
       {"in the capture file so far"},
       {"Check the adapter", "Query mode", "setcap"}},
      {"Giants replies, the list still empty",
       {3, 3, 0},
       3,
       {},
       {},
       {"Check", "Query mode", "Frames come"}},
  };
  for (const Case& c : cases) {
    // The drop count is 2 in every case, so the opening sentence also has to carry the capture's
    // numbers through.
    const CaptureCounts capture{c.frames, 2};
    const std::string text = nothingSeenText(c.counts, capture, "eth0", c.source);
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with the counts, not merely that it contains them.
    EXPECT_EQ(text.rfind("Nothing seen yet: " + countsText(c.counts, capture) + ".", 0), 0u)
        << c.what << ": " << text;
    for (const char* part : c.says)
      EXPECT_NE(text.find(part), std::string::npos) << c.what << ": " << part;
    for (const char* part : c.saysNot)
      EXPECT_EQ(text.find(part), std::string::npos) << c.what << ": " << part;
  }
  // With no adapter name the hint leaves out the quoted "now" part and goes straight on to -D.
  EXPECT_NE(nothingSeenText({}, {}, "").find("Check the adapter: -D"), std::string::npos);
}

}  // namespace
