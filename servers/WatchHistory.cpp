#include "servers/WatchHistory.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// What a text takes beyond the record: nothing while it fits in the
// string itself.
size_t heapBytes(const std::string& text) {
  static const size_t inPlace = std::string().capacity();
  return text.capacity() > inPlace ? text.capacity() + 1 : 0;
}

}  // namespace

size_t recordBytes(const ServerReply& record) {
  // The record and the shared pointer's control block, made together.
  size_t bytes = sizeof(ServerReply) + 2 * sizeof(void*);
  for (const std::string* text :
       {&record.GameVer, &record.GameName, &record.MapName, &record.HostName, &record.GameType})
    bytes += heapBytes(*text);
  bytes += record.Players.capacity() * sizeof(OptionalPlayer);
  for (const OptionalPlayer& slot : record.Players)
    if (slot) bytes += heapBytes(slot->Name) + heapBytes(slot->Team);
  return bytes;
}

WatchHistory::WatchHistory(std::initializer_list<ServerRef> records) {
  for (const ServerRef& record : records) push_back(record);
}

WatchHistory::WatchHistory(const std::vector<ServerRef>& records) {
  m_records.reserve(records.size());
  for (const ServerRef& record : records) append(record);
}

void WatchHistory::reserveOne() {
  if (m_records.size() < m_records.capacity()) return;
  // The places of dropped records are taken back before the vector grows:
  // moving shared pointers throws nothing.
  if (m_first > 0 && m_first >= m_records.size() / 2) {
    m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(m_first));
    m_first = 0;
    return;
  }
  m_records.reserve(std::max<size_t>(8, m_records.capacity() * 2));
}

void WatchHistory::append(ServerRef record) {
  m_bytes += recordBytes(*record);
  m_records.push_back(std::move(record));
  trim();
}

void WatchHistory::trim() {
  while (m_bytes > m_maxBytes && size() > 1) dropOldest();
}

void WatchHistory::dropOldest() {
  ServerRef& oldest = m_records[m_first++];
  m_bytes -= std::min(m_bytes, recordBytes(*oldest));
  ++m_drops.replies;
  m_drops.last = std::max(m_drops.last, historyTime(*oldest));
  oldest.reset();
}

void WatchHistory::clear() {
  m_records.clear();
  m_first = 0;
  m_bytes = 0;
  m_drops = {};
}

void WatchHistory::shrink_to_fit() {
  m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(m_first));
  m_first = 0;
  m_records.shrink_to_fit();
}

void WatchHistory::setMaxBytes(size_t bytes) {
  m_maxBytes = bytes;
  trim();
}

bool WatchHistory::operator==(const WatchHistory& other) const {
  return m_drops == other.m_drops && std::equal(begin(), end(), other.begin(), other.end());
}
