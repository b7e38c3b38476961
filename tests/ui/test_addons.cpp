#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PeFiles.h"
#include "RecordingPlatform.h"
#include "UiTestSupport.h"
#include "install/GameInstall.h"
#include "text/Windows1252.h"
#include "ui/AddonsDialog.h"
#include "ui/MainWindow.h"
#include "ui/QtPlatform.h"

namespace {

const QColor DarkRed(192, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Maroon(128, 0, 0);

QColor fontColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

// The whole caption fits the label: nothing of it is cut off.
bool showsWholeText(const QLabel* label) {
  if (label->wordWrap()) return label->height() >= label->heightForWidth(label->width());
  return label->width() >= label->sizeHint().width() &&
         label->height() >= label->sizeHint().height();
}

void click(QWidget* widget) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

// Runs one action each time the dialog is shown, once the modal loop runs;
// a showing with no action left closes the dialog, so a test cannot hang.
class ShowActions : public QObject {
 public:
  ShowActions(QDialog* dialog, std::deque<std::function<void()>> actions)
      : m_dialog(dialog), m_actions(std::move(actions)) {
    dialog->installEventFilter(this);
  }
  int showings = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
      ++showings;
      std::function<void()> action = [this] { m_dialog->reject(); };
      if (!m_actions.empty()) {
        action = std::move(m_actions.front());
        m_actions.pop_front();
      }
      QTimer::singleShot(0, m_dialog, action);
    }
    return false;
  }

 private:
  QDialog* m_dialog;
  std::deque<std::function<void()>> m_actions;
};

class AddonsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    install.gameDir = game.dir();
    dialog = std::make_unique<AddonsDialog>(platform, install);
  }

  void setFlags(bool patch, bool pms, bool unofficial, bool gmm) {
    install.hasPatch14 = patch;
    install.gameVersion = patch ? "1.400" : "";
    install.hasPmsMapPack1 = pms;
    install.hasUnofficialMapPack1 = unofficial;
    install.hasGmm = gmm;
  }
  template <typename T = QLabel>
  T* part(const char* name) const {
    return child<T>(dialog.get(), name);
  }
  void showAgain() {
    dialog->hide();
    dialog->show();
  }
  void detect() { ASSERT_TRUE(detectGameInstall(install, platform.program, game.dir())); }

  FakeGameFolder game;
  RecordingPlatform platform;
  GameInstall install;
  std::unique_ptr<AddonsDialog> dialog;
};

TEST_F(AddonsDialogTest, LinesTellWhatIsInstalledAtEveryShowing) {
  struct Case {
    bool patch, pms, unofficial, gmm;
    const char* lines[4];
  };
  const Case cases[] = {
      {true,
       true,
       true,
       true,
       {"Giants 1.400: present", "PMS map pack 1 (1 additional map): present",
        "Unofficial map pack 1 (24 maps): present", "GMM (for playing usermade maps): present"}},
      {false,
       false,
       false,
       false,
       {"Giants patch 1.4: missing", "PMS map pack 1 (1 additional map): missing (required!)",
        "Unofficial map pack 1 (24 maps): missing (required!)",
        "GMM (for playing usermade maps): missing (required!)"}},
      {true,
       false,
       true,
       false,
       {"Giants 1.400: present", "PMS map pack 1 (1 additional map): missing (required!)",
        "Unofficial map pack 1 (24 maps): present",
        "GMM (for playing usermade maps): missing (required!)"}},
      {false,
       true,
       false,
       true,
       {"Giants patch 1.4: missing", "PMS map pack 1 (1 additional map): present",
        "Unofficial map pack 1 (24 maps): missing (required!)",
        "GMM (for playing usermade maps): present"}},
  };
  // One dialog through every case, each shown twice: captions are rebuilt,
  // never extended.
  for (const Case& c : cases) {
    setFlags(c.patch, c.pms, c.unofficial, c.gmm);
    const bool flags[4] = {c.patch, c.pms, c.unofficial, c.gmm};
    for (int showing = 0; showing < 2; ++showing) {
      showAgain();
      const AddonLine* lines[4] = {part<AddonLine>("patchLine"), part<AddonLine>("pmsMapPackLine"),
                                   part<AddonLine>("unofficialMapPackLine"),
                                   part<AddonLine>("gmmLine")};
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(c.lines[k]);
        EXPECT_EQ(toWindows1252(lines[k]->text()), c.lines[k]);
        EXPECT_EQ(fontColor(lines[k]), flags[k] ? Green : DarkRed);
        EXPECT_TRUE(lines[k]->font().bold());
        // Readable in the narrow dialog, clear of the link panel when wide.
        EXPECT_TRUE(showsWholeText(lines[k]));
        EXPECT_LE(lines[k]->geometry().right(), dialog->width());
        EXPECT_LT(lines[k]->geometry().bottom(),
                  k < 3 ? lines[k + 1]->y() : part<QPushButton>("closeButton")->y());
      }
    }
  }
}

