// Replies lost at 150,000 a second on lo for five seconds, by the size of
// the kernel's capture buffer: 1,000,000 bytes (the old size), 4 MB and the
// size live capture uses now, each on a session of its own with the
// helper's filter, and the capture helper itself read through its pipe. Every frame goes into a
// server table, as in the program, so the reader is as slow as the program's.
//
// Needs root: the benchmark moves itself into a network namespace of its own
// first, so that the traffic never leaves it. Without root it skips.
//
//   bench_capture_buffer [--benchmark_filter=BM_RepliesLost/4194304]
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "OwnNetwork.h"
#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"
#include "servers/Clock.h"
#include "servers/ServerTable.h"

namespace {

constexpr uint64_t RepliesPerSecond = 150000;
constexpr int SendSeconds = 5;
constexpr int Servers = 200;
// Stands for the capture helper in the benchmark's argument.
constexpr int ThroughHelper = 0;

std::string helperPath() {
  return (std::filesystem::path(VANTOREL_PROGRAM).parent_path() / "vantorel-capture").string();
}

// A reply of a full 8-player server, about 700 bytes.
std::string replyOf(int server) {
  std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\Busy server " +
                     std::to_string(server) +
                     "\\hostport\\19711\\mapname\\Mecc v. Mecc II (Small)\\gametype\\Team "
                     "Deathmatch\\numplayers\\8\\maxplayers\\12\\gamemode\\openplaying"
                     "\\timelimit\\30\\fraglimit\\50";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    text += "\\player_" + n + "\\Kabuto fan " + n + "\\team_" + n + (i % 2 ? "\\Green" : "\\Blue") +
            "\\frags_" + n + "\\" + std::to_string(i * 4) + "\\deaths_" + n + "\\" +
            std::to_string(i + 1) + "\\ping_" + n + "\\" + std::to_string(35 + 11 * i);
  }
  return text + "\\final\\\\queryid\\7.1";
}

// RepliesPerSecond for SendSeconds from 127.0.2.1 ... .200, port 8911, in
// batches; the number sent.
uint64_t sendReplies() {
  sockaddr_in sink{};
  sink.sin_family = AF_INET;
  sink.sin_port = htons(41000);
  sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A socket that never reads takes the replies, so that no ICMP comes back.
  const int sinkFd = socket(AF_INET, SOCK_DGRAM, 0);
  if (bind(sinkFd, reinterpret_cast<const sockaddr*>(&sink), sizeof sink) != 0) std::perror("bind");
  std::vector<int> fds;
  std::vector<std::string> replies;
  for (int s = 0; s < Servers; ++s) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(8911);
    from.sin_addr.s_addr = htonl(0x7F000201u + static_cast<uint32_t>(s));
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&sink), sizeof sink) != 0)
      return 0;
    fds.push_back(fd);
    replies.push_back(replyOf(s));
  }
  constexpr int Batch = 8;
  mmsghdr messages[Batch];
  iovec parts[Batch];
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(SendSeconds);
  uint64_t sent = 0;
  for (int server = 0;; server = (server + 1) % Servers) {
    const auto now = Clock::now();
    if (now >= end) break;
    const auto due = static_cast<uint64_t>(std::chrono::duration<double>(now - start).count() *
                                           RepliesPerSecond);
    if (sent >= due) continue;
    const int n = static_cast<int>(std::min<uint64_t>(Batch, due - sent));
    for (int i = 0; i < n; ++i) {
      parts[i] = {replies[server].data(), replies[server].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int done = sendmmsg(fds[server], messages, n, 0);
    if (done > 0) sent += static_cast<uint64_t>(done);
  }
  for (const int fd : fds) close(fd);
  close(sinkFd);
  return sent;
}

std::string namespaceProblem = "not started";

void BM_RepliesLost(benchmark::State& state) {
  if (!namespaceProblem.empty()) {
    state.SkipWithError(namespaceProblem.c_str());
    return;
  }
  const int buffer = static_cast<int>(state.range(0));
  uint64_t sent = 0;
  std::atomic<uint64_t> frames{0};
  for (auto _ : state) {
    std::string message, reason;
    std::optional<CaptureSession> session;
    if (buffer == ThroughHelper) {
      session = CaptureSession::openThroughHelper(helperPath(), "lo", message, reason);
    } else {
      LiveOptions options;
      options.filter = helperFilterExpression();
      options.bufferSize = buffer;
      session = CaptureSession::openAdapter("lo", options, message, reason);
    }
    if (!session) {
      state.SkipWithError((message + ": " + reason).c_str());
      return;
    }
    ServerTable table;
    frames = 0;
    std::thread reader([&] {
      auto keep = [&](const CapturedDatagram& d) {
        table.handlePayload(d.address, d.port, d.payload);
        frames.fetch_add(1, std::memory_order_relaxed);
      };
      while (session->end() == CaptureEnd::Running) {
        if (session->receiveDatagrams(keep) < 0 && session->end() == CaptureEnd::Running)
          session->pauseFor(100);
      }
    });
    sent = sendReplies();
    // What waits in the kernel and the pipe is read before the stop.
    for (uint64_t before = ~0ull; before != frames;) {
      before = frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    session->requestStop();
    reader.join();
  }
  state.counters["sent"] = static_cast<double>(sent);
  state.counters["captured"] = static_cast<double>(frames);
  state.counters["lost"] = static_cast<double>(sent) - static_cast<double>(frames);
  state.counters["sent_per_s"] = static_cast<double>(sent) / SendSeconds;
}
void bufferSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("buffer")->Arg(1000000)->Arg(4 << 20);
  if (CaptureKernelBufferSize != 4 << 20) b->Arg(CaptureKernelBufferSize);
  b->Arg(ThroughHelper);
}
BENCHMARK(BM_RepliesLost)->Apply(bufferSizes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  namespaceProblem.clear();
  enterOwnNetworkNamespace(namespaceProblem);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
