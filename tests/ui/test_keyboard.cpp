// The window by keyboard alone: every control in reach of Tab, the list's
// current band moved by keys, and a server joined without the mouse.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <set>

#include "MenuFixture.h"
#include "ui/FocusRing.h"
#include "ui/ListFilterBar.h"
#include "ui/ServerActions.h"

namespace {

class KeyboardTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    mainWindow->show();
    mainWindow->activateWindow();
    QApplication::setActiveWindow(mainWindow.get());
  }

  // A key pressed where the keyboard focus is, as the user would.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
  }

  // Tab until the list has the focus; false when a whole round never got there.
  bool tabToList() {
    for (int i = 0; i < 64; ++i) {
      if (QApplication::focusWidget() == mainWindow->listView()) return true;
      press(Qt::Key_Tab);
    }
    return false;
  }

  // Servers that give the list `n` bands of 80 pixels.
  void publishServers(int n) {
    for (int i = 0; i < n; ++i)
      publish(makeServer(addressOf({10, 0, 0, static_cast<uint8_t>(i + 1)}),
                         "Server " + std::to_string(i + 1)));
    redraw();
  }

  ServerRef currentRecord() { return list().currentServer(); }
};

// What a user can work with: shown, enabled and taking input.
bool isControl(QWidget* widget) {
  return widget->isVisible() && widget->isEnabled() &&
         (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
          qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractScrollArea*>(widget));
}

TEST_F(KeyboardTest, TabAloneReachesEveryControlOfTheWindow) {
  publishServers(2);
  bar().addWatch(addressOf({10, 0, 0, 1}));
  bar().addWatch(addressOf({10, 0, 0, 2}));
  QApplication::processEvents();

  std::set<QString> controls;
  for (QWidget* widget : mainWindow->findChildren<QWidget*>())
    if (isControl(widget) && widget->window() == mainWindow.get())
      controls.insert(widget->objectName());
  ASSERT_GE(controls.size(), 10u);  // the panel's buttons, two watches and the list

  mainWindow->setFocus();
  std::set<QString> reached;
  for (int i = 0; i < 100; ++i) {
    press(Qt::Key_Tab);
    reached.insert(QApplication::focusWidget()->objectName());
  }
  for (const QString& name : controls) EXPECT_TRUE(reached.count(name)) << name.toStdString();
}

TEST_F(KeyboardTest, TabGoesInReadingOrderAndShowsARingAroundEachButton) {
  publishServers(1);
  bar().addWatch(addressOf({10, 0, 0, 1}));
  QApplication::processEvents();
  mainWindow->setFocus();
  std::vector<QString> order;
  auto* ring = mainWindow->findChild<FocusRing*>("focusRing");
  ASSERT_NE(ring, nullptr);
  for (int i = 0; i < 9; ++i) {
    press(Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    order.push_back(focused->objectName());
    if (focused == mainWindow->listView()) {
      EXPECT_FALSE(ring->isVisible());  // the list frames its band instead
      continue;
    }
    SCOPED_TRACE(focused->objectName().toStdString());
    ASSERT_TRUE(ring->isVisible());
    const QRect around(ring->mapTo(mainWindow.get(), QPoint(0, 0)), ring->size());
    const QRect control(focused->mapTo(mainWindow.get(), QPoint(0, 0)), focused->size());
    EXPECT_TRUE(around.contains(control));
    EXPECT_GT(around.width(), control.width());
  }
  const std::vector<QString> expected = {
      "optionsButton",      "addonsButton",  "helpButton", "openViewButton",  "closedViewButton",
      "outdatedViewButton", "allViewButton", "",           "serverListButton"};
  ASSERT_EQ(order.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!expected[i].isEmpty()) {
      EXPECT_EQ(order[i], expected[i]) << i;
    }
  }
  EXPECT_EQ(order[7], bar().buttons().at(0)->objectName());
  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), mainWindow->listView());
  // Below the list, the search at the left and "Join address..." at the
  // right, each with the ring; then round to the panel again.
  for (const char* name : {"searchButton", "joinAddressButton"}) {
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    EXPECT_TRUE(ring->isVisible()) << name;
  }
  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "optionsButton");
  press(Qt::Key_Backtab);
  press(Qt::Key_Backtab);
  press(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), mainWindow->listView());
  press(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "serverListButton");
}

// The buttons below the list do what their shortcuts do: the search opens
// the bar with its field focused, "Join address..." asks for the address.
TEST_F(KeyboardTest, TheSearchAndJoinAddressButtonsWorkFromTheKeyboard) {
  int asked = 0;
  mainWindow->serverActions()->addressAsker = [&]() -> std::optional<QString> {
    ++asked;
    return std::nullopt;
  };
  auto* search = child<QPushButton>(mainWindow.get(), "searchButton");
  auto* joinAddress = child<QPushButton>(mainWindow.get(), "joinAddressButton");
  EXPECT_EQ(search->text(), "Search...");
  EXPECT_EQ(joinAddress->text(), "Join address...");
  const QRect list(mainWindow->listView()->mapTo(mainWindow.get(), QPoint(0, 0)),
                   mainWindow->listView()->size());
  EXPECT_GE(search->mapTo(mainWindow.get(), QPoint(0, 0)).y(), list.bottom()) << "below the list";
  EXPECT_LT(search->x(), joinAddress->x());
  EXPECT_LE(joinAddress->mapTo(mainWindow.get(), QPoint(joinAddress->width(), 0)).x(),
            mainWindow->width() - 8);

  search->setFocus();
  press(Qt::Key_Space);
  EXPECT_TRUE(mainWindow->filterBar()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), mainWindow->filterBar()->searchField());
  joinAddress->setFocus();
  press(Qt::Key_Space);
  EXPECT_EQ(asked, 1);
}

