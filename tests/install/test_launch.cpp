#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "TestFolders.h"
#include "install/Launch.h"

namespace {

using ArgList = std::vector<std::string>;

TEST(SplitWindowsCommandLineTest, AsTheCRuntimeReadsIt) {
  const struct {
    const char* text;
    ArgList args;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"-join 192.168.0.5", {"-join", "192.168.0.5"}},
      {"  a \t b  ", {"a", "b"}},
      {"a\nb", {"a\nb"}},  // only blank and tab separate
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\"", {""}},
      {"\"\" x", {"", "x"}},
      {"a\\b", {"a\\b"}},
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"C:\\Program Files\\\\\" x", {"C:\\Program Files\\", "x"}},
      {"\"C:\\Program Files\\\" x", {"C:\\Program Files\" x"}},
      // Two quotes inside quotes: a literal quote, and the quoted part ends.
      {"\"a\"\"b c\"", {"a\"b", "c"}},
      {"\"a\"\"\"b c\"", {"a\"b c"}},
      {"\"\"\"\"", {"\""}},
      {"\"unterminated arg", {"unterminated arg"}},
      {"trailing\\", {"trailing\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitWindowsCommandLine(c.text), c.args) << c.text;
}

// A stand-in for wine that records what it was started with.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(root / "empty-bin/.keep");
    writeFile(root / "Game/Giants.exe");
    std::filesystem::create_directories(root / "Work Dir");
    const std::string record = root / "record";
    writeFile(root / "bin/wine",
              "#!/bin/sh\n"
              "PATH=/usr/bin:/bin\n"
              "out='" +
                  record +
                  "'\n"
                  "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n"
                  "printf '%s\\0' \"$0\" \"$@\" > \"$out.args\"\n"
                  "pwd -P > \"$out.cwd\"\n"
                  "cut -d' ' -f6 /proc/$$/stat > \"$out.sid\"\n"
                  "in=$(readlink /proc/$$/fd/0)\n"
                  "stdout=$(readlink /proc/$$/fd/1)\n"
                  "echo \"$in\" > \"$out.stdin\"\n"
                  "echo \"$stdout\" > \"$out.stdout\"\n"
                  "printf '%s' \"$WINEPREFIX\" > \"$out.prefix\"\n"
                  "ls /proc/$$/fd > \"$out.fds\"\n"
                  "touch \"$out.done\"\n");
    std::filesystem::permissions(root / "bin/wine", std::filesystem::perms::owner_all);
  }

  // Waits for the stand-in to finish; it runs detached, so nothing else
  // tells when.
  bool waitForRecord() const {
    for (int i = 0; i < 1000; ++i) {
      if (std::filesystem::exists(root / "record.done")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  ArgList recordedArgs() const {
    ArgList args;
    const std::string text = readFile(root / "record.args");
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(text.substr(start, end - start));
    }
    return args;
  }

  std::string recordLine(const std::string& name) const {
    std::string text = readFile(root / name);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  TempDir root;
};

TEST_F(LaunchTest, RunsWineDetachedWithTheArgumentsInTheFolder) {
  ScopedEnv path("PATH", root / "bin");
  ScopedEnv prefix("WINEPREFIX", root / "prefix");
  // A descriptor this process holds without close-on-exec stays here.
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_EQ(dup2(stray, 77), 77);
  close(stray);
  std::string reason = "untouched";
  ASSERT_TRUE(startWindowsProgram(root / "GAME/giants.EXE", "-join 10.0.0.1 \"a b\" c\\\"d",
                                  root / "work dir/", reason))
      << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(), (ArgList{root / "bin/wine", root / "Game/Giants.exe", "-join",
                                     "10.0.0.1", "a b", "c\"d"}));
  EXPECT_EQ(recordLine("record.cwd"), root / "Work Dir");
  EXPECT_EQ(recordLine("record.stdin"), "/dev/null");
  EXPECT_EQ(recordLine("record.stdout"), "/dev/null");
  EXPECT_EQ(recordLine("record.prefix"), root / "prefix");
  EXPECT_NE(recordLine("record.sid"), std::to_string(getsid(0)));
  EXPECT_EQ(("\n" + readFile(root / "record.fds")).find("\n77\n"), std::string::npos);
  close(77);
  // Nothing is left for this process to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(LaunchTest, WindowsPathsGoThroughThePrefix) {
  makeWinePrefix(root / "prefix");
  writeFile(root / "prefix/drive_c/Games/GMM/GiantsModManager.exe");
  ScopedEnv path("PATH", root / "bin");
  ScopedEnv prefix("WINEPREFIX", root / "prefix");
  std::string reason;
  ASSERT_TRUE(startWindowsProgram("C:\\games\\gmm\\GiantsModManager.exe", "-join 1.2.3.4",
                                  "C:\\games\\gmm\\", reason))
      << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(),
            (ArgList{root / "bin/wine", root / "prefix/drive_c/Games/GMM/GiantsModManager.exe",
                     "-join", "1.2.3.4"}));
  EXPECT_EQ(recordLine("record.cwd"), root / "prefix/drive_c/Games/GMM");
}

