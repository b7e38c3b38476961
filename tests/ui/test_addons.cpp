#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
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
  int Showings = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
      ++Showings;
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
    Install.gameDir = Game.dir();
    Dialog = std::make_unique<AddonsDialog>(Platform, Install);
  }

  void setFlags(bool patch, bool pms, bool unofficial, bool gmm) {
    Install.hasPatch14 = patch;
    Install.gameVersion = patch ? "1.400" : "";
    Install.hasPmsMapPack1 = pms;
    Install.hasUnofficialMapPack1 = unofficial;
    Install.hasGmm = gmm;
  }
  template <typename T = QLabel>
  T* part(const char* name) const {
    return child<T>(Dialog.get(), name);
  }
  void showAgain() {
    Dialog->hide();
    Dialog->show();
  }
  void detect() { ASSERT_TRUE(detectGameInstall(Install, Platform.Program, Game.dir())); }

  FakeGameFolder Game;
  RecordingPlatform Platform;
  GameInstall Install;
  std::unique_ptr<AddonsDialog> Dialog;
};

TEST_F(AddonsDialogTest, LinesTellWhatIsInstalledAtEveryShowing) {
  struct Case {
    bool Patch, PMS, Unofficial, GMM;
    const char* Lines[4];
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
    setFlags(c.Patch, c.PMS, c.Unofficial, c.GMM);
    const bool flags[4] = {c.Patch, c.PMS, c.Unofficial, c.GMM};
    for (int showing = 0; showing < 2; ++showing) {
      showAgain();
      const AddonLine* lines[4] = {part<AddonLine>("patchLine"), part<AddonLine>("pmsMapPackLine"),
                                   part<AddonLine>("unofficialMapPackLine"),
                                   part<AddonLine>("gmmLine")};
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(c.Lines[k]);
        EXPECT_EQ(toWindows1252(lines[k]->text()), c.Lines[k]);
        EXPECT_EQ(fontColor(lines[k]), flags[k] ? Green : DarkRed);
        EXPECT_TRUE(lines[k]->font().bold());
        // Readable in the narrow dialog, clear of the link panel when wide.
        EXPECT_TRUE(showsWholeText(lines[k]));
        EXPECT_LE(lines[k]->geometry().right(), Dialog->width());
        EXPECT_LT(lines[k]->geometry().bottom(), k < 3 ? lines[k + 1]->y() : part<QPushButton>("closeButton")->y());
      }
    }
  }
}

TEST_F(AddonsDialogTest, ThePatchLineShowsTheGamesVersion) {
  const struct {
    const char* Version;
    bool Patched;
    const char* Line;
  } cases[] = {
      {"1.499", true, "Giants 1.499: present"},
      {"1.400", true, "Giants 1.400: present"},
      {"1.320", false, "Giants 1.320: patch 1.4 missing"},
      {"", false, "Giants patch 1.4: missing"},
  };
  for (const auto& c : cases) {
    Install.gameVersion = c.Version;
    Install.hasPatch14 = c.Patched;
    showAgain();
    const AddonLine* line = part<AddonLine>("patchLine");
    EXPECT_EQ(toWindows1252(line->text()), c.Line);
    EXPECT_EQ(fontColor(line), c.Patched ? Green : DarkRed) << c.Line;
    EXPECT_TRUE(showsWholeText(line)) << c.Line;
  }
}

TEST_F(AddonsDialogTest, OnlyTheMissingPatchBlinks) {
  const QTimer* blinkTimer = child<QTimer>(Dialog.get(), "blinkTimer");
  ASSERT_TRUE(blinkTimer->isActive());
  EXPECT_EQ(blinkTimer->interval(), 600);
  const QLabel* patchLine = part("patchLine");
  // Before the first showing the line keeps its first colour.
  const QColor first = fontColor(patchLine);
  Dialog->blinkPatchLine();
  EXPECT_EQ(fontColor(patchLine), first);

  setFlags(false, true, true, false);
  Dialog->show();
  const QColor expected[] = {Yellow, DarkRed, Yellow, DarkRed};
  for (const QColor& colour : expected) {
    Dialog->blinkPatchLine();
    EXPECT_EQ(fontColor(patchLine), colour);
    EXPECT_EQ(fontColor(part("gmmLine")), DarkRed);
  }

  // Hidden while yellow, shown again with the patch installed: green, still.
  Dialog->blinkPatchLine();
  setFlags(true, true, true, true);
  showAgain();
  for (int tick = 0; tick < 3; ++tick) {
    Dialog->blinkPatchLine();
    EXPECT_EQ(fontColor(patchLine), Green);
  }
}

