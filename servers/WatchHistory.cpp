#include "servers/WatchHistory.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

namespace {

// What a text takes beyond the record: nothing while it fits in the
// string itself.
size_t heapBytes(const std::string& text) {
  static const size_t InPlace = std::string().capacity();
  return text.capacity() > InPlace ? text.capacity() + 1 : 0;
}

// At most five bytes a number.
constexpr size_t MostNumberBytes = 5;

void putNumber(char*& at, int32_t value) {
  auto coded = (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
  while (coded >= 0x80) {
    *at++ = static_cast<char>(coded | 0x80);
    coded >>= 7;
  }
  *at++ = static_cast<char>(coded);
}

int32_t unzigzag(uint32_t coded) { return static_cast<int32_t>((coded >> 1) ^ (0u - (coded & 1))); }

[[gnu::noinline]] int32_t takeLongNumber(const char*& p) {
  uint32_t coded = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<uint8_t>(*p++);
    coded |= static_cast<uint32_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) break;
  }
  return unzigzag(coded);
}

// Most figures are small, one byte: that case is read in line.
inline int32_t takeNumber(const char*& p) {
  const auto byte = static_cast<uint8_t>(*p);
  if (byte & 0x80) return takeLongNumber(p);
  ++p;
  return unzigzag(byte);
}

// The empty text that entries without a predecessor start from: it is
// nobody's, and counted nowhere.
const KeptReply::Text& noText() {
  static const KeptReply::Text NoText = std::make_shared<const std::string>();
  return NoText;
}

// A text of its own; every empty text is the one that is nobody's.
KeptReply::Text makeText(const std::string& text) {
  return text.empty() ? noText() : std::make_shared<const std::string>(text);
}

// A text's own block: the string and the shared pointer's control block.
size_t textBytes(const KeptReply::Text& text) {
  return text && text != noText() ? sizeof(std::string) + 4 * sizeof(void*) + heapBytes(*text) : 0;
}

// `text` as the one of `candidates` that equals it, or a text of its own.
KeptReply::Text shareOrMake(const std::string& text,
                            std::initializer_list<const KeptReply::Text*> candidates) {
  for (const KeptReply::Text* candidate : candidates)
    if (*candidate && **candidate == text) return *candidate;
  return makeText(text);
}

// The text of `previous` equal to `text` among those near slot `slot`:
// players mostly keep their slot, or move by one as others come and go.
// Looking no further keeps a reply of many slots linear.
const KeptReply::Text* nearbyName(const std::string& text,
                                  const std::vector<KeptReply::Text>& previous, size_t slot) {
  for (const size_t k : {slot, slot - 1, slot + 1})
    if (k < previous.size() && previous[k] && *previous[k] == text) return &previous[k];
  return nullptr;
}

enum Flag : uint8_t {
  OpenPlayingFlag = 1,
  DedicatedFlag = 2,
  IsGMMMapFlag = 4,
  ListedFlag = 8,
  IncompleteFlag = 16,
};

}  // namespace

KeptReply::KeptReply(const ServerReply& record, const KeptReply* previous)
    : m_created(record.created),
      m_received(record.received),
      m_address(record.address),
      m_queryPort(record.queryPort) {
  m_flags = static_cast<uint8_t>(
      (record.openPlaying ? OpenPlayingFlag : 0) | (record.dedicated ? DedicatedFlag : 0) |
      (record.isGMMMap ? IsGMMMapFlag : 0) | (record.listed ? ListedFlag : 0) |
      (record.incomplete ? IncompleteFlag : 0));
  m_bytes = sizeof(KeptReply);

  keepTexts(record, previous);
  keepSlots(record, previous);
  keepNumbers(record);
}

// The five texts of the head: the entry before's block when they are all
// alike, else a block of texts shared where they can be.
void KeptReply::keepTexts(const ServerReply& record, const KeptReply* previous) {
  const Texts* before = previous ? previous->m_texts.get() : nullptr;
  if (before && *before->gameVer == record.gameVer && *before->gameName == record.gameName &&
      *before->mapName == record.mapName && *before->hostName == record.hostName &&
      *before->gameType == record.gameType) {
    m_texts = previous->m_texts;
    m_sharedBytes += textsBlockBytes();
    for (const Text* text : {&m_texts->gameVer, &m_texts->gameName, &m_texts->mapName,
                             &m_texts->hostName, &m_texts->gameType})
      m_sharedBytes += textBytes(*text);
  } else {
    const Text& empty = noText();
    auto texts = std::make_shared<Texts>();
    auto make = [&](const std::string& text, const Text Texts::*member) {
      const Text& old = before ? before->*member : empty;
      Text kept = shareOrMake(text, {&old});
      (kept != old ? m_bytes : m_sharedBytes) += textBytes(kept);
      return kept;
    };
    texts->gameVer = make(record.gameVer, &Texts::gameVer);
    texts->gameName = make(record.gameName, &Texts::gameName);
    texts->mapName = make(record.mapName, &Texts::mapName);
    texts->hostName = make(record.hostName, &Texts::hostName);
    texts->gameType = make(record.gameType, &Texts::gameType);
    m_bytes += textsBlockBytes();
    m_texts = std::move(texts);
  }
}

