#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextTable.h"

namespace {

struct LookupCase {
  const char* prefix;
  std::string text;
  Language language;
  std::string expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.prefix << " " << c.text; }

class LookupTextTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTextTest, GivesTheTextOfTheLanguage) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(lookupText(c.prefix, c.text, c.language), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTextTest,
    ::testing::Values(
        LookupCase{"WN", "WNM_Mecc_L1", Language::English, "Mecc v. Mecc I (V. Small)"},
        LookupCase{"WN", "WNM_Mecc_L1", Language::German, "Mecc/Mecc I (S. klein)"},
        // A text in any language is looked up like the key.
        LookupCase{"WN", "Mecca vs Mecca I (Mini)", Language::English, "Mecc v. Mecc I (V. Small)"},
        // An empty cell falls back to English.
        LookupCase{"UI", "UIplayers", Language::French, "Players"},
        LookupCase{"UI", "UIplayers", Language::German, "Spieler"},
        LookupCase{"UI", "UIfrench", Language::Spanish, "Francais"},
        // Unknown texts and texts of another group come back unchanged.
        LookupCase{"WN", "WN_Cliffs", Language::English, "WN_Cliffs"},
        LookupCase{"GType", "WNM_Mecc_L1", Language::English, "WNM_Mecc_L1"},
        // An empty text equals the first empty cell of the group.
        LookupCase{"WN", "", Language::English, "Mecc v. Mecc VI (Large)"},
        LookupCase{"WN", "", Language::German, "Mecc/Mecc VI (Gro\xDF)"},
        // The table keeps the map pack's spelling as shipped.
        LookupCase{"WN", "WN_3way_Thornwick - Collage", Language::English,
                   "Thornwick - Colleage"}));

struct OriginalCase {
  const char* prefix;
  std::string text;
  std::string expected;
};

void PrintTo(const OriginalCase& c, std::ostream* os) { *os << c.prefix << " " << c.text; }

class OriginalTextTest : public ::testing::TestWithParam<OriginalCase> {};

TEST_P(OriginalTextTest, GivesTheKey) {
  const OriginalCase& c = GetParam();
  EXPECT_EQ(originalText(c.prefix, c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginalTextTest,
    ::testing::Values(OriginalCase{"WN", "Three Way Island II", "WNM_3WAY_L2"},
                      OriginalCase{"WN", "M\xE9nage \xE0 trois II", "WNM_3WAY_L2"},
                      OriginalCase{"CommTeamNo", "Kabuto", "CommTeamNo3A"},
                      OriginalCase{"CommTeamNo", "kabuto", "kabuto"},
                      // The first matching row wins.
                      OriginalCase{"CommTeamNo", "???", "CommTeamNo0"},
                      OriginalCase{"CommTeamNo", "Verde", "CommTeamNo2"},
                      OriginalCase{"CommTeamNo", "", "CommTeamNo4"},
                      OriginalCase{"GType", "", "GTypeBuild"}, OriginalCase{"UI", "", "UIplayers"},
                      OriginalCase{"GType",
                                   "D\xE9"
                                   "fendre la Base",
                                   "GTypeDefendBase"},
                      OriginalCase{"WN", "no such map", "no such map"}));

TEST(TextTableTest, HoldsTheGroupsInTheirRows) {
  EXPECT_EQ(TextTable.size(), 66u);
  for (const auto& cell : TextTable[0]) EXPECT_TRUE(cell.empty());
  for (int row = 1; row <= 38; ++row) EXPECT_TRUE(TextTable[row][0].starts_with("WN")) << row;
  for (int row = 15; row <= 38; ++row)
    for (int col = 2; col < TextColumns; ++col) EXPECT_TRUE(TextTable[row][col].empty()) << row;
  for (int row = 39; row <= 48; ++row)
    EXPECT_TRUE(TextTable[row][0].starts_with("CommTeamNo")) << row;
  for (int row = 49; row <= 56; ++row) EXPECT_TRUE(TextTable[row][0].starts_with("GType")) << row;
  for (int row = 57; row <= 65; ++row) EXPECT_TRUE(TextTable[row][0].starts_with("UI")) << row;
}

TEST(TextTableTest, AccentedTextsAreWindows1252Bytes) {
  EXPECT_EQ(TextTable[41][3], "Gr\xFCn");
  EXPECT_EQ(TextTable[43][3], "Wei\xDF");
  EXPECT_EQ(std::string(TextTable[55][2]), std::string("D\xE9") + "fendre la Base");
  EXPECT_EQ(TextTable[55][2].size(), 16u);
}

// The lookups against a plain walk over the table: every cell of every row
// as the text, every language, the prefixes the program uses and a few it
// does not, and texts that no cell holds.
int referenceRow(std::string_view prefix, std::string_view text) {
  for (int row = 0; row < TextRows; ++row) {
    if (TextTable[row][0].substr(0, prefix.size()) != prefix ||
        TextTable[row][0].size() < prefix.size())
      continue;
    for (std::string_view cell : TextTable[row])
      if (cell == text) return row;
  }
  return -1;
}

TEST(TextTableTest, IndexedLookupsAgreeWithAWalkOverEveryRow) {
  const std::vector<std::string> prefixes = {"WN", "GType", "CommTeamNo",  "UI",     "",
                                             "W",  "WNM_",  "CommTeamNo3", "GTypeX", "ui"};
  std::vector<std::string> texts = {
      "",     "no such map",           "kabuto", "KABUTO", "WN", "Verde ", "Mecc v. Mecc I",
      "???x", std::string("Gr\xFC", 3)};
  for (const TextRow& row : TextTable)
    for (std::string_view cell : row) {
      texts.emplace_back(cell);
      if (!cell.empty()) texts.push_back(std::string(cell.substr(0, cell.size() - 1)));
    }
  for (const std::string& prefix : prefixes)
    for (const std::string& text : texts) {
      const int row = referenceRow(prefix, text);
      ASSERT_EQ(findTextRow(prefix, text), row) << prefix << " / " << text;
      EXPECT_EQ(originalText(prefix, text), row < 0 ? text : std::string(TextTable[row][0]));
      for (int column = 1; column < TextColumns; ++column) {
        const auto language = static_cast<Language>(column);
        std::string expected = text;
        if (row >= 0) {
          std::string_view cell = TextTable[row][column];
          if (cell.empty()) cell = TextTable[row][1];
          if (cell.empty()) cell = TextTable[row][0];
          expected = std::string(cell);
        }
        EXPECT_EQ(lookupText(prefix, text, language), expected) << prefix << " / " << text;
      }
    }
}

}  // namespace
