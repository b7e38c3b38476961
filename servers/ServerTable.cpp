#include "servers/ServerTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "servers/Decode.h"
#include "servers/ServerState.h"
#include "servers/ShortTexts.h"
#include "text/TextTable.h"

namespace {

using short_texts::is;
using short_texts::sameBytes;

constexpr std::array<std::string_view, 8> GameTypeKeys = {
    "GTypeBuild",         "GTypeBuildCap",   "GTypeDM",         "GTypeDMCap",
    "GTypeDMCapFullBase", "GTypeDMFullBase", "GTypeDefendBase", "GTypeDefendBaseCap"};

// The rows that the last few lookups of one group found, kept per thread:
// the same map, game type and team texts come reply after reply, and the
// text table is constant, so a text equal to one looked up before has the
// row it had then. Texts longer than an entry holds are always looked up.
struct RowMemo {
  static constexpr size_t Entries = 4;
  static constexpr size_t MaxText = 48;
  struct Entry {
    bool used = false;
    uint8_t size = 0;
    int16_t row = -1;
    char text[MaxText];
  };
  Entry entries[Entries];
  unsigned next = 0;
};

thread_local RowMemo mapRows, gameTypeRows, teamRows;

int memoTextRow(RowMemo& memo, std::string_view prefix, std::string_view text) {
  const bool fits = text.size() <= RowMemo::MaxText;
  if (fits)
    for (const RowMemo::Entry& entry : memo.entries)
      if (entry.used && entry.size == text.size() &&
          sameBytes(entry.text, text.data(), text.size()))
        return entry.row;
  const int row = findTextRow(prefix, text);
  if (fits) {
    RowMemo::Entry& entry = memo.entries[memo.next++ % RowMemo::Entries];
    entry.used = true;
    entry.size = static_cast<uint8_t>(text.size());
    entry.row = static_cast<int16_t>(row);
    if (!text.empty()) std::memcpy(entry.text, text.data(), text.size());
  }
  return row;
}

// The code of a game type's key: its place among GameTypeKeys, 8 for any
// other key.
int32_t gameTypeCodeOfKey(std::string_view key) {
  for (size_t code = 0; code < GameTypeKeys.size(); ++code)
    if (key == GameTypeKeys[code]) return static_cast<int32_t>(code);
  return 8;
}

int32_t gameTypeCodeOf(std::string_view gameType) {
  // The code of every row's key, worked out once.
  static const std::array<int32_t, TextRows> CodeOfRow = [] {
    std::array<int32_t, TextRows> codes{};
    for (int row = 0; row < TextRows; ++row) codes[row] = gameTypeCodeOfKey(TextTable[row][0]);
    return codes;
  }();
  const int row = memoTextRow(gameTypeRows, "GType", gameType);
  return row < 0 ? gameTypeCodeOfKey(gameType) : CodeOfRow[row];
}

void classifyMap(ServerReply& record) {
  // The row whose key the map name leads to: a name in no row leads to no
  // row of the map groups either.
  const int row = memoTextRow(mapRows, "WN", record.mapName);
  if (row == 1) {
    record.mapKind = 4;
    record.mapNumber = 5;
  } else if (row >= 2 && row <= 5) {
    record.mapKind = 3;
    record.mapNumber = row - 1;
  } else if (row >= 6 && row <= 9) {
    record.mapKind = 1;
    record.mapNumber = row - 5;
  } else if (row >= 10 && row <= 13) {
    record.mapKind = 2;
    record.mapNumber = row - 9;
  } else if (row == 14) {
    record.mapKind = 1;
    record.mapNumber = 6;
  } else if (row >= 15 && row <= 22) {
    record.mapKind = 3;
  } else if (row >= 23 && row <= 38) {
    record.mapKind = 1;
  }
}

// What a team key says: the team's number, or -1 when the key names no
// team, and whether it names a race (CommTeamNoNA) rather than a colour.
struct TeamOfKey {
  int32_t number = -1;
  bool race = false;
};

TeamOfKey teamOfKey(std::string_view key) {
  const bool recognised = key.starts_with("CommTeamNo") &&
                          (key.size() == 11 || (key.size() == 12 && key[11] == 'A')) &&
                          key[10] >= '0' && key[10] <= '4';
  if (!recognised) return {};
  return {key[10] - '0', key.size() == 12};
}

TeamOfKey teamOf(std::string_view team) {
  // Every row's key read once.
  static const std::array<TeamOfKey, TextRows> TeamOfRow = [] {
    std::array<TeamOfKey, TextRows> teams{};
    for (int row = 0; row < TextRows; ++row) teams[row] = teamOfKey(TextTable[row][0]);
    return teams;
  }();
  const int row = memoTextRow(teamRows, "CommTeamNo", team);
  return row < 0 ? teamOfKey(team) : TeamOfRow[row];
}

void classifyTeams(ServerReply& record) {
  // The players of a server share a few team texts: each is looked up once.
  std::array<std::pair<std::string_view, TeamOfKey>, 6> known;
  size_t knownCount = 0;
  for (auto& slot : record.players) {
    if (!slot) continue;
    const std::string_view team = slot->team;
    const auto end = known.begin() + knownCount;
    const auto hit = std::find_if(known.begin(), end,
                                  [&](const auto& k) { return short_texts::same(k.first, team); });
    TeamOfKey found;
    if (hit != end) {
      found = hit->second;
    } else {
      found = teamOf(team);
      if (knownCount < known.size()) known[knownCount++] = {team, found};
    }
    slot->teamNo = found.number;
    if (found.race) record.mapKind = 3;
  }
}

// Makes room for one more element with the usual geometric growth, so that
// the push_back that follows cannot throw.
template <typename T>
void reserveOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<size_t>(8, v.capacity() * 2));
}