TEST_F(AddonsDialogTest, ThePatchLineShowsTheGamesVersion) {
  const struct {
    const char* version;
    bool patched;
    const char* line;
  } cases[] = {
      {"1.499", true, "Giants 1.499: present"},
      {"1.400", true, "Giants 1.400: present"},
      {"1.320", false, "Giants 1.320: patch 1.4 missing"},
      {"", false, "Giants patch 1.4: missing"},
  };
  for (const auto& c : cases) {
    install.gameVersion = c.version;
    install.hasPatch14 = c.patched;
    showAgain();
    const AddonLine* line = part<AddonLine>("patchLine");
    EXPECT_EQ(toWindows1252(line->text()), c.line);
    EXPECT_EQ(fontColor(line), c.patched ? Green : DarkRed) << c.line;
    EXPECT_TRUE(showsWholeText(line)) << c.line;
  }
}

TEST_F(AddonsDialogTest, OnlyTheMissingPatchBlinks) {
  const QTimer* blinkTimer = child<QTimer>(dialog.get(), "blinkTimer");
  ASSERT_TRUE(blinkTimer->isActive());
  EXPECT_EQ(blinkTimer->interval(), 600);
  const QLabel* patchLine = part("patchLine");
  // Before the first showing the line keeps its first colour.
  const QColor first = fontColor(patchLine);
  dialog->blinkPatchLine();
  EXPECT_EQ(fontColor(patchLine), first);

  setFlags(false, true, true, false);
  dialog->show();
  const QColor expected[] = {Yellow, DarkRed, Yellow, DarkRed};
  for (const QColor& colour : expected) {
    dialog->blinkPatchLine();
    EXPECT_EQ(fontColor(patchLine), colour);
    EXPECT_EQ(fontColor(part("gmmLine")), DarkRed);
  }

  // Hidden while yellow, shown again with the patch installed: green, still.
  dialog->blinkPatchLine();
  setFlags(true, true, true, true);
  showAgain();
  for (int tick = 0; tick < 3; ++tick) {
    dialog->blinkPatchLine();
    EXPECT_EQ(fontColor(patchLine), Green);
  }
}

TEST_F(AddonsDialogTest, OpensNarrowAndDownloadWidensItOnce) {
  const QWidget* sitesPanel = part<QWidget>("sitesPanel");
  QPushButton* download = part<QPushButton>("downloadButton");
  ASSERT_EQ(dialog->width(), 655);
  ASSERT_EQ(dialog->height(), 183);
  for (int showing = 0; showing < 2; ++showing) {
    showAgain();
    EXPECT_EQ(dialog->width(), 330);
    EXPECT_GE(sitesPanel->x(), dialog->width()) << "the sites panel is out of sight";
    EXPECT_TRUE(download->isEnabled());

    download->click();
    EXPECT_EQ(dialog->width(), 655);
    EXPECT_LE(sitesPanel->geometry().right(), dialog->width());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(dialog->height(), 183);
  }
}

