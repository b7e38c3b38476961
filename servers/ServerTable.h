#pragma once
// The server table that the capture thread publishes replies into and the
// GUI thread draws from: the servers in order of first appearance, the
// watched addresses with their histories, and the request to redraw.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "servers/Records.h"
#include "servers/ReplyAssembler.h"
#include "servers/ReplyMerge.h"
#include "servers/WatchHistory.h"

// A watched server: its address and query port, and the records received
// for it since the watch began, oldest first, as many as its history's
// bound keeps.
struct Watch {
  uint32_t address = 0;
  WatchHistory history;
  uint16_t port = ReplyPort;

  Watch() = default;
  Watch(ServerKey key, WatchHistory replies = {})
      : address(key.address), history(std::move(replies)), port(key.port) {}
  ServerKey key() const { return {address, port}; }
  bool operator==(const Watch&) const = default;
};

// True when the record's slot 0 is the host itself ("[Server]") and is not
// counted in numPlayers.
bool isDedicatedHost(const ServerReply& record);

// Derives the game type, map and team classifications from the text table.
void classifyServer(ServerReply& record);

// What reached a table, for the counts that -v prints: each counted as it
// arrives.
struct TrafficCounts {
  uint64_t queryPortReplies = 0;  // UDP datagrams from the query port, on either road
  uint64_t giantsReplies = 0;     // whole replies published as a Giants server's
  size_t servers = 0;             // servers in the table

  bool operator==(const TrafficCounts&) const = default;
};

// A server that was asked and did not answer, as the asking names it.
struct AskedServer {
  ServerKey key;
  std::string name;
};

class ServerTable {
 public:
  // The most servers the table holds. The whole Giants world has fewer than
  // a hundred; the bound keeps a flood of forged source addresses from
  // growing the table without end. Beyond it, a new address takes the place
  // of the server that has been silent longest; watched servers stay.
  static constexpr size_t MaxServers = 4096;
  // What all watched histories together keep, at most (about): each
  // history's bound is its share of this, and never more than its own
  // bound, so that a flood at every watched address at once stays bounded
  // as a flood at one does.
  static constexpr size_t HistoryBudget = size_t{128} << 20;

  ServerTable();
  ServerTable(const ServerTable&) = delete;
  ServerTable& operator=(const ServerTable&) = delete;

  // The one lock of the table. It guards the server list, the watches and
  // every record they hold; it is held for each publish and for a whole
  // redraw. The accessors below expect the caller to hold it.
  [[nodiscard]] std::unique_lock<std::mutex> lock() const {
    return std::unique_lock<std::mutex>(m_mutex);
  }

  // One entry per server, in order of first appearance. A reply's server
  // is its (address, query port); a community-list entry's is its
  // (address, game port), and a reply from that host whose hostport is
  // the entry's game port takes the entry's place.
  const std::vector<ServerRef>& servers() const { return m_servers; }
  // The current record of the server that answers from `key`, or nothing.
  ServerRef find(ServerKey key) const;

  const std::vector<Watch>& watches() const { return m_watches; }
  std::vector<Watch>& watches() { return m_watches; }
  // Index of the watch of `key`, or -1.
  int watchIndexOf(ServerKey key) const;
  // The history of the watch of `key`, or nothing when it is not watched.
  const WatchHistory* historyOf(ServerKey key) const;

  // The table step for a freshly decoded record that carried `sections`,
  // under the lock: merges it with the server's current record (a lighter
  // reply keeps the sections it lacks), drops other games, detects a
  // dedicated host, puts the result in the server's place, appends it to
  // the address's watch history, classifies and requests a redraw. If it
  // throws (allocation), nothing was published.
  void publish(const ServerRef& record, ReplySections sections = AllSections);
  // The same step for a record made from the community server list's data.
  // A reply is the truth while it lasts: when the server's current record
  // came from a reply that is not outdated at the listed record's time, the
  // listed one is dropped. Returns whether it was published.
  bool publishListed(const ServerRef& record);

  // The servers asked that have not answered, in the order they were first
  // noted: a record each with only the address, the query port, the name
  // as written (hostName) and when it was last asked (created). They are
  // no server of the list: the list shows them greyed, the JSON never. One
  // leaves when the table takes a record of it. Under the lock.
  const std::vector<ServerRef>& silentServers() const { return m_silent; }
  // One round's servers that did not answer, asked at `asked`: noted, or
  // their time brought up to date; one the table holds a record of is
  // none. Takes the lock, and asks for a redraw when anything changed.
  void noteSilent(const std::vector<AskedServer>& silent, DateTime asked);
  // Forgets the silent servers whose name is not among `names` (no longer
  // asked). Takes the lock.
  void keepSilentNamed(const std::vector<std::string>& names);

  // The counts so far; any thread, without holding the lock.
  TrafficCounts counts() const;

