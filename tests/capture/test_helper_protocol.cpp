// The capture helper's protocol as both ends read it: the drops line and
// the helper's lines on standard error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/HelperProtocol.h"

namespace {

TEST(HelperProtocol, TheDropsLineCarriesItsCountAndNothingElseDoes) {
  // The ends of the range matter: 0 has to come back as a count and not as nothing, and UINT64_MAX
  // must still fit.
  for (const uint64_t drops : {uint64_t{0}, uint64_t{7}, UINT64_MAX}) {
    EXPECT_EQ(parseHelperDropsLine(helperDropsLine(drops)), drops);
  }
  EXPECT_EQ(helperDropsLine(12), "vantorel-capture: kernel drops 12");
  // Mostly near misses: a stray x, no digits, a sign, a second space, no prefix, and
  // 18446744073709551616, which is one above UINT64_MAX.
  const std::vector<std::string> others = {
      "vantorel-capture: kernel drops 12x",
      "vantorel-capture: kernel drops ",
      "vantorel-capture: kernel drops -1",
      "vantorel-capture: kernel drops 18446744073709551616",
      "kernel drops 12",
      "vantorel-capture: Adapter \"eth0\" is gone",
      "vantorel-capture: kernel drops  12",
  };
  for (const std::string& line : others)
    EXPECT_EQ(parseHelperDropsLine(line), std::nullopt) << line;
}

TEST(HelperProtocol, TheHelpersLinesLoseTheirPrefix) {
  EXPECT_EQ(helperLine("Cannot Open Adapter \"x\""), "vantorel-capture: Cannot Open Adapter \"x\"");
  // Empty lines are dropped, and a line without the prefix is kept as it stands.
  EXPECT_EQ(helperLines(helperLine("what") + "\n\n" + helperLine("why") + "\nplain\n"),
            (std::vector<std::string>{"what", "why", "plain"}));
  EXPECT_TRUE(helperLines("").empty());
}

}  // namespace
