#include "servers/ReplyMerge.h"

#include <memory>

namespace {

// The slots hold their players by value: a copy shares nothing.
void copyPlayers(const ServerReply& from, ServerReply& to) { to.players = from.players; }

}  // namespace

ServerRef mergeReply(const ServerReply* current, const ServerRef& reply, ReplySections sections) {
  if (!current) return reply;
  if ((sections & StatusSections) == StatusSections) {
    // Nobody else holds the fresh record yet. A passive copy of a reply
    // keeps the last measured time; the community list's record measured
    // nothing and shows none.
    if (reply->roundTrip < 0 && !reply->listed) reply->roundTrip = current->roundTrip;
    return reply;
  }

  auto merged = std::make_shared<ServerReply>(reply->created);
  const ServerReply& from = *current;
  ServerReply& to = *merged;
  const ServerReply& fresh = *reply;

  const ServerReply& basic = sections & BasicSection ? fresh : from;
  to.gameName = basic.gameName;
  to.gameVer = basic.gameVer;

  const ServerReply& info = sections & InfoSection ? fresh : from;
  to.hostName = info.hostName;
  to.hostPort = info.hostPort;
  to.mapName = info.mapName;
  to.gameType = info.gameType;
  to.numPlayers = info.numPlayers;
  to.maxPlayers = info.maxPlayers;
  to.openPlaying = info.openPlaying;

  const ServerReply& rules = sections & RulesSection ? fresh : from;
  to.timeLimit = rules.timeLimit;
  to.fragLimit = rules.fragLimit;
  to.teamFragLimit = rules.teamFragLimit;
  to.firstBaseComplete = rules.firstBaseComplete;

  copyPlayers(sections & PlayersSection ? fresh : from, to);

  // The community list gives no player limit: while the info section is
  // still the list's, the record stays marked as the list's.
  to.listed = from.listed && !(sections & InfoSection);

  to.address = fresh.address;
  to.queryPort = fresh.queryPort;
  to.incomplete = fresh.incomplete;
  to.created = fresh.created;
  to.received = fresh.received;
  // A passive copy of a reply measures nothing; the last measured time stands.
  to.roundTrip = fresh.roundTrip >= 0 ? fresh.roundTrip : from.roundTrip;
  return merged;
}
