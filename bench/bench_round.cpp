// One full round of asking against stand-in servers that answer after
// 20 ms, at 100, 1,000 and 4,000 servers, in one run:
//   floor      a bare sender: one query to every server, one after another,
//              then waiting for the answers (one round trip)
//   round      the querier as the program sets it up
//   cap 20     the querier with the fixed cap of 20 in flight rounds had
//   window 208 the querier with the window that the usual net.core.rmem_max
//              leaves a user without CAP_NET_ADMIN
// Each figure is the median of alternating runs; "whole" counts the servers
// whose answer (its last part) came.
//
// Needs root: the benchmark moves itself into a network namespace of its own
// first, so that the traffic never leaves it. Without root it skips.
//
//   bench_round [runs]      (default 7)
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "OwnNetwork.h"
#include "query/ServerQuerier.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto Delay = 20ms;
constexpr uint16_t Port = 8911;

// Server i lives at 127.1.(i / 250).(i % 250 + 1).
uint32_t serverAddress(size_t i) {
  return htonl(0x7F010000u | static_cast<uint32_t>(i / 250) << 8 |
               static_cast<uint32_t>(i % 250 + 1));
}
long serverIndex(uint32_t address) {
  const uint32_t a = ntohl(address);
  if ((a >> 16) != 0x7F01 || (a & 0xFF) == 0 || (a & 0xFF) > 250) return -1;
  return static_cast<long>(((a >> 8) & 0xFF) * 250 + (a & 0xFF) - 1);
}

std::string replyOf(size_t server) {
  std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\Server number " +
                     std::to_string(server) +
                     "\\hostport\\19711\\mapname\\Mecc v. Mecc II (Small)"
                     "\\gametype\\Team Deathmatch\\numplayers\\8\\maxplayers\\12"
                     "\\gamemode\\openplaying\\timelimit\\30\\fraglimit\\50";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    text += "\\player_" + n + "\\Player " + n + "\\team_" + n + (i % 2 ? "\\Green" : "\\Blue") +
            "\\frags_" + n + "\\" + std::to_string(i * 3) + "\\deaths_" + n + "\\" +
            std::to_string(i) + "\\ping_" + n + "\\" + std::to_string(40 + 9 * i);
  }
  return text + "\\final\\\\queryid\\1.1";
}

void bigBuffers(int fd) {
  const int size = 16 << 20;
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// Every server at once: one socket on port 8911 of every address of lo,
// answering each query after Delay from the address it was sent to.
class StandIns {
 public:
  StandIns() {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    bigBuffers(m_fd);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(Port);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
      std::perror("bind the stand-ins");
      std::exit(1);
    }
    for (size_t i = 0; i < 4000; ++i) m_replies.push_back(replyOf(i));
    m_thread = std::thread([this] { run(); });
  }
  ~StandIns() {
    m_stop = true;
    m_thread.join();
    close(m_fd);
  }
  size_t queries() const { return m_queries; }

 private:
  struct Held {
    Clock::time_point due;
    uint32_t to;
    sockaddr_in peer;
  };
  void run() {
    std::deque<Held> held;
    while (!m_stop) {
      int wait = 5;
      if (!held.empty())
        wait = static_cast<int>(std::max<long long>(
            0,
            std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now()).count()));
      pollfd fd{m_fd, POLLIN, 0};
      poll(&fd, 1, wait);
      for (;;) {
        char buffer[512];
        sockaddr_in peer{};
        iovec part{buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &peer;
        message.msg_namelen = sizeof peer;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (recvmsg(m_fd, &message, 0) < 0) break;
        ++m_queries;
        uint32_t to = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
          if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
            to = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c))->ipi_addr.s_addr;
        held.push_back({Clock::now() + Delay, to, peer});
      }
      const Clock::time_point now = Clock::now();
      while (!held.empty() && held.front().due <= now) {
        const Held h = held.front();
        held.pop_front();
        const long index = serverIndex(h.to);
        if (index < 0) continue;
        const std::string& text = m_replies[static_cast<size_t>(index)];
        iovec part{const_cast<char*>(text.data()), text.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = const_cast<sockaddr_in*>(&h.peer);
        message.msg_namelen = sizeof h.peer;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = h.to;  // the answer comes from the address asked
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        while (sendmsg(m_fd, &message, 0) < 0 && (errno == EAGAIN || errno == ENOBUFS)) {
          pollfd out{m_fd, POLLOUT, 0};
          poll(&out, 1, 1);
        }
      }
    }
  }

  int m_fd = -1;
  std::vector<std::string> m_replies;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<size_t> m_queries{0};
};

