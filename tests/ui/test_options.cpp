// The options dialog and the "Options" button.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "MenuFixture.h"
#include "ui/OptionsDialog.h"

namespace {

TEST(OptionsDialogTest, ShowsItsControlsInOneColumnInTheirPlaces) {
  testApp();
  OptionsDialog dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "optionsDialog");
  EXPECT_EQ(dialog.windowTitle(), "Options");
  EXPECT_EQ(dialog.minimumSize(), QSize(313, 448));
  EXPECT_EQ(dialog.maximumSize(), QSize(313, 448));

  struct ShownBox {
    const char* name;
    const char* caption;
    QRect place;
    bool ticked;
  };
  for (const ShownBox& c : {
           ShownBox{"hideHostBox", "Hide host on dedicated servers", QRect(16, 8, 185, 16), true},
           ShownBox{"showFragsBox", "Show player frags", QRect(16, 40, 121, 16), true},
           ShownBox{"showDeathsBox", "Show player deaths", QRect(16, 56, 121, 16), true},
           ShownBox{"showPingBox", "Show player ping", QRect(16, 72, 121, 16), false},
           ShownBox{"showIndexBox", "Show player index", QRect(16, 88, 121, 16), false},
           ShownBox{"alertsBox", "Desktop alerts: a free slot, a server back, a friend",
                    QRect(16, 120, 281, 16), true},
           ShownBox{"askCommunityListBox", "Ask the community server list", QRect(16, 240, 281, 16),
                    false},
       }) {
    SCOPED_TRACE(c.name);
    const QCheckBox* box = child<QCheckBox>(&dialog, c.name);
    EXPECT_EQ(box->text(), c.caption);
    EXPECT_EQ(box->geometry(), c.place);
    EXPECT_EQ(box->isChecked(), c.ticked);
    // The caption is not cut off by the box's width.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), label.width());
  }
  const QPushButton* ok = child<QPushButton>(&dialog, "okButton");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->geometry(), QRect(71, 416, 75, 25));
  EXPECT_TRUE(ok->isDefault());
  const QPushButton* cancel = child<QPushButton>(&dialog, "cancelButton");
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(cancel->geometry(), QRect(159, 416, 75, 25));
  // The ticks start as the default options.
  EXPECT_EQ(dialog.options(), DisplayOptions());

  // The other controls, top to bottom, and nothing else visible in the dialog.
  const std::pair<const char*, QRect> others[] = {
      {"friendsLabel", {16, 144, 281, 14}}, {"friendsEdit", {16, 160, 281, 72}},
      {"gameLabel", {16, 266, 281, 14}},    {"installsBox", {16, 282, 281, 22}},
      {"runnerLabel", {16, 308, 281, 68}},  {"chooseFolderButton", {16, 378, 100, 25}},
  };
  for (const auto& [name, place] : others)
    EXPECT_EQ(child<QWidget>(&dialog, name)->geometry(), place) << name;
  EXPECT_EQ(child<QLabel>(&dialog, "friendsLabel")->text(), "Friends, one name a line:");
  EXPECT_EQ(child<QLabel>(&dialog, "gameLabel")->text(), "Giants to join with:");
  EXPECT_EQ(child<QPushButton>(&dialog, "chooseFolderButton")->text(), "Choose folder...");
  dialog.show();
  // Row by row down the dialog: no control reaches into the row above (OK and
  // Cancel share theirs).
  int rowTop = -1;
  int rowBottom = 0;
  int shown = 0;
  QList<QWidget*> controls = dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  std::sort(controls.begin(), controls.end(),
            [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  for (const QWidget* control : controls) {
    if (!control->isVisible()) continue;
    ++shown;
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(dialog.rect().contains(control->geometry()));
    if (control->y() == rowTop) continue;
    EXPECT_GE(control->y(), rowBottom);
    rowTop = control->y();
    rowBottom = control->geometry().bottom() + 1;
  }
  EXPECT_EQ(shown, 17);
}

class OptionsButtonTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dialog = mainWindow->optionsDialog();
  }

  struct CheckMarks {
    bool hideHost, frags, deaths, ping, index;
    bool operator==(const CheckMarks&) const = default;
  };
  QCheckBox* box(const char* name) const { return child<QCheckBox>(dialog, name); }
  CheckMarks ticks() const {
    return {box("hideHostBox")->isChecked(), box("showFragsBox")->isChecked(),
            box("showDeathsBox")->isChecked(), box("showPingBox")->isChecked(),
            box("showIndexBox")->isChecked()};
  }
  CheckMarks flags() const {
    const DisplayOptions& o = mainWindow->displayOptions();
    return {o.hideHostOnDedicated, o.showFrags, o.showDeaths, o.showPing, o.showIndex};
  }
  QPushButton* button(const char* name) const { return child<QPushButton>(dialog, name); }

  // Presses "Options"; `act` runs while the dialog is up and must close it.
  // Returns the ticks the dialog opened with.
  CheckMarks runOptions(const std::function<void()>& act) {
    CheckMarks shown{};
    bool ran = false;
    QTimer::singleShot(0, dialog, [&] {
      ran = true;
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_TRUE(dialog->isModal());
      shown = ticks();
      act();
      // Never leave the test stuck in the dialog.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->done(QDialog::Rejected);
      }
    });
    mainWindow->redrawIfDirty();
    EXPECT_FALSE(mainWindow->redrawPending());
    child<QPushButton>(mainWindow.get(), "optionsButton")->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(mainWindow->redrawPending());
    return shown;
  }

  void pressKey(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &press);
  }

  OptionsDialog* dialog = nullptr;
};

