/*
 * Serves frames from classic pcap and pcapng files out of one sliding buffer, so a frame is used
 * where it was read. The bytes between m_next and m_end are unread: fill tops them up, consume
 * steps over what was taken. Opening tries the pcap header first, then the pcapng section header
 * up to its first interface. From there each pcapng block is checked whole before its type decides
 * whether it is delivered, recorded or skipped. A doubtful block is left unconsumed, so that
 * offset() and prefix() tell libpcap where and with what to go on.
 */
#include "capture/CaptureFileReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

int boundedSnapLength(uint64_t headerLength) {
  // Zero and oversized lengths both become the limit, so the cast below gets a value that fits an
  // int.
  if (headerLength == 0 || headerLength > static_cast<uint64_t>(CaptureSnapLength))
    return CaptureSnapLength;
  return static_cast<int>(headerLength);
}

namespace {

// Room for one frame made before any frame is seen; a longer frame grows it.
constexpr size_t InitialFrameRoom = 2048;

}  // namespace

bool CaptureFileReader::open(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  m_fd = fd;
  // A leftover record header and short frame can stay in the buffer and one full ReadSize read
  // still fits behind them.
  m_capacity = ReadSize + PcapRecordHeader + InitialFrameRoom;
  m_buffer = std::make_unique<uint8_t[]>(m_capacity);
  const bool taken = fill(4) && (openPcap() || openPcapng());
  if (!taken) {
    release();
    ::lseek(fd, 0, SEEK_SET);  // libpcap reads it from the start
  }
  return taken;
}

// Frames handed out earlier dangle after this. The offset and the prefix stay for the handover to
// libpcap, and the descriptor stays open.
void CaptureFileReader::release() {
  m_buffer.reset();
  m_capacity = m_next = m_end = 0;
}

// Unlike boundedSnapLength, this keeps a length between CaptureSnapLength and INT32_MAX as it is.
// The result is reported and compared between interfaces, while m_snap bounds the frames.
uint32_t CaptureFileReader::libpcapSnapshot(uint32_t length) {
  return length == 0 || length > INT32_MAX ? uint32_t{CaptureSnapLength} : length;
}

int CaptureFileReader::supportedLink(uint32_t linkType) {
  switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case DLT_LINUX_SLL2:
    case DLT_IPV4:
      return static_cast<int>(linkType);
    case 101:  // LINKTYPE_RAW
      return DLT_RAW;
    default:
      return -1;
  }
}

// The caller must have the bytes in the buffer already, as nothing is checked here. Copying with
// memcpy allows any alignment.
uint16_t CaptureFileReader::u16(size_t at) const {
  uint16_t v;
  std::memcpy(&v, &m_buffer[at], 2);
  return m_swapped ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
}

uint32_t CaptureFileReader::u32(size_t at) const {
  uint32_t v;
  std::memcpy(&v, &m_buffer[at], 4);
  return m_swapped ? __builtin_bswap32(v) : v;
}

uint64_t CaptureFileReader::u64(size_t at) const {
  uint64_t v;
  std::memcpy(&v, &m_buffer[at], 8);
  return m_swapped ? __builtin_bswap64(v) : v;
}

bool CaptureFileReader::openPcap() {
  // m_swapped is still false here, so a file of the other byte order fails the magic test. Nothing
  // is consumed before the header is accepted, which lets openPcapng look at the same bytes from
  // 0.
  if (!fill(PcapFileHeader) || u32(0) != 0xa1b2c3d4 || u16(4) != 2 || u16(6) != 4) return false;
  m_link = supportedLink(u32(20));
  if (m_link < 0) return false;
  m_headerSnap = libpcapSnapshot(u32(16));
  m_snap = static_cast<uint32_t>(boundedSnapLength(u32(16)));
  m_prefix.assign(reinterpret_cast<const char*>(&m_buffer[0]), PcapFileHeader);
  consume(PcapFileHeader);
  return true;
}

