// The querier against servers on the loopback of a network of its own:
// rounds, pacing, retries, names, stops and which servers are asked when.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "QuerierFixture.h"
#include "query/ServerQuerier.h"

namespace {

using namespace std::chrono_literals;

TEST_F(ServerQuerierTest, OneRoundHearsEveryServerAndNamesTheSilentOne) {
  Responder servers({{"127.0.0.2"}, {"127.0.0.3", 8915}, {"127.0.0.4", 8911, true}}, 0ms, 3);
  Recorded out;
  ServerQuerier querier =
      out.make(quick({{"127.0.0.2"}, {"127.0.0.3", 8915}, {"127.0.0.4"}, {"127.0.0.2"}}));
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();

  ASSERT_EQ(out.rounds.size(), 1u);
  EXPECT_EQ(out.rounds[0].asked, 3u) << "a server named twice is asked once";
  EXPECT_EQ(out.rounds[0].answered, 2u);
  EXPECT_FALSE(out.rounds[0].stopped);
  EXPECT_EQ(servers.queriesTo(0), 1);
  EXPECT_EQ(servers.queriesTo(1), 1);
  EXPECT_EQ(servers.queriesTo(2), 3) << "the first try and two retries";
  EXPECT_TRUE(out.noticed("127.0.0.4 did not answer (3 tries)"));
  EXPECT_EQ(out.notices.size(), 1u);
  const std::vector<UnansweredServer> silent = {{"127.0.0.4", address("127.0.0.4"), 8911}};
  EXPECT_EQ(out.rounds[0].unanswered, silent) << "only the silent one, as it was written";

  ASSERT_EQ(out.answers.size(), 6u) << "every part of both answers";
  for (const QueryAnswer& a : out.answers) {
    EXPECT_TRUE(a.address == address("127.0.0.2") || a.address == address("127.0.0.3"));
    EXPECT_EQ(a.port, a.address == address("127.0.0.3") ? 8915 : 8911);
    EXPECT_GE(a.roundTripMs, 0);
    EXPECT_LT(a.roundTripMs, 150);
  }
  EXPECT_NE(out.payloads[0].find("\\gamename\\giants"), std::string::npos);
}

// A cap on the queries in flight is kept when one is asked for.
TEST_F(ServerQuerierTest, AFixedCapOfTwentyInFlightIsKept) {
  std::vector<Responder::Endpoint> endpoints;
  std::vector<QueryTarget> targets;
  for (int i = 1; i <= 200; ++i) {
    const std::string a = "127.0.1." + std::to_string(i);
    endpoints.push_back({a});
    targets.push_back({a});
  }
  Responder servers(endpoints, 20ms);
  Recorded out;
  QueryOptions options = quick(targets);
  options.timeout = 2000ms;
  options.maxInFlight = 20;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  ASSERT_EQ(out.rounds.size(), 1u);
  EXPECT_EQ(out.rounds[0].answered, 200u);
  EXPECT_EQ(servers.mostHeldAtOnce(), 20) << "the servers held this many queries at once";
  EXPECT_EQ(out.rounds[0].mostInFlight, 20);
  // Ten waves of 20 ms each, far from one timeout, let alone two.
  EXPECT_LT(out.rounds[0].took, 2000ms);
  EXPECT_TRUE(out.notices.empty());
}

// A large round keeps hundreds of queries waiting at once, as many as the
// receive buffer holds answers for, and still asks each server once.
TEST_F(ServerQuerierTest, ALargeRoundKeepsHundredsInFlightAndAsksEachServerOnce) {
  std::vector<Responder::Endpoint> endpoints;
  endpoints.reserve(1000);
  for (int i = 0; i < 1000; ++i)
    endpoints.push_back(
        {"127.0." + std::to_string(10 + i / 200) + "." + std::to_string(1 + i % 200)});
  Responder servers(endpoints, 50ms);
  Recorded out;
  QueryOptions options = quick(targetsOf(endpoints));
  options.timeout = 2000ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  ASSERT_EQ(out.rounds.size(), 1u);
  EXPECT_EQ(out.rounds[0].answered, 1000u);
  for (size_t i = 0; i < endpoints.size(); ++i)
    ASSERT_EQ(servers.queriesTo(i), 1) << endpoints[i].address << ": no query twice in a round";
  EXPECT_LE(querier.window(), std::max(ServerQuerier::MinWindow,
                                       querier.receiveBuffer() / ServerQuerier::AnswerBufferBytes))
      << "more in flight than the buffer holds answers for";
  if (querier.window() >= 500) {
    EXPECT_GE(servers.mostHeldAtOnce(), 500) << "the servers held this many queries at once";
  }
  EXPECT_LE(out.rounds[0].mostInFlight, querier.window());
  EXPECT_TRUE(out.notices.empty());
}

// Answers the socket's buffer had no room for are not lost for good: the
// kernel's count of them is seen, said, and their servers are asked again.
TEST_F(ServerQuerierTest, AnswersDroppedForAFullBufferAreAskedAgain) {
  std::vector<Responder::Endpoint> endpoints;
  for (int i = 1; i <= 40; ++i) endpoints.push_back({"127.0.21." + std::to_string(i)});
  Responder servers(endpoints);
  std::atomic<bool> first{true};
  std::mutex lock;
  std::set<uint32_t> answered;
  std::vector<RoundReport> rounds;
  std::vector<std::string> notices;
  QueryOptions options = quick(targetsOf(endpoints));
  options.receiveBuffer = 4096;  // room for a few answers
  ServerQuerier querier(
      options,
      [&](const QueryAnswer& a) {
        // The first answer holds the querier up while the others arrive.
        if (first.exchange(false)) std::this_thread::sleep_for(200ms);
        std::lock_guard<std::mutex> l(lock);
        answered.insert(a.address);
      },
      [&](const std::string& line) {
        std::lock_guard<std::mutex> l(lock);
        notices.push_back(line);
      },
      [&](const RoundReport& r) {
        std::lock_guard<std::mutex> l(lock);
        rounds.push_back(r);
      });
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  querier.stop();
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_GT(rounds[0].dropped, 0u) << "the buffer never overflowed: the test shows nothing";
  EXPECT_EQ(answered.size(), 40u) << "answers lost to the full buffer stayed lost";
  int askedAgain = 0;
  for (size_t i = 0; i < endpoints.size(); ++i) askedAgain += servers.queriesTo(i) > 1;
  EXPECT_GT(askedAgain, 0);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().rfind("the query socket's buffer was full: ", 0), 0u) << notices.back();
}

