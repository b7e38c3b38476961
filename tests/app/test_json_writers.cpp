// The JSON of a record and the JSON lines writer: escapes, dates, numbers,
// and lines that come out whole and in order.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "servers/ServerState.h"
#include "session/JsonLines.h"
#include "session/ServerJson.h"

namespace {

TEST(ServerJsonTest, EscapesTextsAndFormatsDates) {
  // Texts of ASCII alone and texts with other Windows-1252 bytes.
  const struct {
    std::string text;
    const char* json;
  } texts[] = {
      {std::string("q\"b\\s\x01\x80", 7), R"("HostName":"q\"b\\s\u0001€")"},
      {std::string("a\tb\nc\rd\0e\x1f\x7f", 11),
       "\"HostName\":\"a\\tb\\nc\\rd\\u0000e\\u001f\x7f\""},
      {"Caf\xE9 \x9F", "\"HostName\":\"Caf\u00e9 \u0178\""},
  };
  for (const auto& t : texts) {
    auto s = std::make_shared<ServerReply>();
    s->hostName = t.text;
    s->created = dateTimeFromUnix(0, 0) + 0.5;  // noon of 1970-01-01 local... in day-count form
    const std::string json = serversToJson({s}, AddonFlags(), s->created);
    EXPECT_NE(json.find(t.json), std::string::npos) << json;
  }
  EXPECT_EQ(dateTimeToIso(25569.5), "1970-01-01T12:00:00.000");
  EXPECT_EQ(dateTimeToIso(46013.0 + 0.25 + 0.5 / 86400), "2025-12-22T06:00:00.500");
  EXPECT_EQ(dateTimeToIso(25569.0 - 0.5 / 86400), "1969-12-31T23:59:59.500");
  EXPECT_EQ(dateTimeToIso(2958466.0 + 0.75), "10000-01-01T18:00:00.000");
  EXPECT_EQ(serversToJson({}, AddonFlags(), 0), "{\"servers\":[]}\n");
}

// A plain text is copied eight bytes at a time and any other falls back to
// the escaping: a byte to escape at each place of texts around those
// lengths, and numbers and addresses at the edges of their digit counts.
TEST(ServerJsonTest, TextsNumbersAndAddressesComeOutWhateverTheirLength) {
  const auto quoted = [](const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') json += '\\';
      json += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return json + '"';
  };
  for (size_t length = 0; length <= 17; ++length) {
    for (size_t place = 0; place <= length; ++place) {
      for (const char special : {'"', '\\', '\n', 'x'}) {
        std::string text(length, 'a');
        if (place < length) text[place] = special;
        ServerReply s;
        s.hostName = text;
        const std::string line = serverToJsonLine(s, AddonFlags(), s.created);
        EXPECT_NE(line.find("\"HostName\":" + quoted(text) + ","), std::string::npos)
            << length << " " << place << " " << line;
      }
    }
  }
  const struct {
    int32_t value;
    const char* json;
  } numbers[] = {{0, "0"},
                 {9, "9"},
                 {10, "10"},
                 {99, "99"},
                 {100, "100"},
                 {-1, "-1"},
                 {-10, "-10"},
                 {INT32_MAX, "2147483647"},
                 {INT32_MIN, "-2147483648"}};
  for (const auto& n : numbers) {
    ServerReply s;
    s.fragLimit = n.value;
    EXPECT_NE(serverToJsonLine(s, AddonFlags(), s.created)
                  .find(std::string(",\"FragLimit\":") + n.json + ","),
              std::string::npos)
        << n.json;
  }
  const struct {
    std::array<uint8_t, 4> bytes;
    const char* json;
  } addresses[] = {{{0, 9, 10, 99}, "0.9.10.99"}, {{100, 199, 200, 255}, "100.199.200.255"}};
  for (const auto& a : addresses) {
    ServerReply s;
    std::memcpy(&s.address, a.bytes.data(), 4);
    EXPECT_NE(serverToJsonLine(s, AddonFlags(), s.created)
                  .find(std::string("\"Address\":\"") + a.json + "\","),
              std::string::npos)
        << a.json;
  }
}

// Lines go out whole and in order, also one longer than the writer's
// buffer between short ones, and the lines of another thread between them.
TEST(JsonLinesWriterTest, LinesOfAnyLengthComeOutWholeAndInOrder) {
  std::vector<ServerReply> records;
  for (int i = 0; i < 600; ++i) {
    ServerReply s;
    s.hostName = "Server \"" + std::to_string(i) + "\"";
    s.numPlayers = i;
    if (i == 300)
      for (int p = 0; p < 1024; ++p)
        s.players.push_back(PlayerSlot{std::string(200, 'n'), p, -p, 9999, 1, "Green\\Blue"});
    records.push_back(std::move(s));
  }
  std::ostringstream out;
  std::string expected;
  {
    JsonLinesWriter writer(out, false);
    writer.deferOnThisThread();
    for (size_t i = 0; i < records.size(); ++i) {
      writer.add(records[i], stateOf(records[i], AddonFlags(), records[i].created));
      expected += serverToJsonLine(records[i], AddonFlags(), records[i].created);
      if (i % 250 == 249) {
        // Another thread's line goes out at once, after those that wait.
        writer.flush();
        std::thread([&] { writer.add(records[0], AddonFlags(), records[0].created); }).join();
        expected += serverToJsonLine(records[0], AddonFlags(), records[0].created);
      }
    }
    writer.drain();
    EXPECT_GT(serverJsonLineBound(records[300]), size_t{300} * 1024);
  }
  EXPECT_EQ(out.str(), expected);
}

// An output whose first write waits until it is let go; it keeps each write
// and each flush as they come.
class HeldOutput : public std::streambuf {
 public:
  void waitForFirstWrite() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_seen.empty(); });
  }
  void letGo() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_held = false;
    m_changed.notify_all();
  }
  std::vector<std::string> seen() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_seen;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_seen.emplace_back(s, static_cast<size_t>(n));
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_held; });
    return n;
  }
  int sync() override {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_seen.emplace_back("flush");
    return 0;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_seen;
  bool m_held = true;
};

