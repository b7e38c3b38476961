// The list's sort, quick filters and search, applied to what a redraw
// takes; and the players a search finds, drawn so that they stand out.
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

ServerRef server(uint32_t address, const std::string& name, int players, int maxPlayers,
                 const std::string& map, int roundTrip = -1) {
  auto s = std::make_shared<ServerReply>();
  s->address = address;
  s->gameName = "giants";
  s->gameVer = "1.400";
  s->openPlaying = true;
  s->hostName = name;
  s->numPlayers = players;
  s->maxPlayers = maxPlayers;
  s->mapName = map;
  s->roundTrip = roundTrip;
  s->created = s->received = Moment - 10.0 / SecondsPerDay;
  for (int i = 0; i < players; ++i) {
    s->players.push_back(std::make_unique<PlayerSlot>());
    s->players.back()->name = name.substr(0, 1) + "player" + std::to_string(i);
    s->players.back()->teamNo = 1;
  }
  return s;
}

// Five servers in the order they were first heard.
std::vector<ServerRef> heard() {
  std::vector<ServerRef> list = {server(1, "kabuto's Lair", 5, 12, "WNM_3WAY_L1", 80),
                                 server(2, "Arena", 0, 8, "WNM_Reaper_L2", 20),
                                 server(3, "Zoe's", 8, 8, "WN_Cliffs"),
                                 server(4, "\xC9toile", 2, 16, "WNM_Mecc_L1", 40),
                                 server(5, "Busy", 8, 16, "WNM_3WAY_L2", 20)};
  list[3]->players[1]->name = "Ren\xE9";
  return list;
}

std::vector<uint32_t> addressesOf(const std::vector<ServerRef>& list) {
  std::vector<uint32_t> out;
  out.reserve(list.size());
  for (const ServerRef& s : list) out.push_back(s->address);
  return out;
}

TEST(ListOrder, SortsByEachKeyStablyAndFirstHeardKeepsTheTablesOrder) {
  struct Case {
    ListSort sort;
    std::vector<uint32_t> order;
  };
  for (const Case& c :
       {Case{ListSort::FirstHeard, {1, 2, 3, 4, 5}}, Case{ListSort::Players, {3, 5, 1, 4, 2}},
        Case{ListSort::RoundTrip, {2, 5, 4, 1, 3}},
        // Case does not count; É sorts after the Latin letters.
        Case{ListSort::Name, {2, 5, 1, 3, 4}},
        // By the shown name: _Cliffs, Mecc v. Mecc I, Reaper v.
        // Reaper II, Three Way Island I, II.
        Case{ListSort::Map, {3, 4, 2, 1, 5}}}) {
    SCOPED_TRACE(sortKeyName(c.sort));
    std::vector<ServerRef> list = heard();
    ListFilter filter;
    filter.sort = c.sort;
    filterAndSort(list, filter, Language::English);
    EXPECT_EQ(addressesOf(list), c.order);
  }
}

TEST(ListOrder, QuickFiltersAndTheSearchNarrowTheList) {
  struct Case {
    bool notFull, notEmpty;
    std::string search;
    std::vector<uint32_t> left;
  };
  for (const Case& c :
       {Case{true, false, "", {1, 2, 4, 5}}, Case{false, true, "", {1, 3, 4, 5}},
        Case{true, true, "", {1, 4, 5}}, Case{false, false, "KABUTO", {1}},  // a server's name
        Case{false, false, "three way", {1, 5}},  // a map by its shown name
        Case{false, false, "WNM_3WAY", {}},       // not by its key
        Case{false, false, "ren\xC9", {4}},       // a player, accents folded
        Case{false, false, "zplayer7", {3}},      // a player of a full server
        Case{true, false, "zplayer7", {}}, Case{false, false, "nobody", {}}}) {
    SCOPED_TRACE(c.search);
    std::vector<ServerRef> list = heard();
    ListFilter filter;
    filter.notFull = c.notFull;
    filter.notEmpty = c.notEmpty;
    filter.search = c.search;
    filterAndSort(list, filter, Language::English);
    EXPECT_EQ(addressesOf(list), c.left);
  }
}

TEST(ListOrder, SortKeysKeepTheirNamesForTheSettings) {
  for (ListSort sort : {ListSort::FirstHeard, ListSort::Players, ListSort::RoundTrip,
                        ListSort::Name, ListSort::Map})
    EXPECT_EQ(sortKeyFromName(sortKeyName(sort)), sort);
  EXPECT_FALSE(sortKeyFromName("fastest"));
}

// How many pixels of the first band's first player column are of the found
// players' orange; text is smoothed, so shades of it count too.
int orangePixels(const QImage& picture) {
  int n = 0;
  for (int y = 32; y < 80; ++y)
    for (int x = 312; x < 440; ++x) {
      const QColor c = picture.pixelColor(x, y);
      n += c.red() > 120 && c.red() > c.green() + 40 && c.green() > c.blue() + 30;
    }
  return n;
}

TEST(ListOrder, TheSnapshotIsSortedAndAFoundPlayerIsDrawnMarked) {
  ensureGuiApp();
  ServerTable table;
  for (const ServerRef& s : heard()) table.publish(s);
  ListInputs inputs{ShownList(), Language::English, {}, {}, Moment};
  inputs.shown.showClosed = true;
  inputs.shown.filter.sort = ListSort::Players;
  const ListSnapshot sorted = snapshotList(table, inputs);
  ASSERT_EQ(sorted.layout.size(), 5u);
  EXPECT_EQ(sorted.layout[0].server->address, 3u);
  EXPECT_EQ(sorted.layout[0].top, 0);

  QImage plain, searched;
  drawListPart(plain, sorted, 0, QSize(763, 500));
  EXPECT_EQ(orangePixels(plain), 0);
  inputs.shown.filter.search = "Bplayer3";
  const ListSnapshot found = snapshotList(table, inputs);
  ASSERT_EQ(found.layout.size(), 1u);
  drawListPart(searched, found, 0, QSize(763, 500));
  EXPECT_GT(orangePixels(searched), 20);

  // A watch history is a time line: no filter, no order of its own.
  ListInputs watch = inputs;
  watch.shown.watchAddress = ServerKey(1);
  EXPECT_EQ(shownAlike(watch.shown).filter, ListFilter());
}

}  // namespace
