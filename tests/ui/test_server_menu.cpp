// The server menu of the list: which band was hit, what the menu shows, and
// the selection it keeps.
#include <QMenu>

#include "MenuFixture.h"
#include "servers/Records.h"

namespace {

class ServerMenuTest : public MainWindowFixture {
 protected:
  const uint32_t addressA = addressOf({10, 0, 0, 1});
  const uint32_t addressB = addressOf({192, 168, 1, 20});

  QAction* serverNameAction() { return child<QAction>(mainWindow.get(), "serverNameAction"); }
  QAction* serverAddressAction() { return child<QAction>(mainWindow.get(), "serverAddressAction"); }
};

TEST_F(ServerMenuTest, BandsOf80And88PixelsMapBackToTheirServers) {
  publish(makeServer(addressA, "Caf\xE9 Kabuto", 3));
  publish(makeServer(addressB, "Second", 4));
  redraw();
  const ServerRef first = current(addressA), second = current(addressB);
  ASSERT_EQ(bandOf(first), std::make_pair(0, 80));
  ASSERT_EQ(bandOf(second), std::make_pair(80, 88));

  struct Case {
    int y;
    ServerRef expected;
  };
  for (const Case& c :
       {Case{0, first}, Case{79, first}, Case{80, second}, Case{167, second}, Case{168, nullptr}}) {
    SCOPED_TRACE(c.y);
    const ServerRef before = list().selectedServer();
    const bool shown = rightClick(5, c.y);
    EXPECT_EQ(shown, c.expected != nullptr);
    // A miss keeps the selection as it was.
    EXPECT_EQ(list().selectedServer(), c.expected ? c.expected : before);
    if (!c.expected) continue;
    EXPECT_EQ(serverAddressAction()->text().toStdString(), addressToText(c.expected->address));
  }
  rightClick(5, 0);
  EXPECT_EQ(serverNameAction()->text(), QString::fromUtf8("Caf\u00E9 Kabuto"));
  rightClick(5, 80);
  EXPECT_EQ(serverAddressAction()->text(), "192.168.1.20");
}

TEST_F(ServerMenuTest, OnlyTheVerticalPositionCounts) {
  publish(makeServer(addressA, "First"));
  publish(makeServer(addressB, "Second"));
  redraw();
  for (int x : {5, 700}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(rightClick(x, 100));
    EXPECT_EQ(list().selectedServer(), current(addressB));
  }
}

TEST_F(ServerMenuTest, AServerFilteredOutIsNeverHitWhereItWasDrawnBefore) {
  ServerRef closed = makeServer(addressA, "Closed");
  closed->openPlaying = false;
  publish(closed);
  publish(makeServer(addressB, "Open"));
  viewButton("allViewButton")->setChecked(true);  // both drawn, the closed one on top
  redraw();
  ASSERT_EQ(bandOf(current(addressA)), std::make_pair(0, 80));
  ASSERT_EQ(bandOf(current(addressB)), std::make_pair(80, 80));

  viewButton("openViewButton")->setChecked(true);  // the closed server drops out
  redraw();
  ASSERT_EQ(bandOf(current(addressA)), std::make_pair(-1, 0));
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_EQ(list().selectedServer(), current(addressB));
  EXPECT_FALSE(rightClick(5, 85));
}

TEST_F(ServerMenuTest, TheHelpPageOpensNoMenuButStillEnablesTheItems) {
  publish(makeServer(addressA, "First"));
  redraw();
  viewButton("helpButton")->setChecked(true);
  redraw();
  joinAction()->setEnabled(false);
  watchAction()->setEnabled(false);
  EXPECT_FALSE(rightClick(5, 5));
  EXPECT_FALSE(list().selectedServer());
  EXPECT_TRUE(joinAction()->isEnabled());
  EXPECT_TRUE(watchAction()->isEnabled());
}

TEST_F(ServerMenuTest, TheSelectionKeepsTheRecordItWasOpenedOnUntilTheNextHit) {
  ServerRef full = makeServer(addressA, "Busy", 3);
  full->maxPlayers = 3;
  publish(full);
  viewButton("allViewButton")->setChecked(true);  // a full server is listed as closed
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  const std::weak_ptr<ServerReply> opened = full;
  full.reset();

  // A newer reply replaces the table's entry, not the selection.
  publish(makeServer(addressA, "Busy", 1));
  ASSERT_FALSE(opened.expired());
  EXPECT_EQ(list().selectedServer(), opened.lock());
  EXPECT_NE(list().selectedServer(), current(addressA));

  // Joining judges the server as it was when the menu opened.
  joinAction()->trigger();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text.rfind("This game is full.\n", 0), 0u);
  ASSERT_EQ(platform.starts.size(), 1u);
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.1");

  // A miss keeps the selection; the next hit lets the old record go.
  redraw();
  EXPECT_FALSE(rightClick(5, 500));
  EXPECT_FALSE(opened.expired());
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_TRUE(opened.expired());
}

TEST_F(ServerMenuTest, TheWatchMarkFollowsTheWatchList) {
  publish(makeServer(addressA, "First"));
  publish(makeServer(addressB, "Second"));
  bar().addWatch(addressB);
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_FALSE(watchAction()->isChecked());
  ASSERT_TRUE(rightClick(5, 85));
  EXPECT_TRUE(watchAction()->isChecked());
}

TEST_F(ServerMenuTest, HoldsItsItemsInOrder) {
  const QStringList items = {"placeholder for game name",
                             "placeholder for game IP",
                             "Join this game",
                             "",
                             "Watch this game",
                             "History...",
                             "",
                             "Copy address",
                             "Refresh this server",
                             "",
                             "Join address..."};
  const QList<QAction*> actions = list().serverMenu()->actions();
  ASSERT_EQ(actions.size(), items.size());
  for (int i = 0; i < items.size(); ++i) EXPECT_EQ(actions[i]->text(), items[i]);
  EXPECT_FALSE(serverNameAction()->isEnabled());
  EXPECT_FALSE(serverAddressAction()->isEnabled());
  EXPECT_TRUE(actions[3]->isSeparator());
  EXPECT_TRUE(actions[6]->isSeparator());
  EXPECT_TRUE(actions[9]->isSeparator());
  EXPECT_TRUE(watchAction()->isCheckable());
}

// Over a player line the list's tooltip says what the figures in brackets
// are; elsewhere there is none.
TEST_F(ServerMenuTest, ATooltipOverAPlayerLineExplainsItsFigures) {
  const ServerRef server = makeServer(addressOf({10, 0, 0, 5}), "Figures", 2);
  server->players[1]->frags = 3;
  server->players[1]->deaths = 1;
  server->players[0]->frags = 0;
  server->players[0]->deaths = 2;
  server->players[0]->ping = 45;
  publish(server);
  redraw();
  const auto [top, height] = bandOf(current(server->address));
  ASSERT_GE(top, 0);
  EXPECT_EQ(list().playerTip({310, top + 32 + 14 + 3}).toStdString(),
            "(frags/deaths)\nplayer1: 3 frags, 1 death");
  EXPECT_TRUE(list().playerTip({100, top + 40}).isEmpty()) << "the server's icons";
  EXPECT_TRUE(list().playerTip({310, top + 5}).isEmpty()) << "the title";
  mainWindow->setDisplayOptions({true, true, true, true, false});
  redraw();
  EXPECT_EQ(list().playerTip({310, top + 32 + 3}).toStdString(),
            "(frags/deaths/ping)\nplayer0: 0 frags, 2 deaths, ping 45 ms");
}

}  // namespace