// While one batch is being written, the batches that end meanwhile gather
// and go out after it in one write, flushed: none is lost or reordered.
TEST(JsonLinesWriterTest, BatchesThatEndDuringAWriteGoOutTogetherAfterIt) {
  std::vector<ServerReply> records(3);
  std::vector<std::string> lines;
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].hostName = "Server " + std::to_string(i);
    lines.push_back(serverToJsonLine(records[i], AddonFlags(), records[i].created));
  }
  HeldOutput held;
  std::ostream out(&held);
  {
    JsonLinesWriter writer(out, false);
    writer.deferOnThisThread();
    writer.add(records[0], AddonFlags(), records[0].created);
    writer.flush();
    held.waitForFirstWrite();
    for (size_t i = 1; i < records.size(); ++i) {
      writer.add(records[i], AddonFlags(), records[i].created);
      writer.flush();
    }
    held.letGo();
    writer.drain();
  }
  EXPECT_EQ(held.seen(),
            (std::vector<std::string>{lines[0], "flush", lines[1] + lines[2], "flush"}));
}

// Told to, the writer lets the lines of many batches gather and writes them
// that many bytes or more at a time; drain() writes the rest, flushed.
TEST(JsonLinesWriterTest, LinesGatherAcrossBatchesWhenToldTo) {
  std::vector<ServerReply> records(200);
  std::string expected;
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].hostName = "Server " + std::to_string(i);
    expected += serverToJsonLine(records[i], AddonFlags(), records[i].created);
  }
  constexpr size_t Gather = 8 * 1024;
  ASSERT_GT(expected.size(), 4 * Gather);
  HeldOutput output;
  output.letGo();
  std::ostream out(&output);
  {
    JsonLinesWriter writer(out, false);
    writer.deferOnThisThread();
    writer.flushEvery(Gather);
    for (const ServerReply& record : records) {
      writer.add(record, AddonFlags(), record.created);
      writer.flush();  // a batch of one line
    }
    writer.drain();
  }
  const std::vector<std::string> seen = output.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), "flush");
  std::string written;
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i] == "flush") continue;
    // Only the rest that drain() wrote may be shorter.
    if (i + 2 < seen.size()) {
      EXPECT_GE(seen[i].size(), Gather) << i;
    }
    written += seen[i];
  }
  EXPECT_EQ(written, expected);
}

}  // namespace
