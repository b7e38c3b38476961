#pragma once
// One game server as described by one captured reply, and its player slots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/Clock.h"

struct PlayerSlot {
  std::string Name;
  int32_t Frags = -1;
  int32_t Deaths = -1;
  int32_t Ping = -1;
  int32_t TeamNo = 0;
  std::string Team;
};

struct ServerReply {
  uint32_t Address = 0;  // the four source-address bytes in frame order
  int32_t HostPort = 0;
  int32_t NumPlayers = 0;
  int32_t MaxPlayers = 0;
  bool OpenPlaying = false;
  int32_t TimeLimit = 0;
  int32_t FragLimit = 0;
  int32_t TeamFragLimit = 0;
  int32_t FirstBaseComplete = 0;
  std::string GameVer;
  std::string GameName;
  int32_t MapNumber = 0;
  int32_t MapKind = 0;
  std::string MapName;
  std::string HostName;
  int32_t GameTypeCode = 8;
  std::string GameType;
  std::vector<std::unique_ptr<PlayerSlot>> Players;  // a slot may be empty
  bool Dedicated = false;
  DateTime Created = currentDateTime();
  DateTime Received = 0;
  bool IsGMMMap = false;
  // Milliseconds from our \\status\\ query to the first part of its answer;
  // -1 when we did not ask (a captured reply to someone else's query).
  int32_t RoundTrip = -1;
  // Made from the community server list's entry, not from a reply: the list
  // gives no player limit, and an empty GameVer means the version is unknown.
  bool Listed = false;
};

// Records are shared by the server table, the watch histories and the
// context menu's selection; a record lives while one of them holds it.
using ServerRef = std::shared_ptr<ServerReply>;

// Dotted text of an address, its bytes in memory (frame) order.
std::string addressToText(uint32_t address);