TEST_F(AddonsDialogTest, ShowsItsLinesButtonsAndSitesInTheirPlaces) {
  setFlags(true, false, true, false);
  install.isCensored = true;
  showAgain();
  part<QPushButton>("downloadButton")->click();
  // The lines down the left, each as wide as its text (a missing add-on's
  // wraps at the narrow dialog's width), the buttons below them.
  const char* const lines[] = {"patchLine", "pmsMapPackLine", "unofficialMapPackLine", "gmmLine"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(lines[k]);
    const QLabel* line = part(lines[k]);
    EXPECT_EQ(line->pos(), QPoint(16, 16 + 32 * k));
    if (line->wordWrap()) {
      EXPECT_EQ(line->width(), 298);
      EXPECT_EQ(line->height(), std::max(line->heightForWidth(298), 20));
    } else {
      EXPECT_EQ(line->width(), line->sizeHint().width());
      EXPECT_EQ(line->height(), std::max(line->sizeHint().height(), 20));
    }
  }
  EXPECT_EQ(part("patchLine")->text(), "Giants 1.400: present");
  EXPECT_EQ(part("pmsMapPackLine")->text(),
            "PMS map pack 1 (1 additional map): missing (required!)");
  const std::pair<const char*, QRect> buttons[] = {
      {"closeButton", {16, 152, 73, 25}},
      {"scanAgainButton", {120, 152, 73, 25}},
      {"downloadButton", {224, 152, 75, 25}},
  };
  const char* const captions[] = {"Close", "Scan again", "Download ->"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(part<QPushButton>(buttons[k].first)->geometry(), buttons[k].second) << captions[k];
    EXPECT_EQ(part<QPushButton>(buttons[k].first)->text(), captions[k]);
  }
  // The sites on the right: the caption, then a link every 24 px.
  EXPECT_EQ(part<QWidget>("sitesPanel")->geometry(), QRect(336, 8, 313, 169));
  const QLabel* caption = part("sitesCaption");
  EXPECT_EQ(caption->pos(), QPoint(8, 8));
  EXPECT_EQ(caption->size(), caption->sizeHint());
  std::set<int> rows;
  for (const char* name :
       {"communityLink", "compatibilityLink", "encyclopediaLink", "storeLink", "censorshipLink"}) {
    SCOPED_TRACE(name);
    const QLabel* link = part(name);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->x(), 8);
    EXPECT_EQ(link->size(), link->sizeHint());
    if (link != part("censorshipLink")) rows.insert(link->y());
  }
  EXPECT_EQ(rows, (std::set<int>{32, 56, 80, 104}));
  EXPECT_EQ(part("censorshipLink")->pos(), QPoint(8, 128));
  EXPECT_EQ(part("censorshipLink")->text(), "Get rid of censorship in US version");
  EXPECT_FALSE(part("chooseFolderLink")->isVisible());

  // Without the game the folder link stands 12 px after the patch line, centred on it.
  install = GameInstall();
  showAgain();
  const QLabel* patchLine = part("patchLine");
  const QLabel* link = part("chooseFolderLink");
  ASSERT_TRUE(link->isVisible());
  EXPECT_EQ(link->x(), patchLine->geometry().right() + 1 + 12);
  EXPECT_EQ(link->y(), patchLine->y() + (patchLine->height() - link->height()) / 2);
  EXPECT_EQ(link->size(), link->sizeHint());
}