// Queries leave at the paced rate after a first burst: 60 servers at 500 a
// second with bursts of 10 cannot take less than a tenth of a second.
TEST_F(ServerQuerierTest, SendingIsPacedByATokenBucket) {
  std::vector<Responder::Endpoint> endpoints;
  for (int i = 1; i <= 60; ++i) endpoints.push_back({"127.0.20." + std::to_string(i)});
  Responder servers(endpoints);
  Recorded out;
  QueryOptions options = quick(targetsOf(endpoints));
  options.sendRate = 500;
  options.sendBurst = 10;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  ASSERT_EQ(out.rounds.size(), 1u);
  EXPECT_EQ(out.rounds[0].answered, 60u);
  EXPECT_GE(out.rounds[0].took, 100ms);
  for (size_t i = 0; i < endpoints.size(); ++i) EXPECT_EQ(servers.queriesTo(i), 1);
}

TEST_F(ServerQuerierTest, UnresolvableAndUnreachableNamesEachGetALine) {
  Responder servers({{"127.0.0.2"}});
  Recorded out;
  ServerQuerier querier =
      out.make(quick({{"no-such-server.invalid"}, {"10.20.30.40", 8911}, {"127.0.0.2"}}));
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  ASSERT_EQ(out.notices.size(), 2u);
  EXPECT_EQ(out.notices[0].rfind("cannot resolve no-such-server.invalid: ", 0), 0u)
      << out.notices[0];
  EXPECT_EQ(out.notices[1], "cannot reach 10.20.30.40: Network is unreachable");
  EXPECT_EQ(out.rounds[0].asked, 2u);
  EXPECT_EQ(out.rounds[0].answered, 1u) << "the others lose nothing";
}

// A list names its servers as it likes: a name's control characters are
// shown in the line, never sent to the terminal that reads it.
TEST_F(ServerQuerierTest, ALinesNameShowsItsControlCharactersAsEscapes) {
  Recorded out;
  ServerQuerier querier = out.make(quick({{"evil\x1B]0;owned\x07.invalid"}}));
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  querier.waitUntilDone();
  ASSERT_EQ(out.notices.size(), 1u);
  EXPECT_EQ(out.notices[0].rfind("cannot resolve evil\\x1B]0;owned\\x07.invalid: ", 0), 0u)
      << out.notices[0];
}

