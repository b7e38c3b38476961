#include "servers/ReplyMerge.h"

#include <memory>

namespace {

// The slots hold their players by value: a copy shares nothing.
void copyPlayers(const ServerReply& from, ServerReply& to) { to.Players = from.Players; }

}  // namespace

ServerRef mergeReply(const ServerReply* current, const ServerRef& reply, ReplySections sections) {
  if (!current) return reply;
  if ((sections & StatusSections) == StatusSections) {
    // Nobody else holds the fresh record yet. A passive copy of a reply
    // keeps the last measured time; the community list's record measured
    // nothing and shows none.
    if (reply->RoundTrip < 0 && !reply->Listed) reply->RoundTrip = current->RoundTrip;
    return reply;
  }

  auto merged = std::make_shared<ServerReply>(reply->Created);
  const ServerReply& from = *current;
  ServerReply& to = *merged;
  const ServerReply& fresh = *reply;

  const ServerReply& basic = sections & BasicSection ? fresh : from;
  to.GameName = basic.GameName;
  to.GameVer = basic.GameVer;

  const ServerReply& info = sections & InfoSection ? fresh : from;
  to.HostName = info.HostName;
  to.HostPort = info.HostPort;
  to.MapName = info.MapName;
  to.GameType = info.GameType;
  to.NumPlayers = info.NumPlayers;
  to.MaxPlayers = info.MaxPlayers;
  to.OpenPlaying = info.OpenPlaying;

  const ServerReply& rules = sections & RulesSection ? fresh : from;
  to.TimeLimit = rules.TimeLimit;
  to.FragLimit = rules.FragLimit;
  to.TeamFragLimit = rules.TeamFragLimit;
  to.FirstBaseComplete = rules.FirstBaseComplete;

  copyPlayers(sections & PlayersSection ? fresh : from, to);

  // The community list gives no player limit: while the info section is
  // still the list's, the record stays marked as the list's.
  to.Listed = from.Listed && !(sections & InfoSection);

  to.Address = fresh.Address;
  to.QueryPort = fresh.QueryPort;
  to.Incomplete = fresh.Incomplete;
  to.Created = fresh.Created;
  to.Received = fresh.Received;
  // A passive copy of a reply measures nothing; the last measured time stands.
  to.RoundTrip = fresh.RoundTrip >= 0 ? fresh.RoundTrip : from.RoundTrip;
  return merged;
}