TEST_F(LaunchTest, EmptyWorkingDirKeepsTheCurrentFolder) {
  ScopedEnv path("PATH", root / "bin");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(root / "Work Dir");
  std::string reason;
  const bool started = startWindowsProgram(root / "Game/Giants.exe", "", "", reason);
  std::filesystem::current_path(old);
  ASSERT_TRUE(started) << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(), (ArgList{root / "bin/wine", root / "Game/Giants.exe"}));
  EXPECT_EQ(recordLine("record.cwd"), root / "Work Dir");
}

TEST_F(LaunchTest, ReasonsWhenItCannotStart) {
  const std::string game = root / "Game/Giants.exe";
  const struct {
    std::string path, file, folder, reason;
  } cases[] = {
      {root / "empty-bin", game, root.path(), WineNotFoundReason},
      {"", game, root.path(), WineNotFoundReason},
      {root / "bin", root / "Game/Missing.exe", root.path(),
       "The program \"" + root / "Game/Missing.exe" + "\" was not found."},
      {root / "bin", root / "Game", root.path(),
       "The program \"" + root / "Game" + "\" was not found."},
      {root / "bin", game, root / "No Dir\\",
       "The folder \"" + root / "No Dir\\" + "\" was not found."},
  };
  for (const auto& c : cases) {
    ScopedEnv path("PATH", c.path);
    std::string reason;
    EXPECT_FALSE(startWindowsProgram(c.file, "-join 1.2.3.4", c.folder, reason));
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "record.done"));
}

TEST_F(LaunchTest, EachRunnerSaysWhatIsMissing) {
  const std::string game = root / "Game/Giants.exe";
  writeFile(root / "Game/GiantsModManager.exe");
  writeFile(root / "lutris/bin/wine",
            "#!/bin/sh\n[ \"$1\" = --version ] && { echo 'wine32 is missing' >&2; exit 0; }\n");
  std::filesystem::permissions(root / "lutris/bin/wine", std::filesystem::perms::owner_all);
  GameRunner lutris{RunnerKind::Wine, root / "lutris/bin/wine", root / "prefix", "", "", "", "",
                    "Lutris"};
  GameRunner gone = lutris;
  gone.program = root / "lutris-gone/bin/wine";
  const GameRunner proton{
      RunnerKind::Proton, root / "no-proton/proton", "", "", "", "", "", "Heroic"};
  const GameRunner steam{RunnerKind::Steam, "", "", "", "", "1111480", "", "Steam"};
  const GameRunner bottles{RunnerKind::BottlesFlatpak, "", "", "", "", "", "G",
                           "Bottles (Flatpak)"};
  const struct {
    const char* name;
    GameRunner runner;
    std::string file, reason;
  } cases[] = {
      {"its Wine is gone", gone, game,
       "The Wine that Lutris runs the game with is not there: " + root / "lutris-gone/bin/wine"},
      {"its Wine lacks wine32", lutris, game, Wine32MissingReason},
      {"its Proton is gone", proton, game,
       "The Proton that Heroic runs the game with is not there: " + root / "no-proton/proton"},
      {"no steam", steam, game, "steam was not found on PATH"},
      {"the mod manager through Steam", steam, root / "Game/GiantsModManager.exe",
       "Steam starts only the game itself, not GiantsModManager.exe."},
      {"no flatpak", bottles, game, "flatpak was not found on PATH"},
  };
  ScopedEnv path("PATH", root / "empty-bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_FALSE(startGameProgram(c.runner, c.file, "-join 1.2.3.4", root / "Game", reason));
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "record.done"));
}

// The install's prefix reads its Windows paths, whatever the environment says.
TEST_F(LaunchTest, TheRunnersPrefixReadsWindowsPathsAndIsPassedOn) {
  makeWinePrefix(root / "own-prefix");
  writeFile(root / "own-prefix/drive_c/GOG Games/Giants/Giants.exe");
  const GameRunner runner{RunnerKind::Wine, root / "bin/wine", root / "own-prefix", "", "", "", "",
                          "Bottles"};
  ScopedEnv prefix("WINEPREFIX", root / "elsewhere");
  std::string reason;
  ASSERT_TRUE(startGameProgram(runner, "C:\\GOG Games\\Giants\\Giants.exe", "-join 1.2.3.4",
                               "C:\\GOG Games\\Giants\\", reason))
      << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(),
            (ArgList{root / "bin/wine", root / "own-prefix/drive_c/GOG Games/Giants/Giants.exe",
                     "-join", "1.2.3.4"}));
  EXPECT_EQ(recordLine("record.prefix"), root / "own-prefix");
  EXPECT_EQ(recordLine("record.cwd"), root / "own-prefix/drive_c/GOG Games/Giants");
}