// The record that a publish on this thread took out of the table when
// nobody else held it any more: the next reply decoded on the thread is
// written into it, so that the record, its text buffers and its player
// slots are not freed and allocated again for every reply. Records are
// shared by strong references only (the table, the histories, the
// selection), so a record that the table held last can be seen by nobody.
thread_local ServerRef spareRecord;

// An empty record stamped `time`, exactly as a new one would be: the spare
// one when there is one, every field copied from an empty record. Copying
// empty texts and an empty slot list keeps the buffers they had.
ServerRef freshRecord(DateTime time) {
  ServerRef record = std::move(spareRecord);
  if (!record || record.use_count() != 1) return std::make_shared<ServerReply>(time);
  static const ServerReply EmptyRecord(0.0);
  *record = EmptyRecord;
  record->created = time;
  return record;
}

// A slot that no player key named, only its numbers or team (their part
// came, the name's was lost): no player to show, so not one at all.
void dropNamelessPlayers(ServerReply& record) {
  for (OptionalPlayer& slot : record.players)
    if (slot && slot->name.empty()) slot.reset();
  while (!record.players.empty() && !record.players.back()) record.players.pop_back();
}

}  // namespace

bool isDedicatedHost(const ServerReply& record) {
  if (record.players.empty() || !record.players[0] || !is(record.players[0]->name, "[Server]"))
    return false;
  int64_t present = 0;
  for (const auto& slot : record.players)
    if (slot) ++present;
  return present == static_cast<int64_t>(record.numPlayers) + 1;
}

void classifyServer(ServerReply& record) {
  record.gameTypeCode = gameTypeCodeOf(record.gameType);
  classifyMap(record);
  classifyTeams(record);
  record.isGMMMap = record.mapKind == 0 && record.mapName.starts_with("WN");
}

namespace {

// The table's keys: a reply's (address, query port) and a list entry's
// (address, game port) apart by a tag above both.
uint64_t replyKey(uint32_t address, uint16_t port) {
  return address | uint64_t{port} << 32 | uint64_t{1} << 48;
}
uint64_t listedKey(uint32_t address, int32_t gamePort) {
  return address | uint64_t{static_cast<uint16_t>(gamePort)} << 32 | uint64_t{2} << 48;
}

}  // namespace

uint32_t ServerTable::entryOf(uint64_t key) const {
  const auto it = m_indexOf.find(key);
  return it == m_indexOf.end() ? NoEntry : it->second;
}

