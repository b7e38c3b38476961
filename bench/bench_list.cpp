// One redraw of the server list as the window does it: a snapshot of what is
// shown, taken under the table's lock, and the part in view (763 x 460, the
// designed viewport) drawn from it. The whole picture, which the window no
// longer draws, is measured too for comparison.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "ui/ServerListView.h"
#include "view/ListDrawing.h"

namespace {

// Busy servers: 16 players in two teams, limits set, a user map in the title;
// with `someDedicated`, every other one is a dedicated server, its first
// player entry the host (as the table recognises one).
void fillTable(ServerTable& table, int servers, bool someDedicated = false) {
  for (int i = 0; i < servers; ++i) {
    auto server = std::make_shared<ServerReply>();
    server->address = 0x0A000000u | static_cast<uint32_t>(i);
    server->gameName = "giants";
    server->gameVer = "1.400";
    server->openPlaying = true;
    server->hostName = "Benchmark server " + std::to_string(i);
    server->mapName = i % 2 ? "WN_mvm_Marrow4 - Emerald Island" : "WNM_3WAY_L2";
    server->gameType = "Capture the Smartie";
    server->numPlayers = 16;
    server->maxPlayers = 20;
    server->timeLimit = 30;
    server->hostPort = 19711 + i % 3;
    for (int p = 0; p < 16; ++p) {
      auto player = std::make_unique<PlayerSlot>();
      player->name = "Player number " + std::to_string(p);
      player->team = i % 2 ? (p % 2 ? "Blue" : "Red") : (p % 2 ? "Mecc" : "Reaper");
      player->frags = p * 3;
      player->deaths = p;
      player->ping = 40 + p;
      server->players.push_back(std::move(player));
    }
    if (someDedicated && i % 2 == 1) {
      server->players[0]->name = "[Server]";
      server->numPlayers = 15;
    }
    server->received = server->created;
    table.publish(server);
  }
}

constexpr int ViewWidth = 763;
constexpr int ViewHeight = 460;

ShownList allStates() {
  ShownList view;
  view.showClosed = view.showOutdated = true;
  return view;
}

// Snapshot and the part in view, scrolled to the middle of the list.
void redraw(benchmark::State& state, const ServerTable& table, const ShownList& view) {
  const DisplayOptions options;
  QImage picture;
  const DateTime now = currentDateTime();
  int height = 0;
  long long worstLock = 0;
  for (auto _ : state) {
    const ListSnapshot snapshot =
        snapshotList(table, {view, Language::English, AddonFlags(), options, now});
    height = snapshot.height;
    drawListPart(picture, snapshot, std::max(0, height / 2 - ViewHeight / 2),
                 QSize(ViewWidth, ViewHeight));
    benchmark::DoNotOptimize(picture.constBits());
    worstLock = std::max(worstLock, snapshot.lockHeldNs);
  }
  state.counters["worst_lock_us"] = worstLock / 1000.0;
  state.counters["list_height"] = height;
  state.counters["picture_bytes"] = static_cast<double>(picture.sizeInBytes());
  state.counters["picture_per_view_pixels"] =
      double(picture.width()) * picture.height() / (double(ViewWidth) * ViewHeight);
}

void BM_ViewportRedraw(benchmark::State& state) {
  ServerTable table;
  fillTable(table, static_cast<int>(state.range(0)));
  redraw(state, table, allStates());
  state.counters["servers"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ViewportRedraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same with a search active and the list sorted by name: 0, a player
// every server has (each band shows him marked); 1, a text nothing holds,
// so that every name, map and player is looked through.
void BM_ViewportRedrawSearching(benchmark::State& state) {
  ServerTable table;
  fillTable(table, 1000);
  ShownList view = allStates();
  view.filter.sort = ListSort::Name;
  view.filter.search = state.range(0) == 0 ? "number 15" : "kabuto";
  redraw(state, table, view);
  state.counters["servers"] = 1000;
}
BENCHMARK(BM_ViewportRedrawSearching)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A watch view of a long history: the records repeat (the drawing cost does
// not depend on their being distinct), so the history is all the memory.
// With `watches`, as many watches of the first servers, each as long.
void fillHistory(ServerTable& table, int kept, bool someDedicated = false, int watches = 1) {
  fillTable(table, 100, someDedicated);
  const auto guard = table.lock();
  for (int w = 0; w < watches; ++w) {
    Watch watch{table.servers()[static_cast<size_t>(w)]->address, {}};
    // The same records over and over: counted as distinct they would pass
    // a history's bound.
    watch.history.setMaxBytes(SIZE_MAX);
    for (int i = 0; i < kept; ++i) watch.history.add(table.servers()[i % 100]);
    table.watches().push_back(std::move(watch));
  }
}

// A first look at a watch history: the whole of it classified and laid out.
// The window takes one only when a watch starts (with an empty history); it
// keeps the snapshots of the histories not on screen up to date, and brings
// the one on screen up to date in place when an input changes (below).
void BM_WatchViewShown(benchmark::State& state) {
  ServerTable table;
  fillHistory(table, static_cast<int>(state.range(0)));
  ShownList view;
  {
    const auto guard = table.lock();
    view.watchAddress = table.watches()[0].address;
  }
  redraw(state, table, view);
  state.counters["kept_replies"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WatchViewShown)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The watch view on screen, redrawn for each new reply of its server, as the
// window does: the snapshot is refreshed with what was added, then the part
// in view drawn.
void BM_WatchViewRedraw(benchmark::State& state) {
  ServerTable table;
  fillHistory(table, static_cast<int>(state.range(0)));
  ShownList view;
  ServerRef reply;
  {
    const auto guard = table.lock();
    view.watchAddress = table.watches()[0].address;
    reply = table.servers()[1];
  }
  const DateTime now = currentDateTime();
  ListSnapshot snapshot = snapshotList(table, {view, Language::English, AddonFlags(), {}, now});
  QImage picture;
  long long worstLock = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      const auto guard = table.lock();
      table.watches()[0].history.add(reply);
    }
    state.ResumeTiming();
    refreshSnapshot(snapshot, table, {view, Language::English, AddonFlags(), {}, now});
    worstLock = std::max(worstLock, snapshot.lockHeldNs);
    drawListPart(picture, snapshot, std::max(0, snapshot.height / 2 - ViewHeight / 2),
                 QSize(ViewWidth, ViewHeight));
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["kept_replies"] = static_cast<double>(state.range(0));
  state.counters["worst_lock_us"] = worstLock / 1000.0;
}
BENCHMARK(BM_WatchViewRedraw)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The watch view on screen redrawn after the language, an option or the
// add-ons changed, as the window does: its snapshot is brought up to date
// with the new inputs, then the part in view drawn. Each iteration flips the
// input between two values. Half the servers are dedicated, so that leaving
// their host out changes the height of half the bands.
void BM_WatchViewRetaken(benchmark::State& state) {
  ServerTable table;
  fillHistory(table, static_cast<int>(state.range(1)), true);
  ShownList view;
  {
    const auto guard = table.lock();
    view.watchAddress = table.watches()[0].address;
  }
  const DateTime now = currentDateTime();
  Language language = Language::English;
  AddonFlags addons;
  DisplayOptions options;
  ListSnapshot snapshot = snapshotList(table, {view, language, addons, options, now});
  QImage picture;
  const int change = static_cast<int>(state.range(0));
  for (auto _ : state) {
    switch (change) {
      case 0:
        language = language == Language::English ? Language::French : Language::English;
        break;
      case 1:
        options.showPing = !options.showPing;
        break;
      case 2:
        options.hideHostOnDedicated = !options.hideHostOnDedicated;
        break;
      default:
        addons.hasGmm = !addons.hasGmm;
        break;
    }
    refreshSnapshot(snapshot, table, {view, language, addons, options, now});
    drawListPart(picture, snapshot, std::max(0, snapshot.height / 2 - ViewHeight / 2),
                 QSize(ViewWidth, ViewHeight));
    benchmark::DoNotOptimize(picture.constBits());
  }
  static const char* const Changes[] = {"language", "ping column", "host left out", "add-ons"};
  state.SetLabel(Changes[std::min(change, 3)]);
  state.counters["kept_replies"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_WatchViewRetaken)
    ->ArgsProduct({{0, 1, 2, 3}, {100000}})
    ->Unit(benchmark::kMillisecond);

// The list view of the window with four watches of 100,000 kept replies,
// one on screen, redrawn after whether a dedicated host is left out or the
// add-ons changed: the one on screen is brought up to date, the three kept
// ones wait until they are shown.
void BM_ListViewChangeWithKeptWatches(benchmark::State& state) {
  ServerTable table;
  constexpr int Watches = 4;
  fillHistory(table, 100000, true, Watches);
  ShownList view;
  {
    const auto guard = table.lock();
    view.watchAddress = table.watches()[0].address;
  }
  ServerListView list(table);
  list.resize(ViewWidth, ViewHeight);
  const DateTime now = currentDateTime();
  AddonFlags addons;
  DisplayOptions options;
  list.redraw({view, Language::English, addons, options, now});
  const bool hostChanges = state.range(0) == 0;
  for (auto _ : state) {
    if (hostChanges)
      options.hideHostOnDedicated = !options.hideHostOnDedicated;
    else
      addons.hasGmm = !addons.hasGmm;
    list.redraw({view, Language::English, addons, options, now});
    benchmark::DoNotOptimize(list.picture().constBits());
  }
  state.SetLabel(hostChanges ? "host left out" : "add-ons");
  state.counters["watches"] = Watches;
}
BENCHMARK(BM_ListViewChangeWithKeptWatches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Spoofed replies with 1,024 player slots each: bands 14,368 pixels high.
void BM_SpoofedRepliesRedraw(benchmark::State& state) {
  ServerTable table;
  fillTable(table, 50);
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    auto server = std::make_shared<ServerReply>();
    server->address = 0x0B000000u | static_cast<uint32_t>(i);
    server->gameName = "giants";
    server->gameVer = "1.400";
    server->hostName = "Spoof " + std::to_string(i);
    for (int p = 0; p < 1024; ++p) {
      auto player = std::make_unique<PlayerSlot>();
      player->name = "Spoofed player " + std::to_string(p);
      server->players.push_back(std::move(player));
    }
    table.publish(server);
  }
  redraw(state, table, allStates());
}
BENCHMARK(BM_SpoofedRepliesRedraw)->Arg(50)->Unit(benchmark::kMillisecond);

// A whole snapshot, and how long it held the table's lock (the copy of the
// references) at worst.
void BM_SnapshotUnderLock(benchmark::State& state) {
  ServerTable table;
  ShownList view = allStates();
  if (state.range(0) == 0) {
    fillTable(table, 1000);
  } else {
    fillHistory(table, static_cast<int>(state.range(0)));
    const auto guard = table.lock();
    view.watchAddress = table.watches()[0].address;
  }
  const DateTime now = currentDateTime();
  long long worst = 0;
  for (auto _ : state) {
    const ListSnapshot snapshot =
        snapshotList(table, {view, Language::English, AddonFlags(), {}, now});
    worst = std::max(worst, snapshot.lockHeldNs);
    benchmark::DoNotOptimize(snapshot.height);
  }
  state.counters["worst_lock_us"] = worst / 1000.0;
  state.SetLabel(state.range(0) == 0 ? "1,000 servers" : "watch history");
}
BENCHMARK(BM_SnapshotUnderLock)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole picture, as the window drew it before: memory grows with the list.
void BM_WholePicture(benchmark::State& state) {
  ServerTable table;
  fillTable(table, static_cast<int>(state.range(0)));
  QImage picture;
  const DateTime now = currentDateTime();
  for (auto _ : state) {
    drawServerList(picture, table, {allStates(), Language::English, AddonFlags(), {}, now}, 763);
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["picture_bytes"] = static_cast<double>(picture.sizeInBytes());
}
BENCHMARK(BM_WholePicture)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);  // fonts and the list view need it
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
