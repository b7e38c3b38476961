#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TestFolders.h"
#include "install/Launch.h"

namespace {

using ArgList = std::vector<std::string>;

TEST(SplitWindowsCommandLineTest, AsTheCRuntimeReadsIt) {
  const struct {
    const char* Text;
    ArgList Args;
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
  for (const auto& c : cases) EXPECT_EQ(splitWindowsCommandLine(c.Text), c.Args) << c.Text;
}

// A stand-in for wine that records what it was started with.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(Root / "empty-bin/.keep");
    writeFile(Root / "Game/Giants.exe");
    std::filesystem::create_directories(Root / "Work Dir");
    const std::string record = Root / "record";
    writeFile(Root / "bin/wine",
              "#!/bin/sh\n"
              "PATH=/usr/bin:/bin\n"
              "out='" +
                  record +
                  "'\n"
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
    std::filesystem::permissions(Root / "bin/wine", std::filesystem::perms::owner_all);
  }

  // Waits for the stand-in to finish; it runs detached, so nothing else
  // tells when.
  bool waitForRecord() const {
    for (int i = 0; i < 1000; ++i) {
      if (std::filesystem::exists(Root / "record.done")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  ArgList recordedArgs() const {
    ArgList args;
    const std::string text = readFile(Root / "record.args");
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(text.substr(start, end - start));
    }
    return args;
  }

  std::string Line(const std::string& name) const {
    std::string text = readFile(Root / name);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  TempDir Root;
};

TEST_F(LaunchTest, RunsWineDetachedWithTheArgumentsInTheFolder) {
  ScopedEnv path("PATH", Root / "bin");
  ScopedEnv prefix("WINEPREFIX", Root / "prefix");
  // A descriptor this process holds without close-on-exec stays here.
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_EQ(dup2(stray, 77), 77);
  close(stray);
  std::string reason = "untouched";
  ASSERT_TRUE(startWindowsProgram(Root / "GAME/giants.EXE", "-join 10.0.0.1 \"a b\" c\\\"d",
                                  Root / "work dir/", reason))
      << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(), (ArgList{Root / "bin/wine", Root / "Game/Giants.exe", "-join", "10.0.0.1",
                                   "a b", "c\"d"}));
  EXPECT_EQ(Line("record.cwd"), Root / "Work Dir");
  EXPECT_EQ(Line("record.stdin"), "/dev/null");
  EXPECT_EQ(Line("record.stdout"), "/dev/null");
  EXPECT_EQ(Line("record.prefix"), Root / "prefix");
  EXPECT_NE(Line("record.sid"), std::to_string(getsid(0)));
  EXPECT_EQ(("\n" + readFile(Root / "record.fds")).find("\n77\n"), std::string::npos);
  close(77);
  // Nothing is left for this process to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(LaunchTest, WindowsPathsGoThroughThePrefix) {
  makeWinePrefix(Root / "prefix");
  writeFile(Root / "prefix/drive_c/Games/GMM/GiantsModManager.exe");
  ScopedEnv path("PATH", Root / "bin");
  ScopedEnv prefix("WINEPREFIX", Root / "prefix");
  std::string reason;
  ASSERT_TRUE(startWindowsProgram("C:\\games\\gmm\\GiantsModManager.exe", "-join 1.2.3.4",
                                  "C:\\games\\gmm\\", reason))
      << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(),
            (ArgList{Root / "bin/wine", Root / "prefix/drive_c/Games/GMM/GiantsModManager.exe",
                   "-join", "1.2.3.4"}));
  EXPECT_EQ(Line("record.cwd"), Root / "prefix/drive_c/Games/GMM");
}

TEST_F(LaunchTest, EmptyWorkingDirKeepsTheCurrentFolder) {
  ScopedEnv path("PATH", Root / "bin");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(Root / "Work Dir");
  std::string reason;
  const bool started = startWindowsProgram(Root / "Game/Giants.exe", "", "", reason);
  std::filesystem::current_path(old);
  ASSERT_TRUE(started) << reason;
  ASSERT_TRUE(waitForRecord());
  EXPECT_EQ(recordedArgs(), (ArgList{Root / "bin/wine", Root / "Game/Giants.exe"}));
  EXPECT_EQ(Line("record.cwd"), Root / "Work Dir");
}

TEST_F(LaunchTest, ReasonsWhenItCannotStart) {
  const std::string game = Root / "Game/Giants.exe";
  const struct {
    std::string Path, File, Folder, Reason;
  } cases[] = {
      {Root / "empty-bin", game, Root.Path(), WineNotFoundReason},
      {"", game, Root.Path(), WineNotFoundReason},
      {Root / "bin", Root / "Game/Missing.exe", Root.Path(),
       "The program \"" + Root / "Game/Missing.exe" + "\" was not found."},
      {Root / "bin", Root / "Game", Root.Path(),
       "The program \"" + Root / "Game" + "\" was not found."},
      {Root / "bin", game, Root / "No Dir\\",
       "The folder \"" + Root / "No Dir\\" + "\" was not found."},
  };
  for (const auto& c : cases) {
    ScopedEnv path("PATH", c.Path);
    std::string reason;
    EXPECT_FALSE(startWindowsProgram(c.File, "-join 1.2.3.4", c.Folder, reason));
    EXPECT_EQ(reason, c.Reason);
  }
  EXPECT_FALSE(std::filesystem::exists(Root / "record.done"));
}

TEST_F(LaunchTest, WineThatCannotBeExecutedIsReported) {
  // Executable by its mode, but no program the kernel can run.
  writeFile(Root / "bad-bin/wine", "#!/nonexistent/interpreter\n");
  std::filesystem::permissions(Root / "bad-bin/wine", std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", Root / "bad-bin");
  std::string reason;
  EXPECT_FALSE(startWindowsProgram(Root / "Game/Giants.exe", "", "", reason));
  EXPECT_EQ(reason,
            "Could not start wine (" + Root / "bad-bin/wine" + "): No such file or directory");
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