TEST_F(AddonsDialogTest, FanSiteLinksTakeTheirThreeRowsInSomeOrder) {
  const std::set<int> fanRows = {part("communityLink")->y(), part("compatibilityLink")->y(),
                                 part("encyclopediaLink")->y()};
  EXPECT_EQ(fanRows, (std::set<int>{32, 56, 80}));
  EXPECT_EQ(part("storeLink")->y(), 104);
  EXPECT_EQ(part("censorshipLink")->y(), 128);
  // The order stays for the dialog's life.
  const int first = part("communityLink")->y();
  showAgain();
  EXPECT_EQ(part("communityLink")->y(), first);

  // Every draw is a permutation, and every order turns up.
  std::set<std::array<int, 3>> orders;
  for (quint32 seed = 0; seed < 300; ++seed) {
    QRandomGenerator random(seed);
    const std::array<int, 3> rows = drawFanSiteRows(random);
    EXPECT_EQ((std::set<int>(rows.begin(), rows.end())), (std::set<int>{32, 56, 80}));
    orders.insert(rows);
  }
  EXPECT_EQ(orders.size(), 6u);
}

TEST_F(AddonsDialogTest, LinksOpenTheAddressUpToTheFirstBlank) {
  dialog->show();
  dialog->showDownloadSites();
  // The shipped links: whole addresses, in the link style, within the panel.
  for (QLabel* link : {part("communityLink"), part("compatibilityLink"), part("encyclopediaLink"),
                       part("storeLink")}) {
    SCOPED_TRACE(link->objectName().toStdString());
    const std::string caption = toWindows1252(link->text());
    EXPECT_EQ(caption.rfind("https://", 0), 0u);
    EXPECT_EQ(caption.find(' '), std::string::npos);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(fontColor(link), QColor(0, 0, 128));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(showsWholeText(link));
    EXPECT_LT(link->geometry().right(), part<QWidget>("sitesPanel")->width());
    platform.urls.clear();
    click(link);
    EXPECT_EQ(platform.urls, std::vector<std::string>{caption});
  }
  EXPECT_EQ(part("censorshipLink")->text(), "Get rid of censorship in US version");

  const struct {
    const char *caption, *opened;
  } cases[] = {
      {"https://example.org/giants  the fan site", "https://example.org/giants"},
      {"https://example.org/maps?pack=1", "https://example.org/maps?pack=1"},
  };
  for (const auto& c : cases) {
    platform.urls.clear();
    part("compatibilityLink")->setText(c.caption);
    click(part("compatibilityLink"));
    EXPECT_EQ(platform.urls, std::vector<std::string>{c.opened});
  }
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(AddonsDialogTest, ButtonsAndEscapeCloseWithTheirResults) {
  dialog->show();
  part<QPushButton>("scanAgainButton")->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), AddonsDialog::RetryResult);

  dialog->show();
  part<QPushButton>("closeButton")->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  dialog->show();
  dialog->setResult(AddonsDialog::RetryResult);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog.get(), &escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AddonsDialogTest, CensorLinkRemovesTheFileOnYesOnly) {
  // Named as a Windows installer might have cased it.
  game.write("bin/ARPFIX.GZP", 10);
  const auto file = game.path / "bin" / "ARPFIX.GZP";
  detect();
  ASSERT_TRUE(install.isCensored);
  dialog->show();
  QLabel* censorshipLink = part("censorshipLink");
  ASSERT_TRUE(censorshipLink->isVisibleTo(dialog.get()));
  dialog->setResult(QDialog::Rejected);

  // No: nothing changes.
  platform.answers = {MessageResult::No};
  click(censorshipLink);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, CensorQuestionText);
  EXPECT_EQ(platform.boxes[0].caption, "");
  EXPECT_EQ(platform.boxes[0].buttons, MessageButtons::YesNo);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  // Yes: the file goes and the dialog asks for a rescan.
  platform.answers = {MessageResult::Yes};
  click(censorshipLink);
  EXPECT_EQ(platform.boxes.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), AddonsDialog::RetryResult);
  EXPECT_TRUE(std::filesystem::exists(game.path / "Giants.exe"));

  detect();
  EXPECT_FALSE(install.isCensored);
  dialog->show();
  EXPECT_FALSE(censorshipLink->isVisibleTo(dialog.get()));
}

