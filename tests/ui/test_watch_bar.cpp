// The watch bar: its buttons, the histories and its errors.
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QToolButton>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "MenuFixture.h"
#include "ui/HistoryWindow.h"

namespace {

class WatchBarTest : public MainWindowFixture {
 protected:
  const uint32_t addressA = addressOf({10, 0, 0, 1});
  const uint32_t addressB = addressOf({10, 0, 0, 2});
  const uint32_t addressC = addressOf({10, 0, 0, 3});

  size_t watches() {
    const auto guard = mainWindow->serverTable().lock();
    EXPECT_EQ(bar().buttons().size(), mainWindow->serverTable().watches().size());
    return mainWindow->serverTable().watches().size();
  }

  QButtonGroup* viewGroup() { return child<QButtonGroup>(mainWindow.get(), "viewGroup"); }
  QWidget* topPanel() { return child<QWidget>(mainWindow.get(), "topPanel"); }

  // Button k stands in slot k and shows watch k's address, whose history
  // begins with the record it was started on.
  void expectButtonsInOrder(const std::vector<uint32_t>& addresses) {
    ASSERT_EQ(watches(), addresses.size());
    const std::vector<QToolButton*> buttons = bar().buttons();
    for (size_t k = 0; k < addresses.size(); ++k) {
      SCOPED_TRACE(k);
      const QToolButton* button = buttons[k];
      EXPECT_EQ(mainWindow->serverTable().watches()[k].address, addresses[k]);
      EXPECT_EQ(bar().watchIndexOf(addresses[k]), static_cast<int>(k));
      EXPECT_EQ(button->geometry(), QRect(384 + 88 * static_cast<int>(k), 8, 81, 25));
      EXPECT_EQ(button->toolTip().toStdString(), addressToText(addresses[k]));
      EXPECT_EQ(button->parentWidget(), topPanel());
      EXPECT_TRUE(button->isCheckable());
      EXPECT_TRUE(button->isVisibleTo(topPanel()));
      EXPECT_EQ(button->group(), viewGroup());
      EXPECT_EQ(history(k).front()->address, addresses[k]);
    }
  }
};

// The caption as the button draws it: "&&" is one '&'.
QString captionOf(const QToolButton* button) { return QString(button->text()).replace("&&", "&"); }

// A watch button names its server as the list does, cut to fit the button,
// with the address in its tooltip.
TEST_F(WatchBarTest, AButtonShowsTheServersNameCutToFit) {
  const std::string longName = "The Longest Running Reaper Server Of All The Islands";
  struct Case {
    std::string hostName;
    QString whole;  // the name as shown, before any cut
    bool cut;
  } cases[] = {
      {"Ann", "Ann", false},
      {"<b>&</b>", "<b>&</b>", false},  // text, neither markup nor a shortcut
      {"Caf\xe9", "Caf\u00e9", false},  // Windows-1252, as the list decodes it
      {longName, QString::fromStdString(longName), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostName);
    publish(makeServer(addressA, c.hostName));
    bar().addWatch(addressA);
    const QToolButton* button = bar().buttons()[0];
    const QString caption = captionOf(button);
    EXPECT_EQ(button->toolTip(), "10.0.0.1");
    EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), button->width());
    EXPECT_EQ(button->size(), QSize(81, 25));
    if (c.cut) {
      ASSERT_TRUE(caption.endsWith(QChar(0x2026))) << caption.toStdString();
      EXPECT_GT(caption.size(), 1);
      EXPECT_TRUE(c.whole.startsWith(caption.chopped(1)));
    } else {
      EXPECT_EQ(caption, c.whole);
    }
    bar().removeWatch(addressA);
  }
}

