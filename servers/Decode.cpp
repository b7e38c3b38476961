#include "servers/Decode.h"

#include <cstring>

#include "servers/ReplyMerge.h"

namespace {

uint8_t byte(const uint8_t* frame, size_t length, size_t offset) {
  return offset < length ? frame[offset] : 0;
}

uint16_t bigEndian16(const uint8_t* frame, size_t length, size_t offset) {
  return static_cast<uint16_t>(byte(frame, length, offset) << 8 | byte(frame, length, offset + 1));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A non-numeric value leaves the field as it was. Values are converted only
// where a number is wanted: most of a reply is names.
void setIfNumeric(int32_t& field, std::string_view value) {
  int32_t number;
  if (textToInt(value, number)) field = number;
}

// True when the key named a player slot.
bool decodePlayerKey(std::string_view key, std::string_view value, ServerReply& record) {
  const size_t underscore = key.find('_');
  const std::string_view prefix = key.substr(0, underscore);
  int32_t index;
  if (!textToInt(key.substr(underscore + 1), index) || index < 0 || index > MaxPlayerIndex)
    return false;
  if (static_cast<size_t>(index) >= record.Players.size()) record.Players.resize(index + 1);
  auto& slot = record.Players[index];
  if (!slot) slot = std::make_unique<PlayerSlot>();
  PlayerSlot& player = *slot;
  if (prefix == "player")
    player.Name = value;
  else if (prefix == "team")
    player.Team = value;
  else if (prefix == "frags")
    setIfNumeric(player.Frags, value);
  else if (prefix == "deaths")
    setIfNumeric(player.Deaths, value);
  else if (prefix == "ping")
    setIfNumeric(player.Ping, value);
  return true;
}

}  // namespace

bool textToInt(std::string_view text, int32_t& value) {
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

std::string_view nextToken(std::string_view& rest) {
  if (rest.empty() || rest.front() != '\\') return {};
  rest.remove_prefix(1);
  const size_t end = rest.find('\\');
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return token;
}

unsigned decodeReply(std::string_view text, ServerReply& record) {
  std::string_view rest = text;
  ReplySections sections = 0;
  for (;;) {
    const std::string_view key = nextToken(rest);
    if (key.empty()) return sections;
    const std::string_view value = nextToken(rest);

    // No fixed key holds an underscore, so the per-player keys, most of a
    // reply, can be told apart before the fixed names are compared.
    if (key.find('_') != std::string_view::npos) {
      if (decodePlayerKey(key, value, record)) sections |= PlayersSection;
    } else if (key == "gamename") {
      record.GameName = value;
      sections |= BasicSection;
    } else if (key == "gamever") {
      record.GameVer = value;
      sections |= BasicSection;
    } else if (key == "hostname") {
      record.HostName = value;
      sections |= InfoSection;
    } else if (key == "mapname") {
      record.MapName = value;
      sections |= InfoSection;
    } else if (key == "gametype") {
      record.GameType = value;
      sections |= InfoSection;
    } else if (key == "hostport") {
      setIfNumeric(record.HostPort, value);
      sections |= InfoSection;
    } else if (key == "numplayers") {
      setIfNumeric(record.NumPlayers, value);
      sections |= InfoSection;
    } else if (key == "maxplayers") {
      setIfNumeric(record.MaxPlayers, value);
      sections |= InfoSection;
    } else if (key == "gamemode") {
      if (value == "openplaying") record.OpenPlaying = true;
      sections |= InfoSection;
    } else if (key == "timelimit") {
      setIfNumeric(record.TimeLimit, value);
      sections |= RulesSection;
    } else if (key == "fraglimit") {
      setIfNumeric(record.FragLimit, value);
      sections |= RulesSection;
    } else if (key == "teamfraglimit") {
      setIfNumeric(record.TeamFragLimit, value);
      sections |= RulesSection;
    } else if (key == "firstbasecomplete") {
      setIfNumeric(record.FirstBaseComplete, value);
      sections |= RulesSection;
    } else if (key == "location") {
      sections |= BasicSection;
    } else if (key == "teamplay") {
      sections |= RulesSection;
    }
  }
}

ServerRef decodeFrame(const uint8_t* frame, size_t length) {
  if (length < OffsetPayload) return nullptr;
  if (frame[OffsetProtocol] != 17 || bigEndian16(frame, length, OffsetSourcePort) != ReplyPort)
    return nullptr;
  const uint16_t udpLength = bigEndian16(frame, length, OffsetUdpLength);
  // A length field that claims more than was captured is cut to the frame.
  size_t payloadLength = udpLength > 8 ? udpLength - 8u : 0u;
  if (payloadLength > length - OffsetPayload) payloadLength = length - OffsetPayload;

  auto record = std::make_shared<ServerReply>();
  std::memcpy(&record->Address, frame + OffsetSourceAddress, 4);
  record->Received = currentDateTime();
  decodeReply(std::string_view(reinterpret_cast<const char*>(frame + OffsetPayload), payloadLength),
              *record);
  return record;
}
