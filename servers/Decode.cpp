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

// True when the key, which holds an underscore at `underscore`, named a
// player slot.
bool decodePlayerKey(std::string_view key, size_t underscore, std::string_view value,
                     ServerReply& record) {
  int32_t index;
  if (!textToInt(key.substr(underscore + 1), index) || index < 0 || index > MaxPlayerIndex)
    return false;
  if (static_cast<size_t>(index) >= record.Players.size()) record.Players.resize(index + 1);
  auto& slot = record.Players[index];
  if (!slot) slot = std::make_unique<PlayerSlot>();
  PlayerSlot& player = *slot;
  switch (playerFieldOf(key.substr(0, underscore))) {
    case PlayerField::Name:
      player.Name = value;
      break;
    case PlayerField::Team:
      player.Team = value;
      break;
    case PlayerField::Frags:
      setIfNumeric(player.Frags, value);
      break;
    case PlayerField::Deaths:
      setIfNumeric(player.Deaths, value);
      break;
    case PlayerField::Ping:
      setIfNumeric(player.Ping, value);
      break;
    case PlayerField::None:
      break;
  }
  return true;
}

// The fixed keys, told apart by their length first.
enum class ReplyKey {
  Other, GameName, GameVer, HostName, MapName, GameType, HostPort, NumPlayers, MaxPlayers,
  GameMode, TimeLimit, FragLimit, TeamFragLimit, FirstBaseComplete, Location, TeamPlay
};

ReplyKey replyKeyOf(std::string_view key) {
  switch (key.size()) {
    case 7:
      if (key == "gamever") return ReplyKey::GameVer;
      if (key == "mapname") return ReplyKey::MapName;
      break;
    case 8:
      if (key == "gamename") return ReplyKey::GameName;
      if (key == "hostname") return ReplyKey::HostName;
      if (key == "gametype") return ReplyKey::GameType;
      if (key == "hostport") return ReplyKey::HostPort;
      if (key == "gamemode") return ReplyKey::GameMode;
      if (key == "location") return ReplyKey::Location;
      if (key == "teamplay") return ReplyKey::TeamPlay;
      break;
    case 9:
      if (key == "timelimit") return ReplyKey::TimeLimit;
      if (key == "fraglimit") return ReplyKey::FragLimit;
      break;
    case 10:
      if (key == "numplayers") return ReplyKey::NumPlayers;
      if (key == "maxplayers") return ReplyKey::MaxPlayers;
      break;
    case 13:
      if (key == "teamfraglimit") return ReplyKey::TeamFragLimit;
      break;
    case 17:
      if (key == "firstbasecomplete") return ReplyKey::FirstBaseComplete;
      break;
    default:
      break;
  }
  return ReplyKey::Other;
}

}  // namespace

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

unsigned decodeReply(std::string_view text, ServerReply& record) {
  // One walk over the text: each backslash is found once, and a token runs
  // to the next one. The first token that does not start with a backslash,
  // or an empty key, ends the reply.
  const char* p = text.data();
  const char* const end = p + text.size();
  auto token = [&](std::string_view& out) {
    if (p == end || *p != '\\') return false;
    ++p;
    // Tokens are a few bytes long: a plain loop beats memchr's set-up.
    const char* stop = p;
    while (stop != end && *stop != '\\') ++stop;
    out = std::string_view(p, static_cast<size_t>(stop - p));
    p = stop;
    return true;
  };
  ReplySections sections = 0;
  for (;;) {
    std::string_view key, value;
    if (!token(key) || key.empty()) return sections;
    token(value);

    // No fixed key holds an underscore, so the per-player keys, most of a
    // reply, can be told apart before the fixed names are compared.
    size_t underscore = 0;
    while (underscore < key.size() && key[underscore] != '_') ++underscore;
    if (underscore < key.size()) {
      if (decodePlayerKey(key, underscore, value, record)) sections |= PlayersSection;
      continue;
    }
    switch (replyKeyOf(key)) {
      case ReplyKey::GameName:
        record.GameName = value;
        sections |= BasicSection;
        break;
      case ReplyKey::GameVer:
        record.GameVer = value;
        sections |= BasicSection;
        break;
      case ReplyKey::Location:
        sections |= BasicSection;
        break;
      case ReplyKey::HostName:
        record.HostName = value;
        sections |= InfoSection;
        break;
      case ReplyKey::MapName:
        record.MapName = value;
        sections |= InfoSection;
        break;
      case ReplyKey::GameType:
        record.GameType = value;
        sections |= InfoSection;
        break;
      case ReplyKey::HostPort:
        setIfNumeric(record.HostPort, value);
        sections |= InfoSection;
        break;
      case ReplyKey::NumPlayers:
        setIfNumeric(record.NumPlayers, value);
        sections |= InfoSection;
        break;
      case ReplyKey::MaxPlayers:
        setIfNumeric(record.MaxPlayers, value);
        sections |= InfoSection;
        break;
      case ReplyKey::GameMode:
        if (value == "openplaying") record.OpenPlaying = true;
        sections |= InfoSection;
        break;
      case ReplyKey::TimeLimit:
        setIfNumeric(record.TimeLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::FragLimit:
        setIfNumeric(record.FragLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::TeamFragLimit:
        setIfNumeric(record.TeamFragLimit, value);
        sections |= RulesSection;
        break;
      case ReplyKey::FirstBaseComplete:
        setIfNumeric(record.FirstBaseComplete, value);
        sections |= RulesSection;
        break;
      case ReplyKey::TeamPlay:
        sections |= RulesSection;
        break;
      case ReplyKey::Other:
        break;
    }
  }
}

std::optional<FramePayload> framePayload(const uint8_t* frame, size_t length) {
  if (length < OffsetPayload) return std::nullopt;
  if (frame[OffsetProtocol] != 17 || bigEndian16(frame, length, OffsetSourcePort) != ReplyPort)
    return std::nullopt;
  const uint16_t udpLength = bigEndian16(frame, length, OffsetUdpLength);
  size_t payloadLength = udpLength > 8 ? udpLength - 8u : 0u;
  if (payloadLength > length - OffsetPayload) payloadLength = length - OffsetPayload;
  FramePayload out;
  std::memcpy(&out.Address, frame + OffsetSourceAddress, 4);
  out.Port = ReplyPort;
  out.Payload =
      std::string_view(reinterpret_cast<const char*>(frame + OffsetPayload), payloadLength);
  return out;
}

ServerRef decodeFrame(const uint8_t* frame, size_t length) {
  const std::optional<FramePayload> datagram = framePayload(frame, length);
  if (!datagram) return nullptr;
  auto record = std::make_shared<ServerReply>();
  record->Address = datagram->Address;
  record->Received = currentDateTime();
  decodeReply(datagram->Payload, *record);
  return record;
}