// The caption follows the server's name at the next redraw; a watch not
// heard from yet, or a server without a name, shows its address.
TEST_F(WatchBarTest, TheCaptionFollowsTheServersName) {
  bar().restoreWatch(addressA);
  const QToolButton* button = bar().buttons()[0];
  EXPECT_EQ(button->text(), "10.0.0.1");
  EXPECT_EQ(button->toolTip(), "10.0.0.1");
  publish(makeServer(addressA, "First name"));
  redraw();
  EXPECT_EQ(button->text(), "First name");
  publish(makeServer(addressA, "First name", 4));  // a new record, the same name
  redraw();
  EXPECT_EQ(button->text(), "First name");
  publish(makeServer(addressA, "Second name"));
  redraw();
  EXPECT_EQ(button->text(), "Second name");
  publish(makeServer(addressA, ""));
  redraw();
  EXPECT_EQ(button->text(), "10.0.0.1");
  EXPECT_EQ(button->toolTip(), "10.0.0.1");
}

// Two servers on one host are two watches; the button of the one that does
// not answer on 8911 names its port, and each history keeps its own replies.
TEST_F(WatchBarTest, TwoServersOnOneHostAreTwoWatchesNamedByPort) {
  const ServerRef first = makeServer(addressA, "First");
  const ServerRef second = makeServer(addressA, "Second");
  second->queryPort = 8912;
  publish(first);
  publish(second);
  bar().addWatch(addressA);
  bar().addWatch({addressA, 8912});
  ASSERT_EQ(watches(), 2u);
  EXPECT_EQ(bar().buttons()[0]->text(), "First");
  EXPECT_EQ(bar().buttons()[0]->toolTip(), "10.0.0.1");
  EXPECT_EQ(bar().buttons()[1]->text(), "Second");
  EXPECT_EQ(bar().buttons()[1]->toolTip(), "10.0.0.1:8912");
  EXPECT_EQ(bar().watchIndexOf({addressA, 8912}), 1);
  EXPECT_EQ(history(1), std::vector<ServerRef>{second});
  EXPECT_EQ(history(0), std::vector<ServerRef>{first});
  bar().removeWatch(addressA);
  ASSERT_EQ(watches(), 1u);
  EXPECT_EQ(bar().buttons()[0]->toolTip(), "10.0.0.1:8912");
}

TEST_F(WatchBarTest, ButtonsLineUpAndCloseRanksWhenOneGoes) {
  publish(makeServer(addressA, "Alpha"));
  publish(makeServer(addressB, "Bravo"));
  publish(makeServer(addressC, "Charlie"));
  EXPECT_EQ(bar().watchIndexOf(addressA), -1);
  const ServerRef bravo = current(addressB), charlie = current(addressC);

  bar().addWatch(addressA);
  expectButtonsInOrder({addressA});
  bar().addWatch(addressB);
  bar().addWatch(addressC);
  expectButtonsInOrder({addressA, addressB, addressC});
  EXPECT_EQ(bar().buttons()[1]->text(), "Bravo");
  EXPECT_EQ(bar().watchIndexOf(addressOf({10, 0, 0, 4})), -1);

  bar().removeWatch(addressA);
  expectButtonsInOrder({addressB, addressC});
  EXPECT_EQ(history(0), std::vector<ServerRef>{bravo});
  EXPECT_EQ(history(1), std::vector<ServerRef>{charlie});
  EXPECT_EQ(bar().buttons()[0]->text(), "Bravo");
  EXPECT_EQ(bar().watchIndexOf(addressA), -1);
}

