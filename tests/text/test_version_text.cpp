#include <gtest/gtest.h>

#include <limits>

#include "text/VersionText.h"

namespace {

TEST(VersionTextTest, FourNumbersBecomeTheRepliesText) {
  constexpr std::int64_t Huge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t major, minor, build, revision;
    const char* text;
  };
  const Case cases[] = {
      {1, 4, 0, 0, "1.400"},     {1, 4, 9, 8, "1.498"},  // one digit per part
      {1, 498, 0, 0, "1.498"},                           // the minor number as the decimals
      {1, 498, 3, 17, "1.498"},  // build and revision have no place beside them
      {1, 400, 0, 0, "1.400"},   {1, 40, 0, 0, "1.400"},  // decimals filled on the right
      {1, 5, 0, 0, "1.500"},     {1, 0, 0, 0, "1.000"},
      {2, 1, 0, 3, "2.103"},     {65535, 999, 0, 0, "65535.999"},
      {1, 4, 10, 0, ""},  // a part of two digits does not fit one decimal
      {1, 4, 0, 1234, ""},       {1, 1000, 0, 0, ""},  // more than three decimals
      {0, 4, 0, 0, ""},          {-1, 4, 0, 0, ""},
      {1, -4, 0, 0, ""},         {1, 4, -1, 0, ""},
      {1, 498, 0, -1, ""},       {65536, 4, 0, 0, ""},  // beyond a file version's 16 bits
      {1, 498, 0, 65536, ""},    {Huge, 4, 0, 0, ""},
      {1, Huge, Huge, Huge, ""}, {std::numeric_limits<std::int64_t>::min(), 4, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(versionText(c.major, c.minor, c.build, c.revision), c.text)
        << c.major << "." << c.minor << "." << c.build << "." << c.revision;
}

TEST(VersionTextTest, TextsOrderAsTheNumbersTheyAre) {
  struct Case {
    const char *a, *b;
    std::optional<int> order;
  };
  const Case cases[] = {
      {"1.400", "1.400", 0},
      {"1.400", "1.498", -1},
      {"1.500", "1.499", 1},
      {"1.999", "2.000", -1},
      {"10.000", "9.999", 1},
      {"1.400", "1.40", std::nullopt},  // only the rule's own form orders
      {"1.400 ", "1.400", std::nullopt},
      {"1.", "1.400", std::nullopt},
      {"", "1.400", std::nullopt},
      {"abc", "1.400", std::nullopt},
      {"1.4.9.8", "1.400", std::nullopt},
      {"01.400", "1.400", std::nullopt},
      {"1.4a0", "1.400", std::nullopt},
      {".400", "1.400", std::nullopt},
      {"123456.000", "1.400", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compareVersionTexts(c.a, c.b), c.order) << c.a << " / " << c.b;
    if (c.order) {
      EXPECT_EQ(compareVersionTexts(c.b, c.a), -*c.order) << c.b << " / " << c.a;
    }
  }
}

}  // namespace
