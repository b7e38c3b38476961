#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include "UiTestSupport.h"
#include "session/JsonKeys.h"
#include "session/ServerJson.h"
#include "ui/HistoryWindow.h"

namespace {

// Two replies of one server, a minute apart, the second with an odd map
// name and a player whose name needs quoting in CSV.
std::vector<ServerRef> fixture() {
  std::vector<ServerRef> history;
  for (int i = 0; i < 2; ++i) {
    auto r = std::make_shared<ServerReply>();
    const uint8_t bytes[4] = {10, 0, 0, 2};
    std::memcpy(&r->address, bytes, 4);
    r->gameName = "giants";
    r->hostName = "Arena";
    r->maxPlayers = 8;
    r->received = r->created = 46000.5 + i * 60 / SecondsPerDay;  // 12:00:00 and 12:01:00
    r->mapName = i ? "Kabuto's \"Lair\", II" : "Three Way Island I";
    r->numPlayers = i + 1;
    for (int p = 0; p <= i; ++p) {
      r->players.push_back(std::make_unique<PlayerSlot>());
      r->players.back()->name = p ? "Bj\xF6rn, the 2nd" : "Ann";
      r->players.back()->frags = 3 + p;
      r->players.back()->deaths = 1;
      r->players.back()->ping = 50 + p;
    }
    history.push_back(r);
  }
  return history;
}

// The time zone of one test, put back afterwards: CSV times carry its offset.
class Zone {
 public:
  explicit Zone(const char* rule) {
    if (const char* before = std::getenv("TZ")) m_before = before;
    setenv("TZ", rule, 1);
    tzset();
  }
  ~Zone() {
    if (m_before)
      setenv("TZ", m_before->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> m_before;
};

std::string readAll(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HistoryExportTest, CsvHasARowPerReply) {
  const Zone utc("GMT+0");
  EXPECT_EQ(historyToCsv(fixture()),
            "Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
            "2025-12-09T12:00:00.000+00:00,1,8,Three Way Island I,Ann (3/1/50)\r\n"
            "2025-12-09T12:01:00.000+00:00,2,8,\"Kabuto's \"\"Lair\"\", II\","
            "\"Ann (3/1/50); Bj\xC3\xB6rn, the 2nd (4/1/51)\"\r\n");
}

// Map and player names are the servers' own: one that a spreadsheet would
// run as a formula is written as text, an apostrophe before it.
TEST(HistoryExportTest, CsvNamesThatASpreadsheetWouldRunAreText) {
  const struct {
    std::string map, player;
    const char* row;  // after the time and the counts
  } cases[] = {
      {"=HYPERLINK(\"http://x/\",\"go\")", "Ann",
       "\"'=HYPERLINK(\"\"http://x/\"\",\"\"go\"\")\",Ann (0/0/0)"},
      {"Lair", "+cmd|' /C calc'!Sheet", "Lair,\"'+cmd|' /C calc'!Sheet (0/0/0)\""},
      {"-2+3", "@SUM(cells)", "\"'-2+3\",\"'@SUM(cells) (0/0/0)\""},
      {"\tTab", "\rCR", "\"'\tTab\",\"'\rCR (0/0/0)\""},
      // Only the first character counts; a semicolon could split a cell.
      {"A=B-C", "Bob; =1+1", "A=B-C,\"Bob; =1+1 (0/0/0)\""},
  };
  const Zone utc("GMT+0");
  for (const auto& c : cases) {
    auto r = std::make_shared<ServerReply>();
    r->received = r->created = 46000.5;
    r->maxPlayers = 8;
    r->numPlayers = 1;
    r->mapName = c.map;
    r->players.push_back(std::make_unique<PlayerSlot>());
    r->players.back()->name = c.player;
    r->players.back()->frags = r->players.back()->deaths = r->players.back()->ping = 0;
    EXPECT_EQ(historyToCsv({r}), std::string("Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
                                             "2025-12-09T12:00:00.000+00:00,1,8,") +
                                     c.row + "\r\n")
        << c.map;
  }
}

// A CSV time is the local time with the zone's offset at that moment, so
// that a spreadsheet or script elsewhere reads the same instant.
TEST(HistoryExportTest, CsvTimesCarryTheZonesOffsetOfTheirMoment) {
  const struct {
    const char* zone;
    DateTime time;
    const char* text;
  } cases[] = {
      {"GMT+0", 46000.5, "2025-12-09T12:00:00.000+00:00"},
      // Summer time by 2025's days of the year, counted from 0: Central
      // Europe 30 March to 26 October, the US east 9 March to 2 November.
      {"CET-1CEST,88,298/3", 46000.5, "2025-12-09T12:00:00.000+01:00"},
      {"CET-1CEST,88,298/3", 45839.5, "2025-07-01T12:00:00.000+02:00"},
      {"EST5EDT,67,305", 46000.25, "2025-12-09T06:00:00.000-05:00"},
      {"<+0530>-5:30", 46000.5 + 0.25 / SecondsPerDay, "2025-12-09T12:00:00.250+05:30"},
      {"<-0330>3:30", 46000.5, "2025-12-09T12:00:00.000-03:30"},
  };
  for (const auto& c : cases) {
    const Zone zone(c.zone);
    EXPECT_EQ(dateTimeToIsoWithOffset(c.time), c.text) << c.zone;
    auto r = std::make_shared<ServerReply>();
    r->received = r->created = c.time;
    const std::string csv = historyToCsv({r});
    EXPECT_EQ(csv.substr(44, std::strlen(c.text) + 1), std::string(c.text) + ",") << c.zone;
  }
}

TEST(HistoryExportTest, WindowSavesBothFormats) {
  testApp();
  HistoryWindow window(fixture().front()->address);
  window.setHistory(fixture(), AddonFlags());
  QTemporaryDir dir;
  QString reason;
  ASSERT_TRUE(window.saveCsv(dir.path() + "/h.csv", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(dir.path() + "/h.csv"), historyToCsv(fixture()));
  ASSERT_TRUE(window.saveJson(dir.path() + "/h.json", reason)) << reason.toStdString();
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(readAll(dir.path() + "/h.json")), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(doc[json_key::HistoryAddress].toString(), "10.0.0.2");
  const QJsonArray replies = doc[json_key::HistoryReplies].toArray();
  ASSERT_EQ(replies.size(), 2);
  EXPECT_EQ(replies[1][json_key::NumPlayers].toInt(), 2);
  EXPECT_EQ(replies[1][json_key::MapName].toString(), "Kabuto's \"Lair\", II");
  EXPECT_EQ(replies[1][json_key::Received].toString(), "2025-12-09T12:01:00.000");
  EXPECT_EQ(replies[1][json_key::Players][1][json_key::Name].toString(),
            QString::fromUtf8("Bj\xC3\xB6rn, the 2nd"));
  EXPECT_EQ(replies[1][json_key::Players][1][json_key::Ping].toInt(), 51);
  // A folder that is not there is a reason, not a crash.
  EXPECT_FALSE(window.saveCsv(dir.path() + "/no/such/h.csv", reason));
  EXPECT_NE(reason.toStdString().find("no/such/h.csv"), std::string::npos);
}

// A history that dropped its oldest replies says so in the window and in
// both files; one that dropped none writes what it always wrote (above).
TEST(HistoryExportTest, DroppedRepliesAreNamedInTheWindowAndBothFiles) {
  testApp();
  const Zone utc("GMT+0");
  const HistoryDrops drops{1234, 46000.25};  // the last of them at 06:00:00
  EXPECT_EQ(historyToCsv(fixture(), drops),
            "Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
            "2025-12-09T06:00:00.000+00:00,,,,1234 older replies were dropped\r\n" +
                historyToCsv(fixture()).substr(44));
  HistoryWindow window(fixture().front()->address);
  window.setHistory(fixture(), AddonFlags(), drops);
  EXPECT_TRUE(window.summary().contains("2 replies kept; 1234 older replies were dropped"))
      << window.summary().toStdString();
  QTemporaryDir dir;
  QString reason;
  ASSERT_TRUE(window.saveCsv(dir.path() + "/h.csv", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(dir.path() + "/h.csv"), historyToCsv(fixture(), drops));
  ASSERT_TRUE(window.saveJson(dir.path() + "/h.json", reason)) << reason.toStdString();
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray::fromStdString(readAll(dir.path() + "/h.json")));
  EXPECT_EQ(doc[json_key::HistoryReplies].toArray().size(), 2);
  EXPECT_EQ(doc[json_key::HistoryDropped][json_key::Replies].toInt(), 1234);
  EXPECT_EQ(doc[json_key::HistoryDropped][json_key::LastReceived].toString(),
            "2025-12-09T06:00:00.000");

  window.setHistory(fixture(), AddonFlags());
  EXPECT_FALSE(window.summary().contains(json_key::HistoryDropped));
  ASSERT_TRUE(window.saveJson(dir.path() + "/h.json", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(dir.path() + "/h.json").find("dropped"), std::string::npos);
}

// Escape closes the window, also with the focus on one of its buttons;
// other keys do not.
TEST(HistoryWindowTest, EscapeClosesIt) {
  testApp();
  for (const char* focus : {"historyWindow", "saveCsvButton"}) {
    HistoryWindow window(fixture().front()->address);
    window.setHistory(fixture(), AddonFlags());
    window.show();
    QWidget* target = window.objectName() == focus ? &window : child<QWidget>(&window, focus);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(target, &other);
    EXPECT_TRUE(window.isVisible()) << focus;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &escape);
    EXPECT_FALSE(window.isVisible()) << focus;
  }
}

// The save dialogs start in the documents folder, the desktop's own when it
// names one, the home folder when there is none; never the working folder.
TEST(HistoryWindowTest, SavesStartInTheDocumentsFolder) {
  testApp();
  QTemporaryDir home;
  const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  const struct {
    const char* name;
    const char* userDirs;  // the desktop's user-dirs.dirs, or nullptr
    const char* make;      // a folder to make under home, or nullptr
    const char* folder;    // the dialog's folder, under home
  } cases[] = {
      {"no documents folder", nullptr, nullptr, ""},
      {"Documents", nullptr, "Documents", "/Documents"},
      {"the desktop's name for it", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente",
       "/Dokumente"},
  };
  HistoryWindow window(ServerKey{fixture().front()->address, 8912});
  for (const auto& c : cases) {
    QDir(home.path()).mkpath(".config");
    QFile dirs(home.path() + "/.config/user-dirs.dirs");
    if (c.userDirs) {
      ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
      dirs.write(c.userDirs);
      dirs.close();
    }
    if (c.make) QDir(home.path()).mkpath(c.make);
    EXPECT_EQ(window.suggestedPath(false), home.path() + c.folder + "/vantorel-10.0.0.2-8912.csv")
        << c.name;
    EXPECT_EQ(window.suggestedPath(true), home.path() + c.folder + "/vantorel-10.0.0.2-8912.json")
        << c.name;
  }
  qputenv("HOME", savedHome);
  if (savedConfig.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(HistoryPlotTest, HoverShowsThePlayersOfThatMoment) {
  testApp();
  HistoryPlot plot;
  plot.resize(640, 300);
  plot.setHistory(fixture());
  EXPECT_EQ(plot.replyAt(QPoint(50, 100)), 0);
  EXPECT_EQ(plot.replyAt(QPoint(630, 100)), 1);
  const QString moment = plot.momentText(1);
  EXPECT_TRUE(moment.contains("2 of 8 players")) << moment.toStdString();
  EXPECT_TRUE(moment.contains("Ann  3/1/50")) << moment.toStdString();
  EXPECT_TRUE(moment.contains(QString::fromUtf8("Bj\xC3\xB6rn, the 2nd  4/1/51")));
  EXPECT_EQ(plot.momentText(2), "");
}

}  // namespace
