// The watch list: its buttons, its histories and its errors.
#include <QTextDocumentFragment>
#include <QVariant>
#include <stdexcept>

#include "MenuFixture.h"

namespace {

class WatchTest : public MainWindowFixture {
 protected:
  const uint32_t A = addressOf({10, 0, 0, 1});
  const uint32_t B = addressOf({10, 0, 0, 2});
  const uint32_t C = addressOf({10, 0, 0, 3});

  size_t watches() {
    const auto guard = Form->serverTable().lock();
    EXPECT_EQ(WatchButtons.size(), Form->serverTable().watches().size());
    return Form->serverTable().watches().size();
  }

  // Button k stands in slot k, with tag k, and shows the watched address.
  void expectButtonsInOrder(const std::vector<uint32_t>& addresses) {
    ASSERT_EQ(watches(), addresses.size());
    for (size_t k = 0; k < addresses.size(); ++k) {
      SCOPED_TRACE(k);
      const QToolButton* button = WatchButtons[k];
      EXPECT_EQ(Form->serverTable().watches()[k].address, addresses[k]);
      EXPECT_EQ(Form->isWatched(addresses[k]), static_cast<int32_t>(k));
      EXPECT_EQ(button->geometry(), QRect(384 + 88 * static_cast<int>(k), 8, 81, 25));
      EXPECT_EQ(button->property("Tag").toInt(), static_cast<int>(k));
      EXPECT_EQ(button->text().toStdString(), IPToText(addresses[k]));
      EXPECT_EQ(button->parentWidget(), Form->Panel1);
      EXPECT_TRUE(button->isCheckable());
      EXPECT_TRUE(button->isVisibleTo(Form->Panel1));
      EXPECT_EQ(button->group(), Form->Group3);
      EXPECT_EQ(history(k).front()->Address, addresses[k]);
    }
  }
};

// The hint as the user reads it.
QString hintOf(const QToolButton* button) {
  return QTextDocumentFragment::fromHtml(button->toolTip()).toPlainText();
}

TEST_F(WatchTest, AHostNameIsShownAsTextNotAsMarkup) {
  publish(makeServer(A, "<b>Tom & Jerry</b>"));
  Form->addWatch(A);
  EXPECT_EQ(hintOf(WatchButtons[0]), "<b>Tom & Jerry</b>");
}

TEST_F(WatchTest, ButtonsLineUpAndCloseRanksWhenOneGoes) {
  publish(makeServer(A, "Alpha"));
  publish(makeServer(B, "Bravo"));
  publish(makeServer(C, "Charlie"));
  EXPECT_EQ(Form->isWatched(A), -1);
  const ServerRef bravo = current(B), charlie = current(C);

  Form->addWatch(A);
  expectButtonsInOrder({A});
  Form->addWatch(B);
  Form->addWatch(C);
  expectButtonsInOrder({A, B, C});
  EXPECT_EQ(hintOf(WatchButtons[1]), "Bravo");
  EXPECT_EQ(Form->isWatched(addressOf({10, 0, 0, 4})), -1);

  Form->removeWatch(A);
  expectButtonsInOrder({B, C});
  EXPECT_EQ(history(0), std::vector<ServerRef>{bravo});
  EXPECT_EQ(history(1), std::vector<ServerRef>{charlie});
  EXPECT_EQ(hintOf(WatchButtons[0]), "Bravo");
  EXPECT_EQ(Form->isWatched(A), -1);
}

TEST_F(WatchTest, HistoryGrowsWithEachReplyAndItsViewSelectsSnapshots) {
  publish(makeServer(A, "Host at first"));
  Form->addWatch(A);
  publish(makeServer(A, "Host renamed"));
  publish(makeServer(B, "Someone else"));
  publish(makeServer(A, "Host renamed", 4));
  ASSERT_EQ(history(0).size(), 3u);
  EXPECT_EQ(history(0).back(), current(A));  // the very record, not a copy
  EXPECT_EQ(history(0).front()->HostName, "Host at first");
  // The hint keeps the name from when the watch began.
  EXPECT_EQ(hintOf(WatchButtons[0]), "Host at first");

  // Pressing the watch button leaves the filter buttons and asks for a redraw.
  Form->serverTable().takeRedrawRequest();
  WatchButtons[0]->click();
  EXPECT_TRUE(Form->serverTable().redrawRequested());
  EXPECT_TRUE(WatchButtons[0]->isChecked());
  EXPECT_FALSE(Form->SpeedButton8->isChecked());
  EXPECT_EQ(Form->currentView().watchAddress, A);

  redraw();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ServerRef& snapshot = history(0)[i];
    const auto [top, height] = bandOf(snapshot);
    ASSERT_TRUE(rightClick(700, top + height - 1));
    EXPECT_EQ(Form->SelectedServer, snapshot);
    EXPECT_EQ(Form->SelectedAddress, A);
    EXPECT_TRUE(Form->Watchthisgame1->isChecked());
  }
  EXPECT_EQ(bandOf(history(0)[2]).first, 160);
  EXPECT_FALSE(rightClick(5, 160 + 88));
}

