/*
 * Runs the search for installed games on home folders laid out as Wine, Heroic, Lutris, Bottles
 * and Steam leave them. Each HomeCase has a function that builds one such home, the installs
 * expected from it in order, and the beginnings of the lines expected on the error stream. One
 * test goes through the whole table with findInstalls; others fetch a layout with homeCase to
 * check a named folder and the program's start. The home is a temporary folder whose path is known
 * only at run time, so expected paths are written with "~" and inHome fills it in.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "PeFiles.h"
#include "TestFolders.h"
#include "install/GameInstall.h"
#include "install/InstallSearch.h"

namespace {

// The game's two probe files in a folder (a Unix path).
void makeGame(const std::string& dir) {
  // Two bytes are enough here: a folder counts as a game by its file names, and the tests about
  // versions write a real program over this one.
  writeFile(dir + "/Giants.exe", "MZ");
  writeFile(dir + "/bin/worldlist.bin");
}

// A registry file's section with the installer's DestDir; the path's
// backslashes are doubled as Wine writes them.
std::string destDirSection(const std::string& key, const std::string& windowsPath) {
  std::string escaped;
  // C:\Giants comes out as C:\\Giants. The key, unlike the path, is used as given, so callers
  // double its backslashes themselves.
  for (char c : windowsPath) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "[" + key + "] 1700000000\n\"DestDir\"=\"" + escaped + "\"\n\n";
}

// The machine-wide half of the registry. The Lutris case needs it, where DestDir stands below
// Wow6432Node and not in user.reg.
void writeSystemReg(const std::string& prefix, const std::string& sections) {
  writeFile(
      prefix + "/system.reg",
      "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n" + sections);
}

// What a found install is, with the home folder written as "~".
struct Expected {
  std::string gameDir;
  RunnerKind kind;
  std::string source, prefix, program, extra;  // Extra: app id, bottle or compat folder
};

// The order of the installs counts, that of the complaints does not. A complaint may stop short of
// the full line, since just its beginning is compared.
struct HomeCase {
  const char* name;
  std::function<void(const std::string& home)> build;
  std::vector<Expected> found;
  std::vector<std::string> complaints = {};  // what the lines on standard error name, "~" for home
  std::string winePrefix = {};               // $WINEPREFIX below home, when set
};

// Only a "~" at the very start is replaced: "~/.wine" with the home /tmp/h gives /tmp/h/.wine.
// Empty strings, app ids and bottle names pass through unchanged.
std::string inHome(const std::string& home, const std::string& text) {
  return text.rfind('~', 0) == 0 ? home + text.substr(1) : text;
}

// Wine prefixes and Heroic.
std::vector<HomeCase> wineAndHeroicCases() {
  return {
      {"WineWithDestDir",
       [](const std::string& home) {
         makeWinePrefix(home + "/.wine");
         makeGame(home + "/.wine/drive_c/Games/Giants");
         writeUserReg(home + "/.wine",
                      destDirSection("Software\\\\PlanetMoon\\\\Giants", "C:\\Games\\Giants"));
       },
       {{"~/.wine/drive_c/Games/Giants/", RunnerKind::Wine, "", "~/.wine", "", ""}}},
      {"WineCopiedToGogGamesWithoutDestDir",
       [](const std::string& home) {
         // There is no registry entry in this prefix, so the game has to turn up by looking into
         // the usual folders of drive C.
         makeWinePrefix(home + "/.wine");
         makeGame(home + "/.wine/drive_c/GOG Games/Giants Citizen Kabuto");
       },
       {{"~/.wine/drive_c/GOG Games/Giants Citizen Kabuto/", RunnerKind::Wine, "", "~/.wine", "",
         ""}}},
      {"WinePrefixFromTheEnvironmentWithAPublisherFolder",
       [](const std::string& home) {
         // This prefix is reached through winePrefix alone. The game lies one level deeper than
         // usual, below a publisher's folder.
         makeWinePrefix(home + "/other");
         makeGame(home + "/other/drive_c/Program Files (x86)/Interplay/Giants");
       },
       {{"~/other/drive_c/Program Files (x86)/Interplay/Giants/", RunnerKind::Wine, "", "~/other",
         "", ""}},
       {},
       "other"},
      {"HeroicGogWithWine",
       [](const std::string& home) {
         makeGame(home + "/Games/Heroic/Giants Citizen Kabuto");
         // The list of installed games gives the folder and the appName; that name then leads to
         // the settings file, which holds the prefix and the Wine program.
         writeFile(home + "/.config/heroic/gog_store/installed.json",
                   R"({"installed": [{"platform": "windows", "appName": "1207658890",
                       "install_path": ")" +
                       home + R"(/Games/Heroic/Giants Citizen Kabuto"}]})");
         // Neither the prefix nor the Wine program is made on disk, so both are expected just as
         // the settings state them.
         writeFile(home + "/.config/heroic/GamesConfig/1207658890.json",
                   R"({"1207658890": {"winePrefix": ")" + home +
                       R"(/Games/Heroic/Prefixes/Giants", "wineVersion": {"bin": ")" + home +
                       R"(/.config/heroic/tools/wine/Wine-GE/bin/wine", "type": "wine"}}})");
       },
       {{"~/Games/Heroic/Giants Citizen Kabuto/", RunnerKind::Wine, "Heroic",
         "~/Games/Heroic/Prefixes/Giants", "~/.config/heroic/tools/wine/Wine-GE/bin/wine", ""}}},
      {"HeroicFlatpakWithProton",
       [](const std::string& home) {
         const std::string root = home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic";
         makeGame(home + "/Games/Heroic/Giants");
         writeFile(root + "/gog_store/installed.json",
                   R"({"installed": [{"appName": "1207658890", "install_path": ")" + home +
                       R"(/Games/Heroic/Giants"}]})");
         // For Proton the configured winePrefix is the compat folder, and the real prefix is pfx
         // inside it. The expected result therefore has both paths.
         writeFile(root + "/GamesConfig/1207658890.json",
                   R"({"1207658890": {"winePrefix": ")" + home +
                       R"(/Games/Heroic/Prefixes/Giants", "wineVersion": {"bin": ")" + home +
                       R"(/proton/GE-Proton9/proton", "type": "proton"}}})");
       },
       {{"~/Games/Heroic/Giants/", RunnerKind::Proton, "Heroic (Flatpak)",
         "~/Games/Heroic/Prefixes/Giants/pfx", "~/proton/GE-Proton9/proton",
         "~/Games/Heroic/Prefixes/Giants"}}},
      {"HeroicWithoutItsGamesSettings",
       [](const std::string& home) {
         makeGame(home + "/Games/Heroic/Giants");
         writeFile(home + "/.config/heroic/gog_store/installed.json",
                   R"({"installed": [{"appName": "1207658890", "install_path": ")" + home +
                       R"(/Games/Heroic/Giants"}]})");
         // Valid JSON, but without an entry for this game. The game is still listed, with plain
         // Wine and no source or prefix, and one line tells what is missing.
         writeFile(home + "/.config/heroic/GamesConfig/1207658890.json", "{\"other\": {}}");
       },
       {{"~/Games/Heroic/Giants/", RunnerKind::Wine, "", "", "", ""}},
       {"~/.config/heroic/GamesConfig/1207658890.json: no settings for 1207658890"}},
  };
}

// Lutris, Bottles and Steam.
std::vector<HomeCase> otherLauncherCases() {
  return {
      {"LutrisWithItsRunnerAndDestDirInSystemReg",
       [](const std::string& home) {
         makeWinePrefix(home + "/Games/giants");
         makeGame(home + "/Games/giants/drive_c/Giants");
         writeSystemReg(
             home + "/Games/giants",
             destDirSection("Software\\\\Wow6432Node\\\\PlanetMoon\\\\Giants", "C:\\Giants"));
         // The exe is relative to the prefix and in other letters than on disk, yet must be
         // matched to the folder that DestDir names. The version names a folder below Lutris's
         // Wine runners, whose bin/wine becomes the program.
         writeFile(home + "/.local/share/lutris/games/giants-citizen-kabuto-1700000000.yml",
                   "game:\n  exe: drive_c/Giants/GIANTS.EXE\n  prefix: " + home +
                       "/Games/giants\nsystem: {}\nwine:\n  version: lutris-7.2-2-x86_64\n");
       },
       {{"~/Games/giants/drive_c/Giants/", RunnerKind::Wine, "Lutris", "~/Games/giants",
         "~/.local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine", ""}}},
      {"LutrisWithTheWineRunnersVersion",
       [](const std::string& home) {
         makeWinePrefix(home + "/Games/g");
         makeGame(home + "/Games/g/drive_c/Giants");
         writeFile(home + "/.local/share/lutris/games/giants.yml",
                   "game:\n  exe: " + home +
                       "/Games/g/drive_c/Giants/Giants.exe\n  prefix: " + home + "/Games/g\n");
         // The game's own file has no version, so the one set for the Wine runner as a whole
         // applies.
         writeFile(home + "/.local/share/lutris/runners/wine.yml",
                   "wine:\n  version: wine-ge-8-26-x86_64\n");
       },
       {{"~/Games/g/drive_c/Giants/", RunnerKind::Wine, "Lutris", "~/Games/g",
         "~/.local/share/lutris/runners/wine/wine-ge-8-26-x86_64/bin/wine", ""}}},
      {"OlderLutrisWithTheSystemWine",
       [](const std::string& home) {
         makeWinePrefix(home + "/Games/old");
         makeGame(home + "/Games/old/drive_c/GOG Games/Giants");
         // The older place for game files. The version "system" stands for no folder below the
         // runners, so the program stays empty.
         writeFile(home + "/.config/lutris/games/giants.yml",
                   "game:\n  exe: \"" + home +
                       "/Games/old/drive_c/GOG Games/Giants/Giants.exe\"\n"
                       "  prefix: " +
                       home + "/Games/old\nwine:\n  version: system\n");
       },
       {{"~/Games/old/drive_c/GOG Games/Giants/", RunnerKind::Wine, "Lutris", "~/Games/old", "",
         ""}}},
      {"BottlesFlatpakWithDestDir",
       [](const std::string& home) {
         const std::string bottle =
             home + "/.var/app/com.usebottles.bottles/data/bottles/bottles/Giants";
         makeWinePrefix(bottle);
         makeGame(bottle + "/drive_c/Games/Giants");
         writeUserReg(bottle,
                      destDirSection("Software\\\\PlanetMoon\\\\Giants", "C:\\Games\\Giants"));
         // The bottle is known by the Name in this file, "Giants Bottle", and not by its folder,
         // "Giants". The name inside External_Programs belongs to a program and must not be taken
         // for it.
         writeFile(bottle + "/bottle.yml",
                   "Arch: win64\nCustom_Path: false\nEnvironment: Gaming\nName: Giants Bottle\n"
                   "Path: Giants\nRunner: soda-7.0-9\nExternal_Programs:\n  abc:\n"
                   "    name: Giants\n");
       },
       {{"~/.var/app/com.usebottles.bottles/data/bottles/bottles/Giants/drive_c/Games/Giants/",
         RunnerKind::BottlesFlatpak, "Bottles (Flatpak)",
         "~/.var/app/com.usebottles.bottles/data/bottles/bottles/Giants", "", "Giants Bottle"}}},
      {"NativeBottlesWithItsRunner",
       [](const std::string& home) {
         // Outside Flatpak the bottle's runner is started directly, so the kind is Wine and the
         // program is built from Runner: caffe-9.7 gives runners/caffe-9.7/bin/wine.
         const std::string bottle = home + "/.local/share/bottles/bottles/G";
         makeWinePrefix(bottle);
         makeGame(bottle + "/drive_c/Program Files/Giants");
         writeFile(bottle + "/bottle.yml", "Name: G\nPath: G\nRunner: caffe-9.7\n");
       },
       {{"~/.local/share/bottles/bottles/G/drive_c/Program Files/Giants/", RunnerKind::Wine,
         "Bottles", "~/.local/share/bottles/bottles/G",
         "~/.local/share/bottles/runners/caffe-9.7/bin/wine", ""}}},
      {"SteamLibraryWithAProtonPrefix",
       [](const std::string& home) {
         const std::string steam = home + "/.local/share/Steam";
         const std::string library = home + "/SteamLibrary";
         // The game lies in the second library, which can be found only by reading this list.
         writeFile(steam + "/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam +
                       "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n}\n");
         makeGame(library + "/steamapps/common/Giants Citizen Kabuto");
         // The installdir ties the folder below common to its app id, and the id in turn leads to
         // the prefix in compatdata.
         writeFile(library + "/steamapps/appmanifest_1111480.acf",
                   "\"AppState\"\n{\n\t\"appid\"\t\t\"1111480\"\n\t\"name\"\t\t\"Giants\"\n"
                   "\t\"installdir\"\t\t\"Giants Citizen Kabuto\"\n}\n");
         // A second manifest in the same library, for another folder; its id must not end up with
         // the game.
         writeFile(library + "/steamapps/appmanifest_7.acf",
                   "\"AppState\"\n{\n\t\"appid\"\t\t\"7\"\n\t\"installdir\"\t\t\"Other\"\n}\n");
         std::filesystem::create_directories(library + "/steamapps/compatdata/1111480/pfx");
         std::filesystem::create_directories(home + "/.steam");
         // Steam's folder can now be reached by two paths, and the game must still be listed once.
         std::filesystem::create_directory_symlink(steam, home + "/.steam/steam");
       },
       {{"~/SteamLibrary/steamapps/common/Giants Citizen Kabuto/", RunnerKind::Steam, "Steam",
         "~/SteamLibrary/steamapps/compatdata/1111480/pfx", "", "1111480"}}},
  };
}

// Damaged files and files that are no files.
std::vector<HomeCase> damagedFileCases() {
  return {
      {"DamagedFilesCostALineEachAndTheSearchGoesOn",
       [](const std::string& home) {
         writeFile(home + "/.local/share/lutris/games/broken.yml", "game:\n\texe: x\n");
         // Breaks off inside the array. The expected complaint ends after the file's name, which
         // leaves the wording of the JSON error open.
         writeFile(home + "/.config/heroic/gog_store/installed.json", "{\"installed\": [");
         writeFile(home + "/.local/share/Steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n");
         writeFile(home + "/.local/share/bottles/bottles/B/bottle.yml", "Name: 'B\n");
         // 2 << 20 is 2097152 bytes, above the size up to which a launcher's file is read.
         writeFileOfSize(home + "/.config/lutris/games/huge.yml", 2 << 20);
         // The game is there but its manifest below is cut off, which costs two lines: one for the
         // file and one for the folder without an owner. The install is listed all the same, as
         // plain Wine without a prefix.
         makeGame(home + "/.local/share/Steam/steamapps/common/Giants");
         writeFile(home + "/.local/share/Steam/steamapps/appmanifest_1111480.acf",
                   "\"AppState\"\n{\n");
         // An undamaged install beside all the broken files, to show that the search reached it.
         makeWinePrefix(home + "/.wine");
         makeGame(home + "/.wine/drive_c/GOG Games/Giants");
       },
       {{"~/.local/share/Steam/steamapps/common/Giants/", RunnerKind::Wine, "", "", "", ""},
        {"~/.wine/drive_c/GOG Games/Giants/", RunnerKind::Wine, "", "~/.wine", "", ""}},
       {"~/.local/share/lutris/games/broken.yml: a tab in the indentation (line 2)",
        "~/.config/heroic/gog_store/installed.json: ",
        "~/.local/share/bottles/bottles/B/bottle.yml: an unclosed quote (line 1)",
        "~/.config/lutris/games/huge.yml: is larger than a launcher's file can be",
        "~/.local/share/Steam/steamapps/libraryfolders.vdf: the file ends inside a block",
        "~/.local/share/Steam/steamapps/appmanifest_1111480.acf: the file ends inside a block",
        "~/.local/share/Steam/steamapps/common/Giants: no app manifest owns it"}},
      {"PipesAndLinkLoopsWhereFilesBelongAreNoStop",
       [](const std::string& home) {
         // A named pipe blocks whoever opens it; a loop of links makes each
         // look at the path fail.
         std::filesystem::create_directories(home + "/.local/share/lutris/games");
         mkfifo((home + "/.local/share/lutris/games/a-pipe.yml").c_str(), 0600);
         std::filesystem::create_directories(home + "/Games/p/drive_c");
         // This pipe stands where a registry file belongs, in a prefix named by the Lutris file
         // below. It must not block the search, and no line is expected for it.
         mkfifo((home + "/Games/p/user.reg").c_str(), 0600);
         writeFile(home + "/.local/share/lutris/games/p.yml",
                   "game:\n  prefix: " + home + "/Games/p\n");
         makeWinePrefix(home + "/.wine");
         const std::string gog = home + "/.wine/drive_c/GOG Games";
         makeGame(gog + "/Giants");
         // A link's target is taken from the folder the link is in, so these two point at each
         // other. Resolving either one fails with an error, which must not end the search.
         std::filesystem::create_symlink("loop-b", gog + "/loop-a");
         std::filesystem::create_symlink("loop-a", gog + "/loop-b");
         std::filesystem::create_directories(gog + "/Publisher");
         // The same trouble one level further down, where the search looks for games below a
         // publisher's folder.
         std::filesystem::create_symlink("self", gog + "/Publisher/self");
       },
       {{"~/.wine/drive_c/GOG Games/Giants/", RunnerKind::Wine, "", "~/.wine", "", ""}},
       {"~/.local/share/lutris/games/a-pipe.yml: is not a file"}},
  };
}

const std::vector<HomeCase>& homeCases() {
  // Built on the first call and kept, so the references that homeCase hands out stay valid for the
  // whole run.
  static const std::vector<HomeCase> Cases = [] {
    std::vector<HomeCase> all = wineAndHeroicCases();
    for (HomeCase& c : otherLauncherCases()) all.push_back(std::move(c));
    for (HomeCase& c : damagedFileCases()) all.push_back(std::move(c));
    return all;
  }();
  return Cases;
}

const HomeCase& homeCase(const std::string& name) {
  for (const HomeCase& c : homeCases())
    if (c.name == name) return c;
  // A mistyped name ends the test with an error in place of a reference to nothing.
  throw std::logic_error("no home " + name);
}

TEST(InstallSearchTest, FindsEachLayoutWithItsPrefixAndRunner) {
  for (const HomeCase& c : homeCases()) {
    SCOPED_TRACE(c.name);
    TempDir home;
    c.build(home.path());
    SearchPlaces places;
    places.home = home.path();
    // Left unset for an empty string, since joining it to the home would make the home folder
    // itself a prefix.
    if (!c.winePrefix.empty()) places.winePrefix = home / c.winePrefix;
    std::ostringstream err;
    const std::vector<FoundInstall> found = findInstalls(places, err);
    // Has to stop the test on a mismatch: the loop below uses the same index in both lists.
    ASSERT_EQ(found.size(), c.found.size()) << err.str();
    for (size_t i = 0; i < found.size(); ++i) {
      const Expected& want = c.found[i];
      const GameRunner& runner = found[i].runner;
      EXPECT_EQ(found[i].gameDir, inHome(home.path(), want.gameDir));
      EXPECT_EQ(runner.kind, want.kind);
      EXPECT_EQ(runner.source, want.source);
      EXPECT_EQ(runner.prefix, inHome(home.path(), want.prefix));
      EXPECT_EQ(runner.program, inHome(home.path(), want.program));
      // The field to compare depends on the kind. Plain Wine falls to the last branch, where the
      // compat folder has to be empty.
      const std::string extra = runner.kind == RunnerKind::Steam            ? runner.appId
                                : runner.kind == RunnerKind::BottlesFlatpak ? runner.bottle
                                                                            : runner.compatDataDir;
      EXPECT_EQ(extra, inHome(home.path(), want.extra));
    }
    // One line per damaged file, each naming it.
    std::vector<std::string> lines;
    std::istringstream in(err.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Together with the search below this means that no line is missing or left over, whatever
    // their order.
    ASSERT_EQ(lines.size(), c.complaints.size()) << err.str();
    for (const std::string& complaint : c.complaints) {
      const std::string wanted = "vantorel: " + inHome(home.path(), complaint);
      // The line has to begin with the wanted text, so a path that merely appears later in some
      // other line does not count.
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.rfind(wanted, 0) == 0; }))
          << wanted << "\n"
          << err.str();
    }
  }
}

TEST(InstallSearchTest, ANamedFolderComesFirstAndTakesTheRunnerOfItsLauncher) {
  TempDir home;
  homeCase("LutrisWithItsRunnerAndDestDirInSystemReg").build(home.path());
  makeWinePrefix(home / ".wine");
  makeGame(home / ".wine/drive_c/GOG Games/Giants");
  SearchPlaces places;
  places.home = home.path();
  // The same folder that the Lutris file leads to. It must be listed once, in front, and with the
  // runner that Lutris sets for it, hence two installs and not three.
  places.gameDir = home / "Games/giants/drive_c/Giants";
  std::ostringstream err;
  const std::vector<FoundInstall> found = findInstalls(places, err);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].gameDir, home / "Games/giants/drive_c/Giants/");
  EXPECT_EQ(found[0].runner.source, "Lutris");
  EXPECT_EQ(found[1].gameDir, home / ".wine/drive_c/GOG Games/Giants/");

  // A folder picked by hand outside every launcher: plain Wine in the
  // prefix it lies in.
  makeWinePrefix(home / "loose");
  makeGame(home / "loose/drive_c/G");
  // The earlier results are passed along so that a folder already among them keeps its runner;
  // this one is not, and its prefix is worked out from the drive_c above it.
  const FoundInstall loose = installOfFolder(home / "loose/drive_c/G", found);
  EXPECT_EQ(loose.gameDir, home / "loose/drive_c/G/");
  EXPECT_EQ(loose.runner, (GameRunner{RunnerKind::Wine, "", home / "loose", "", "", "", "", ""}));
  // The closing slash makes no difference to the match, and the entry comes back whole, runner
  // included.
  EXPECT_EQ(installOfFolder(home / "Games/giants/drive_c/Giants/", found), found[0]);
  // The prefix itself holds no game, which is answered with an empty gameDir.
  EXPECT_EQ(installOfFolder(home / "loose", found).gameDir, "");
}

TEST(InstallSearchTest, NewerVersionsComeFirstAndUnknownOnesLast) {
  // The version "1.5" is not in the form with three decimals and sorts with the unknown ones,
  // although as a number it would be above 1.497. Those two keep the order they were given in, /a/
  // before /e/.
  std::vector<FoundInstall> installs = {{"/a/", {}, ""},
                                        {"/b/", {}, "1.497"},
                                        {"/c/", {}, "1.502"},
                                        {"/d/", {}, "1.400"},
                                        {"/e/", {}, "1.5"}};
  orderInstalls(installs);
  std::vector<std::string> order;
  order.reserve(installs.size());
  for (const FoundInstall& install : installs) order.push_back(install.gameDir);
  EXPECT_EQ(order, (std::vector<std::string>{"/c/", "/b/", "/d/", "/a/", "/e/"}));

  // As found: the version is read from each Giants.exe.
  TempDir home;
  makeWinePrefix(home / ".wine");
  // By name "A Old" comes before "B New", so the expected order can come only from the versions.
  makeGame(home / ".wine/drive_c/GOG Games/A Old");
  makeGame(home / ".wine/drive_c/GOG Games/B New");
  // The numbers 1, 4, 9, 7 are read back as 1.497, and 1, 5, 0, 2 below as 1.502.
  writeFile(home / ".wine/drive_c/GOG Games/A Old/Giants.exe", pe::build({1, 4, 9, 7}));
  writeFile(home / ".wine/drive_c/GOG Games/B New/Giants.exe", pe::build({1, 5, 0, 2}));
  SearchPlaces places;
  places.home = home.path();
  std::ostringstream err;
  const std::vector<FoundInstall> found = findInstalls(places, err);
  ASSERT_EQ(found.size(), 2u) << err.str();
  EXPECT_EQ(found[0].gameDir, home / ".wine/drive_c/GOG Games/B New/");
  EXPECT_EQ(found[0].version, "1.502");
  EXPECT_EQ(found[1].version, "1.497");
}

}  // namespace

namespace {

// The program's start: the first install found is detected with its runner.
TEST(InstallSearchTest, TheStartTakesTheFirstInstallWithItsRunner) {
  TempDir home;
  homeCase("LutrisWithItsRunnerAndDestDirInSystemReg").build(home.path());
  // locateGameInstall is given no SearchPlaces, so the home has to come from the environment.
  ScopedEnv homeVariable("HOME", home.path());
  // A WINEPREFIX set where the tests run would add a place to the search, so it is removed here.
  ScopedEnv prefix("WINEPREFIX", std::nullopt);
  GameInstall install;
  std::vector<FoundInstall> found;
  std::ostringstream err;
  ASSERT_TRUE(locateGameInstall(install, found, home / "bin/vantorel", "", err)) << err.str();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(install.gameDir, home / "Games/giants/drive_c/Giants/");
  // The detected game must carry the runner of the entry it came from, or it would be started
  // without its launcher's Wine.
  EXPECT_EQ(install.runner, found[0].runner);
  EXPECT_EQ(install.runner.source, "Lutris");

  // Nothing in an empty home, and nothing said.
  TempDir empty;
  // Set on top of the first override. Being declared later, this object is destroyed first, so the
  // two are undone in the reverse order.
  ScopedEnv emptyHome("HOME", empty.path());
  // Both install and found still hold the first result here, so the checks below show that a
  // search without success clears the list and the game folder.
  EXPECT_FALSE(locateGameInstall(install, found, empty / "bin/vantorel", "", err));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(install.gameDir, "");
  // The stream was shared by both calls, so neither of them may have written to it.
  EXPECT_EQ(err.str(), "");
}

}  // namespace
