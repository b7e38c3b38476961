#pragma once
// The reply decoder as it was written first, a token at a time: the
// reference that the one-pass decoder must agree with, byte for byte.
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>

#include "servers/Decode.h"
#include "servers/ReplyMerge.h"

namespace reference {

inline bool referenceTextToInt(std::string_view text, int32_t& value);

inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A non-numeric value leaves the field as it was. Values are converted only
// where a number is wanted: most of a reply is names.
inline void setIfNumeric(int32_t& field, std::string_view value) {
  int32_t number;
  if (referenceTextToInt(value, number)) field = number;
}

// True when the key named a player slot.
inline bool decodePlayerKey(std::string_view key, std::string_view value, ServerReply& record) {
  const size_t underscore = key.find('_');
  const std::string_view prefix = key.substr(0, underscore);
  int32_t index;
  if (!referenceTextToInt(key.substr(underscore + 1), index) || index < 0 || index > MaxPlayerIndex)
    return false;
  if (static_cast<size_t>(index) >= record.players.size()) record.players.resize(index + 1);
  auto& slot = record.players[index];
  if (!slot) slot = std::make_unique<PlayerSlot>();
  PlayerSlot& player = *slot;
  if (prefix == "player")
    player.name = value;
  else if (prefix == "team")
    player.team = value;
  else if (prefix == "frags")
    setIfNumeric(player.frags, value);
  else if (prefix == "deaths")
    setIfNumeric(player.deaths, value);
  else if (prefix == "ping")
    setIfNumeric(player.ping, value);
  return true;
}

inline bool referenceTextToInt(std::string_view text, int32_t& value) {
  // Everything from the first zero byte on is not part of the number.
  text = text.substr(0, text.find('\0'));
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

inline std::string_view referenceNextToken(std::string_view& rest) {
  if (rest.empty() || rest.front() != '\\') return {};
  rest.remove_prefix(1);
  const size_t end = rest.find('\\');
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return token;
}

inline unsigned referenceDecodeReply(std::string_view text, ServerReply& record) {
  std::string_view rest = text;
  ReplySections sections = 0;
  for (;;) {
    const std::string_view key = referenceNextToken(rest);
    if (key.empty()) return sections;
    const std::string_view value = referenceNextToken(rest);

    // No fixed key holds an underscore, so the per-player keys, most of a
    // reply, can be told apart before the fixed names are compared.
    if (key.find('_') != std::string_view::npos) {
      if (decodePlayerKey(key, value, record)) sections |= PlayersSection;
    } else if (key == "gamename") {
      record.gameName = value;
      sections |= BasicSection;
    } else if (key == "gamever") {
      record.gameVer = value;
      sections |= BasicSection;
    } else if (key == "hostname") {
      record.hostName = value;
      sections |= InfoSection;
    } else if (key == "mapname") {
      record.mapName = value;
      sections |= InfoSection;
    } else if (key == "gametype") {
      record.gameType = value;
      sections |= InfoSection;
    } else if (key == "hostport") {
      setIfNumeric(record.hostPort, value);
      sections |= InfoSection;
    } else if (key == "numplayers") {
      setIfNumeric(record.numPlayers, value);
      sections |= InfoSection;
    } else if (key == "maxplayers") {
      setIfNumeric(record.maxPlayers, value);
      sections |= InfoSection;
    } else if (key == "gamemode") {
      if (value == "openplaying") record.openPlaying = true;
      sections |= InfoSection;
    } else if (key == "timelimit") {
      setIfNumeric(record.timeLimit, value);
      sections |= RulesSection;
    } else if (key == "fraglimit") {
      setIfNumeric(record.fragLimit, value);
      sections |= RulesSection;
    } else if (key == "teamfraglimit") {
      setIfNumeric(record.teamFragLimit, value);
      sections |= RulesSection;
    } else if (key == "firstbasecomplete") {
      setIfNumeric(record.firstBaseComplete, value);
      sections |= RulesSection;
    } else if (key == "location") {
      sections |= BasicSection;
    } else if (key == "teamplay") {
      sections |= RulesSection;
    }
  }
}

// Plain decimal digits only, without sign or blanks, below 2^32.
inline bool referenceParseCount(std::string_view text, uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  value = number;
  return true;
}

// A query id: an optional sign, then decimal digits, within 64 bits.
inline bool referenceParseQueryId(std::string_view text, int64_t& value) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  if (text.empty() || text == "-") return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The part information as it was first read, a token at a time.
inline ReplyPartInfo referencePartInfo(std::string_view payload) {
  ReplyPartInfo info;
  std::string_view rest = payload;
  for (;;) {
    const std::string_view key = referenceNextToken(rest);
    if (key.empty()) break;
    const std::string_view value = referenceNextToken(rest);
    if (key == "final") {
      info.isFinal = true;
    } else if (key == "queryid") {
      const size_t dot = value.find('.');
      int64_t id = 0;
      uint32_t part = 1;
      const bool wellFormed = referenceParseQueryId(value.substr(0, dot), id) &&
                              (dot == std::string_view::npos ||
                               (referenceParseCount(value.substr(dot + 1), part) && part >= 1));
      info.hasQueryId = wellFormed;
      if (wellFormed) {
        info.queryId = id;
        info.part = part;
      }
    }
  }
  return info;
}

}  // namespace reference