TEST_F(OptionsButtonTest, CancelKeepsTheOptionsAndTheNextShowingForgetsTheChange) {
  const CheckMarks defaults{true, true, true, false, false};
  EXPECT_EQ(runOptions([&] {
              box("showFragsBox")->setChecked(false);
              button("cancelButton")->click();
            }),
            defaults);
  EXPECT_EQ(flags(), defaults);
  EXPECT_EQ(runOptions([&] {
              box("showPingBox")->setChecked(true);
              pressKey(Qt::Key_Escape);
            }),
            defaults);
  EXPECT_EQ(flags(), defaults);
  EXPECT_EQ(runOptions([&] {
              box("showIndexBox")->setChecked(true);
              dialog->close();
            }),
            defaults);
  EXPECT_EQ(flags(), defaults);
}

TEST_F(OptionsButtonTest, OkStoresTheTicksAsTheOptionsTheListIsDrawnWith) {
  // A dedicated server: its host in slot 0 and three players. With the host
  // hidden the band has three rows of players (80 pixels), shown four (88).
  ServerRef dedicated = makeServer(addressOf({10, 0, 0, 1}), "Dedicated", 4);
  dedicated->players[0]->name = "[Server]";
  dedicated->numPlayers = 3;
  publish(dedicated);
  redraw();
  ASSERT_EQ(bandOf(dedicated), std::make_pair(0, 80));

  const CheckMarks changed{false, false, true, true, true};
  runOptions([&] {
    box("hideHostBox")->setChecked(false);
    box("showFragsBox")->setChecked(false);
    box("showPingBox")->setChecked(true);
    box("showIndexBox")->setChecked(true);
    button("okButton")->click();
  });
  EXPECT_EQ(flags(), changed);
  mainWindow->redrawIfDirty();
  EXPECT_EQ(bandOf(dedicated), std::make_pair(0, 88));

  // The next showing starts from the stored flags; Enter is OK.
  EXPECT_EQ(runOptions([&] { pressKey(Qt::Key_Return); }), changed);
  EXPECT_EQ(flags(), changed);
  // Options changed behind the dialog's back are what it shows next.
  DisplayOptions options = mainWindow->displayOptions();
  options.showDeaths = false;
  mainWindow->setDisplayOptions(options);
  EXPECT_EQ(runOptions([&] { button("okButton")->click(); }),
            (CheckMarks{false, false, false, true, true}));
}

