#include <gtest/gtest.h>

#include "ui/SharedState.h"

namespace {

// Taken during static initialisation, before main and before any test or
// detection can change them.
struct StartState {
  int language;
  GameInstall install;
  DisplayOptions options;
  size_t watchButtons;
};

const StartState startState{Language, Install, displayOptions, WatchButtons.size()};

TEST(SharedStateTest, StartsWithTheValuesOfEveryProgramStart) {
  EXPECT_EQ(startState.language, 1);
  // Before detection has run, every add-on counts as present and no folder
  // is known.
  EXPECT_TRUE(startState.install.GameDir.empty());
  EXPECT_TRUE(startState.install.GMMDir.empty());
  EXPECT_TRUE(startState.install.HasPatch14);
  EXPECT_TRUE(startState.install.HasPMSMapPack1);
  EXPECT_TRUE(startState.install.HasUnofficialMapPack1);
  EXPECT_TRUE(startState.install.HasGMM);
  EXPECT_TRUE(startState.install.IsCensored);
  EXPECT_TRUE(startState.options.HideHostOnDedicated);
  EXPECT_TRUE(startState.options.ShowFrags);
  EXPECT_TRUE(startState.options.ShowDeaths);
  EXPECT_FALSE(startState.options.ShowPing);
  EXPECT_FALSE(startState.options.ShowIndex);
  EXPECT_EQ(startState.watchButtons, 0u);
}

}  // namespace
