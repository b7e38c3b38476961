/*
 * Streams a PlayerSlot or a ServerReply as field names with their values; the overload for the
 * reply calls the one for the slot. GoogleTest finds both by argument-dependent lookup, so they
 * must stay in the namespace of the record types.
 */
#pragma once
// How GoogleTest shows a record when a whole-record comparison fails: every
// field by name, so that the one that differs can be read off.
#include <ostream>

#include "servers/Records.h"

// Texts stand in quotes, so that an empty one or a space at its end can be seen.
inline void PrintTo(const PlayerSlot& p, std::ostream* os) {
  *os << "{name=\"" << p.name << "\" frags=" << p.frags << " deaths=" << p.deaths
      << " ping=" << p.ping << " teamNo=" << p.teamNo << " team=\"" << p.team << "\"}";
}

inline void PrintTo(const ServerReply& s, std::ostream* os) {
  *os << "{address=" << s.address << " queryPort=" << s.queryPort << " hostPort=" << s.hostPort
      << " numPlayers=" << s.numPlayers << " maxPlayers=" << s.maxPlayers
      << " openPlaying=" << s.openPlaying << " timeLimit=" << s.timeLimit
      << " fragLimit=" << s.fragLimit << " teamFragLimit=" << s.teamFragLimit
      << " firstBaseComplete=" << s.firstBaseComplete << " gameVer=\"" << s.gameVer
      << "\" gameName=\"" << s.gameName << "\" mapNumber=" << s.mapNumber
      << " mapKind=" << s.mapKind << " mapName=\"" << s.mapName << "\" hostName=\"" << s.hostName
      << "\" gameTypeCode=" << s.gameTypeCode << " gameType=\"" << s.gameType
      << "\" dedicated=" << s.dedicated << " created=" << s.created << " received=" << s.received
      << " isGMMMap=" << s.isGMMMap << " roundTrip=" << s.roundTrip << " listed=" << s.listed
      << " incomplete=" << s.incomplete << " players=[";
  // An empty slot prints null instead of being left out, so positions can be counted: [null
  // {name=...} ] has its player in slot 1.
  for (const OptionalPlayer& slot : s.players) {
    if (slot)
      PrintTo(*slot, os);
    else
      *os << "null";
    *os << ' ';
  }
  *os << "]}";
}
