// Replays the capture-file readers' fuzz corpus through the fuzz target's
// own entry: the session reads every seed as libpcap does, and the seed
// ends, fails or is refused as its name says.
#include <gtest/gtest.h>

#include "FuzzSeeds.h"
#include "fuzz/CaptureFileEntry.h"

namespace {

TEST(CaptureFileFuzzCorpusTest, EverySeedIsReadAsLibpcapReadsIt) {
  const auto seeds = fuzzSeeds("capture_file");
  ASSERT_GE(seeds.size(), 10u);
  for (const auto& [name, file] : seeds) {
    SCOPED_TRACE(name);
    const CaptureFileOutcome outcome = runCaptureFileReaders(file.data(), file.size());
    EXPECT_EQ(outcome.fault, "");
    if (name.starts_with("ends-")) {
      EXPECT_TRUE(outcome.opened && outcome.clean);
      EXPECT_GT(outcome.frames, 0u);
    } else if (name.starts_with("fails-")) {
      EXPECT_TRUE(outcome.opened && !outcome.clean);
    } else if (name.starts_with("refused-")) {
      EXPECT_FALSE(outcome.opened);
    } else {
      ADD_FAILURE() << "a seed's name begins with ends-, fails- or refused-";
    }
  }
}

}  // namespace