uint32_t CaptureFileReader::wholeBlock() {
  if (m_end - m_next < 8 && !fill(8)) return 0;
  // The length counts the whole block: type, length, body and the repeated length, 12 bytes
  // without a body. It is bounded before fill, so a wild value cannot make the buffer grow.
  const uint32_t length = u32(m_next + 4);
  if (length < 12 || length % 4 != 0 || length > LargestBlock) return 0;
  if (m_end - m_next < length && !fill(length)) return 0;
  // m_next is read afresh because fill may have moved the block to the buffer's start. For a block
  // of 32 bytes the trailer is at m_next + 28.
  return u32(m_next + length - 4) == length ? length : 0;
}

bool CaptureFileReader::openPcapng() {
  if (!fill(28)) return false;
  uint32_t magic;
  // Read without u32, since this value decides whether u32 has to swap. m_swapped must be set
  // before any other field is read.
  std::memcpy(&magic, &m_buffer[8], 4);
  if (magic != ByteOrderMagic && magic != __builtin_bswap32(ByteOrderMagic)) return false;
  m_swapped = magic != ByteOrderMagic;
  if (u32(0) != SectionHeaderType) return false;
  const uint32_t length = u32(4);
  if (length < 28 || length % 4 != 0 || length > LargestSectionHeader) return false;
  if (!fill(length) || u32(length - 4) != length) return false;
  const uint16_t major = u16(12), minor = u16(14);
  if (major != 1 || (minor != 0 && minor != 2)) return false;
  m_pcapng = true;
  m_prefix.assign(reinterpret_cast<const char*>(&m_buffer[0]), length);
  consume(length);
  for (;;) {
    const uint32_t block = wholeBlock();
    if (block == 0) return false;
    const uint32_t type = u32(m_next);
    if (type == InterfaceType) return addInterface(block, true);
    // A packet before the first interface has no link type to go by, and a second section would
    // start its interfaces anew.
    if (type == EnhancedPacketType || type == SimplePacketType || type == ObsoletePacketType ||
        type == SectionHeaderType)
      return false;
    consume(block);
  }
}

bool CaptureFileReader::addInterface(uint32_t length, bool first) {
  const size_t start = m_next + 8;
  const size_t end = m_next + length - 4;
  if (end - start < 8) return false;
  const uint32_t linkType = u16(start);
  const uint32_t snap = u32(start + 4);
  if (first) {
    const int link = supportedLink(linkType);
    // libpcap turns the pseudo-headers of cooked frames in a file of the
    // other byte order around.
    if (link < 0 || (m_swapped && (link == DLT_LINUX_SLL || link == DLT_LINUX_SLL2))) return false;
    m_link = link;
    m_headerSnap = libpcapSnapshot(snap);
    m_snap = static_cast<uint32_t>(boundedSnapLength(snap));
  } else if (linkType != static_cast<uint32_t>(m_link) || libpcapSnapshot(snap) != m_headerSnap) {
    return false;
  }
  Interface face;
  bool sawResolution = false, sawOffset = false;
  for (size_t at = start + 8; at < end;) {
    if (end - at < 4) return false;
    const uint16_t code = u16(at), size = u16(at + 2);
    // Option values are padded to 4 bytes: size 1 takes 4, size 8 takes 8, size 9 takes 12.
    const size_t padded = (size_t{size} + 3) / 4 * 4;
    // At least 4 bytes remain at this point, so the subtraction cannot wrap.
    if (end - at - 4 < padded) return false;
    const size_t value = at + 4;
    at = value + padded;
    if (code == 0) {
      if (size != 0) return false;
      break;
    }
    if (code == 9) {  // if_tsresol
      if (size != 1 || sawResolution) return false;
      sawResolution = true;
      const uint8_t resolution = m_buffer[value];
      // The top bit picks the base: 6 means 10^6 units a second, 0x8A means 2^10 = 1024. The
      // limits 63 and 19 are the largest exponents whose powers fit in 64 bits.
      face.binary = resolution & 0x80;
      if (face.binary) {
        if ((resolution & 0x7F) > 63) return false;
        face.resolution = uint64_t{1} << (resolution & 0x7F);
      } else {
        if (resolution > 19) return false;
        face.resolution = 1;
        for (int i = 0; i < resolution; ++i) face.resolution *= 10;
      }
    } else if (code == 14) {  // if_tsoffset
      if (size != 8 || sawOffset) return false;
      sawOffset = true;
      face.offset = u64(value);
    }
  }
  // The position in this list is the interface number that packet blocks refer to. The block joins
  // the prefix so that libpcap, taking over midway, numbers the interfaces alike.
  m_interfaces.push_back(face);
  m_prefix.append(reinterpret_cast<const char*>(&m_buffer[m_next]), length);
  consume(length);
  return true;
}

