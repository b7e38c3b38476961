// Joining from the server menu: the warnings, the question, and what gets
// started.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "MenuFixture.h"
#include "install/Launch.h"
#include "ui/QtPlatform.h"

namespace {

const std::string Question = "\nDo you really want to join that server?";
const std::string FullLine = "This game is full.\n";
const std::string VersionLine = "This server is using an outdated Giants version.\n";
const std::string NewerLine =
    "This server is using a newer Giants version than yours. Update your game to join it.\n";
const std::string ClosedLine = "This server does not allow new players.\n";
const std::string PMSLine =
    "You don't have the PMS map pack 1 but the server is using it. Click \"Addons\" and download "
    "it first.\n";
const std::string UnofficialLine =
    "You don't have the unofficial map pack 1 but the server is using it. Click \"Addons\" and "
    "download it first.\n";
const std::string GMMLine =
    "This is a GMM game but you don't have GMM installed. Click \"Addons\" and download it "
    "first.\n";
const std::string StaleLine = "This server does not seem to be existing any more.\n";

class JoinTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    install().gameDir = "/games/Giants/";
    install().gmmDir = "/games/GMM/";
    install().hasPmsMapPack1 = install().hasUnofficialMapPack1 = install().hasGmm = true;
    // Every server is listed, whatever its state.
    viewButton("allViewButton")->setChecked(true);
  }

  GameInstall& install() { return mainWindow->gameInstall(); }

  // A server that passes every check, on an official map.
  ServerRef joinable() {
    ServerRef server = makeServer(addressOf({192, 168, 1, 20}), "Joinable", 2);
    server->mapNumber = 1;
    server->mapKind = 3;
    return server;
  }

  // Opens the server menu on the server, as it stands, and joins.
  void join(const ServerRef& server) {
    {
      const auto guard = mainWindow->serverTable().lock();
      mainWindow->serverTable().setServers({server});
    }
    redraw();
    ASSERT_TRUE(rightClick(5, 5));
    ASSERT_EQ(list().selectedServer(), server);
    joinAction()->trigger();
  }
};

using Change = std::function<void(ServerReply&, GameInstall&)>;

struct CheckCase {
  const char* name;
  Change change;
  std::string line;  // empty: no warning at all
};

