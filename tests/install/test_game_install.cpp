#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "PeFiles.h"
#include "TestFolders.h"
#include "install/GameInstall.h"

namespace {

struct GameCase {
  bool worldList = true;
  std::uintmax_t exeSize = Patch14ExeSize;
  bool pms = true, unofficial1 = true, unofficial2 = true, censor = false;
};

// Writes a game folder (Unix path, with a trailing slash) with the files
// named as the installer writes them.
void makeGame(const std::string& dir, const GameCase& game = {}) {
  writeFileOfSize(dir + "Giants.exe", game.exeSize);
  if (game.worldList) writeFile(dir + "bin/worldlist.bin");
  if (game.pms) writeFile(dir + "bin/w_m_Mecc_L6.bin");
  if (game.unofficial1) writeFile(dir + "bin/w__3way_AshGrove - Sunset Bay.bin");
  if (game.unofficial2) writeFile(dir + "bin/w__3way_Marrow4 - Vimp Burgers.bin");
  if (game.censor) writeFile(dir + "bin/arpfix.gzp");
}

// A .reg string holding a Windows path (backslashes doubled).
std::string regText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

std::string gameKey(const std::string& destDir) {
  return "[Software\\\\PlanetMoon\\\\Giants] 1700000000\n#time=1d9\n\"DestDir\"=" +
         regText(destDir) + "\n\n";
}

class GameInstallTest : public ::testing::Test {
 protected:
  void SetUp() override { makeWinePrefix(prefix.path()); }

  // Beside-the-program game folder and the program's path in it.
  std::string besideDir() const { return root / "beside/"; }
  std::string programBeside() const { return besideDir() + "vantorel"; }
  // A program started outside any game folder.
  std::string programElsewhere() const { return root / "elsewhere/vantorel"; }
  // The game folder under C:, as C:\Games\Giants\ names it.
  std::string driveGame() const { return prefix / "drive_c/Games/Giants/"; }

  bool detect(const std::string& programPath,
              const std::optional<std::string>& override = std::nullopt) {
    return detectGameInstall(install, programPath, override, prefix.path());
  }