TEST_F(KeyboardTest, ArrowsPagesHomeAndEndMoveTheCurrentBand) {
  publishServers(20);  // 1600 pixels of list in a list about 460 high
  ASSERT_TRUE(tabToList());
  EXPECT_EQ(list().currentRow(), 0);

  struct Step {
    int key;
    int row;
  };
  const int page = list().viewport()->height();
  const int pageRows = page / 80;
  for (const Step& step :
       {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1},
        Step{Qt::Key_PageDown, 1 + pageRows}, Step{Qt::Key_PageUp, 1}, Step{Qt::Key_End, 19},
        Step{Qt::Key_Down, 19}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Up, 0}}) {
    SCOPED_TRACE(step.key);
    press(step.key);
    ASSERT_EQ(list().currentRow(), step.row);
    // The current band is in view.
    const QRect band = list().bandRect(step.row);
    EXPECT_GE(band.top(), 0);
    EXPECT_LE(band.bottom(), list().viewport()->height());
  }
  press(Qt::Key_End);
  EXPECT_EQ(list().verticalScrollBar()->value(), list().verticalScrollBar()->maximum());
}

TEST_F(KeyboardTest, TheCurrentBandStaysWithItsServerWhenTheListChanges) {
  publishServers(3);
  ASSERT_TRUE(tabToList());
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  ASSERT_EQ(currentRecord(), current(addressOf({10, 0, 0, 3})));

  // The first server closes and leaves the Open view: the band moves up a
  // row, and stays current.
  ServerRef closed = makeServer(addressOf({10, 0, 0, 1}), "Server 1");
  closed->openPlaying = false;
  publish(closed);
  redraw();
  EXPECT_EQ(list().currentRow(), 1);
  EXPECT_EQ(serverKeyOf(*currentRecord()), ServerKey(addressOf({10, 0, 0, 3})));

  // A new reply of the current server replaces its record; still current.
  publish(makeServer(addressOf({10, 0, 0, 3}), "Server 3 renamed"));
  redraw();
  EXPECT_EQ(currentRecord(), current(addressOf({10, 0, 0, 3})));

  // The current server itself drops out: the row nearest takes it.
  ServerRef gone = makeServer(addressOf({10, 0, 0, 3}), "Server 3");
  gone->openPlaying = false;
  publish(gone);
  redraw();
  EXPECT_EQ(list().currentRow(), 0);
  EXPECT_EQ(currentRecord(), current(addressOf({10, 0, 0, 2})));
}

TEST_F(KeyboardTest, AServerIsJoinedByKeyboardAlone) {
  publishServers(3);
  ASSERT_TRUE(tabToList());
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  EXPECT_TRUE(platform.boxes.empty());
  ASSERT_EQ(platform.starts.size(), 1u);
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.2");
}

TEST_F(KeyboardTest, EnterOnAFullServerWarnsFirstAndNoStartsNothing) {
  ServerRef full = makeServer(addressOf({10, 0, 0, 9}), "Full", 2);
  full->maxPlayers = 2;
  publish(full);
  viewButton("allViewButton")->setChecked(true);
  redraw();
  ASSERT_TRUE(tabToList());
  platform.answers.push_back(MessageResult::No);
  press(Qt::Key_Enter);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "Warning");
  EXPECT_EQ(platform.boxes[0].text.rfind("This game is full.\n", 0), 0u);
  EXPECT_TRUE(platform.starts.empty());
}

TEST_F(KeyboardTest, CtrlCCopiesTheCurrentServersAddressAndPort) {
  publishServers(2);
  ASSERT_TRUE(tabToList());
  press(Qt::Key_Down);
  QApplication::clipboard()->clear();
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "10.0.0.2:8911");
}

TEST_F(KeyboardTest, TheMenuKeyOpensTheCurrentBandsMenuAtTheBand) {
  publishServers(10);
  ASSERT_TRUE(tabToList());
  press(Qt::Key_End);
  QCursor::setPos(0, 0);  // far from the band
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            list().viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list().viewport(), &menuKey);
  ASSERT_EQ(popupsAt.size(), 1u);
  EXPECT_EQ(list().selectedServer(), current(addressOf({10, 0, 0, 10})));
  const QRect band = list().bandRect(9);
  const QPoint at = list().viewport()->mapFromGlobal(popupsAt[0]);
  EXPECT_TRUE(band.contains(at)) << at.x() << "," << at.y();
}

TEST_F(KeyboardTest, TheFocusedBandIsFramedInAColourNoBandUses) {
  publishServers(2);
  const auto framePixel = [this] {
    const QImage shown = list().viewport()->grab().toImage();
    return shown.pixelColor(shown.width() / 2, 80).rgb();  // the second band's top edge
  };
  const QRgb unfocused = framePixel();
  ASSERT_TRUE(tabToList());
  press(Qt::Key_Down);
  QApplication::processEvents();
  const QRgb focused = framePixel();
  EXPECT_NE(focused, unfocused);
  EXPECT_GT(qBlue(focused), 200);
  // Only the focused list shows it.
  mainWindow->findChild<QAbstractButton*>("optionsButton")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(framePixel(), unfocused);
}

}  // namespace