TEST_F(AddonsDialogTest, OpensNarrowAndDownloadWidensItOnce) {
  const QWidget* sitesPanel = part<QWidget>("sitesPanel");
  QPushButton* download = part<QPushButton>("downloadButton");
  ASSERT_EQ(Dialog->width(), 655);
  ASSERT_EQ(Dialog->height(), 183);
  for (int showing = 0; showing < 2; ++showing) {
    showAgain();
    EXPECT_EQ(Dialog->width(), 330);
    EXPECT_GE(sitesPanel->x(), Dialog->width()) << "the sites panel is out of sight";
    EXPECT_TRUE(download->isEnabled());

    download->click();
    EXPECT_EQ(Dialog->width(), 655);
    EXPECT_LE(sitesPanel->geometry().right(), Dialog->width());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(Dialog->height(), 183);
  }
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
  Dialog->show();
  Dialog->showDownloadSites();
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
    Platform.Urls.clear();
    click(link);
    EXPECT_EQ(Platform.Urls, std::vector<std::string>{caption});
  }
  EXPECT_EQ(part("censorshipLink")->text(), "Get rid of censorship in US version");

  const struct {
    const char *Caption, *Opened;
  } cases[] = {
      {"https://example.org/giants  the fan site", "https://example.org/giants"},
      {"https://example.org/maps?pack=1", "https://example.org/maps?pack=1"},
  };
  for (const auto& c : cases) {
    Platform.Urls.clear();
    part("compatibilityLink")->setText(c.Caption);
    click(part("compatibilityLink"));
    EXPECT_EQ(Platform.Urls, std::vector<std::string>{c.Opened});
  }
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(AddonsDialogTest, ButtonsAndEscapeCloseWithTheirResults) {
  Dialog->show();
  part<QPushButton>("scanAgainButton")->click();
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), AddonsDialog::RetryResult);

  Dialog->show();
  part<QPushButton>("closeButton")->click();
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), QDialog::Rejected);

  Dialog->show();
  Dialog->setResult(AddonsDialog::RetryResult);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(Dialog.get(), &escape);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), QDialog::Rejected);
}

TEST_F(AddonsDialogTest, CensorLinkRemovesTheFileOnYesOnly) {
  // Named as a Windows installer might have cased it.
  Game.write("bin/ARPFIX.GZP", 10);
  const auto file = Game.Path / "bin" / "ARPFIX.GZP";
  detect();
  ASSERT_TRUE(Install.isCensored);
  Dialog->show();
  QLabel* censorshipLink = part("censorshipLink");
  ASSERT_TRUE(censorshipLink->isVisibleTo(Dialog.get()));
  Dialog->setResult(QDialog::Rejected);

  // No: nothing changes.
  Platform.Answers = {MessageResult::No};
  click(censorshipLink);
  ASSERT_EQ(Platform.Boxes.size(), 1u);
  EXPECT_EQ(Platform.Boxes[0].Text, CensorQuestionText);
  EXPECT_EQ(Platform.Boxes[0].Caption, "");
  EXPECT_EQ(Platform.Boxes[0].Buttons, MessageButtons::YesNo);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), QDialog::Rejected);

  // Yes: the file goes and the dialog asks for a rescan.
  Platform.Answers = {MessageResult::Yes};
  click(censorshipLink);
  EXPECT_EQ(Platform.Boxes.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), AddonsDialog::RetryResult);
  EXPECT_TRUE(std::filesystem::exists(Game.Path / "Giants.exe"));

  detect();
  EXPECT_FALSE(Install.isCensored);
  Dialog->show();
  EXPECT_FALSE(censorshipLink->isVisibleTo(Dialog.get()));
}

