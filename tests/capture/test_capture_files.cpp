// Capture files read by the session as libpcap reads them: the usual
// kinds and odd ones, byte by byte and block by block, and what their
// headers may claim.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "SessionReading.h"
#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"

namespace {

// Capture files written byte by byte: a file header, then records.
struct RawCapture {
  std::vector<uint8_t> bytes;

  static void put32(std::vector<uint8_t>& out, uint32_t value, bool swapped) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(value >> (swapped ? 24 - 8 * i : 8 * i)));
  }
  RawCapture(uint32_t magic, uint32_t snapLength, uint32_t linkType = 1, bool swapped = false,
             uint16_t minor = 4)
      : m_swapped(swapped) {
    put32(bytes, magic, swapped);
    put32(bytes, swapped ? (2u << 16 | minor) : (uint32_t{minor} << 16 | 2u), swapped);
    put32(bytes, 0, swapped);
    put32(bytes, 0, swapped);
    put32(bytes, snapLength, swapped);
    put32(bytes, linkType, swapped);
  }
  RawCapture& record(uint32_t seconds, uint32_t fraction, uint32_t captured, uint32_t wire,
                     size_t present) {
    put32(bytes, seconds, m_swapped);
    put32(bytes, fraction, m_swapped);
    put32(bytes, captured, m_swapped);
    put32(bytes, wire, m_swapped);
    const std::vector<uint8_t> frame = indexedBytes(static_cast<uint32_t>(bytes.size()), present);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return *this;
  }
  RawCapture& record(uint32_t seconds, uint32_t fraction, uint32_t length) {
    return record(seconds, fraction, length, length, length);
  }
  RawCapture& cut(size_t count) {
    bytes.resize(bytes.size() - count);
    return *this;
  }

 private:
  bool m_swapped;
};

// pcapng files written block by block, in either byte order.
struct RawPcapng {
  std::vector<uint8_t> bytes;
  bool swapped = false;

  void put16(std::vector<uint8_t>& out, uint16_t v) const {
    for (int i = 0; i < 2; ++i)
      out.push_back(static_cast<uint8_t>(v >> (swapped ? 8 - 8 * i : 8 * i)));
  }
  void put32(std::vector<uint8_t>& out, uint32_t v) const { RawCapture::put32(out, v, swapped); }
  // An option: code, length, value padded to 4 bytes.
  std::vector<uint8_t> option(uint16_t code, const std::vector<uint8_t>& value) const {
    std::vector<uint8_t> out;
    put16(out, code);
    put16(out, static_cast<uint16_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    out.resize(out.size() + (4 - value.size() % 4) % 4, 0);
    return out;
  }
  std::vector<uint8_t> comment(const std::string& text) const {
    return option(1, std::vector<uint8_t>(text.begin(), text.end()));
  }
  RawPcapng& block(uint32_t type, std::vector<uint8_t> body) {
    body.resize(body.size() + (4 - body.size() % 4) % 4, 0);
    const uint32_t length = static_cast<uint32_t>(12 + body.size());
    put32(bytes, type);
    put32(bytes, length);
    bytes.insert(bytes.end(), body.begin(), body.end());
    put32(bytes, length);
    return *this;
  }
  explicit RawPcapng(bool otherOrder = false, const std::vector<uint8_t>& options = {})
      : swapped(otherOrder) {
    section(options);
  }
  RawPcapng& section(const std::vector<uint8_t>& options = {}, uint16_t major = 1) {
    std::vector<uint8_t> body;
    put32(body, 0x1A2B3C4D);
    put16(body, major);
    put16(body, 0);
    put32(body, 0xFFFFFFFF);
    put32(body, 0xFFFFFFFF);
    body.insert(body.end(), options.begin(), options.end());
    return block(0x0A0D0D0A, body);
  }
  RawPcapng& interface(uint16_t link = 1, uint32_t snap = 0,
                       const std::vector<uint8_t>& options = {}) {
    std::vector<uint8_t> body;
    put16(body, link);
    put16(body, 0);
    put32(body, snap);
    body.insert(body.end(), options.begin(), options.end());
    return block(1, body);
  }
  RawPcapng& packet(uint32_t face, uint64_t stamp, uint32_t captured, uint32_t wire, size_t present,
                    const std::vector<uint8_t>& options = {}) {
    std::vector<uint8_t> body;
    put32(body, face);
    put32(body, static_cast<uint32_t>(stamp >> 32));
    put32(body, static_cast<uint32_t>(stamp));
    put32(body, captured);
    put32(body, wire);
    const std::vector<uint8_t> frame = indexedBytes(static_cast<uint32_t>(bytes.size()), present);
    body.insert(body.end(), frame.begin(), frame.end());
    body.resize(body.size() + (4 - body.size() % 4) % 4, 0);
    body.insert(body.end(), options.begin(), options.end());
    return block(6, body);
  }
  RawPcapng& packet(uint32_t face, uint64_t stamp, uint32_t length,
                    const std::vector<uint8_t>& options = {}) {
    return packet(face, stamp, length, length, length, options);
  }
  RawPcapng& cut(size_t count) {
    bytes.resize(bytes.size() - count);
    return *this;
  }
};

// libpcap's own reading of an Ethernet file, as the session hands it over:
// the frames that are whole, the error that ended the reading, the snapshot
// length.
struct LibpcapReading {
  std::vector<Seen> frames;
  std::string error;
  int snapLength = 0;
};

LibpcapReading readWithLibpcap(const std::string& path) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p =
      pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_MICRO, err);
  if (!p) throw std::runtime_error(err);
  LibpcapReading reading;
  reading.snapLength = pcap_snapshot(p);
  pcap_pkthdr* h = nullptr;
  const u_char* data = nullptr;
  int status;
  while ((status = pcap_next_ex(p, &h, &data)) == 1)
    if (h->caplen >= h->len)
      reading.frames.push_back(
          {{data, data + h->caplen}, h->ts.tv_sec, static_cast<uint32_t>(h->ts.tv_usec)});
  if (status == PCAP_ERROR) reading.error = pcap_geterr(p);
  pcap_close(p);
  return reading;
}