struct Result {
  double seconds = 0;
  size_t whole = 0;
};

// The floor: every query sent one after another, then the answers taken in.
Result floorRound(size_t servers) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bigBuffers(fd);
  std::vector<bool> heard(servers, false);
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < servers; ++i) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Port);
    to.sin_addr.s_addr = serverAddress(i);
    sendto(fd, "\\status\\", 8, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  Result result;
  Clock::time_point last = start;
  const Clock::time_point giveUp = start + 2s;
  while (result.whole < servers && Clock::now() < giveUp) {
    pollfd in{fd, POLLIN, 0};
    poll(&in, 1, 10);
    char buffer[2048];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t size;
    while ((size = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                            &length)) > 0) {
      const long index = serverIndex(from.sin_addr.s_addr);
      if (index < 0 || static_cast<size_t>(index) >= servers || heard[index]) continue;
      if (std::string_view(buffer, size).find("\\final\\") == std::string_view::npos) continue;
      heard[index] = true;
      ++result.whole;
      last = Clock::now();
    }
  }
  close(fd);
  result.seconds = std::chrono::duration<double>(last - start).count();
  return result;
}

// How a round of the querier paces its queries.
struct Pacing {
  int maxInFlight = 0;  // 0: the querier's own choice
  int sendRate = QueryOptions{}.sendRate;
};

// One round of the querier, Once, as the program asks.
Result querierRound(size_t servers, Pacing pacing, int* window = nullptr) {
  QueryOptions options;
  for (size_t i = 0; i < servers; ++i) {
    in_addr a{};
    a.s_addr = serverAddress(i);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, text, sizeof text);
    options.targets.push_back({text, Port});
  }
  options.once = true;
  if (pacing.maxInFlight > 0) options.maxInFlight = pacing.maxInFlight;
  options.sendRate = pacing.sendRate;
  std::vector<bool> heard(servers, false);
  std::atomic<size_t> whole{0};
  std::atomic<bool> over{false};
  Clock::time_point end;
  ServerQuerier querier(
      std::move(options),
      [&](const QueryAnswer& answer) {
        const long index = serverIndex(answer.address);
        if (index < 0 || static_cast<size_t>(index) >= servers || heard[index]) return;
        if (answer.payload.find("\\final\\") == std::string_view::npos) return;
        heard[index] = true;
        ++whole;
      },
      [](const std::string& line) { std::fprintf(stderr, "querier: %s\n", line.c_str()); },
      [&](const RoundReport&) {
        end = Clock::now();
        over = true;
      });
  const Clock::time_point start = Clock::now();
  std::string error;
  if (!querier.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  querier.waitUntilDone();
  querier.stop();
  if (window) *window = querier.window();
  return {std::chrono::duration<double>(end - start).count(), whole.load()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::string why;
  if (!enterOwnNetworkNamespace(why)) {
    std::printf("skipped: %s (needs root)\n", why.c_str());
    return 0;
  }
  StandIns standIns;
  std::this_thread::sleep_for(50ms);
  std::printf(
      "servers  floor s   round s  ratio  whole(floor/round/of)   cap 20 s  whole   "
      "window 208 s  whole\n");
  for (const size_t servers : {size_t{100}, size_t{1000}, size_t{4000}}) {
    std::vector<double> floors, rounds;
    size_t floorWhole = servers, roundWhole = servers;
    int window = 0;
    for (int run = 0; run < runs; ++run) {
      const Result f = floorRound(servers);
      std::this_thread::sleep_for(50ms);
      const Result r = querierRound(servers, {}, &window);
      std::this_thread::sleep_for(50ms);
      floors.push_back(f.seconds);
      rounds.push_back(r.seconds);
      floorWhole = std::min(floorWhole, f.whole);
      roundWhole = std::min(roundWhole, r.whole);
    }
    const Result capped = querierRound(servers, {.maxInFlight = 20, .sendRate = 0});
    // Without CAP_NET_ADMIN the buffer stops at net.core.rmem_max: with the
    // usual 212,992 bytes the kernel grants twice that, room for 208 answers.
    const Result usual =
        querierRound(servers, {.maxInFlight = 425984 / ServerQuerier::AnswerBufferBytes});
    const double floor = median(floors), round = median(rounds);
    std::printf(
        "%7zu  %7.4f  %8.4f  %5.2f  %5zu/%5zu/%5zu        %8.3f  %5zu   %12.4f  %5zu"
        "   (window %d)\n",
        servers, floor, round, round / floor, floorWhole, roundWhole, servers, capped.seconds,
        capped.whole, usual.seconds, usual.whole, window);
    std::fflush(stdout);
  }
  return 0;
}
