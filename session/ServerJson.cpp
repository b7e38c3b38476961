#include "session/ServerJson.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "session/JsonKeys.h"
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

// The place of the first byte that is not plain printable ASCII or that
// JSON escapes, or the end: a text that needs neither conversion nor an
// escape, nearly every one, goes out in one piece after one pass.
size_t plainRun(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return i;
  }
  return text.size();
}

void appendString(std::string& out, const std::string& ansi) {
  if (plainRun(ansi) == ansi.size()) {
    out += '"';
    out += ansi;
    out += '"';
    return;
  }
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

// The ISO text of a date whose year has four digits, every real record's,
// put at `text` (23 bytes); false for another year. The digits are put in
// place, which costs a tenth of what snprintf does, and the date and time
// of the last second split are kept per thread: replies come many a
// second, and --json-lines writes two dates for each.
bool putIso(char* text, DateTime value) {
  // The day count is already local time: split it without any zone shift.
  const long long ms = std::llround((value - UnixEpochDay) * SecondsPerDay * 1000.0);
  const long long msOfSecond = ((ms % 1000) + 1000) % 1000;
  const long long second = (ms - msOfSecond) / 1000;
  // Two seconds kept: a line's Created and Received may fall in two.
  struct Split {
    long long second = 0;
    bool valid = false;
    char text[20];
  };
  thread_local Split splits[2];
  thread_local unsigned nextSplit = 0;
  Split* split = splits[0].valid && splits[0].second == second   ? &splits[0]
                 : splits[1].valid && splits[1].second == second ? &splits[1]
                                                                 : nullptr;
  if (!split) {
    const auto seconds = static_cast<time_t>(second);
    tm parts{};
    gmtime_r(&seconds, &parts);
    const int year = parts.tm_year + 1900;
    if (year < 0 || year > 9999) return false;
    const auto put = [](char* at, long long number, int width) {
      for (int i = width - 1; i >= 0; --i, number /= 10)
        at[i] = static_cast<char>('0' + number % 10);
    };
    split = &splits[nextSplit++ % 2];
    char* secondText = split->text;
    std::memcpy(secondText, "0000-00-00T00:00:00", sizeof split->text);
    put(secondText, year, 4);
    put(secondText + 5, parts.tm_mon + 1, 2);
    put(secondText + 8, parts.tm_mday, 2);
    put(secondText + 11, parts.tm_hour, 2);
    put(secondText + 14, parts.tm_min, 2);
    put(secondText + 17, parts.tm_sec, 2);
    split->second = second;
    split->valid = true;
  }
  std::memcpy(text, split->text, 19);
  text[19] = '.';
  text[20] = static_cast<char>('0' + msOfSecond / 100);
  text[21] = static_cast<char>('0' + msOfSecond / 10 % 10);
  text[22] = static_cast<char>('0' + msOfSecond % 10);
  return true;
}

// The two digits of each number below 100.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A whole number at `at` (24 bytes at most): the small ones that nearly
// every figure is, without to_chars.
[[gnu::noinline]] char* putLongInteger(char* at, long long value) {
  return std::to_chars(at, at + 24, value).ptr;
}

inline void putInteger(char*& at, long long value) {
  char* const to = at;
  if (value >= 0 && value < 10) {
    *to = static_cast<char>('0' + value);
    at = to + 1;
  } else if (value >= 10 && value < 100) {
    std::memcpy(to, DigitPairs + 2 * value, 2);
    at = to + 2;
  } else {
    at = putLongInteger(to, value);
  }
}

// An address as dotted digits at `at` (15 bytes at most).
void putAddress(char*& at, uint32_t address) {
  unsigned char b[4];
  std::memcpy(b, &address, 4);
  char* to = at;
  for (int i = 0; i < 4; ++i) {
    if (i) *to++ = '.';
    if (b[i] >= 100) *to++ = static_cast<char>('0' + b[i] / 100);
    if (b[i] >= 10) *to++ = static_cast<char>('0' + b[i] / 10 % 10);
    *to++ = static_cast<char>('0' + b[i] % 10);
  }
  at = to;
}

// Whether none of the eight bytes of `word` is below 0x20, at or above
// 0x80, a quote or a backslash: what plainRun looks for, eight at a time.
bool plainWord(uint64_t word) {
  constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  const auto hasZero = [](uint64_t v) { return (v - Ones) & ~v; };
  const uint64_t below = word - 0x20 * Ones;
  return ((word | below | hasZero(word ^ ('"' * Ones)) | hasZero(word ^ ('\\' * Ones))) & Highs) ==
         0;
}

// The most bytes a text can take in JSON: every byte escaped as \u00XX
// (a Windows-1252 byte is at most three in UTF-8), and the quotes.
size_t textBound(const std::string& text) { return 6 * text.size() + 2; }

// The most bytes a record's JSON object can take: the keys, numbers and
// dates of any record, and the texts at their longest.
size_t serverBound(const ServerReply& s) {
  size_t bound = 1024 + textBound(s.gameVer) + textBound(s.gameName) + textBound(s.mapName) +
                 textBound(s.hostName) + textBound(s.gameType);
  for (const OptionalPlayer& slot : s.players)
    bound += 128 + (slot ? textBound(slot->name) + textBound(slot->team) : 0);
  return bound;
}

// Writes one object at a cursor into room made beforehand (serverBound):
// no step checks for room or grows the text.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(char*& at) : m_at(at) { *m_at++ = '{'; }
  ~JsonObjectWriter() { *m_at++ = '}'; }

  // Names are literals: their length is known where they are written.
  template <size_t N>
  char*& key(const char (&name)[N]) {
    // Through a copy of the cursor: a store through a char pointer could
    // be one to the cursor itself, which would be read again after each.
    char* at = m_at;
    if (!m_first) *at++ = ',';
    m_first = false;
    *at++ = '"';
    std::memcpy(at, name, N - 1);
    at += N - 1;
    *at++ = '"';
    *at++ = ':';
    m_at = at;
    return m_at;
  }
  template <size_t N>
  void integer(const char (&name)[N], long long value) {
    putInteger(key(name), value);
  }
  template <size_t N>
  void boolean(const char (&name)[N], bool value) {
    char*& at = key(name);
    if (value) {
      std::memcpy(at, "true", 4);
      at += 4;
    } else {
      std::memcpy(at, "false", 5);
      at += 5;
    }
  }
  template <size_t N>
  void null(const char (&name)[N]) {
    char*& at = key(name);
    std::memcpy(at, "null", 4);
    at += 4;
  }
  template <size_t N>
  void text(const char (&name)[N], std::string_view value) {
    putString(key(name), value);
  }
  template <size_t N>
  void date(const char (&name)[N], DateTime value) {
    char*& at = key(name);
    char text[23];
    if (putIso(text, value)) {
      *at++ = '"';
      std::memcpy(at, text, sizeof text);
      at += sizeof text;
      *at++ = '"';
    } else {
      putString(at, dateTimeToIso(value));
    }
  }

  // A text, quoted and escaped, at `at`; textBound bytes at most.
  static void putString(char*& at, std::string_view value) {
    // Copied as it is checked, eight bytes at a time: the room is there
    // for the longest the text can become.
    char* const start = at;
    char* to = start;
    *to++ = '"';
    const char* from = value.data();
    const char* const end = from + value.size();
    bool plain = true;
    for (; plain && end - from >= 8; from += 8, to += 8) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      plain = plainWord(word);
      std::memcpy(to, &word, 8);
    }
    for (; plain && from != end; ++from) {
      const auto c = static_cast<unsigned char>(*from);
      plain = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
      *to++ = static_cast<char>(c);
    }
    if (plain) {
      *to++ = '"';
      at = to;
      return;
    }
    std::string other;
    appendString(other, std::string(value));
    std::memcpy(at, other.data(), other.size());
    at += other.size();
  }

 private:
  char*& m_at;
  bool m_first = true;
};