uint32_t ServerTable::replyEntryForGamePort(uint32_t address, int32_t gamePort) const {
  for (size_t i = 0; i < m_servers.size(); ++i)
    if (m_servers[i]->address == address && m_keys[i].listed == NoKey &&
        m_servers[i]->hostPort == gamePort)
      return static_cast<uint32_t>(i);
  return NoEntry;
}

ServerRef ServerTable::find(ServerKey key) const {
  const uint32_t i = entryOf(replyKey(key.address, key.port));
  if (i != NoEntry) return m_servers[i];
  // A server shown from the list alone has no reply key yet.
  for (const ServerRef& server : m_servers)
    if (serverKeyOf(*server) == key) return server;
  return nullptr;
}

void ServerTable::markHeard(size_t index) {
  const auto i = static_cast<uint32_t>(index);
  if (m_heardLast == i) return;
  // Out of the list, if it is in it...
  if (index < m_earlier.size() && (m_earlier[i] != NoEntry || m_silentLongest == i)) {
    if (m_earlier[i] != NoEntry)
      m_later[m_earlier[i]] = m_later[i];
    else
      m_silentLongest = m_later[i];
    if (m_later[i] != NoEntry) m_earlier[m_later[i]] = m_earlier[i];
  }
  // ...and onto its end.
  m_earlier[i] = m_heardLast;
  m_later[i] = NoEntry;
  if (m_heardLast != NoEntry) m_later[m_heardLast] = i;
  m_heardLast = i;
  if (m_silentLongest == NoEntry) m_silentLongest = i;
}

ServerTable::Slot ServerTable::slotFor(const ServerReply& record, ReplySections sections,
                                       bool fromList) {
  uint32_t own = NoEntry;
  if (fromList) {
    own = entryOf(listedKey(record.address, record.hostPort));
    if (own == NoEntry) own = replyEntryForGamePort(record.address, record.hostPort);
  } else {
    own = entryOf(replyKey(record.address, record.queryPort));
    // A reply that names its game port takes the place of that port's list
    // entry, unless another reply holds it.
    if (own == NoEntry && (sections & InfoSection)) {
      const uint32_t listed = entryOf(listedKey(record.address, record.hostPort));
      if (listed != NoEntry && m_keys[listed].reply == NoKey) own = listed;
    }
  }
  if (own != NoEntry) return {own, true};
  if (m_servers.size() < m_capacity) return {m_servers.size(), false};
  if (!m_boundReported) {
    m_boundReported = true;
    std::fprintf(stderr,
                 "vantorel: the server table holds %zu servers; a new server now takes the "
                 "place of the server silent longest\n",
                 m_capacity);
  }
  for (uint32_t i = m_silentLongest; i != NoEntry; i = m_later[i])
    if (watchIndexOf(serverKeyOf(*m_servers[i])) < 0) return {i, false};
  return {std::string_view::npos, false};
}

int ServerTable::watchIndexOf(ServerKey key) const {
  for (size_t k = 0; k < m_watches.size(); ++k)
    if (m_watches[k].address == key.address && m_watches[k].port == key.port)
      return static_cast<int>(k);
  return -1;
}

const WatchHistory* ServerTable::historyOf(ServerKey key) const {
  const int k = watchIndexOf(key);
  return k < 0 ? nullptr : &m_watches[k].history;
}

ServerTable::ServerTable() : m_assembler([this](ArrivedReply&& reply) { publishArrived(reply); }) {}

void ServerTable::publish(const ServerRef& record, ReplySections sections) {
  publishRecord(record, sections, false);
}

bool ServerTable::publishListed(const ServerRef& record) {
  return publishRecord(record, AllSections, true);
}

