// The servers the program asks: the command line and the list files
// together, and the dialog that edits the list file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "UiTestSupport.h"
#include "session/Querying.h"
#include "ui/ServerListDialog.h"

namespace {

namespace fs = std::filesystem;

// The whole text fits the label: nothing of it is cut off.
bool showsWholeText(const QLabel* label) {
  if (label->wordWrap()) return label->height() >= label->heightForWidth(label->width());
  return label->width() >= label->sizeHint().width() &&
         label->height() >= label->sizeHint().height();
}

// A folder of the test's own as HOME, with XDG_CONFIG_HOME as the case
// wants it; both put back afterwards.
class ServerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("vantorel-servers-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir / "home");
    keep("HOME", savedHome);
    keep("XDG_CONFIG_HOME", savedConfig);
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    restore("HOME", savedHome);
    restore("XDG_CONFIG_HOME", savedConfig);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  static void keep(const char* name, std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void restore(const char* name, const std::optional<std::string>& saved) {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
  std::optional<std::string> savedHome, savedConfig;
};

TEST_F(ServerListTest, TheDefaultListLivesUnderTheConfigFolder) {
  EXPECT_EQ(defaultServerListPath(), (dir / "home/.config/vantorel/servers").string());
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  EXPECT_EQ(defaultServerListPath(), (dir / "config/vantorel/servers").string());
  // A relative XDG_CONFIG_HOME is no setting at all.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(defaultServerListPath(), (dir / "home/.config/vantorel/servers").string());
}

TEST_F(ServerListTest, CommandLineAndListFilesMakeTheServersToAsk) {
  const fs::path mine = dir / "mine";
  write(mine, "# mine\n192.0.2.1\n\nbad host!\ngiants.example.org:8912  # the other port\n");
  const fs::path standard = dir / "home/.config/vantorel/servers";
  struct Case {
    const char* what;
    bool withDefault;
    std::vector<std::string> queries;
    std::string serversFile;
    bool accepted;
    std::vector<QueryTarget> targets;
    std::vector<std::string> warnings;
    std::string error;
  };
  const std::string badLine =
      mine.string() +
      ", line 4: 'bad host!' is not a host name or IPv4 address with an optional :port";
  // clang-format off: a table laid out by hand
  const Case cases[] = {
      {"nothing given, no default list", false, {}, "", true, {}, {}, ""},
      {"nothing given: the default list", true, {}, "", true, {{"198.51.100.9"}}, {}, ""},
      {"--query passes the default list by",
       true,
       {"192.0.2.7", "192.0.2.8:9000"},
       "",
       true,
       {{"192.0.2.7"}, {"192.0.2.8", 9000}},
       {},
       ""},
      {"--query, then --servers; a bad line is a warning",
       true,
       {"192.0.2.7"},
       mine.string(),
       true,
       {{"192.0.2.7"}, {"192.0.2.1"}, {"giants.example.org", 8912}},
       {badLine},
       ""},
      {"a malformed --query",
       false,
       {"192.0.2.7:0"},
       "",
       false,
       {},
       {},
       "--query: '192.0.2.7:0' has no port from 1 to 65535 after the colon"},
      {"an unreadable --servers",
       true,
       {},
       (dir / "missing").string(),
       false,
       {},
       {},
       "cannot read the server list " + (dir / "missing").string() + ": No such file or directory"},
      {"a folder as --servers is no empty list",
       true,
       {},
       dir.string(),
       false,
       {},
       {},
       "cannot read the server list " + dir.string() + ": Is a directory"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(standard, ignored);
    if (c.withDefault) write(standard, "198.51.100.9\n");
    std::vector<QueryTarget> targets;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_EQ(collectQueryTargets(c.queries, c.serversFile, targets, warnings, error), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(targets, c.targets);
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(error, c.error);
  }
}

// Its layout puts each control where the designed dialog has it.
TEST_F(ServerListTest, TheDialogsControlsLieInTheirPlaces) {
  ServerListDialog dialog((dir / "servers").string(), {}, [](const auto&) {});
  dialog.show();
  EXPECT_EQ(dialog.size(), QSize(313, 276));
  const std::pair<QWidget*, QRect> places[] = {
      {dialog.addressEdit, {16, 42, 193, 21}},   {dialog.addButton, {222, 40, 75, 25}},
      {dialog.problemLabel, {16, 66, 281, 44}},  {dialog.serverList, {16, 112, 281, 121}},
      {dialog.removeButton, {134, 243, 75, 25}}, {dialog.closeButton, {222, 243, 75, 25}},
  };
  for (const auto& [widget, place] : places)
    EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
  // The hint above them all.
  const QLabel* hint = dialog.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->geometry(), QRect(16, 8, 281, 30));
}

TEST_F(ServerListTest, TheDialogAddsAndRemovesAndKeepsTheListInItsFile) {
  const fs::path path = dir / "config/vantorel/servers";  // its folder is made
  std::vector<std::vector<QueryTarget>> told;
  ServerListDialog dialog(path.string(), {{"192.0.2.1"}},
                          [&told](const std::vector<QueryTarget>& t) { told.push_back(t); });
  EXPECT_FALSE(fs::exists(path)) << "nothing is written before a change";
  ASSERT_EQ(dialog.serverList->count(), 1);
  EXPECT_EQ(dialog.serverList->item(0)->text(), "192.0.2.1");
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    EXPECT_TRUE(showsWholeText(label)) << label->text().toStdString();

  struct Add {
    const char* text;
    bool added;
    const char* problem;
  };
  const Add adds[] = {
      {" giants.example.org:8912 ", true, ""},
      {"192.0.2.1:8911", false, "already in the list"},
      {"bad host!", false, "'bad host!' is not a host name or IPv4 address with an optional :port"},
      {"192.0.2.5:70000", false, "'192.0.2.5:70000' has no port from 1 to 65535 after the colon"},
      {"192.0.2.5", true, ""},
  };
  for (const Add& add : adds) {
    SCOPED_TRACE(add.text);
    // Typed and added with the button: the field empties only on success.
    dialog.addressEdit->setText(add.text);
    dialog.addButton->click();
    EXPECT_EQ(dialog.addressEdit->text().isEmpty(), add.added);
    EXPECT_EQ(dialog.problemLabel->text().toStdString(), add.problem);
    EXPECT_TRUE(showsWholeText(dialog.problemLabel));
  }
  const std::vector<QueryTarget> three = {
      {"192.0.2.1"}, {"giants.example.org", 8912}, {"192.0.2.5"}};
  EXPECT_EQ(dialog.targets(), three);
  ASSERT_EQ(told.size(), 2u) << "told once for each change, never for a refused one";
  EXPECT_EQ(told.back(), three);
  EXPECT_EQ(dialog.serverList->item(1)->text(), "giants.example.org:8912");
  // The file is what the next run reads.
  std::vector<QueryTarget> reread;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(loadServerList(path.string(), reread, warnings, error)) << error;
  EXPECT_EQ(reread, three);
  EXPECT_TRUE(warnings.empty());

  dialog.serverList->setCurrentRow(0);
  dialog.removeButton->click();
  const std::vector<QueryTarget> two = {{"giants.example.org", 8912}, {"192.0.2.5"}};
  EXPECT_EQ(dialog.targets(), two);
  EXPECT_EQ(told.back(), two);
  EXPECT_EQ(read(path),
            "# Game servers that Vantorel asks: one host[:port] a line.\n"
            "giants.example.org:8912\n192.0.2.5\n");
  dialog.serverList->setCurrentRow(-1);
  dialog.removeButton->click();
  EXPECT_EQ(told.size(), 3u) << "nothing chosen, nothing removed";
}

TEST_F(ServerListTest, EnterInTheAddressFieldAddsOnce) {
  const fs::path path = dir / "servers";
  int told = 0;
  ServerListDialog dialog(path.string(), {{"192.0.2.1"}}, [&told](const auto&) { ++told; });
  dialog.show();  // the default button answers Enter only when shown
  const auto enter = [&dialog](const char* text) {
    dialog.addressEdit->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.addressEdit, &press);
    QApplication::sendEvent(dialog.addressEdit, &release);
  };
  enter("192.0.2.7");
  EXPECT_EQ(dialog.targets(), (std::vector<QueryTarget>{{"192.0.2.1"}, {"192.0.2.7"}}));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(dialog.addressEdit->text().isEmpty());
  EXPECT_EQ(dialog.problemLabel->text().toStdString(), "") << "Add ran again on the emptied field";
  enter("bad host!");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(dialog.problemLabel->text().toStdString(),
            "'bad host!' is not a host name or IPv4 address with an optional :port");
  EXPECT_EQ(dialog.addressEdit->text().toStdString(), "bad host!") << "kept for mending";
}

// The Delete key in the list takes the current server out, and the one after
// it becomes current, so that Delete again takes that; in the address field
// the key edits the text.
TEST_F(ServerListTest, DeleteInTheListRemovesTheCurrentServer) {
  struct Case {
    const char* name;
    bool inList;  // the key goes to the list, else to the address field
    int current;  // the list's current row before the key
    std::vector<std::string> left;
    int currentAfter;
  };
  const Case cases[] = {
      {"the first", true, 0, {"192.0.2.2", "192.0.2.3"}, 0},
      {"the middle one", true, 1, {"192.0.2.1", "192.0.2.3"}, 1},
      {"the last", true, 2, {"192.0.2.1", "192.0.2.2"}, 1},
      {"none chosen", true, -1, {"192.0.2.1", "192.0.2.2", "192.0.2.3"}, -1},
      {"in the address field", false, 1, {"192.0.2.1", "192.0.2.2", "192.0.2.3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / "servers";
    int told = 0;
    ServerListDialog dialog(path.string(), {{"192.0.2.1"}, {"192.0.2.2"}, {"192.0.2.3"}},
                            [&told](const auto&) { ++told; });
    dialog.serverList->setCurrentRow(c.current);
    QWidget* target = c.inList ? static_cast<QWidget*>(dialog.serverList) : dialog.addressEdit;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    std::vector<std::string> left;
    for (const QueryTarget& t : dialog.targets()) left.push_back(queryTargetText(t));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(told, c.left.size() == 3 ? 0 : 1);
    EXPECT_EQ(dialog.serverList->currentRow(), c.currentAfter);
  }
}

TEST_F(ServerListTest, AListThatCannotBeWrittenStaysAsItWas) {
  // The folder the list would go in is a file.
  write(dir / "blocked", "");
  const std::string path = (dir / "blocked/servers").string();
  int told = 0;
  ServerListDialog dialog(path, {{"192.0.2.1"}}, [&told](const auto&) { ++told; });
  EXPECT_FALSE(dialog.addServer("192.0.2.2"));
  EXPECT_EQ(
      dialog.problemLabel->text().toStdString().rfind("cannot write the server list " + path, 0),
      0u)
      << dialog.problemLabel->text().toStdString();
  EXPECT_TRUE(showsWholeText(dialog.problemLabel)) << dialog.problemLabel->text().toStdString();
  EXPECT_EQ(dialog.targets(), (std::vector<QueryTarget>{{"192.0.2.1"}}));
  EXPECT_EQ(dialog.serverList->count(), 1);
  EXPECT_EQ(told, 0);
}

}  // namespace
