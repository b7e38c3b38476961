#pragma once
// One input down the road of a captured reply, shared by the libFuzzer
// target and the test that replays its corpus: an input is one whole
// Ethernet frame, cut to its datagram as capture cuts it, whose payload then
// goes to the table. A frame longer than 65535 bytes is cut to that length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "capture/LinkParsers.h"
#include "servers/Clock.h"
#include "servers/Decode.h"
#include "servers/ServerTable.h"

struct FrameOutcome {
  bool published = false;
  std::string fault;  // empty when the outcome is sound
};

namespace frame_handler_entry {

inline void check(FrameOutcome& outcome, bool sound, const char* what) {
  if (!sound && outcome.fault.empty()) outcome.fault = what;
}

// The reply datagram of the input, if it is one.
inline std::optional<CapturedDatagram> datagramOf(const uint8_t* data, size_t size) {
  std::optional<CapturedDatagram> datagram;
  DatagramStep step;
  step.callback = [](void* into, const CapturedDatagram& d) {
    *static_cast<std::optional<CapturedDatagram>*>(into) = d;
  };
  step.user = &datagram;
  CapturedFrame frame;
  frame.bytes = Bytes(data, std::min<size_t>(size, 0xFFFF));
  ethernetFrame(frame, step);
  return datagram;
}

}  // namespace frame_handler_entry

// Hands the frame's payload to a fresh table twice, as a first reply and as
// the one that replaces it, while its source address is watched, and checks
// what the table and the history then hold.
inline FrameOutcome runFrameHandler(const uint8_t* data, size_t size) {
  using frame_handler_entry::check;
  ServerTable table;
  const std::optional<CapturedDatagram> datagram = frame_handler_entry::datagramOf(data, size);
  const uint32_t source = datagram ? datagram->address : 0;
  {
    const auto guard = table.lock();
    table.watches() = {{~source, {}}, {source, {}}};
  }
  table.takeRedrawRequest();

  for (int copy = 0; copy < 2 && datagram; ++copy)
    table.handlePayload(datagram->address, datagram->port, datagram->payload);
  // A part of a split reply waits for the rest; the second copy of it is a
  // repeat. The end of capture hands on what waits.
  const size_t pendingBeforeFlush = table.pendingReplies();
  table.flushReplies();
  const ReplyPartInfo part = replyPartInfo(datagram ? datagram->payload : std::string_view());
  const bool waits =
      part.hasQueryId && part.part <= ReplyAssembler::MaxParts && !(part.part == 1 && part.isFinal);

  FrameOutcome outcome;
  check(outcome, pendingBeforeFlush == (datagram && waits ? 1u : 0u),
        "a part of a split reply did not wait, or a whole one did");
  {
    const auto guard = table.lock();
    const std::vector<ServerRef>& servers = table.servers();
    const WatchHistory& watched = table.watches()[1].history;
    outcome.published = !servers.empty();
    check(outcome, servers.size() <= 1, "one address gave more than one entry");
    check(outcome, table.watches()[0].history.empty(), "another address's history grew");
    check(outcome, table.takeRedrawRequest() == outcome.published,
          "the redraw request does not match the publishing");
    if (outcome.published) {
      const ServerReply& s = *servers[0];
      check(outcome, watched.size() == (waits ? 1u : 2u) && watched.back() == servers[0],
            "the watch history does not hold each reply once");
      check(outcome, s.address == source, "the address is not the frame's");
      check(outcome, s.gameName == "giants", "a record of another game was published");
      check(outcome, s.gameTypeCode >= 0 && s.gameTypeCode <= 8, "game type code out of range");
      check(outcome, s.mapKind >= 0 && s.mapKind <= 4, "map kind out of range");
      check(outcome, s.mapNumber >= 0 && s.mapNumber <= 6, "map number out of range");
      check(outcome, !s.isGMMMap || (s.mapKind == 0 && s.mapName.starts_with("WN")),
            "isGMMMap on a known map");
      check(outcome, s.players.size() <= static_cast<size_t>(MaxPlayerIndex) + 1,
            "more player slots than the bound");
      check(outcome, !s.dedicated || (s.players[0] && s.players[0]->name == "[Server]"),
            "a dedicated host without its slot 0");
      for (const auto& p : s.players)
        check(outcome, !p || (p->teamNo >= -1 && p->teamNo <= 4), "team number out of range");
    } else {
      check(outcome, watched.empty(), "a dropped reply reached the history");
    }
  }
  // Decoding alone must agree with the table about what is a Giants reply.
  ServerReply decoded;
  if (datagram) decodeReply(datagram->payload, decoded);
  check(outcome, outcome.published == (datagram && decoded.gameName == "giants"),
        "the table disagrees with the decoder");
  return outcome;
}
