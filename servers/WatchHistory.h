#pragma once
// The replies kept for one watched server, oldest first, within a bound of
// memory: beyond it the oldest are dropped, and the history says how many
// and until when.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "servers/Records.h"

// What a history dropped to stay within its bound.
struct HistoryDrops {
  uint64_t replies = 0;
  DateTime last = 0;  // when the newest of them came

  bool operator==(const HistoryDrops&) const = default;
};

// The time a record stands for in a history: when it came, or, for one
// that was never received (made from the list), when it was made.
inline DateTime historyTime(const ServerReply& record) {
  return record.received != 0 ? record.received : record.created;
}

// The memory one record takes: the record, its texts and its player slots.
size_t recordBytes(const ServerReply& record);

// A reply as a history can keep it in little room: every field as it came,
// the numbers packed, and the texts and player names shared with the entry
// kept before it where they did not change. Entries never change once made,
// so any thread may read one.
class KeptReply {
 public:
  using Text = std::shared_ptr<const std::string>;

  // Made from `record`, sharing what it can with `previous` (may be null).
  // May throw (allocation).
  KeptReply(const ServerReply& record, const KeptReply* previous);

  // Writes every field of the reply into `record`.
  void fill(ServerReply& record) const;
  // The same but for the players' names and teams, left empty: all that
  // measuring a reply's band reads, at a fraction of the cost for a reply
  // of many slots.
  void fillFigures(ServerReply& record) const;
  // The same without any player slot: all that judging its state reads.
  void fillHead(ServerReply& record) const;
  // The reply as a record. While one made so (or the one the entry was
  // made from, until the next entry came) is held anywhere, it is that
  // very record, so that records compare alike wherever they were taken.
  ServerRef record() const;
  // Lets the record the entry was made from go: once a newer reply came,
  // a record made from it is made anew.
  void forgetOriginal() const;
  // Lets go of a record no longer held anywhere; true then.
  bool releaseIfGone() const;
  // Whether `record` is the one record() gives now, without making one.
  bool isRecord(const ServerReply* record) const;
  // The record record() gives now if one is held anywhere, else null;
  // for telling records apart, without making one.
  const ServerReply* recordIfMade() const;

  // The memory the entry takes, each text counted in the oldest entry that
  // holds it: its own block, and the texts it did not share.
  size_t bytes() const { return m_bytes; }
  // What of the texts of the entry before this one it shares: counted here
  // once that one is gone.
  size_t sharedBytes() const { return m_sharedBytes; }
  // The server it came from, as serverKeyOf() gives it.
  ServerKey key() const { return {m_address, m_queryPort}; }
  // The time the reply stands for, as historyTime() gives it.
  DateTime time() const { return m_received != 0 ? m_received : m_created; }
  // The slots' names (null for an empty slot) and the host name, as shared.
  const std::vector<Text>& names() const { return m_slots->names; }
  const Text& hostName() const { return m_texts->hostName; }

 private:
  struct Texts {
    Text gameVer, gameName, mapName, hostName, gameType;
  };
  struct SlotTexts {
    std::vector<Text> names;  // null: an empty slot
    std::vector<Text> teams;
  };

  enum class Part { Everything, Figures, Head };
  void fill(ServerReply& record, Part part) const;
  void keepTexts(const ServerReply& record, const KeptReply* previous);
  void keepSlots(const ServerReply& record, const KeptReply* previous);
  void keepNumbers(const ServerReply& record);
  static size_t textsBlockBytes();
  static size_t slotBlockBytes(const SlotTexts& slots);

  std::shared_ptr<const Texts> m_texts;
  std::shared_ptr<const SlotTexts> m_slots;
  // The record's and the slots' whole numbers, each zigzag-coded in as few
  // bytes as it needs.
  std::string m_numbers;
  DateTime m_created = 0;
  DateTime m_received = 0;
  uint32_t m_address = 0;
  uint16_t m_queryPort = 0;
  uint8_t m_flags = 0;
  size_t m_bytes = 0;
  size_t m_sharedBytes = 0;
  mutable std::weak_ptr<ServerReply> m_made;

  friend class WatchHistory;
};

using KeptRef = std::shared_ptr<const KeptReply>;

class WatchHistory {
 public:
  // The bound is on bytes, not on a count of replies: an entry takes from
  // some hundred bytes (a few players, texts shared with the one before) to
  // some hundred kilobytes (a forged reply with a thousand slots), so only
  // a bound on bytes bounds memory. 32 MiB keeps days of a real server's
  // replies.
  static constexpr size_t MaxBytes = size_t{32} << 20;

  WatchHistory() = default;
  WatchHistory(std::initializer_list<ServerRef> records);
  WatchHistory(const std::vector<ServerRef>& records);

  // The kept replies as records, oldest first: made from the entries,
  // except the newest, which is the record appended.
  class Iterator {
   public:
    using value_type = ServerRef;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const WatchHistory* history, size_t index) : m_history(history), m_index(index) {}
    ServerRef operator*() const { return (*m_history)[m_index]; }
    Iterator& operator++() {
      ++m_index;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++m_index;
      return before;
    }
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }

   private:
    const WatchHistory* m_history = nullptr;
    size_t m_index = 0;
  };

  size_t size() const { return m_entries.size() - m_first; }
  bool empty() const { return size() == 0; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  ServerRef operator[](size_t i) const;
  ServerRef front() const { return (*this)[0]; }
  const ServerRef& back() const { return m_newest; }
  std::vector<ServerRef> copy() const;
  // The entries themselves, oldest first.
  const KeptRef& entry(size_t i) const { return m_entries[m_first + i].entry; }

  // Makes the entry for `record` and room for it, so that append(record)
  // that follows cannot throw; may throw itself (allocation), changing
  // nothing then.
  void prepare(const ServerRef& record);
  // Appends `record` and drops the oldest entries while the history takes
  // more than its bound, keeping the newest one whatever its size. After
  // prepare(record) it throws nothing.
  void append(ServerRef record);
  // prepare(record) and append(record) in one, for callers that can let
  // an allocation failure throw.
  void add(ServerRef record) {
    prepare(record);
    append(std::move(record));
  }
  void clear();
  // Gives back the room of dropped entries and what was reserved.
  void shrinkToFit();

  const HistoryDrops& drops() const { return m_drops; }
  // Replies appended since the history began: the dropped ones and those
  // kept. A snapshot taken at one count finds what came since by it.
  uint64_t appended() const { return m_drops.replies + size(); }
  // The memory its entries take, as KeptReply counts it, with their places.
  size_t bytes() const { return m_bytes; }
  size_t maxBytes() const { return m_maxBytes; }
  // Another bound, for tests and benchmarks.
  void setMaxBytes(size_t bytes);

  bool operator==(const WatchHistory& other) const;

 private:
  struct Slot {
    KeptRef entry;
    size_t bytes = 0;  // its count, with what it took over from those gone
  };

  void reserveOne();
  void dropOldest();
  void trim();

  // The kept entries are those from m_first on; the places before it are
  // empty and taken back when the vector would grow.
  std::vector<Slot> m_entries;
  size_t m_first = 0;
  ServerRef m_newest;
  // The entry prepare() made, and for which record.
  KeptRef m_prepared;
  ServerRef m_preparedFor;
  // Entries (by their number since the history began) whose record others
  // still held when a newer one came.
  std::vector<uint64_t> m_held;
  size_t m_heldLooked = 1;  // m_held's size at which it is looked through next
  size_t m_bytes = 0;
  size_t m_maxBytes = MaxBytes;
  HistoryDrops m_drops;
};
