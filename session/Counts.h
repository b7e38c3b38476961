#pragma once
// The counts of -v, which explain an empty list: how far the frames got.
#include <cstdint>
#include <string>

#include "capture/CaptureComponent.h"
#include "install/GameInstall.h"
#include "servers/ServerTable.h"

// One line without the program's name, e.g. "120 frames captured, 0 dropped
// by the kernel, 98 UDP replies from port 8911, 96 Giants replies, 12 servers".
std::string countsText(const TrafficCounts& counts, const CaptureCounts& capture);

// What -v adds after the counts: the version the servers are judged by,
// "game 1.499", or "game version unknown", or "no game found".
std::string gameVersionNote(const GameInstall& install);

// Where the window's frames come from, for what an empty list suggests.
struct FrameSource {
  bool file = false;    // a replayed capture file, not an adapter
  bool asking = false;  // query mode is on: the program asks servers itself
};

// What the window says while its list is empty: "Nothing seen yet", the
// counts, what to check given how far the frames got (the adapter, the
// capture right, whether anything is querying) and the remedy, query mode;
// a line each.
std::string nothingSeenText(const TrafficCounts& counts, const CaptureCounts& capture,
                            const std::string& adapter, FrameSource source = {});