// Whatever reads a file inside the session, its frames, their stamps and the
// way the file ends are libpcap's: for the usual files and for odd ones.
TEST(CaptureSessionReceive, FilesReadAsLibpcapReadsThem) {
  constexpr uint32_t Micro = 0xa1b2c3d4, Nano = 0xa1b23c4d;
  const RawCapture plain =
      RawCapture(Micro, 65535).record(1700000000, 5, 60).record(1700000001, 999999, 1514);
  auto resolution = [](uint8_t code) { return RawPcapng().option(9, {code}); };
  auto offset = [](uint64_t seconds, bool swapped = false) {
    std::vector<uint8_t> value;
    RawCapture::put32(value, static_cast<uint32_t>(swapped ? seconds >> 32 : seconds), swapped);
    RawCapture::put32(value, static_cast<uint32_t>(swapped ? seconds : seconds >> 32), swapped);
    return RawPcapng(swapped).option(14, value);
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const RawPcapng nano = RawPcapng().interface(1, 0, resolution(9));
  // Three interfaces: microseconds (no option), nanoseconds, 2^-20 s.
  RawPcapng several(false, RawPcapng().comment("written by a test"));
  several.interface(1, 0, RawPcapng().comment("eth0"))
      .interface(1, 0, join(resolution(9), RawPcapng().comment("eth1")))
      .packet(0, 1700000000000005, 60, RawPcapng().comment("first"))
      .interface(1, 0, resolution(0x80 | 20))
      .packet(1, 1700000001123456789, 61)
      .packet(2, uint64_t{1700000002} << 20 | 0xABCDE, 62)
      .packet(1, 1700000003999999999, 1514, RawPcapng().comment("last"));
  RawPcapng swapped(true);
  swapped.interface(1, 0, swapped.option(9, {9}))
      .packet(0, 1700000000123456789, 60)
      .packet(0, 5, 61);
  const std::vector<uint8_t> statistics(20, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ownReader;  // the session's own reader takes the file
  };
  const std::vector<Case> cases = {
      {"plain", plain.bytes, true},
      {"header only", RawCapture(Micro, 65535).bytes, true},
      {"record header cut", RawCapture(plain).record(1700000002, 0, 80).cut(80 + 9).bytes, true},
      {"frame cut", RawCapture(plain).record(1700000002, 0, 80).cut(30).bytes, true},
      {"longer than the snapshot length, then more",
       RawCapture(Micro, 100).record(1, 2, 60).record(3, 4, 150).record(5, 6, 70).bytes, true},
      {"beyond the largest snapshot length",
       RawCapture(Micro, 65535).record(1, 2, 60).record(3, 4, 300000, 300000, 10).bytes, true},
      {"snapshot length 0", RawCapture(Micro, 0).record(1, 2, 60).record(3, 4, 61).bytes, true},
      {"stamps past 2038 and a fraction past a second",
       RawCapture(Micro, 65535).record(0xF0000000u, 0xFFFFFFF0u, 60).record(7, 2000000, 61).bytes,
       true},
      {"cut by the snapshot length",
       RawCapture(Micro, 65535).record(1, 2, 60, 90, 60).record(3, 4, 61).bytes, true},
      {"nanosecond stamps",
       RawCapture(Nano, 65535).record(1700000000, 123456789, 60).record(1, 999, 61).bytes, false},
      {"other byte order",
       RawCapture(Micro, 65535, 1, true).record(1700000000, 5, 60).record(8, 9, 61).bytes, false},
      {"version 2.3", RawCapture(Micro, 65535, 1, false, 3).record(1, 2, 60).bytes, false},
      {"snapshot length past the largest, then a record past it",
       RawCapture(Micro, 0x7fffffff).record(1, 2, 60).record(3, 4, 300000, 300000, 10).bytes, true},
      {"snapshot length past the largest, other byte order",
       RawCapture(Micro, 0xffffffffu, 1, true).record(1, 2, 60).record(3, 4, 70000).bytes, false},
      {"pcapng", RawPcapng().interface().packet(0, 1700000000000005, 60).packet(0, 7, 1514).bytes,
       true},
      {"pcapng, header only", RawPcapng().interface().bytes, true},
      {"pcapng, nanosecond stamps",
       RawPcapng(nano).packet(0, 1700000000123456789, 60).packet(0, 999, 61).bytes, true},
      {"pcapng, interfaces, resolutions and comments", several.bytes, true},
      {"pcapng, other byte order", swapped.bytes, true},
      {"pcapng, time offset and resolutions of 1 s and 10 ms",
       RawPcapng()
           .interface(1, 0, join(resolution(0), offset(1000)))
           .interface(1, 0, resolution(2))
           .packet(0, 1700000000, 60)
           .packet(1, 170000000099, 61)
           .bytes,
       true},
      {"pcapng, other byte order with a time offset",
       RawPcapng(true).interface(1, 0, offset(86400, true)).packet(0, 1700000000000005, 60).bytes,
       true},
      {"pcapng, last block cut", RawPcapng(nano).packet(0, 1, 60).packet(0, 2, 70).cut(9).bytes,
       true},
      {"pcapng, last block header cut",
       RawPcapng(nano).packet(0, 1, 60).packet(0, 2, 70).cut(78).bytes, true},
      {"pcapng, other blocks skipped",
       RawPcapng()
           .block(0x0BADBEEF, {1, 2, 3})
           .interface()
           .block(5, statistics)
           .block(4, {0, 0, 0, 0})
           .packet(0, 1, 60)
           .block(0x80000001, std::vector<uint8_t>(1000, 7))
           .packet(0, 2, 61)
           .bytes,
       true},
      {"pcapng, cut by the snapshot length",
       RawPcapng().interface(1, 65535).packet(0, 1, 60, 90, 60).packet(0, 2, 61).bytes, true},
      {"pcapng, longer than the snapshot length",
       RawPcapng().interface(1, 100).packet(0, 1, 60).packet(0, 2, 150).packet(0, 3, 61).bytes,
       true},
      {"pcapng, frame longer than its block",
       RawPcapng().interface().packet(0, 1, 60).packet(0, 2, 200, 200, 20).bytes, true},
      {"pcapng, packet of an unknown interface",
       RawPcapng().interface().packet(0, 1, 60).packet(1, 2, 60).bytes, true},
      {"pcapng, interface of another snapshot length",
       RawPcapng().interface().packet(0, 1, 60).interface(1, 100).packet(1, 2, 60).bytes, true},
      {"pcapng, interface of another link type",
       RawPcapng().interface().packet(0, 1, 60).interface(113).packet(1, 2, 60).bytes, true},
      {"pcapng, a second section",
       RawPcapng().interface().packet(0, 1, 60).section().interface().packet(0, 2, 61).bytes, true},
      {"pcapng, a simple packet block",
       RawPcapng()
           .interface()
           .packet(0, 1, 60)
           .block(3, join({60, 0, 0, 0}, indexedBytes(0, 60)))
           .packet(0, 2, 61)
           .bytes,
       true},
      {"pcapng, trailer that does not match",
       RawPcapng().interface().packet(0, 1, 60).packet(0, 2, 61).cut(4).bytes, true},
      {"pcapng, two resolutions on one interface",
       RawPcapng().interface(1, 0, join(resolution(9), resolution(6))).packet(0, 1, 60).bytes,
       false},
      {"pcapng, packet before any interface", RawPcapng().packet(0, 1, 60).interface().bytes,
       false},
      {"pcapng, version 2", RawPcapng().cut(28).section({}, 2).interface().packet(0, 1, 60).bytes,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath file("raw");
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
    }
    char err[PCAP_ERRBUF_SIZE] = "";
    if (pcap_t* p = pcap_open_offline(file.str().c_str(), err)) {
      pcap_close(p);
    } else {
      // libpcap does not open it: neither does the session, for the same reason.
      std::string message;
      EXPECT_FALSE(CaptureSession::openFile(file.str(), ReplayPace::FullSpeed, message));
      EXPECT_EQ(message, "Cannot Open Capture File \"" + file.str() + "\": " + err);
      EXPECT_FALSE(c.ownReader);
      continue;
    }
    const LibpcapReading expected = readWithLibpcap(file.str());
    CaptureSession session = openFile(file.str());
    EXPECT_EQ(session.readsFileItself(), c.ownReader);
    EXPECT_EQ(session.linkType(), DLT_EN10MB);
    // libpcap reports a header's length past its largest as it is, but
    // reads no record longer than its largest.
    EXPECT_EQ(session.snapLength(), std::min(expected.snapLength, CaptureSnapLength));
    const std::vector<Seen> seen = readAll(session);
    EXPECT_EQ(session.end(), expected.error.empty() ? CaptureEnd::EndOfFile : CaptureEnd::Error);
    EXPECT_EQ(session.endText(), expected.error);
    ASSERT_EQ(seen.size(), expected.frames.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].bytes, expected.frames[i].bytes) << i;
      EXPECT_EQ(seen[i].seconds, expected.frames[i].seconds) << i;
      EXPECT_EQ(seen[i].microseconds, expected.frames[i].microseconds) << i;
    }
  }
}

