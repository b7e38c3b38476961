#pragma once
// The community's server list: its JSON answer read into plain entries, and
// an entry turned into a server record for the table.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "servers/Clock.h"
#include "servers/Records.h"

// The list's default address.
inline constexpr const char* DefaultMasterUrl = "https://giants.azurewebsites.net/api/servers";

// Limits on what a list may make us hold: a broken or hostile list is
// refused or cut, never allowed to exhaust memory.
constexpr qsizetype MaxMasterAnswerBytes = qsizetype{4} * 1024 * 1024;
constexpr size_t MaxListedServers = 1024;
constexpr int MaxListedPlayers = 64;  // player slots 0 to 63; others are left out

struct ListedVersion {
  bool known = false;  // the entry gave four numbers
  int32_t major = 0;
  int32_t minor = 0;
  int32_t build = 0;
  int32_t revision = 0;
};

struct ListedPlayer {
  int32_t index = 0;
  std::string name;  // texts are Windows-1252, as in replies
  int32_t frags = -1;
  int32_t deaths = -1;
  std::string teamName;
};

// One entry as the list gives it. Texts the list leaves out are empty,
// numbers 0; a game state or game type given as a number is not understood
// and reads as not given.
struct ListedServer {
  uint32_t address = 0;  // hostIpAddress, bytes in frame order
  int32_t port = 0;      // the game port
  std::string sessionName;
  std::string mapName;
  std::string gameType;
  bool hasGameState = false;
  std::string gameState;
  bool hasNumPlayers = false;
  int32_t numPlayers = 0;
  int32_t maxPlayers = 0;  // 0 when the entry gives no limit
  int32_t timeLimit = 0;
  int32_t fragLimit = 0;
  int32_t teamFragLimit = 0;
  bool firstBaseComplete = false;
  ListedVersion version;
  std::vector<ListedPlayer> players;
};

struct MasterListAnswer {
  bool ok = false;  // a list was read (it may be empty); false: nothing was read
  std::vector<ListedServer> servers;
  std::string problem;  // one line: why nothing was read, or what was left out
  // One line for each kind of address left out because no game server can
  // have it, naming the addresses.
  std::vector<std::string> unaskable;
};

// Why datagrams to `address` (bytes in frame order) could never reach one
// game server: multicast, broadcast (the limited one, or one of
// `localBroadcasts`), unspecified, loopback, link-local or reserved. Empty
// for an address a server may have; private ranges are such addresses.
std::string_view unaskableReason(uint32_t address, const std::vector<uint32_t>& localBroadcasts);
// The broadcast address of each IPv4 network this host is on, from its
// interfaces: a list cannot tell them from servers' addresses otherwise.
std::vector<uint32_t> localBroadcastAddresses();

// Reads an answer. A body that is not JSON or not an array gives no list;
// entries of the wrong shape (another type where a number or a text belongs,
// no IPv4 address, another game) are left out and counted in Problem.
// Entries whose address no game server can have are left out and named in
// Unaskable.
MasterListAnswer parseMasterList(QByteArrayView body,
                                 const std::vector<uint32_t>& localBroadcasts = {});

// The version text that replies carry, by the rule of text/VersionText.h
// (1.4.0.0 and 1.400.0.0 read "1.400", 1.4.9.8 and 1.498.0.0 "1.498").
// Empty, meaning unknown, when the entry gave no version or its numbers
// make no text.
std::string versionText(const ListedVersion& version);

// A new record from an entry, stamped `now` and marked Listed. It is not
// yet classified: it goes through the table's publishing like a reply.
// Without a game state, or with one not given as text, the server counts
// as taking players: an unknown must not close it.
ServerRef listedRecord(const ListedServer& server, DateTime now);
