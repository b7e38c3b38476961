// The capture layer's read path against libpcap's own, over one capture file
// of a million frames; the walk of a full receive buffer; and how long a stop
// takes on a silent loopback adapter.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture/Pcap.h"
#include "capture/CaptureComponent.h"
#include "tests/common/CaptureFiles.h"

namespace {

constexpr int64_t BenchFrames = 1000000;

// A capture file of small to middling frames (60 to 600 bytes), written once
// per run and removed at its end.
class BenchFile {
 public:
  BenchFile() {
    m_path = (std::filesystem::temp_directory_path() /
             ("vantorel-bench-" + std::to_string(::getpid()) + ".pcap"))
                .string();
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 262144);
    pcap_dumper_t* dumper = dead ? pcap_dump_open(dead, m_path.c_str()) : nullptr;
    if (!dumper) {
      if (dead) pcap_close(dead);
      throw std::runtime_error("cannot write " + m_path);
    }
    std::vector<u_char> frame(600);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u_char>(i * 31 + 7);
    uint32_t seed = 12345;
    for (int64_t i = 0; i < BenchFrames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      pcap_pkthdr h{};
      h.ts.tv_sec = static_cast<time_t>(1700000000 + i / 10000);
      h.ts.tv_usec = static_cast<suseconds_t>((i % 10000) * 100);
      h.caplen = h.len = 60 + (seed >> 8) % 541;
      pcap_dump(reinterpret_cast<u_char*>(dumper), &h, frame.data());
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

void ignorePcap(u_char*, const pcap_pkthdr*, const u_char*) {}
void ignoreRecord(void*, const CaptureHeader&, const uint8_t*) {}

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

// libpcap alone again, over a stream with the driver's larger buffer: what
// the capture layer itself adds shows against this one.
int64_t bareReadSameBuffer(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<char> buffer(PACKET_FILE_STREAM_BUFFER);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p = pcap_fopen_offline(file, err);
  if (!p) {
    std::fclose(file);
    throw std::runtime_error(err);
  }
  const int status = pcap_loop(p, -1, ignorePcap, nullptr);
  pcap_close(p);
  if (status < 0) throw std::runtime_error("pcap_loop failed");
  return BenchFrames;
}

// The capture layer: the file opened at full speed, read to its end through
// captureRead into a handler that does nothing.
int64_t layerRead(const std::string& path) {
  std::string message;
  auto handle = captureOpenFile(path, false, message);
  if (!handle) throw std::runtime_error(message);
  int64_t records = 0;
  while (!captureAtEnd(handle.get())) {
    const int32_t n = captureRead(handle.get(), 0, ignoreRecord, nullptr);
    if (n < 0) throw std::runtime_error(handle->ErrorText.data());
    records += n;
  }
  captureClose(handle);
  return records;
}

void BM_BareLibpcapRead(benchmark::State& state) {
  const std::string& path = File().Path();
  int64_t frames = 0;
  for (auto _ : state) frames += bareRead(path);
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BareLibpcapRead)->Unit(benchmark::kMillisecond);

void BM_CaptureLayerRead(benchmark::State& state) {
  const std::string& path = File().Path();
  int64_t frames = 0;
  for (auto _ : state) frames += layerRead(path);
  if (frames != BenchFrames * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("frames were lost");
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CaptureLayerRead)->Unit(benchmark::kMillisecond);

// CPU time of the calling thread, which other load on the machine disturbs
// less than the wall clock does.
std::chrono::nanoseconds threadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The three reads in turn on every iteration, so that they meet the same
// cache and load. ratio is the capture layer's CPU time over plain
// pcap_loop's; ratio_same_buffer over pcap_loop's with the driver's stream
// buffer, which is what the layer's copy and walk cost.
void BM_CaptureLayerOverBareRead(benchmark::State& state) {
  const std::string& path = File().Path();
  std::chrono::nanoseconds bare{};
  std::chrono::nanoseconds bareSameBuffer{};
  std::chrono::nanoseconds layer{};
  int64_t lost = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 3; ++turn) {
      const int which = static_cast<int>((turn + state.iterations()) % 3);
      const auto start = threadTime();
      if (which == 0) {
        bareRead(path);
        bare += threadTime() - start;
      } else if (which == 1) {
        bareReadSameBuffer(path);
        bareSameBuffer += threadTime() - start;
      } else {
        lost += BenchFrames - layerRead(path);
        layer += threadTime() - start;
      }
    }
  }
  if (lost != 0) state.SkipWithError("frames were lost");
  const double frames = static_cast<double>(BenchFrames * state.iterations());
  auto seconds = [](std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
  };
  state.counters["bare_fps"] = frames / seconds(bare);
  state.counters["layer_fps"] = frames / seconds(layer);
  state.counters["ratio"] = seconds(layer) / seconds(bare);
  state.counters["ratio_same_buffer"] = seconds(layer) / seconds(bareSameBuffer);
}
BENCHMARK(BM_CaptureLayerOverBareRead)->Unit(benchmark::kMillisecond)->Iterations(10);

// One full buffer, received once, then walked again and again as records
// kept back (no receive in between).
void BM_CaptureReadWalk(benchmark::State& state) {
  std::string message;
  auto handle = captureOpenFile(File().Path(), false, message);
  if (!handle) {
    state.SkipWithError(message.c_str());
    return;
  }
  captureRead(handle.get(), 1, ignoreRecord, nullptr);  // receive, hand over one record
  const int32_t filled = static_cast<int32_t>(handle->Packet->ulBytesReceived);
  int64_t records = 0;
  for (auto _ : state) {
    handle->NextRecord = handle->Buffer.get();
    handle->BytesLeft = filled;
    records += captureRead(handle.get(), 0, ignoreRecord, nullptr);
  }
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * filled);
  captureClose(handle);
}
BENCHMARK(BM_CaptureReadWalk);

// deactivate on the loopback adapter with no traffic: the capture thread is
// blocked in a receive that only its read timeout ends. The stop lands at a
// different point of that wait on each iteration.
void BM_StopOnSilentLoopback(benchmark::State& state) {
  if (!hasCaptureRights()) {
    state.SkipWithError("no CAP_NET_RAW and CAP_NET_ADMIN: cannot capture on lo");
    return;
  }
  CaptureComponent wiretap;
  const auto& list = wiretap.adapterList();
  const auto lo = std::find(list.begin(), list.end(), "lo");
  if (lo == list.end()) {
    state.SkipWithError("no loopback adapter");
    return;
  }
  wiretap.selectAdapter(static_cast<int32_t>(lo - list.begin()));
  wiretap.setOnFrame([](const uint8_t*, uint16_t) {});
  double longest = 0;
  int turn = 0;
  for (auto _ : state) {
    std::string message;
    if (!wiretap.activate(message)) {
      state.SkipWithError(message.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * (turn++ % 8)));
    const auto start = std::chrono::steady_clock::now();
    const bool stopped = wiretap.deactivate(message);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!stopped) {
      state.SkipWithError(message.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    longest = std::max(longest, seconds);
  }
  state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_StopOnSilentLoopback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace

BENCHMARK_MAIN();
