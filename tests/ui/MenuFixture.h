#pragma once
// A main window on a stand-in game folder, with a recording platform, a
// fixed clock and a server menu that records where it would open.
#include <gtest/gtest.h>

#include <QAction>
#include <QPoint>
#include <QToolButton>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "servers/Clock.h"
#include "servers/ServerTable.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"

// An address from its four bytes in frame order.
inline uint32_t addressOf(std::array<uint8_t, 4> bytes) {
  uint32_t address;
  std::memcpy(&address, bytes.data(), sizeof address);
  return address;
}

// An open, joinable server record with `players` players in one column.
inline ServerRef makeServer(uint32_t address, const std::string& hostName, int players = 1) {
  auto server = std::make_shared<ServerReply>();
  server->address = address;
  server->gameName = "giants";
  server->gameVer = "1.400";
  server->hostName = hostName;
  server->openPlaying = true;
  server->numPlayers = players;
  server->maxPlayers = 16;
  server->mapName = "Three Way Island I";
  for (int i = 0; i < players; ++i) {
    auto player = std::make_unique<PlayerSlot>();
    player->name = "player" + std::to_string(i);
    server->players.push_back(std::move(player));
  }
  return server;
}

class MainWindowFixture : public ::testing::Test {
 protected:
  static constexpr DateTime FixedNow = 45000.5;

  void SetUp() override {
    testApp();
    setClock([] { return FixedNow; });
    StartOptions options;
    options.gameDirOverride = game.dir();
    // A capture file that is not there: capture fails to start the same way
    // on every machine, with or without capture rights.
    options.captureFile = (game.path / "no-such-capture.pcap").string();
    mainWindow = std::make_unique<MainWindow>(platform, options);
    // The places these tests check are those of the smallest window.
    mainWindow->resize(mainWindow->minimumSize());
    mainWindow->listView()->popupMenuAt = [this](const QPoint& at) { popupsAt.push_back(at); };
    mainWindow->alertShown = [this](const Alert& alert) { alerts.push_back(alert); };
    platform.boxes.clear();
  }

  void TearDown() override {
    mainWindow.reset();
    setClock({});
  }

  // Right-clicks the picture at (x, y); true when the menu would open.
  bool rightClick(int x, int y) {
    const size_t before = popupsAt.size();
    mainWindow->listView()->showServerMenu(QPoint(x, y));
    return popupsAt.size() > before;
  }

  // The redraw timer's tick, with a redraw asked for.
  void redraw() {
    mainWindow->requestRedraw();
    mainWindow->redrawIfDirty();
  }

  ServerListView& list() { return *mainWindow->listView(); }
  WatchBar& bar() { return *mainWindow->watchBar(); }
  QAction* joinAction() { return list().joinAction(); }
  QAction* watchAction() { return list().watchAction(); }
  QToolButton* viewButton(const char* name) { return child<QToolButton>(mainWindow.get(), name); }

  void publish(const ServerRef& record) { mainWindow->serverTable().publish(record); }

  ServerRef current(uint32_t address) {
    const auto guard = mainWindow->serverTable().lock();
    return mainWindow->serverTable().find(address);
  }

  // The band the last drawing gave the record: {top, height}, or {-1, 0}.
  std::pair<int, int> bandOf(const ServerRef& server) const {
    for (const ListBand& band : mainWindow->listView()->layout())
      if (band.server == server) return {band.top, band.height};
    return {-1, 0};
  }

  // Watch k's history; nothing else touches the table while a test runs.
  std::vector<ServerRef> history(size_t k) {
    return mainWindow->serverTable().watches().at(k).history.copy();
  }

  FakeGameFolder game;
  RecordingPlatform platform;
  std::unique_ptr<MainWindow> mainWindow;
  std::vector<QPoint> popupsAt;
  std::vector<Alert> alerts;
};
