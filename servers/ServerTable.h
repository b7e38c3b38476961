#pragma once
// The server table, the watch histories and the redraw request, shared by
// the capture thread (which publishes replies) and the GUI thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "servers/Records.h"

// One entry per server address, in order of first appearance.
extern std::vector<ServerRef> Servers;
// Guards Servers, WatchAddresses, WatchHistory and every record they hold.
extern std::mutex TableLock;
// Watch k: its address and every record received for it since it began.
extern std::vector<uint32_t> WatchAddresses;
extern std::vector<std::vector<ServerRef>> WatchHistory;
// The server list picture must be redrawn.
extern std::atomic<bool> ListDirty;

// Index of the watch of `address`, or -1. The caller holds TableLock.
int32_t isWatched(uint32_t address);

// True when the record's slot 0 is the host itself ("[Server]") and is not
// counted in NumPlayers.
bool isDedicatedHost(const ServerReply& record);

// Derives the game type, map and team classifications from the text table.
void classifyServer(ServerReply& record);

// The table step for a freshly decoded record: drops other games, detects a
// dedicated host, merges by address, appends to a watch history, classifies
// and requests a redraw. If it throws (allocation), nothing was published.
void publishServer(const ServerRef& record);

// The whole frame handler: decode, then publish. Throws nothing: a frame
// that cannot be handled is dropped.
void packetArrived(const uint8_t* frame, uint16_t length) noexcept;

// Empties the table and the watches (start-up state, and tests).
void clearServerTables();
