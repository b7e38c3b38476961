#include "capture/LinkParsers.h"

#include <pcap/dlt.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t EthernetHeader = 14;
constexpr size_t CookedHeader = 16;
constexpr size_t Cooked2Header = 20;

// Fixed places in an IPv4 packet with a 20-byte header and UDP after it.
constexpr size_t ProtocolAt = 9;
constexpr size_t SourceAddressAt = 12;
constexpr size_t SourcePortAt = 20;
constexpr size_t UdpLengthAt = 24;
constexpr size_t PayloadAt = 28;
constexpr uint8_t Udp = 17;
constexpr size_t UdpHeader = 8;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool isReplyPort(uint16_t port) {
  return std::find(ReplySourcePorts.begin(), ReplySourcePorts.end(), port) !=
         ReplySourcePorts.end();
}

void packetAfter(size_t header, const CapturedFrame& frame, DatagramStep& step) {
  if (frame.bytes.size() >= header) ipv4Packet(frame.bytes.subspan(header), frame, step);
}

void rawPacket(bool allowsIpv6, const CapturedFrame& frame, DatagramStep& step) {
  if (frame.bytes.empty()) return;
  const int version = frame.bytes[0] >> 4;
  if (version == 4 || (version == 6 && allowsIpv6)) ipv4Packet(frame.bytes, frame, step);
}

}  // namespace

void ethernetFrame(const CapturedFrame& frame, DatagramStep& step) {
  packetAfter(EthernetHeader, frame, step);
}

// packet type, hardware type, address length, 8 address bytes, protocol
void cookedFrame(const CapturedFrame& frame, DatagramStep& step) {
  packetAfter(CookedHeader, frame, step);
}

// protocol, reserved, interface index, hardware type, packet type, address
// length, 8 address bytes
void cooked2Frame(const CapturedFrame& frame, DatagramStep& step) {
  packetAfter(Cooked2Header, frame, step);
}

void rawIpFrame(const CapturedFrame& frame, DatagramStep& step) { rawPacket(true, frame, step); }

void rawIpv4Frame(const CapturedFrame& frame, DatagramStep& step) { rawPacket(false, frame, step); }

LinkParser linkParser(int linkType) {
  switch (linkType) {
    case DLT_EN10MB:
      return ethernetFrame;
    case DLT_LINUX_SLL:
      return cookedFrame;
    case DLT_LINUX_SLL2:
      return cooked2Frame;
    case DLT_RAW:
      return rawIpFrame;
    case DLT_IPV4:
      return rawIpv4Frame;
    default:
      return nullptr;
  }
}

void ipv4Packet(Bytes packet, const CapturedFrame& frame, DatagramStep& step) {
  if (packet.size() > LongestPacket) return;
  // One writer: plain stores are enough for readers on other threads.
  step.lastSeconds.store(frame.seconds, std::memory_order_relaxed);
  step.lastMicroseconds.store(frame.microseconds, std::memory_order_relaxed);
  step.framesRead.store(step.framesRead.load(std::memory_order_relaxed) + 1,
                        std::memory_order_release);
  if (packet.size() < PayloadAt) return;
  const uint8_t* p = packet.data();
  if (p[ProtocolAt] != Udp) return;
  const uint16_t port = be16(p + SourcePortAt);
  if (!isReplyPort(port)) return;
  const uint16_t udpLength = be16(p + UdpLengthAt);
  const size_t claimed = udpLength > UdpHeader ? udpLength - UdpHeader : 0;
  CapturedDatagram datagram;
  std::memcpy(&datagram.address, p + SourceAddressAt, 4);
  datagram.port = port;
  datagram.payload = std::string_view(reinterpret_cast<const char*>(p + PayloadAt),
                                      std::min(claimed, packet.size() - PayloadAt));
  datagram.time = {frame.seconds, frame.microseconds};
  step.callback(step.user, datagram);
}
