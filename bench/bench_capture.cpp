// The capture session's read path against libpcap's own, over one capture
// file of a million frames, and how long a stop takes while a replay waits
// for its next frame.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureSession.h"

namespace {

constexpr int64_t BenchFrames = 1000000;

// The frames of the bench files: small to middling (60 to 600 bytes), ten
// thousand a second.
template <class Write>
void benchFrames(Write write) {
  std::vector<u_char> frame(600);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u_char>(i * 31 + 7);
  uint32_t seed = 12345;
  for (int64_t i = 0; i < BenchFrames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    pcap_pkthdr h{};
    h.ts.tv_sec = static_cast<time_t>(1700000000 + i / 10000);
    h.ts.tv_usec = static_cast<suseconds_t>((i % 10000) * 100);
    h.caplen = h.len = 60 + (seed >> 8) % 541;
    write(h, frame.data());
  }
}

// A pcapng file of the same frames as Wireshark writes it: a section, one
// interface with a nanosecond resolution, enhanced packet blocks.
std::string writePcapngBenchFile() {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vantorel-bench-" + std::to_string(::getpid()) + ".pcapng"))
                         .string();
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(&out[at], &v, 4);
  };
  auto block = [&](uint32_t type, const std::vector<uint32_t>& words) {
    put32(type);
    put32(static_cast<uint32_t>(12 + 4 * words.size()));
    for (uint32_t w : words) put32(w);
    put32(static_cast<uint32_t>(12 + 4 * words.size()));
  };
  block(0x0A0D0D0A, {0x1A2B3C4D, 1, 0xFFFFFFFF, 0xFFFFFFFF});
  block(1, {DLT_EN10MB, 262144, 9 | 1 << 16, 9, 0});  // if_tsresol 9, end of options
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  std::fwrite(out.data(), 1, out.size(), file);
  benchFrames([&](const pcap_pkthdr& h, const u_char* bytes) {
    out.clear();
    const uint32_t padded = (h.caplen + 3) / 4 * 4;
    const uint64_t ns = (uint64_t(h.ts.tv_sec) * 1000000 + uint64_t(h.ts.tv_usec)) * 1000;
    const uint32_t length = 32 + padded;
    for (uint32_t w : {6u, length, 0u, uint32_t(ns >> 32), uint32_t(ns), h.caplen, h.len}) put32(w);
    out.insert(out.end(), bytes, bytes + h.caplen);
    out.resize(out.size() + padded - h.caplen, 0);
    put32(length);
    std::fwrite(out.data(), 1, out.size(), file);
  });
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
  return path;
}

// The bench files, written once per run and removed at its end: classic
// pcap (written by libpcap) and pcapng.
class BenchFile {
 public:
  BenchFile() {
    m_path = (std::filesystem::temp_directory_path() /
              ("vantorel-bench-" + std::to_string(::getpid()) + ".pcap"))
                 .string();
    m_pcapngPath = writePcapngBenchFile();
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t* dumper = dead ? pcap_dump_open(dead, m_path.c_str()) : nullptr;
    if (!dumper) {
      if (dead) pcap_close(dead);
      throw std::runtime_error("cannot write " + m_path);
    }
    benchFrames([&](const pcap_pkthdr& h, const u_char* bytes) {
      pcap_dump(reinterpret_cast<u_char*>(dumper), &h, bytes);
    });
    pcap_dump_close(dumper);
    pcap_close(dead);
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    std::filesystem::remove(m_pcapngPath, ignored);
  }
  const std::string& path() const { return m_path; }
  const std::string& pcapngPath() const { return m_pcapngPath; }

 private:
  std::string m_path;
  std::string m_pcapngPath;
};

const BenchFile& benchFile() {
  static const BenchFile Written;
  return Written;
}

void ignorePcap(u_char*, const pcap_pkthdr*, const u_char*) {}
void ignoreFrame(void*, const CapturedFrame&) {}

// libpcap alone: the whole file through pcap_loop into an empty callback.
int64_t bareRead(const std::string& path) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p = pcap_open_offline(path.c_str(), err);
  if (!p) throw std::runtime_error(err);
  const int status = pcap_loop(p, -1, ignorePcap, nullptr);
  pcap_close(p);
  if (status < 0) throw std::runtime_error("pcap_loop failed");
  return BenchFrames;
}

// The capture session: the file opened at full speed, read to its end into
// a handler that does nothing.
int64_t sessionRead(const std::string& path) {
  std::string message;
  auto session = CaptureSession::openFile(path, ReplayPace::FullSpeed, message);
  if (!session) throw std::runtime_error(message);
  int64_t frames = 0;
  while (session->end() == CaptureEnd::Running) {
    const int n = session->receive(ignoreFrame, nullptr);
    if (n < 0) throw std::runtime_error(session->lastError());
    frames += n;
  }
  return frames;
}

