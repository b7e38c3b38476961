#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "session/Alerts.h"

namespace {

constexpr DateTime Now = 46000.5;

// An alert's body parted at its line breaks.
std::vector<std::string> linesOf(const std::string& body) {
  std::vector<std::string> lines;
  for (size_t from = 0; !body.empty();) {
    const size_t to = body.find(AlertLineBreak, from);
    lines.push_back(body.substr(from, to == std::string::npos ? to : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return lines;
}

ServerRef server(uint8_t last, int players, int maxPlayers, double secondsAgo = 0,
                 const std::vector<std::string>& names = {}) {
  auto r = std::make_shared<ServerReply>();
  const uint8_t bytes[4] = {10, 0, 0, last};
  std::memcpy(&r->address, bytes, 4);
  r->hostName = "Host " + std::to_string(last);
  r->numPlayers = players;
  r->maxPlayers = maxPlayers;
  r->mapName = "Three Way Island I";
  r->created = Now - secondsAgo / SecondsPerDay;
  for (const std::string& name : names) {
    r->players.push_back(std::make_unique<PlayerSlot>());
    r->players.back()->name = name;
  }
  return r;
}

std::vector<std::string> titles(const std::vector<Alert>& alerts) {
  std::vector<std::string> t;
  t.reserve(alerts.size());
  for (const Alert& a : alerts) t.push_back(a.title);
  return t;
}

TEST(AlertTrackerTest, AlertsOncePerChangeOfAWatchedServer) {
  AlertTracker tracker;
  const auto full = server(1, 8, 8), silent = server(2, 2, 8, 400);
  const std::vector<ServerKey> watched = {full->address, silent->address};
  EXPECT_EQ(titles(tracker.update({full, silent}, watched, Now)), std::vector<std::string>{});
  // Nothing changed: nothing said, however often it looks.
  EXPECT_TRUE(tracker.update({full, silent}, watched, Now).empty());

  const auto freed = server(1, 7, 8), answers = server(2, 3, 8);
  const std::vector<Alert> changed = tracker.update({freed, answers}, watched, Now);
  EXPECT_EQ(titles(changed), (std::vector<std::string>{"A slot is free on Host 1 (10.0.0.1)",
                                                       "Host 2 (10.0.0.2) answers again"}));
  // Each names the server a "Join" on it joins.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].server, ServerKey{freed->address});
  EXPECT_EQ(changed[1].server, ServerKey{answers->address});
  EXPECT_TRUE(tracker.update({freed, answers}, watched, Now).empty());
  // Full again, then free again: that is a new change.
  EXPECT_TRUE(tracker.update({full, answers}, watched, Now).empty());
  EXPECT_EQ(tracker.update({freed, answers}, watched, Now).size(), 1u);
  // Servers that are not watched never alert.
  AlertTracker unwatched;
  unwatched.update({full, silent}, {}, Now);
  EXPECT_TRUE(unwatched.update({freed, answers}, {}, Now).empty());
}

TEST(AlertTrackerTest, AFriendAppearingOnAnyServerAlertsOnce) {
  AlertTracker tracker;
  tracker.setFriends({"ann", "Bob"});
  const auto without = server(1, 1, 8, 0, {"Cid"});
  EXPECT_TRUE(tracker.update({without}, {}, Now).empty());
  const auto with = server(1, 2, 8, 0, {"Cid", "ANN"});
  const auto alerts = tracker.update({with}, {}, Now);
  ASSERT_EQ(titles(alerts), (std::vector<std::string>{"ANN plays on Host 1 (10.0.0.1)"}));
  EXPECT_EQ(alerts[0].body, "Map: Three Way Island I");
  EXPECT_EQ(alerts[0].server, serverKeyOf(*with));
  EXPECT_TRUE(tracker.update({with}, {}, Now).empty());
  // On another server too, and again after leaving.
  const auto elsewhere = server(2, 1, 8, 0, {"bob"});
  EXPECT_EQ(tracker.update({with, elsewhere}, {}, Now).size(), 1u);
  EXPECT_TRUE(tracker.update({without, elsewhere}, {}, Now).empty());
  EXPECT_EQ(tracker.update({with, elsewhere}, {}, Now).size(), 1u);
  // A server that fell silent does not count as a friend playing.
  const auto stale = server(3, 1, 8, 400, {"Bob"});
  EXPECT_TRUE(tracker.update({with, elsewhere, stale}, {}, Now).empty());
}

// The map is named as the list names it, never by the game's raw key.
TEST(AlertTrackerTest, AFriendsMapIsNamedAsTheListShowsIt) {
  const struct {
    const char* map;
    Language language;
    const char* body;
  } cases[] = {
      {"WNM_3WAY_L1", Language::English, "Map: Three Way Island I"},
      {"WNM_3WAY_L1", Language::German, "Map: Insel der drei Pfade I"},
      {"Three Way Island I", Language::English, "Map: Three Way Island I"},
      {"WNMyOwnMap", Language::English, "Map: MyOwnMap"},
      {"", Language::English, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    AlertTracker tracker;
    tracker.setFriends({"Ann"});
    tracker.setLanguage(c.language);
    auto record = server(1, 1, 8, 0, {"Ann"});
    record->mapName = c.map;
    const auto alerts = tracker.update({record}, {}, Now);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].body, c.body);
  }
}

// Alerts within a second of the first are one; the next second starts with
// the next alert.
TEST(AlertGathererTest, AlertsWithinASecondAreOne) {
  const auto at = [](double seconds) { return Now + seconds / SecondsPerDay; };
  const Alert a{"A", "a"}, b{"B", ""}, c{"C", "c"};
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::vector<Alert>>> added;
    double takenAt;
    std::optional<Alert> shown;
  };
  const Case cases[] = {
      {"nothing", {}, 5, std::nullopt},
      {"one, too early", {{0, {a}}}, 0.9, std::nullopt},
      {"one, after a second", {{0, {a}}}, 1.0, a},
      {"three in one look",
       {{0, {a, b, c}}},
       1.2,
       Alert{"A (and 2 more)",
             std::string("A - a") + AlertLineBreak + "B" + AlertLineBreak + "C - c"}},
      {"three over 0.8 s",
       {{0, {a}}, {0.4, {b}}, {0.8, {c}}},
       1.0,
       Alert{"A (and 2 more)",
             std::string("A - a") + AlertLineBreak + "B" + AlertLineBreak + "C - c"}},
      {"the second starts with the first alert", {{0, {}}, {0.5, {a}}}, 1.2, std::nullopt},
      {"the clock went back", {{0, {a}}}, -30, a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AlertGatherer gatherer;
    for (const auto& [seconds, alerts] : k.added) {
      gatherer.add(alerts, at(seconds));
      if (seconds < k.takenAt && k.takenAt >= 0) {
        EXPECT_FALSE(gatherer.take(at(seconds)));
      }
    }
    EXPECT_EQ(gatherer.take(at(k.takenAt)), k.shown);
    // Shown once; one still gathering is shown when its second is over.
    const bool later = static_cast<bool>(gatherer.take(at(k.takenAt + 10)));
    EXPECT_EQ(later, !k.shown && !k.added.empty());
  }
}

// Many alerts list the first MaxLines and count the rest.
TEST(AlertGathererTest, AGatheredAlertListsTenAndCountsTheRest) {
  std::vector<Alert> alerts;
  for (int i = 1; i <= 12; ++i) alerts.push_back({"P" + std::to_string(i) + " plays", "Map: M"});
  const Alert combined = combinedAlert(alerts);
  EXPECT_EQ(combined.title, "P1 plays (and 11 more)");
  const std::vector<std::string> lines = linesOf(combined.body);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.front(), "P1 plays - Map: M");
  EXPECT_EQ(lines[9], "P10 plays - Map: M");
  EXPECT_EQ(lines.back(), "and 2 more");
}

// Names are Windows-1252 bytes; case does not count beyond ASCII either.
TEST(AlertTrackerTest, FriendsMatchWithoutRegardToCase) {
  const struct {
    const char* friendName;
    const char* playerName;
    bool alerts;
  } cases[] = {
      {"ann", "ANN", true},         {"B\xF6rje", "B\xD6RJE", true},  // o and O with diaeresis
      {"\x8Aime", "\x9Aime", true},                                  // S and s with caron
      {"\xC6sa", "\xE6SA", true},                                    // AE and ae
      {"\xFFves", "\x9FVES", true},                                  // y and Y with diaeresis
      {"B\xF6rje", "Borje", false}, {"Ann", "Anna", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playerName);
    AlertTracker tracker;
    tracker.setFriends({c.friendName});
    EXPECT_EQ(tracker.update({server(1, 1, 8, 0, {c.playerName})}, {}, Now).size(),
              c.alerts ? 1u : 0u);
  }
}

// Alerts gathered from several servers have no one server to join.
TEST(AlertGathererTest, OnlyAlertsAboutOneServerKeepItWhenGathered) {
  const ServerKey a{0x0100000A}, b{0x0200000A};
  EXPECT_EQ(combinedAlert({{"x", "", a}, {"y", "", a}}).server, a);
  EXPECT_EQ(combinedAlert({{"x", "", a}, {"y", "", b}}).server, std::nullopt);
  EXPECT_EQ(combinedAlert({{"x", "", a}, {"y", ""}}).server, std::nullopt);
  EXPECT_EQ(combinedAlert({{"x", "", b}}).server, b);
}

}  // namespace
