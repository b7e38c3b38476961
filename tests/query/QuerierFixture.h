/*
 * Gives the tests a private network, scripted UDP servers and a recorder for the querier's
 * callbacks. ServerQuerierTest::SetUp enters the network on the test's own thread, and threads
 * started later inherit it, so a Responder or querier must be created after that. Responder binds
 * its sockets, then one thread takes queries in, holds them for the delay and replies; its
 * counters are shared with the test under a lock. Recorded supplies three callbacks that capture
 * its address, so it must outlive the querier it makes.
 */
#pragma once
// What the querier tests share: a network namespace of their own, servers
// on its loopback that answer as told, and what the querier reported.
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

// Test traffic stays in a network namespace of this test process's own,
// with only its loopback up: the machine may be shared.
inline bool enterOwnNetwork(std::string& reason) {
  // The attempt is made once per process; later calls return its stored result and reason.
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

// Returns network byte order, ready for s_addr, so no htonl may follow. Text that is not dotted
// IPv4 leaves the zeroed value, 0.
inline uint32_t address(const char* text) {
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

  Responder(std::vector<Endpoint> endpoints,
            std::chrono::milliseconds delay = std::chrono::milliseconds(0), int parts = 1)
      : m_endpoints(std::move(endpoints)), m_delay(delay), m_parts(parts) {
    // Both vectors run parallel to m_endpoints. Binding before the thread starts means a query
    // sent right after construction waits in the kernel's buffer.
    for (const Endpoint& e : m_endpoints) {
      m_sockets.push_back(bound(e.address, e.port));
      m_replySockets.push_back(e.answerFromPort ? bound(e.address, e.answerFromPort)
                                                : m_sockets.back());
    }
    // Started last, in the body, since run() uses m_stop and m_lock, which are declared after
    // m_thread.
    m_thread = std::thread([this] { run(); });
  }
  ~Responder() {
    m_stop = true;
    // Joining comes before closing so that run() cannot touch a closed descriptor; the 5 ms poll
    // keeps the wait short.
    m_thread.join();
    for (size_t i = 0; i < m_sockets.size(); ++i) {
      if (m_replySockets[i] != m_sockets[i]) close(m_replySockets[i]);
      close(m_sockets[i]);
    }
  }
  // The index is the position in the constructor's list. Queries to silent endpoints count too,
  // and an endpoint never asked gives 0, which operator[] inserts.
  int queriesTo(size_t endpoint) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queries[endpoint];
  }
  int mostHeldAtOnce() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mostHeld;
  }

  // The caller owns the returned descriptor. It is non-blocking because run() drains it until
  // recvfrom fails. A failed bind marks the test as failed but still returns the descriptor.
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
      // The 5 ms limit lets due replies and m_stop be seen when no query arrives; a reply can
      // leave about that much later than its delay.
      poll(fds.data(), fds.size(), 5);
      for (size_t i = 0; i < fds.size(); ++i) {
        char buffer[512];
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        while (recvfrom(m_sockets[i], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer),
                        &length) > 0) {
          std::lock_guard<std::mutex> lock(m_lock);
          ++m_queries[i];
          // A silent endpoint's query is counted but not held, so it does not raise m_mostHeld.
          if (m_endpoints[i].silent) continue;
          held.push_back({std::chrono::steady_clock::now() + m_delay, i, peer});
          m_mostHeld = std::max(m_mostHeld, static_cast<int>(held.size()));
        }
      }
      // Read after the intake, so with a zero delay a query is answered in the same pass.
      const auto now = std::chrono::steady_clock::now();
      for (auto it = held.begin(); it != held.end();) {
        if (it->due > now) {
          ++it;
          continue;
        }
        // With m_parts at 3 the peer gets queryid 1.1, 1.2 and 1.3, and only the last carries
        // \final\.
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
  // payloads[i] is a copy of the text of answers[i]; both are pushed under one lock, so the
  // indexes agree.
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
inline std::vector<Responder::Endpoint> silentEndpoints(const std::string& prefix, int count) {
  std::vector<Responder::Endpoint> endpoints;
  for (int i = 1; i <= count; ++i) endpoints.push_back({prefix + std::to_string(i), 8911, true});
  return endpoints;
}
// Order is kept, so target i is the server that queriesTo(i) counts.
inline std::vector<QueryTarget> targetsOf(const std::vector<Responder::Endpoint>& endpoints) {
  std::vector<QueryTarget> targets;
  targets.reserve(endpoints.size());
  for (const Responder::Endpoint& e : endpoints) targets.push_back({e.address, e.port});
  return targets;
}

class ServerQuerierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    // Skipping in SetUp keeps the test body from running, so nothing is sent on the machine's own
    // network.
    if (!enterOwnNetwork(reason)) GTEST_SKIP() << reason;
  }
  static QueryOptions quick(std::vector<QueryTarget> targets) {
    QueryOptions o;
    o.targets = std::move(targets);
    o.timeout = std::chrono::milliseconds(150);
    o.once = true;
    return o;
  }
};
