/*
 * Filters and orders the records of the server list and matches search text without regard to case
 * in Windows-1252. A search is folded once with foldCase, while the texts it is compared with are
 * mostly folded byte by byte as they are scanned, so the matching functions need a search that is
 * already folded. filterAndSort drops records before it sorts the rest, and servers that did not
 * answer go through silentServerMatches instead. The drawing marks found players with the same
 * foldCase and playerMatches, so its marks agree with the filter.
 */
#include "view/ListOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "view/ListDrawing.h"

namespace {

// Indexed by the value of ListSort, so the order here must stay that of the enum; both conversions
// below rely on it.
constexpr std::array<const char*, 5> SortNames = {"first heard", "players", "round trip", "name",
                                                  "map"};

constexpr unsigned char foldByteOnce(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252's accented capitals sit 32 below their small letters, as
  // in Latin-1; 0xD7 is the multiplication sign. Š, Œ, Ž and Ÿ stand apart.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  // These three have their small letters 16 higher: 0x8A becomes 0x9A.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

// Every byte folded once, at compile time: the search and the sort by name
// fold every byte of a thousand servers' names and players at each redraw.
constexpr std::array<unsigned char, 256> FoldTable = [] {
  std::array<unsigned char, 256> table{};
  // The counter is wider than a byte because an unsigned char could never reach 256 and the loop
  // would not end.
  for (size_t c = 0; c < table.size(); ++c) table[c] = foldByteOnce(static_cast<unsigned char>(c));
  return table;
}();

inline unsigned char foldByte(unsigned char c) { return FoldTable[c]; }

bool isFull(const ServerReply& server) { return server.numPlayers == server.maxPlayers; }

}  // namespace

const char* sortKeyName(ListSort sort) { return SortNames[static_cast<size_t>(sort)]; }

// The match is exact, case and spaces included; any other text gives nullopt.
std::optional<ListSort> sortKeyFromName(std::string_view name) {
  for (size_t i = 0; i < SortNames.size(); ++i)
    if (name == SortNames[i]) return static_cast<ListSort>(i);
  return std::nullopt;
}

std::string foldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
  return folded;
}

bool containsFolded(std::string_view text, std::string_view folded) {
  if (folded.empty()) return true;
  if (text.size() < folded.size()) return false;
  const auto first = static_cast<unsigned char>(folded[0]);
  // Tries each start that leaves room for the whole search: "na" in "Anna" fails at 0 and matches
  // at 1.
  for (size_t i = 0; i + folded.size() <= text.size(); ++i) {
    if (foldByte(static_cast<unsigned char>(text[i])) != first) continue;
    size_t k = 1;
    while (k < folded.size() && foldByte(static_cast<unsigned char>(text[i + k])) ==
                                    static_cast<unsigned char>(folded[k]))
      ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

// An empty search matches no player here, though containsFolded finds it in every text; otherwise
// drawBand would mark every player line when nothing is searched.
bool playerMatches(const PlayerSlot& player, std::string_view folded) {
  return !folded.empty() && containsFolded(player.name, folded);
}

void filterAndSort(std::vector<ServerRef>& records, const ListFilter& filter, Language language) {
  // A list has few maps among many servers: each shown name is looked up
  // and folded once.
  std::unordered_map<std::string, std::string> shownMaps;
  // The returned reference outlives later insertions, since an unordered_map never moves its
  // elements; the sort by map holds two at once.
  const auto foldedMap = [&](const std::string& mapName) -> const std::string& {
    auto found = shownMaps.find(mapName);
    if (found == shownMaps.end())
      found = shownMaps.emplace(mapName, foldCase(shownMapName(mapName, language))).first;
    return found->second;
  };
  const std::string folded = foldCase(filter.search);
  const auto matches = [&](const ServerReply& server) {
    return containsFolded(server.hostName, folded) ||
           (!server.mapName.empty() &&
            foldedMap(server.mapName).find(folded) != std::string::npos) ||
           std::any_of(server.players.begin(), server.players.end(), [&](const auto& player) {
             return player && playerMatches(*player, folded);
           });
  };
  if (filter.notFull || filter.notEmpty || !folded.empty())
    std::erase_if(records, [&](const ServerRef& server) {
      return (filter.notFull && isFull(*server)) || (filter.notEmpty && server->numPlayers <= 0) ||
             (!folded.empty() && !matches(*server));
    });
  // The key must be a strict comparison, false for equal records, as stable_sort requires; equal
  // records then keep their incoming order.
  const auto byKey = [&](auto key) {
    std::stable_sort(records.begin(), records.end(),
                     [&](const ServerRef& a, const ServerRef& b) { return key(*a, *b); });
  };
  switch (filter.sort) {
    case ListSort::FirstHeard:
      break;
    case ListSort::Players:
      byKey([](const ServerReply& a, const ServerReply& b) { return a.numPlayers > b.numPlayers; });
      break;
    case ListSort::RoundTrip:
      // A captured reply has no round trip: after every measured one.
      byKey([](const ServerReply& a, const ServerReply& b) {
        const auto key = [](const ServerReply& s) {
          return s.roundTrip < 0 ? INT32_MAX : s.roundTrip;
        };
        // Round trips of 40, -1 and 25 come out as 25, 40, -1.
        return key(a) < key(b);
      });
      break;
    case ListSort::Name: {
      // Each name folded once, not at every comparison; folded texts
      // compare as their bytes unsigned, as std::string does.
      std::vector<std::pair<std::string, ServerRef>> named;
      named.reserve(records.size());
      // The move only happens inside emplace_back, after the name has been folded, so the record
      // is still there to read. Until the loop below puts them back, the references in records are
      // null.
      for (ServerRef& server : records)
        named.emplace_back(foldCase(server->hostName), std::move(server));
      std::stable_sort(named.begin(), named.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t i = 0; i < named.size(); ++i) records[i] = std::move(named[i].second);
      break;
    }
    case ListSort::Map:
      byKey([&](const ServerReply& a, const ServerReply& b) {
        return foldedMap(a.mapName) < foldedMap(b.mapName);
      });
      break;
  }
}

// No player count is known for a silent server, so either player filter leaves it out.
bool silentServerMatches(const ServerReply& silent, const ListFilter& filter) {
  if (filter.notFull || filter.notEmpty) return false;
  if (filter.search.empty()) return true;
  const std::string folded = foldCase(filter.search);
  // Joined with a colon so that a search can give the address, the port or both together.
  return containsFolded(addressToText(silent.address) + ':' + std::to_string(silent.queryPort),
                        folded) ||
         containsFolded(silent.hostName, folded);
}
