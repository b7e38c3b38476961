#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <chrono>

#include "PrivateNetwork.h"
#include "RecordingPlatform.h"
#include "ReplyArrival.h"
#include "UiTestSupport.h"
#include "capture/CaptureSession.h"
#include "session/CommunityList.h"
#include "ui/EmptyState.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"

namespace {

class EmptyStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Ask the community list" starts a real fetch of the list: its name
    // lookup must stay inside a network of the test's own.
    if (const std::string reason = enterPrivateNetwork(); !reason.empty()) GTEST_SKIP() << reason;
    testApp();
    setAdapterLister([](std::vector<AdapterInfo>& d) { return d.clear(), true; });
  }
  void TearDown() override { setAdapterLister(nullptr); }
  std::unique_ptr<MainWindow> makeWindow() {
    StartOptions options;
    options.gameDirOverride = game.dir();
    auto window = std::make_unique<MainWindow>(platform, options);
    window->setNothingSeenDelay(std::chrono::milliseconds(0));
    window->show();
    window->redrawIfDirty();
    return window;
  }
  FakeGameFolder game;
  RecordingPlatform platform;
};

const char* const ClosedReply = "\\gamename\\giants\\hostname\\Shut\\numplayers\\0\\maxplayers\\8";

TEST_F(EmptyStateTest, AnEmptyListSaysWhatWasTriedAndOffersTheNextSteps) {
  auto window = makeWindow();
  EmptyState* empty = window->emptyState();
  ASSERT_TRUE(empty->isVisible());
  const QString text = empty->textLabel()->text();
  EXPECT_TRUE(text.contains("Tried: no capture, there is no adapter")) << text.toStdString();
  EXPECT_TRUE(text.contains("No server was asked")) << text.toStdString();
  EXPECT_TRUE(text.contains("The community server list was not asked.")) << text.toStdString();
  EXPECT_FALSE(text.contains("hidden")) << text.toStdString();
  // Three real buttons, in the list area, each reachable with Tab.
  const std::pair<QPushButton*, const char*> buttons[] = {
      {empty->askCommunityListButton(), "Ask the community list"},
      {empty->addServerButton(), "Add a server..."},
      {empty->allowCaptureButton(), "How to allow capture"},
  };
  for (const auto& [button, caption] : buttons) {
    EXPECT_TRUE(button->isVisible()) << caption;
    EXPECT_TRUE(button->isEnabled()) << caption;
    EXPECT_EQ(button->text().toStdString(), caption);
    EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << caption;
    EXPECT_GE(button->mapTo(window.get(), QPoint(0, 0)).y(), window->listView()->y()) << caption;
  }
  // Below the counts line, not over it.
  auto* counts = child<QLabel>(window.get(), "countsLine");
  ASSERT_TRUE(counts->isVisible());
  EXPECT_GT(empty->y(), counts->geometry().bottom());

  // "How to allow capture" says how, in a box asked for (a start on no
  // adapter has said so in its own box before).
  platform.boxes.clear();
  empty->allowCaptureButton()->click();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].caption, "How to allow capture");
  EXPECT_NE(platform.boxes[0].text.find("capture helper"), std::string::npos)
      << platform.boxes[0].text;
}

TEST_F(EmptyStateTest, AskingTheCommunityListFromTheEmptyListTurnsItOnAndKeepsIt) {
  auto window = makeWindow();
  EmptyState* empty = window->emptyState();
  ASSERT_TRUE(empty->isVisible());
  ASSERT_FALSE(window->askCommunityList());
  empty->askCommunityListButton()->click();
  ASSERT_TRUE(window->askCommunityList());
  // The fetch it starts fails in this network without routes.
  bool fetchEnded = false;
  const auto ended = [&fetchEnded] { fetchEnded = true; };
  QObject::connect(window->communityList(), &CommunityList::problem, ended);
  QObject::connect(window->communityList(), &CommunityList::listRead, ended);
  EXPECT_TRUE(window->currentSettings().askCommunityList);
  window->redrawIfDirty();
  EXPECT_TRUE(empty->textLabel()->text().contains("The community server list is asked."))
      << empty->textLabel()->text().toStdString();
  EXPECT_FALSE(empty->askCommunityListButton()->isEnabled());
  // Ended before the test does: a name lookup still running in Qt's lookup
  // thread when the process exits crashes there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fetchEnded && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_TRUE(fetchEnded);
}

TEST_F(EmptyStateTest, AViewThatHidesServersSaysHowManyAndWhere) {
  auto window = makeWindow();
  arriveReply(window->serverTable(), ClosedReply, {10, 0, 0, 1});
  arriveReply(window->serverTable(), ClosedReply, {10, 0, 0, 2});
  window->redrawIfDirty();
  // The Open view shows neither.
  ASSERT_TRUE(window->shownList().showOpen);
  EmptyState* empty = window->emptyState();
  ASSERT_TRUE(empty->isVisible());
  EXPECT_TRUE(empty->textLabel()->text().startsWith(
      "No server in this view; 2 servers are hidden: 2 in \"Closed\" (and in \"All\")."))
      << empty->textLabel()->text().toStdString();
  EXPECT_FALSE(child<QLabel>(window.get(), "countsLine")->isVisible());
  // In "Closed" they show, and the empty state goes.
  child<QToolButton>(window.get(), "closedViewButton")->click();
  window->requestRedraw();
  window->redrawIfDirty();
  EXPECT_FALSE(empty->isVisible());
}

TEST(EmptyListText, TellsTheCaptureAsItWent) {
  const struct {
    CaptureTried capture;
    const char* line;
  } cases[] = {
      {{"eth0", false, true, ""}, "Tried: capture on \"eth0\", running."},
      {{"lo", false, false, "lo: Operation not permitted"},
       "Tried: capture on \"lo\", not allowed: lo: Operation not permitted"},
      {{"eth1", false, false, "eth1: No such device exists"},
       "Tried: capture on \"eth1\", which failed: eth1: No such device exists"},
      {{"", true, false, ""}, "Tried: reading the capture file."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(emptyListText(c.capture, {}, false, {}).rfind(c.line, 0), 0u) << c.line;
  const struct {
    bool asked, failed;
    const char* line;
  } lists[] = {
      {false, false, "The community server list was not asked."},
      {true, false, "The community server list is asked."},
      {true, true, "The community server list was asked and could not be read."},
  };
  for (const auto& l : lists) {
    const std::string text = emptyListText({}, {}, l.asked, {}, l.failed);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), l.line);
  }
  EXPECT_NE(emptyListText({}, {"a", "b", "c", "d", "e"}, false, {})
                .find("Asked 5 servers: a, b, c and 2 more."),
            std::string::npos);
}

}  // namespace