TEST_F(JoinTest, EachCheckWarnsWithItsOwnLine) {
  constexpr double Second = 1.0 / SecondsPerDay;
  const std::vector<CheckCase> cases = {
      {"passes", [](ServerReply&, GameInstall&) {}, ""},
      {"full", [](ServerReply& s, GameInstall&) { s.numPlayers = s.maxPlayers; }, FullLine},
      {"over full", [](ServerReply& s, GameInstall&) { s.numPlayers = s.maxPlayers + 1; }, ""},
      {"1.4", [](ServerReply& s, GameInstall&) { s.gameVer = "1.4"; }, VersionLine},
      {"1.40", [](ServerReply& s, GameInstall&) { s.gameVer = "1.40"; }, VersionLine},
      {"1.500", [](ServerReply& s, GameInstall&) { s.gameVer = "1.500"; }, NewerLine},
      {"1.400 ", [](ServerReply& s, GameInstall&) { s.gameVer = "1.400 "; }, VersionLine},
      {"a 1.499 game on its own version",
       [](ServerReply& s, GameInstall& g) { s.gameVer = g.gameVersion = "1.499"; }, ""},
      {"a 1.499 game on 1.400",
       [](ServerReply& s, GameInstall& g) {
         g.gameVersion = "1.499";
         s.gameVer = "1.400";
       },
       VersionLine},
      {"a 1.499 game on 1.500",
       [](ServerReply& s, GameInstall& g) {
         g.gameVersion = "1.499";
         s.gameVer = "1.500";
       },
       NewerLine},
      {"a game of unknown version",
       [](ServerReply& s, GameInstall& g) {
         g.gameVersion.clear();
         s.gameVer = "garbage";
       },
       ""},
      {"closed", [](ServerReply& s, GameInstall&) { s.openPlaying = false; }, ClosedLine},
      {"PMS map",
       [](ServerReply& s, GameInstall& g) {
         s.mapNumber = 6;
         g.hasPmsMapPack1 = false;
       },
       PMSLine},
      {"PMS map installed", [](ServerReply& s, GameInstall&) { s.mapNumber = 6; }, ""},
      {"unofficial map",
       [](ServerReply& s, GameInstall& g) {
         s.mapNumber = 0;
         s.mapKind = 1;
         g.hasUnofficialMapPack1 = false;
       },
       UnofficialLine},
      {"no map pack needed",
       [](ServerReply& s, GameInstall& g) {
         s.mapNumber = 0;
         s.mapKind = 0;
         g.hasUnofficialMapPack1 = false;
       },
       ""},
      {"GMM map",
       [](ServerReply& s, GameInstall& g) {
         s.isGMMMap = true;
         g.hasGmm = false;
       },
       GMMLine},
      {"exactly 300 s old",
       [=](ServerReply& s, GameInstall&) { s.created = FixedNow - 300 * Second; }, ""},
      {"301 s old", [=](ServerReply& s, GameInstall&) { s.created = FixedNow - 301 * Second; },
       StaleLine},
      {"300.001 s old",
       [=](ServerReply& s, GameInstall&) { s.created = FixedNow - 300.001 * Second; }, StaleLine},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    install().hasPmsMapPack1 = install().hasUnofficialMapPack1 = install().hasGmm = true;
    install().gameVersion = "1.400";
    platform.boxes.clear();
    platform.starts.clear();
    ServerRef server = joinable();
    c.change(*server, install());
    join(server);
    if (c.line.empty()) {
      EXPECT_TRUE(platform.boxes.empty());
    } else {
      ASSERT_EQ(platform.boxes.size(), 1u);
      EXPECT_EQ(platform.boxes[0].text, c.line + Question);
      EXPECT_EQ(platform.boxes[0].caption, "Warning");
      EXPECT_EQ(platform.boxes[0].buttons, MessageButtons::YesNo);
    }
    // Yes (the recorder's default answer) or no question: the game starts.
    EXPECT_EQ(platform.starts.size(), 1u);
  }
}

TEST_F(JoinTest, SeveralProblemsAreListedInCheckOrder) {
  ServerRef twoOfThem = joinable();
  twoOfThem->numPlayers = twoOfThem->maxPlayers;
  twoOfThem->gameVer = "1.300";
  join(twoOfThem);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text,
            "This game is full.\nThis server is using an outdated Giants version.\n\n"
            "Do you really want to join that server?");

  platform.boxes.clear();
  install().hasUnofficialMapPack1 = install().hasGmm = false;
  ServerRef allButPMS = joinable();
  allButPMS->numPlayers = allButPMS->maxPlayers;
  allButPMS->gameVer = "";
  allButPMS->openPlaying = false;
  allButPMS->mapNumber = 0;
  allButPMS->mapKind = 1;
  allButPMS->isGMMMap = true;
  allButPMS->created = FixedNow - 1.0;
  join(allButPMS);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text,
            FullLine + VersionLine + ClosedLine + UnofficialLine + GMMLine + StaleLine + Question);
}

TEST_F(JoinTest, AnsweringNoStartsNothing) {
  ServerRef server = joinable();
  server->openPlaying = false;
  platform.answers = {MessageResult::No};
  join(server);
  EXPECT_EQ(platform.boxes.size(), 1u);
  EXPECT_TRUE(platform.starts.empty());
  EXPECT_FALSE(server->openPlaying);
}

TEST_F(JoinTest, StartsTheGameOrTheModManagerWithTheJoinArgument) {
  struct LaunchCase {
    const char* name;
    bool gmmMap, hasGMM;
    std::string file, dir;
  };
  const std::vector<LaunchCase> cases = {
      {"official map", false, true, "/games/Giants/Giants.exe", "/games/Giants/"},
      {"official map, no GMM", false, false, "/games/Giants/Giants.exe", "/games/Giants/"},
      {"GMM map", true, true, "/games/GMM/GiantsModManager.exe", "/games/GMM/"},
      // Warned, and on Yes the game itself is started.
      {"GMM map, no GMM", true, false, "/games/Giants/Giants.exe", "/games/Giants/"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform.starts.clear();
    install().hasGmm = c.hasGMM;
    ServerRef server = joinable();
    server->isGMMMap = c.gmmMap;
    join(server);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].file, c.file);
    EXPECT_EQ(platform.starts[0].parameters, "-join 192.168.1.20");
    EXPECT_EQ(platform.starts[0].workingDir, c.dir);
  }
}

