#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "query/ServerQuerier.h"

namespace {

using namespace std::chrono_literals;

// Test traffic stays in a network namespace of this test process's own,
// with only its loopback up: the machine may be shared.
bool enterOwnNetwork(std::string& reason) {
  static int state = 0;  // 0 not tried, 1 entered, -1 not possible
  static std::string why;
  if (state == 0) {
    state = -1;
    if (unshare(CLONE_NEWNET) != 0) {
      why = std::string("needs a network namespace of its own (root): ") + std::strerror(errno);
    } else {
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      ifreq request{};
      std::strcpy(request.ifr_name, "lo");
      request.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
      if (fd >= 0 && ioctl(fd, SIOCSIFFLAGS, &request) == 0)
        state = 1;
      else
        why = std::string("cannot bring lo up: ") + std::strerror(errno);
      if (fd >= 0) close(fd);
    }
  }
  reason = why;
  return state == 1;
}

uint32_t address(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

// Answers \status\ on a set of loopback endpoints, each after `delay`, with
// `parts` datagrams the last of which ends in \final\. Counts the queries
// it holds unanswered at once: the queries in flight as the server sees them.
class Responder {
 public:
  struct Endpoint {
    std::string address;
    uint16_t port = 8911;
    bool silent = false;
    uint16_t answerFromPort = 0;  // answer from another port than asked
  };

  Responder(std::vector<Endpoint> endpoints, std::chrono::milliseconds delay = 0ms, int parts = 1)
      : m_endpoints(std::move(endpoints)), m_delay(delay), m_parts(parts) {
    for (const Endpoint& e : m_endpoints) {
      m_sockets.push_back(bound(e.address, e.port));
      m_replySockets.push_back(e.answerFromPort ? bound(e.address, e.answerFromPort)
                                                : m_sockets.back());
    }
    m_thread = std::thread([this] { run(); });
  }
  ~Responder() {
    m_stop = true;
    m_thread.join();
    for (size_t i = 0; i < m_sockets.size(); ++i) {
      if (m_replySockets[i] != m_sockets[i]) close(m_replySockets[i]);
      close(m_sockets[i]);
    }
  }
  int queriesTo(size_t endpoint) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queries[endpoint];
  }
  int mostHeldAtOnce() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mostHeld;
  }

  static int bound(const std::string& text, uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address(text.c_str());
    a.sin_port = htons(port);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << text << ":" << port;
    return fd;
  }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    size_t endpoint;
    sockaddr_in peer;
  };
  void run() {
    std::vector<pollfd> fds;
    for (int fd : m_sockets) fds.push_back({fd, POLLIN, 0});
    std::vector<Held> held;
    while (!m_stop) {
      poll(fds.data(), fds.size(), 5);
      for (size_t i = 0; i < fds.size(); ++i) {
        char buffer[512];
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        while (recvfrom(m_sockets[i], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer),
                        &length) > 0) {
          std::lock_guard<std::mutex> lock(m_lock);
          ++m_queries[i];
          if (m_endpoints[i].silent) continue;
          held.push_back({std::chrono::steady_clock::now() + m_delay, i, peer});
          m_mostHeld = std::max(m_mostHeld, static_cast<int>(held.size()));
        }
      }
      const auto now = std::chrono::steady_clock::now();
      for (auto it = held.begin(); it != held.end();) {
        if (it->due > now) {
          ++it;
          continue;
        }
        for (int m = 1; m <= m_parts; ++m) {
          std::string text = "\\gamename\\giants\\hostname\\" + m_endpoints[it->endpoint].address +
                             "\\queryid\\1." + std::to_string(m);
          if (m == m_parts) text += "\\final\\";
          sendto(m_replySockets[it->endpoint], text.data(), text.size(), 0,
                 reinterpret_cast<const sockaddr*>(&it->peer), sizeof it->peer);
        }
        it = held.erase(it);
      }
    }
  }

  std::vector<Endpoint> m_endpoints;
  std::chrono::milliseconds m_delay;
  int m_parts;
  std::vector<int> m_sockets, m_replySockets;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::map<size_t, int> m_queries;
  int m_mostHeld = 0;
};

struct Recorded {
  std::mutex lock;
  std::vector<QueryAnswer> answers;
  std::vector<std::string> payloads;
  std::vector<std::string> notices;
  std::vector<RoundReport> rounds;

