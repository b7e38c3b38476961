#pragma once
// What capture reads and hands out: frames as captured, and the UDP
// datagrams of servers' replies cut from them, each with its time stamp.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Source ports of the replies the program reads: the helper's kernel filter
// and the datagram step both take theirs from this list alone.
inline constexpr std::array<uint16_t, 1> ReplySourcePorts = {8911};

// A frame's time stamp, as libpcap gives it.
struct FrameStamp {
  int64_t seconds = 0;
  uint32_t microseconds = 0;

  bool operator==(const FrameStamp&) const = default;
};

struct CapturedFrame {
  std::span<const uint8_t> bytes;  // from the link header on, as captured
  int64_t seconds = 0;
  uint32_t microseconds = 0;
  uint32_t wireLength = 0;  // the length on the wire
};

struct CapturedDatagram {
  uint32_t address = 0;  // source address, its four bytes in packet order
  uint16_t port = 0;     // source port
  std::string_view payload;
  FrameStamp time;  // its frame's
};

using FrameCallback = void (*)(void* user, const CapturedFrame& frame);
using DatagramCallback = void (*)(void* user, const CapturedDatagram& datagram);
