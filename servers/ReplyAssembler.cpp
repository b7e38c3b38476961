#include "servers/ReplyAssembler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "servers/Decode.h"

ReplyPartInfo replyPartInfo(std::string_view payload) {
  ReplyPartInfo info;
  // The pairs as the decoder reads them: what it would not reach is not
  // part of the reply either.
  forEachPair(payload, [&info](std::string_view key, std::string_view value) {
    if (key.size() == 5 && key == "final") {
      info.isFinal = true;
    } else if (key.size() == 7 && key == "queryid") {
      readQueryId(value, info);
    }
  });
  return info;
}

ReplyAssembler::ReplyAssembler(Sink sink) : m_sink(std::move(sink)) {}

void ReplyAssembler::setDropRepeats(bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_dropRepeats = on;
  if (!on) m_seen.clear();
}

bool ReplyAssembler::isRepeat(uint32_t address, uint16_t port, std::string_view payload,
                              DateTime time) {
  const DateTime horizon = time - RepeatSeconds / SecondsPerDay;
  while (!m_seen.empty() && m_seen.front().time < horizon) m_seen.pop_front();
  for (const Seen& seen : m_seen)
    if (seen.address == address && seen.port == port && seen.payload == payload) return true;
  // A burst of a thousand servers answering at once stays cheap to search;
  // beyond that a repeat may get through, which costs one extra record.
  if (m_seen.size() >= 4096) m_seen.pop_front();
  m_seen.push_back({time, address, port, std::string(payload)});
  return false;
}

void ReplyAssembler::add(uint32_t address, uint16_t port, std::string_view payload, DateTime time,
                         int32_t roundTrip) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (takeLocked(address, port, payload, time, roundTrip, replyPartInfo(payload)) == Taken::Whole)
    m_sink(ArrivedReply{address, port, payload, time, roundTrip});
}

ReplyAssembler::Taken ReplyAssembler::take(uint32_t address, uint16_t port,
                                           std::string_view payload, DateTime time,
                                           int32_t roundTrip, const ReplyPartInfo& info) {
  std::lock_guard<std::mutex> lock(m_lock);
  return takeLocked(address, port, payload, time, roundTrip, info);
}

