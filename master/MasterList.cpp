#include "master/MasterList.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "text/VersionText.h"
#include "text/Windows1252.h"

namespace {

// Reads the fields of one entry. Each reader leaves its target alone when the
// key is absent or null and reports false when the value has another type.
class EntryReader {
 public:
  explicit EntryReader(const QJsonObject& object) : m_object(object) {}

  bool sound() const { return m_sound; }

  bool has(const char* key) const {
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    return !v.isUndefined() && !v.isNull();
  }

  void text(const char* key, std::string& into) {
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return;
    if (!v.isString()) {
      m_sound = false;
      return;
    }
    into = toWindows1252(v.toString());
  }

  void integer(const char* key, int32_t& into, double lowest = std::numeric_limits<int32_t>::min(),
               double highest = std::numeric_limits<int32_t>::max()) {
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return;
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || d < lowest || d > highest) {
      m_sound = false;
      return;
    }
    into = static_cast<int32_t>(d);
  }

  void boolean(const char* key, bool& into) {
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return;
    if (!v.isBool()) {
      m_sound = false;
      return;
    }
    into = v.toBool();
  }

  // A text or a number: only a text is understood.
  bool textOrNumber(const char* key, std::string& into) {
    const QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isString()) {
      into = toWindows1252(v.toString());
      return true;
    }
    if (!v.isUndefined() && !v.isNull() && !v.isDouble()) m_sound = false;
    return false;
  }

  // An object or an array under `key`; absent and null read as empty.
  QJsonValue nested(const char* key, bool wantArray) {
    QJsonValue v = m_object.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return QJsonValue();
    if (wantArray ? !v.isArray() : !v.isObject()) m_sound = false;
    return v;
  }

  void fail() { m_sound = false; }

 private:
  const QJsonObject& m_object;
  bool m_sound = true;
};

