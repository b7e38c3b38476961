#include "servers/Decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "servers/ReplyMerge.h"
#include "servers/ShortTexts.h"

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using short_texts::is;
using short_texts::sameBytes;

// A text field takes a value: appended to the emptied field, which keeps its
// buffer, is a shorter way through the library than assigning, which must
// allow for a value that overlaps the string.
[[gnu::always_inline]] inline void setText(std::string& field, std::string_view value) {
  field.clear();
  field.append(value);
}

// A non-numeric value leaves the field as it was. Values are converted only
// where a number is wanted: most of a reply is names.
[[gnu::always_inline]] inline void setIfNumeric(int32_t& field, std::string_view value) {
  int32_t number;
  if (textToIntQuick(value, number)) field = number;
}

// The fields a player key names.
enum class PlayerField { None, Name, Team, Frags, Deaths, Ping };

PlayerField playerFieldOf(std::string_view prefix) {
  switch (prefix.size()) {
    case 4:
      if (prefix == "team") return PlayerField::Team;
      if (prefix == "ping") return PlayerField::Ping;
      break;
    case 5:
      if (prefix == "frags") return PlayerField::Frags;
      break;
    case 6:
      if (prefix == "player") return PlayerField::Name;
      if (prefix == "deaths") return PlayerField::Deaths;
      break;
    default:
      break;
  }
  return PlayerField::None;
}

// True when the key, whose first underscore is at `underscore`, named a
// player slot: its index is a number within the bound, whatever the prefix.
// The slot that the last player key named: a server sends a player's keys
// one after another, and they find their slot without a second look.
struct LastSlot {
  std::string_view index;  // the index text as it stood in the key
  PlayerSlot* slot = nullptr;
};

PlayerSlot* slotOf(std::string_view indexText, ServerReply& record, LastSlot& last);

[[gnu::always_inline]] inline bool decodePlayerKey(std::string_view key, size_t underscore,
                                                   PlayerField field, std::string_view value,
                                                   ServerReply& record, LastSlot& last) {
  const std::string_view indexText = key.substr(underscore + 1);
  // Index texts are a digit or two: compared here, not through memcmp.
  auto sameIndex = [&] {
    if (!last.slot || indexText.size() != last.index.size()) return false;
    const char* const a = indexText.data();
    const char* const b = last.index.data();
    switch (indexText.size()) {
      case 1:
        return a[0] == b[0];
      case 2:
        return a[0] == b[0] && a[1] == b[1];
      default:
        for (size_t i = 0; i < indexText.size(); ++i)
          if (a[i] != b[i]) return false;
        return true;
    }
  };
  PlayerSlot* const slot = sameIndex() ? last.slot : slotOf(indexText, record, last);
  if (!slot) return false;
  PlayerSlot& player = *slot;
  switch (field) {
    case PlayerField::Name:
      setText(player.name, value);
      break;
    case PlayerField::Team:
      setText(player.team, value);
      break;
    case PlayerField::Frags:
      setIfNumeric(player.frags, value);
      break;
    case PlayerField::Deaths:
      setIfNumeric(player.deaths, value);
      break;
    case PlayerField::Ping:
      setIfNumeric(player.ping, value);
      break;
    case PlayerField::None:
      break;
  }
  return true;
}

// The slot an index text names, made when it is new; nothing when the text
// is no index within the bound.
PlayerSlot* slotOf(std::string_view indexText, ServerReply& record, LastSlot& last) {
  int32_t index;
  if (!textToIntQuick(indexText, index) || index < 0 || index > MaxPlayerIndex) return nullptr;
  auto& players = record.players;
  if (static_cast<size_t>(index) >= players.size()) {
    // The slots grow once to the count the reply announced, not a slot at
    // a time.
    if (players.capacity() == 0)
      players.reserve(static_cast<size_t>(std::clamp<int64_t>(
          int64_t{record.numPlayers} + 1, index + 1, std::max<int64_t>(index + 1, 64))));
    if (static_cast<size_t>(index) == players.size())
      players.emplace_back();
    else
      players.resize(static_cast<size_t>(index) + 1);
  }
  // Growing the slots moves them: the last slot is this one from now on.
  last = {indexText, &players[static_cast<size_t>(index)].emplace()};
  return last.slot;
}