TEST_F(LaunchTest, AWineVariableThatLeadsNowhereIsNamed) {
  const std::string game = root / "Game/Giants.exe";
  ScopedEnv path("PATH", root / "bin");
  const struct {
    std::string wine, reason;
  } cases[] = {
      {root / "no-such/wine",
       "WINE is set to \"" + root / "no-such/wine" + "\", which is not a program that can be run"},
      {root / "Game",
       "WINE is set to \"" + root / "Game" + "\", which is not a program that can be run"},
      {"wine-staging", "WINE is set to \"wine-staging\", which was not found on PATH"},
  };
  for (const auto& c : cases) {
    ScopedEnv wine("WINE", c.wine);
    std::string reason;
    EXPECT_FALSE(startWindowsProgram(game, "-join 1.2.3.4", "", reason)) << c.wine;
    EXPECT_EQ(reason, c.reason);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "record.done"));
}

TEST_F(LaunchTest, WineThatCannotBeExecutedIsReported) {
  // Executable by its mode, but no program the kernel can run.
  writeFile(root / "bad-bin/wine", "#!/nonexistent/interpreter\n");
  std::filesystem::permissions(root / "bad-bin/wine", std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", root / "bad-bin");
  std::string reason;
  EXPECT_FALSE(startWindowsProgram(root / "Game/Giants.exe", "", "", reason));
  EXPECT_EQ(reason,
            "Could not start wine (" + root / "bad-bin/wine" + "): No such file or directory");
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// Stand-ins for the Wines that users have: what `wine --version` and the
// started program print and how they end.
struct WineCase {
  const char* name;
  std::string script;      // the stand-in's body after the shebang
  bool starts;             // startWindowsProgram succeeds
  std::string reason;      // when it does not
  bool watchFails;         // the watch reports a failure
  std::string failureHas;  // a piece of the failure text
};

class WineStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(root / "Game/Giants.exe");
    std::filesystem::create_directories(root / "cache");
  }
  std::string standIn(const std::string& name, const std::string& body) {
    std::string path = root / ("bin/" + name);
    writeFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // Polls the watch as the window's event loop would.
  static bool watchResult(LaunchWatch& watch, std::string& failure) {
    for (int i = 0; i < 400; ++i) {
      if (watch.poll(failure)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  TempDir root;
};

TEST_F(WineStandInTest, StartsAreJudgedByWhatWineSaysAndHowItEnds) {
  const WineCase cases[] = {
      {"64-bit only",
       "if [ \"$1\" = --version ]; then\n"
       "  echo 'it looks like wine32 is missing, you should install it.' >&2; echo wine-8.0; exit "
       "0\n"
       "fi\nexit 0\n",
       false, Wine32MissingReason, false, ""},
      {"failing",
       "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n"
       "echo 'wine: could not load kernel32.dll, status c0000135' >&2\nexit 1\n",
       true, "", true, "could not load kernel32.dll"},
      {"a known failure line with status 0",
       "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n"
       "echo 'fixme:heap:RtlSetHeapInformation' >&2\n"
       "echo '0024:err:module:import_dll Library d3d8.dll not found' >&2\nexit 0\n",
       true, "", true, "import_dll Library d3d8.dll"},
      {"working and still running",
       "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\n"
       "echo 'fixme:ver:GetCurrentPackageId stub' >&2\nsleep 8\n",
       true, "", false, ""},
      {"working and done", "[ \"$1\" = --version ] && { echo wine-8.0; exit 0; }\nexit 0\n", true,
       "", false, ""},
  };
  ScopedEnv cache("XDG_CACHE_HOME", root / "cache");
  for (const WineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv wine("WINE", standIn("wine", c.script));
    ScopedEnv path("PATH", "/usr/bin:/bin");
    std::string reason;
    LaunchWatch watch;
    ASSERT_EQ(startWindowsProgram(root / "Game/Giants.exe", "-join 1.2.3.4", "", reason, &watch),
              c.starts)
        << reason;
    if (!c.starts) {
      EXPECT_EQ(reason, c.reason);
      continue;
    }
    std::string failure;
    ASSERT_TRUE(watchResult(watch, failure));
    EXPECT_EQ(!failure.empty(), c.watchFails) << failure;
    if (c.watchFails) {
      EXPECT_NE(failure.find(c.failureHas), std::string::npos) << failure;
      EXPECT_EQ(failure.rfind("Wine could not start the game.", 0), 0u) << failure;
      EXPECT_NE(failure.find(root / "cache/vantorel/wine.log"), std::string::npos) << failure;
    }
  }
  // The watching children are gone; Wine itself is nobody's child here.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// Debian's `wine` wrapper names the missing wine32 at every start, --version
// too, but keeps quiet when WINEDEBUG turns all messages off, as many users
// set it: the check must hear it all the same, and the game's own start
// keeps the user's WINEDEBUG.
TEST_F(WineStandInTest, TheCheckHearsAMissingWine32WhateverWineDebugSays) {
  const std::string wrapper =
      standIn("wine",
              "env > \"$0.check-env\"\n"
              "case \"x$WINEDEBUG\" in\n"
              "  x-all*|x*,-all*|x*err-all*) ;;\n"
              "  *) echo 'it looks like wine32 is missing, you should install it.' >&2 ;;\n"
              "esac\n"
              "[ \"$1\" = --version ] && echo wine-8.0\n"
              "exit 0\n");
  ScopedEnv wine("WINE", wrapper);
  ScopedEnv cache("XDG_CACHE_HOME", root / "cache");
  for (const char* debug : {"-all", "fixme-all,-all", "err-all", "warn+all"}) {
    SCOPED_TRACE(debug);
    ScopedEnv silenced("WINEDEBUG", debug);
    std::string reason;
    EXPECT_FALSE(startWindowsProgram(root / "Game/Giants.exe", "-join 1.2.3.4", "", reason));
    EXPECT_EQ(reason, Wine32MissingReason);
    // The rest of the environment reaches the check as it is.
    const std::string checkEnv = "\n" + readFile(wrapper + ".check-env");
    EXPECT_NE(checkEnv.find("\nXDG_CACHE_HOME=" + root / "cache\n"), std::string::npos);
    EXPECT_EQ(checkEnv.find("\nWINEDEBUG="), std::string::npos);
  }
  // Where 32-bit programs run, the game gets WINEDEBUG as the user set it.
  const std::string working = standIn(
      "wine32",
      "if [ \"$1\" = --version ]; then echo wine-8.0; else env > \"$0.game-env\"; fi\nexit 0\n");
  ScopedEnv chosen("WINE", working);
  ScopedEnv silenced("WINEDEBUG", "-all");
  std::string reason;
  LaunchWatch watch;
  ASSERT_TRUE(startWindowsProgram(root / "Game/Giants.exe", "-join 1.2.3.4", "", reason, &watch))
      << reason;
  std::string failure;
  ASSERT_TRUE(watchResult(watch, failure));
  EXPECT_EQ(failure, "");
  const std::string gameEnv = readFile(working + ".game-env");
  EXPECT_NE(("\n" + gameEnv).find("\nWINEDEBUG=-all\n"), std::string::npos) << gameEnv;
}

TEST_F(WineStandInTest, WineFromTheEnvironmentWinsOverPath) {
  const std::string chosen = standIn("my-wine", "exit 0\n");
  standIn("wine", "exit 0\n");
  ScopedEnv path("PATH", root / "bin");
  {
    ScopedEnv wine("WINE", std::nullopt);
    EXPECT_EQ(wineProgram(), root / "bin/wine");
  }
  {
    ScopedEnv wine("WINE", chosen);
    EXPECT_EQ(wineProgram(), chosen);
  }
  {
    ScopedEnv wine("WINE", "my-wine");  // a name is looked up on PATH
    EXPECT_EQ(wineProgram(), chosen);
  }
  {
    ScopedEnv wine("WINE", root / "bin/none");
    EXPECT_EQ(wineProgram(), "");
  }
}

TEST(LaunchFailureTextTest, ShowsTheLastLinesOnlyForAFailure) {
  EXPECT_EQ(launchFailureText(-1, "fixme:a\nfixme:b\n"), "");
  EXPECT_EQ(launchFailureText(0, ""), "");
  std::string many;
  for (int i = 1; i <= 12; ++i) many += "line " + std::to_string(i) + "\n";
  const std::string text = launchFailureText(1 << 8, many);  // exit status 1
  EXPECT_EQ(text.rfind("Wine could not start the game.\nWine ended with status 1.", 0), 0u) << text;
  EXPECT_NE(text.find("line 12"), std::string::npos);
  EXPECT_NE(text.find("line 5"), std::string::npos);
  EXPECT_EQ(text.find("line 4\n"), std::string::npos);  // only the last eight
}

}  // namespace