  TempDir root, prefix;
  GameInstall install;
};

TEST_F(GameInstallTest, FoundBesideTheProgramWithoutTheRegistry) {
  makeGame(besideDir(), {.censor = true});
  // A valid registry entry elsewhere is not consulted.
  makeGame(driveGame());
  writeUserReg(prefix.path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(install.gameDir, besideDir());
  EXPECT_TRUE(install.hasPatch14);
  EXPECT_TRUE(install.hasPmsMapPack1);
  EXPECT_TRUE(install.hasUnofficialMapPack1);
  EXPECT_TRUE(install.isCensored);
  EXPECT_FALSE(install.hasGmm);
  EXPECT_EQ(install.gmmDir, "");
}

TEST_F(GameInstallTest, FoundThroughTheRegistry) {
  makeGame(driveGame(), {.pms = false, .unofficial2 = false});
  struct Case {
    const char* destDir;
    const char* gameDir;
  } const cases[] = {
      {"C:\\Games\\Giants", "C:\\Games\\Giants\\"},
      {"C:\\Games\\Giants\\", "C:\\Games\\Giants\\"},
      {"C:/Games/Giants/", "C:/Games/Giants/"},
      {"c:\\GAMES\\giants", "c:\\GAMES\\giants\\"},
  };
  for (const Case& c : cases) {
    writeUserReg(prefix.path(), gameKey(c.destDir));
    install = {};
    ASSERT_TRUE(detect(programElsewhere())) << c.destDir;
    EXPECT_EQ(install.gameDir, c.gameDir);
    EXPECT_TRUE(install.hasPatch14);
    EXPECT_FALSE(install.hasPmsMapPack1);
    EXPECT_FALSE(install.hasUnofficialMapPack1);
    EXPECT_FALSE(install.isCensored);
  }
}

TEST_F(GameInstallTest, AFolderNeedsBothGiantsExeAndWorldList) {
  struct Case {
    const char* name;
    bool besideWorldList;    // beside the program: Giants.exe, and this
    bool registryGame;       // the registry names a folder with Giants.exe
    bool registryWorldList;  // and this
    const char* found;       // "beside", "registry" or "" for none
  } const cases[] = {
      {"beside without worldlist, no registry", false, false, false, ""},
      {"beside without worldlist, registry game", false, true, true, "registry"},
      {"registry folder without worldlist", false, true, false, ""},
      {"beside complete", true, true, false, "beside"},
  };
  for (const Case& c : cases) {
    TempDir caseRoot;
    TempDir casePrefix;
    makeWinePrefix(casePrefix.path());
    makeGame(caseRoot / "game/", {.worldList = c.besideWorldList});
    if (c.registryGame) {
      makeGame(casePrefix / "drive_c/Giants/", {.worldList = c.registryWorldList});
      writeUserReg(casePrefix.path(), gameKey("C:\\Giants"));
    }
    GameInstall caseInstall;
    const bool found =
        detectGameInstall(caseInstall, caseRoot / "game/vantorel", std::nullopt, casePrefix.path());
    const std::string expected = std::string(c.found) == "beside"     ? caseRoot / "game/"
                                 : std::string(c.found) == "registry" ? "C:\\Giants\\"
                                                                      : "";
    EXPECT_EQ(found, !expected.empty()) << c.name;
    EXPECT_EQ(caseInstall.gameDir, expected) << c.name;
  }
}

TEST_F(GameInstallTest, ProbesRequireFilesNotFolders) {
  makeGame(besideDir(), {.worldList = false, .pms = false});
  std::filesystem::create_directories(besideDir() + "bin/worldlist.bin");
  EXPECT_FALSE(detect(programBeside()));

  std::filesystem::remove(besideDir() + "bin/worldlist.bin");
  writeFile(besideDir() + "bin/worldlist.bin");
  std::filesystem::create_directories(besideDir() + "bin/w_m_Mecc_L6.bin");
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_FALSE(install.hasPmsMapPack1);
}

TEST_F(GameInstallTest, PatchIsTheExactSizeOfRelease14) {
  const struct {
    std::uintmax_t size;
    bool patched;
  } cases[] = {{1630208, true}, {1630209, false}, {1630207, false}, {0, false}};
  for (const auto& c : cases) {
    TempDir caseRoot;
    makeGame(caseRoot / "g/", {.exeSize = c.size});
    install.hasPatch14 = !c.patched;
    ASSERT_TRUE(detectGameInstall(install, caseRoot / "g/vantorel", std::nullopt, prefix.path()));
    EXPECT_EQ(install.hasPatch14, c.patched) << c.size;
    // Without a version resource, the size is all there is to know.
    EXPECT_EQ(install.gameVersion, c.patched ? "1.400" : "") << c.size;
  }
}

TEST_F(GameInstallTest, VersionFromTheProgramsResourcePatchedFrom14On) {
  const auto exe = [](const pe::Program& p) { return pe::build(p); };
  std::string damaged = exe({});
  pe::put32(damaged, pe::DataEntrySize, 0xC0000000u);
  const struct {
    const char* name;
    std::string exe;
    const char* version;
    bool patched, problem;
  } cases[] = {
      {"1.499", exe({.major = 1, .minor = 4, .build = 9, .revision = 9}), "1.499", true, false},
      {"1.498 as its minor number", exe({.major = 1, .minor = 498, .build = 0, .revision = 0}),
       "1.498", true, false},
      {"1.4 with a resource", exe({.major = 1, .minor = 4, .build = 0, .revision = 0}), "1.400",
       true, false},
      {"1.320", exe({.major = 1, .minor = 3, .build = 2, .revision = 0}), "1.320", false, false},
      {"no resource", exe({.hasResources = false}), "", false, false},
      {"damaged", damaged, "", false, true},
  };
  for (const auto& c : cases) {
    TempDir caseRoot;
    makeGame(caseRoot / "g/");
    writeFile(caseRoot / "g/Giants.exe", c.exe);
    install = {};
    ASSERT_TRUE(detectGameInstall(install, caseRoot / "g/vantorel", std::nullopt, prefix.path()));
    EXPECT_EQ(install.gameVersion, c.version) << c.name;
    EXPECT_EQ(install.hasPatch14, c.patched) << c.name;
    EXPECT_EQ(!install.versionProblem.empty(), c.problem) << c.name;
  }
}

TEST_F(GameInstallTest, MapPacks) {
  const struct {
    bool pms, first, second;
  } cases[] = {
      {true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    TempDir caseRoot;
    makeGame(caseRoot / "g/", {.pms = c.pms, .unofficial1 = c.first, .unofficial2 = c.second});
    ASSERT_TRUE(detectGameInstall(install, caseRoot / "g/vantorel", std::nullopt, prefix.path()));
    EXPECT_EQ(install.hasPmsMapPack1, c.pms);
    EXPECT_EQ(install.hasUnofficialMapPack1, c.first && c.second) << c.first << c.second;
  }
}

TEST_F(GameInstallTest, ModManagerFromItsRegistryEntry) {
  makeGame(driveGame());
  const struct {
    std::string sections;
    const char* gmmDir;
  } cases[] = {
      {"[SOFTWARE\\\\GMM] 1\n\"DESTDIR\"=\"C:\\\\GMM\"\n", "C:\\GMM\\"},
      {"[Software\\\\gmm] 1\n\"DestDir\"=\"C:\\\\Program Files\\\\GMM\\\\\"\n",
       "C:\\Program Files\\GMM\\"},
      {"[SOFTWARE\\\\GMM] 1\n\"DESTDIR\"=\"\"\n", ""},
      {"[SOFTWARE\\\\GMM] 1\n\"Other\"=\"C:\\\\GMM\"\n", ""},
      {"[SOFTWARE\\\\GMM] 1\n\"DESTDIR\"=dword:00000001\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The same whether the game is found beside the program or through the
    // registry.
    for (const bool beside : {true, false}) {
      TempDir caseRoot;
      if (beside) makeGame(caseRoot / "g/");
      writeUserReg(prefix.path(), gameKey("C:\\Games\\Giants") + c.sections);
      install = {};
      ASSERT_TRUE(detectGameInstall(install, caseRoot / "g/vantorel", std::nullopt, prefix.path()));
      EXPECT_EQ(install.gameDir, beside ? caseRoot / "g/" : "C:\\Games\\Giants\\");
      EXPECT_EQ(install.gmmDir, c.gmmDir) << c.sections;
      EXPECT_EQ(install.hasGmm, !std::string(c.gmmDir).empty()) << c.sections;
    }
  }
}

TEST_F(GameInstallTest, MixedCaseNamesOnDisk) {
  const std::string dir = root / "Mixed/";
  writeFileOfSize(dir + "GIANTS.EXE", Patch14ExeSize);
  writeFile(dir + "BIN/WorldList.BIN");
  writeFile(dir + "BIN/W_M_MECC_L6.BIN");
  writeFile(dir + "Bin/w__3WAY_AshGrove - SUNSET BAY.bin");
  writeFile(dir + "bin/W__3way_marrow4 - vimp burgers.BIN");
  writeFile(dir + "bin/ARPFIX.GZP");
  ASSERT_TRUE(detect(dir + "vantorel"));
  EXPECT_EQ(install.gameDir, dir);
  EXPECT_TRUE(install.hasPatch14);
  EXPECT_TRUE(install.hasPmsMapPack1);
  EXPECT_TRUE(install.hasUnofficialMapPack1);
  EXPECT_TRUE(install.isCensored);
}

TEST_F(GameInstallTest, NothingFoundLeavesTheFlags) {
  writeUserReg(prefix.path(), gameKey("C:\\Games\\Giants"));  // names a missing folder
  install.gmmDir = "C:\\GMM\\";
  install.hasPatch14 = false;
  install.isCensored = false;
  EXPECT_FALSE(detect(programElsewhere()));
  EXPECT_EQ(install.gameDir, "");
  EXPECT_EQ(install.gmmDir, "C:\\GMM\\");
  EXPECT_FALSE(install.hasPatch14);
  EXPECT_TRUE(install.hasPmsMapPack1);
  EXPECT_FALSE(install.isCensored);
  // No game, no version of the player's: no server is marked for its version.
  EXPECT_EQ(install.gameVersion, "");

  GameInstall fresh;
  EXPECT_FALSE(detectGameInstall(fresh, programElsewhere(), std::nullopt, root / "no-prefix"));
  EXPECT_EQ(fresh.gameDir, "");
  EXPECT_EQ(fresh.gameVersion, "");
}

TEST_F(GameInstallTest, RescansStartOverFromTheProgramsFolder) {
  makeGame(driveGame(), {.censor = true});
  writeUserReg(prefix.path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(install.gameDir, "C:\\Games\\Giants\\");
  EXPECT_TRUE(install.isCensored);

  std::filesystem::remove(driveGame() + "bin/arpfix.gzp");
  makeGame(besideDir(), {.exeSize = 5});
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(install.gameDir, besideDir());
  EXPECT_FALSE(install.hasPatch14);
  EXPECT_FALSE(install.isCensored);

  std::filesystem::remove_all(besideDir());
  std::filesystem::remove_all(driveGame());
  EXPECT_FALSE(detect(programBeside()));
}

TEST_F(GameInstallTest, GameDirOptionIsTriedFirst) {
  makeGame(root / "chosen/", {.censor = true});
  makeGame(besideDir());
  ASSERT_TRUE(detect(programBeside(), root / "chosen"));
  EXPECT_EQ(install.gameDir, root / "chosen/");
  EXPECT_TRUE(install.isCensored);

  ASSERT_TRUE(detect(programBeside(), root / "chosen/"));
  EXPECT_EQ(install.gameDir, root / "chosen/");

  // A relative folder is taken from the current folder.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  const bool found = detect(programBeside(), "chosen");
  std::filesystem::current_path(old);
  ASSERT_TRUE(found);
  EXPECT_EQ(install.gameDir, root / "chosen/");

  // A folder that is no game folder falls back to the program's own
  // folder, then to the registry, as usual.
  EXPECT_FALSE(isGameFolder(root / "elsewhere", prefix.path()));
  EXPECT_TRUE(isGameFolder(root / "chosen", prefix.path()));
  ASSERT_TRUE(detect(programBeside(), root / "elsewhere"));
  EXPECT_EQ(install.gameDir, besideDir());
  std::filesystem::remove_all(besideDir());
  makeGame(driveGame());
  writeUserReg(prefix.path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside(), root / "elsewhere"));
  EXPECT_EQ(install.gameDir, "C:\\Games\\Giants\\");
}

// Makes `path` a file that exists but can't be opened for reading, even by
// root; false when this system offers no way.
bool makeUnreadable(const std::string& path) {
  chmod(path.c_str(), 0);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return true;
  close(fd);
  // Root passes file permissions, but not those of a write-only kernel
  // setting, which is still a regular file.
  const char* const writeOnly = "/proc/sys/vm/drop_caches";
  fd = open(writeOnly, O_RDONLY);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  struct stat st {};
  if (stat(writeOnly, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::filesystem::remove(path);
  std::filesystem::create_symlink(writeOnly, path);
  return true;
}

TEST_F(GameInstallTest, UnreadableGiantsExeStopsTheRunAfterGameDir) {
  makeGame(besideDir(), {.pms = false, .censor = true});
  if (!makeUnreadable(besideDir() + "Giants.exe")) GTEST_SKIP() << "no file here refuses reading";
  install.hasPatch14 = false;
  install.hasPmsMapPack1 = true;
  install.isCensored = false;
  install.gameDir = "old";
  try {
    detect(programBeside());
    FAIL() << "no error raised";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("Giants.exe"), std::string::npos) << error.what();
    EXPECT_EQ(error.code(), std::errc::permission_denied);
  }
  EXPECT_EQ(install.gameDir, besideDir());
  EXPECT_FALSE(install.hasPatch14);
  EXPECT_TRUE(install.hasPmsMapPack1);
  EXPECT_FALSE(install.isCensored);
}

}  // namespace