// The table did not change, so the next tick draws the new options from the
// list the view holds: once, as the table would give it, without asking the
// table for a redraw; nothing is drawn before that tick.
TEST_F(OptionsButtonTest, AnOptionIsDrawnAtTheNextTickWithoutAskingTheTable) {
  ServerRef dedicated = makeServer(addressOf({10, 0, 0, 1}), "Dedicated", 4);
  dedicated->players[0]->name = "[Server]";
  dedicated->numPlayers = 3;
  dedicated->dedicated = true;
  publish(dedicated);
  publish(makeServer(addressOf({10, 0, 0, 2}), "Plain", 2));
  redraw();
  ASSERT_EQ(bandOf(dedicated), std::make_pair(0, 80));
  const QImage before = list().picture();
  const int drawn = list().wholeDrawings();
  runOptions([&] {
    box("hideHostBox")->setChecked(false);
    box("showPingBox")->setChecked(true);
    button("okButton")->click();
  });
  EXPECT_FALSE(mainWindow->serverTable().redrawRequested());
  EXPECT_TRUE(list().picture() == before);
  mainWindow->redrawIfDirty();
  EXPECT_FALSE(mainWindow->redrawPending());
  EXPECT_EQ(list().wholeDrawings(), drawn + 1);
  EXPECT_FALSE(list().picture() == before);
  EXPECT_EQ(bandOf(dedicated), std::make_pair(0, 88));
  const ListSnapshot& shown = list().snapshot();
  EXPECT_TRUE(shown.showsTheSameAs(
      snapshotList(mainWindow->serverTable(), mainWindow->listInputs(shown.inputs.now))));
}

TEST_F(OptionsButtonTest, OkKeepsTheAlertsTheFriendsAndTheCommunityListTick) {
  std::vector<bool> told;
  QObject::connect(mainWindow.get(), &MainWindow::askCommunityListChanged,
                   [&](bool ask) { told.push_back(ask); });
  auto friendsEdit = [&] { return child<QPlainTextEdit>(dialog, "friendsEdit"); };
  EXPECT_TRUE(mainWindow->alertsOn());
  EXPECT_FALSE(mainWindow->askCommunityList());
  runOptions([&] {
    EXPECT_TRUE(friendsEdit()->isEnabled());
    box("alertsBox")->setChecked(false);
    friendsEdit()->setPlainText(" Ann \n\nbob\n");
    box("askCommunityListBox")->setChecked(true);
    button("okButton")->click();
  });
  EXPECT_FALSE(mainWindow->alertsOn());
  EXPECT_TRUE(mainWindow->askCommunityList());
  EXPECT_EQ(mainWindow->currentSettings().friends, (std::vector<std::string>{"Ann", "bob"}));
  EXPECT_EQ(told, std::vector<bool>{true});

  // The next showing starts from what was kept; Cancel keeps it.
  runOptions([&] {
    EXPECT_FALSE(box("alertsBox")->isChecked());
    EXPECT_FALSE(friendsEdit()->isEnabled());
    EXPECT_EQ(friendsEdit()->toPlainText(), "Ann\nbob");
    EXPECT_TRUE(box("askCommunityListBox")->isChecked());
    box("askCommunityListBox")->setChecked(false);
    box("alertsBox")->setChecked(true);
    button("cancelButton")->click();
  });
  EXPECT_FALSE(mainWindow->alertsOn());
  EXPECT_TRUE(mainWindow->askCommunityList());
  EXPECT_EQ(told.size(), 1u);
}

