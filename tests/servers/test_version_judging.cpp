/*
 * Checks how a server's version text is judged against the player's. The flags from reasonsOf()
 * are folded into one mark, and in the first test stateOf() must close the server exactly when
 * there is a mark. The second test covers listed records, where a missing version leaves no mark.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "servers/ServerState.h"

namespace {

enum class Mark { None, Old, Newer };

Mark markOf(const ServerReasons& r) {
  EXPECT_FALSE(r.oldVersion && r.newerVersion);
  return r.newerVersion ? Mark::Newer : (r.oldVersion ? Mark::Old : Mark::None);
}

TEST(VersionJudgingTest, AServerOfAnotherTextThanThePlayersGameIsMarkedWhichWayItDiffers) {
  constexpr Mark N = Mark::None, O = Mark::Old, W = Mark::Newer;
  // The last five are texts that read as no version.
  const char* const servers[] = {
      "1.400", "1.498", "1.499", "1.500", "", "abc", "1.", "1.40", "1.400 ", "1.4.9.8.7",
  };
  constexpr std::size_t ServerCount = std::size(servers);
  struct Player {
    const char* version;
    Mark marks[ServerCount];
  };
  // Marks stand in the order of servers: for player 1.499, 1.498 is Old, 1.499 unmarked and 1.500
  // Newer. Texts must match exactly, so "1.400 " with its trailing space is Old even for player
  // 1.400.
  const Player players[] = {
      {"1.400", {N, W, W, W, O, O, O, O, O, O}},
      {"1.499", {O, O, N, W, O, O, O, O, O, O}},
      {"", {N, N, N, N, N, N, N, N, N, N}},  // the player's version unknown
  };
  for (const Player& player : players) {
    AddonFlags addons;
    addons.gameVersion = player.version;
    for (size_t i = 0; i < ServerCount; ++i) {
      ServerReply reply;
      reply.gameVer = servers[i];
      // One player of eight leaves room, so a full server cannot be why the state is Closed.
      reply.numPlayers = 1;
      reply.maxPlayers = 8;
      reply.openPlaying = true;
      const Mark mark = markOf(reasonsOf(reply, addons));
      EXPECT_EQ(mark, player.marks[i])
          << "player " << player.version << ", server \"" << servers[i] << '"';
      // Another version closes the server; nothing else here does.
      EXPECT_EQ(stateOf(reply, addons, reply.created),
                mark == Mark::None ? ServerState::Open : ServerState::Closed)
          << player.version << " / " << servers[i];
    }
  }
}

TEST(VersionJudgingTest, AListedServerWithoutAVersionIsNeverMarked) {
  for (const char* player : {"1.400", "1.499", ""}) {
    AddonFlags addons;
    addons.gameVersion = player;
    ServerReply listed;
    listed.listed = true;
    EXPECT_EQ(markOf(reasonsOf(listed, addons)), Mark::None) << player;
    listed.gameVer = "1.498";
    // Once it has a version, a listed record is judged like a reply. The std::string makes ==
    // compare text, not pointers.
    EXPECT_EQ(markOf(reasonsOf(listed, addons)), std::string(player) == "1.400"   ? Mark::Newer
                                                 : std::string(player) == "1.499" ? Mark::Old
                                                                                  : Mark::None)
        << player;
  }
}

}  // namespace
