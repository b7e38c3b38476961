#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>

#include "master/MasterList.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"

namespace {

QByteArray fixture(const char* name) {
  QFile file(QStringLiteral(VANTOREL_TEST_DATA "/master/") + QLatin1StringView(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

// One entry around the given fields; the rest of a sound entry is filled in.
MasterListAnswer parseEntry(const std::string& fields) {
  const std::string text = "[{\"hostIpAddress\": \"192.0.2.10\", \"port\": 19711" +
                           (fields.empty() ? std::string() : ", " + fields) + "}]";
  return parseMasterList(QByteArrayView(text.data(), qsizetype(text.size())));
}

TEST(MasterVersionTest, FourNumbersBecomeTheRepliesText) {
  struct Case {
    ListedVersion version;
    const char* text;
  };
  const Case cases[] = {
      {{true, 1, 400, 0, 0}, "1.400"},  // the minor number as three decimals
      {{true, 1, 4, 0, 0}, "1.400"},    // 1.4 is the same number
      {{true, 1, 40, 0, 0}, "1.400"},
      {{true, 1, 497, 1, 0}, "1.497"},  // build and revision have no place in the text
      {{true, 1, 4, 9, 8}, "1.498"},    // unless the minor number is one digit
      {{true, 1, 4, 12, 0}, ""},
      {{true, 1, 320, 0, 0}, "1.320"},
      {{true, 1, 0, 0, 0}, "1.000"},
      {{true, 2, 5, 0, 0}, "2.500"},
      {{false, 1, 400, 0, 0}, ""},  // no version given
      {{true, 0, 0, -1, -1}, ""},   // an empty version number
      {{true, -1, 400, 0, 0}, ""},
      {{true, 1, -4, 0, 0}, ""},
      {{true, 1, 1000, 0, 0}, ""},  // does not fit the reply's three decimals
  };
  for (const Case& c : cases)
    EXPECT_EQ(versionText(c.version), c.text)
        << c.version.major << "." << c.version.minor << "." << c.version.build;
}

TEST(MasterListTest, ReadsEveryFieldOfTheThreeServers) {
  const MasterListAnswer answer = parseMasterList(fixture("three_servers.json"));
  ASSERT_TRUE(answer.ok) << answer.problem;
  EXPECT_EQ(answer.problem, "");
  ASSERT_EQ(answer.servers.size(), 3u);

  const ListedServer& lair = answer.servers[0];
  EXPECT_EQ(lair.address, address(192, 0, 2, 10));
  EXPECT_EQ(lair.port, 19711);
  EXPECT_EQ(lair.sessionName, "Kabuto's Lair");
  EXPECT_EQ(lair.mapName, "WNM_3WAY_L1");
  EXPECT_EQ(lair.gameType, "GTypeDMCap");
  EXPECT_TRUE(lair.hasGameState);
  EXPECT_EQ(lair.gameState, "openplaying");
  EXPECT_EQ(lair.numPlayers, 2);
  EXPECT_EQ(lair.maxPlayers, 8);
  EXPECT_EQ(lair.timeLimit, 20);
  EXPECT_TRUE(lair.version.known);
  EXPECT_EQ(lair.version.minor, 400);
  ASSERT_EQ(lair.players.size(), 2u);
  EXPECT_EQ(lair.players[1].index, 2);
  EXPECT_EQ(lair.players[1].name, "Timmy");
  EXPECT_EQ(lair.players[1].frags, 0);
  EXPECT_EQ(lair.players[1].deaths, 4);
  EXPECT_EQ(lair.players[1].teamName, "Reaper");

  const ListedServer& cafe = answer.servers[1];
  EXPECT_EQ(cafe.address, address(198, 51, 100, 5));  // given IPv4-mapped
  EXPECT_EQ(cafe.sessionName, "Caf\xE9 Mecc");        // Windows-1252, as replies are
  EXPECT_EQ(cafe.fragLimit, 50);
  EXPECT_EQ(cafe.teamFragLimit, 100);
  EXPECT_TRUE(cafe.firstBaseComplete);
  EXPECT_EQ(cafe.version.build, 1);

  const ListedServer& bare = answer.servers[2];
  EXPECT_FALSE(bare.version.known);
  EXPECT_FALSE(bare.hasGameState);  // a number: not understood
  EXPECT_EQ(bare.gameType, "");
}

// A hostile list must not choose where datagrams go: addresses that reach
// many hosts, this host or none are left out, each kind with one line.
TEST(MasterListTest, AddressesNoGameServerCanHaveAreLeftOutWithALineEach) {
  struct Case {
    const char* address;
    const char* why;  // nullptr: kept
  };
  const Case cases[] = {
      {"224.0.0.1", "multicast"},
      {"239.255.255.250", "multicast"},
      {"169.254.169.254", "link-local"},
      {"0.0.0.0", "0.0.0.0/8"},
      {"0.1.2.3", "0.0.0.0/8"},
      {"127.0.0.1", "loopback"},
      {"127.255.255.255", "loopback"},
      {"255.255.255.255", "limited broadcast"},
      {"240.0.0.1", "reserved"},
      {"10.1.255.255", "broadcast address of a local network"},  // local, see below
      {"10.255.255.255", nullptr},                               // a host in another network's 10/8
      {"192.168.1.255", nullptr},
      {"10.1.2.3", nullptr},
      {"172.16.0.1", nullptr},
      {"100.64.0.1", nullptr},
      {"203.0.113.7", nullptr},
      {"223.255.255.254", nullptr},
      {"::ffff:127.0.0.1", "loopback"},
  };
  const std::vector<uint32_t> localBroadcasts = {address(10, 1, 255, 255)};
  std::string body = "[";
  for (const Case& c : cases)
    body += std::string(body.size() > 1 ? "," : "") + "{\"hostIpAddress\": \"" + c.address +
            "\", \"port\": 19711}";
  body += "]";
  const MasterListAnswer answer =
      parseMasterList(QByteArrayView(body.data(), qsizetype(body.size())), localBroadcasts);
  ASSERT_TRUE(answer.ok) << answer.problem;
  EXPECT_EQ(answer.problem, "") << "left out for its address, not its shape";
  std::vector<std::string> kept;
  for (const ListedServer& s : answer.servers) kept.push_back(addressToText(s.address));
  for (const Case& c : cases) {
    const std::string text = std::string(c.address).substr(std::string(c.address).rfind(':') + 1);
    const bool isKept = std::find(kept.begin(), kept.end(), text) != kept.end();
    EXPECT_EQ(isKept, c.why == nullptr) << c.address;
    if (!c.why) continue;
    const auto line =
        std::find_if(answer.unaskable.begin(), answer.unaskable.end(), [&](const std::string& l) {
          return l.find(text) != std::string::npos && l.find(c.why) != std::string::npos;
        });
    EXPECT_NE(line, answer.unaskable.end()) << c.address << " has no line saying " << c.why;
  }
  EXPECT_EQ(answer.unaskable.size(), 7u) << "one line a kind";
  for (const std::string& line : answer.unaskable) {
    EXPECT_EQ(line.rfind("the community server list: left out ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

// A list of a thousand such addresses names a few, not a thousand lines.
TEST(MasterListTest, ManyUnaskableAddressesOfOneKindShareOneShortLine) {
  std::string body = "[";
  for (int i = 0; i < 1000; ++i)
    body += std::string(i ? "," : "") + "{\"hostIpAddress\": \"239.0." + std::to_string(i / 250) +
            "." + std::to_string(i % 250) + "\"}";
  body += ",{\"hostIpAddress\": \"239.0.0.0\"}]";
  const MasterListAnswer answer =
      parseMasterList(QByteArrayView(body.data(), qsizetype(body.size())));
  ASSERT_TRUE(answer.ok);
  EXPECT_TRUE(answer.servers.empty());
  ASSERT_EQ(answer.unaskable.size(), 1u);
  EXPECT_EQ(answer.unaskable[0],
            "the community server list: left out 239.0.0.0, 239.0.0.1, 239.0.0.2 and 997 more: "
            "multicast addresses (224.0.0.0/4) reach a group of hosts");
}

TEST(MasterListTest, AnswersThatAreNoListGiveOneLineAndNoServers) {
  struct Case {
    const char* body;
    const char* problem;
  };
  const Case cases[] = {
      {"[{\"sessionName\": \"cut short\",", "is not JSON"},
      {"", "is not JSON"},
      {"<html>Service Unavailable</html>", "is not JSON"},
      {"{\"servers\": []}", "not an array"},
      {"[1, \"two\", null]", "wrong shape"},
      {"[{\"hostIpAddress\": \"192.0.2.10\", \"port\": \"19711\"}]", "wrong shape"},
  };
  for (const Case& c : cases) {
    const MasterListAnswer answer = parseMasterList(QByteArrayView(c.body));
    EXPECT_FALSE(answer.ok) << c.body;
    EXPECT_TRUE(answer.servers.empty()) << c.body;
    EXPECT_NE(answer.problem.find(c.problem), std::string::npos)
        << c.body << ": " << answer.problem;
    EXPECT_EQ(answer.problem.find('\n'), std::string::npos) << answer.problem;
  }
  EXPECT_FALSE(parseMasterList(fixture("malformed.json")).ok);
  EXPECT_FALSE(parseMasterList(fixture("object.json")).ok);
  EXPECT_FALSE(parseMasterList(fixture("strings_for_numbers.json")).ok);
}

TEST(MasterListTest, AnEmptyArrayIsAListWithoutServers) {
  const MasterListAnswer answer = parseMasterList(fixture("empty.json"));
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.servers.empty());
  EXPECT_EQ(answer.problem, "");
}

TEST(MasterListTest, AnEntryOfTheWrongShapeIsLeftOutAndCounted) {
  struct Case {
    const char* fields;
    bool kept;
  };
  const Case cases[] = {
      {"", true},
      {"\"sessionName\": null, \"version\": null, \"playerInfo\": null", true},
      {"\"gameState\": 2, \"gameType\": 4", true},  // numbers we cannot read: unknown
      {"\"numPlayers\": \"3\"", false},
      {"\"numPlayers\": -1", false},
      {"\"maxPlayers\": \"16\"", false},
      {"\"maxPlayers\": -1", false},
      {"\"maxPlayers\": 16", true},
      {"\"timeLimit\": 2.5", false},
      {"\"timeLimit\": 1e12", false},
      {"\"sessionName\": 7", false},
      {"\"firstBaseComplete\": 1", false},
      {"\"version\": \"1.400\"", false},
      {"\"version\": {\"major\": 1, \"minor\": \"400\"}", false},
      {"\"playerInfo\": {\"index\": 0}", false},
      {"\"playerInfo\": [\"Baz\"]", false},
      {"\"playerInfo\": [{\"name\": 5}]", false},
      {"\"gameName\": \"quake3\"", false},  // another game's entry
      {"\"gameName\": \"giants\"", true},
  };
  for (const Case& c : cases) {
    const MasterListAnswer answer = parseEntry(c.fields);
    EXPECT_EQ(answer.servers.size(), c.kept ? 1u : 0u) << c.fields << ": " << answer.problem;
  }
  for (const char* bad :
       {"\"hostIpAddress\": \"2001:db8::1\"", "\"hostIpAddress\": \"giants.example\"",
        "\"hostIpAddress\": \"192.0.2\"", "\"hostIpAddress\": \"192.0.2.10\", \"port\": 70000"}) {
    const std::string text = std::string("[{\"hostIpAddress\": \"192.0.2.1\"}, {") + bad + "}]";
    const MasterListAnswer answer =
        parseMasterList(QByteArrayView(text.data(), qsizetype(text.size())));
    EXPECT_TRUE(answer.ok) << bad;
    EXPECT_EQ(answer.servers.size(), 1u) << bad;
    EXPECT_NE(answer.problem.find("1 of 2 entries"), std::string::npos) << answer.problem;
  }
}

TEST(MasterListTest, CapsTheEntriesAndThePlayersItHolds) {
  std::string text = "[";
  for (size_t i = 0; i < MaxListedServers + 10; ++i)
    text += std::string(i ? "," : "") + "{\"hostIpAddress\": \"192.0.2.1\"}";
  text += "]";
  const MasterListAnswer many =
      parseMasterList(QByteArrayView(text.data(), qsizetype(text.size())));
  EXPECT_TRUE(many.ok);
  EXPECT_EQ(many.servers.size(), MaxListedServers);
  EXPECT_NE(many.problem.find("only the first 1024"), std::string::npos) << many.problem;

  std::string players =
      "\"playerInfo\": [{\"index\": 63, \"name\": \"last\"}, "
      "{\"index\": 64, \"name\": \"beyond\"}, {\"index\": -1, \"name\": \"below\"}, "
      "{\"index\": 63, \"name\": \"again\"}, {\"name\": \"by position\"}]";
  const MasterListAnswer one = parseEntry(players);
  ASSERT_EQ(one.servers.size(), 1u);
  ASSERT_EQ(one.servers[0].players.size(), 2u);
  EXPECT_EQ(one.servers[0].players[0].name, "last");
  EXPECT_EQ(one.servers[0].players[1].index, 4);
}

TEST(ListedRecordTest, CarriesTheListsDataIntoAMarkedRecord) {
  const MasterListAnswer answer = parseMasterList(fixture("three_servers.json"));
  ASSERT_EQ(answer.servers.size(), 3u);
  const ServerRef lair = listedRecord(answer.servers[0], 46000.5);
  EXPECT_TRUE(lair->listed);
  EXPECT_EQ(lair->address, address(192, 0, 2, 10));
  EXPECT_EQ(lair->gameName, "giants");
  EXPECT_EQ(lair->hostName, "Kabuto's Lair");
  EXPECT_EQ(lair->hostPort, 19711);
  EXPECT_EQ(lair->mapName, "WNM_3WAY_L1");
  EXPECT_EQ(lair->gameType, "GTypeDMCap");
  EXPECT_EQ(lair->gameVer, "1.400");
  EXPECT_TRUE(lair->openPlaying);
  EXPECT_EQ(lair->numPlayers, 2);
  EXPECT_EQ(lair->maxPlayers, 8);
  EXPECT_EQ(lair->timeLimit, 20);
  EXPECT_EQ(lair->created, 46000.5);
  EXPECT_EQ(lair->received, 46000.5);
  ASSERT_EQ(lair->players.size(), 3u);  // slots by index, 1 empty
  ASSERT_TRUE(lair->players[0] && lair->players[2]);
  EXPECT_FALSE(lair->players[1]);
  EXPECT_EQ(lair->players[2]->name, "Timmy");
  EXPECT_EQ(lair->players[2]->team, "Reaper");
  EXPECT_EQ(lair->players[2]->deaths, 4);
  EXPECT_EQ(lair->players[2]->ping, -1);  // the list gives none

  const ServerRef cafe = listedRecord(answer.servers[1], 46000.5);
  EXPECT_EQ(cafe->gameVer, "1.497");
  EXPECT_EQ(cafe->maxPlayers, 0);  // the entry gives no limit
  EXPECT_FALSE(cafe->openPlaying);
  EXPECT_EQ(cafe->firstBaseComplete, 1);
}

TEST(ListedRecordTest, ClassifiesLikeAReplyButAnUnknownNeverCloses) {
  const MasterListAnswer answer = parseMasterList(fixture("three_servers.json"));
  ASSERT_EQ(answer.servers.size(), 3u);
  const AddonFlags addons;
  const DateTime now = 46000.5;
  const auto judged = [&](const ListedServer& listed) {
    ServerRef record = listedRecord(listed, now);
    classifyServer(*record);
    return record;
  };

  const ServerRef lair = judged(answer.servers[0]);
  EXPECT_EQ(lair->gameTypeCode, 3);             // team deathmatch, capture the smartie
  EXPECT_EQ(lair->mapKind, 3);                  // the Mecc/Reaper/Kabuto teams
  EXPECT_FALSE(reasonsOf(*lair, addons).full);  // 2 of 8
  EXPECT_EQ(stateOf(*lair, addons, now), ServerState::Open);

  const ServerRef cafe = judged(answer.servers[1]);    // 1.497, closed playing
  EXPECT_TRUE(reasonsOf(*cafe, addons).newerVersion);  // than the 1.4 game
  EXPECT_TRUE(reasonsOf(*cafe, addons).closed);
  EXPECT_EQ(stateOf(*cafe, addons, now), ServerState::Closed);

  const ServerRef bare = judged(answer.servers[2]);  // no version, a numeric game state
  EXPECT_EQ(bare->gameVer, "");
  EXPECT_FALSE(reasonsOf(*bare, addons).oldVersion);
  EXPECT_FALSE(reasonsOf(*bare, addons).closed);
  EXPECT_EQ(stateOf(*bare, addons, now), ServerState::Open);
  EXPECT_EQ(stateOf(*bare, addons, now + 301.0 / SecondsPerDay), ServerState::Outdated);

  // A listed server is full when its players reach a limit the entry gives.
  struct Full {
    int32_t numPlayers, maxPlayers;
    bool full;
  };
  for (const Full& c : {Full{8, 8, true}, Full{9, 8, true}, Full{7, 8, false}, Full{0, 0, false},
                        Full{5, 0, false}, Full{1, 1, true}}) {
    ServerRef listed = judged(answer.servers[0]);
    listed->numPlayers = c.numPlayers;
    listed->maxPlayers = c.maxPlayers;
    EXPECT_EQ(reasonsOf(*listed, addons).full, c.full) << c.numPlayers << " / " << c.maxPlayers;
    EXPECT_EQ(stateOf(*listed, addons, now) == ServerState::Closed, c.full);
  }

  // A reply keeps its rules: no version is an old version, 0 of 0 is full.
  ServerReply reply;
  reply.openPlaying = true;
  EXPECT_TRUE(reasonsOf(reply, addons).oldVersion);
  EXPECT_TRUE(reasonsOf(reply, addons).full);
}

}  // namespace
