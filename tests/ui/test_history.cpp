#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "ui/HistoryWindow.h"
#include "ui/ServerJson.h"

namespace {

// Two replies of one server, a minute apart, the second with an odd map
// name and a player whose name needs quoting in CSV.
std::vector<ServerRef> fixture() {
  std::vector<ServerRef> history;
  for (int i = 0; i < 2; ++i) {
    auto r = std::make_shared<ServerReply>();
    const uint8_t bytes[4] = {10, 0, 0, 2};
    std::memcpy(&r->Address, bytes, 4);
    r->GameName = "giants";
    r->HostName = "Arena";
    r->MaxPlayers = 8;
    r->Received = r->Created = 46000.5 + i * 60 / SecondsPerDay;  // 12:00:00 and 12:01:00
    r->MapName = i ? "Kabuto's \"Lair\", II" : "Three Way Island I";
    r->NumPlayers = i + 1;
    for (int p = 0; p <= i; ++p) {
      r->Players.push_back(std::make_unique<PlayerSlot>());
      r->Players.back()->Name = p ? "Bj\xF6rn, the 2nd" : "Ann";
      r->Players.back()->Frags = 3 + p;
      r->Players.back()->Deaths = 1;
      r->Players.back()->Ping = 50 + p;
    }
    history.push_back(r);
  }
  return history;
}

std::string readAll(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HistoryExportTest, CsvHasARowPerReply) {
  EXPECT_EQ(historyToCsv(fixture()),
            "Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
            "2025-12-09T12:00:00.000,1,8,Three Way Island I,Ann (3/1/50)\r\n"
            "2025-12-09T12:01:00.000,2,8,\"Kabuto's \"\"Lair\"\", II\","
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
      {"Lair", "+cmd|' /C calc'!A0", "Lair,\"'+cmd|' /C calc'!A0 (0/0/0)\""},
      {"-2+3", "@SUM(A1)", "\"'-2+3\",\"'@SUM(A1) (0/0/0)\""},
      {"\tTab", "\rCR", "\"'\tTab\",\"'\rCR (0/0/0)\""},
      // Only the first character counts; a semicolon could split a cell.
      {"A=B-C", "Bob; =1+1", "A=B-C,\"Bob; =1+1 (0/0/0)\""},
  };
  for (const auto& c : cases) {
    auto r = std::make_shared<ServerReply>();
    r->Received = r->Created = 46000.5;
    r->MaxPlayers = 8;
    r->NumPlayers = 1;
    r->MapName = c.map;
    r->Players.push_back(std::make_unique<PlayerSlot>());
    r->Players.back()->Name = c.player;
    r->Players.back()->Frags = r->Players.back()->Deaths = r->Players.back()->Ping = 0;
    EXPECT_EQ(historyToCsv({r}), std::string("Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
                                             "2025-12-09T12:00:00.000,1,8,") +
                                     c.row + "\r\n")
        << c.map;
  }
}

TEST(HistoryExportTest, WindowSavesBothFormats) {
  testApp();
  HistoryWindow window(fixture().front()->Address);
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
  EXPECT_EQ(doc["address"].toString(), "10.0.0.2");
  const QJsonArray replies = doc["replies"].toArray();
  ASSERT_EQ(replies.size(), 2);
  EXPECT_EQ(replies[1]["NumPlayers"].toInt(), 2);
  EXPECT_EQ(replies[1]["MapName"].toString(), "Kabuto's \"Lair\", II");
  EXPECT_EQ(replies[1]["Received"].toString(), "2025-12-09T12:01:00.000");
  EXPECT_EQ(replies[1]["Players"][1]["Name"].toString(),
            QString::fromUtf8("Bj\xC3\xB6rn, the 2nd"));
  EXPECT_EQ(replies[1]["Players"][1]["Ping"].toInt(), 51);
  // A folder that is not there is a reason, not a crash.
  EXPECT_FALSE(window.saveCsv(dir.path() + "/no/such/h.csv", reason));
  EXPECT_NE(reason.toStdString().find("no/such/h.csv"), std::string::npos);
}

// A history that dropped its oldest replies says so in the window and in
// both files; one that dropped none writes what it always wrote (above).
TEST(HistoryExportTest, DroppedRepliesAreNamedInTheWindowAndBothFiles) {
  testApp();
  const HistoryDrops drops{1234, 46000.25};  // the last of them at 06:00:00
  EXPECT_EQ(historyToCsv(fixture(), drops),
            "Time,NumPlayers,MaxPlayers,MapName,Players\r\n"
            "2025-12-09T06:00:00.000,,,,1234 older replies were dropped\r\n" +
                historyToCsv(fixture()).substr(44));
  HistoryWindow window(fixture().front()->Address);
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
  EXPECT_EQ(doc["replies"].toArray().size(), 2);
  EXPECT_EQ(doc["dropped"]["Replies"].toInt(), 1234);
  EXPECT_EQ(doc["dropped"]["LastReceived"].toString(), "2025-12-09T06:00:00.000");

  window.setHistory(fixture(), AddonFlags());
  EXPECT_FALSE(window.summary().contains("dropped"));
  ASSERT_TRUE(window.saveJson(dir.path() + "/h.json", reason)) << reason.toStdString();
  EXPECT_EQ(readAll(dir.path() + "/h.json").find("dropped"), std::string::npos);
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
