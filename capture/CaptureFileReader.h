#pragma once
// The session's own reader of capture files.
#include <pcap/pcap.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"

// libpcap reads no record longer than its largest snapshot length, whatever
// a file's header says (a longer one ends the file with an error), and
// takes 0 for that largest length. Frames are bounded so, and a header's
// length sizes no buffer.
int boundedSnapLength(uint64_t headerLength);

// Capture files of the two usual kinds are read without libpcap: large
// reads into one buffer, each frame handed over where it lies. Through
// libpcap every record is copied twice (into the stream's buffer, then into
// libpcap's own): a fifth of the time of a headless replay.
//
// - Classic pcap in this machine's byte order with microsecond stamps, the
//   files that tcpdump and libpcap write here.
// - pcapng (Wireshark's default) in either byte order: the section header,
//   interface descriptions and enhanced packet blocks; every other block is
//   skipped by its length. Stamps are converted from each interface's
//   resolution and offset with libpcap's own arithmetic.
//
// A file of any other kind, or whose start this reader doubts, is read by
// libpcap from the start. A record or block that it does not take (cut
// short by the file's end, longer than the snapshot length, malformed, a
// new section, a kind of packet block it does not read, or a read that
// failed) is left to libpcap with the rest of the file, after the file's
// header (pcap) or the section's header and interface blocks (pcapng), so
// that what follows, errors and their texts included, is what libpcap makes
// of it.
class CaptureFileReader {
 public:
  // Asked of the file per read.
  static constexpr size_t ReadSize = CaptureStreamBufferSize;

  // Reads the start of fd, a regular file; false when the file is not one
  // that this reader takes (then nothing of it has been handed over).
  bool open(int fd);

  enum class Next { Frame, End, LeaveToLibpcap };

  // The next frame: its header and bytes, valid until the next call.
  Next next(pcap_pkthdr& h, const uint8_t*& bytes) {
    return m_pcapng ? nextBlock(h, bytes) : nextRecord(h, bytes);
  }

  // Where in the file the record or block not handed over yet starts.
  off_t offset() const { return static_cast<off_t>(m_offset); }
  // What libpcap reads before the file from offset() on.
  const std::string& prefix() const { return m_prefix; }
  int linkType() const { return m_link; }
  // The snapshot length that libpcap reports for the file.
  uint32_t headerSnapLength() const { return m_headerSnap; }
  size_t bufferBytes() const { return m_buffer ? m_capacity : 0; }
  void release();

 private:
  static constexpr size_t PcapFileHeader = 24;
  static constexpr size_t PcapRecordHeader = 16;
  static constexpr uint32_t SectionHeaderType = 0x0A0D0D0A;
  static constexpr uint32_t InterfaceType = 1;
  static constexpr uint32_t EnhancedPacketType = 6;
  static constexpr uint32_t SimplePacketType = 3;
  static constexpr uint32_t ObsoletePacketType = 2;
  static constexpr uint32_t ByteOrderMagic = 0x1A2B3C4D;
  // Blocks past this are left to libpcap, which has its own bound: an
  // enhanced packet block of the largest frame with room for options.
  static constexpr size_t LargestBlock = size_t{CaptureSnapLength} + size_t{128} * 1024;
  // libpcap's bound on a section header block.
  static constexpr uint32_t LargestSectionHeader = 1024 * 1024;

  struct Interface {
    uint64_t resolution = 1000000;  // units a second
    uint64_t offset = 0;            // seconds
    bool binary = false;            // the resolution is a power of 2
  };

  // A snapshot length as libpcap takes it from a header: 0 and lengths past
  // INT_MAX become its largest.
  static uint32_t libpcapSnapshot(uint32_t length);

  // File link types that name a supported DLT_ value; raw IP is the only
  // one whose numbers differ. -1 for any other.
  static int supportedLink(uint32_t linkType);

  uint16_t u16(size_t at) const;
  uint32_t u32(size_t at) const;
  uint64_t u64(size_t at) const;

  bool openPcap();

  // Inline: it is the reader's hot path, once a frame.
  Next nextRecord(pcap_pkthdr& h, const uint8_t*& bytes) {
    if (m_end - m_next < PcapRecordHeader && !fill(PcapRecordHeader))
      return m_end == m_next && m_atEnd ? Next::End : Next::LeaveToLibpcap;
    uint32_t field[4];
    std::memcpy(field, &m_buffer[m_next], sizeof field);
    const uint32_t captured = field[2];
    if (captured > m_snap) return Next::LeaveToLibpcap;
    if (m_end - m_next < PcapRecordHeader + captured && !fill(PcapRecordHeader + captured))
      return Next::LeaveToLibpcap;
    // Stamps are signed 32-bit numbers in the file, as libpcap reads them.
    h.ts.tv_sec = static_cast<int32_t>(field[0]);
    h.ts.tv_usec = static_cast<int32_t>(field[1]);
    h.caplen = captured;
    h.len = field[3];
    bytes = &m_buffer[m_next + PcapRecordHeader];
    consume(PcapRecordHeader + captured);
    return Next::Frame;
  }

  // The block at the buffer's next byte, whole and checked as libpcap
  // checks a block (length, alignment, trailer); its length, or 0 when it
  // is not there so or is larger than this reader takes.
  uint32_t wholeBlock();

  // The section header, then blocks up to and with the first interface
  // description; any doubt leaves the whole file to libpcap.
  bool openPcapng();

  // An interface description block of `length` bytes at the next byte:
  // taken as libpcap takes it, or false (and nothing changed) where libpcap
  // would fail or this reader has doubts.
  bool addInterface(uint32_t length, bool first);

  Next nextBlock(pcap_pkthdr& h, const uint8_t*& bytes);

  Next enhancedPacket(uint32_t length, pcap_pkthdr& h, const uint8_t*& bytes);

  void consume(size_t n) {
    m_next += n;
    m_offset += n;
  }

  // Reads until `wanted` bytes from the next one on are in the buffer;
  // false at the file's end or on a failed read. The buffer grows only as
  // far as the bytes read need it, so that a length in the file that
  // claims more than the file holds costs nothing.
  bool fill(size_t wanted);

  int m_fd = -1;
  bool m_pcapng = false;
  bool m_swapped = false;
  std::string m_prefix;
  int m_link = DLT_EN10MB;
  uint32_t m_snap = CaptureSnapLength;
  uint32_t m_headerSnap = CaptureSnapLength;
  std::vector<Interface> m_interfaces;
  std::unique_ptr<uint8_t[]> m_buffer;
  size_t m_capacity = 0;
  size_t m_next = 0;  // the next record's start in the buffer
  size_t m_end = 0;   // the end of what was read
  bool m_atEnd = false;
  uint64_t m_offset = 0;
};
