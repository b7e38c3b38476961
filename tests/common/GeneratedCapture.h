#pragma once
// A large capture file made up on the spot from a fixed seed: the same bytes
// on every machine. Many servers answer over a quarter of an hour with every
// kind of reply the frame handler meets, among frames that are not replies.
#include <pcap/pcap.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FrameBuilder.h"
#include "text/TextTable.h"

namespace generated_capture {

// A small generator of its own: the standard distributions differ between
// libraries, and the file must not.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  uint32_t next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(m_state >> 33);
  }
  // 0 to n - 1.
  uint32_t below(uint32_t n) { return next() % n; }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t m_state;
};

// A text of the table's rows with `prefix`, in a random column (key or one
// of the languages), sometimes spoilt so that it matches no row.
inline std::string tableText(Random& random, std::string_view prefix) {
  std::vector<const TextRow*> rows;
  for (const TextRow& row : TextTable)
    if (std::string_view(row[0]).starts_with(prefix)) rows.push_back(&row);
  const TextRow& row = *rows[random.below(static_cast<uint32_t>(rows.size()))];
  std::string text(row[random.below(static_cast<uint32_t>(row.size()))]);
  switch (random.below(12)) {
    case 0:
      return text + "x";
    case 1:
      return text.substr(0, text.size() / 2);
    case 2:
      return std::string(prefix) + "Unknown " + std::to_string(random.below(50));
    default:
      return text;
  }
}

// A number as servers write it, or one of the odd forms the conversion
// rules cover.
inline std::string numberText(Random& random, uint32_t below) {
  const std::string plain = std::to_string(random.below(below));
  switch (random.below(20)) {
    case 0:
      return "0x" + std::to_string(random.below(10)) + "F";
    case 1:
      return "  " + plain;
    case 2:
      return "-" + plain;
    case 3:
      return plain + "z";
    case 4:
      return "";
    default:
      return plain;
  }
}

struct Server {
  std::array<uint8_t, 4> address;
  std::string hostName, mapName, gameType, gameVer;
  std::vector<std::string> teams;
  bool dedicated = false;
  bool otherGame = false;
  uint32_t silentAfter = 0;  // frame index after which it no longer answers
};

inline std::vector<Server> makeServers(Random& random, uint32_t count, uint32_t frames) {
  static const char* const hostNames[] = {"Kabuto's Lair",    "Caf\xE9 Mecc",     "Old Timers",
                                          "Reaper Rumble",    "Sm\370rrebr\370d", "Night Owls",
                                          "\"Quoted\" \\ no", "Tab\there",        ""};
  static const char* const versions[] = {"1.400", "1.320", "1.500", "", "1.4"};
  std::vector<Server> servers;
  for (uint32_t i = 0; i < count; ++i) {
    Server s;
    s.address = {203, 0, static_cast<uint8_t>(113 + i / 250), static_cast<uint8_t>(1 + i % 250)};
    s.hostName = std::string(hostNames[random.below(9)]) + " " + std::to_string(i);
    s.mapName = random.chance(10) ? "WN_GMM_Map" + std::to_string(i) : tableText(random, "WN");
    s.gameType = tableText(random, "GType");
    s.gameVer = versions[random.below(5)];
    const uint32_t teams = 1 + random.below(3);
    for (uint32_t t = 0; t < teams; ++t) s.teams.push_back(tableText(random, "CommTeamNo"));
    s.dedicated = random.chance(30);
    s.otherGame = random.chance(5);
    s.silentAfter = random.chance(15) ? random.below(frames) : frames;
    servers.push_back(std::move(s));
  }
  return servers;
}