// The field of a key that starts with one of the player prefixes and its
// underscore, with the underscore's place; None for any other key.
[[gnu::always_inline]] inline PlayerField playerPrefixOf(std::string_view key, size_t& underscore) {
  auto starts = [&]<size_t N>(const char(&prefix)[N]) {
    if (key.size() < N - 1 || !sameBytes(key.data(), prefix)) return false;
    underscore = N - 2;
    return true;
  };
  switch (key[0]) {
    case 'p':
      if (starts("player_")) return PlayerField::Name;
      if (starts("ping_")) return PlayerField::Ping;
      break;
    case 't':
      if (starts("team_")) return PlayerField::Team;
      break;
    case 'f':
      if (starts("frags_")) return PlayerField::Frags;
      break;
    case 'd':
      if (starts("deaths_")) return PlayerField::Deaths;
      break;
    default:
      break;
  }
  return PlayerField::None;
}

// The fixed keys, told apart by their length first.
enum class ReplyKey {
  Other,
  Final,
  QueryId,
  GameName,
  GameVer,
  HostName,
  MapName,
  GameType,
  HostPort,
  NumPlayers,
  MaxPlayers,
  GameMode,
  TimeLimit,
  FragLimit,
  TeamFragLimit,
  FirstBaseComplete,
  Location,
  TeamPlay
};

ReplyKey replyKeyOf(std::string_view key) {
  switch (key.size()) {
    case 5:
      if (sameBytes(key.data(), "final")) return ReplyKey::Final;
      break;
    case 7:
      if (sameBytes(key.data(), "gamever")) return ReplyKey::GameVer;
      if (sameBytes(key.data(), "queryid")) return ReplyKey::QueryId;
      if (sameBytes(key.data(), "mapname")) return ReplyKey::MapName;
      break;
    case 8:
      if (sameBytes(key.data(), "gamename")) return ReplyKey::GameName;
      if (sameBytes(key.data(), "hostname")) return ReplyKey::HostName;
      if (sameBytes(key.data(), "gametype")) return ReplyKey::GameType;
      if (sameBytes(key.data(), "hostport")) return ReplyKey::HostPort;
      if (sameBytes(key.data(), "gamemode")) return ReplyKey::GameMode;
      if (sameBytes(key.data(), "location")) return ReplyKey::Location;
      if (sameBytes(key.data(), "teamplay")) return ReplyKey::TeamPlay;
      break;
    case 9:
      if (sameBytes(key.data(), "timelimit")) return ReplyKey::TimeLimit;
      if (sameBytes(key.data(), "fraglimit")) return ReplyKey::FragLimit;
      break;
    case 10:
      if (sameBytes(key.data(), "numplayers")) return ReplyKey::NumPlayers;
      if (sameBytes(key.data(), "maxplayers")) return ReplyKey::MaxPlayers;
      break;
    case 13:
      if (sameBytes(key.data(), "teamfraglimit")) return ReplyKey::TeamFragLimit;
      break;
    case 17:
      if (sameBytes(key.data(), "firstbasecomplete")) return ReplyKey::FirstBaseComplete;
      break;
    default:
      break;
  }
  return ReplyKey::Other;
}

// Plain decimal digits only, without sign or blanks, below 2^32.
bool parseCount(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  value = number;
  return true;
}

}  // namespace

bool parseQueryId(std::string_view text, int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // Counted towards the negative end, which holds one more number.
  int64_t number = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) return false;
    if (number < (INT64_MIN + static_cast<int64_t>(digit)) / 10) return false;
    number = number * 10 - static_cast<int64_t>(digit);
  }
  if (!negative && number == INT64_MIN) return false;
  value = negative ? number : -number;
  return true;
}

void readQueryId(std::string_view value, ReplyPartInfo& info) {
  const size_t dot = value.find('.');
  int64_t id = 0;
  uint32_t part = 1;
  const bool wellFormed =
      parseQueryId(value.substr(0, dot), id) &&
      (dot == std::string_view::npos || (parseCount(value.substr(dot + 1), part) && part >= 1));
  info.hasQueryId = wellFormed;
  if (wellFormed) {
    info.queryId = id;
    info.part = part;
  }
}

