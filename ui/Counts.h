#pragma once
// The counts of -v, which explain an empty list: how far the frames got.
#include <cstdint>
#include <string>

#include "servers/ServerTable.h"

// One line without the program's name, e.g. "120 frames captured, 0 dropped
// by the kernel, 98 UDP replies from port 8911, 96 Giants replies, 12 servers".
std::string countsText(const TrafficCounts& counts, uint64_t kernelDrops);

// What the window says while its list is empty: the counts, and what to
// check given how far the frames got.
std::string nothingSeenText(const TrafficCounts& counts, uint64_t kernelDrops,
                            const std::string& adapter);