// The players' names and teams, shared with the entry before where alike.
void KeptReply::keepSlots(const ServerReply& record, const KeptReply* previous) {
  const SlotTexts* slotsBefore = previous ? previous->m_slots.get() : nullptr;
  bool same = slotsBefore && slotsBefore->names.size() == record.players.size();
  for (size_t i = 0; same && i < record.players.size(); ++i) {
    const OptionalPlayer& slot = record.players[i];
    const Text& name = slotsBefore->names[i];
    same = slot ? name && *name == slot->name && *slotsBefore->teams[i] == slot->team : !name;
  }
  if (same) {
    m_slots = previous->m_slots;
    m_sharedBytes += slotBlockBytes(*m_slots);
    for (const Text& name : m_slots->names) m_sharedBytes += textBytes(name);
    // Each team's text once (or more often, past a few teams): it serves
    // many slots.
    std::array<const std::string*, 8> seen{};
    size_t count = 0;
    for (const Text& team : m_slots->teams) {
      if (!team ||
          std::find(seen.begin(), seen.begin() + count, team.get()) != seen.begin() + count)
        continue;
      if (count < seen.size()) seen[count++] = team.get();
      m_sharedBytes += textBytes(team);
    }
  } else {
    static const std::vector<Text> NoTexts;
    const std::vector<Text>& oldNames = slotsBefore ? slotsBefore->names : NoTexts;
    const std::vector<Text>& oldTeams = slotsBefore ? slotsBefore->teams : NoTexts;
    auto slots = std::make_shared<SlotTexts>();
    slots->names.reserve(record.players.size());
    slots->teams.reserve(record.players.size());
    // The few team texts of this reply so far: teams repeat from slot to
    // slot.
    std::array<Text, 4> teams;
    size_t nextTeam = 0;
    for (size_t i = 0; i < record.players.size(); ++i) {
      const OptionalPlayer& slot = record.players[i];
      if (!slot) {
        slots->names.emplace_back();
        slots->teams.emplace_back();
        continue;
      }
      // A text taken from the entry before is counted there, and here once
      // that one is gone (twice at worst, for a name two slots share).
      Text name;
      if (const Text* old = nearbyName(slot->name, oldNames, i)) {
        name = *old;
        m_sharedBytes += textBytes(name);
      } else {
        name = makeText(slot->name);
        m_bytes += textBytes(name);
      }
      Text team;
      for (const Text& seen : teams)
        if (seen && *seen == slot->team) team = seen;
      if (!team) {
        if (const Text* old = nearbyName(slot->team, oldTeams, i)) {
          team = *old;
          m_sharedBytes += textBytes(team);
        } else {
          team = makeText(slot->team);
          m_bytes += textBytes(team);
        }
        teams[nextTeam++ % teams.size()] = team;
      }
      slots->names.push_back(std::move(name));
      slots->teams.push_back(std::move(team));
    }
    m_bytes += slotBlockBytes(*slots);
    m_slots = std::move(slots);
  }
}

void KeptReply::keepNumbers(const ServerReply& record) {
  // Coded into room for the longest, then copied at exactly their length
  // (shrink_to_fit would hide a failure).
  thread_local std::string numbers;
  numbers.resize(MostNumberBytes * (11 + 4 * record.players.size()));
  char* at = numbers.data();
  for (const int32_t value :
       {record.hostPort, record.numPlayers, record.maxPlayers, record.timeLimit, record.fragLimit,
        record.teamFragLimit, record.firstBaseComplete, record.mapNumber, record.mapKind,
        record.gameTypeCode, record.roundTrip})
    putNumber(at, value);
  for (const OptionalPlayer& slot : record.players)
    if (slot)
      for (const int32_t value : {slot->frags, slot->deaths, slot->ping, slot->teamNo})
        putNumber(at, value);
  m_numbers.assign(numbers.data(), static_cast<size_t>(at - numbers.data()));
  m_bytes += heapBytes(m_numbers);
}

