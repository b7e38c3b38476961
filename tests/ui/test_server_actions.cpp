// The server menu's other items: the address copied, the history of a
// watched server, one server asked again, and "Join address...".
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>

#include "MenuFixture.h"
#include "ui/HistoryWindow.h"
#include "ui/ServerActions.h"

namespace {

class ServerActionsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    actions().asker = [this](ServerKey key) { Asked.push_back(key); };
    actions().addressAsker = [this]() -> std::optional<QString> {
      ++AddressDialogs;
      return Typed;
    };
    publish(makeServer(A, "First"));
    ServerRef full = makeServer(B, "Busy", 2);
    full->MaxPlayers = 2;
    full->QueryPort = 8912;
    publish(full);
    viewButton("allViewButton")->setChecked(true);
    redraw();
  }

  ServerActions& actions() { return *Window->serverActions(); }

  const uint32_t A = addressOf({10, 0, 0, 1});
  const uint32_t B = addressOf({10, 0, 0, 2});
  std::vector<ServerKey> Asked;
  std::optional<QString> Typed;
  int AddressDialogs = 0;
};

TEST_F(ServerActionsTest, CopyAddressPutsAddressAndPortOnTheClipboard) {
  for (const auto& [y, text] : {std::pair{5, "10.0.0.1:8911"}, std::pair{85, "10.0.0.2:8912"}}) {
    ASSERT_TRUE(rightClick(5, y));
    list().copyAddressAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
  }
}

TEST_F(ServerActionsTest, HistoryOpensTheWindowOfAWatchedServerOnly) {
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_FALSE(list().historyAction()->isEnabled());
  bar().addWatch(A);
  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_TRUE(list().historyAction()->isEnabled());
  list().historyAction()->trigger();
  ASSERT_NE(Window->historyWindow(A), nullptr);
  EXPECT_TRUE(Window->historyWindow(A)->isVisible());
}

TEST_F(ServerActionsTest, AReplayAsksNobodySoRefreshIsOff) {
  // The fixture's window replays a capture file.
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_FALSE(list().refreshAction()->isEnabled());
  actions().setMayAsk(true);
  EXPECT_TRUE(list().refreshAction()->isEnabled());
}

TEST_F(ServerActionsTest, AnAddressTypedJoinsItsServerWithTheListsChecks) {
  struct Case {
    const char* typed;
    size_t boxes;
    const char* boxStart;  // of the first box, if any
    size_t starts;
  };
  // B is full: the warning of a join from the list, answered Yes.
  for (const Case& c :
       {Case{"10.0.0.1", 0, "", 1}, Case{" 10.0.0.2:8912 ", 1, "This game is full.\n", 1},
        Case{"10.0.0.2", 1, "10.0.0.2 has not answered", 0},
        Case{"kabuto", 1, "\"kabuto\" is not a server address.", 0},
        Case{"10.0.0.1:0", 1, "\"10.0.0.1:0\" is not a server address.", 0}}) {
    SCOPED_TRACE(c.typed);
    Platform.Boxes.clear();
    Platform.Starts.clear();
    actions().joinAddress(QString::fromLatin1(c.typed));
    ASSERT_EQ(Platform.Boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(Platform.Boxes[0].Text.rfind(c.boxStart, 0), 0u) << Platform.Boxes[0].Text;
    }
    EXPECT_EQ(Platform.Starts.size(), c.starts);
  }
  EXPECT_TRUE(Asked.empty());  // a replay asks nobody
}

TEST_F(ServerActionsTest, AnAddressNotHeardYetIsAskedAndJoinedWhenItAnswers) {
  actions().setMayAsk(true);
  const uint32_t C = addressOf({10, 0, 0, 3});
  actions().joinAddress("10.0.0.3");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], ServerKey(C));
  EXPECT_TRUE(Platform.Boxes.empty());
  actions().lookForPendingAnswer();
  EXPECT_TRUE(Platform.Starts.empty());  // no answer yet

  publish(makeServer(C, "Late"));
  actions().lookForPendingAnswer();
  ASSERT_EQ(Platform.Starts.size(), 1u);
  EXPECT_EQ(Platform.Starts[0].Parameters, "-join 10.0.0.3");
  EXPECT_FALSE(actions().pendingJoin());
}

TEST_F(ServerActionsTest, JoinAddressIsInTheMenuAndOnCtrlJ) {
  Typed = "10.0.0.1";
  ASSERT_TRUE(rightClick(5, 5));
  list().joinAddressAction()->trigger();
  EXPECT_EQ(AddressDialogs, 1);
  EXPECT_EQ(actions().joinAddressShortcut()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
  EXPECT_TRUE(Window->actions().contains(actions().joinAddressShortcut()));
  actions().joinAddressShortcut()->trigger();
  EXPECT_EQ(AddressDialogs, 2);
  EXPECT_EQ(Platform.Starts.size(), 2u);
  // Cancelled: nothing.
  Typed.reset();
  actions().joinAddressShortcut()->trigger();
  EXPECT_EQ(Platform.Starts.size(), 2u);
}

}  // namespace
