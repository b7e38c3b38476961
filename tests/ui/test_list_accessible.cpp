// What a screen reader gets of the server list: a list of bands named after
// their servers, each with its players as children.
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include "MenuFixture.h"
#include "ui/ListAccessible.h"

namespace {

// Checks the accessibility tree of the server list, both through Qt's interfaces inside the
// process and through a separate reader process. SetUp publishes three servers, switches to the
// view of all servers and redraws, so each test starts with three bands. The expected names are
// shared, so both ways of reading the tree must give the same bands and players. The tests then
// follow the tree through a change of view, a change of focus and a press.
class ListAccessibleTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ServerRef lair = makeServer(addressOf({10, 0, 0, 1}), "Kabuto's Lair", 5);
    lair->maxPlayers = 12;
    lair->mapName = "WNM_3WAY_L1";
    publish(lair);
    ServerRef arena = makeServer(addressOf({10, 0, 0, 2}), "Large Arena", 3);
    // Indexes 0 to 2 exist because this server was made with three players.
    arena->players[0]->name = "Gimp";
    arena->players[1]->name = "Vimp Burger";
    arena->players[2]->name = "Delphi";
    arena->players[2]->teamNo = 2;
    arena->players[2]->frags = 4;
    arena->players[2]->deaths = 1;
    publish(arena);
    ServerRef full = makeServer(addressOf({10, 0, 0, 3}), "Four Colours", 2);
    // Two players of two allowed make this server full, hence "Closed" in its expected name.
    full->maxPlayers = 2;
    full->mapName = "WN_Cliffs";
    publish(full);
    // The Open view would leave out the full server, and the tests count on three bands.
    viewButton("allViewButton")->setChecked(true);
    redraw();
  }

  QAccessibleInterface* listInterface() {
    // Qt's accessibility cache owns the returned interface, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(mainWindow->listView());
  }

  // In the order of publishing, so that an index here is also the band's child index. The last map
  // is expected without its leading "WN".
  const QStringList expectedBands = {"Kabuto's Lair, 5 of 12 players, Open, Three Way Island I",
                                     "Large Arena, 3 of 16 players, Open, Three Way Island I",
                                     "Four Colours, 2 of 2 players, Closed, _Cliffs"};
  const QStringList expectedPlayers = {"Gimp", "Vimp Burger", "Delphi"};
};

TEST_F(ListAccessibleTest, EachBandIsAnItemNamedAfterItsServerWithItsPlayersAsChildren) {
  QAccessibleInterface* list = listInterface();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), "Server list");
  ASSERT_EQ(list->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* band = list->child(i);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->role(), QAccessible::ListItem);
    EXPECT_EQ(band->text(QAccessible::Name), expectedBands[i]);
    EXPECT_EQ(band->parent(), list);
    EXPECT_EQ(list->indexOfChild(band), i);
  }
  QAccessibleInterface* arena = list->child(1);
  ASSERT_EQ(arena->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(arena->child(i)->text(QAccessible::Name), expectedPlayers[i]);
    EXPECT_EQ(arena->child(i)->parent(), arena);
  }
  // Read back from the published record instead of assuming the 2 given in SetUp.
  const int team = current(addressOf({10, 0, 0, 2}))->players[2]->teamNo;
  EXPECT_EQ(arena->child(2)->text(QAccessible::Description),
            QString("team %1, 4 frags, 1 death").arg(team));
}

TEST_F(ListAccessibleTest, TheBandsFollowTheListAndTheFocusTheCurrentBand) {
  QAccessibleInterface* list = listInterface();
  QAccessibleInterface* first = list->child(0);
  ASSERT_NE(first, nullptr);
  // The id is taken before the view changes; finding it again afterwards shows that the band kept
  // its interface.
  const QAccessible::Id firstId = QAccessible::uniqueId(first);

  // The Open view drops the full server; the others keep their interfaces.
  viewButton("openViewButton")->setChecked(true);
  redraw();
  ASSERT_EQ(list->childCount(), 2);
  EXPECT_EQ(QAccessible::uniqueId(list->child(0)), firstId);
  EXPECT_EQ(list->child(1)->text(QAccessible::Name), expectedBands[1]);

  mainWindow->show();
  mainWindow->activateWindow();
  QApplication::setActiveWindow(mainWindow.get());
  // The keyboard focus goes to the list itself; which band reports it depends on the current row,
  // here 1, the Large Arena.
  mainWindow->listView()->setFocus();
  mainWindow->listView()->setCurrentRow(1);
  ASSERT_NE(list->focusChild(), nullptr);
  EXPECT_EQ(list->focusChild()->text(QAccessible::Name), expectedBands[1]);
  EXPECT_TRUE(list->child(1)->state().focused);
  EXPECT_FALSE(list->child(0)->state().focused);
}

TEST_F(ListAccessibleTest, PressingABandJoinsItsServer) {
  QAccessibleInterface* band = listInterface()->child(1);
  QAccessibleActionInterface* actions = band->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  // Exactly one start is recorded, and its address is that of band 1, 10.0.0.2.
  ASSERT_EQ(platform.starts.size(), 1u);
  EXPECT_EQ(platform.starts[0].parameters, "-join 10.0.0.2");
}

// Through the desktop's accessibility bus, as a screen reader reads it. It
// needs a display and a session bus of its own: CTest runs it so.
TEST_F(ListAccessibleTest, AScreenReaderReadsTheBandsAndAPlayerListThroughAtSpi) {
  // The interpreter that has pyatspi: the system's, which CTest names.
  const QString python = qEnvironmentVariable("VANTOREL_ATSPI_PYTHON");
  if (python.isEmpty()) GTEST_SKIP() << "needs an X display and a session bus with AT-SPI";
  mainWindow->show();
  QProcess reader;
  // The reader's errors go to the test's own error output, which keeps them out of the JSON read
  // from its standard output.
  reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QEventLoop loop;
  QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
  // A process that fails to start never emits finished, so this ends the loop in that case.
  QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hung reader fails, never hangs
  reader.start(python, {VANTOREL_TEST_DATA "/../ui/atspi_list.py",
                        QString::number(QCoreApplication::applicationPid())});
  // The event loop has to run while the reader works, because this same process answers its
  // accessibility requests; a blocking wait would leave them unanswered.
  loop.exec();
  const QByteArray out = reader.readAllStandardOutput();
  ASSERT_EQ(reader.exitCode(), 0) << out.toStdString();
  // Output that is not valid JSON gives an empty object, so the checks of the roles and the band
  // count fail.
  const QJsonObject tree = QJsonDocument::fromJson(out).object();
  EXPECT_EQ(tree["role"].toString(), "list");
  EXPECT_EQ(tree["bandRole"].toString(), "list item");
  const QJsonArray bands = tree["bands"].toArray();
  ASSERT_EQ(bands.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bands[i].toString(), expectedBands[i]);
  // One array of players per band; index 1 is the Large Arena.
  const QJsonArray players = tree["players"].toArray().at(1).toArray();
  ASSERT_EQ(players.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(players[i].toString(), expectedPlayers[i]);
}

}  // namespace