void KeptReply::fill(ServerReply& record) const { fill(record, Part::Everything); }

void KeptReply::fillFigures(ServerReply& record) const { fill(record, Part::Figures); }

void KeptReply::fillHead(ServerReply& record) const { fill(record, Part::Head); }

void KeptReply::fill(ServerReply& record, Part part) const {
  record.address = m_address;
  record.queryPort = m_queryPort;
  record.created = m_created;
  record.received = m_received;
  record.openPlaying = m_flags & OpenPlayingFlag;
  record.dedicated = m_flags & DedicatedFlag;
  record.isGMMMap = m_flags & IsGMMMapFlag;
  record.listed = m_flags & ListedFlag;
  record.incomplete = m_flags & IncompleteFlag;
  record.gameVer = *m_texts->gameVer;
  record.gameName = *m_texts->gameName;
  record.mapName = *m_texts->mapName;
  record.hostName = *m_texts->hostName;
  record.gameType = *m_texts->gameType;
  const char* p = m_numbers.data();
  for (int32_t* value :
       {&record.hostPort, &record.numPlayers, &record.maxPlayers, &record.timeLimit,
        &record.fragLimit, &record.teamFragLimit, &record.firstBaseComplete, &record.mapNumber,
        &record.mapKind, &record.gameTypeCode, &record.roundTrip})
    *value = takeNumber(p);
  if (part == Part::Head) {
    record.players.clear();
    return;
  }
  // The slots are written over where they are: a record read into again
  // and again keeps its players' room.
  const SlotTexts& slots = *m_slots;
  record.players.resize(slots.names.size());
  for (size_t i = 0; i < slots.names.size(); ++i) {
    OptionalPlayer& slot = record.players[i];
    if (!slots.names[i]) {
      slot.reset();
      continue;
    }
    PlayerSlot& player = slot ? *slot : slot.emplace();
    if (part == Part::Everything) {
      player.name = *slots.names[i];
      player.team = *slots.teams[i];
    } else {
      player.name.clear();
      player.team.clear();
    }
    for (int32_t* value : {&player.frags, &player.deaths, &player.ping, &player.teamNo})
      *value = takeNumber(p);
  }
}

namespace {

// Records made from entries are allocated apart from their shared
// pointer's block, so that an entry's weak reference to one it made holds
// only that block once the record is let go.
ServerRef madeRecord(DateTime created) { return ServerRef(new ServerReply(created)); }

std::mutex& madeMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

size_t KeptReply::textsBlockBytes() { return sizeof(Texts) + 4 * sizeof(void*); }

size_t KeptReply::slotBlockBytes(const SlotTexts& slots) {
  return sizeof(SlotTexts) + 4 * sizeof(void*) +
         (slots.names.capacity() + slots.teams.capacity()) * sizeof(Text);
}

ServerRef KeptReply::record() const {
  const std::lock_guard lock(madeMutex());
  if (ServerRef made = m_made.lock()) return made;
  ServerRef made = madeRecord(m_created);
  fill(*made);
  m_made = made;
  return made;
}

void KeptReply::forgetOriginal() const {
  const std::lock_guard lock(madeMutex());
  m_made.reset();
}

bool KeptReply::releaseIfGone() const {
  const std::lock_guard lock(madeMutex());
  if (!m_made.expired()) return false;
  m_made.reset();
  return true;
}

bool KeptReply::isRecord(const ServerReply* record) const {
  const std::lock_guard lock(madeMutex());
  const ServerRef made = m_made.lock();
  return made && made.get() == record;
}

const ServerReply* KeptReply::recordIfMade() const {
  const std::lock_guard lock(madeMutex());
  return m_made.lock().get();
}

size_t recordBytes(const ServerReply& record) {
  // The record and the shared pointer's control block, made together.
  size_t bytes = sizeof(ServerReply) + 2 * sizeof(void*);
  for (const std::string* text :
       {&record.gameVer, &record.gameName, &record.mapName, &record.hostName, &record.gameType})
    bytes += heapBytes(*text);
  bytes += record.players.capacity() * sizeof(OptionalPlayer);
  for (const OptionalPlayer& slot : record.players)
    if (slot) bytes += heapBytes(slot->name) + heapBytes(slot->team);
  return bytes;
}

WatchHistory::WatchHistory(std::initializer_list<ServerRef> records) {
  for (const ServerRef& record : records) add(record);
}

WatchHistory::WatchHistory(const std::vector<ServerRef>& records) {
  m_entries.reserve(records.size());
  for (const ServerRef& record : records) add(record);
}

ServerRef WatchHistory::operator[](size_t i) const {
  if (i + 1 == size()) return m_newest;
  return entry(i)->record();
}

std::vector<ServerRef> WatchHistory::copy() const {
  std::vector<ServerRef> records;
  records.reserve(size());
  for (size_t i = 0; i < size(); ++i) records.push_back((*this)[i]);
  return records;
}

void WatchHistory::reserveOne() {
  if (m_entries.size() < m_entries.capacity()) return;
  // The places of dropped entries are taken back before the vector grows:
  // moving shared pointers throws nothing.
  if (m_first > 0 && m_first >= m_entries.size() / 2) {
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_first));
    m_first = 0;
    return;
  }
  m_entries.reserve(std::max<size_t>(8, m_entries.capacity() * 2));
}

