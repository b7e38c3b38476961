#pragma once
// The order of the server list and what it narrows to: a sort key, the
// quick filters and a search through server names, maps and players.
// Applied to the snapshot's references, never to the table.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/Records.h"
#include "text/TextTable.h"

enum class ListSort { FirstHeard, Players, RoundTrip, Name, Map };

struct ListFilter {
  ListSort sort = ListSort::FirstHeard;  // first heard: the table's own order
  bool notFull = false;
  bool notEmpty = false;
  // Windows-1252, as typed; matched without regard to case. Empty: none.
  std::string search;

  bool operator==(const ListFilter&) const = default;
};

// The name a sort key is kept under in the settings, and back; nothing for
// a name that is none.
const char* sortKeyName(ListSort sort);
std::optional<ListSort> sortKeyFromName(std::string_view name);

// Windows-1252 text with its capitals made small (A-Z and the accented
// capitals of the code page), for matching without regard to case.
std::string foldCase(std::string_view text);
// Whether `text` holds `folded` (a foldCase result) without regard to case.
bool containsFolded(std::string_view text, std::string_view folded);

// A player whose name holds the search (folded).
bool playerMatches(const PlayerSlot& player, std::string_view folded);

// Drops the records the filters and the search leave out (the search looks
// through server names, maps by their shown names, and player names), then
// sorts the
// rest stably by the key: players most first, round trip shortest first
// (none last), name and map alphabetically without regard to case.
void filterAndSort(std::vector<ServerRef>& records, const ListFilter& filter, Language language);

// Whether a server that was asked and did not answer stays in the list:
// nothing is known of its players, so either quick filter leaves it out;
// the search looks through its address with the port and the name it was
// asked by (hostName).
bool silentServerMatches(const ServerReply& silent, const ListFilter& filter);