TEST_F(JoinTest, AStartThatFailsIsReportedWithFileAndReason) {
  platform.startSucceeds = false;
  platform.startFailure = "wine was not found on PATH";
  ServerRef server = joinable();
  server->openPlaying = false;
  join(server);
  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0].caption, "Warning");
  EXPECT_EQ(platform.boxes[1].caption, "Error");
  EXPECT_EQ(platform.boxes[1].buttons, MessageButtons::Ok);
  EXPECT_EQ(platform.boxes[1].text, "The game could not be started.\nwine was not found on PATH");
}

// The desktop platform with its boxes recorded instead of shown: the game is
// started through a stand-in Wine and watched as in the real window.
class BoxRecordingPlatform : public QtPlatform {
 public:
  std::vector<RecordingPlatform::ShownBox> boxes;
  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) override {
    boxes.push_back({text, caption, buttons});
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Yes;
  }
  std::vector<std::string> errorTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes)
      if (box.caption == "Error") texts.push_back(box.text);
    return texts;
  }
};

// Sets an environment variable for a scope, as it was afterwards.
class EnvFor {
 public:
  EnvFor(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvFor() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }
  EnvFor(const EnvFor&) = delete;
  EnvFor& operator=(const EnvFor&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(JoinUnderWineTest, EachWineGivesTheBoxThatSaysWhatHappened) {
  testApp();
  const std::string version = "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n";
  const struct {
    const char* name;
    std::string script;                    // the stand-in wine after its shebang
    std::vector<std::string> errorStarts;  // how each "Error" box begins
    std::string errorHas;                  // and a piece of the last one
  } cases[] = {
      {"64-bit only",
       "if [ \"$1\" = --version ]; then\n"
       "  echo 'it looks like wine32 is missing, you should install it.' >&2; echo wine-8.0\n"
       "fi\nexit 0\n",
       {std::string("The game could not be started.\n") + Wine32MissingReason},
       "sudo apt install wine32:i386"},
      {"failing",
       version + "echo 'wine: could not load kernel32.dll, status c0000135' >&2\nexit 1\n",
       {"Wine could not start the game.\nWine ended with status 1.\n\nWine's last lines:\n"
        "wine: could not load kernel32.dll, status c0000135"},
       "wine.log"},
      {"working", version + "echo 'fixme:ver:GetCurrentPackageId stub' >&2\nsleep 1\n", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGameFolder game;
    const std::filesystem::path wine = game.path / "stand-in-wine";
    std::ofstream(wine) << "#!/bin/sh\n" << c.script;
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    EnvFor chosenWine("WINE", wine.string());
    EnvFor cache("XDG_CACHE_HOME", (game.path / "cache").string());

    BoxRecordingPlatform platform;
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.captureFile = (game.path / "no-such-capture.pcap").string();
    MainWindow window(platform, options);
    window.listView()->popupMenuAt = [](const QPoint&) {};
    ServerRef server = makeServer(addressOf({192, 168, 1, 20}), "Joinable", 2);
    server->created = server->received = currentDateTime();
    {
      const auto guard = window.serverTable().lock();
      window.serverTable().setServers({server});
    }
    window.requestRedraw();
    window.redrawIfDirty();
    window.listView()->showServerMenu(QPoint(5, 5));
    platform.boxes.clear();
    window.listView()->joinAction()->trigger();
    // The window goes on while Wine's first seconds are watched.
    QElapsedTimer waited;
    waited.start();
    while (platform.watchedStarts() > 0 && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(platform.watchedStarts(), 0u);
    const std::vector<std::string> errors = platform.errorTexts();
    ASSERT_EQ(errors.size(), c.errorStarts.size()) << (errors.empty() ? "" : errors[0]);
    for (size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i].rfind(c.errorStarts[i], 0), 0u) << errors[i];
    if (!errors.empty()) {
      EXPECT_NE(errors.back().find(c.errorHas), std::string::npos) << errors.back();
    }
  }
}

// Without the game the join says so and offers the folder picker; a folder
// that does not hold the game is said so, with another choice offered.
TEST_F(JoinTest, WithoutTheGameSaysWhatIsMissingAndOffersTheFolder) {
  const std::string wrong = "/nonexistent-vantorel-game";
  const std::string asked =
      "Giants was not found on this machine, so this game cannot be joined yet.\n\nDo you want "
      "to choose the folder Giants is installed in (the one that holds Giants.exe)?";
  const std::string notThere = "That folder does not hold the game: \"" + wrong +
                               "\" does not exist.\n\nDo you want to choose another?";
  struct Case {
    const char* name;
    std::deque<MessageResult> answers;
    std::vector<std::optional<std::string>> chosen;  // the picker's answers, in order
    std::vector<std::string> boxes;
    bool started;
  };
  const std::string gameFolder = game.dir();
  const Case cases[] = {
      {"not now", {MessageResult::No}, {}, {asked}, false},
      {"picker cancelled", {MessageResult::Yes}, {std::nullopt}, {asked}, false},
      {"wrong folder, no other",
       {MessageResult::Yes, MessageResult::No},
       {wrong},
       {asked, notThere},
       false},
      {"wrong folder, then the game",
       {MessageResult::Yes, MessageResult::Yes},
       {wrong, gameFolder},
       {asked, notThere},
       true},
      {"the game", {MessageResult::Yes}, {gameFolder}, {asked}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install() = GameInstall{};
    platform.boxes.clear();
    platform.starts.clear();
    platform.answers = c.answers;
    size_t picks = 0;
    mainWindow->gameFolderChooser = [&](const std::string&) -> std::optional<std::string> {
      return picks < c.chosen.size() ? c.chosen[picks++] : std::nullopt;
    };
    join(joinable());
    EXPECT_EQ(picks, c.chosen.size());
    std::vector<std::string> texts;
    for (const auto& box : platform.boxes) texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes);
    ASSERT_EQ(platform.starts.size(), c.started ? 1u : 0u);
    if (c.started) {
      EXPECT_EQ(platform.starts[0].file, gameFolder + "Giants.exe");
      EXPECT_EQ(platform.starts[0].parameters, "-join 192.168.1.20");
      // Kept for the next start.
      EXPECT_EQ(mainWindow->currentSettings().gameDir, gameFolder);
    } else {
      EXPECT_TRUE(install().gameDir.empty());
    }
  }
}

// Stand-ins for each runner's program that log what they were started with.
constexpr char LoggingStandIn[] =
    "#!/bin/sh\n"
    "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n"
    "{ echo \"$0\"; for a in \"$@\"; do echo \"arg:$a\"; done\n"
    "  echo \"WINEPREFIX=${WINEPREFIX-unset}\"\n"
    "  echo \"STEAM_COMPAT_DATA_PATH=${STEAM_COMPAT_DATA_PATH-unset}\"\n"
    "  echo \"STEAM_COMPAT_CLIENT_INSTALL_PATH=${STEAM_COMPAT_CLIENT_INSTALL_PATH-unset}\"\n"
    "  echo \"PWD=$PWD\"; } > \"$0.tmp\" && mv \"$0.tmp\" \"$0.log\"\n";

TEST(JoinThroughRunnerTest, EachRunnerStartsTheGameWithItsProgramPrefixAndArguments) {
  testApp();
  FakeGameFolder game;
  const std::string bin = (game.path / "runners").string();
  for (const char* name :
       {"wine", "steam", "flatpak", "lutris-wine/bin/wine", "GE-Proton/proton"}) {
    const std::filesystem::path script = bin + "/" + name;
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script) << LoggingStandIn;
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  EnvFor path("PATH", bin + ":/usr/bin:/bin");
  EnvFor environmentPrefix("WINEPREFIX", "/environment/prefix");
  EnvFor cache("XDG_CACHE_HOME", (game.path / "cache").string());
  unsetenv("WINE");
  const std::string exe = game.dir() + "Giants.exe";
  using Lines = std::vector<std::string>;
  const auto environmentLines = [&](const std::string& prefix, const std::string& data,
                                    const std::string& client) {
    return Lines{"WINEPREFIX=" + prefix, "STEAM_COMPAT_DATA_PATH=" + data,
                 "STEAM_COMPAT_CLIENT_INSTALL_PATH=" + client};
  };
  const struct {
    const char* name;
    GameRunner runner;
    std::string program;  // the stand-in that ran
    Lines arguments;
    Lines environment;
  } cases[] = {
      {"plain Wine",
       {},
       "wine",
       {"arg:" + exe, "arg:-join", "arg:192.168.1.20"},
       environmentLines("/environment/prefix", "unset", "unset")},
      {"Lutris",
       {RunnerKind::Wine, bin + "/lutris-wine/bin/wine", "/home/u/Games/giants", "", "", "", "",
        "Lutris"},
       "lutris-wine/bin/wine",
       {"arg:" + exe, "arg:-join", "arg:192.168.1.20"},
       environmentLines("/home/u/Games/giants", "unset", "unset")},
      {"Heroic with Proton",
       {RunnerKind::Proton, bin + "/GE-Proton/proton", "/h/Prefixes/Giants/pfx",
        "/h/Prefixes/Giants", "/h/.steam/steam", "", "", "Heroic"},
       "GE-Proton/proton",
       {"arg:run", "arg:" + exe, "arg:-join", "arg:192.168.1.20"},
       environmentLines("unset", "/h/Prefixes/Giants", "/h/.steam/steam")},
      {"Steam",
       {RunnerKind::Steam, "", "/lib/steamapps/compatdata/1111480/pfx", "", "", "1111480", "",
        "Steam"},
       "steam",
       {"arg:-applaunch", "arg:1111480", "arg:-join", "arg:192.168.1.20"},
       environmentLines("/environment/prefix", "unset", "unset")},
      {"Steam as a Flatpak",
       {RunnerKind::Steam, "flatpak", "/p", "", "", "1111480", "", "Steam (Flatpak)"},
       "flatpak",
       {"arg:run", "arg:com.valvesoftware.Steam", "arg:-applaunch", "arg:1111480", "arg:-join",
        "arg:192.168.1.20"},
       environmentLines("/environment/prefix", "unset", "unset")},
      {"Bottles as a Flatpak",
       {RunnerKind::BottlesFlatpak, "", "/b/Giants", "", "", "", "Giants Bottle",
        "Bottles (Flatpak)"},
       "flatpak",
       {"arg:run", "arg:--command=bottles-cli", "arg:com.usebottles.bottles", "arg:run", "arg:-b",
        "arg:Giants Bottle", "arg:-e", "arg:" + exe, "arg:--", "arg:-join", "arg:192.168.1.20"},
       environmentLines("/environment/prefix", "unset", "unset")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = bin + "/" + c.program + ".log";
    std::filesystem::remove(log);
    // "Join this game" in the window, with the install's runner as found.
    BoxRecordingPlatform platform;
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.captureFile = (game.path / "no-such-capture.pcap").string();
    MainWindow window(platform, options);
    window.gameInstall().runner = c.runner;
    window.listView()->popupMenuAt = [](const QPoint&) {};
    ServerRef server = makeServer(addressOf({192, 168, 1, 20}), "Joinable", 2);
    server->created = server->received = currentDateTime();
    {
      const auto guard = window.serverTable().lock();
      window.serverTable().setServers({server});
    }
    window.requestRedraw();
    window.redrawIfDirty();
    window.listView()->showServerMenu(QPoint(5, 5));
    platform.boxes.clear();  // the capture file's, which is not there
    window.listView()->joinAction()->trigger();
    QElapsedTimer waited;
    waited.start();
    while ((platform.watchedStarts() > 0 || !std::filesystem::exists(log)) &&
           waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(platform.errorTexts().empty()) << platform.errorTexts()[0];
    std::ifstream in(log);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    Lines expected = {bin + "/" + c.program};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    expected.insert(expected.end(), c.environment.begin(), c.environment.end());
    // The game's folder, however the runner reaches the game.
    std::string folder = game.dir();
    folder.pop_back();
    expected.push_back("PWD=" + folder);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