TEST_F(WatchTest, MisusesRaiseTheirErrorsAndChangeNothing) {
  publish(makeServer(A, "Alpha"));
  publish(makeServer(B, "Bravo"));
  Form->addWatch(A);
  const QList<QAbstractButton*> groupBefore = Form->Group3->buttons();

  struct Case {
    const char* message;
    std::function<void()> misuse;
  };
  const std::vector<Case> cases = {
      {"Attempt to add a watch twice", [&] { Form->addWatch(A); }},
      {"Attempt to add an invalid watch", [&] { Form->addWatch(C); }},
      {"Attempt to remove an invalid watch", [&] { Form->removeWatch(B); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.misuse();
      ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    expectButtonsInOrder({A});
    EXPECT_EQ(history(0).size(), 1u);
    EXPECT_EQ(Form->Group3->buttons(), groupBefore);
  }

  // Through the menu the raised error ends up in an "Error" box.
  redraw();
  ASSERT_TRUE(rightClick(5, 85));  // Bravo, not watched
  Form->addWatch(B);
  Form->Watchthisgame1->trigger();  // still marked unwatched: adds again
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text, "Attempt to add a watch twice");
  EXPECT_EQ(Platform.Boxes[0].Caption, "Error");
  expectButtonsInOrder({A, B});
}

TEST_F(WatchTest, RemovingThePressedWatchPressesOpen) {
  publish(makeServer(A, "Alpha"));
  publish(makeServer(B, "Bravo"));
  publish(makeServer(C, "Charlie"));
  Form->addWatch(A);
  Form->addWatch(B);
  Form->addWatch(C);

  // Removing a watch in front of the pressed one keeps that one pressed.
  WatchButtons[2]->click();
  Form->removeWatch(A);
  EXPECT_TRUE(WatchButtons[1]->isChecked());
  EXPECT_EQ(Form->currentView().watchAddress, C);
  EXPECT_FALSE(Form->SpeedButton8->isChecked());

  // Removing the pressed one goes back to "Open" and asks for a redraw, so
  // the picture never shows a history that right-clicks no longer match.
  Form->serverTable().takeRedrawRequest();
  Form->removeWatch(C);
  EXPECT_TRUE(Form->SpeedButton8->isChecked());
  EXPECT_FALSE(WatchButtons[0]->isChecked());
  EXPECT_EQ(Form->currentView().watchAddress, std::nullopt);
  EXPECT_TRUE(Form->serverTable().redrawRequested());
  expectButtonsInOrder({B});
}

TEST_F(WatchTest, TheMenuItemAddsOrRemovesAsItsCheckMarkSays) {
  publish(makeServer(A, "Alpha"));
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_FALSE(Form->Watchthisgame1->isChecked());
  Form->Watchthisgame1->trigger();
  expectButtonsInOrder({A});

  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_TRUE(Form->Watchthisgame1->isChecked());
  Form->Watchthisgame1->trigger();
  EXPECT_EQ(watches(), 0u);
  EXPECT_TRUE(Platform.Boxes.empty());
}

}  // namespace