bool equalsIgnoringCase(const std::string& text, std::string_view wanted) {
  return text.size() == wanted.size() &&
         std::equal(text.begin(), text.end(), wanted.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Dotted IPv4, also in the IPv4-mapped IPv6 form a web server may record.
bool parseIPv4(const std::string& text, uint32_t& address) {
  std::string dotted = text;
  static constexpr std::string_view Mapped = "::ffff:";
  if (dotted.size() > Mapped.size() && equalsIgnoringCase(dotted.substr(0, Mapped.size()), Mapped))
    dotted.erase(0, Mapped.size());
  in_addr parsed{};
  if (inet_pton(AF_INET, dotted.c_str(), &parsed) != 1) return false;
  std::memcpy(&address, &parsed.s_addr, 4);  // s_addr is in network order, as in a frame
  return true;
}

// The list is this game's own; a name that says otherwise is another game's
// entry and is left out.
bool isThisGame(std::string gameName) {
  std::transform(gameName.begin(), gameName.end(), gameName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return gameName.empty() || gameName.find("giants") != std::string::npos;
}

void readPlayers(const QJsonArray& array, EntryReader& entry, std::vector<ListedPlayer>& into) {
  std::vector<bool> taken(MaxListedPlayers, false);
  int position = 0;
  for (const auto& value : array) {
    if (!value.isObject()) {
      entry.fail();
      return;
    }
    const QJsonObject object = value.toObject();
    EntryReader reader(object);
    ListedPlayer player;
    player.index = position++;
    reader.integer("index", player.index);
    reader.text("name", player.name);
    reader.integer("frags", player.frags);
    reader.integer("deaths", player.deaths);
    reader.text("teamName", player.teamName);
    if (!reader.sound()) {
      entry.fail();
      return;
    }
    // Slots the record cannot hold, and a slot named twice, are left out.
    if (player.index < 0 || player.index >= MaxListedPlayers || taken[player.index]) continue;
    taken[player.index] = true;
    into.push_back(std::move(player));
  }
}

// One entry, or false when its shape is wrong or it names no usable server.
bool readEntry(const QJsonValue& value, ListedServer& server) {
  if (!value.isObject()) return false;
  const QJsonObject object = value.toObject();
  EntryReader entry(object);

  std::string gameName;
  entry.text("gameName", gameName);
  std::string address;
  entry.text("hostIpAddress", address);
  entry.integer("port", server.port, 0, 65535);
  entry.text("sessionName", server.sessionName);
  entry.text("mapName", server.mapName);
  entry.textOrNumber("gameType", server.gameType);
  server.hasGameState = entry.textOrNumber("gameState", server.gameState);
  server.hasNumPlayers = entry.has("numPlayers");
  entry.integer("numPlayers", server.numPlayers, 0);
  entry.integer("maxPlayers", server.maxPlayers, 0);
  entry.integer("timeLimit", server.timeLimit);
  entry.integer("fragLimit", server.fragLimit);
  entry.integer("teamFragLimit", server.teamFragLimit);
  entry.boolean("firstBaseComplete", server.firstBaseComplete);

  const QJsonValue version = entry.nested("version", false);
  if (version.isObject()) {
    const QJsonObject versionObject = version.toObject();
    EntryReader numbers(versionObject);
    ListedVersion& v = server.version;
    numbers.integer("major", v.major);
    numbers.integer("minor", v.minor);
    numbers.integer("build", v.build);
    numbers.integer("revision", v.revision);
    if (!numbers.sound()) entry.fail();
    v.known = numbers.has("major") && numbers.has("minor");
  }
  const QJsonValue players = entry.nested("playerInfo", true);
  if (players.isArray()) readPlayers(players.toArray(), entry, server.players);

  return entry.sound() && isThisGame(gameName) && parseIPv4(address, server.address);
}

// The address's bytes as a number, most significant first.
uint32_t hostOrder(uint32_t frameOrder) {
  uint8_t b[4];
  std::memcpy(b, &frameOrder, 4);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

std::string dottedText(uint32_t frameOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = frameOrder;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// Lists of many addresses of one kind name the first few.
constexpr size_t NamedUnaskable = 3;

}  // namespace

std::string_view unaskableReason(uint32_t address, const std::vector<uint32_t>& localBroadcasts) {
  const uint32_t a = hostOrder(address);
  if (a == 0xFFFFFFFFu)
    return "the limited broadcast address reaches every host of the local network";
  if ((a >> 24) == 0) return "addresses in 0.0.0.0/8 name no host";
  if ((a >> 24) == 127) return "loopback addresses (127.0.0.0/8) are this computer";
  if ((a >> 16) == 0xA9FE) return "link-local addresses (169.254.0.0/16) are not routed";
  if ((a >> 28) == 0xE) return "multicast addresses (224.0.0.0/4) reach a group of hosts";
  if ((a >> 28) == 0xF) return "addresses in 240.0.0.0/4 are reserved";
  if (std::find(localBroadcasts.begin(), localBroadcasts.end(), address) != localBroadcasts.end())
    return "the broadcast address of a local network reaches every host on it";
  return {};
}

std::vector<uint32_t> localBroadcastAddresses() {
  std::vector<uint32_t> found;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return found;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    const uint32_t mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
    // A /31 or /32 network has no broadcast address (RFC 3021).
    if (hostOrder(mask) >= 0xFFFFFFFEu) continue;
    found.push_back(address | ~mask);
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
      found.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
  }
  freeifaddrs(interfaces);
  return found;
}

MasterListAnswer parseMasterList(QByteArrayView body,
                                 const std::vector<uint32_t>& localBroadcasts) {
  MasterListAnswer answer;
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), body.size()), &error);
  if (error.error != QJsonParseError::NoError) {
    answer.problem = "the community server list is not JSON (" + error.errorString().toStdString() +
                     " at byte " + std::to_string(error.offset) + ")";
    return answer;
  }
  if (!document.isArray()) {
    answer.problem = "the community server list is not an array of servers";
    return answer;
  }
  const QJsonArray entries = document.array();
  const size_t count = static_cast<size_t>(entries.size());
  const size_t used = std::min(count, MaxListedServers);
  size_t leftOut = 0;
  // Each reason with the addresses left out for it, in the list's order.
  std::vector<std::pair<std::string_view, std::vector<uint32_t>>> unaskable;
  answer.servers.reserve(used);
  for (size_t i = 0; i < used; ++i) {
    ListedServer server;
    if (!readEntry(entries.at(static_cast<qsizetype>(i)), server)) {
      ++leftOut;
      continue;
    }
    const std::string_view why = unaskableReason(server.address, localBroadcasts);
    if (why.empty()) {
      answer.servers.push_back(std::move(server));
      continue;
    }
    auto kind = std::find_if(unaskable.begin(), unaskable.end(),
                             [why](const auto& k) { return k.first == why; });
    if (kind == unaskable.end()) kind = unaskable.insert(unaskable.end(), {why, {}});
    if (std::find(kind->second.begin(), kind->second.end(), server.address) == kind->second.end())
      kind->second.push_back(server.address);
  }
  for (const auto& [why, addresses] : unaskable) {
    std::string line = "the community server list: left out ";
    for (size_t i = 0; i < std::min(addresses.size(), NamedUnaskable); ++i)
      line += (i ? ", " : "") + dottedText(addresses[i]);
    if (addresses.size() > NamedUnaskable)
      line += " and " + std::to_string(addresses.size() - NamedUnaskable) + " more";
    line += ": ";
    line += why;
    answer.unaskable.push_back(std::move(line));
  }
  if (used > 0 && leftOut == used) {
    answer.servers.clear();
    answer.problem = "the community server list has the wrong shape: none of its " +
                     std::to_string(used) + " entries names a server";
    return answer;
  }
  answer.ok = true;
  if (leftOut > 0)
    answer.problem = "the community server list: " + std::to_string(leftOut) + " of " +
                     std::to_string(used) +
                     " entries have the wrong shape or no IPv4 address and were left out";
  if (count > used) {
    if (!answer.problem.empty())
      answer.problem += "; ";
    else
      answer.problem = "the community server list: ";
    answer.problem += "it names " + std::to_string(count) + " servers, only the first " +
                      std::to_string(used) + " are used";
  }
  return answer;
}