TEST_F(AddonsDialogTest, WithoutTheGameTheLinesSaySoAndTheLinkAsksForTheFolder) {
  Install = GameInstall{};
  Dialog->show();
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
  ASSERT_TRUE(link->isVisibleTo(Dialog.get()));
  EXPECT_EQ(toWindows1252(link->text()), "Choose its folder...");
  // Beside the patch line, within the narrow dialog.
  EXPECT_GT(link->x(), part("patchLine")->geometry().right());
  EXPECT_LE(link->geometry().right(), Dialog->width());
  EXPECT_FALSE(part("censorshipLink")->isVisibleTo(Dialog.get()));
  click(link);
  EXPECT_EQ(Dialog->result(), AddonsDialog::ChooseFolderResult);

  // Found again: the lines as ever, the link gone.
  detect();
  showAgain();
  EXPECT_FALSE(link->isVisibleTo(Dialog.get()));
  EXPECT_EQ(toWindows1252(part("patchLine")->text()), "Giants 1.400: present");
}

// The main window's side: the "Addons" button and its blinking caption.
class AddonsButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { testApp(); }

  void makeForm(const std::string& gameDir = {}) {
    StartOptions options;
    options.gameDirOverride = gameDir.empty() ? Game.dir() : gameDir;
    // Not there: capture fails to start alike on every machine.
    options.captureFile = (Game.Path / "no-such-capture.pcap").string();
    Window = std::make_unique<MainWindow>(Platform, options);
    Dialog = Window->addonsDialog();
  }
  QColor CaptionColor() const {
    return child<QPushButton>(Window.get(), "addonsButton")->palette().color(QPalette::ButtonText);
  }
  template <typename T = QLabel>
  T* part(const char* name) const {
    return child<T>(Dialog, name);
  }
  const GameInstall& install() const { return Window->gameInstall(); }

  FakeGameFolder Game;
  RecordingPlatform Platform;
  std::unique_ptr<MainWindow> Window;
  AddonsDialog* Dialog = nullptr;
};

TEST_F(AddonsButtonTest, ScanAgainShowsANewlyInstalledMapPack) {
  makeForm();
  ASSERT_FALSE(install().hasPmsMapPack1);
  std::vector<std::string> seen;
  ShowActions actions(Dialog, {[&] {
                                 seen.push_back(toWindows1252(part("pmsMapPackLine")->text()));
                                 Game.write("bin/w_m_Mecc_L6.bin", 1);
                                 part<QPushButton>("scanAgainButton")->click();
                               },
                               [&] {
                                 seen.push_back(toWindows1252(part("pmsMapPackLine")->text()));
                                 part<QPushButton>("closeButton")->click();
                               }});
  Window->showAddons();
  EXPECT_EQ(actions.Showings, 2);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"PMS map pack 1 (1 additional map): missing (required!)",
                                      "PMS map pack 1 (1 additional map): present"}));
  EXPECT_TRUE(install().hasPmsMapPack1);
}

