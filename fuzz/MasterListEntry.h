#pragma once
// One input through the community list's parser, shared by the libFuzzer
// target and the test that replays its corpus. An input is one answer body.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "master/MasterList.h"

struct MasterListOutcome {
  bool read = false;  // a list was read
  size_t servers = 0;
  std::string fault;  // empty when the answer is sound
};

namespace master_list_entry {

// Empty when the parser's answer is sound: a list within its bounds, only
// addresses a server may have, players in their slots, one-line problems,
// and every entry turned into a record.
inline std::string check(const MasterListAnswer& answer, const std::vector<uint32_t>& broadcasts) {
  if (!answer.ok && !answer.servers.empty()) return "servers came with an answer that was not read";
  if (answer.servers.size() > MaxListedServers) return "more servers than the bound";
  if (answer.problem.find_first_of("\r\n") != std::string::npos) return "a problem of two lines";
  for (const std::string& line : answer.unaskable)
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos)
      return "an unaskable line that is empty or of two lines";
  for (const ListedServer& server : answer.servers) {
    if (!unaskableReason(server.address, broadcasts).empty())
      return "an address no server may have was kept";
    if (server.port < 0 || server.port > 65535) return "a port out of range";
    if (server.numPlayers < 0 || server.maxPlayers < 0) return "a negative player count";
    if (server.players.size() > static_cast<size_t>(MaxListedPlayers))
      return "more players than slots";
    std::set<int32_t> taken;
    for (const ListedPlayer& player : server.players) {
      if (player.index < 0 || player.index >= MaxListedPlayers) return "a slot out of range";
      if (!taken.insert(player.index).second) return "two players in one slot";
    }
    const std::string version = versionText(server.version);
    if (!version.empty() && !server.version.known) return "a version text from no version";
    const ServerRef record = listedRecord(server, 45000.5);
    if (!record) return "an entry made no record";
    if (record->players.size() > static_cast<size_t>(MaxListedPlayers))
      return "a record with more slots than the bound";
  }
  return {};
}

}  // namespace master_list_entry

inline MasterListOutcome runMasterListParser(const uint8_t* data, size_t size) {
  const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::vector<uint32_t> broadcasts = {0xFF02000Au};  // 10.0.2.255 in frame order
  const MasterListAnswer answer = parseMasterList(body, broadcasts);
  return {answer.ok, answer.servers.size(), master_list_entry::check(answer, broadcasts)};
}
