#include "ui/ServerJson.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "text/Windows1252.h"

namespace {

// A byte that JSON text cannot hold as it is, escaped.
void appendEscape(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default: {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    }
  }
}

bool needsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

void appendString(std::string& out, const std::string& ansi) {
  // ASCII is the same bytes in Windows-1252 and in UTF-8: only a text with
  // another byte goes through the conversion, which costs more than all
  // the rest of a record's JSON.
  const bool ascii = std::all_of(ansi.begin(), ansi.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  QByteArray converted;
  if (!ascii) converted = fromWindows1252(ansi).toUtf8();
  const std::string_view utf8 =
      ascii ? std::string_view(ansi)
            : std::string_view(converted.constData(), static_cast<size_t>(converted.size()));
  out += '"';
  // The bytes between escapes go out a run at a time.
  for (auto run = utf8.begin();;) {
    const auto stop = std::find_if(run, utf8.end(), needsEscape);
    out.append(run, stop);
    if (stop == utf8.end()) break;
    appendEscape(out, *stop);
    run = stop + 1;
  }
  out += '"';
}

class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : m_out(out) { m_out += '{'; }
  ~JsonObjectWriter() { m_out += '}'; }

  std::string& key(const char* name) {
    if (!m_first) m_out += ',';
    m_first = false;
    m_out += '"';
    m_out += name;
    m_out += "\":";
    return m_out;
  }
  void integer(const char* name, long long value) {
    char digits[24];
    key(name).append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void boolean(const char* name, bool value) { key(name) += value ? "true" : "false"; }
  void text(const char* name, const std::string& value) { appendString(key(name), value); }
  void date(const char* name, DateTime value) { appendString(key(name), dateTimeToIso(value)); }

 private:
  std::string& m_out;
  bool m_first = true;
};

void appendPlayer(std::string& out, const PlayerSlot& p) {
  JsonObjectWriter o(out);
  o.text("Name", p.Name);
  o.integer("Frags", p.Frags);
  o.integer("Deaths", p.Deaths);
  o.integer("Ping", p.Ping);
  o.integer("TeamNo", p.TeamNo);
  o.text("Team", p.Team);
}

void appendServer(std::string& out, const ServerReply& s, const AddonFlags& addons, DateTime now,
                  const char* type = nullptr) {
  JsonObjectWriter o(out);
  if (type) o.text("type", type);
  o.text("Address", addressToText(s.Address));
  o.integer("QueryPort", s.QueryPort);
  o.integer("HostPort", s.HostPort);
  o.integer("NumPlayers", s.NumPlayers);
  o.integer("MaxPlayers", s.MaxPlayers);
  o.boolean("OpenPlaying", s.OpenPlaying);
  o.integer("TimeLimit", s.TimeLimit);
  o.integer("FragLimit", s.FragLimit);
  o.integer("TeamFragLimit", s.TeamFragLimit);
  o.integer("FirstBaseComplete", s.FirstBaseComplete);
  o.text("GameVer", s.GameVer);
  o.text("GameName", s.GameName);
  o.integer("MapNumber", s.MapNumber);
  o.integer("MapKind", s.MapKind);
  o.text("MapName", s.MapName);
  o.text("HostName", s.HostName);
  o.integer("GameTypeCode", s.GameTypeCode);
  o.text("GameType", s.GameType);
  std::string& players = o.key("Players");
  players += '[';
  for (size_t i = 0; i < s.Players.size(); ++i) {
    if (i) players += ',';
    if (s.Players[i])
      appendPlayer(players, *s.Players[i]);
    else
      players += "null";
  }
  players += ']';
  o.boolean("Dedicated", s.Dedicated);
  o.date("Created", s.Created);
  o.date("Received", s.Received);
  o.boolean("IsGMMMap", s.IsGMMMap);
  o.boolean("Listed", s.Listed);
  o.integer("RoundTrip", s.RoundTrip);
  o.text("State", stateName(stateOf(s, addons, now)));
}

}  // namespace

std::string dateTimeToIso(DateTime value) {
  // The day count is already local time: split it without any zone shift.
  const long long ms = std::llround((value - UnixEpochDay) * SecondsPerDay * 1000.0);
  const long long msOfSecond = ((ms % 1000) + 1000) % 1000;
  const time_t seconds = static_cast<time_t>((ms - msOfSecond) / 1000);
  tm parts{};
  gmtime_r(&seconds, &parts);
  const int year = parts.tm_year + 1900;
  if (year < 0 || year > 9999) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld", year, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, msOfSecond);
    return text;
  }
  // A year of four digits, every real record's: the digits are put in
  // place, which costs a tenth of what snprintf does (the --json-lines
  // output writes two dates for every reply).
  char text[] = "0000-00-00T00:00:00.000";
  const auto put = [&text](size_t at, long long number, int width) {
    for (int i = width - 1; i >= 0; --i, number /= 10)
      text[at + static_cast<size_t>(i)] = static_cast<char>('0' + number % 10);
  };
  put(0, year, 4);
  put(5, parts.tm_mon + 1, 2);
  put(8, parts.tm_mday, 2);
  put(11, parts.tm_hour, 2);
  put(14, parts.tm_min, 2);
  put(17, parts.tm_sec, 2);
  put(20, msOfSecond, 3);
  return std::string(text, sizeof text - 1);
}

