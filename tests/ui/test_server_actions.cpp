// The server menu's other items: the address copied, the history of a
// watched server, one server asked again, and "Join address...".
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

#include "MenuFixture.h"
#include "ui/HistoryWindow.h"
#include "ui/ListAccessible.h"
#include "ui/ServerActions.h"

namespace {

class ServerActionsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    actions().asker = [this](ServerKey key) { asked.push_back(key); };
    // An empty typed stands for a dialog that was cancelled.
    actions().addressAsker = [this]() -> std::optional<QString> {
      ++addressDialogs;
      return typed;
    };
    publish(makeServer(addressA, "First"));
    // B is full, two players of two, and answers on query port 8912, so its key differs from its
    // address with the default port.
    ServerRef full = makeServer(addressB, "Busy", 2);
    full->maxPlayers = 2;
    full->queryPort = 8912;
    publish(full);
    // A full server is listed as closed, so B has a band only in the "All" view. A band here is 80
    // pixels high: y 5 hits A and y 85 hits B.
    viewButton("allViewButton")->setChecked(true);
    redraw();
  }

  ServerActions& actions() { return *mainWindow->serverActions(); }

  const uint32_t addressA = addressOf({10, 0, 0, 1});
  const uint32_t addressB = addressOf({10, 0, 0, 2});
  std::vector<ServerKey> asked;
  std::optional<QString> typed;
  int addressDialogs = 0;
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
  bar().addWatch(addressA);
  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_TRUE(list().historyAction()->isEnabled());
  list().historyAction()->trigger();
  ASSERT_NE(mainWindow->historyWindow(addressA), nullptr);
  EXPECT_TRUE(mainWindow->historyWindow(addressA)->isVisible());
}

TEST_F(ServerActionsTest, AReplayAsksNobodySoRefreshIsOff) {
  // The fixture's window replays a capture file.
  ASSERT_TRUE(rightClick(5, 5));
  EXPECT_FALSE(list().refreshAction()->isEnabled());
  // The item follows the setting at once; the menu is not opened again in between.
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
    // Emptied for each case, so that the counts below are those of one join.
    platform.boxes.clear();
    platform.starts.clear();
    actions().joinAddress(QString::fromLatin1(c.typed));
    ASSERT_EQ(platform.boxes.size(), c.boxes);
    if (c.boxes) {
      // rfind from position 0 finds the text only at the very start, so this checks how the
      // message begins.
      EXPECT_EQ(platform.boxes[0].text.rfind(c.boxStart, 0), 0u) << platform.boxes[0].text;
    }
    EXPECT_EQ(platform.starts.size(), c.starts);
  }
  EXPECT_TRUE(asked.empty());  // a replay asks nobody
}

TEST_F(ServerActionsTest, AnAddressNotHeardYetIsAskedAndJoinedWhenItAnswers) {
  actions().setMayAsk(true);
  const uint32_t addressC = addressOf({10, 0, 0, 3});
  actions().joinAddress("10.0.0.3");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], ServerKey(addressC));
  EXPECT_TRUE(platform.boxes.empty());
  // The test makes the look for an answer itself instead of waiting for it; without a reply in the
  // table the join stays held.
  actions().lookForPendingAnswer();
  EXPECT_TRUE(platform.starts.empty());  // no answer yet

  publish(makeServer(addressC, "Late"));
  actions().lookForPendingAnswer();
  ASSERT_EQ(platform.starts.size(), 1u);
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.3");
  EXPECT_FALSE(actions().pendingJoin());
}

// A server asked that did not answer has a band of its own in "All": the
// keyboard reaches it, a screen reader hears that it did not answer, its
// address can be copied, and a join asks it first.
TEST_F(ServerActionsTest, ASilentServersBandIsReachedCopiedAndAskedBeforeAJoin) {
  actions().setMayAsk(true);
  const ServerKey silent(addressOf({10, 0, 0, 9}), 8913);
  mainWindow->serverTable().noteSilent({{silent, "quiet.example:8913"}}, FixedNow);
  redraw();
  ASSERT_EQ(list().layout().size(), 3u);
  const size_t row = 2;
  ASSERT_TRUE(list().snapshot().isSilent(row));
  // The first 40 characters end with the word "last"; what follows it is not compared.
  EXPECT_EQ(bandAccessibleName(list().snapshot(), row).left(40),
            "quiet.example:8913, did not answer, last")
      << "the name says it did not answer";

  // The event goes straight to the list, so the window needs no keyboard focus.
  const auto key = [this](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(&list(), &down);
  };
  key(Qt::Key_End);
  EXPECT_EQ(list().currentRow(), 2);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "10.0.0.9:8913");
  ASSERT_TRUE(rightClick(5, list().layout()[row].top + 5));
  EXPECT_TRUE(list().selectedIsSilent());
  // Emptied first, or the text left by Ctrl+C would pass for the menu's copy.
  QApplication::clipboard()->clear();
  list().copyAddressAction()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "10.0.0.9:8913");

  // Enter joins nothing blind: the server is asked, and joined once it answers.
  key(Qt::Key_Return);
  EXPECT_TRUE(platform.starts.empty());
  EXPECT_TRUE(platform.boxes.empty());
  ASSERT_EQ(asked, std::vector<ServerKey>{silent});
  ASSERT_EQ(actions().pendingJoin(), silent);
  ServerRef back = makeServer(silent.address, "Back");
  // The reply must carry the port that was asked as well as the address, or it would not match the
  // held join.
  back->queryPort = silent.port;
  publish(back);
  actions().lookForPendingAnswer();
  ASSERT_EQ(platform.starts.size(), 1u);
  // The query port serves for asking; the game is started with the address alone.
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.9");
  redraw();
  EXPECT_EQ(list().snapshot().silentBands, 0u) << "a normal band now";
}

TEST_F(ServerActionsTest, JoinAddressIsInTheMenuAndOnCtrlJ) {
  typed = "10.0.0.1";
  ASSERT_TRUE(rightClick(5, 5));
  list().joinAddressAction()->trigger();
  EXPECT_EQ(addressDialogs, 1);
  EXPECT_EQ(actions().joinAddressShortcut()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
  // A shortcut works in the window only if its action has been added to a widget there.
  EXPECT_TRUE(mainWindow->actions().contains(actions().joinAddressShortcut()));
  actions().joinAddressShortcut()->trigger();
  EXPECT_EQ(addressDialogs, 2);
  EXPECT_EQ(platform.starts.size(), 2u);
  // Cancelled: nothing.
  typed.reset();
  // The dialog opens a third time, but without an address there is no start beyond the two already
  // counted.
  actions().joinAddressShortcut()->trigger();
  EXPECT_EQ(platform.starts.size(), 2u);
}

}  // namespace