void putPlayer(char*& at, const PlayerSlot& p) {
  JsonObjectWriter o(at);
  o.text(json_key::Name, p.name);
  o.integer(json_key::Frags, p.frags);
  o.integer(json_key::Deaths, p.deaths);
  o.integer(json_key::Ping, p.ping);
  o.integer(json_key::TeamNo, p.teamNo);
  o.text(json_key::Team, p.team);
}

void putServer(char*& at, const ServerReply& s, ServerState state, const char* type) {
  JsonObjectWriter o(at);
  if (type) o.text(json_key::Type, type);
  char*& address = o.key(json_key::Address);
  *address++ = '"';
  putAddress(address, s.address);
  *address++ = '"';
  o.integer(json_key::QueryPort, s.queryPort);
  o.integer(json_key::HostPort, s.hostPort);
  o.integer(json_key::NumPlayers, s.numPlayers);
  o.integer(json_key::MaxPlayers, s.maxPlayers);
  o.boolean(json_key::OpenPlaying, s.openPlaying);
  o.integer(json_key::TimeLimit, s.timeLimit);
  o.integer(json_key::FragLimit, s.fragLimit);
  o.integer(json_key::TeamFragLimit, s.teamFragLimit);
  o.integer(json_key::FirstBaseComplete, s.firstBaseComplete);
  o.text(json_key::GameVer, s.gameVer);
  o.text(json_key::GameName, s.gameName);
  o.integer(json_key::MapNumber, s.mapNumber);
  o.integer(json_key::MapKind, s.mapKind);
  o.text(json_key::MapName, s.mapName);
  o.text(json_key::HostName, s.hostName);
  o.integer(json_key::GameTypeCode, s.gameTypeCode);
  o.text(json_key::GameType, s.gameType);
  char*& players = o.key(json_key::Players);
  *players++ = '[';
  for (size_t i = 0; i < s.players.size(); ++i) {
    if (i) *players++ = ',';
    if (s.players[i]) {
      putPlayer(players, *s.players[i]);
    } else {
      std::memcpy(players, "null", 4);
      players += 4;
    }
  }
  *players++ = ']';
  o.boolean(json_key::Dedicated, s.dedicated);
  o.date(json_key::Created, s.created);
  o.date(json_key::Received, s.received);
  o.boolean(json_key::IsGMMMap, s.isGMMMap);
  o.boolean(json_key::Listed, s.listed);
  o.integer(json_key::RoundTrip, s.roundTrip);
  o.text(json_key::State, stateName(state));
}

