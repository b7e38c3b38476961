// One full redraw of the server list picture for tables of different sizes.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <mutex>
#include <string>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "view/ListDrawing.h"

namespace {

// Busy servers: 16 players in two teams, limits set, a user map in the title.
void fillTable(ServerTable& table, int servers) {
  for (int i = 0; i < servers; ++i) {
    auto server = std::make_shared<ServerReply>();
    server->Address = 0x0A000000u | static_cast<uint32_t>(i);
    server->GameName = "giants";
    server->GameVer = "1.400";
    server->OpenPlaying = true;
    server->HostName = "Benchmark server " + std::to_string(i);
    server->MapName = i % 2 ? "WN_mvm_Marrow4 - Emerald Island" : "WNM_3WAY_L2";
    server->GameType = "Capture the Smartie";
    server->NumPlayers = 16;
    server->MaxPlayers = 20;
    server->TimeLimit = 30;
    server->HostPort = 19711 + i % 3;
    for (int p = 0; p < 16; ++p) {
      auto player = std::make_unique<PlayerSlot>();
      player->Name = "Player number " + std::to_string(p);
      player->Team = i % 2 ? (p % 2 ? "Blue" : "Red") : (p % 2 ? "Mecc" : "Reaper");
      player->Frags = p * 3;
      player->Deaths = p;
      player->Ping = 40 + p;
      server->Players.push_back(std::move(player));
    }
    server->Received = server->Created;
    table.publish(server);
  }
}

void BM_DrawServerList(benchmark::State& state) {
  ServerTable table;
  fillTable(table, static_cast<int>(state.range(0)));
  ShownList view;
  view.showClosed = view.showOutdated = true;
  const DisplayOptions options;
  QImage picture;
  const DateTime now = currentDateTime();
  for (auto _ : state) {
    drawServerList(picture, table, view, LangEnglish, AddonFlags(), options, 793, now);
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["servers"] = static_cast<double>(state.range(0));
  state.counters["picture_bytes"] = static_cast<double>(picture.sizeInBytes());
  state.counters["picture_height"] = picture.height();
}
BENCHMARK(BM_DrawServerList)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);  // fonts need the application object
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