TEST_F(AddonsDialogTest, WithoutTheGameTheLinesSaySoAndTheLinkAsksForTheFolder) {
  install = GameInstall{};
  dialog->show();
  EXPECT_EQ(toWindows1252(part("patchLine")->text()), "Giants: not found");
  EXPECT_EQ(fontColor(part("patchLine")), DarkRed);
  for (const auto& [name, text] :
       {std::pair{"pmsMapPackLine", "PMS map pack 1 (1 additional map): not known"},
        std::pair{"unofficialMapPackLine", "Unofficial map pack 1 (24 maps): not known"},
        std::pair{"gmmLine", "GMM (for playing usermade maps): not known"}}) {
    EXPECT_EQ(toWindows1252(part(name)->text()), text);
    EXPECT_EQ(fontColor(part(name)), QColor(128, 128, 128)) << name;
  }
  auto* link = part<LinkLabel>("chooseFolderLink");
  ASSERT_TRUE(link->isVisibleTo(dialog.get()));
  EXPECT_EQ(toWindows1252(link->text()), "Choose its folder...");
  // Beside the patch line, within the narrow dialog.
  EXPECT_GT(link->x(), part("patchLine")->geometry().right());
  EXPECT_LE(link->geometry().right(), dialog->width());
  EXPECT_FALSE(part("censorshipLink")->isVisibleTo(dialog.get()));
  click(link);
  EXPECT_EQ(dialog->result(), AddonsDialog::ChooseFolderResult);

  // Found again: the lines as ever, the link gone.
  detect();
  showAgain();
  EXPECT_FALSE(link->isVisibleTo(dialog.get()));
  EXPECT_EQ(toWindows1252(part("patchLine")->text()), "Giants 1.400: present");
}

// The main window's side: the "Addons" button and its blinking caption.
class AddonsButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { testApp(); }

  void makeForm(const std::string& gameDir = {}) {
    StartOptions options;
    options.gameDirOverride = gameDir.empty() ? game.dir() : gameDir;
    // Not there: capture fails to start alike on every machine.
    options.captureFile = (game.path / "no-such-capture.pcap").string();
    mainWindow = std::make_unique<MainWindow>(platform, options);
    dialog = mainWindow->addonsDialog();
  }
  QColor captionColor() const {
    return child<QPushButton>(mainWindow.get(), "addonsButton")
        ->palette()
        .color(QPalette::ButtonText);
  }
  template <typename T = QLabel>
  T* part(const char* name) const {
    return child<T>(dialog, name);
  }
  const GameInstall& install() const { return mainWindow->gameInstall(); }

  FakeGameFolder game;
  RecordingPlatform platform;
  std::unique_ptr<MainWindow> mainWindow;
  AddonsDialog* dialog = nullptr;
};

TEST_F(AddonsButtonTest, ScanAgainShowsANewlyInstalledMapPack) {
  makeForm();
  ASSERT_FALSE(install().hasPmsMapPack1);
  std::vector<std::string> seen;
  ShowActions actions(dialog, {[&] {
                                 seen.push_back(toWindows1252(part("pmsMapPackLine")->text()));
                                 game.write("bin/w_m_Mecc_L6.bin", 1);
                                 part<QPushButton>("scanAgainButton")->click();
                               },
                               [&] {
                                 seen.push_back(toWindows1252(part("pmsMapPackLine")->text()));
                                 part<QPushButton>("closeButton")->click();
                               }});
  mainWindow->showAddons();
  EXPECT_EQ(actions.showings, 2);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"PMS map pack 1 (1 additional map): missing (required!)",
                                      "PMS map pack 1 (1 additional map): present"}));
  EXPECT_TRUE(install().hasPmsMapPack1);
}