bool ServerTable::publishRecord(const ServerRef& record, ReplySections sections, bool fromList) {
  // A reply with its own game name can be judged before the lock is taken;
  // one without it is judged by the record it updates.
  if ((sections & BasicSection) && !is(record->gameName, "giants")) return false;
  if (sections == 0) return false;

  const std::lock_guard<std::mutex> guard(m_mutex);
  const auto [index, own] = slotFor(*record, sections, fromList);
  if (index == std::string_view::npos) return false;  // full of watched servers
  const bool added = index == m_servers.size();
  const bool replaced = !added && !own;
  EntryKeys keys = own ? m_keys[index] : EntryKeys{};
  const uint64_t key = fromList ? listedKey(record->address, record->hostPort)
                                : replyKey(record->address, record->queryPort);
  uint64_t& slotKey = fromList ? keys.listed : keys.reply;
  const bool newKey = slotKey == NoKey;
  slotKey = key;
  if (fromList && own) {
    if (!m_servers[index]->listed && !isOutdated(*m_servers[index], record->created)) {
      // The reply stands; the list entry now finds it at once.
      if (newKey) {
        m_indexOf.emplace(key, static_cast<uint32_t>(index));
        m_keys[index] = keys;
      }
      return false;
    }
    // The list's record stands in for the server that answers on that port.
    record->queryPort = m_servers[index]->queryPort;
  }
  // The entry may be another server's that gives way at the bound.
  const ServerReply* current = own ? m_servers[index].get() : nullptr;
  // The published record is always one nobody else holds yet, so that the
  // histories keep their snapshots; it is complete by the time another
  // thread finds it.
  const ServerRef merged = mergeReply(current, record, sections);
  if (!is(merged->gameName, "giants")) return false;
  merged->dedicated = isDedicatedHost(*merged);
  classifyServer(*merged);

  // Everything that can fail (allocation) happens before the first change,
  // so a failure leaves the table and the histories as they were, never
  // the record in one and missing from another. A server is watched once.
  const int watch = watchIndexOf(serverKeyOf(*merged));
  if (added) {
    reserveOneMore(m_servers);
    reserveOneMore(m_earlier);
    reserveOneMore(m_later);
    reserveOneMore(m_keys);
  }
  if (watch >= 0) {
    WatchHistory& history = m_watches[watch].history;
    const size_t share = std::min(WatchHistory::MaxBytes, m_historyBudget / m_watches.size());
    if (history.maxBytes() != share &&
        (history.maxBytes() == WatchHistory::MaxBytes || history.maxBytes() == m_historyShare))
      history.setMaxBytes(share);
    m_historyShare = share;
    history.prepare(merged);
  }
  // The last step that can fail: inserting one key changes nothing when it
  // throws, and nothing after it allocates.
  if (newKey) m_indexOf.emplace(key, static_cast<uint32_t>(index));

  if (added) {
    m_servers.push_back(merged);
    m_earlier.push_back(NoEntry);
    m_later.push_back(NoEntry);
    m_keys.push_back(keys);
  } else {
    if (replaced) {
      if (m_keys[index].reply != NoKey) m_indexOf.erase(m_keys[index].reply);
      if (m_keys[index].listed != NoKey) m_indexOf.erase(m_keys[index].listed);
    }
    m_keys[index] = keys;
    ServerRef previous = std::exchange(m_servers[index], merged);
    // Kept for the next reply when the table held it last (not when the
    // record published is the one it replaces).
    if (previous.use_count() == 1) spareRecord = std::move(previous);
  }
  markHeard(index);
  // Heard at last: it is silent no more.
  if (!m_silent.empty())
    std::erase_if(m_silent, [key = serverKeyOf(*merged)](const ServerRef& silent) {
      return serverKeyOf(*silent) == key;
    });
  if (watch >= 0) m_watches[watch].history.append(merged);
  requestRedraw();
  if (!fromList) ++m_giantsReplies;
  m_serverCount = m_servers.size();
  if (m_onPublished) m_onPublished(*merged);
  return true;
}

void ServerTable::publishArrived(const ArrivedReply& reply) {
  auto record = std::make_shared<ServerReply>(reply.time);
  record->address = reply.address;
  record->queryPort = reply.port;
  record->received = reply.time;
  record->roundTrip = reply.roundTrip;
  record->incomplete = !reply.complete;
  const ReplySections sections = decodeReply(reply.text, *record);
  if (sections & PlayersSection) dropNamelessPlayers(*record);
  publish(record, sections);
}

