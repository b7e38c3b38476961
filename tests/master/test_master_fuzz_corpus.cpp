// Replays the community list's fuzz corpus through the fuzz target's own
// entry: every seed is parsed soundly, and is read or refused as its name
// says.
#include <gtest/gtest.h>

#include "FuzzSeeds.h"
#include "fuzz/MasterListEntry.h"

namespace {

TEST(MasterListFuzzCorpusTest, EverySeedIsParsedSoundly) {
  const auto seeds = fuzzSeeds("master_list");
  ASSERT_GE(seeds.size(), 5u);
  for (const auto& [name, body] : seeds) {
    SCOPED_TRACE(name);
    const MasterListOutcome outcome = runMasterListParser(body.data(), body.size());
    EXPECT_EQ(outcome.fault, "");
    if (name.starts_with("read-"))
      EXPECT_TRUE(outcome.read);
    else if (name.starts_with("refused-"))
      EXPECT_FALSE(outcome.read);
    else
      ADD_FAILURE() << "a seed's name begins with read- or refused-";
  }
}

}  // namespace
