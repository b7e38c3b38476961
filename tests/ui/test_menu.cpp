// The list's right-click: which band was hit, what the menu shows, and the
// selection it keeps.
#include <QVariant>

#include "MenuFixture.h"
#include "servers/Records.h"

namespace {

class MenuTest : public MainWindowFixture {
 protected:
  const uint32_t A = addressOf({10, 0, 0, 1});
  const uint32_t B = addressOf({192, 168, 1, 20});
};

TEST_F(MenuTest, BandsOf80And88PixelsMapBackToTheirServers) {
  publish(makeServer(A, "Caf\xE9 Kabuto", 3));
  publish(makeServer(B, "Second", 4));
  redraw();
  const ServerRef first = current(A), second = current(B);
  ASSERT_EQ(bandOf(first), std::make_pair(0, 80));
  ASSERT_EQ(bandOf(second), std::make_pair(80, 88));

  struct Case {
    int y;
    ServerRef expected;
  };
  for (const Case& c : {Case{0, first}, Case{79, first}, Case{80, second}, Case{167, second},
                         Case{168, nullptr}}) {
    SCOPED_TRACE(c.y);
    Form->SelectedServer.reset();
    const bool shown = rightClick(5, c.y);
    EXPECT_EQ(shown, c.expected != nullptr);
    EXPECT_EQ(Form->SelectedServer, c.expected);
    if (!c.expected) continue;
    EXPECT_EQ(Form->SelectedAddress, c.expected->Address);
    EXPECT_EQ(Form->N1->data().toUInt(), c.expected->Address);
    EXPECT_EQ(Form->placeholderforgamename1->text().toStdString(), IPToText(c.expected->Address));
  }
  rightClick(5, 0);
  EXPECT_EQ(Form->N1->text(), QString::fromUtf8("Caf\u00E9 Kabuto"));
  rightClick(5, 80);
  EXPECT_EQ(Form->placeholderforgamename1->text(), "192.168.1.20");
}

TEST_F(MenuTest, OnlyTheVerticalPositionCounts) {
  publish(makeServer(A, "First"));
  publish(makeServer(B, "Second"));
  redraw();
  for (int x : {5, 700}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(rightClick(x, 100));
    EXPECT_EQ(Form->SelectedServer, current(B));
  }
}

TEST_F(MenuTest, AServerFilteredOutIsNeverHitThroughItsStaleBand) {
  ServerRef closed = makeServer(A, "Closed");
  closed->OpenPlaying = false;
  publish(closed);
  publish(makeServer(B, "Open"));
  Form->SpeedButton11->setChecked(true);  // "All": both drawn, the closed one on top
  redraw();
  ASSERT_EQ(bandOf(current(A)), std::make_pair(0, 80));
  ASSERT_EQ(bandOf(current(B)), std::make_pair(80, 80));

  Form->SpeedButton8->setChecked(true);  // "Open": the closed server drops out
  redraw();
  ASSERT_EQ(bandOf(current(A)), std::make_pair(-1, 0));
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_EQ(Form->SelectedServer, current(B));
  EXPECT_FALSE(rightClick(5, 85));
}

TEST_F(MenuTest, HelpPageOpensNoMenuButStillEnablesTheItems) {
  publish(makeServer(A, "First"));
  redraw();
  Form->SpeedButton12->setChecked(true);
  redraw();
  Form->Jointhisgame1->setEnabled(false);
  Form->Watchthisgame1->setEnabled(false);
  EXPECT_FALSE(rightClick(5, 5));
  EXPECT_FALSE(Form->SelectedServer);
  EXPECT_TRUE(Form->Jointhisgame1->isEnabled());
  EXPECT_TRUE(Form->Watchthisgame1->isEnabled());
}

TEST_F(MenuTest, SelectionKeepsTheRecordItWasOpenedOnUntilTheNextHit) {
  ServerRef full = makeServer(A, "Busy", 3);
  full->MaxPlayers = 3;
  publish(full);
  Form->SpeedButton11->setChecked(true);  // a full server is listed as closed
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  const std::weak_ptr<ServerReply> opened = full;
  full.reset();

  // A newer reply replaces the table's entry, not the selection.
  publish(makeServer(A, "Busy", 1));
  ASSERT_FALSE(opened.expired());
  EXPECT_EQ(Form->SelectedServer, opened.lock());
  EXPECT_NE(Form->SelectedServer, current(A));

  // Joining judges the server as it was when the menu opened.
  Form->Jointhisgame1->trigger();
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text.rfind("This game is full.\r", 0), 0u);
  ASSERT_EQ(Platform.Starts.size(), 1u);
  EXPECT_EQ(Platform.Starts[0].Parameters, "-join 10.0.0.1");

  // A miss keeps the selection; the next hit lets the old record go.
  redraw();
  EXPECT_FALSE(rightClick(5, 500));
  EXPECT_FALSE(opened.expired());
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_TRUE(opened.expired());
}

TEST_F(MenuTest, CheckMarkFollowsTheWatchList) {
  publish(makeServer(A, "First"));
  publish(makeServer(B, "Second"));
  Form->addWatch(B);
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_FALSE(Form->Watchthisgame1->isChecked());
  ASSERT_TRUE(rightClick(5, 85));
  EXPECT_TRUE(Form->Watchthisgame1->isChecked());
}

}  // namespace
