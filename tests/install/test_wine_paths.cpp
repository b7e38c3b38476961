#include <gtest/gtest.h>

#include "TestFolders.h"
#include "install/WinePaths.h"

namespace {

TEST(WinePathsTest, SeparatorsOfFolderTexts) {
  struct Case {
    const char* text;
    bool ends;
    const char* appended;
  } const cases[] = {
      {"", false, ""},
      {"C:\\Games\\Giants", false, "C:\\Games\\Giants\\"},
      {"C:\\Games\\Giants\\", true, "C:\\Games\\Giants\\"},
      {"C:/Games/Giants/", true, "C:/Games/Giants/"},
      {"/opt/giants", false, "/opt/giants/"},
      {"/opt/giants/", true, "/opt/giants/"},
      {"relative\\dir", false, "relative\\dir\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endsWithSeparator(c.text), c.ends) << c.text;
    std::string text = c.text;
    appendSeparator(text);
    EXPECT_EQ(text, c.appended) << c.text;
  }
  EXPECT_EQ(joinPath("C:\\G\\", "bin\\x"), "C:\\G\\bin\\x");
  EXPECT_EQ(joinPath("/g", "bin\\x"), "/g/bin\\x");
  EXPECT_EQ(joinPath("", "Giants.exe"), "Giants.exe");
}

TEST(WinePathsTest, UnixPathOfMapsDrivesThroughThePrefix) {
  const std::string prefix = "/home/u/.wine";
  struct Case {
    const char* text;
    std::string unixPath;
  } const cases[] = {
      {"C:\\Program Files\\Giants", prefix + "/dosdevices/c:/Program Files/Giants"},
      {"c:\\Program Files\\Giants\\", prefix + "/dosdevices/c:/Program Files/Giants/"},
      {"D:/Games//Giants", prefix + "/dosdevices/d:/Games/Giants"},
      {"C:\\", prefix + "/dosdevices/c:/"},
      // Windows-1252 becomes the UTF-8 of Unix file names.
      {"C:\\Spiele\\\xDC\x80", prefix + "/dosdevices/c:/Spiele/\xC3\x9C\xE2\x82\xAC"},
      {"/opt/giants/", "/opt/giants/"},
      {"/opt/giants\\bin\\x.bin", "/opt/giants/bin/x.bin"},
      {"/opt/\xC3\x9C", "/opt/\xC3\x9C"},  // a Unix path keeps its own bytes
      {"bin\\worldlist.bin", "bin/worldlist.bin"},
      {"\\\\server\\share\\Giants", ""},
      {"\\Games\\Giants", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unixPathOf(c.text, prefix), c.unixPath) << c.text;
}

TEST(WinePathsTest, PrefixFromEnvironmentOrHome) {
  {
    ScopedEnv prefix("WINEPREFIX", "/somewhere/prefix");
    EXPECT_EQ(defaultWinePrefix(), "/somewhere/prefix");
  }
  ScopedEnv prefix("WINEPREFIX", "");
  ScopedEnv home("HOME", "/home/player");
  EXPECT_EQ(defaultWinePrefix(), "/home/player/.wine");
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeWinePrefix(prefix.path());
    writeFile(prefix / "drive_c/Games/Giants/BIN/WorldList.BIN");
    writeFile(prefix / "drive_c/Games/Giants/giants.EXE");
    std::filesystem::create_directories(prefix / "drive_c/Games/Giants/bin/Folder.bin");
    // Two spellings that only differ in case: the exact one wins, and a
    // spelling that leads nowhere is passed over for one that does.
    writeFile(prefix / "drive_c/Games/Giants/Both/a.txt");
    writeFile(prefix / "drive_c/Games/Giants/both/a.txt");
    writeFile(prefix / "drive_c/Games/Giants/both/only-lower.txt");
  }
  std::string drive(const std::string& rest) const {
    return prefix / ("drive_c/Games/Giants/" + rest);
  }
  TempDir prefix;
};

TEST_F(ResolveTest, FilesMatchEachNameWithoutCase) {
  const std::string p = prefix.path();
  struct Case {
    std::string text;
    std::string found;
  } const cases[] = {
      {"C:\\Games\\Giants\\bin\\worldlist.bin", drive("BIN/WorldList.BIN")},
      {"c:/GAMES/giants/Giants.exe", drive("giants.EXE")},
      {drive("bin\\WORLDLIST.bin"), drive("BIN/WorldList.BIN")},
      {drive("Both/a.txt"), drive("Both/a.txt")},
      {drive("both/a.txt"), drive("both/a.txt")},
      {drive("BOTH/only-lower.txt"), drive("both/only-lower.txt")},
      {"C:\\Games\\Nowhere\\..\\Giants\\.\\giants.exe", drive("giants.EXE")},
      {"C:\\..\\Games\\Giants\\giants.exe", drive("giants.EXE")},
      {"C:\\Games\\Giants\\bin\\Folder.bin", ""},  // a folder is no file
      {"C:\\Games\\Giants\\Giants.exe\\", ""},     // nor a name ending in a separator
      {"C:\\Games\\Giants\\bin\\missing.bin", ""},
      {"E:\\Games\\Giants\\Giants.exe", ""},  // no such drive link
      {"\\Games\\Giants\\Giants.exe", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveFile(c.text, p), c.found) << c.text;

  EXPECT_EQ(resolveFolder("C:\\GAMES\\Giants\\", p), prefix / "drive_c/Games/Giants");
  EXPECT_EQ(resolveFolder("C:\\Games\\Giants\\bin\\folder.BIN", p), drive("bin/Folder.bin"));
  EXPECT_EQ(resolveFolder("C:\\Games\\Giants\\Giants.exe", p), "");
}

TEST_F(ResolveTest, FileExistsBelowAFolderText) {
  const std::string p = prefix.path();
  EXPECT_TRUE(fileExists("C:\\Games\\Giants\\", "bin\\worldlist.bin", p));
  EXPECT_TRUE(fileExists("C:\\Games\\Giants", "Giants.exe", p));
  EXPECT_TRUE(fileExists(drive(""), "bin\\worldlist.bin", p));
  EXPECT_FALSE(fileExists("C:\\Games\\Giants\\", "bin\\folder.bin", p));
  EXPECT_FALSE(fileExists("C:\\Games\\Giants\\", "bin\\w_m_Mecc_L6.bin", p));
  EXPECT_FALSE(fileExists("C:\\Games\\Giants\\", "bin\\worldlist.bin", p + "/elsewhere"));
}

TEST_F(ResolveTest, RelativeTextsAreBelowTheCurrentFolder) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(drive(""));
  const std::string found = resolveFile("bin\\worldlist.bin", prefix.path());
  std::filesystem::current_path(old);
  EXPECT_EQ(found, drive("BIN/WorldList.BIN"));
}

}  // namespace