TEST_F(WatchBarTest, AHistoryGrowsWithEachReplyAndItsButtonShowsIt) {
  publish(makeServer(addressA, "Host at first"));
  bar().addWatch(addressA);
  publish(makeServer(addressA, "Host renamed"));
  publish(makeServer(addressB, "Someone else"));
  publish(makeServer(addressA, "Host renamed", 4));
  ASSERT_EQ(history(0).size(), 3u);
  EXPECT_EQ(history(0).back(), current(addressA));  // the very record, not a copy
  EXPECT_EQ(history(0).front()->hostName, "Host at first");

  // Pressing the watch button leaves the view buttons and asks for a redraw.
  mainWindow->serverTable().takeRedrawRequest();
  bar().buttons()[0]->click();
  EXPECT_TRUE(mainWindow->serverTable().redrawRequested());
  EXPECT_TRUE(bar().buttons()[0]->isChecked());
  EXPECT_FALSE(viewButton("openViewButton")->isChecked());
  EXPECT_EQ(mainWindow->shownList().watchAddress, addressA);

  redraw();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ServerRef snapshot = history(0)[i];
    const auto [top, height] = bandOf(snapshot);
    ASSERT_TRUE(rightClick(700, top + height - 1));
    EXPECT_EQ(list().selectedServer(), snapshot);
    EXPECT_TRUE(watchAction()->isChecked());
  }
  EXPECT_EQ(bandOf(history(0)[2]).first, 160);
  EXPECT_FALSE(rightClick(5, 160 + 88));
}

TEST_F(WatchBarTest, MisusesRaiseTheirErrorsAndChangeNothing) {
  publish(makeServer(addressA, "Alpha"));
  publish(makeServer(addressB, "Bravo"));
  bar().addWatch(addressA);
  const QList<QAbstractButton*> groupBefore = viewGroup()->buttons();

  struct Case {
    const char* message;
    std::function<void()> misuse;
  };
  const std::vector<Case> cases = {
      {"Attempt to add a watch twice", [&] { bar().addWatch(addressA); }},
      {"Attempt to add an invalid watch", [&] { bar().addWatch(addressC); }},
      {"Attempt to remove an invalid watch", [&] { bar().removeWatch(addressB); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.misuse();
      ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    expectButtonsInOrder({addressA});
    EXPECT_EQ(history(0).size(), 1u);
    EXPECT_EQ(viewGroup()->buttons(), groupBefore);
  }

  // Through the menu the raised error ends up in an "Error" box.
  redraw();
  ASSERT_TRUE(rightClick(5, 85));  // Bravo, not watched
  bar().addWatch(addressB);
  watchAction()->trigger();  // still marked unwatched: adds again
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "Attempt to add a watch twice");
  EXPECT_EQ(platform.boxes[0].caption, "Error");
  expectButtonsInOrder({addressA, addressB});
}

// The watches have a bound: one more is refused with a message, kept ones
// beyond it are left out with one line.
TEST_F(WatchBarTest, NoMoreThanTheBoundAreWatched) {
  for (size_t k = 0; k < MaxWatches; ++k)
    bar().restoreWatch(addressOf({10, 1, 0, static_cast<uint8_t>(k)}));
  ASSERT_EQ(watches(), MaxWatches);
  publish(makeServer(addressA, "Alpha"));
  const std::string full =
      "32 servers are watched already, the most there can be; stop watching one of them first";
  try {
    bar().addWatch(addressA);
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), full);
  }
  EXPECT_EQ(watches(), MaxWatches);
  // Through the menu it is an "Error" box.
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  watchAction()->trigger();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, full);
  EXPECT_EQ(watches(), MaxWatches);

  std::ostringstream err;
  std::streambuf* const before = std::cerr.rdbuf(err.rdbuf());
  bar().restoreWatch(addressB);
  bar().restoreWatch(addressC);
  std::cerr.rdbuf(before);
  EXPECT_EQ(err.str(),
            "vantorel: 32 servers are watched, the most there can be; the watches after them are "
            "left out\n");
  EXPECT_EQ(watches(), MaxWatches);
  EXPECT_EQ(bar().watchIndexOf(addressB), -1);

  bar().removeWatch(addressOf({10, 1, 0, 0}));
  bar().addWatch(addressA);
  EXPECT_EQ(bar().watchIndexOf(addressA), static_cast<int>(MaxWatches) - 1);
}