CaptureFileReader::Next CaptureFileReader::nextBlock(pcap_pkthdr& h, const uint8_t*& bytes) {
  for (;;) {
    // Only a read of 0 bytes with nothing left over is a clean end. After a failed read or with a
    // partial block, wholeBlock tries again and a further failure goes to libpcap.
    if (m_end == m_next && !fill(1) && m_atEnd) return Next::End;
    const uint32_t length = wholeBlock();
    if (length == 0) return Next::LeaveToLibpcap;
    const uint32_t type = u32(m_next);
    if (type == EnhancedPacketType) return enhancedPacket(length, h, bytes);
    if (type == InterfaceType) {
      if (!addInterface(length, false)) return Next::LeaveToLibpcap;
      continue;
    }
    if (type == SimplePacketType || type == ObsoletePacketType || type == SectionHeaderType)
      return Next::LeaveToLibpcap;
    consume(length);
  }
}

CaptureFileReader::Next CaptureFileReader::enhancedPacket(uint32_t length, pcap_pkthdr& h,
                                                          const uint8_t*& bytes) {
  const size_t at = m_next + 8;
  const size_t data = length - 12;
  // Five fixed fields of 4 bytes come before the frame. Checking them first keeps data - 20 below
  // from wrapping.
  if (data < 20) return Next::LeaveToLibpcap;
  const uint32_t interface = u32(at);
  const uint32_t captured = u32(at + 12);
  if (interface >= m_interfaces.size() || captured > m_snap || captured > data - 20)
    return Next::LeaveToLibpcap;
  const Interface& face = m_interfaces[interface];
  const uint64_t t = uint64_t{u32(at + 4)} << 32 | u32(at + 8);
  // libpcap's conversion to microseconds, overflow and all.
  const uint64_t seconds = t / face.resolution + face.offset;
  // Half a second comes out as 500000 on each path: 500000000 / 1000 at 10^9 units, 500 * 1000 at
  // 10^3, and 512 * 1000000 / 1024 at 2^10.
  uint64_t fraction = t % face.resolution;
  constexpr uint64_t Micro = 1000000;
  if (face.resolution != Micro) {
    if (face.binary) {
      fraction = fraction * Micro / face.resolution;
    } else if (face.resolution > Micro) {
      fraction /= face.resolution / Micro;
    } else {
      fraction *= Micro / face.resolution;
    }
  }
  h.ts.tv_sec = static_cast<time_t>(seconds);
  h.ts.tv_usec = static_cast<int>(fraction);
  h.caplen = captured;
  h.len = u32(at + 16);
  bytes = &m_buffer[at + 20];
  // This moves m_next but no bytes, so the frame stays in place until a later fill.
  consume(length);
  return Next::Frame;
}

bool CaptureFileReader::fill(size_t wanted) {
  // Unread bytes move to the front, which invalidates buffer positions and frame pointers taken
  // before the call.
  if (m_next > 0) {
    std::memmove(&m_buffer[0], &m_buffer[m_next], m_end - m_next);
    m_end -= m_next;
    m_next = 0;
  }
  while (m_end < wanted) {
    if (m_end == m_capacity) {
      // The buffer is full and still shorter than wanted here, so either choice is larger than the
      // present capacity.
      const size_t capacity = std::min(m_capacity * 2, wanted + ReadSize);
      // Without memory the result is false rather than an exception, and the file can still go to
      // libpcap.
      std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
      if (!grown) return false;
      std::memcpy(grown.get(), m_buffer.get(), m_end);
      m_buffer = std::move(grown);
      m_capacity = capacity;
    }
    const ssize_t n = ::read(m_fd, &m_buffer[m_end], std::min(ReadSize, m_capacity - m_end));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Tells the file's end from a failed read, which both return false.
      m_atEnd = n == 0;
      return false;
    }
    m_end += static_cast<size_t>(n);
  }
  return true;
}
