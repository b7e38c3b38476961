// A headless run writing JSON lines: each record as it comes, flushed
// once a batch read.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "app/Headless.h"
#include "session/JsonKeys.h"

namespace {

// An output that counts its flushes and keeps what reached it.
class CountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

// A file or a pipe is flushed once a batch of frames read, not once a line:
// the fault was a write for every line. The lines are the same, whole and
// in order.
TEST_F(HeadlessTest, JsonLinesIntoAFileAreFlushedOnceABatchNotOnceALine) {
  const long t0 = 1766400000;
  constexpr int Replies = 5000;  // a capture file is read 1,024 frames a batch
  std::vector<TestFrame> frames;
  frames.reserve(Replies);
  for (int i = 0; i < Replies; ++i)
    frames.push_back({t0 + i / 100, 0,
                      makeFrame("\\gamename\\giants\\hostname\\Server " + std::to_string(i % 7) +
                                    "\\numplayers\\" + std::to_string(i % 5),
                                {10, 0, 0, static_cast<uint8_t>(1 + i % 7)})});
  const TempPath capture("batched");
  writeCaptureFile(capture.str(), frames);
  CommandLine line;
  line.captureFile = capture.str();
  line.jsonLines = true;
  line.gameDir = "/nonexistent-game-folder";
  CountingBuffer buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  ASSERT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
  const std::string text = buffer.str();
  std::istringstream in(text);
  int count = 0;
  for (std::string one; std::getline(in, one); ++count) {
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(one)).object();
    ASSERT_FALSE(doc.isEmpty()) << "line " << count << " is not whole: " << one;
    if (count < Replies) {
      ASSERT_EQ(doc[json_key::HostName].toString(), QString("Server %1").arg(count % 7)) << count;
      ASSERT_EQ(doc[json_key::NumPlayers].toInt(), count % 5) << count;
    }
  }
  EXPECT_GE(count, Replies);
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_LE(buffer.flushes, Replies / 1024 + 4) << count << " lines";
  EXPECT_GE(buffer.flushes, 1);
}

TEST_F(HeadlessTest, JsonLinesGiveEachRecordAsItComesAndEndAsTheTableDoes) {
  const TempPath capture("lines");
  writeCaptureFile(capture.str(), countedFrames(1766400000));
  CommandLine line;
  line.captureFile = capture.str();
  line.gameDir = "/nonexistent-game-folder";
  std::ostringstream table, stream, err;
  line.json = true;
  ASSERT_EQ(runHeadless(line, platform, table, err), 0) << err.str();
  line.json = false;
  line.jsonLines = true;
  ASSERT_EQ(runHeadless(line, platform, stream, err), 0) << err.str();

  std::vector<QJsonObject> records;
  std::istringstream in(stream.str());
  for (std::string text; std::getline(in, text);) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_TRUE(doc.isObject()) << error.errorString().toStdString() << ": " << text;
    QJsonObject record = doc.object();
    EXPECT_EQ(record.take("type").toString(), "server") << text;
    records.push_back(record);
  }
  ASSERT_TRUE(stream.str().ends_with("\n"));
  // One line a published Giants reply, in arrival order; then one more for
  // First, which is outdated by the end without a reply of its own.
  std::vector<std::pair<QString, QString>> seen;
  seen.reserve(records.size());
  for (const QJsonObject& r : records)
    seen.emplace_back(r[json_key::HostName].toString(), r[json_key::State].toString());
  const std::vector<std::pair<QString, QString>> expected = {{"First", "Open"},
                                                             {"Second", "Open"},
                                                             {"First", "Open"},
                                                             {"Second", "Open"},
                                                             {"First", "Outdated"}};
  EXPECT_EQ(seen, expected);

  // The last line of each server is its entry of the --json table.
  std::map<QString, QJsonObject> last;
  for (const QJsonObject& r : records) last[r[json_key::Address].toString()] = r;
  const QJsonArray servers = QJsonDocument::fromJson(QByteArray::fromStdString(table.str()))
                                 .object()[json_key::Servers]
                                 .toArray();
  ASSERT_EQ(servers.size(), 2);
  ASSERT_EQ(last.size(), 2u);
  for (const auto& server : servers)
    EXPECT_EQ(last[server.toObject()[json_key::Address].toString()], server.toObject())
        << server.toObject()[json_key::HostName].toString().toStdString();
}

}  // namespace
