// Servers that were asked and did not answer: greyed bands after the others
// in the views that show Outdated records, found by the search, and a
// normal band once they answer.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "servers/ServerTable.h"
#include "view/ListDrawing.h"
#include "view/ListOrder.h"

namespace {

constexpr DateTime Moment = 45000.5;

ServerRef answered(uint32_t address, const std::string& name, DateTime at = Moment) {
  auto s = std::make_shared<ServerReply>(at - 10.0 / SecondsPerDay);
  s->address = address;
  s->gameName = "giants";
  s->gameVer = "1.400";
  s->openPlaying = true;
  s->hostName = name;
  s->mapName = "WNM_3WAY_L1";
  s->numPlayers = 1;
  s->maxPlayers = 8;
  s->received = s->created;
  s->players.push_back(PlayerSlot{"Ann", 0, 0, 0, 1, ""});
  return s;
}

ListInputs view(bool open, bool closed, bool outdated) {
  ListInputs inputs{ShownList(), Language::English, {}, {}, Moment};
  inputs.shown.showOpen = open;
  inputs.shown.showClosed = closed;
  inputs.shown.showOutdated = outdated;
  return inputs;
}

// The addresses of the bands, and which of them are silent.
struct Shown {
  std::vector<uint32_t> addresses;
  std::vector<bool> silent;
  bool operator==(const Shown&) const = default;
};
Shown shownIn(const ListSnapshot& snapshot) {
  Shown shown;
  for (size_t row = 0; row < snapshot.layout.size(); ++row) {
    shown.addresses.push_back(snapshot.layout[row].server->address);
    shown.silent.push_back(snapshot.isSilent(row));
  }
  return shown;
}

// Pixels of the list's grey in a rectangle of the picture, and of any
// other colour than black and that grey.
struct Colours {
  int grey = 0;
  int other = 0;
};
Colours coloursIn(const QImage& picture, QRect area) {
  Colours colours;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() == 0 && c.green() == 0 && c.blue() == 0) continue;
      // Smoothed text is shades of its colour: grey has no hue.
      if (c.red() == c.green() && c.green() == c.blue())
        ++colours.grey;
      else
        ++colours.other;
    }
  return colours;
}

class SilentServers : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    table.publish(answered(1, "Open one"));
    table.publish(answered(2, "Old one", Moment - 400.0 / SecondsPerDay));
    table.noteSilent({{ServerKey(7, 8911), "quiet.example"}, {ServerKey(8, 8912), "0.0.0.8:8912"}},
                     Moment - 5.0 / SecondsPerDay);
  }
  ServerTable table;
};

TEST_F(SilentServers, TheyAreShownAfterTheOthersInAllAndOutdatedOnly) {
  const Shown all{{1, 2, 7, 8}, {false, false, true, true}};
  const Shown outdated{{2, 7, 8}, {false, true, true}};
  const Shown open{{1}, {false}};
  const Shown closed{{}, {}};
  EXPECT_EQ(shownIn(snapshotList(table, view(true, true, true))), all);
  EXPECT_EQ(shownIn(snapshotList(table, view(false, false, true))), outdated);
  EXPECT_EQ(shownIn(snapshotList(table, view(true, false, false))), open);
  EXPECT_EQ(shownIn(snapshotList(table, view(false, true, false))), closed);
  const ListSnapshot snapshot = snapshotList(table, view(true, true, true));
  EXPECT_EQ(snapshot.states[2], ServerState::Outdated);
  EXPECT_EQ(snapshot.layout[3].top, snapshot.layout[2].top + snapshot.layout[2].height);
  EXPECT_EQ(snapshot.height, snapshot.layout[3].top + snapshot.layout[3].height);
  // A watch history is of a server that answered.
  ListInputs watch = view(true, true, true);
  watch.shown.watchAddress = ServerKey(7, 8911);
  EXPECT_EQ(snapshotList(table, watch).silentBands, 0u);
}

TEST_F(SilentServers, TheSearchFindsThemByAddressOrNameAndQuickFiltersLeaveThemOut) {
  struct Case {
    const char* search;
    bool notFull, notEmpty;
    std::vector<uint32_t> shown;
  };
  const std::vector<Case> cases = {
      {"QUIET", false, false, {7}},      // the name it was asked by, any case
      {"0.0.0.8", false, false, {8}},    // its address
      {":8911", false, false, {7}},      // the port, as address:port
      {"one", false, false, {2, 1}},     // the servers that answered, by name
      {"", false, false, {2, 1, 7, 8}},  // sorted by name, the silent ones after
      {"", true, false, {2, 1}},         // nothing known of its players
      {"", false, true, {2, 1}},
  };
  for (const Case& c : cases) {
    ListInputs inputs = view(true, true, true);
    inputs.shown.filter = {ListSort::Name, c.notFull, c.notEmpty, c.search};
    EXPECT_EQ(shownIn(snapshotList(table, inputs)).addresses, c.shown) << c.search;
  }
}

TEST_F(SilentServers, TheirBandIsGreyAndTurnsNormalWhenTheServerAnswers) {
  ListSnapshot snapshot = snapshotList(table, view(false, false, true));
  ASSERT_EQ(snapshot.layout.size(), 3u);
  QImage picture;
  drawListPart(picture, snapshot, snapshot.layout[1].top, QSize(763, snapshot.layout[1].height));
  const Colours silent = coloursIn(picture, picture.rect());
  EXPECT_GT(silent.grey, 100) << "its address, name and when it was asked";
  EXPECT_EQ(silent.other, 0) << "nothing but grey";

  // It answers: one Open band of it, in the Open view; none in Outdated.
  table.publish(answered(7, "Back again"));
  EXPECT_TRUE(refreshSnapshot(snapshot, table, view(false, false, true)));
  EXPECT_EQ(shownIn(snapshot), (Shown{{2, 8}, {false, true}}));
  ListSnapshot open = snapshotList(table, view(true, false, false));
  ASSERT_EQ(shownIn(open), (Shown{{1, 7}, {false, false}}));
  drawListPart(picture, open, open.layout[1].top, QSize(763, open.layout[1].height));
  EXPECT_GT(coloursIn(picture, picture.rect()).other, 100) << "a band in colour again";
}

}  // namespace