bool textToInt(std::string_view text, int32_t& value) {
  // Most values are a few plain decimal digits: those take the short way.
  if (!text.empty() && text.size() <= 9) {
    int32_t number = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) break;
      number = number * 10 + static_cast<int32_t>(digit);
    }
    if (i == text.size()) {
      // A leading zero could start "0x"; with every byte a digit it cannot.
      value = number;
      return true;
    }
  }
  // Everything from the first zero byte on is not part of the number.
  // Numbers are short: a plain loop beats a library search here.
  for (size_t z = 0; z < text.size(); ++z)
    if (text[z] == '\0') {
      text = text.substr(0, z);
      break;
    }
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return false;

  const char first = text[i];
  size_t hexStart = 0;
  if (first == '$' || first == 'x' || first == 'X')
    hexStart = i + 1;
  else if (first == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    hexStart = i + 2;

  if (hexStart) {
    if (hexStart == text.size()) return false;
    uint32_t number = 0;
    int significant = 0;
    for (size_t j = hexStart; j < text.size(); ++j) {
      const int digit = hexDigit(text[j]);
      if (digit < 0) return false;
      if (number != 0 || digit != 0) ++significant;
      if (significant > 8) return false;
      number = number << 4 | static_cast<uint32_t>(digit);
    }
    value = static_cast<int32_t>(number);
    return true;
  }

  bool negative = false;
  if (first == '-' || first == '+') {
    negative = first == '-';
    ++i;
  }
  if (i == text.size()) return false;
  int64_t number = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    if (number > 2147483648LL) return false;
  }
  if (negative) number = -number;
  if (number > 2147483647LL) return false;
  value = static_cast<int32_t>(number);
  return true;
}

std::string_view nextToken(std::string_view& rest) {
  if (rest.empty() || rest.front() != '\\') return {};
  rest.remove_prefix(1);
  const size_t end = rest.find('\\');
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return token;
}

unsigned decodeReply(std::string_view text, ServerReply& record, ReplyPartInfo* part) {
  ReplySections sections = 0;
  LastSlot last;
  forEachPair(text, [&](std::string_view key, std::string_view value) {
    // The per-player keys, most of a reply, are told apart by their first
    // bytes. No fixed key holds an underscore; any other key with one names
    // a player slot as well, with a field that none of the prefixes gives.
    size_t underscore = 0;
    const PlayerField field = playerPrefixOf(key, underscore);
    if (field != PlayerField::None) {
      if (decodePlayerKey(key, underscore, field, value, record, last)) sections |= PlayersSection;
      return;
    }
    const ReplyKey fixed = replyKeyOf(key);
    if (fixed == ReplyKey::Other) {
      underscore = key.find('_');
      if (underscore != std::string_view::npos &&
          decodePlayerKey(key, underscore, playerFieldOf(key.substr(0, underscore)), value, record,
                          last))
        sections |= PlayersSection;
      return;
    }
    switch (fixed) {
      case ReplyKey::GameName:
        setText(record.gameName, value);
        sections |= BasicSection;
        break;
      case ReplyKey::GameVer:
        setText(record.gameVer, value);
        sections |= BasicSection;
        break;
      case ReplyKey::Location:
        sections |= BasicSection;
        break;
      case ReplyKey::HostName:
        setText(record.hostName, value);
        sections |= InfoSection;
        break;
      case ReplyKey::MapName:
        setText(record.mapName, value);
        sections |= InfoSection;
        break;
      case ReplyKey::GameType:
        setText(record.gameType, value);
        sections |= InfoSection;
        break;
      case ReplyKey::HostPort:
        setIfNumeric(record.hostPort, value);
        sections |= InfoSection;
        break;
      case ReplyKey::NumPlayers:
        setIfNumeric(record.numPlayers, value);
        sections |= InfoSection;
        break;
      case ReplyKey::MaxPlayers:
        setIfNumeric(record.maxPlayers, value);
        sections |= InfoSection;
        break;
      case ReplyKey::GameMode:
        if (is(value, "openplaying")) record.openPlaying = true;
        sections |= InfoSection;
        break;
      case ReplyKey::TimeLimit:
        setIfNumeric(record.timeLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::FragLimit:
        setIfNumeric(record.fragLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::TeamFragLimit:
        setIfNumeric(record.teamFragLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::FirstBaseComplete:
        setIfNumeric(record.firstBaseComplete, value);
        sections |= RulesSection;
        break;
      case ReplyKey::TeamPlay:
        sections |= RulesSection;
        break;
      case ReplyKey::Final:
        if (part) part->isFinal = true;
        break;
      case ReplyKey::QueryId:
        if (part) readQueryId(value, *part);
        break;
      case ReplyKey::Other:
        break;
    }
  });
  return sections;
}