TEST_F(ServerQuerierTest, AStopDuringARoundEndsItAtOnceAndSaysSo) {
  Responder servers({{"127.0.0.2"}, {"127.0.0.3", 8911, true}, {"127.0.0.4", 8911, true}});
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}, {"127.0.0.3"}, {"127.0.0.4"}});
  options.timeout = 5000ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  std::this_thread::sleep_for(200ms);
  const auto before = std::chrono::steady_clock::now();
  querier.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  ASSERT_EQ(out.rounds.size(), 1u);
  EXPECT_TRUE(out.rounds[0].stopped);
  EXPECT_TRUE(out.noticed("query round stopped: 1 of 3 servers had answered"));
  EXPECT_EQ(out.answers.size(), 1u);
}

TEST_F(ServerQuerierTest, OnlyTheAskedPortMayAnswer) {
  Responder servers({{"127.0.0.2", 8911, false, 8999}, {"127.0.0.3"}});
  const int stranger = Responder::bound("127.0.0.5", 8911);
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}, {"127.0.0.3"}});
  options.retries = 0;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  // Someone who was not asked sends a reply of his own to our socket.
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address("127.0.0.1");
  to.sin_port = htons(querier.localPort());
  sendto(stranger, "\\gamename\\giants", 16, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  querier.waitUntilDone();
  close(stranger);
  ASSERT_EQ(out.answers.size(), 1u);
  EXPECT_EQ(out.answers[0].address, address("127.0.0.3"));
  EXPECT_TRUE(out.noticed("127.0.0.2 did not answer (1 try)"));
}

TEST_F(ServerQuerierTest, RoundsRepeatAtTheIntervalAndOnRefresh) {
  Responder servers({{"127.0.0.2"}});
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}});
  options.once = false;
  options.interval = 300ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  std::this_thread::sleep_for(450ms);
  EXPECT_EQ(servers.queriesTo(0), 2);
  querier.refresh();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(servers.queriesTo(0), 3) << "a refresh asks at once";
  querier.setTargets({});
  querier.refresh();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(servers.queriesTo(0), 3) << "a server taken off the list is no longer asked";
  querier.stop();
  EXPECT_TRUE(querier.done());
}

// Waits until `count` rounds have been reported, for at most `limit`.
bool waitForRounds(Recorded& out, size_t count, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard<std::mutex> l(out.lock);
      if (out.rounds.size() >= count) return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Two hundred silent listed servers cost many timeouts; the user's own
// server is asked at every interval all the same, first in each round.
TEST_F(ServerQuerierTest, TheUsersOwnServerIsAskedAtEveryIntervalWhateverTheListHolds) {
  Responder own({{"127.0.0.2"}});
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}});
  for (int i = 1; i <= 200; ++i) options.listed.push_back({"127.0.2." + std::to_string(i)});
  options.once = false;
  options.interval = 300ms;
  options.maxInFlight = 20;  // the list is more than one interval's work
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  ASSERT_TRUE(waitForRounds(out, 4));
  querier.stop();
  EXPECT_GE(own.queriesTo(0), 4) << "asked once a round";
  for (size_t r = 0; r + 1 < out.rounds.size(); ++r)
    EXPECT_LE(out.rounds[r].took, 400ms) << "round " << r << " outlived its interval";
  EXPECT_GT(out.rounds[0].notReached, 0u) << "the list is more than one interval's work";
  EXPECT_TRUE(out.noticed("the round ended before asking " +
                          std::to_string(out.rounds[0].notReached) +
                          " of the community list's servers; they come first in the next"));
}

// Rounds cut short by their interval reach every listed server in turn:
// those not asked for longest go first.
TEST_F(ServerQuerierTest, ListedServersNotReachedInOneRoundComeFirstInTheNext) {
  const auto endpoints = silentEndpoints("127.0.3.", 60);
  Responder silent(endpoints);
  Recorded out;
  QueryOptions options = quick({});
  options.listed = targetsOf(endpoints);
  options.once = false;
  options.timeout = 100ms;
  options.interval = 250ms;  // 20 in flight, three tries: 20 servers a round
  options.maxInFlight = 20;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  ASSERT_TRUE(waitForRounds(out, 3));
  querier.stop();
  EXPECT_EQ(out.rounds[0].notReached, 40u);
  for (size_t i = 0; i < endpoints.size(); ++i)
    EXPECT_GE(silent.queriesTo(i), 1) << endpoints[i].address << " was never asked";
}

