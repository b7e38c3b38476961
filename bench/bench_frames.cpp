// Frames per second down a captured reply's road (the link parser and the
// datagram step, then the table): frames that are not replies, a typical
// Giants reply published into a table of 100 servers, and the same reply
// while its address is watched.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "capture/LinkParsers.h"
#include "servers/Clock.h"
#include "servers/Decode.h"
#include "servers/ServerTable.h"
#include "tests/common/FrameBuilder.h"

namespace {

constexpr std::array<uint8_t, 4> ReplySource = {10, 0, 0, 50};

// What capture does with each frame it reads, as the window hands the
// datagrams on to the table.
class Road {
 public:
  explicit Road(ServerTable& table) {
    m_step.callback = [](void* to, const CapturedDatagram& d) {
      static_cast<ServerTable*>(to)->handlePayload(d.address, d.port, d.payload);
    };
    m_step.user = &table;
  }
  void arrive(const std::vector<uint8_t>& bytes) {
    CapturedFrame frame;
    frame.bytes = Bytes(bytes.data(), bytes.size());
    ethernetFrame(frame, m_step);
  }

 private:
  DatagramStep m_step;
};

void arrive(ServerTable& table, const std::vector<uint8_t>& bytes) { Road(table).arrive(bytes); }

std::string typicalReply() {
  std::string text =
      "\\gamename\\giants\\gamever\\1.400\\hostname\\Kabuto's Island Arena"
      "\\hostport\\19711\\mapname\\Mecc v. Mecc II (Small)\\gametype\\Team Deathmatch"
      "\\numplayers\\8\\maxplayers\\12\\gamemode\\openplaying\\timelimit\\30"
      "\\fraglimit\\50\\teamfraglimit\\0\\firstbasecomplete\\1";
  const char* names[] = {"Ann", "Bobby", "Cid", "Deedee", "Eve", "Fay", "Gustav", "Hal"};
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    text.append("\\player_").append(n).append("\\").append(names[i]);
    text.append("\\team_").append(n).append(i % 2 ? "\\Green" : "\\Blue");
    text.append("\\frags_").append(n).append("\\").append(std::to_string(3 * i + 1));
    text.append("\\deaths_").append(n).append("\\").append(std::to_string(i));
    text.append("\\ping_").append(n).append("\\").append(std::to_string(40 + 9 * i));
  }
  return text + "\\final\\\\queryid\\42.1";
}

// A table of 100 servers, the reply's address among them, watched or not.
void fillTable(ServerTable& table, bool watched) {
  for (int i = 0; i < 100; ++i) {
    const auto f = makeFrame("\\gamename\\giants\\hostname\\Other",
                             {10, 0, static_cast<uint8_t>(i / 250), static_cast<uint8_t>(i)});
    arrive(table, f);
  }
  if (!watched) return;
  uint32_t address;
  std::memcpy(&address, ReplySource.data(), 4);
  const auto guard = table.lock();
  table.watches() = {{address, {}}};
}

void BM_FramesThatAreNotReplies(benchmark::State& state) {
  ServerTable table;
  std::vector<std::vector<uint8_t>> frames = {
      makeFrame(std::string(60, 'x'), {10, 0, 0, 1}, 8911, 6),      // TCP from the port
      makeFrame(std::string(40, 'd'), {10, 0, 0, 1}, 53),           // DNS
      makeFrame("\\status\\", {10, 0, 0, 1}, 27900),                // master server
      makeFrame(std::string(1400, 'v'), {10, 0, 0, 1}, 5004, 17)};  // bulk UDP
  Road road(table);
  size_t i = 0;
  for (auto _ : state) road.arrive(frames[i++ & 3]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramesThatAreNotReplies);

void BM_GiantsReplyInto100Servers(benchmark::State& state) {
  ServerTable table;
  fillTable(table, false);
  const auto frame = makeFrame(typicalReply(), ReplySource);
  Road road(table);
  for (auto _ : state) road.arrive(frame);
  state.SetItemsProcessed(state.iterations());
  const auto guard = table.lock();
  state.counters["servers"] = static_cast<double>(table.servers().size());
}
BENCHMARK(BM_GiantsReplyInto100Servers);

// What one reply costs before the table: the link parser and datagram step,
// the decoding and the classification through the text table.
void BM_DecodeAndClassifyReply(benchmark::State& state) {
  const auto frame = makeFrame(typicalReply(), ReplySource);
  for (auto _ : state) {
    ServerRef record;
    DatagramStep step;
    step.callback = [](void* to, const CapturedDatagram& d) {
      const DateTime now = currentDateTime();
      auto decoded = std::make_shared<ServerReply>(now);
      decoded->address = d.address;
      decoded->received = now;
      decodeReply(d.payload, *decoded);
      *static_cast<ServerRef*>(to) = std::move(decoded);
    };
    step.user = &record;
    CapturedFrame captured;
    captured.bytes = Bytes(frame.data(), frame.size());
    ethernetFrame(captured, step);
    classifyServer(*record);
    benchmark::DoNotOptimize(record.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndClassifyReply);

// The history keeps every reply; it is emptied every 4096 frames inside the
// timed loop, so that the records' release counts as it does unwatched.
void BM_GiantsReplyWatched(benchmark::State& state) {
  ServerTable table;
  fillTable(table, true);
  const auto frame = makeFrame(typicalReply(), ReplySource);
  Road road(table);
  size_t n = 0;
  for (auto _ : state) {
    road.arrive(frame);
    if ((++n & 4095) == 0) {
      const auto guard = table.lock();
      table.watches()[0].history.clear();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GiantsReplyWatched);

// A flood of forged source addresses: the cost per reply stays flat as the
// count grows, because a reply finds its entry by address and the table
// stops at its bound; so does the heap the table holds (table_bytes, from
// malloc's own count, taken while the last table still stands).
void BM_DistinctAddresses(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  std::vector<std::vector<uint8_t>> frames;
  frames.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    frames.push_back(makeFrame("\\gamename\\giants\\hostname\\Forged",
                               {10, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                                static_cast<uint8_t>(i)}));
  size_t servers = 0;
  double tableBytes = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    ServerTable table;
    Road road(table);
    for (const auto& f : frames) road.arrive(f);
    tableBytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    const auto guard = table.lock();
    servers = table.servers().size();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["servers"] = static_cast<double>(servers);
  state.counters["table_bytes"] = tableBytes;
}
BENCHMARK(BM_DistinctAddresses)
    ->Arg(1000)
    ->Arg(4096)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