// One record's object appended to `out`: room for the longest it can be is
// made first, then given back.
void appendServer(std::string& out, const ServerReply& s, const AddonFlags& addons, DateTime now,
                  const char* type = nullptr) {
  const size_t start = out.size();
  out.resize(start + serverBound(s));
  char* at = out.data() + start;
  putServer(at, s, stateOf(s, addons, now), type);
  out.resize(static_cast<size_t>(at - out.data()));
}

}  // namespace

std::string dateTimeToIso(DateTime value) {
  char text[23];
  if (putIso(text, value)) return std::string(text, sizeof text);
  // A year of another length: the day count is already local time, split
  // without any zone shift.
  const long long ms = std::llround((value - UnixEpochDay) * SecondsPerDay * 1000.0);
  const long long msOfSecond = ((ms % 1000) + 1000) % 1000;
  const time_t seconds = static_cast<time_t>((ms - msOfSecond) / 1000);
  tm parts{};
  gmtime_r(&seconds, &parts);
  char other[40];
  std::snprintf(other, sizeof other, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                msOfSecond);
  return other;
}

std::string dateTimeToIsoWithOffset(DateTime value) {
  // The zone's rule for that wall-clock time; in the hour that a change to
  // winter time repeats, mktime picks one of the two.
  const auto wall = static_cast<time_t>(std::floor((value - UnixEpochDay) * SecondsPerDay));
  tm parts{};
  gmtime_r(&wall, &parts);
  parts.tm_isdst = -1;
  const long offset = mktime(&parts) == static_cast<time_t>(-1) ? 0 : parts.tm_gmtoff;
  const long minutes = std::labs(offset) / 60;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return dateTimeToIso(value) + zone;
}

std::string serversToJson(const std::vector<ServerRef>& servers, const AddonFlags& addons,
                          DateTime now) {
  return serversToJson(servers, {}, addons, now);
}

std::string serversToJson(const std::vector<ServerRef>& servers, const std::vector<Watch>& watches,
                          const AddonFlags& addons, DateTime now, const std::string& installation) {
  std::string out = "{";
  json_key::appendKey(out, json_key::Servers);
  out += '[';
  for (size_t i = 0; i < servers.size(); ++i) {
    if (i) out += ',';
    appendServer(out, *servers[i], addons, now);
  }
  out += ']';
  // Only a run that watched has the key, so the JSON of others stays as it was.
  if (!watches.empty()) {
    out += ',';
    json_key::appendKey(out, json_key::Histories);
    out += '{';
    for (size_t i = 0; i < watches.size(); ++i) {
      if (i) out += ',';
      out += '"' + serverKeyToText(watches[i].key()) +
             "\":" + watchHistoryToJson(watches[i].history, addons);
    }
    out += '}';
  }
  // Nor has a history that kept every reply this one.
  bool dropped = false;
  for (const Watch& watch : watches) {
    const HistoryDrops& drops = watch.history.drops();
    if (drops.replies == 0) continue;
    out += ',';
    if (!dropped) {
      json_key::appendKey(out, json_key::HistoriesDropped);
      out += '{';
    }
    dropped = true;
    out += '"' + serverKeyToText(watch.key()) + "\":";
    appendDrops(out, drops);
  }
  if (dropped) out += '}';
  if (!installation.empty()) {
    out += ',';
    json_key::appendKey(out, json_key::Installation);
    out += installation;
  }
  out += "}\n";
  return out;
}