// A listed server that keeps silent is asked in rounds 1, 3, 7, 15, ...
// (after 2, 4, then every 8 rounds) and with one try; the user's silent
// server is asked in full every round.
TEST_F(ServerQuerierTest, ASilentListedServerIsAskedLessOftenAndOnce) {
  Responder servers({{"127.0.0.2", 8911, true}, {"127.0.0.3", 8911, true}});
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}});
  options.listed = {{"127.0.0.3"}};
  options.once = false;
  options.timeout = 20ms;
  options.interval = 100ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  ASSERT_TRUE(waitForRounds(out, 12));
  querier.stop();
  EXPECT_EQ(servers.queriesTo(1), 3 + 1 + 1) << "three tries in round 1, one in 3 and 7";
  EXPECT_GE(servers.queriesTo(0), 12 * 3) << "the user's own server: three tries every round";
  std::vector<size_t> backedOff;
  for (size_t r = 0; r < 12; ++r) backedOff.push_back(out.rounds[r].backedOff);
  EXPECT_EQ(backedOff, (std::vector<size_t>{0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(out.noticed("1 of the community list's servers did not answer"));
  EXPECT_FALSE(out.noticed("127.0.0.3 did not answer (3 tries)")) << "no line a listed server";
  EXPECT_TRUE(out.noticed("127.0.0.2 did not answer (3 tries)"));
}

// A server added while a long round runs (the Servers dialog) is asked at
// once: the refresh ends that round instead of waiting behind it.
TEST_F(ServerQuerierTest, ARefreshDuringALongRoundAsksTheNewServerAtOnce) {
  Responder servers({{"127.0.0.2"}});
  Recorded out;
  QueryOptions options = quick({});
  for (int i = 1; i <= 100; ++i) options.listed.push_back({"127.0.4." + std::to_string(i)});
  options.once = false;
  options.timeout = 2000ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  std::this_thread::sleep_for(200ms);
  querier.setTargets({{"127.0.0.2"}}, options.listed);
  querier.refresh();
  for (int i = 0; i < 100 && servers.queriesTo(0) == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(servers.queriesTo(0), 1) << "the new server waited behind the round";
  // A refresh alone (F5 again) does not end the round for another one.
  {
    std::lock_guard<std::mutex> l(out.lock);
    EXPECT_EQ(out.rounds.size(), 1u);
  }
  querier.refresh();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(servers.queriesTo(0), 1) << "a refresh ended the round without new lists";
  querier.stop();
}

// What the rounds remember is only what they asked lately: servers gone
// from the list are forgotten, and a late answer of theirs is nobody's.
TEST_F(ServerQuerierTest, ServersNotAskedInTheLastRoundsAreForgotten) {
  Responder servers({{"127.0.0.2"}});
  Recorded out;
  QueryOptions options = quick({{"127.0.0.2"}});
  for (int i = 1; i <= 50; ++i) options.listed.push_back({"127.0.5." + std::to_string(i)});
  options.once = false;
  options.retries = 0;
  options.timeout = 20ms;
  options.interval = 60ms;
  ServerQuerier querier = out.make(options);
  std::string error;
  ASSERT_TRUE(querier.start(error)) << error;
  ASSERT_TRUE(waitForRounds(out, 1));
  EXPECT_EQ(querier.knownServers(), 51u);
  querier.setTargets({{"127.0.0.2"}});
  ASSERT_TRUE(waitForRounds(out, 3 + ServerQuerier::KeptRounds));
  EXPECT_EQ(querier.knownServers(), 1u);
  // One of the forgotten sends an answer now: it is not taken.
  const int late = Responder::bound("127.0.5.7", 8911);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address("127.0.0.1");
  to.sin_port = htons(querier.localPort());
  const size_t before = [&] {
    std::lock_guard<std::mutex> l(out.lock);
    return out.answers.size();
  }();
  sendto(late, "\\gamename\\giants\\final\\", 22, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ASSERT_TRUE(waitForRounds(out, 5 + ServerQuerier::KeptRounds));
  querier.stop();
  close(late);
  for (size_t i = before; i < out.answers.size(); ++i)
    EXPECT_NE(out.answers[i].address, address("127.0.5.7"));
}

}  // namespace