TEST_F(AddonsButtonTest, CensorRemovalReopensTheDialogWithoutTheLink) {
  game.write("bin/arpfix.gzp", 10);
  makeForm();
  ASSERT_TRUE(install().isCensored);
  std::vector<bool> linkShown;
  ShowActions actions(dialog, {[&] {
                                 linkShown.push_back(part("censorshipLink")->isVisibleTo(dialog));
                                 platform.answers = {MessageResult::Yes};
                                 dialog->removeCensoring();
                               },
                               [&] {
                                 linkShown.push_back(part("censorshipLink")->isVisibleTo(dialog));
                                 part<QPushButton>("closeButton")->click();
                               }});
  mainWindow->showAddons();
  EXPECT_EQ(actions.showings, 2);
  EXPECT_EQ(linkShown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(install().isCensored);
  EXPECT_FALSE(std::filesystem::exists(game.path / "bin" / "arpfix.gzp"));
}

TEST_F(AddonsButtonTest, AFolderChosenWithoutTheGameIsScannedAndShown) {
  makeForm((game.path / "not-here").string());
  ASSERT_TRUE(install().gameDir.empty());
  platform.boxes.clear();  // the capture file's
  std::vector<std::string> seen;
  std::vector<std::string> startedAt;
  mainWindow->gameFolderChooser = [&](const std::string& start) -> std::optional<std::string> {
    startedAt.push_back(start);
    return game.dir();
  };
  ShowActions actions(dialog, {[&] {
                                 seen.push_back(toWindows1252(part("patchLine")->text()));
                                 click(part("chooseFolderLink"));
                               },
                               [&] {
                                 seen.push_back(toWindows1252(part("patchLine")->text()));
                                 part<QPushButton>("closeButton")->click();
                               }});
  mainWindow->showAddons();
  EXPECT_EQ(actions.showings, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"Giants: not found", "Giants 1.400: present"}));
  // The picker opens where the folder named was to be.
  EXPECT_EQ(startedAt, std::vector<std::string>{(game.path / "not-here").string()});
  EXPECT_EQ(install().gameDir, game.dir());
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(AddonsButtonTest, CloseEndsTheLoopAtOnce) {
  makeForm();
  ShowActions actions(dialog, {[&] { part<QPushButton>("closeButton")->click(); }});
  mainWindow->showAddons();
  EXPECT_EQ(actions.showings, 1);
}

TEST_F(AddonsButtonTest, CaptionBlinksMaroonAndYellowWhileThePatchIsMissing) {
  game.write("Giants.exe", 1630209);
  makeForm();
  ASSERT_FALSE(install().hasPatch14);
  const QTimer* blinkTimer = child<QTimer>(mainWindow.get(), "addonsBlinkTimer");
  EXPECT_TRUE(blinkTimer->isActive());
  EXPECT_EQ(blinkTimer->interval(), 600);
  EXPECT_EQ(captionColor(), QColor(Qt::black));
  const QColor expected[] = {Maroon, Yellow, Maroon, Yellow, Maroon};
  for (const QColor& colour : expected) {
    mainWindow->blinkAddonsButton();
    EXPECT_EQ(captionColor(), colour);
  }

  // The patch installed and rescanned: back to black, and the timer stops.
  game.write("Giants.exe", 1630208);
  mainWindow->locateGame();
  EXPECT_TRUE(install().hasPatch14);
  EXPECT_FALSE(blinkTimer->isActive());
  EXPECT_EQ(captionColor(), QColor(Qt::black));

  // Later versions count as patched, earlier ones do not.
  const struct {
    pe::Program exe;
    bool blinks;
  } versions[] = {{{.major = 1, .minor = 4, .build = 9, .revision = 9}, false},
                  {{.major = 1, .minor = 498, .build = 0, .revision = 0}, false},
                  {{.major = 1, .minor = 3, .build = 2, .revision = 0}, true}};
  for (const auto& v : versions) {
    game.write("Giants.exe", pe::build(v.exe));
    mainWindow->locateGame();
    EXPECT_EQ(install().hasPatch14, !v.blinks) << install().gameVersion;
    EXPECT_EQ(blinkTimer->isActive(), v.blinks) << install().gameVersion;
  }
}

}  // namespace
