#pragma once
// The replies kept for one watched server, oldest first, within a bound of
// memory: beyond it the oldest are dropped, and the history says how many
// and until when.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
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
  return record.Received != 0 ? record.Received : record.Created;
}

// The memory one record takes: the record, its texts and its player slots.
size_t recordBytes(const ServerReply& record);

class WatchHistory {
 public:
  // The bound is on bytes, not on a count of replies: a record takes from
  // a few hundred bytes (a few players) to some hundred kilobytes (a forged
  // reply with a thousand slots), so only a bound on bytes bounds memory.
  // 32 MiB keeps days of a real server's replies.
  static constexpr size_t MaxBytes = size_t{32} << 20;

  WatchHistory() = default;
  WatchHistory(std::initializer_list<ServerRef> records);
  WatchHistory(const std::vector<ServerRef>& records);

  size_t size() const { return m_records.size() - m_first; }
  bool empty() const { return size() == 0; }
  const ServerRef* begin() const { return m_records.data() + m_first; }
  const ServerRef* end() const { return m_records.data() + m_records.size(); }
  const ServerRef& operator[](size_t i) const { return m_records[m_first + i]; }
  const ServerRef& front() const { return (*this)[0]; }
  const ServerRef& back() const { return m_records.back(); }
  std::span<const ServerRef> records() const { return {begin(), end()}; }
  std::vector<ServerRef> copy() const { return {begin(), end()}; }

  // Makes room for one more record, so that the append that follows cannot
  // throw; may throw itself (allocation), changing nothing then.
  void reserveOne();
  // Appends `record` and drops the oldest records while the history takes
  // more than its bound, keeping the newest one whatever its size. After
  // reserveOne() it throws nothing.
  void append(ServerRef record);
  void push_back(ServerRef record) {
    reserveOne();
    append(std::move(record));
  }
  void clear();
  // Gives back the room of dropped records and what was reserved.
  void shrink_to_fit();

  const HistoryDrops& drops() const { return m_drops; }
  // Records appended since the history began: the dropped ones and those
  // kept. A snapshot taken at one count finds what came since by it.
  uint64_t appended() const { return m_drops.replies + size(); }
  // The memory its records take, as recordBytes counts it.
  size_t bytes() const { return m_bytes; }
  size_t maxBytes() const { return m_maxBytes; }
  // Another bound, for tests and benchmarks.
  void setMaxBytes(size_t bytes);

  bool operator==(const WatchHistory& other) const;

 private:
  void dropOldest();
  void trim();

  // The kept records are those from m_first on; the places before it are
  // empty and taken back when the vector would grow.
  std::vector<ServerRef> m_records;
  size_t m_first = 0;
  size_t m_bytes = 0;
  size_t m_maxBytes = MaxBytes;
  HistoryDrops m_drops;
};
