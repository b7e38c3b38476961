#pragma once
// One game server as described by one captured reply, and its player slots.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "servers/Clock.h"

// The port that Giants servers answer queries from, and the only one that
// capture listens to.
constexpr uint16_t ReplyPort = 8911;

struct PlayerSlot {
  std::string name;
  int32_t frags = -1;
  int32_t deaths = -1;
  int32_t ping = -1;
  int32_t teamNo = 0;
  std::string team;

  bool operator==(const PlayerSlot&) const = default;
};

// One player slot of a record: a player kept inline, or empty. It reads like
// the pointer that it replaces (if (slot), slot->name, slot.get()), without
// a heap object per slot.
class OptionalPlayer {
 public:
  OptionalPlayer() = default;
  OptionalPlayer(std::nullptr_t) {}
  OptionalPlayer(const PlayerSlot& player) : m_player(player) {}
  OptionalPlayer(PlayerSlot&& player) : m_player(std::move(player)) {}
  // A player made on the heap: its value is taken, the object left behind.
  OptionalPlayer(std::unique_ptr<PlayerSlot> player) {
    if (player) m_player = std::move(*player);
  }
  OptionalPlayer& operator=(std::nullptr_t) {
    m_player.reset();
    return *this;
  }

  explicit operator bool() const { return m_player.has_value(); }
  PlayerSlot* get() { return m_player ? &*m_player : nullptr; }
  const PlayerSlot* get() const { return m_player ? &*m_player : nullptr; }
  PlayerSlot* operator->() { return &*m_player; }
  const PlayerSlot* operator->() const { return &*m_player; }
  PlayerSlot& operator*() { return *m_player; }
  const PlayerSlot& operator*() const { return *m_player; }
  // The slot's player, made empty first when there was none.
  PlayerSlot& emplace() { return m_player ? *m_player : m_player.emplace(); }
  void reset() { m_player.reset(); }
  friend bool operator==(const OptionalPlayer& slot, std::nullptr_t) { return !slot.m_player; }
  // Two slots are alike when both are empty or both hold alike players.
  bool operator==(const OptionalPlayer&) const = default;

 private:
  std::optional<PlayerSlot> m_player;
};

struct ServerReply {
  ServerReply() = default;
  // Stamped with a time the caller has read already, so that the clock is
  // read once per record.
  explicit ServerReply(DateTime createdAt) : created(createdAt) {}

  uint32_t address = 0;  // the four source-address bytes in frame order
  // The port the reply came from: one host may run several servers, each
  // answering on its own query port. A record from the list alone has the
  // port it is asked on.
  uint16_t queryPort = ReplyPort;
  int32_t hostPort = 0;
  int32_t numPlayers = 0;
  int32_t maxPlayers = 0;
  bool openPlaying = false;
  int32_t timeLimit = 0;
  int32_t fragLimit = 0;
  int32_t teamFragLimit = 0;
  int32_t firstBaseComplete = 0;
  std::string gameVer;
  std::string gameName;
  int32_t mapNumber = 0;
  int32_t mapKind = 0;
  std::string mapName;
  std::string hostName;
  int32_t gameTypeCode = 8;
  std::string gameType;
  std::vector<OptionalPlayer> players;  // a slot may be empty
  bool dedicated = false;
  DateTime created = currentDateTime();
  DateTime received = 0;
  bool isGMMMap = false;
  // Milliseconds from our \\status\\ query to the first part of its answer;
  // -1 when we did not ask (a captured reply to someone else's query).
  int32_t roundTrip = -1;
  // Made from the community server list's entry, not from a reply: there a
  // maxPlayers of 0 means the entry gave no limit, and an empty gameVer that
  // the version is unknown.
  bool listed = false;
  // Parts of a split reply were missing when it was published: what came
  // is shown, and the whole reply replaces it if the rest comes late.
  bool incomplete = false;

  // Every field, the players slot by slot (a new field joins by itself).
  bool operator==(const ServerReply&) const = default;
};

// Which server a reply is of: its host and query port. Made from a bare
// address it means the usual port, as watch lists of earlier versions did.
struct ServerKey {
  uint32_t address = 0;
  uint16_t port = ReplyPort;

  ServerKey() = default;
  ServerKey(uint32_t ip, uint16_t udpPort = ReplyPort) : address(ip), port(udpPort) {}
  auto operator<=>(const ServerKey&) const = default;
};

inline ServerKey serverKeyOf(const ServerReply& record) {
  return {record.address, record.queryPort};
}

// Records are shared by the server table, the watch histories and the
// context menu's selection; a record lives while one of them holds it.
using ServerRef = std::shared_ptr<ServerReply>;

// Dotted text of an address, its bytes in memory (frame) order.
std::string addressToText(uint32_t address);
// The other way: four decimal numbers of 0 to 255 joined by dots, nothing
// else; nothing for any other text.
std::optional<uint32_t> addressFromText(std::string_view text);
// A server key as text: the dotted address, with ":port" after it when the
// port is not the usual 8911.
std::string serverKeyToText(ServerKey key);
// The other way: a dotted address alone (port 8911) or with ":port", the
// port a decimal number of 1 to 65535; nothing for any other text.
std::optional<ServerKey> serverKeyFromText(std::string_view text);