ReplyAssembler::Taken ReplyAssembler::takeLocked(uint32_t address, uint16_t port,
                                                 std::string_view payload, DateTime time,
                                                 int32_t roundTrip, const ReplyPartInfo& info) {
  expireLocked(time);
  if (m_dropRepeats && isRepeat(address, port, payload, time)) return Taken::Dropped;
  if (!info.hasQueryId || info.part > MaxParts || (info.part == 1 && info.isFinal))
    return Taken::Whole;

  const Key key{address, port, info.queryId};
  auto it = m_pending.find(key);
  if (it == m_pending.end()) {
    if (const auto late = m_late.find(key); late != m_late.end())
      return takeLate(late, info, payload, time);
    if (wasHandedOn(key, time)) return Taken::Dropped;
    if (m_pending.size() >= MaxPending) {
      const auto oldest = std::min_element(
          m_pending.begin(), m_pending.end(),
          [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
      handOn(oldest);
    }
    it = m_pending.emplace(key, Pending{}).first;
    it->second.first = time;
  }
  Pending& reply = it->second;
  reply.last = time;
  if (roundTrip >= 0 && (reply.roundTrip < 0 || roundTrip < reply.roundTrip))
    reply.roundTrip = roundTrip;
  // A repeated part changes nothing: the first copy stays.
  reply.parts.emplace(info.part, std::string(payload));
  if (info.isFinal) reply.finalPart = info.part;

  if (reply.complete()) handOn(it);
  return Taken::Waiting;
}

bool ReplyAssembler::Pending::complete() const {
  // The map is ordered and holds no duplicates, so parts 1 to finalPart
  // are finalPart entries up to it.
  if (finalPart == 0) return false;
  const auto end = parts.upper_bound(finalPart);
  return std::distance(parts.begin(), end) == static_cast<long>(finalPart);
}

std::string ReplyAssembler::Pending::joined() const {
  std::string text;
  for (auto part = parts.begin(); part != parts.end(); ++part) {
    // Parts past the final one belong to nothing we know of.
    if (finalPart != 0 && part->first > finalPart) break;
    std::string_view piece = part->second;
    // A trailing backslash in front of the next part would read as an
    // empty key and end the decoding there.
    if (std::next(part) != parts.end() && piece.ends_with('\\')) piece.remove_suffix(1);
    text += piece;
  }
  return text;
}

ReplyAssembler::Taken ReplyAssembler::takeLate(std::map<Key, Pending>::iterator it,
                                               const ReplyPartInfo& info, std::string_view payload,
                                               DateTime time) {
  Pending& reply = it->second;
  // A repeat of a part that came in time changes nothing.
  if (!reply.parts.emplace(info.part, std::string(payload)).second) return Taken::Dropped;
  if (info.isFinal) reply.finalPart = info.part;
  reply.last = time;
  const bool complete = reply.complete();
  const auto [address, port, id] = it->first;
  const std::string joined = reply.joined();
  const int32_t roundTrip = reply.roundTrip;
  if (complete) m_late.erase(it);
  m_sink(ArrivedReply{address, port, joined, time, roundTrip, complete});
  return Taken::Waiting;
}

bool ReplyAssembler::wasHandedOn(const Key& key, DateTime time) {
  const DateTime horizon = time - DoneSeconds / SecondsPerDay;
  while (!m_done.empty() && m_done.front().first < horizon) m_done.pop_front();
  for (const auto& done : m_done)
    if (done.second == key) return true;
  return false;
}

void ReplyAssembler::handOn(std::map<Key, Pending>::iterator it) {
  const Key key = it->first;
  const auto [address, port, id] = key;
  const bool complete = it->second.complete();
  const std::string joined = it->second.joined();
  const DateTime last = it->second.last;
  const int32_t roundTrip = it->second.roundTrip;
  // Later copies of its parts start no new reply: those of a whole one for
  // DoneSeconds, those of an incomplete one for as long again after the
  // time its late parts are merged in.
  if (m_done.size() >= MaxPending) m_done.pop_front();
  m_done.emplace_back(
      complete ? last : it->second.first + (WaitSeconds + DoneSeconds) / SecondsPerDay, key);
  if (!complete) {
    // Kept for its late parts; the oldest goes first when too many wait.
    if (m_late.size() >= MaxPending) {
      const auto oldest = std::min_element(
          m_late.begin(), m_late.end(),
          [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
      m_late.erase(oldest);
    }
    m_late.insert_or_assign(key, std::move(it->second));
  }
  m_pending.erase(it);
  m_sink(ArrivedReply{address, port, joined, last, roundTrip, complete});
}

void ReplyAssembler::expireLocked(DateTime now) {
  // Late parts are taken until DoneSeconds after the wait.
  const DateTime lateHorizon = now - (WaitSeconds + DoneSeconds) / SecondsPerDay;
  for (auto it = m_late.begin(); it != m_late.end();)
    it = it->second.first < lateHorizon ? m_late.erase(it) : std::next(it);
  const DateTime horizon = now - WaitSeconds / SecondsPerDay;
  std::vector<std::pair<DateTime, Key>> due;
  for (const auto& [key, reply] : m_pending)
    if (reply.first <= horizon) due.emplace_back(reply.first, key);
  // In the order they began, as they would have come whole.
  std::sort(due.begin(), due.end());
  for (const auto& [first, key] : due) handOn(m_pending.find(key));
}

void ReplyAssembler::expire(DateTime now) {
  std::lock_guard<std::mutex> lock(m_lock);
  expireLocked(now);
}

void ReplyAssembler::flush() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<std::pair<DateTime, Key>> due;
  for (const auto& [key, reply] : m_pending) due.emplace_back(reply.first, key);
  std::sort(due.begin(), due.end());
  for (const auto& [first, key] : due) handOn(m_pending.find(key));
}

size_t ReplyAssembler::pending() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_pending.size();
}

void ReplyAssembler::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_pending.clear();
  m_seen.clear();
  m_done.clear();
  m_late.clear();
}
