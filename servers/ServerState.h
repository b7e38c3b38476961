#pragma once
// What the list and the join make of a record: its reasons for not being
// joinable and its state, judged at a given moment.
#include "servers/Records.h"

// Which add-ons the user has, as found by game installation detection.
struct AddonFlags {
  bool HasPMSMapPack1 = true;
  bool HasUnofficialMapPack1 = true;
  bool HasGMM = true;
};

struct ServerReasons {
  bool Full = false;                       // NumPlayers equals MaxPlayers (not for Listed)
  bool AddonMissing = false;               // the map needs an add-on the user lacks: one of
  bool MissingPMSMapPack1 = false;         // the official map pack's map
  bool MissingUnofficialMapPack1 = false;  // a map of the unofficial pack
  bool MissingGMM = false;                 // a user-made map for the mod manager
  bool OldVersion = false;                 // GameVer is not "1.400" (and known)
  bool Closed = false;                     // the game takes no new players
};

enum class ServerState { Open, Closed, Outdated };

constexpr double OutdatedSeconds = 300.0;

ServerReasons reasonsOf(const ServerReply& record, const AddonFlags& addons);
// More than 300 seconds have passed since the record was made.
bool isOutdated(const ServerReply& record, DateTime now);
ServerState stateOf(const ServerReply& record, const AddonFlags& addons, DateTime now);
const char* stateName(ServerState state);
