#include "servers/ServerState.h"

#include <cmath>
#include <optional>

#include "text/VersionText.h"

ServerReasons reasonsOf(const ServerReply& record, const AddonFlags& addons) {
  ServerReasons reasons;
  // What the community list does not say cannot close a server: an entry
  // without a player limit (0) is never full.
  reasons.full = record.listed ? record.maxPlayers > 0 && record.numPlayers >= record.maxPlayers
                               : record.numPlayers == record.maxPlayers;
  reasons.missingPmsMapPack1 = record.mapNumber == 6 && !addons.hasPmsMapPack1;
  reasons.missingUnofficialMapPack1 =
      record.mapNumber == 0 && record.mapKind != 0 && !addons.hasUnofficialMapPack1;
  reasons.missingGmm = record.isGMMMap && !addons.hasGmm;
  reasons.addonMissing =
      reasons.missingPmsMapPack1 || reasons.missingUnofficialMapPack1 || reasons.missingGmm;
  const bool unknown = addons.gameVersion.empty() || (record.listed && record.gameVer.empty());
  if (!unknown && record.gameVer != addons.gameVersion) {
    const std::optional<int> order = compareVersionTexts(record.gameVer, addons.gameVersion);
    reasons.newerVersion = order && *order > 0;
    reasons.oldVersion = !reasons.newerVersion;
  }
  reasons.closed = !record.openPlaying;
  return reasons;
}

bool isOutdated(const ServerReply& record, DateTime now) {
  // Day counts near 46000 carry about a microsecond of rounding noise, so the
  // age is compared in whole microseconds: exactly 300 s stays fresh.
  const double microseconds = std::round((now - record.created) * SecondsPerDay * 1e6);
  return microseconds > OutdatedSeconds * 1e6;
}

ServerState stateOf(const ServerReply& record, const AddonFlags& addons, DateTime now) {
  if (isOutdated(record, now)) return ServerState::Outdated;
  const ServerReasons r = reasonsOf(record, addons);
  return r.full || r.addonMissing || r.oldVersion || r.newerVersion || r.closed
             ? ServerState::Closed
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
