#include "servers/ServerState.h"

#include <cmath>

ServerReasons reasonsOf(const ServerReply& record, const AddonFlags& addons) {
  ServerReasons reasons;
  // What the community list does not say cannot close a server: an entry
  // without a player limit (0) is never full.
  reasons.full = record.Listed ? record.MaxPlayers > 0 && record.NumPlayers >= record.MaxPlayers
                               : record.NumPlayers == record.MaxPlayers;
  reasons.missingPmsMapPack1 = record.MapNumber == 6 && !addons.hasPmsMapPack1;
  reasons.missingUnofficialMapPack1 =
      record.MapNumber == 0 && record.MapKind != 0 && !addons.hasUnofficialMapPack1;
  reasons.missingGmm = record.IsGMMMap && !addons.hasGmm;
  reasons.addonMissing =
      reasons.missingPmsMapPack1 || reasons.missingUnofficialMapPack1 || reasons.missingGmm;
  reasons.oldVersion = record.GameVer != "1.400" && !(record.Listed && record.GameVer.empty());
  reasons.closed = !record.OpenPlaying;
  return reasons;
}

bool isOutdated(const ServerReply& record, DateTime now) {
  // Day counts near 46000 carry about a microsecond of rounding noise, so the
  // age is compared in whole microseconds: exactly 300 s stays fresh.
  const double microseconds = std::round((now - record.Created) * SecondsPerDay * 1e6);
  return microseconds > OutdatedSeconds * 1e6;
}

ServerState stateOf(const ServerReply& record, const AddonFlags& addons, DateTime now) {
  if (isOutdated(record, now)) return ServerState::Outdated;
  const ServerReasons r = reasonsOf(record, addons);
  return r.full || r.addonMissing || r.oldVersion || r.closed ? ServerState::Closed
                                                              : ServerState::Open;
}

const char* stateName(ServerState state) {
  switch (state) {
    case ServerState::Open:
      return "Open";
    case ServerState::Closed:
      return "Closed";
    case ServerState::Outdated:
      return "Outdated";
  }
  return "";
}
