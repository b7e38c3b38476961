// Live capture on lo at a set rate of replies: the real program
// (vantorel --json -i lo -v, with its capture helper) while 200 servers on
// 127.0.1.1 to 127.0.1.200 send it 8-player replies for five seconds. The
// program's own frame count is held against the replies sent and the
// kernel's drop count.
//
// Needs root: the benchmark moves itself into a network namespace of its own
// first, so that the traffic never leaves it. Without root it skips.
//
//   bench_live_lo [--benchmark_filter=BM_LiveOnLo/200000]
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "OwnNetwork.h"

namespace {

constexpr int Servers = 200;
constexpr int SendSeconds = 5;

std::string reply(int server) {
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

struct Run {
  pid_t pid = -1;
  int errFd = -1;
};

Run startProgram(int seconds) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    const std::string s = std::to_string(seconds);
    execl(VANTOREL_PROGRAM, VANTOREL_PROGRAM, "--json", "-i", "lo", "-v", "--seconds", s.c_str(),
          "--game-dir", "/nonexistent-game-folder", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

std::string finish(Run run) {
  std::string err;
  char buffer[4096];
  for (ssize_t n; (n = read(run.errFd, buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  close(run.errFd);
  int status = 0;
  waitpid(run.pid, &status, 0);
  return err;
}

// Sends `rate` replies a second for `seconds` from servers `first`,
// first + step, ... in turn; returns how many were sent.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): one caller, a loop over the threads
uint64_t sendFrom(int first, int step, uint64_t rate, int seconds) {
  sockaddr_in sink{};
  sink.sin_family = AF_INET;
  sink.sin_port = htons(static_cast<uint16_t>(40000 + first));
  sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Something listens where the replies go, so that no port-unreachable
  // answers come back; it reads nothing, and what overflows it is dropped
  // after the capture saw it.
  const int sinkFd = socket(AF_INET, SOCK_DGRAM, 0);
  if (bind(sinkFd, reinterpret_cast<sockaddr*>(&sink), sizeof sink) != 0) std::perror("bind");

  std::vector<int> fds;
  std::vector<std::string> texts;
  for (int s = first; s < Servers; s += step) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(8911);
    from.sin_addr.s_addr = htonl(0x7F000100u + 1 + s);  // 127.0.1.1 ...
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&sink), sizeof sink) != 0)
      return 0;
    fds.push_back(fd);
    texts.push_back(reply(s));
  }
  constexpr int Batch = 16;
  std::vector<mmsghdr> messages(Batch);
  std::vector<iovec> parts(Batch);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto stop = start + std::chrono::seconds(seconds);
  uint64_t sent = 0;
  int server = 0;
  for (auto now = start; now < stop; now = Clock::now()) {
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const auto due = static_cast<uint64_t>(elapsed * static_cast<double>(rate));
    if (sent >= due) {
      // Ahead of time: the core is left to the program under test.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    const int n = static_cast<int>(std::min<uint64_t>(Batch, due - sent));
    for (int i = 0; i < n; ++i) {
      parts[i] = {texts[server].data(), texts[server].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int done = sendmmsg(fds[server], messages.data(), n, 0);
    if (done > 0) sent += static_cast<uint64_t>(done);
    server = (server + 1) % static_cast<int>(fds.size());
  }
  for (const int fd : fds) close(fd);
  close(sinkFd);
  return sent;
}

// On lo the sender's own thread carries each datagram through the stack to
// the capture, so several threads share the rate.
constexpr int SenderThreads = 2;

uint64_t sendReplies(uint64_t rate, int seconds) {
  std::vector<std::thread> senders;
  senders.reserve(SenderThreads);
  std::vector<uint64_t> sent(SenderThreads, 0);
  for (int t = 0; t < SenderThreads; ++t)
    senders.emplace_back(
        [&, t] { sent[t] = sendFrom(t, SenderThreads, rate / SenderThreads, seconds); });
  uint64_t total = 0;
  for (int t = 0; t < SenderThreads; ++t) {
    senders[t].join();
    total += sent[t];
  }
  return total;
}

bool inOwnNamespace = false;
std::string namespaceProblem;

void BM_LiveOnLo(benchmark::State& state) {
  if (!inOwnNamespace) {
    state.SkipWithError(namespaceProblem.c_str());
    return;
  }
  const auto rate = static_cast<uint64_t>(state.range(0));
  uint64_t sent = 0, frames = 0, drops = 0, giants = 0;
  for (auto _ : state) {
    const Run run = startProgram(SendSeconds + 3);
    // The helper opens lo within a second; the replies begin after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sent = sendReplies(rate, SendSeconds);
    const std::string err = finish(run);
    std::smatch m;
    static const std::regex Counts(
        "(\\d+) frames? captured, (\\d+) dropped by the kernel, \\d+ UDP repl\\w+ from port "
        "8911, (\\d+) Giants repl");
    if (!std::regex_search(err, m, Counts)) {
      state.SkipWithError(("no counts from the program: " + err).c_str());
      return;
    }
    frames = std::stoull(m[1]);
    drops = std::stoull(m[2]);
    giants = std::stoull(m[3]);
  }
  state.counters["sent"] = static_cast<double>(sent);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["giants"] = static_cast<double>(giants);
  state.counters["kernel_drops"] = static_cast<double>(drops);
  state.counters["lost"] = static_cast<double>(sent) - static_cast<double>(frames);
  state.counters["sent_per_s"] = static_cast<double>(sent) / SendSeconds;
}
BENCHMARK(BM_LiveOnLo)
    ->Arg(100000)
    ->Arg(150000)
    ->Arg(200000)
    ->Arg(250000)
    ->Arg(300000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  inOwnNamespace = enterOwnNetworkNamespace(namespaceProblem);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
