#include <gtest/gtest.h>

#include "install/LauncherFiles.h"

namespace {

using Values = std::map<std::string, std::string>;

TEST(YamlScalarsTest, ReadsNestedKeysQuotesAndPassesOverTheRest) {
  const std::string text =
      "# written by a launcher\n"
      "game:\n"
      "  exe: /home/u/Games/giants/drive_c/GOG Games/Giants/Giants.exe # the game\n"
      "  prefix: '/home/u/Games/it''s here'\n"
      "  args: \"-a \\\"b\\\"\"\n"
      "  libs:\n"
      "  - one\n"
      "  - two: 2\n"
      "    three: 3\n"
      "  notes: |\n"
      "    wine: not a key\n"
      "  flow: {a: 1}\n"
      "wine:\n"
      "  version: lutris-7.2-2-x86_64\n"
      "Name: Giants\r\n"
      "Custom_Path: false\n";
  Values values;
  std::string problem;
  ASSERT_TRUE(readYamlScalars(text, values, problem)) << problem;
  EXPECT_EQ(values["game.exe"], "/home/u/Games/giants/drive_c/GOG Games/Giants/Giants.exe");
  EXPECT_EQ(values["game.prefix"], "/home/u/Games/it's here");
  EXPECT_EQ(values["game.args"], "-a \"b\"");
  EXPECT_EQ(values["wine.version"], "lutris-7.2-2-x86_64");
  EXPECT_EQ(values["Name"], "Giants");
  EXPECT_EQ(values["Custom_Path"], "false");
  EXPECT_EQ(values.count("game.three"), 0u);
  EXPECT_EQ(values.count("game.notes.wine"), 0u);
  EXPECT_EQ(values.count("wine"), 0u);
}

TEST(YamlScalarsTest, DamagedFilesSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* problem;
  };
  for (const Case& c : {Case{"game:\n\texe: x\n", "a tab in the indentation (line 2)"},
                        Case{"game:\n  prefix: '/home/u\n", "an unclosed quote (line 2)"},
                        Case{"game:\n  just words\n", "line 2 is not a key"},
                        Case{"\x89PNG\r\n\x1a\n", "line 1 is not a key"}}) {
    Values values;
    std::string problem;
    EXPECT_FALSE(readYamlScalars(c.text, values, problem)) << c.text;
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(VdfTest, ReadsTodaysAndOlderLibraryLists) {
  const std::string today =
      "\"libraryfolders\"\n{\n"
      "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
      "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
      "\t\"1\"\n\t{\n\t\t\"Path\"\t\t\"/mnt/games/Steam Library\"\n\t}\n}\n";
  Values values;
  std::string problem;
  ASSERT_TRUE(readVdf(today, values, problem)) << problem;
  EXPECT_EQ(values["libraryfolders/0/path"], "/home/u/.local/share/Steam");
  EXPECT_EQ(values["libraryfolders/1/path"], "/mnt/games/Steam Library");
  EXPECT_EQ(values["libraryfolders/0/apps/228980"], "1");

  const std::string older =
      "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
      "\t\"1\"\t\t\"/mnt/old\\\\lib\"\n}\n";
  ASSERT_TRUE(readVdf(older, values, problem)) << problem;
  EXPECT_EQ(values["libraryfolders/1"], "/mnt/old\\lib");
}

TEST(VdfTest, DamagedFilesSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* problem;
  };
  for (const Case& c :
       {Case{"\"AppState\"\n{\n\t\"appid\"\t\"1\"\n", "the file ends inside a block"},
        Case{"\"AppState\"\n{\n\t\"appid\t1\n}\n", "an unclosed quote"},
        Case{"}\n", "a stray closing brace"}, Case{"{\n}\n", "a brace without a key"}}) {
    Values values;
    std::string problem;
    EXPECT_FALSE(readVdf(c.text, values, problem)) << c.text;
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(HeroicFilesTest, ReadsTheGamesPrefixAndWine) {
  const std::string config = R"({
    "1207658890": {
      "autoInstallDxvk": true,
      "winePrefix": "/home/u/Games/Heroic/Prefixes/default/Giants",
      "wineVersion": {"bin": "/home/u/.config/heroic/tools/proton/GE-Proton9-1/proton",
                      "name": "Proton - GE-Proton9-1", "type": "proton"}
    },
    "version": "v0", "explicit": true
  })";
  HeroicGameConfig game;
  std::string problem;
  ASSERT_TRUE(readHeroicGameConfig(config, "1207658890", game, problem)) << problem;
  EXPECT_EQ(game.winePrefix, "/home/u/Games/Heroic/Prefixes/default/Giants");
  EXPECT_EQ(game.wineBin, "/home/u/.config/heroic/tools/proton/GE-Proton9-1/proton");
  EXPECT_EQ(game.wineType, "proton");
  EXPECT_FALSE(readHeroicGameConfig(config, "other", game, problem));
  EXPECT_EQ(problem, "no settings for other");
  EXPECT_FALSE(readHeroicGameConfig("{\"1207658890\": {", "1207658890", game, problem));
  EXPECT_NE(problem.find("at offset"), std::string::npos) << problem;

  const std::string installed = R"({"installed": [
    {"platform": "linux", "appName": "1", "install_path": "/home/u/Games/Heroic/Other"},
    {"platform": "windows", "appName": "1207658890", "install_path": "/home/u/Games/Heroic/Giants"}
  ]})";
  std::vector<HeroicInstalled> games;
  ASSERT_TRUE(readHeroicGogInstalled(installed, games, problem)) << problem;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].appName, "1207658890");
  EXPECT_EQ(games[0].installPath, "/home/u/Games/Heroic/Giants");
  EXPECT_FALSE(readHeroicGogInstalled("[1, 2]", games, problem));
  EXPECT_EQ(problem, "not a JSON object");
  EXPECT_FALSE(readHeroicGogInstalled("{\"installed\": 3}", games, problem));
  EXPECT_EQ(problem, "no list of installed games");
}

}  // namespace
