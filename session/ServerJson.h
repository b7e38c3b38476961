#pragma once
// The server table as one JSON object, for headless runs.
#include <span>
#include <string>
#include <vector>

#include "install/GameInstall.h"
#include "servers/Records.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"

// ISO 8601 local time with milliseconds, e.g. 2026-12-22T21:05:09.250.
std::string dateTimeToIso(DateTime value);
// The same with the zone's UTC offset at that time, as the CSV of a history
// writes it: 2026-12-22T21:05:09.250+01:00.
std::string dateTimeToIsoWithOffset(DateTime value);

// {"servers": [...]} with each record's fields under their declared names,
// plus "State" judged at `now` and "Players" indexed by slot.
std::string serversToJson(const std::vector<ServerRef>& servers, const AddonFlags& addons,
                          DateTime now);
// The same with the watched servers' histories after the servers:
// "histories": {"10.0.0.2": [replies, oldest first], ...}, in watch order;
// then, only when some history dropped its oldest replies to stay within
// its bound, "historiesDropped": {"10.0.0.2": {what appendDrops writes}};
// last "installation": the object of installationToJson, when given.
std::string serversToJson(const std::vector<ServerRef>& servers, const std::vector<Watch>& watches,
                          const AddonFlags& addons, DateTime now,
                          const std::string& installation = {});

// The game installation that the servers were judged by, as one JSON
// object: whether a game folder was found, the folder, the launcher that
// owns it and its Wine prefix (only when found), the game's version text
// (null when unknown) and the add-on flags.
std::string installationToJson(const GameInstall& install);

// One line of --json-lines: {"type":"server", then the keys of one server in
// serversToJson}, ending in a newline.
std::string serverToJsonLine(const ServerReply& server, const AddonFlags& addons, DateTime now);
// The same line appended to `out`.
void appendServerJsonLine(std::string& out, const ServerReply& server, const AddonFlags& addons,
                          DateTime now);

// The most bytes the line of `server` can take.
size_t serverJsonLineBound(const ServerReply& server);
// The same line put at `at`, with room for serverJsonLineBound bytes made
// beforehand, its State as given.
void putServerJsonLine(char*& at, const ServerReply& server, ServerState state);

// A watched server's kept replies, oldest first, as a JSON array of the same
// objects as in serversToJson; each one's State is judged as it stood when
// it came.
std::string historyToJson(std::span<const ServerRef> history, const AddonFlags& addons);
// The same of a history as kept, without a record made per reply.
std::string watchHistoryToJson(const WatchHistory& history, const AddonFlags& addons);
// What a history dropped, as the value of an address in "historiesDropped":
// {"Replies": how many, "LastReceived": when the newest of them came}.
void appendDrops(std::string& out, const HistoryDrops& drops);

// The same as CSV (RFC 4180, UTF-8), one row per reply: its time, the player
// count, the map, and the players as "name (frags/deaths/ping)" joined by
// "; ". When older replies were dropped, a first row says how many, at the
// time of the newest of them.
std::string historyToCsv(const std::vector<ServerRef>& history, const HistoryDrops& drops = {});
