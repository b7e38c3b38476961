// Replays the frame handler's fuzz corpus: every seed goes through the same
// entry as the fuzz target, and does what its name says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FrameHandlerEntry.h"

namespace {

TEST(FuzzCorpusTest, EverySeedIsHandledSoundly) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry :
       std::filesystem::directory_iterator(VANTOREL_TEST_DATA "/fuzz-corpus/frames"))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GE(seeds.size(), 10u);

  for (const auto& path : seeds) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> frame{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    const FrameOutcome outcome = runFrameHandler(frame.data(), frame.size());
    EXPECT_EQ(outcome.fault, "");
    const std::string name = path.filename().string();
    if (name.starts_with("published-"))
      EXPECT_TRUE(outcome.published);
    else if (name.starts_with("dropped-"))
      EXPECT_FALSE(outcome.published);
    else
      ADD_FAILURE() << "a seed's name begins with published- or dropped-";
  }
}

}  // namespace
