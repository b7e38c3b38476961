#pragma once
// Cutting captured frames down to datagrams: one small parser per link type
// finds the IPv4 packet behind the frame's link header and hands it to the
// datagram step, which hands the UDP datagram of a reply on to the step's
// callback. Each step calls the next, so that nothing returns with a
// result on the way.
//
// Every reader checks its length before it reads; none lays a struct over
// the bytes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "capture/Datagram.h"

using Bytes = std::span<const uint8_t>;

// Where the datagram step hands its datagrams, and what it counts on the
// way: written by the thread that reads frames, read by any.
struct DatagramStep {
  DatagramCallback callback = nullptr;
  void* user = nullptr;
  // Frames read through to their packet, and the last one's stamp.
  std::atomic<uint64_t> framesRead{0};
  std::atomic<int64_t> lastSeconds{0};
  std::atomic<uint32_t> lastMicroseconds{0};
};

using LinkParser = void (*)(const CapturedFrame& frame, DatagramStep& step);

// Ethernet II: the packet after the 14-byte header. The EtherType is not
// read: every frame is taken as IPv4, as the frame test always took it.
void ethernetFrame(const CapturedFrame& frame, DatagramStep& step);
// Linux cooked v1 (SLL): the packet after the 16-byte header.
void cookedFrame(const CapturedFrame& frame, DatagramStep& step);
// Linux cooked v2 (SLL2): the packet after the 20-byte header.
void cooked2Frame(const CapturedFrame& frame, DatagramStep& step);
// Raw IP (DLT_RAW): the frame is the packet, of IP version 4 or 6.
void rawIpFrame(const CapturedFrame& frame, DatagramStep& step);
// Raw IPv4 (DLT_IPV4): the frame is the packet, of IP version 4.
void rawIpv4Frame(const CapturedFrame& frame, DatagramStep& step);

// The parser of a libpcap link type (DLT_*), or nullptr.
LinkParser linkParser(int linkType);

// The longest packet handed on: what an IPv4 total length can say.
inline constexpr size_t LongestPacket = 0xFFFF;

// The datagram step for the packet of `frame`. A packet longer than
// LongestPacket is dropped; any other counts as a frame read. The packet is
// read as an IPv4 header of 20 bytes and a UDP header; only the protocol
// byte and the source port are tested, so that every reply that reached
// the program before still does. A UDP length that claims more than was
// captured is cut to the packet.
void ipv4Packet(Bytes packet, const CapturedFrame& frame, DatagramStep& step);