void BM_BareLibpcapRead(benchmark::State& state) {
  const std::string& path = benchFile().path();
  int64_t frames = 0;
  for (auto _ : state) frames += bareRead(path);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BareLibpcapRead)->Unit(benchmark::kMillisecond);

void BM_CaptureSessionRead(benchmark::State& state) {
  const std::string& path = benchFile().path();
  int64_t frames = 0;
  for (auto _ : state) frames += sessionRead(path);
  if (frames != BenchFrames * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("frames were lost");
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CaptureSessionRead)->Unit(benchmark::kMillisecond);

// CPU time of the calling thread, which other load on the machine disturbs
// less than the wall clock does.
std::chrono::nanoseconds threadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void BM_BareLibpcapReadPcapng(benchmark::State& state) {
  const std::string& path = benchFile().pcapngPath();
  int64_t frames = 0;
  for (auto _ : state) frames += bareRead(path);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BareLibpcapReadPcapng)->Unit(benchmark::kMillisecond);

void BM_CaptureSessionReadPcapng(benchmark::State& state) {
  const std::string& path = benchFile().pcapngPath();
  int64_t frames = 0;
  for (auto _ : state) frames += sessionRead(path);
  if (frames != BenchFrames * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("frames were lost");
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CaptureSessionReadPcapng)->Unit(benchmark::kMillisecond);

// Both reads in turn on every iteration, so that they meet the same cache
// and load. ratio is the session's CPU time over plain pcap_loop's, on the
// classic pcap file (argument 0) or on the pcapng one (1).
void BM_CaptureSessionOverBareRead(benchmark::State& state) {
  const std::string& path = state.range(0) ? benchFile().pcapngPath() : benchFile().path();
  std::chrono::nanoseconds bare{};
  std::chrono::nanoseconds session{};
  int64_t lost = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool bareFirst = (turn + state.iterations()) % 2 == 0;
      const auto start = threadTime();
      if (bareFirst) {
        bareRead(path);
        bare += threadTime() - start;
      } else {
        lost += BenchFrames - sessionRead(path);
        session += threadTime() - start;
      }
    }
  }
  if (lost != 0) state.SkipWithError("frames were lost");
  const double frames = static_cast<double>(BenchFrames * state.iterations());
  auto seconds = [](std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
  };
  state.counters["bare_fps"] = frames / seconds(bare);
  state.counters["session_fps"] = frames / seconds(session);
  state.counters["ratio"] = seconds(session) / seconds(bare);
}
BENCHMARK(BM_CaptureSessionOverBareRead)
    ->ArgName("pcapng")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// requestStop while a replay at the recorded pace waits an hour for its
// next frame: the time from the request until the receive has returned.
void BM_StopWhileReplayWaits(benchmark::State& state) {
  const std::string path = benchFile().path() + ".gap";
  {
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
    std::vector<u_char> frame(60, 0);
    for (int i = 0; i < 2; ++i) {
      pcap_pkthdr h{};
      h.ts.tv_sec = 1700000000 + i * 3600;
      h.caplen = h.len = 60;
      pcap_dump(reinterpret_cast<u_char*>(dumper), &h, frame.data());
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
  }
  double longest = 0;
  for (auto _ : state) {
    std::string message;
    auto session = CaptureSession::openFile(path, ReplayPace::Recorded, message);
    if (!session) {
      state.SkipWithError(message.c_str());
      break;
    }
    // The stop comes from another thread while the receive that handed over
    // the first frame waits for the second: one receive hands over every
    // frame that is ready, and at the recorded pace it waits in between, so
    // the stopper must run before the first receive, which would otherwise
    // wait the hour out.
    std::chrono::steady_clock::time_point asked;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      asked = std::chrono::steady_clock::now();
      session->requestStop();
    });
    int64_t frames = 0;
    while (session->end() == CaptureEnd::Running) frames += session->receive(ignoreFrame, nullptr);
    const auto done = std::chrono::steady_clock::now();
    stopper.join();
    if (frames != 1) {
      state.SkipWithError("the stop did not land between the two frames");
      break;
    }
    const double seconds = std::chrono::duration<double>(done - asked).count();
    state.SetIterationTime(seconds);
    longest = std::max(longest, seconds);
  }
  state.counters["longest_ms"] = longest * 1000;
  std::filesystem::remove(path);
}
BENCHMARK(BM_StopWhileReplayWaits)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(16);

}  // namespace

BENCHMARK_MAIN();