void ServerTable::handlePayload(uint32_t address, uint16_t port, std::string_view payload,
                                DateTime time, int32_t roundTrip) noexcept {
  ++m_queryPortReplies;
  // Whatever one reply does (out of memory), the road it came on goes on.
  try {
    // Decoded on the walk that reads its part information: a reply that
    // came whole, nearly every one, is published from this record, and its
    // text is neither copied nor walked again.
    ServerRef record = freshRecord(time);
    record->address = address;
    record->queryPort = port;
    record->received = time;
    record->roundTrip = roundTrip;
    ReplyPartInfo part;
    const ReplySections sections = decodeReply(payload, *record, &part);
    if (m_assembler.take(address, port, payload, time, roundTrip, part) ==
        ReplyAssembler::Taken::Whole) {
      if (sections & PlayersSection) dropNamelessPlayers(*record);
      publish(record, sections);
    }
  } catch (...) {
  }
}

void ServerTable::handlePayload(uint32_t address, uint16_t port,
                                std::string_view payload) noexcept {
  try {
    // The clock is read only for datagrams of a reply port.
    const DateTime now = currentDateTime();
    handlePayload(address, port, payload, now);
  } catch (...) {
  }
}

TrafficCounts ServerTable::counts() const {
  return {m_queryPortReplies.load(), m_giantsReplies.load(), m_serverCount.load()};
}

void ServerTable::expireReplies(DateTime now) noexcept {
  try {
    m_assembler.expire(now);
  } catch (...) {
  }
}

void ServerTable::flushReplies() noexcept {
  try {
    m_assembler.flush();
  } catch (...) {
  }
}

void ServerTable::setServers(std::vector<ServerRef> servers) {
  clearEntries();
  m_servers = std::move(servers);
  m_servers.shrink_to_fit();
  m_serverCount = m_servers.size();
  m_earlier.assign(m_servers.size(), NoEntry);
  m_later.assign(m_servers.size(), NoEntry);
  m_keys.assign(m_servers.size(), EntryKeys{});
  for (size_t i = 0; i < m_servers.size(); ++i) {
    const ServerReply& server = *m_servers[i];
    uint64_t& key = server.listed ? m_keys[i].listed : m_keys[i].reply;
    const uint64_t wanted = server.listed ? listedKey(server.address, server.hostPort)
                                          : replyKey(server.address, server.queryPort);
    if (m_indexOf.try_emplace(wanted, static_cast<uint32_t>(i)).second) key = wanted;
    markHeard(i);
  }
}

void ServerTable::clearEntries() {
  m_servers.clear();
  m_serverCount = 0;
  m_indexOf.clear();
  m_keys.clear();
  m_earlier.clear();
  m_later.clear();
  m_silentLongest = m_heardLast = NoEntry;
}

void ServerTable::clear() {
  m_assembler.clear();
  const std::lock_guard<std::mutex> guard(m_mutex);
  clearEntries();
  m_watches.clear();
  m_silent.clear();
}

void ServerTable::noteSilent(const std::vector<AskedServer>& silent, DateTime asked) {
  if (silent.empty()) return;
  const std::lock_guard<std::mutex> guard(m_mutex);
  // A server shown from the list alone is found by its query port only by
  // a look through the whole list: done once for the round.
  std::unordered_set<uint64_t> known;
  known.reserve(m_servers.size());
  for (const ServerRef& server : m_servers)
    known.insert(replyKey(server->address, server->queryPort));
  bool changed = false;
  for (const AskedServer& server : silent) {
    if (known.contains(replyKey(server.key.address, server.key.port))) continue;
    const auto kept = std::find_if(m_silent.begin(), m_silent.end(), [&](const ServerRef& s) {
      return serverKeyOf(*s) == server.key;
    });
    if (kept == m_silent.end() && m_silent.size() >= m_capacity) continue;
    // Records never change once out: a new time is a new record.
    auto record = std::make_shared<ServerReply>(asked);
    record->address = server.key.address;
    record->queryPort = server.key.port;
    record->hostName = server.name;
    record->received = asked;
    if (kept == m_silent.end())
      m_silent.push_back(std::move(record));
    else
      *kept = std::move(record);
    changed = true;
  }
  if (changed) requestRedraw();
}

void ServerTable::keepSilentNamed(const std::vector<std::string>& names) {
  const std::lock_guard<std::mutex> guard(m_mutex);
  const size_t before = m_silent.size();
  std::erase_if(m_silent, [&](const ServerRef& silent) {
    return std::find(names.begin(), names.end(), silent->hostName) == names.end();
  });
  if (m_silent.size() != before) requestRedraw();
}