// The reply text of one server: whole, or only some of its sections, as a
// server answers \basic\, \info\, \rules\ or \players\.
inline std::string replyText(Random& random, const Server& s, uint32_t frame) {
  // One draw per statement: the order in which the operands of one
  // expression are evaluated is not fixed, and the text must be.
  const uint32_t kind = random.below(10);  // 0-5 whole, 6 basic, 7 info, 8 rules, 9 players
  std::string text;
  auto pair = [&text](std::string_view key, std::string_view value) {
    text += '\\';
    text += key;
    text += '\\';
    text += value;
  };
  if (kind <= 6) {
    pair("gamename", s.otherGame ? "quake" : "giants");
    pair("gamever", s.gameVer);
    pair("location", "0");
  }
  if (kind <= 5 || kind == 7) {
    pair("hostname", s.hostName);
    pair("hostport", numberText(random, 30000));
    pair("mapname", s.mapName);
    pair("gametype", s.gameType);
    pair("numplayers", std::to_string(random.below(9)));
    pair("maxplayers", numberText(random, 17));
    pair("gamemode", random.chance(80) ? "openplaying" : "closedplaying");
  }
  if (kind <= 5 || kind == 8) {
    pair("timelimit", numberText(random, 60));
    pair("fraglimit", numberText(random, 100));
    pair("teamfraglimit", numberText(random, 3));
    pair("firstbasecomplete", numberText(random, 2));
    pair("teamplay", "1");
  }
  if (kind <= 5 || kind == 9) {
    const uint32_t players = random.below(9);
    uint32_t slot = 0;
    if (s.dedicated) {
      pair("player_0", "[Server]");
      pair("team_0", s.teams[0]);
      slot = 1;
    }
    for (uint32_t p = 0; p < players; ++p, ++slot) {
      if (random.chance(5)) ++slot;  // an empty slot
      const std::string n = std::to_string(slot);
      pair("player_" + n, "P" + std::to_string(frame % 97) + "-" + n);
      pair("team_" + n, s.teams[random.below(static_cast<uint32_t>(s.teams.size()))]);
      pair("frags_" + n, numberText(random, 40));
      pair("deaths_" + n, numberText(random, 40));
      pair("ping_" + n, numberText(random, 300));
    }
  }
  return text;
}

// Writes `frames` frames to `path`: about a third replies from `servers`
// servers (some split in two or three parts, a few parts lost), the rest
// traffic the frame test turns away. Frames are 10 ms apart.
inline void writeGeneratedCapture(const std::string& path, uint32_t frames, uint32_t servers,
                                  uint64_t seed) {
  Random random(seed);
  const std::vector<Server> table = makeServers(random, servers, frames);
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  pcap_dumper_t* dumper = dead ? pcap_dump_open(dead, path.c_str()) : nullptr;
  if (!dumper) {
    if (dead) pcap_close(dead);
    throw std::runtime_error("cannot write " + path);
  }
  const int64_t start = 1766430000;
  uint32_t written = 0;
  auto put = [&](const std::vector<uint8_t>& bytes) {
    pcap_pkthdr h{};
    h.ts.tv_sec = static_cast<time_t>(start + written / 100);
    h.ts.tv_usec = static_cast<suseconds_t>((written % 100) * 10000);
    h.caplen = h.len = static_cast<bpf_u_int32>(bytes.size());
    pcap_dump(reinterpret_cast<u_char*>(dumper), &h, bytes.data());
    ++written;
  };
  uint32_t queryId = 1;
  while (written < frames) {
    const uint32_t what = random.below(100);
    if (what < 62) {
      // Not a reply: TCP from the port, other UDP ports, a cut header.
      static const uint16_t ports[] = {53, 27900, 5004, 8912, 8911};
      const uint16_t port = ports[random.below(5)];
      const uint8_t protocol = port == 8911 ? 6 : 17;
      const uint32_t size = random.below(300);
      const auto host = static_cast<uint8_t>(random.below(256));
      std::vector<uint8_t> f = makeFrame(std::string(size, 'q'), {10, 1, 0, host}, port, protocol);
      if (random.chance(3)) f.resize(random.below(42));
      put(f);
      continue;
    }
    const Server& s = table[random.below(servers)];
    if (written > s.silentAfter) continue;
    const std::string text = replyText(random, s, written);
    const uint32_t parts = random.chance(85) ? 1 : 2 + random.below(2);
    const uint32_t id = queryId++;
    if (parts == 1) {
      put(makeFrame(text + "\\final\\\\queryid\\" + std::to_string(id) + ".1", s.address));
      continue;
    }
    // Cut where a pair starts (every other backslash), now and then in the
    // middle of one.
    std::vector<size_t> pairStarts;
    for (size_t i = 0, n = 0; i < text.size(); ++i)
      if (text[i] == '\\' && n++ % 2 == 0) pairStarts.push_back(i);
    pairStarts.push_back(text.size());
    std::vector<size_t> cuts = {0};
    for (uint32_t part = 1; part < parts; ++part)
      cuts.push_back(std::max(cuts.back(), random.chance(10)
                                               ? text.size() * part / parts
                                               : pairStarts[pairStarts.size() * part / parts]));
    cuts.push_back(text.size());
    for (uint32_t part = 1; part <= parts && written < frames; ++part) {
      const size_t from = cuts[part - 1], to = cuts[part];
      std::string piece = text.substr(from, to - from) + "\\queryid\\" + std::to_string(id) + "." +
                          std::to_string(part);
      if (part == parts) piece += "\\final\\";
      if (random.chance(3)) continue;  // lost on the way
      put(makeFrame(piece, s.address));
    }
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

}  // namespace generated_capture