std::string versionText(const ListedVersion& version) {
  if (!version.known) return {};
  return versionText(version.major, version.minor, version.build, version.revision);
}

ServerRef listedRecord(const ListedServer& server, DateTime now) {
  auto record = std::make_shared<ServerReply>();
  record->listed = true;
  record->address = server.address;
  record->hostPort = server.port;
  record->gameName = "giants";
  record->hostName = server.sessionName;
  record->mapName = server.mapName;
  record->gameType = server.gameType;
  record->gameVer = versionText(server.version);
  record->openPlaying = !server.hasGameState || equalsIgnoringCase(server.gameState, "openplaying");
  record->timeLimit = server.timeLimit;
  record->fragLimit = server.fragLimit;
  record->teamFragLimit = server.teamFragLimit;
  record->firstBaseComplete = server.firstBaseComplete ? 1 : 0;
  record->numPlayers =
      server.hasNumPlayers ? server.numPlayers : static_cast<int32_t>(server.players.size());
  record->maxPlayers = server.maxPlayers;
  for (const ListedPlayer& listed : server.players) {
    if (static_cast<size_t>(listed.index) >= record->players.size())
      record->players.resize(static_cast<size_t>(listed.index) + 1);
    PlayerSlot slot;
    slot.name = listed.name;
    slot.frags = listed.frags;
    slot.deaths = listed.deaths;
    slot.team = listed.teamName;
    record->players[static_cast<size_t>(listed.index)] = std::move(slot);
  }
  record->created = now;
  record->received = now;
  return record;
}
