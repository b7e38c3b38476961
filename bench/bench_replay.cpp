// A headless replay (vantorel -r FILE --json, and --json-lines into a file)
// of a capture of a million frames, one in ten a Giants reply with 8
// players from one of 200 servers, beside a bare pcap_loop over the same
// file, in one run.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "tests/common/FrameBuilder.h"
#include "tests/common/RecordingPlatform.h"

namespace {

constexpr int64_t ReplayFrames = 1000000;
constexpr int ReplayServers = 200;

std::string eightPlayerReply(int server, int64_t frame) {
  std::string text = "\\gamename\\giants\\gamever\\1.400\\hostname\\Server number " +
                     std::to_string(server) +
                     "\\hostport\\19711\\mapname\\Mecc v. Mecc II (Small)"
                     "\\gametype\\Team Deathmatch\\numplayers\\8\\maxplayers\\12"
                     "\\gamemode\\openplaying\\timelimit\\30\\fraglimit\\50\\teamfraglimit\\0"
                     "\\firstbasecomplete\\1";
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    text += "\\player_" + n + "\\Player " + n + "\\team_" + n + (i % 2 ? "\\Green" : "\\Blue") +
            "\\frags_" + n + "\\" + std::to_string((frame + i) % 40) + "\\deaths_" + n + "\\" +
            std::to_string(i) + "\\ping_" + n + "\\" + std::to_string(40 + 9 * i);
  }
  return text + "\\final\\\\queryid\\" + std::to_string(frame % 1000) + ".1";
}

class ReplayFile {
 public:
  ReplayFile() {
    m_path = (std::filesystem::temp_directory_path() /
              ("vantorel-replay-" + std::to_string(::getpid()) + ".pcap"))
                 .string();
    m_pcapngPath = m_path + "ng";
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
    pcap_dumper_t* dumper = dead ? pcap_dump_open(dead, m_path.c_str()) : nullptr;
    if (!dumper) {
      if (dead) pcap_close(dead);
      throw std::runtime_error("cannot write " + m_path);
    }
    // The frames that are not replies: UDP and TCP of 60 to 600 bytes from
    // other ports.
    std::vector<std::vector<uint8_t>> others;
    others.reserve(16);
    for (int i = 0; i < 16; ++i)
      others.push_back(makeFrame(std::string(18 + i * 36, 'x'), {10, 1, 0, 1},
                                 static_cast<uint16_t>(5000 + i), i % 4 ? 17 : 6));
    // The same frames in a pcapng file, as Wireshark writes it: a section,
    // one interface with a nanosecond resolution, enhanced packet blocks.
    std::FILE* pcapng = std::fopen(m_pcapngPath.c_str(), "wb");
    if (!pcapng) throw std::runtime_error("cannot write " + m_pcapngPath);
    std::vector<uint8_t> block;
    auto put32 = [&](uint32_t v) {
      const size_t at = block.size();
      block.resize(at + 4);
      std::memcpy(&block[at], &v, 4);
    };
    for (uint32_t w : {0x0A0D0D0Au, 28u, 0x1A2B3C4Du, 1u, ~0u, ~0u, 28u}) put32(w);
    // Ethernet, snapshot length 262144, if_tsresol 9, end of options.
    for (uint32_t w : {1u, 32u, 1u, 262144u, 9u | 1u << 16, 9u, 0u, 32u}) put32(w);
    std::vector<uint8_t> reply;
    for (int64_t i = 0; i < ReplayFrames; ++i) {
      const std::vector<uint8_t>* frame = &others[static_cast<size_t>(i % 16)];
      if (i % 10 == 0) {
        const int server = static_cast<int>(i / 10 % ReplayServers);
        reply = makeFrame(eightPlayerReply(server, i),
                          {203, 0, static_cast<uint8_t>(113 + server / 250),
                           static_cast<uint8_t>(1 + server % 250)});
        frame = &reply;
      }
      pcap_pkthdr h{};
      h.ts.tv_sec = static_cast<time_t>(1766430000 + i / 10000);
      h.ts.tv_usec = static_cast<suseconds_t>((i % 10000) * 100);
      h.caplen = h.len = static_cast<bpf_u_int32>(frame->size());
      pcap_dump(reinterpret_cast<u_char*>(dumper), &h, frame->data());
      const uint32_t padded = (h.caplen + 3) / 4 * 4;
      const uint64_t ns = (uint64_t(h.ts.tv_sec) * 1000000 + uint64_t(h.ts.tv_usec)) * 1000;
      for (uint32_t w : {6u, 32 + padded, 0u, uint32_t(ns >> 32), uint32_t(ns), h.caplen, h.len})
        put32(w);
      block.insert(block.end(), frame->begin(), frame->end());
      block.resize(block.size() + padded - h.caplen, 0);
      put32(32 + padded);
      std::fwrite(block.data(), 1, block.size(), pcapng);
      block.clear();
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    if (std::fclose(pcapng) != 0) throw std::runtime_error("cannot write " + m_pcapngPath);
  }
  ~ReplayFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    std::filesystem::remove(m_pcapngPath, ignored);
  }
  // The classic pcap file, or the pcapng one.
  const std::string& path(bool pcapng = false) const { return pcapng ? m_pcapngPath : m_path; }

