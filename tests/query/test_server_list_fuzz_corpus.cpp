// Replays the server-list reader's fuzz corpus through the fuzz target's
// own entry: every seed is read soundly, with errors or without as its name
// says.
#include <gtest/gtest.h>

#include "FuzzSeeds.h"
#include "fuzz/ServerListEntry.h"

namespace {

TEST(ServerListFuzzCorpusTest, EverySeedIsReadSoundly) {
  const auto seeds = fuzzSeeds("server_list");
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& [name, file] : seeds) {
    SCOPED_TRACE(name);
    const ServerListOutcome outcome = runServerListReader(file.data(), file.size());
    EXPECT_EQ(outcome.fault, "");
    EXPECT_GT(outcome.targets + outcome.errors, 0u);
    if (name.starts_with("clean-"))
      EXPECT_EQ(outcome.errors, 0u);
    else if (name.starts_with("errors-"))
      EXPECT_GT(outcome.errors, 0u);
    else
      ADD_FAILURE() << "a seed's name begins with clean- or errors-";
  }
}

}  // namespace
