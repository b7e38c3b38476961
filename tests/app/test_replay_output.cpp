// The whole road from capture file to JSON, held against saved output: the
// bundled evening and a generated capture of 100,000 frames must print the
// same bytes as they did when the JSON was saved. Faster decoding,
// classification or table keeping must not change one of them.
//
// --json-lines is held the same way, by a digest of its output.
//
// After a change that is meant to alter the output, write the files anew
// with VANTOREL_WRITE_REPLAY_JSON=1 and read the difference before saving.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "CaptureFiles.h"
#include "FakeGameFolder.h"
#include "GeneratedCapture.h"
#include "RecordingPlatform.h"
#include "app/Headless.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replayToJson(const std::string& capture, bool lines) {
  RecordingPlatform platform;
  CommandLine line;
  line.captureFile = capture;
  line.json = !lines;
  line.jsonLines = lines;
  line.gameDir = "/nonexistent-game-folder";
  std::ostringstream out, err;
  EXPECT_EQ(runHeadless(line, platform, out, err), 0) << err.str();
  return out.str();
}

struct ReplayCase {
  const char* name;
  const char* saved;  // under the test data folder
  std::string (*capture)(const TempPath& scratch);
  // --json-lines, whose output is too long to keep: its SHA-256 and length
  // are saved instead.
  bool lines = false;
};

// What is saved of --json-lines output.
std::string digestOf(const std::string& output) {
  return QCryptographicHash::hash(QByteArray::fromStdString(output), QCryptographicHash::Sha256)
             .toHex()
             .toStdString() +
         " " + std::to_string(output.size()) + "\n";
}

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayOutputTest : public ::testing::TestWithParam<ReplayCase> {
 protected:
  void SetUp() override {
    // The JSON prints local times: the saved files are in UTC.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
};

TEST_P(ReplayOutputTest, PrintsTheSavedJsonByteForByte) {
  const TempPath scratch("replay");
  const std::string printed = replayToJson(GetParam().capture(scratch), GetParam().lines);
  const std::string json = GetParam().lines ? digestOf(printed) : printed;
  const std::string savedPath = std::string(VANTOREL_TEST_DATA) + "/replay/" + GetParam().saved;
  if (std::getenv("VANTOREL_WRITE_REPLAY_JSON")) {
    std::ofstream(savedPath, std::ios::binary) << json;
    GTEST_SKIP() << "wrote " << savedPath;
  }
  const std::string saved = readFile(savedPath);
  ASSERT_FALSE(saved.empty()) << savedPath;
  if (json == saved) return;
  size_t at = 0;
  while (at < json.size() && at < saved.size() && json[at] == saved[at]) ++at;
  const size_t from = at < 120 ? 0 : at - 120;
  FAIL() << "the output leaves the saved JSON at byte " << at << " of " << saved.size()
         << "\nsaved:   ..." << saved.substr(from, 240) << "\nprinted: ..."
         << json.substr(from, 240);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, ReplayOutputTest,
    ::testing::Values(
        ReplayCase{"BundledEvening", "evening.json",
                   [](const TempPath&) {
                     return std::string(VANTOREL_TEST_DATA) + "/../../samples/evening.pcap";
                   }},
        ReplayCase{"Generated100kFrames", "generated-100k.json",
                   [](const TempPath& scratch) {
                     generated_capture::writeGeneratedCapture(scratch.str(), 100000, 160, 20261222);
                     return scratch.str();
                   }},
        ReplayCase{"BundledEveningAsLines", "evening.jsonl.sha256",
                   [](const TempPath&) {
                     return std::string(VANTOREL_TEST_DATA) + "/../../samples/evening.pcap";
                   },
                   true},
        ReplayCase{"Generated100kFramesAsLines", "generated-100k.jsonl.sha256",
                   [](const TempPath& scratch) {
                     generated_capture::writeGeneratedCapture(scratch.str(), 100000, 160, 20261222);
                     return scratch.str();
                   },
                   true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
