#pragma once
// The keys of the JSON that --json, --json-lines and a history's "Save as
// JSON" write. Scripts read them, so they keep their spelling whatever the
// members behind them are called. Each is an array, so that the writer
// knows its length where it writes it.
#include <string>
#include <string_view>

namespace json_key {

// A key and its colon, appended to `out`: keys are plain ASCII and need no
// escapes.
inline void appendKey(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

// The document of --json.
inline constexpr char Servers[] = "servers";
inline constexpr char Histories[] = "histories";
inline constexpr char HistoriesDropped[] = "historiesDropped";
inline constexpr char Installation[] = "installation";
// The kind of a --json-lines line.
inline constexpr char Type[] = "type";

// A server.
inline constexpr char Address[] = "Address";
inline constexpr char QueryPort[] = "QueryPort";
inline constexpr char HostPort[] = "HostPort";
inline constexpr char NumPlayers[] = "NumPlayers";
inline constexpr char MaxPlayers[] = "MaxPlayers";
inline constexpr char OpenPlaying[] = "OpenPlaying";
inline constexpr char TimeLimit[] = "TimeLimit";
inline constexpr char FragLimit[] = "FragLimit";
inline constexpr char TeamFragLimit[] = "TeamFragLimit";
inline constexpr char FirstBaseComplete[] = "FirstBaseComplete";
inline constexpr char GameVer[] = "GameVer";
inline constexpr char GameName[] = "GameName";
inline constexpr char MapNumber[] = "MapNumber";
inline constexpr char MapKind[] = "MapKind";
inline constexpr char MapName[] = "MapName";
inline constexpr char HostName[] = "HostName";
inline constexpr char GameTypeCode[] = "GameTypeCode";
inline constexpr char GameType[] = "GameType";
inline constexpr char Players[] = "Players";
inline constexpr char Dedicated[] = "Dedicated";
inline constexpr char Created[] = "Created";
inline constexpr char Received[] = "Received";
inline constexpr char IsGMMMap[] = "IsGMMMap";
inline constexpr char Listed[] = "Listed";
inline constexpr char RoundTrip[] = "RoundTrip";
inline constexpr char State[] = "State";

// A player of a server's "Players".
inline constexpr char Name[] = "Name";
inline constexpr char Frags[] = "Frags";
inline constexpr char Deaths[] = "Deaths";
inline constexpr char Ping[] = "Ping";
inline constexpr char TeamNo[] = "TeamNo";
inline constexpr char Team[] = "Team";

// "installation": the game the servers were judged by.
inline constexpr char Found[] = "Found";
inline constexpr char GameDir[] = "GameDir";
inline constexpr char Runner[] = "Runner";
inline constexpr char WinePrefix[] = "WinePrefix";
inline constexpr char GameVersion[] = "GameVersion";
inline constexpr char HasPatch14[] = "HasPatch14";
inline constexpr char HasPmsMapPack1[] = "HasPmsMapPack1";
inline constexpr char HasUnofficialMapPack1[] = "HasUnofficialMapPack1";
inline constexpr char HasGmm[] = "HasGmm";
inline constexpr char IsCensored[] = "IsCensored";

// What a history dropped to stay within its bound.
inline constexpr char Replies[] = "Replies";
inline constexpr char LastReceived[] = "LastReceived";

// A history saved as JSON: the server, its replies and what was dropped
// (its port is under QueryPort, as in a server).
inline constexpr char HistoryAddress[] = "address";
inline constexpr char HistoryReplies[] = "replies";
inline constexpr char HistoryDropped[] = "dropped";

}  // namespace json_key
