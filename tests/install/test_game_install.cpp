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
  bool WorldList = true;
  std::uintmax_t ExeSize = Patch14ExeSize;
  bool PMS = true, Unofficial1 = true, Unofficial2 = true, Censor = false;
};

// Writes a game folder (Unix path, with a trailing slash) with the files
// named as the installer writes them.
void makeGame(const std::string& dir, const GameCase& game = {}) {
  writeFileOfSize(dir + "Giants.exe", game.ExeSize);
  if (game.WorldList) writeFile(dir + "bin/worldlist.bin");
  if (game.PMS) writeFile(dir + "bin/w_m_Mecc_L6.bin");
  if (game.Unofficial1) writeFile(dir + "bin/w__3way_AshGrove - Sunset Bay.bin");
  if (game.Unofficial2) writeFile(dir + "bin/w__3way_Marrow4 - Vimp Burgers.bin");
  if (game.Censor) writeFile(dir + "bin/arpfix.gzp");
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
  void SetUp() override { makeWinePrefix(Prefix.Path()); }

  // Beside-the-program game folder and the program's path in it.
  std::string Beside() const { return Root / "beside/"; }
  std::string programBeside() const { return Beside() + "vantorel"; }
  // A program started outside any game folder.
  std::string programElsewhere() const { return Root / "elsewhere/vantorel"; }
  // The game folder under C:, as C:\Games\Giants\ names it.
  std::string driveGame() const { return Prefix / "drive_c/Games/Giants/"; }

  bool detect(const std::string& programPath,
              const std::optional<std::string>& override = std::nullopt) {
    return detectGameInstall(Install, programPath, override, Prefix.Path());
  }

  TempDir Root, Prefix;
  GameInstall Install;
};

