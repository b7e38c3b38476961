#pragma once
// Puts split replies back together. A server whose reply does not fit one
// datagram sends it in parts: every part carries \queryid\N.M (query N, part
// M from 1), and only the last one carries \final\. Parts are keyed by the
// server's address and port and N, ordered by M, and handed on as one text
// once the final part and every part before it are there; after a second
// what arrived is handed on anyway, marked incomplete. A part that comes
// within five seconds after that wait is merged in, and the reply handed on
// again. A datagram without \queryid\, or a whole reply in one datagram
// (N.1 with \final\), is handed on at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "servers/Clock.h"
#include "servers/Decode.h"

// One reply as it reached us, whole or as much of it as arrived. Its text
// lives while the sink runs: a reply in one datagram is not copied.
struct ArrivedReply {
  uint32_t address = 0;    // source address bytes in frame order
  uint16_t port = 0;       // source (query) port
  std::string_view text;   // the parts' texts joined in part order
  DateTime time = 0;       // arrival of the part that completed it (or the last one)
  int32_t roundTrip = -1;  // milliseconds, when the reply answered our own query
  bool complete = true;    // false: parts are missing (lost, or not yet come)
};

// The part information of a datagram (see ReplyPartInfo in Decode.h).
ReplyPartInfo replyPartInfo(std::string_view payload);

class ReplyAssembler {
 public:
  using Sink = std::function<void(ArrivedReply&& reply)>;

  // How long the parts of one reply wait for the rest, from the first one.
  static constexpr double WaitSeconds = 1.0;
  // Part numbers above this are not ours to wait for: such a datagram is
  // handed on by itself.
  static constexpr uint32_t MaxParts = 64;
  // Replies waiting at once; beyond this the oldest is handed on early.
  static constexpr size_t MaxPending = 1024;
  // With both roads in use (our socket and the capture) the same datagram
  // arrives twice; a repeat within this time is dropped.
  static constexpr double RepeatSeconds = 1.0;
  // How long after the wait the late parts of a reply handed on incomplete
  // are merged in, and how long a whole reply keeps its repeats away.
  static constexpr double DoneSeconds = 5.0;

  // The sink is called with the assembler's lock held, on the thread that
  // added the datagram or asked for the expiry.
  explicit ReplyAssembler(Sink sink);

  // One datagram from (address, port) at `time`. Hands on what has become
  // complete, and what has waited too long by `time`.
  void add(uint32_t address, uint16_t port, std::string_view payload, DateTime time,
           int32_t roundTrip = -1);
  // What became of a datagram given to take().
  enum class Taken { Whole, Waiting, Dropped };
  // add() for a datagram whose part information the caller has read: what
  // is due is handed on, a part is kept, and a whole reply is left to the
  // caller (Whole), which publishes the record it decoded on the same walk
  // instead of having the text decoded again. Dropped: a repeat, or a late
  // part of a reply already handed on.
  Taken take(uint32_t address, uint16_t port, std::string_view payload, DateTime time,
             int32_t roundTrip, const ReplyPartInfo& info);
  // Hands on every reply that has waited WaitSeconds by `now`.
  void expire(DateTime now);
  // Hands on everything that waits (end of a capture file, capture stopped).
  void flush();
  // Replies waiting for parts.
  size_t pending() const;
  // Forgets everything that waits, without handing it on.
  void clear();
  // Drop a datagram that repeats one seen within RepeatSeconds from the
  // same server (on while our own queries run beside the capture).
  void setDropRepeats(bool on);

 private:
  using Key = std::tuple<uint32_t, uint16_t, int64_t>;
  struct Pending {
    DateTime first = 0;
    DateTime last = 0;
    uint32_t finalPart = 0;  // 0 until the part with \final\ came
    int32_t roundTrip = -1;
    std::map<uint32_t, std::string> parts;

    // Parts 1 to finalPart are all there.
    bool complete() const;
    // The parts' texts in part order, up to the final one.
    std::string joined() const;
  };
  struct Seen {
    DateTime time;
    uint32_t address;
    uint16_t port;
    std::string payload;
  };

  Taken takeLocked(uint32_t address, uint16_t port, std::string_view payload, DateTime time,
                   int32_t roundTrip, const ReplyPartInfo& info);
  bool isRepeat(uint32_t address, uint16_t port, std::string_view payload, DateTime time);
  void handOn(std::map<Key, Pending>::iterator it);
  // A part of a reply handed on incomplete: merged in and handed on again.
  Taken takeLate(std::map<Key, Pending>::iterator it, const ReplyPartInfo& info,
                 std::string_view payload, DateTime time);
  bool wasHandedOn(const Key& key, DateTime time);
  void expireLocked(DateTime now);

  Sink m_sink;
  mutable std::mutex m_lock;
  std::map<Key, Pending> m_pending;
  bool m_dropRepeats = false;
  std::deque<Seen> m_seen;
  // Whole replies handed on lately: a repeat of one of their parts must not
  // start a new reply.
  std::deque<std::pair<DateTime, Key>> m_done;
  // Replies handed on incomplete, kept with their parts for the late ones
  // until DoneSeconds after their wait ended.
  std::map<Key, Pending> m_late;
};
