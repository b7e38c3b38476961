#pragma once
// The server table that the capture thread publishes replies into and the
// GUI thread draws from: the servers in order of first appearance, the
// watched addresses with their histories, and the request to redraw.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "servers/Records.h"

// A watched server: its address and every record received for it since the
// watch began, oldest first.
struct Watch {
  uint32_t address = 0;
  std::vector<ServerRef> history;

  bool operator==(const Watch&) const = default;
};

// True when the record's slot 0 is the host itself ("[Server]") and is not
// counted in NumPlayers.
bool isDedicatedHost(const ServerReply& record);

// Derives the game type, map and team classifications from the text table.
void classifyServer(ServerReply& record);

class ServerTable {
 public:
  ServerTable() = default;
  ServerTable(const ServerTable&) = delete;
  ServerTable& operator=(const ServerTable&) = delete;

  // The one lock of the table. It guards the server list, the watches and
  // every record they hold; it is held for each publish and for a whole
  // redraw. The accessors below expect the caller to hold it.
  [[nodiscard]] std::unique_lock<std::mutex> lock() const {
    return std::unique_lock<std::mutex>(m_mutex);
  }

  // One entry per server address, in order of first appearance.
  const std::vector<ServerRef>& servers() const { return m_servers; }
  std::vector<ServerRef>& servers() { return m_servers; }
  // The current record of `address`, or nothing.
  ServerRef find(uint32_t address) const;

  const std::vector<Watch>& watches() const { return m_watches; }
  std::vector<Watch>& watches() { return m_watches; }
  // Index of the watch of `address`, or -1.
  int watchIndexOf(uint32_t address) const;
  // The history of the watch of `address`, or nothing when it is not watched.
  const std::vector<ServerRef>* historyOf(uint32_t address) const;

  // The table step for a freshly decoded record, under the lock: drops other
  // games, detects a dedicated host, merges by address, appends to the
  // address's watch history, classifies and requests a redraw. If it throws
  // (allocation), nothing was published.
  void publish(const ServerRef& record);
  // The same step for a record made from the community server list's data.
  // A reply is the truth while it lasts: when the server's current record
  // came from a reply that is not outdated at the listed record's time, the
  // listed one is dropped. Returns whether it was published.
  bool publishListed(const ServerRef& record);

  // The whole frame handler: decode, then publish. Throws nothing: a frame
  // that cannot be handled is dropped, and capture goes on.
  void handleFrame(const uint8_t* frame, uint16_t length) noexcept;

  // Empties the servers and the watches.
  void clear();

  // Asks for the server list picture to be drawn again; safe from any thread.
  void requestRedraw() { m_redrawRequested = true; }
  // The redraw timer's test: clears the request before the redraw starts, so
  // a reply merged while drawing asks for the next tick. A new table asks
  // for its first drawing.
  bool takeRedrawRequest() { return m_redrawRequested.exchange(false); }
  bool redrawRequested() const { return m_redrawRequested; }

 private:
  bool publishRecord(const ServerRef& record, bool fromList);

  mutable std::mutex m_mutex;
  std::vector<ServerRef> m_servers;
  std::vector<Watch> m_watches;
  std::atomic<bool> m_redrawRequested{true};
};