TEST_F(GameInstallTest, FoundBesideTheProgramWithoutTheRegistry) {
  makeGame(Beside(), {.Censor = true});
  // A valid registry entry elsewhere is not consulted.
  makeGame(driveGame());
  writeUserReg(Prefix.Path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(Install.gameDir, Beside());
  EXPECT_TRUE(Install.hasPatch14);
  EXPECT_TRUE(Install.hasPmsMapPack1);
  EXPECT_TRUE(Install.hasUnofficialMapPack1);
  EXPECT_TRUE(Install.isCensored);
  EXPECT_FALSE(Install.hasGmm);
  EXPECT_EQ(Install.gmmDir, "");
}

TEST_F(GameInstallTest, FoundThroughTheRegistry) {
  makeGame(driveGame(), {.PMS = false, .Unofficial2 = false});
  struct Case {
    const char* DestDir;
    const char* GameDir;
  } const cases[] = {
      {"C:\\Games\\Giants", "C:\\Games\\Giants\\"},
      {"C:\\Games\\Giants\\", "C:\\Games\\Giants\\"},
      {"C:/Games/Giants/", "C:/Games/Giants/"},
      {"c:\\GAMES\\giants", "c:\\GAMES\\giants\\"},
  };
  for (const Case& c : cases) {
    writeUserReg(Prefix.Path(), gameKey(c.DestDir));
    Install = {};
    ASSERT_TRUE(detect(programElsewhere())) << c.DestDir;
    EXPECT_EQ(Install.gameDir, c.GameDir);
    EXPECT_TRUE(Install.hasPatch14);
    EXPECT_FALSE(Install.hasPmsMapPack1);
    EXPECT_FALSE(Install.hasUnofficialMapPack1);
    EXPECT_FALSE(Install.isCensored);
  }
}

TEST_F(GameInstallTest, AFolderNeedsBothGiantsExeAndWorldList) {
  struct Case {
    const char* Name;
    bool BesideWorldList;    // beside the program: Giants.exe, and this
    bool RegistryGame;       // the registry names a folder with Giants.exe
    bool RegistryWorldList;  // and this
    const char* Found;       // "beside", "registry" or "" for none
  } const cases[] = {
      {"beside without worldlist, no registry", false, false, false, ""},
      {"beside without worldlist, registry game", false, true, true, "registry"},
      {"registry folder without worldlist", false, true, false, ""},
      {"beside complete", true, true, false, "beside"},
  };
  for (const Case& c : cases) {
    TempDir root;
    TempDir prefix;
    makeWinePrefix(prefix.Path());
    makeGame(root / "game/", {.WorldList = c.BesideWorldList});
    if (c.RegistryGame) {
      makeGame(prefix / "drive_c/Giants/", {.WorldList = c.RegistryWorldList});
      writeUserReg(prefix.Path(), gameKey("C:\\Giants"));
    }
    GameInstall install;
    const bool found =
        detectGameInstall(install, root / "game/vantorel", std::nullopt, prefix.Path());
    const std::string expected = std::string(c.Found) == "beside"     ? root / "game/"
                                 : std::string(c.Found) == "registry" ? "C:\\Giants\\"
                                                                      : "";
    EXPECT_EQ(found, !expected.empty()) << c.Name;
    EXPECT_EQ(install.gameDir, expected) << c.Name;
  }
}

TEST_F(GameInstallTest, ProbesRequireFilesNotFolders) {
  makeGame(Beside(), {.WorldList = false, .PMS = false});
  std::filesystem::create_directories(Beside() + "bin/worldlist.bin");
  EXPECT_FALSE(detect(programBeside()));

  std::filesystem::remove(Beside() + "bin/worldlist.bin");
  writeFile(Beside() + "bin/worldlist.bin");
  std::filesystem::create_directories(Beside() + "bin/w_m_Mecc_L6.bin");
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_FALSE(Install.hasPmsMapPack1);
}

TEST_F(GameInstallTest, PatchIsTheExactSizeOfRelease14) {
  const struct {
    std::uintmax_t Size;
    bool Patched;
  } cases[] = {{1630208, true}, {1630209, false}, {1630207, false}, {0, false}};
  for (const auto& c : cases) {
    TempDir root;
    makeGame(root / "g/", {.ExeSize = c.Size});
    Install.hasPatch14 = !c.Patched;
    ASSERT_TRUE(detectGameInstall(Install, root / "g/vantorel", std::nullopt, Prefix.Path()));
    EXPECT_EQ(Install.hasPatch14, c.Patched) << c.Size;
    // Without a version resource, the size is all there is to know.
    EXPECT_EQ(Install.gameVersion, c.Patched ? "1.400" : "") << c.Size;
  }
}

TEST_F(GameInstallTest, VersionFromTheProgramsResourcePatchedFrom14On) {
  const auto exe = [](const pe::Program& p) { return pe::build(p); };
  std::string damaged = exe({});
  pe::put32(damaged, pe::DataEntrySize, 0xC0000000u);
  const struct {
    const char* Name;
    std::string Exe;
    const char* Version;
    bool Patched, Problem;
  } cases[] = {
      {"1.499", exe({.Major = 1, .Minor = 4, .Build = 9, .Revision = 9}), "1.499", true, false},
      {"1.498 as its minor number", exe({.Major = 1, .Minor = 498, .Build = 0, .Revision = 0}),
       "1.498", true, false},
      {"1.4 with a resource", exe({.Major = 1, .Minor = 4, .Build = 0, .Revision = 0}), "1.400",
       true, false},
      {"1.320", exe({.Major = 1, .Minor = 3, .Build = 2, .Revision = 0}), "1.320", false, false},
      {"no resource", exe({.HasResources = false}), "", false, false},
      {"damaged", damaged, "", false, true},
  };
  for (const auto& c : cases) {
    TempDir root;
    makeGame(root / "g/");
    writeFile(root / "g/Giants.exe", c.Exe);
    Install = {};
    ASSERT_TRUE(detectGameInstall(Install, root / "g/vantorel", std::nullopt, Prefix.Path()));
    EXPECT_EQ(Install.gameVersion, c.Version) << c.Name;
    EXPECT_EQ(Install.hasPatch14, c.Patched) << c.Name;
    EXPECT_EQ(!Install.versionProblem.empty(), c.Problem) << c.Name;
  }
}

TEST_F(GameInstallTest, MapPacks) {
  const struct {
    bool PMS, First, Second;
  } cases[] = {
      {true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    TempDir root;
    makeGame(root / "g/", {.PMS = c.PMS, .Unofficial1 = c.First, .Unofficial2 = c.Second});
    ASSERT_TRUE(detectGameInstall(Install, root / "g/vantorel", std::nullopt, Prefix.Path()));
    EXPECT_EQ(Install.hasPmsMapPack1, c.PMS);
    EXPECT_EQ(Install.hasUnofficialMapPack1, c.First && c.Second) << c.First << c.Second;
  }
}

TEST_F(GameInstallTest, ModManagerFromItsRegistryEntry) {
  makeGame(driveGame());
  const struct {
    std::string Sections;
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
      TempDir root;
      if (beside) makeGame(root / "g/");
      writeUserReg(Prefix.Path(), gameKey("C:\\Games\\Giants") + c.Sections);
      Install = {};
      ASSERT_TRUE(detectGameInstall(Install, root / "g/vantorel", std::nullopt, Prefix.Path()));
      EXPECT_EQ(Install.gameDir, beside ? root / "g/" : "C:\\Games\\Giants\\");
      EXPECT_EQ(Install.gmmDir, c.gmmDir) << c.Sections;
      EXPECT_EQ(Install.hasGmm, !std::string(c.gmmDir).empty()) << c.Sections;
    }
  }
}

TEST_F(GameInstallTest, MixedCaseNamesOnDisk) {
  const std::string dir = Root / "Mixed/";
  writeFileOfSize(dir + "GIANTS.EXE", Patch14ExeSize);
  writeFile(dir + "BIN/WorldList.BIN");
  writeFile(dir + "BIN/W_M_MECC_L6.BIN");
  writeFile(dir + "Bin/w__3WAY_AshGrove - SUNSET BAY.bin");
  writeFile(dir + "bin/W__3way_marrow4 - vimp burgers.BIN");
  writeFile(dir + "bin/ARPFIX.GZP");
  ASSERT_TRUE(detect(dir + "vantorel"));
  EXPECT_EQ(Install.gameDir, dir);
  EXPECT_TRUE(Install.hasPatch14);
  EXPECT_TRUE(Install.hasPmsMapPack1);
  EXPECT_TRUE(Install.hasUnofficialMapPack1);
  EXPECT_TRUE(Install.isCensored);
}

TEST_F(GameInstallTest, NothingFoundLeavesTheFlags) {
  writeUserReg(Prefix.Path(), gameKey("C:\\Games\\Giants"));  // names a missing folder
  Install.gmmDir = "C:\\GMM\\";
  Install.hasPatch14 = false;
  Install.isCensored = false;
  EXPECT_FALSE(detect(programElsewhere()));
  EXPECT_EQ(Install.gameDir, "");
  EXPECT_EQ(Install.gmmDir, "C:\\GMM\\");
  EXPECT_FALSE(Install.hasPatch14);
  EXPECT_TRUE(Install.hasPmsMapPack1);
  EXPECT_FALSE(Install.isCensored);
  // No game, no version of the player's: no server is marked for its version.
  EXPECT_EQ(Install.gameVersion, "");

  GameInstall fresh;
  EXPECT_FALSE(detectGameInstall(fresh, programElsewhere(), std::nullopt, Root / "no-prefix"));
  EXPECT_EQ(fresh.gameDir, "");
  EXPECT_EQ(fresh.gameVersion, "");
}

TEST_F(GameInstallTest, RescansStartOverFromTheProgramsFolder) {
  makeGame(driveGame(), {.Censor = true});
  writeUserReg(Prefix.Path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(Install.gameDir, "C:\\Games\\Giants\\");
  EXPECT_TRUE(Install.isCensored);

  std::filesystem::remove(driveGame() + "bin/arpfix.gzp");
  makeGame(Beside(), {.ExeSize = 5});
  ASSERT_TRUE(detect(programBeside()));
  EXPECT_EQ(Install.gameDir, Beside());
  EXPECT_FALSE(Install.hasPatch14);
  EXPECT_FALSE(Install.isCensored);

  std::filesystem::remove_all(Beside());
  std::filesystem::remove_all(driveGame());
  EXPECT_FALSE(detect(programBeside()));
}

TEST_F(GameInstallTest, GameDirOptionIsTriedFirst) {
  makeGame(Root / "chosen/", {.Censor = true});
  makeGame(Beside());
  ASSERT_TRUE(detect(programBeside(), Root / "chosen"));
  EXPECT_EQ(Install.gameDir, Root / "chosen/");
  EXPECT_TRUE(Install.isCensored);

  ASSERT_TRUE(detect(programBeside(), Root / "chosen/"));
  EXPECT_EQ(Install.gameDir, Root / "chosen/");

  // A relative folder is taken from the current folder.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(Root.Path());
  const bool found = detect(programBeside(), "chosen");
  std::filesystem::current_path(old);
  ASSERT_TRUE(found);
  EXPECT_EQ(Install.gameDir, Root / "chosen/");

  // A folder that is no game folder falls back to the program's own
  // folder, then to the registry, as usual.
  EXPECT_FALSE(isGameFolder(Root / "elsewhere", Prefix.Path()));
  EXPECT_TRUE(isGameFolder(Root / "chosen", Prefix.Path()));
  ASSERT_TRUE(detect(programBeside(), Root / "elsewhere"));
  EXPECT_EQ(Install.gameDir, Beside());
  std::filesystem::remove_all(Beside());
  makeGame(driveGame());
  writeUserReg(Prefix.Path(), gameKey("C:\\Games\\Giants"));
  ASSERT_TRUE(detect(programBeside(), Root / "elsewhere"));
  EXPECT_EQ(Install.gameDir, "C:\\Games\\Giants\\");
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
  makeGame(Beside(), {.PMS = false, .Censor = true});
  if (!makeUnreadable(Beside() + "Giants.exe")) GTEST_SKIP() << "no file here refuses reading";
  Install.hasPatch14 = false;
  Install.hasPmsMapPack1 = true;
  Install.isCensored = false;
  Install.gameDir = "old";
  try {
    detect(programBeside());
    FAIL() << "no error raised";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("Giants.exe"), std::string::npos) << error.what();
    EXPECT_EQ(error.code(), std::errc::permission_denied);
  }
  EXPECT_EQ(Install.gameDir, Beside());
  EXPECT_FALSE(Install.hasPatch14);
  EXPECT_TRUE(Install.hasPmsMapPack1);
  EXPECT_FALSE(Install.isCensored);
}

}  // namespace