  // Called for every record that publish() put into the table, in publish
  // order, with the table's lock held: it sees the record as the table
  // holds it. Set before replies arrive.
  void setOnPublished(std::function<void(const ServerReply&)> onPublished) {
    m_onPublished = std::move(onPublished);
  }

  // Where both roads meet: one datagram of a reply from (address, port) at
  // `time`, captured or answering our own query (then with its round trip
  // in milliseconds). Split replies are put back together first; a whole
  // reply is decoded and published. Throws nothing: a reply that cannot be
  // handled is dropped.
  void handlePayload(uint32_t address, uint16_t port, std::string_view payload, DateTime time,
                     int32_t roundTrip = -1) noexcept;
  // The same at the current time, as a captured datagram comes: a clock
  // that fails drops the reply, and capture goes on.
  void handlePayload(uint32_t address, uint16_t port, std::string_view payload) noexcept;

  // Publishes the split replies that waited a second by `now` (a timer
  // calls it while capture runs), or all that wait (at the end of a capture
  // file and when capture stops).
  void expireReplies(DateTime now) noexcept;
  void flushReplies() noexcept;
  // Replies waiting for their other parts.
  size_t pendingReplies() const { return m_assembler.pending(); }
  // While our own queries run beside the capture, a datagram seen on both
  // roads is taken once.
  void setBothRoads(bool on) { m_assembler.setDropRepeats(on); }

  // Empties the servers and the watches, and forgets waiting parts.
  void clear();

  // Puts these records in the table as they stand, in this order, the first
  // heard first, with no room to spare (tests and benchmarks of what is
  // drawn and of how publishing fails). The caller holds the lock.
  void setServers(std::vector<ServerRef> servers);

  // Lowers the bound, for tests; the table must be empty.
  void setCapacityForTests(size_t capacity) { m_capacity = capacity; }
  // Another budget for the histories, for tests.
  void setHistoryBudgetForTests(size_t bytes) { m_historyBudget = bytes; }

  // Asks for the server list picture to be drawn again; safe from any thread.
  void requestRedraw() { m_redrawRequested = true; }
  // The redraw timer's test: clears the request before the redraw starts, so
  // a reply merged while drawing asks for the next tick. A new table asks
  // for its first drawing.
  bool takeRedrawRequest() { return m_redrawRequested.exchange(false); }
  bool redrawRequested() const { return m_redrawRequested; }

 private:
  bool publishRecord(const ServerRef& record, ReplySections sections, bool fromList);
  // The entry a new record goes to: its server's, a new one at the end, or
  // (at the bound) the longest-silent unwatched one's. Npos when none.
  // `own` when the entry is the record's server's.
  struct Slot {
    size_t index;
    bool own;
  };
  Slot slotFor(const ServerReply& record, ReplySections sections, bool fromList);
  // The entry with this key, or NoEntry.
  uint32_t entryOf(uint64_t key) const;
  // A host's entry that no list entry holds yet, whose reply gave this
  // game port, or NoEntry.
  uint32_t replyEntryForGamePort(uint32_t address, int32_t gamePort) const;
  void clearEntries();
  // Keeps `index` the most recently heard entry.
  void markHeard(size_t index);

  static constexpr uint32_t NoEntry = UINT32_MAX;

  mutable std::mutex m_mutex;
  std::vector<ServerRef> m_servers;
  // Each entry's keys: the (address, query port) of its replies and the
  // (address, game port) of its list entry, so that either finds it at once.
  std::unordered_map<uint64_t, uint32_t> m_indexOf;
  static constexpr uint64_t NoKey = UINT64_MAX;
  struct EntryKeys {
    uint64_t reply = NoKey;
    uint64_t listed = NoKey;
  };
  std::vector<EntryKeys> m_keys;
  // The entries from the longest silent to the last heard, as a list
  // threaded through two arrays parallel to m_servers.
  std::vector<uint32_t> m_earlier, m_later;
  uint32_t m_silentLongest = NoEntry, m_heardLast = NoEntry;
  size_t m_capacity = MaxServers;
  size_t m_historyBudget = HistoryBudget;
  // The bound last given to histories as their share, so that a bound set
  // on one from outside (tests, benchmarks) is left as it is.
  size_t m_historyShare = WatchHistory::MaxBytes;
  bool m_boundReported = false;
  std::vector<Watch> m_watches;
  std::vector<ServerRef> m_silent;
  std::atomic<bool> m_redrawRequested{true};
  std::function<void(const ServerReply&)> m_onPublished;
  std::atomic<uint64_t> m_queryPortReplies{0}, m_giantsReplies{0};
  std::atomic<size_t> m_serverCount{0};
  // Its own lock comes before the table's.
  ReplyAssembler m_assembler;

  void publishArrived(const ArrivedReply& reply);
};