std::string installationToJson(const GameInstall& install) {
  const std::string runner =
      install.runner.source.empty() ? std::string("Wine") : install.runner.source;
  const std::string prefix =
      install.runner.prefix.empty() ? defaultWinePrefix() : install.runner.prefix;
  std::string out(512 + textBound(install.gameDir) + textBound(runner) + textBound(prefix) +
                      textBound(install.gameVersion),
                  '\0');
  char* at = out.data();
  {
    JsonObjectWriter o(at);
    const bool found = !install.gameDir.empty();
    o.boolean(json_key::Found, found);
    if (found)
      o.text(json_key::GameDir, install.gameDir);
    else
      o.null(json_key::GameDir);
    // Who starts it, and in which prefix: the launcher that owns it.
    if (found) {
      o.text(json_key::Runner, runner);
      o.text(json_key::WinePrefix, prefix);
    }
    if (!install.gameVersion.empty())
      o.text(json_key::GameVersion, install.gameVersion);
    else
      o.null(json_key::GameVersion);
    o.boolean(json_key::HasPatch14, install.hasPatch14);
    o.boolean(json_key::HasPmsMapPack1, install.hasPmsMapPack1);
    o.boolean(json_key::HasUnofficialMapPack1, install.hasUnofficialMapPack1);
    o.boolean(json_key::HasGmm, install.hasGmm);
    o.boolean(json_key::IsCensored, install.isCensored);
  }
  out.resize(static_cast<size_t>(at - out.data()));
  return out;
}

std::string serverToJsonLine(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  std::string out;
  appendServerJsonLine(out, server, addons, now);
  return out;
}

void appendServerJsonLine(std::string& out, const ServerReply& server, const AddonFlags& addons,
                          DateTime now) {
  appendServer(out, server, addons, now, "server");
  out += '\n';
}

size_t serverJsonLineBound(const ServerReply& server) { return serverBound(server) + 1; }

void putServerJsonLine(char*& at, const ServerReply& server, ServerState state) {
  putServer(at, server, state, "server");
  *at++ = '\n';
}

void appendDrops(std::string& out, const HistoryDrops& drops) {
  const size_t start = out.size();
  out.resize(start + 128);
  char* at = out.data() + start;
  {
    JsonObjectWriter o(at);
    o.integer(json_key::Replies, static_cast<long long>(drops.replies));
    o.date(json_key::LastReceived, drops.last);
  }
  out.resize(static_cast<size_t>(at - out.data()));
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

std::string watchHistoryToJson(const WatchHistory& history, const AddonFlags& addons) {
  std::string out = "[";
  // The entries are read into one record in turn, not made records each.
  ServerReply scratch(0.0);
  for (size_t i = 0; i < history.size(); ++i) {
    if (i) out += ',';
    history.entry(i)->fill(scratch);
    appendServer(out, scratch, addons, historyTime(scratch));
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
    out += dateTimeToIsoWithOffset(drops.last) + ",,,," + std::to_string(drops.replies) +
           " older replies were dropped\r\n";
  for (const ServerRef& record : history) {
    out += dateTimeToIsoWithOffset(historyTime(*record));
    out +=
        ',' + std::to_string(record->numPlayers) + ',' + std::to_string(record->maxPlayers) + ',';
    appendCsvField(out, record->mapName);
    out += ',';
    std::string players;
    for (const auto& slot : record->players) {
      if (!slot) continue;
      if (!players.empty()) players += "; ";
      players += slot->name + " (" + std::to_string(slot->frags) + "/" +
                 std::to_string(slot->deaths) + "/" + std::to_string(slot->ping) + ")";
    }
    appendCsvField(out, players);
    out += "\r\n";
  }
  return out;
}