// The installs found, one picked, and a folder of the user's.
TEST(OptionsDialogTest, ShowsTheInstallsFoundAndTakesAFolderOfTheUsers) {
  testApp();
  FakeGameFolder lutris, plain, mine;
  GameRunner lutrisRunner;
  lutrisRunner.program = "/home/u/.local/share/lutris/runners/wine/lutris-7.2/bin/wine";
  lutrisRunner.prefix = "/home/u/Games/giants";
  lutrisRunner.source = "Lutris";
  const std::vector<FoundInstall> found = {{lutris.dir(), lutrisRunner, "1.502"},
                                           {plain.dir(), GameRunner{}, ""}};
  OptionsDialog dialog(nullptr);
  QComboBox* installs = child<QComboBox>(&dialog, "installsBox");
  const QLabel* runner = child<QLabel>(&dialog, "runnerLabel");
  const auto shown = [&] { return runner->text().remove(QChar(0x200B)).toStdString(); };
  dialog.setInstalls(found, plain.dir());
  ASSERT_EQ(installs->count(), 2);
  // Who knows of it and its folder (only its end when long).
  EXPECT_EQ(installs->itemText(0).toStdString(), "1.502  Lutris: " + lutris.dir());
  EXPECT_EQ(installs->itemText(1).toStdString(), "Wine: " + plain.dir());
  EXPECT_EQ(dialog.chosenGameDir(), plain.dir());
  installs->setCurrentIndex(0);
  EXPECT_EQ(dialog.chosenGameDir(), lutris.dir());
  EXPECT_EQ(shown(), lutris.dir() + "\nStarted by Lutris: " + lutrisRunner.program + ", prefix " +
                         lutrisRunner.prefix);

  std::vector<std::optional<std::string>> answers = {std::nullopt, "/nonexistent-vantorel-game",
                                                     plain.dir(), mine.dir()};
  dialog.folderChooser = [&](const std::string&) {
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  QPushButton* choose = child<QPushButton>(&dialog, "chooseFolderButton");
  choose->click();  // cancelled
  EXPECT_EQ(dialog.chosenGameDir(), lutris.dir());
  choose->click();  // not the game: said so, the choice stands
  EXPECT_EQ(dialog.chosenGameDir(), lutris.dir());
  EXPECT_NE(shown().find("/nonexistent-vantorel-game"), std::string::npos) << shown();
  choose->click();  // one already listed
  EXPECT_EQ(installs->count(), 2);
  EXPECT_EQ(dialog.chosenGameDir(), plain.dir());
  choose->click();  // a new one: listed and chosen
  ASSERT_EQ(installs->count(), 3);
  EXPECT_EQ(dialog.chosenGameDir(), mine.dir());
  EXPECT_EQ(shown().rfind(mine.dir() + "\nStarted by Wine: wine, prefix ", 0), 0u) << shown();

  dialog.setInstalls({}, "");
  EXPECT_EQ(dialog.chosenGameDir(), "");
  EXPECT_EQ(shown(), "No Giants was found. Choose the folder that holds Giants.exe.");
}

// OK with another install makes it the game that joins, kept for the next start.
TEST_F(OptionsButtonTest, OkWithAnotherInstallJoinsWithItAndKeepsIt) {
  FakeGameFolder other;
  dialog->folderChooser = [&](const std::string&) {
    return std::optional<std::string>(other.dir());
  };
  runOptions([&] {
    EXPECT_EQ(dialog->chosenGameDir(), game.dir());
    child<QPushButton>(dialog, "chooseFolderButton")->click();
    button("okButton")->click();
  });
  EXPECT_EQ(mainWindow->gameInstall().gameDir, other.dir());
  EXPECT_EQ(mainWindow->currentSettings().gameDir, other.dir());
  ASSERT_FALSE(mainWindow->installsFound().empty());
  EXPECT_EQ(mainWindow->installsFound()[0].gameDir, other.dir());

  // Cancel keeps the install in use.
  runOptions([&] {
    child<QComboBox>(dialog, "installsBox")
        ->setCurrentIndex(static_cast<int>(mainWindow->installsFound().size()) - 1);
    button("cancelButton")->click();
  });
  EXPECT_EQ(mainWindow->gameInstall().gameDir, other.dir());
}

}  // namespace
