/*
 * Builds small folder trees in a temporary root and compares the whole message of
 * gameFolderProblem with the expected one, an empty message meaning that the folder holds the
 * game. A table pairs a function that makes the tree with the folder to ask about and the message,
 * and one parameterized test runs it. Two further tests handle what the table has no room for: the
 * process's current folder and a folder's permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestFolders.h"
#include "install/GameFolderCheck.h"

namespace {

struct FolderCase {
  const char* name;
  // What the test puts below its root, then the folder named.
  void (*make)(const std::string& root);
  const char* named;  // below the root, or a Windows path in the prefix
  // The problem with ROOT in place of the root; empty when it holds the game.
  const char* problem;
};

void nothing(const std::string&) {}
void aFile(const std::string& root) { writeFile(root + "/Giants"); }
void emptyFolder(const std::string& root) { std::filesystem::create_directories(root + "/Giants"); }
void exeOnly(const std::string& root) { writeFile(root + "/Giants/Giants.exe"); }
// The worldlist is there, so the folder named like the program is what the message has to be
// about.
void exeAsFolder(const std::string& root) {
  std::filesystem::create_directories(root + "/Giants/Giants.exe");
  writeFile(root + "/Giants/bin/worldlist.bin");
}
void wholeGame(const std::string& root) {
  writeFile(root + "/Giants/Giants.exe");
  writeFile(root + "/Giants/bin/worldlist.bin");
}
// The case asks for "giants/", so the folder's own name differs in case as well as the files in
// it.
void gameInCapitals(const std::string& root) {
  writeFile(root + "/Giants/GIANTS.EXE");
  writeFile(root + "/Giants/BIN/WorldList.bin");
}
void gameOnDriveC(const std::string& root) {
  writeFile(root + "/prefix/drive_c/Games/Giants/Giants.exe");
  writeFile(root + "/prefix/drive_c/Games/Giants/bin/worldlist.bin");
}

const FolderCase Cases[] = {
    {"Missing", nothing, "Giants", "\"ROOT/Giants\" does not exist"},
    {"MissingBelowAFile", aFile, "Giants/inner", "\"ROOT/Giants/inner\" does not exist"},
    {"AFile", aFile, "Giants", "\"ROOT/Giants\" is not a folder"},
    {"Empty", emptyFolder, "Giants",
     "\"ROOT/Giants\" has no Giants.exe (looked for ROOT/Giants/Giants.exe, in any letter case)"},
    {"ExeIsAFolder", exeAsFolder, "Giants/",
     "\"ROOT/Giants/\" has no Giants.exe (looked for ROOT/Giants/Giants.exe, in any letter case)"},
    {"NoWorldList", exeOnly, "Giants",
     "\"ROOT/Giants\" has Giants.exe but no bin/worldlist.bin (looked for "
     "ROOT/Giants/bin/worldlist.bin, in any letter case)"},
    {"WholeGame", wholeGame, "Giants", ""},
    {"WholeGameInOtherCase", gameInCapitals, "giants/", ""},
    {"WindowsPathThere", gameOnDriveC, "C:\\Games\\Giants", ""},
    {"WindowsPathMissing", gameOnDriveC, "C:\\Games\\Gaints",
     "\"C:\\Games\\Gaints\" does not exist"},
};

// The search goes on behind the inserted root, so a root that itself contained ROOT would not be
// replaced again without end. With the root /tmp/x, "ROOT/Giants" becomes "/tmp/x/Giants".
std::string withRoot(std::string text, const std::string& root) {
  for (size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at))
    text.replace(at, 4, root), at += root.size();
  return text;
}

class GameFolderProblemTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(GameFolderProblemTest, NamesTheFolderAndWhatIsWrong) {
  const FolderCase& c = GetParam();
  const TempDir root;
  // The prefix comes before the case's own files, as gameOnDriveC writes below its drive_c.
  makeWinePrefix(root / "prefix");
  c.make(root.path());
  // A colon as second character marks a Windows path, which is passed on as it stands; other names
  // are put below the root.
  const std::string named = c.named[1] == ':' ? c.named : root / c.named;
  EXPECT_EQ(gameFolderProblem(named, root / "prefix"), withRoot(c.problem, root.path()));
}

INSTANTIATE_TEST_SUITE_P(Folders, GameFolderProblemTest, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GameFolderProblem, ARelativeFolderIsNamedFromWhereTheProgramRuns) {
  const TempDir root;
  // The current folder belongs to the whole process, so it is put back before the comparison.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  const std::string problem = gameFolderProblem("Giants", root / "prefix");
  std::filesystem::current_path(before);
  EXPECT_EQ(problem, "\"" + root.path() + "/Giants\" does not exist");
}

TEST(GameFolderProblem, AFolderThatCannotBeReadSaysSo) {
  // Permission bits don't stop root, so the error can't be produced that way.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  const TempDir root;
  std::filesystem::create_directories(root / "Giants");
  chmod((root / "Giants").c_str(), 0);
  const std::string problem = gameFolderProblem(root / "Giants", root / "prefix");
  chmod((root / "Giants").c_str(), 0755);
  EXPECT_EQ(problem, "\"" + root.path() + "/Giants\" cannot be read: Permission denied");
}

}  // namespace
