// Another option or language drawn from the snapshot held, without the
// table: each time the same snapshot and the same pixels as one taken anew,
// and where only the table can give the new picture, the snapshot is left as
// it was for the table's redraw.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "servers/ServerTable.h"
#include "view/ListDrawing.h"

namespace {

constexpr DateTime Moment = 45000.5;

DateTime secondsAgo(double seconds) { return Moment - seconds / SecondsPerDay; }

ServerRef newServer(uint32_t address, double age, bool dedicated, int players) {
  auto server = std::make_shared<ServerReply>();
  server->address = address;
  server->gameName = "giants";
  server->gameVer = "1.400";
  server->openPlaying = true;
  server->maxPlayers = 10;
  server->numPlayers = players;
  server->hostName = "Host " + std::to_string(address);
  server->mapName = "WNM_3WAY_L1";
  server->gameTypeCode = 2;
  server->dedicated = dedicated;
  server->isGMMMap = address % 4 == 1;
  server->created = server->received = secondsAgo(age);
  for (int p = 0; p < players; ++p) {
    PlayerSlot& player = server->players.emplace_back().emplace();
    player.name = p == 0 && dedicated ? "[Server]" : "P" + std::to_string(p);
    player.teamNo = 1;
    player.ping = 40 + p;
  }
  return server;
}

class ListRestyle : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }

  // The snapshot brought to `inputs` in place, or left alone: what a
  // snapshot taken anew shows, each band at its place and every pixel of
  // the part in view alike.
  void expectRestyled(ListSnapshot& kept, const ListInputs& inputs, bool inPlace) {
    const ListSnapshot before = kept;
    ASSERT_EQ(restyleSnapshot(kept, inputs), inPlace);
    if (!inPlace) {
      EXPECT_TRUE(kept.showsTheSameAs(before));
      EXPECT_EQ(kept.inputs.now, before.inputs.now);
      return;
    }
    const ListSnapshot fresh = snapshotList(table, inputs, kept.heightLimit);
    EXPECT_TRUE(kept.showsTheSameAs(fresh));
    EXPECT_EQ(kept.nextStateChange, fresh.nextStateChange);
    EXPECT_EQ(kept.young, fresh.young);
    QImage restyled, taken;
    drawListPart(restyled, kept, 0, QSize(763, 460));
    drawListPart(taken, fresh, 0, QSize(763, 460));
    EXPECT_TRUE(restyled == taken);
  }

  ServerTable table;
};

struct Step {
  const char* what;
  std::function<void(ListInputs&)> change;
  bool inPlace;
};

// The server list: dedicated hosts among plain servers, one about to turn
// Outdated.
TEST_F(ListRestyle, TheServerListTakesOptionsAndLanguageInPlace) {
  {
    const auto guard = table.lock();
    std::vector<ServerRef> servers;
    for (uint32_t i = 1; i <= 12; ++i)
      servers.push_back(newServer(i, i == 6 ? 290 : 10 * i, i % 3 == 0, static_cast<int>(i % 5)));
    servers.push_back(newServer(20, 400, true, 3));  // Outdated
    table.setServers(servers);
  }
  ListInputs inputs;
  inputs.shown.showOpen = inputs.shown.showClosed = true;
  inputs.now = Moment;
  ListSnapshot kept = snapshotList(table, inputs);
  ASSERT_EQ(kept.layout.size(), 12u);
  const Step steps[] = {
      {"nothing", [](ListInputs&) {}, true},
      {"the ping column", [](ListInputs& in) { in.options.showPing = true; }, true},
      {"the language", [](ListInputs& in) { in.language = Language::German; }, true},
      {"the host shown", [](ListInputs& in) { in.options.hideHostOnDedicated = false; }, true},
      {"a moment later", [](ListInputs& in) { in.now += 5 / SecondsPerDay; }, true},
      {"the host left out, the index shown",
       [](ListInputs& in) {
         in.options.hideHostOnDedicated = true;
         in.options.showIndex = true;
       },
       true},
      {"a record turned Outdated", [](ListInputs& in) { in.now += 10 / SecondsPerDay; }, false},
      {"the clock set back", [](ListInputs& in) { in.now -= 1 / SecondsPerDay; }, false},
      {"other add-ons", [](ListInputs& in) { in.addons.hasGmm = false; }, false},
      {"another view", [](ListInputs& in) { in.shown.showOutdated = true; }, false},
      {"the help page", [](ListInputs& in) { in.shown.help = true; }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ListInputs next = inputs;
    step.change(next);
    expectRestyled(kept, next, step.inPlace);
    // What stays in place is kept; the rest waits for the table's redraw.
    if (step.inPlace) inputs = next;
  }
}

// A search reads the maps' names in the language, and the sort by map
// orders them by it: another language there needs the table.
TEST_F(ListRestyle, ASearchInAnotherLanguageNeedsTheTable) {
  {
    const auto guard = table.lock();
    table.setServers({newServer(1, 10, false, 2), newServer(2, 20, true, 3)});
  }
  ListInputs inputs;
  inputs.now = Moment;
  inputs.shown.filter.search = "three";
  ListSnapshot kept = snapshotList(table, inputs);
  ASSERT_EQ(kept.layout.size(), 2u);
  const Step steps[] = {
      {"the ping column", [](ListInputs& in) { in.options.showPing = true; }, true},
      {"the language", [](ListInputs& in) { in.language = Language::French; }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(inputs);
    expectRestyled(kept, inputs, step.inPlace);
  }
}

// A watch history and the help page take them in place too; a history cut
// at the height limit keeps its bands only while their heights stay.
TEST_F(ListRestyle, AWatchHistoryAndTheHelpPageTakeThemInPlace) {
  const uint32_t watched = 7;
  std::vector<ServerRef> history;
  history.reserve(10);
  for (int i = 0; i < 10; ++i) history.push_back(newServer(watched, 600 - 50 * i, i % 2 == 0, 4));
  {
    const auto guard = table.lock();
    table.watches() = {Watch{watched, history}};
  }
  ListInputs inputs;
  inputs.now = Moment;
  inputs.shown.watchAddress = watched;
  ListSnapshot whole = snapshotList(table, inputs);
  const int band = whole.layout[0].height;
  ListSnapshot cut = snapshotList(table, inputs, 6 * band + band / 2);
  ASSERT_TRUE(cut.cut);
  ASSERT_EQ(cut.layout.size(), 6u);
  const Step steps[] = {
      {"the ping column", [](ListInputs& in) { in.options.showPing = true; }, true},
      {"the host shown", [](ListInputs& in) { in.options.hideHostOnDedicated = false; }, true},
      {"the language", [](ListInputs& in) { in.language = Language::Spanish; }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ListInputs next = inputs;
    step.change(next);
    expectRestyled(whole, next, true);
    const bool heightsChange =
        next.options.hideHostOnDedicated != inputs.options.hideHostOnDedicated;
    expectRestyled(cut, next, !heightsChange);
    inputs = next;
    if (heightsChange) cut = snapshotList(table, inputs, cut.heightLimit);
  }
  ListInputs help = inputs;
  help.shown = ShownList();
  help.shown.help = true;
  ListSnapshot page = snapshotList(table, help);
  help.language = Language::Italian;
  help.options.showDeaths = false;
  expectRestyled(page, help, true);
  EXPECT_EQ(page.height, HelpHeight);
}

}  // namespace
