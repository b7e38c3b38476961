// Cutting frames down to reply datagrams: each link type's parser, and the
// datagram step's tests of the packet.
#include <gtest/gtest.h>
#include <pcap/dlt.h>

#include <optional>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "capture/LinkParsers.h"

namespace {

const std::string Reply = "\\gamename\\giants\\hostname\\Arena";

// What one frame gave: whether it was read through to its packet, and its
// datagram if it carried a reply.
struct Cut {
  bool read = false;
  std::optional<CapturedDatagram> datagram;
  std::string payload;
};

Cut cut(const std::vector<uint8_t>& bytes, int linkType = DLT_EN10MB) {
  Cut result;
  DatagramStep step;
  step.callback = [](void* into, const CapturedDatagram& d) {
    auto& r = *static_cast<Cut*>(into);
    r.datagram = d;
    r.payload = std::string(d.payload);
  };
  step.user = &result;
  CapturedFrame frame;
  frame.bytes = Bytes(bytes.data(), bytes.size());
  frame.seconds = 1700000000;
  frame.microseconds = 42;
  if (const LinkParser parser = linkParser(linkType)) parser(frame, step);
  result.read = step.framesRead == 1;
  if (result.read) {
    EXPECT_EQ(step.lastSeconds, 1700000000);
  }
  return result;
}

TEST(LinkParsers, EachLinkTypeFindsThePacketBehindItsHeader) {
  const std::vector<uint8_t> ethernet = makeFrame(Reply, {10, 1, 2, 3});
  const std::vector<uint8_t> ip(ethernet.begin() + 14, ethernet.end());
  std::vector<uint8_t> ipv6 = ip;
  ipv6[0] = 0x60;
  auto behind = [&](size_t header) {
    std::vector<uint8_t> f(header, 0xEE);
    f.insert(f.end(), ip.begin(), ip.end());
    return f;
  };
  struct Case {
    const char* name;
    int linkType;
    std::vector<uint8_t> frame;
    bool reply;
  };
  const std::vector<Case> cases = {
      {"Ethernet", DLT_EN10MB, ethernet, true},
      {"Linux cooked v1", DLT_LINUX_SLL, behind(16), true},
      {"Linux cooked v2", DLT_LINUX_SLL2, behind(20), true},
      {"raw IP", DLT_RAW, ip, true},
      {"raw IPv4", DLT_IPV4, ip, true},
      // Read at the IPv4 places, as every packet is.
      {"raw IP, version 6", DLT_RAW, ipv6, true},
      {"raw IPv4, version 6", DLT_IPV4, ipv6, false},
      {"Ethernet shorter than its header",
       DLT_EN10MB,
       {ethernet.begin(), ethernet.begin() + 13},
       false},
      {"cooked v1 shorter than its header", DLT_LINUX_SLL, std::vector<uint8_t>(15), false},
      {"cooked v2 shorter than its header", DLT_LINUX_SLL2, std::vector<uint8_t>(19), false},
      {"raw IP, empty", DLT_RAW, {}, false},
      {"another link type", DLT_IEEE802_11, ethernet, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cut got = cut(c.frame, c.linkType);
    EXPECT_EQ(got.read, c.reply);
    ASSERT_EQ(got.datagram.has_value(), c.reply);
    if (!c.reply) continue;
    EXPECT_EQ(dottedAddress(got.datagram->address), "10.1.2.3");
    EXPECT_EQ(got.datagram->port, 8911);
    EXPECT_EQ(got.payload, Reply);
    EXPECT_EQ(got.datagram->time, (FrameStamp{1700000000, 42}));
  }
}

TEST(LinkParsers, OnlyUdpFromTheReplyPortIsAReply) {
  EXPECT_TRUE(cut(makeFrame(Reply, {10, 0, 0, 1})).datagram);
  const Cut tcp = cut(makeFrame(Reply, {1, 2, 3, 4}, 8911, 6));
  EXPECT_TRUE(tcp.read);
  EXPECT_FALSE(tcp.datagram);
  for (uint16_t port : {8910, 8912, 27900, 0}) {
    const Cut other = cut(makeFrame(Reply, {1, 2, 3, 4}, port));
    EXPECT_TRUE(other.read) << port;
    EXPECT_FALSE(other.datagram) << port;
  }
}

TEST(LinkParsers, ThePayloadEndsAtTheUdpLengthOrTheFrame) {
  auto f = makeFrame("\\gamename\\giants\\hostname\\Truncated");
  // UDP length 8, or less, gives an empty payload.
  for (uint8_t length : {8, 7, 0}) {
    auto empty = f;
    empty[38] = 0;
    empty[39] = length;
    const Cut got = cut(empty);
    ASSERT_TRUE(got.datagram) << int(length);
    EXPECT_EQ(got.payload, "") << int(length);
  }
  // A length that claims more than was captured is cut to the frame.
  auto claims = f;
  claims[38] = 0xFF;
  claims[39] = 0xFF;
  EXPECT_EQ(cut(claims).payload, "\\gamename\\giants\\hostname\\Truncated");
  // A payload shorter than the frame (Ethernet padding) ends at the UDP length.
  auto padded = makeFrame("\\hostname\\AB");
  padded.resize(60, 'Z');
  EXPECT_EQ(cut(padded).payload, "\\hostname\\AB");
  // A frame too short for the IPv4 and UDP headers is read, but no reply.
  for (const size_t length : {41, 14}) {
    const Cut got = cut({f.begin(), f.begin() + static_cast<long>(length)});
    EXPECT_TRUE(got.read) << length;
    EXPECT_FALSE(got.datagram) << length;
  }
}

TEST(LinkParsers, APacketLongerThanIpv4AllowsIsDropped) {
  const Cut longest = cut(replyFrame(1, 14 + LongestPacket));
  ASSERT_TRUE(longest.datagram);
  EXPECT_EQ(longest.payload.size(), LongestPacket - 28);
  const Cut longer = cut(replyFrame(1, 14 + LongestPacket + 1));
  EXPECT_FALSE(longer.read);
  EXPECT_FALSE(longer.datagram);
}

}  // namespace