std::string serversToJson(const std::vector<ServerRef>& servers, const AddonFlags& addons,
                          DateTime now) {
  return serversToJson(servers, {}, addons, now);
}

std::string serversToJson(const std::vector<ServerRef>& servers, const std::vector<Watch>& watches,
                          const AddonFlags& addons, DateTime now, const std::string& installation) {
  std::string out = "{\"servers\":[";
  for (size_t i = 0; i < servers.size(); ++i) {
    if (i) out += ',';
    appendServer(out, *servers[i], addons, now);
  }
  out += ']';
  // Only a run that watched has the key, so the JSON of others stays as it was.
  if (!watches.empty()) {
    out += ",\"histories\":{";
    for (size_t i = 0; i < watches.size(); ++i) {
      if (i) out += ',';
      out += '"' + serverKeyToText(watches[i].key()) +
             "\":" + historyToJson(watches[i].history.records(), addons);
    }
    out += '}';
  }
  // Nor has a history that kept every reply this one.
  bool dropped = false;
  for (const Watch& watch : watches) {
    const HistoryDrops& drops = watch.history.drops();
    if (drops.replies == 0) continue;
    out += dropped ? "," : ",\"historiesDropped\":{";
    dropped = true;
    out += '"' + serverKeyToText(watch.key()) + "\":";
    appendDrops(out, drops);
  }
  if (dropped) out += '}';
  if (!installation.empty()) out += ",\"installation\":" + installation;
  out += "}\n";
  return out;
}

std::string installationToJson(const GameInstall& install) {
  std::string out;
  {
    JsonObjectWriter o(out);
    const bool found = !install.gameDir.empty();
    o.boolean("Found", found);
    if (found)
      o.text("GameDir", install.gameDir);
    else
      o.key("GameDir") += "null";
    // Who starts it, and in which prefix: the launcher that owns it.
    if (found) {
      o.text("Runner", install.runner.source.empty() ? std::string("Wine") : install.runner.source);
      o.text("WinePrefix",
             install.runner.prefix.empty() ? defaultWinePrefix() : install.runner.prefix);
    }
    if (!install.gameVersion.empty())
      o.text("GameVersion", install.gameVersion);
    else
      o.key("GameVersion") += "null";
    o.boolean("HasPatch14", install.hasPatch14);
    o.boolean("HasPmsMapPack1", install.hasPmsMapPack1);
    o.boolean("HasUnofficialMapPack1", install.hasUnofficialMapPack1);
    o.boolean("HasGmm", install.hasGmm);
    o.boolean("IsCensored", install.isCensored);
  }
  return out;
}

std::string serverToJsonLine(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  std::string out;
  appendServer(out, server, addons, now, "server");
  out += '\n';
  return out;
}

void appendDrops(std::string& out, const HistoryDrops& drops) {
  JsonObjectWriter o(out);
  o.integer("Replies", static_cast<long long>(drops.replies));
  o.date("LastReceived", drops.last);
}

std::string historyToJson(std::span<const ServerRef> history, const AddonFlags& addons) {
  std::string out = "[";
  for (size_t i = 0; i < history.size(); ++i) {
    if (i) out += ',';
    const ServerReply& reply = *history[i];
    appendServer(out, reply, addons, historyTime(reply));
  }
  out += "]";
  return out;
}

namespace {

// A CSV field: quoted when it holds a comma, a semicolon (the separator of
// some spreadsheets), a quote or a line break, with quotes doubled. A text
// that a spreadsheet would take for a formula (=, +, -, @, a tab or a
// carriage return first) gets an apostrophe before it and is quoted, as
// OWASP advises against CSV injection: map and player names are the
// servers' own.
void appendCsvField(std::string& out, const std::string& ansi) {
  QByteArray utf8 = fromWindows1252(ansi).toUtf8();
  const bool formula = !utf8.isEmpty() && QByteArrayView("=+-@\t\r").contains(utf8.front());
  if (formula) utf8.prepend('\'');
  const bool quote = formula || utf8.contains(',') || utf8.contains(';') || utf8.contains('"') ||
                     utf8.contains('\n') || utf8.contains('\r');
  if (!quote) {
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string historyToCsv(const std::vector<ServerRef>& history, const HistoryDrops& drops) {
  std::string out = "Time,NumPlayers,MaxPlayers,MapName,Players\r\n";
  // The replies left out come first, as one row that says so, at the time
  // of the newest of them.
  if (drops.replies > 0)
    out += dateTimeToIso(drops.last) + ",,,," + std::to_string(drops.replies) +
           " older replies were dropped\r\n";
  for (const ServerRef& record : history) {
    out += dateTimeToIso(historyTime(*record));
    out +=
        ',' + std::to_string(record->NumPlayers) + ',' + std::to_string(record->MaxPlayers) + ',';
    appendCsvField(out, record->MapName);
    out += ',';
    std::string players;
    for (const auto& slot : record->Players) {
      if (!slot) continue;
      if (!players.empty()) players += "; ";
      players += slot->Name + " (" + std::to_string(slot->Frags) + "/" +
                 std::to_string(slot->Deaths) + "/" + std::to_string(slot->Ping) + ")";
    }
    appendCsvField(out, players);
    out += "\r\n";
  }
  return out;
}
