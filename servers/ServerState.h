#pragma once
// What the list and the join make of a record: its reasons for not being
// joinable and its state, judged at a given moment.
#include <string>

#include "servers/Records.h"

// Which add-ons the user has and which version the user's game is, as found
// by game installation detection.
struct AddonFlags {
  bool hasPmsMapPack1 = true;
  bool hasUnofficialMapPack1 = true;
  bool hasGmm = true;
  // The version text of the user's game, as replies carry it; empty when
  // unknown, and then no server is marked for its version.
  std::string gameVersion = "1.400";

  bool operator==(const AddonFlags&) const = default;
};

struct ServerReasons {
  bool full = false;                       // numPlayers equals maxPlayers (listed: reaches a limit)
  bool addonMissing = false;               // the map needs an add-on the user lacks: one of
  bool missingPmsMapPack1 = false;         // the official map pack's map
  bool missingUnofficialMapPack1 = false;  // a map of the unofficial pack
  bool missingGmm = false;                 // a user-made map for the mod manager
  // gameVer is another text than the user's game's, byte for byte (and both
  // are known): newer when it reads as a later version, else old, which
  // takes in texts that read as no version at all.
  bool oldVersion = false;
  bool newerVersion = false;
  bool closed = false;  // the game takes no new players
};

enum class ServerState { Open, Closed, Outdated };

constexpr double OutdatedSeconds = 300.0;

ServerReasons reasonsOf(const ServerReply& record, const AddonFlags& addons);
// More than 300 seconds have passed since the record was made.
bool isOutdated(const ServerReply& record, DateTime now);
ServerState stateOf(const ServerReply& record, const AddonFlags& addons, DateTime now);
const char* stateName(ServerState state);