TEST_F(WatchBarTest, RemovingTheShownWatchGoesBackToOpenServers) {
  publish(makeServer(addressA, "Alpha"));
  publish(makeServer(addressB, "Bravo"));
  publish(makeServer(addressC, "Charlie"));
  bar().addWatch(addressA);
  bar().addWatch(addressB);
  bar().addWatch(addressC);

  // Removing a watch in front of the pressed one keeps that one pressed.
  bar().buttons()[2]->click();
  bar().removeWatch(addressA);
  EXPECT_TRUE(bar().buttons()[1]->isChecked());
  EXPECT_EQ(mainWindow->shownList().watchAddress, addressC);
  EXPECT_FALSE(viewButton("openViewButton")->isChecked());

  // Removing the pressed one goes back to "Open" and asks for a redraw, so
  // the picture never shows a history that right-clicks no longer match.
  mainWindow->serverTable().takeRedrawRequest();
  bar().removeWatch(addressC);
  EXPECT_TRUE(viewButton("openViewButton")->isChecked());
  EXPECT_FALSE(bar().buttons()[0]->isChecked());
  EXPECT_EQ(mainWindow->shownList().watchAddress, std::nullopt);
  EXPECT_TRUE(mainWindow->serverTable().redrawRequested());
  expectButtonsInOrder({addressB});
}

TEST_F(WatchBarTest, TheMenuItemAddsOrRemovesAsItsMarkSays) {
  publish(makeServer(addressA, "Alpha"));
  redraw();
  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_FALSE(watchAction()->isChecked());
  watchAction()->trigger();
  expectButtonsInOrder({addressA});

  ASSERT_TRUE(rightClick(5, 5));
  ASSERT_TRUE(watchAction()->isChecked());
  watchAction()->trigger();
  EXPECT_EQ(watches(), 0u);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(WatchBarTest, TheFirstButtonFollowsTheViewButtonsInTheirGroup) {
  publish(makeServer(addressA, "Arena", 1));
  bar().addWatch(addressA);
  QToolButton* button = bar().buttons()[0];
  EXPECT_EQ(button->geometry(), QRect(384, 8, 81, 25));
  EXPECT_TRUE(button->isVisibleTo(topPanel()));
  EXPECT_EQ(button->group(), viewGroup());
  // The view buttons and this one: nothing hidden among them.
  EXPECT_EQ(viewGroup()->buttons().size(), 6);
  for (QAbstractButton* member : viewGroup()->buttons())
    EXPECT_TRUE(member->isVisibleTo(topPanel())) << member->objectName().toStdString();
}

TEST_F(WatchBarTest, HistoryFromAButtonsMenuOpensOneWindowThatFollowsTheWatch) {
  publish(makeServer(addressA, "Arena", 1));
  publish(makeServer(addressB, "Other", 2));
  bar().addWatch(addressA);
  bar().addWatch(addressB);
  std::vector<QPoint> menus;
  bar().popupMenuAt = [&](const QPoint& at) { menus.push_back(at); };
  // The right-click on B's button, at (3, 4) on it.
  QToolButton* button = bar().buttons()[1];
  emit button->customContextMenuRequested(QPoint(3, 4));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0], button->mapToGlobal(QPoint(3, 4)));
  EXPECT_EQ(bar().historyAction()->text(), "History...");
  EXPECT_EQ(mainWindow->historyWindow(addressB), nullptr);
  bar().historyAction()->trigger();

  HistoryWindow* window = mainWindow->historyWindow(addressB);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "History of 10.0.0.2");
  EXPECT_EQ(window->history(), history(1));
  // Replies kept later reach it at the next redraw tick.
  publish(makeServer(addressB, "Other", 3));
  publish(makeServer(addressA, "Arena", 2));
  redraw();
  ASSERT_EQ(window->history().size(), 2u);
  EXPECT_EQ(window->history(), history(1));
  // Asked again, the same window comes to the front.
  emit button->customContextMenuRequested(QPoint(1, 1));
  bar().historyAction()->trigger();
  EXPECT_EQ(mainWindow->historyWindow(addressB), window);
  EXPECT_EQ(mainWindow->historyWindow(addressA), nullptr);
  // Closed, it is gone.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(mainWindow->historyWindow(addressB), nullptr);
}

}  // namespace