// A header's snapshot length sizes no buffer: a 24-byte file that claims
// 2 GB frames costs no more than any other, whoever reads it (the session's
// own reader, libpcap for the other byte order, standard input), and the
// buffers grow only for a record that needs it.
TEST(CaptureSessionOpen, HeaderSnapshotLengthSizesNoBuffer) {
  constexpr uint32_t Micro = 0xa1b2c3d4;
  constexpr size_t Small = 256 * 1024;
  const std::string clamped = " taken as 262144, the longest frame libpcap reads";
  struct Case {
    const char* name;
    RawCapture file;
    bool standardInput;
    std::string notice;  // after the path
  };
  const std::vector<Case> cases = {
      {"2 GB", RawCapture(Micro, 0x7fffffff), false, "snapshot length 2147483647" + clamped},
      {"2 GB, other byte order", RawCapture(Micro, 0x7fffffff, 1, true), false,
       "snapshot length 2147483647" + clamped},
      {"2 GB on standard input", RawCapture(Micro, 0x7fffffff), true,
       "snapshot length 2147483647" + clamped},
      {"4 GB", RawCapture(Micro, 0xffffffffu), false, ""},
      {"0", RawCapture(Micro, 0), false, ""},
      {"2 GB, cooked", RawCapture(Micro, 0x7fffffff, DLT_LINUX_SLL), false,
       "snapshot length 2147483647" + clamped},
      {"262145, cooked, other byte order", RawCapture(Micro, 262145, DLT_LINUX_SLL, true), false,
       "snapshot length 262145" + clamped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath file("snap");
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.file.bytes.data()),
                static_cast<std::streamsize>(c.file.bytes.size()));
    }
    const int savedInput = ::dup(0);
    if (c.standardInput) {
      const int fd = ::open(file.str().c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ::dup2(fd, 0);
      ::close(fd);
    }
    const std::string path = c.standardInput ? "-" : file.str();
    std::string message;
    std::optional<CaptureSession> session =
        CaptureSession::openFile(path, ReplayPace::FullSpeed, message);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ASSERT_TRUE(session) << message;
    EXPECT_LT(session->bufferBytes(), Small);
    EXPECT_EQ(session->snapLength(), CaptureSnapLength);
    EXPECT_EQ(session->notice(),
              c.notice.empty() ? "" : "Capture file \"" + path + "\": " + c.notice);
    EXPECT_TRUE(readAll(*session).empty());
    EXPECT_EQ(session->end(), CaptureEnd::EndOfFile);
    EXPECT_LT(session->bufferBytes(), Small);

    // A record that needs the room gets it, and arrives whole.
    RawCapture withRecord = c.file;
    withRecord.record(1, 2, 200000).record(3, 4, 60);
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(withRecord.bytes.data()),
                static_cast<std::streamsize>(withRecord.bytes.size()));
    }
    CaptureSession grown = openFile(file.str());
    const std::vector<Seen> seen = readAll(grown);
    EXPECT_EQ(grown.end(), CaptureEnd::EndOfFile) << grown.endText();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bytes.size(), 200000u);
  }
}

}  // namespace