  ServerQuerier make(QueryOptions options) {
    return ServerQuerier(
        std::move(options),
        [this](const QueryAnswer& a) {
          std::lock_guard<std::mutex> l(lock);
          answers.push_back(a);
          payloads.emplace_back(a.payload);
        },
        [this](const std::string& line) {
          std::lock_guard<std::mutex> l(lock);
          notices.push_back(line);
        },
        [this](const RoundReport& r) {
          std::lock_guard<std::mutex> l(lock);
          rounds.push_back(r);
        });
  }
  bool noticed(const std::string& line) {
    std::lock_guard<std::mutex> l(lock);
    return std::find(notices.begin(), notices.end(), line) != notices.end();
  }
};

// Addresses on loopback that nobody answers from: a silent listed server.
std::vector<Responder::Endpoint> silentEndpoints(const std::string& prefix, int count) {
  std::vector<Responder::Endpoint> endpoints;
  for (int i = 1; i <= count; ++i) endpoints.push_back({prefix + std::to_string(i), 8911, true});
  return endpoints;
}
std::vector<QueryTarget> targetsOf(const std::vector<Responder::Endpoint>& endpoints) {
  std::vector<QueryTarget> targets;
  targets.reserve(endpoints.size());
  for (const Responder::Endpoint& e : endpoints) targets.push_back({e.address, e.port});
  return targets;
}

class ServerQuerierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!enterOwnNetwork(reason)) GTEST_SKIP() << reason;
  }
  static QueryOptions quick(std::vector<QueryTarget> targets) {
    QueryOptions o;
    o.targets = std::move(targets);
    o.timeout = 150ms;
    o.once = true;
    return o;
  }
};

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

TEST(QueryTargetTest, ParsesHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.2", true, "127.0.0.2", 8911},
      {" giants.example.org:8912 ", true, "giants.example.org", 8912},
      {"host:65535", true, "host", 65535},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:", false, "", 0},
      {":8911", false, "", 0},
      {"host:89x", false, "", 0},
      {"a b", false, "", 0},
      {"::1", false, "", 0},
      {"-oProxyCommand=x;y", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto target = parseQueryTarget(c.text, error);
    EXPECT_EQ(target.has_value(), c.ok) << c.text;
    if (target) {
      EXPECT_EQ(target->host, c.host);
      EXPECT_EQ(target->port, c.port);
    } else {
      EXPECT_NE(error.find(c.text[0] == ' ' ? "" : c.text), std::string::npos) << error;
    }
  }
}

// What a message quotes from a bad line never reaches the terminal as
// control bytes: an escape sequence in a list file is shown, not obeyed.
TEST(QueryTargetTest, BadTextIsQuotedWithoutControlBytes) {
  std::string error;
  EXPECT_FALSE(parseQueryTarget("ho\x1b]0;owned\x07st\xff", error));
  EXPECT_NE(error.find("'ho\\x1B]0;owned\\x07st\\xFF'"), std::string::npos) << error;
  for (const char c : error) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " in " << error;
  }
}

// A list saved by a Windows editor reads as the same list.
TEST(QueryTargetTest, ServerListReadsTheSameFromAWindowsEditor) {
  const std::vector<QueryTarget> expected = {{"127.0.0.2"}, {"giants.example.org", 8912}};
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", "127.0.0.2\ngiants.example.org:8912\n"},
      {"CR LF line ends", "127.0.0.2\r\ngiants.example.org:8912\r\n"},
      {"a UTF-8 byte order mark",
       "\xEF\xBB\xBF"
       "127.0.0.2\ngiants.example.org:8912\n"},
      {"both, tabs and a comment",
       "\xEF\xBB\xBF\t127.0.0.2\t# home\r\ngiants.example.org:8912\r\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::vector<std::string> errors;
    EXPECT_EQ(readServerList(in, errors), expected) << c.what;
    EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
  }
}

TEST(QueryTargetTest, ServerListKeepsItsEntriesAcrossWriteAndRead) {
  std::istringstream in(
      "# my servers\n127.0.0.2\n\n  giants.example.org:8912  # the club's\nbad entry\n"
      "10.0.0.1:99999\n");
  std::vector<std::string> errors;
  const auto targets = readServerList(in, errors);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[1], (QueryTarget{"giants.example.org", 8912}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("line 5: ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("line 6: ", 0), 0u) << errors[1];

  std::ostringstream out;
  writeServerList(out, targets);
  std::istringstream back(out.str());
  errors.clear();
  EXPECT_EQ(readServerList(back, errors), targets);
  EXPECT_TRUE(errors.empty());
  EXPECT_NE(out.str().find("giants.example.org:8912\n"), std::string::npos);
  EXPECT_NE(out.str().find("\n127.0.0.2\n"), std::string::npos);
}

}  // namespace