TEST_F(AddonsButtonTest, CensorRemovalReopensTheDialogWithoutTheLink) {
  Game.write("bin/arpfix.gzp", 10);
  makeForm();
  ASSERT_TRUE(install().isCensored);
  std::vector<bool> linkShown;
  ShowActions actions(Dialog, {[&] {
                                 linkShown.push_back(part("censorshipLink")->isVisibleTo(Dialog));
                                 Platform.Answers = {MessageResult::Yes};
                                 Dialog->removeCensoring();
                               },
                               [&] {
                                 linkShown.push_back(part("censorshipLink")->isVisibleTo(Dialog));
                                 part<QPushButton>("closeButton")->click();
                               }});
  Window->showAddons();
  EXPECT_EQ(actions.Showings, 2);
  EXPECT_EQ(linkShown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(install().isCensored);
  EXPECT_FALSE(std::filesystem::exists(Game.Path / "bin" / "arpfix.gzp"));
}

TEST_F(AddonsButtonTest, AFolderChosenWithoutTheGameIsScannedAndShown) {
  makeForm((Game.Path / "not-here").string());
  ASSERT_TRUE(install().gameDir.empty());
  Platform.Boxes.clear();  // the capture file's
  std::vector<std::string> seen;
  std::vector<std::string> startedAt;
  Window->gameFolderChooser = [&](const std::string& start) -> std::optional<std::string> {
    startedAt.push_back(start);
    return Game.dir();
  };
  ShowActions actions(Dialog, {[&] {
                                 seen.push_back(toWindows1252(part("patchLine")->text()));
                                 click(part("chooseFolderLink"));
                               },
                               [&] {
                                 seen.push_back(toWindows1252(part("patchLine")->text()));
                                 part<QPushButton>("closeButton")->click();
                               }});
  Window->showAddons();
  EXPECT_EQ(actions.Showings, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"Giants: not found", "Giants 1.400: present"}));
  // The picker opens where the folder named was to be.
  EXPECT_EQ(startedAt, std::vector<std::string>{(Game.Path / "not-here").string()});
  EXPECT_EQ(install().gameDir, Game.dir());
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(AddonsButtonTest, CloseEndsTheLoopAtOnce) {
  makeForm();
  ShowActions actions(Dialog, {[&] { part<QPushButton>("closeButton")->click(); }});
  Window->showAddons();
  EXPECT_EQ(actions.Showings, 1);
}

TEST_F(AddonsButtonTest, CaptionBlinksMaroonAndYellowWhileThePatchIsMissing) {
  Game.write("Giants.exe", 1630209);
  makeForm();
  ASSERT_FALSE(install().hasPatch14);
  const QTimer* blinkTimer = child<QTimer>(Window.get(), "addonsBlinkTimer");
  EXPECT_TRUE(blinkTimer->isActive());
  EXPECT_EQ(blinkTimer->interval(), 600);
  EXPECT_EQ(CaptionColor(), QColor(Qt::black));
  const QColor expected[] = {Maroon, Yellow, Maroon, Yellow, Maroon};
  for (const QColor& colour : expected) {
    Window->blinkAddonsButton();
    EXPECT_EQ(CaptionColor(), colour);
  }

  // The patch installed and rescanned: back to black, and the timer stops.
  Game.write("Giants.exe", 1630208);
  Window->locateGame();
  EXPECT_TRUE(install().hasPatch14);
  EXPECT_FALSE(blinkTimer->isActive());
  EXPECT_EQ(CaptionColor(), QColor(Qt::black));

  // Later versions count as patched, earlier ones do not.
  const struct {
    pe::Program Exe;
    bool Blinks;
  } versions[] = {{{.Major = 1, .Minor = 4, .Build = 9, .Revision = 9}, false},
                  {{.Major = 1, .Minor = 498, .Build = 0, .Revision = 0}, false},
                  {{.Major = 1, .Minor = 3, .Build = 2, .Revision = 0}, true}};
  for (const auto& v : versions) {
    Game.write("Giants.exe", pe::build(v.Exe));
    Window->locateGame();
    EXPECT_EQ(install().hasPatch14, !v.Blinks) << install().gameVersion;
    EXPECT_EQ(blinkTimer->isActive(), v.Blinks) << install().gameVersion;
  }
}

}  // namespace

namespace {

// The censoring question has no caption. Qt's window-system plugins put the
// program's name on a window whose title is empty, so the real message box
// must carry a title that is not empty yet shows nothing.
TEST(MessageBoxCaption, AnEmptyCaptionShowsNothingNotTheProgramName) {
  testApp();
  QCoreApplication::setApplicationName("Vantorel");
  struct Case {
    std::string caption;
    bool blank;
  } cases[] = {{"", true}, {"Error", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QString shown;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      shown = box->windowTitle();
      box->close();
    });
    QtPlatform platform;
    platform.messageBox(CensorQuestionText, c.caption, MessageButtons::YesNo);
    if (c.blank) {
      EXPECT_FALSE(shown.isEmpty()) << "Qt would show the program's name";
      EXPECT_TRUE(shown.trimmed().isEmpty()) << shown.toStdString();
    } else {
      EXPECT_EQ(shown, QString::fromStdString(c.caption));
    }
  }
}

}  // namespace