 private:
  std::string m_path;
  std::string m_pcapngPath;
};

const ReplayFile& file() {
  static const ReplayFile Recorded;
  return Recorded;
}

void ignorePcap(u_char* count, const pcap_pkthdr*, const u_char*) {
  ++*reinterpret_cast<int64_t*>(count);
}

int64_t bareRead(const std::string& path) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p = pcap_open_offline(path.c_str(), err);
  if (!p) throw std::runtime_error(err);
  int64_t frames = 0;
  pcap_loop(p, -1, ignorePcap, reinterpret_cast<u_char*>(&frames));
  pcap_close(p);
  return frames;
}

// The program's headless run on the file; the JSON's length, to know it
// printed the table.
size_t headlessReplay(const std::string& path) {
  RecordingPlatform platform;
  CommandLine line;
  line.captureFile = path;
  line.json = true;
  line.gameDir = "/nonexistent-game-folder";
  std::ostringstream out, err;
  if (runHeadless(line, platform, out, err) != 0) throw std::runtime_error(err.str());
  return out.str().size();
}

// The same with --json-lines into `linesPath`: a new file, as a user's
// redirection or a bot's file takes it, or /dev/null, which shows the
// program's own part; the bytes written.
size_t headlessLines(const std::string& path, const std::string& linesPath) {
  RecordingPlatform platform;
  CommandLine line;
  line.captureFile = path;
  line.jsonLines = true;
  line.gameDir = "/nonexistent-game-folder";
  std::ofstream out(linesPath, std::ios::binary | std::ios::trunc);
  std::ostringstream err;
  if (runHeadless(line, platform, out, err) != 0) throw std::runtime_error(err.str());
  const auto written = static_cast<size_t>(out.tellp());
  out.close();
  return written;
}

// CPU time of the whole process: the replay reads on its capture thread
// while the calling one waits.
std::chrono::nanoseconds processTime() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void BM_BarePcapLoop(benchmark::State& state) {
  const std::string& path = file().path();
  for (auto _ : state) benchmark::DoNotOptimize(bareRead(path));
  state.SetItemsProcessed(state.iterations() * ReplayFrames);
}
BENCHMARK(BM_BarePcapLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessReplay(benchmark::State& state) {
  const std::string& path = file().path();
  for (auto _ : state) benchmark::DoNotOptimize(headlessReplay(path));
  state.SetItemsProcessed(state.iterations() * ReplayFrames);
}
BENCHMARK(BM_HeadlessReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn on every iteration, the order alternating, so that they
// meet the same cache and load; ratio is the replay's time over the bare
// read's, in wall time and in process CPU time. `after` runs after each
// replay, untimed.
template <typename Replay, typename After = void (*)()>
void replayOverBare(
    benchmark::State& state, const std::string& path, Replay replay, After after = [] {}) {
  using Wall = std::chrono::steady_clock;
  std::chrono::nanoseconds bareCpu{}, replayCpu{};
  Wall::duration bareWall{}, replayWall{};
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool bare = (turn + state.iterations()) % 2 == 0;
      const auto cpu = processTime();
      const auto wall = Wall::now();
      if (bare) {
        if (bareRead(path) != ReplayFrames) state.SkipWithError("frames were lost");
        bareCpu += processTime() - cpu;
        bareWall += Wall::now() - wall;
      } else {
        benchmark::DoNotOptimize(replay());
        replayCpu += processTime() - cpu;
        replayWall += Wall::now() - wall;
        after();
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  auto ms = [n](auto d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
  state.counters["bare_ms"] = ms(bareWall);
  state.counters["replay_ms"] = ms(replayWall);
  state.counters["ratio_wall"] = ms(replayWall) / ms(bareWall);
  state.counters["ratio_cpu"] = ms(replayCpu) / ms(bareCpu);
  state.counters["ns_per_reply_over_bare"] =
      (ms(replayWall) - ms(bareWall)) * 1e6 / (ReplayFrames / 10.0);
}

// --json; argument 1 replays the pcapng file beside a bare pcap_loop over
// that file.
void BM_HeadlessReplayOverBarePcapLoop(benchmark::State& state) {
  const std::string& path = file().path(state.range(0) != 0);
  replayOverBare(state, path, [&] { return headlessReplay(path); });
}
BENCHMARK(BM_HeadlessReplayOverBarePcapLoop)
    ->ArgName("pcapng")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// --json-lines of the classic file into a file (argument 0) or into
// /dev/null (1).
void BM_JsonLinesOverBarePcapLoop(benchmark::State& state) {
  const bool devNull = state.range(0) != 0;
  state.SetLabel(devNull ? "into /dev/null" : "into a file");
  const std::string& path = file().path(false);
  const std::string linesPath = devNull ? "/dev/null" : path + ".jsonl";
  // The lines' file is removed after each replay, outside its time: letting
  // go of some 110 MB in the page cache costs the kernel about 10 ms, which
  // is neither the program's work nor a user's, and the next replay then
  // writes a new file as a redirection does.
  replayOverBare(
      state, path, [&] { return headlessLines(path, linesPath); },
      [&] {
        if (!devNull) std::filesystem::remove(linesPath);
      });
}
BENCHMARK(BM_JsonLinesOverBarePcapLoop)
    ->ArgName("devnull")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
