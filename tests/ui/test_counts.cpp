// What the window says over an empty list, and what -v prints from it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

#include "RecordingPlatform.h"
#include "ReplyArrival.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "session/Counts.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"

namespace {

class CountsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  }
  void TearDown() override { setAdapterLister(nullptr); }
  std::unique_ptr<MainWindow> makeWindow(bool verbose) {
    StartOptions options;
    options.gameDirOverride = game.dir();
    options.verbose = verbose;
    return std::make_unique<MainWindow>(platform, options);
  }
  FakeGameFolder game;
  RecordingPlatform platform;
};

TEST_F(CountsWindowTest, TheEmptyListShowsTheCountsUntilAServerComes) {
  auto window = makeWindow(false);
  window->show();
  auto* line = child<QLabel>(window.get(), "countsLine");
  // Not at the very start: nothing could have been heard yet.
  window->redrawIfDirty();
  EXPECT_FALSE(line->isVisible());
  window->setNothingSeenDelay(std::chrono::milliseconds(0));
  window->redrawIfDirty();
  ASSERT_TRUE(line->isVisible());
  EXPECT_TRUE(line->text().startsWith("Nothing seen yet: 0 frames captured"))
      << line->text().toStdString();
  EXPECT_TRUE(line->text().contains("Query mode")) << line->text().toStdString();
  // Over the list, below the panel, whole.
  EXPECT_GE(line->y(), window->listView()->y());
  EXPECT_GE(line->height(), line->heightForWidth(line->width()));

  // Another game's reply: counted, and the line tells what it means.
  arriveReply(window->serverTable(), "\\gamename\\quake\\hostname\\Q");
  window->redrawIfDirty();
  EXPECT_TRUE(line->isVisible());
  EXPECT_TRUE(line->text().contains("1 UDP reply from port 8911")) << line->text().toStdString();
  EXPECT_TRUE(line->text().contains("0 Giants replies")) << line->text().toStdString();

  arriveReply(window->serverTable(),
              "\\gamename\\giants\\hostname\\Here\\numplayers\\0\\maxplayers\\8");
  window->redrawIfDirty();
  EXPECT_FALSE(line->isVisible());
}

// The line wraps between words, never inside an option such as --master or
// a name such as vantorel-capture, whatever the window's width.
TEST_F(CountsWindowTest, TheEmptyListsLineWrapsBetweenWordsOnly) {
  auto window = makeWindow(false);
  window->setNothingSeenDelay(std::chrono::milliseconds(0));
  window->show();
  window->redrawIfDirty();
  auto* line = child<QLabel>(window.get(), "countsLine");
  ASSERT_TRUE(line->isVisible());
  const QString text = line->text();
  ASSERT_TRUE(text.contains("master")) << text.toStdString();
  for (int width = 200; width <= 1200; width += 3) {
    QTextLayout layout(text, line->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
      row.setLineWidth(width);
      // A row after a hyphen, plain or non-breaking, breaks a word.
      const int start = row.textStart();
      if (start > 0 && (text[start - 1] == '-' || text[start - 1] == QChar(0x2011)))
        ADD_FAILURE() << "at " << width << " px a row starts inside a word: "
                      << text.mid(std::max(0, start - 12), 24).toStdString();
    }
    layout.endLayout();
  }
}

TEST_F(CountsWindowTest, MinusVPrintsTheCountsEveryTenSeconds) {
  for (const bool verbose : {false, true}) {
    auto window = makeWindow(verbose);
    auto* timer = child<QTimer>(window.get(), "countsTimer");
    EXPECT_EQ(timer->isActive(), verbose);
    EXPECT_EQ(timer->interval(), 10000);
  }
  auto window = makeWindow(true);
  arriveReply(window->serverTable(),
              "\\gamename\\giants\\hostname\\Here\\numplayers\\0\\maxplayers\\8");
  testing::internal::CaptureStderr();
  window->printCounts();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vantorel: 0 frames captured, 0 dropped by the kernel, 1 UDP reply from port 8911, "
            "1 Giants reply, 1 server; game 1.400\n");
}

}  // namespace