void WatchHistory::prepare(const ServerRef& record) {
  reserveOne();
  // Grown by doubling: reserving one more each time would copy it all.
  if (m_held.size() == m_held.capacity()) m_held.reserve(std::max<size_t>(8, 2 * m_held.size()));
  if (m_preparedFor == record) return;
  m_prepared =
      std::make_shared<const KeptReply>(*record, empty() ? nullptr : entry(size() - 1).get());
  m_preparedFor = record;
}

void WatchHistory::append(ServerRef record) {
  if (m_preparedFor != record) prepare(record);
  KeptRef kept = std::move(m_prepared);
  m_preparedFor.reset();
  if (!empty()) {
    // The record the newest entry was made from stays that entry's record
    // while others hold it; then it is let go, since a weak reference to
    // it would hold its memory.
    if (m_newest.use_count() == 1)
      entry(size() - 1)->forgetOriginal();
    else
      m_held.push_back(appended() - 1);
  }
  // Looked through only once they doubled since the last look: a record
  // held for long (one appended again and again) would make every append
  // look through all the others.
  if (m_held.size() >= m_heldLooked) {
    size_t held = 0;
    for (const uint64_t number : m_held)
      if (number >= m_drops.replies &&
          !entry(static_cast<size_t>(number - m_drops.replies))->releaseIfGone())
        m_held[held++] = number;
    m_held.resize(held);
    m_heldLooked = std::max<size_t>(1, 2 * held);
  }
  {
    // Made from this very record: a record taken from the entry is it
    // while it lives.
    const std::lock_guard lock(madeMutex());
    kept->m_made = record;
  }
  // The entry, its shared pointer's block and its place.
  const size_t bytes = kept->bytes() + 2 * sizeof(void*) + sizeof(Slot);
  m_bytes += bytes;
  m_entries.push_back({std::move(kept), bytes});
  m_newest = std::move(record);
  trim();
}

void WatchHistory::trim() {
  while (m_bytes > m_maxBytes && size() > 1) dropOldest();
}

void WatchHistory::dropOldest() {
  Slot& oldest = m_entries[m_first++];
  m_bytes -= std::min(m_bytes, oldest.bytes);
  // What the next one shares with it is counted there now.
  Slot& next = m_entries[m_first];
  const size_t shared = next.entry->sharedBytes();
  next.bytes += shared;
  m_bytes += shared;
  ++m_drops.replies;
  m_drops.last = std::max(m_drops.last, oldest.entry->time());
  oldest.entry.reset();
}

void WatchHistory::clear() {
  m_entries.clear();
  m_held.clear();
  m_heldLooked = 1;
  m_first = 0;
  m_newest.reset();
  m_prepared.reset();
  m_preparedFor.reset();
  m_bytes = 0;
  m_drops = {};
}

void WatchHistory::shrinkToFit() {
  m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_first));
  m_first = 0;
  m_entries.shrink_to_fit();
  m_prepared.reset();
  m_preparedFor.reset();
}

void WatchHistory::setMaxBytes(size_t bytes) {
  m_maxBytes = bytes;
  trim();
}

bool WatchHistory::operator==(const WatchHistory& other) const {
  if (!(m_drops == other.m_drops) || size() != other.size() || m_newest != other.m_newest)
    return false;
  for (size_t i = 0; i < size(); ++i)
    if (entry(i) != other.entry(i)) return false;
  return true;
}
