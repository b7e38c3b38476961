// A player line never runs into the next team's column, whatever the
// figures before the name and however long the name.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "ViewTestSupport.h"
#include "servers/ServerTable.h"
#include "view/ListDrawing.h"

namespace {

constexpr DateTime Moment = 45000.5;

TEST(ListColumns, ALongLineWithEveryFigureStopsBeforeTheNextColumn) {
  ensureGuiApp();
  auto server = std::make_shared<ServerReply>();
  server->address = 1;
  server->gameName = "giants";
  server->gameVer = "1.400";
  server->openPlaying = true;
  server->hostName = "Columns";
  server->numPlayers = 2;
  server->maxPlayers = 16;
  server->created = server->received = Moment;
  for (int team : {1, 2}) {
    server->players.push_back(std::make_unique<PlayerSlot>());
    PlayerSlot& player = *server->players.back();
    player.name = "WWWWWWWWWWWWWWWWWWWWWWWWWW";
    player.teamNo = team;
    player.frags = 1234;
    player.deaths = 567;
    player.ping = 999;
  }
  ServerTable table;
  table.publish(server);
  DisplayOptions everything;
  everything.showPing = everything.showIndex = true;
  QImage picture;
  drawServerList(picture, table, {ShownList(), Language::English, {}, everything, Moment}, 1000);
  ASSERT_FALSE(picture.isNull());
  // The first column runs from x 300, the second from 440: the last pixels
  // before it stay black on the player row.
  EXPECT_TRUE(isBlack(picture, 436, 32, 4, 14));
  // And the first line did get that far: it is cut, not left out.
  EXPECT_FALSE(isBlack(picture, 400, 32, 30, 14));
}

}  // namespace
