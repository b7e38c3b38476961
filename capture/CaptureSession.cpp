#include "capture/CaptureSession.h"

#include <fcntl.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "capture/LinkParsers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames taken from a capture file per receive, so that a stop is noticed
// between batches.
constexpr int FileBatchFrames = 1024;
// How long opening waits for the helper to open its adapter.
constexpr int HelperAnswerTimeoutMs = 10000;
// While an interface is down (or on its way out), whether it is still there
// is checked this often.
constexpr int InterfaceCheckMs = 1000;

std::mutex HookLock;
std::atomic<bool> HasFaultScript{false};
CaptureFaultScript FaultScript;
std::map<std::string, std::string> StandIns;
AdapterLister Lister;
std::atomic<int> SessionsOpen{0};

bool scripted(CaptureStep step) {
  if (!HasFaultScript) return false;
  std::lock_guard<std::mutex> lock(HookLock);
  return FaultScript && FaultScript(step);
}

std::string standInFor(const std::string& name) {
  std::lock_guard<std::mutex> lock(HookLock);
  const auto it = StandIns.find(name);
  return it == StandIns.end() ? std::string() : it->second;
}

struct PcapCloser {
  void operator()(pcap_t* p) const { pcap_close(p); }
};
using PcapPtr = std::unique_ptr<pcap_t, PcapCloser>;

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd = -1;
};

std::string linkTypeName(int linkType) {
  const char* name = pcap_datalink_val_to_name(linkType);
  return name ? std::string(name) : std::to_string(linkType);
}

std::string activateErrorText(const std::string& name, int status, const char* detail) {
  std::string text;
  if (status == PCAP_ERROR && detail && *detail) {
    text = detail;
  } else {
    text = pcap_statustostr(status);
    if (detail && *detail && text != detail) text += std::string(" (") + detail + ")";
  }
  return name + ": " + text;
}

// libpcap reads no record longer than its largest snapshot length, whatever
// a file's header says (a longer one ends the file with an error), and
// takes 0 for that largest length. Frames are bounded so, and a header's
// length sizes no buffer.
int boundedSnapLength(uint64_t headerLength) {
  if (headerLength == 0 || headerLength > static_cast<uint64_t>(CaptureSnapLength))
    return CaptureSnapLength;
  return static_cast<int>(headerLength);
}

// Room for one frame made before any frame is seen; a longer frame grows it.
constexpr size_t InitialFrameRoom = 2048;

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
  bool open(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    m_fd = fd;
    m_capacity = ReadSize + PcapRecordHeader + InitialFrameRoom;
    m_buffer = std::make_unique<uint8_t[]>(m_capacity);
    const bool taken = fill(4) && (openPcap() || openPcapng());
    if (!taken) {
      release();
      ::lseek(fd, 0, SEEK_SET);  // libpcap reads it from the start
    }
    return taken;
  }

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
  void release() {
    m_buffer.reset();
    m_capacity = m_next = m_end = 0;
  }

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
  static uint32_t libpcapSnapshot(uint32_t length) {
    return length == 0 || length > INT32_MAX ? uint32_t{CaptureSnapLength} : length;
  }

  // File link types that name a supported DLT_ value; raw IP is the only
  // one whose numbers differ. -1 for any other.
  static int supportedLink(uint32_t linkType) {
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

  uint16_t u16(size_t at) const {
    uint16_t v;
    std::memcpy(&v, &m_buffer[at], 2);
    return m_swapped ? static_cast<uint16_t>(v >> 8 | v << 8) : v;
  }
  uint32_t u32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &m_buffer[at], 4);
    return m_swapped ? __builtin_bswap32(v) : v;
  }
  uint64_t u64(size_t at) const {
    uint64_t v;
    std::memcpy(&v, &m_buffer[at], 8);
    return m_swapped ? __builtin_bswap64(v) : v;
  }

  bool openPcap() {
    if (!fill(PcapFileHeader) || u32(0) != 0xa1b2c3d4 || u16(4) != 2 || u16(6) != 4) return false;
    m_link = supportedLink(u32(20));
    if (m_link < 0) return false;
    m_headerSnap = libpcapSnapshot(u32(16));
    m_snap = static_cast<uint32_t>(boundedSnapLength(u32(16)));
    m_prefix.assign(reinterpret_cast<const char*>(&m_buffer[0]), PcapFileHeader);
    consume(PcapFileHeader);
    return true;
  }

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
  uint32_t wholeBlock() {
    if (m_end - m_next < 8 && !fill(8)) return 0;
    const uint32_t length = u32(m_next + 4);
    if (length < 12 || length % 4 != 0 || length > LargestBlock) return 0;
    if (m_end - m_next < length && !fill(length)) return 0;
    return u32(m_next + length - 4) == length ? length : 0;
  }

  // The section header, then blocks up to and with the first interface
  // description; any doubt leaves the whole file to libpcap.
  bool openPcapng() {
    if (!fill(28)) return false;
    uint32_t magic;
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
      if (type == EnhancedPacketType || type == SimplePacketType || type == ObsoletePacketType ||
          type == SectionHeaderType)
        return false;
      consume(block);
    }
  }

  // An interface description block of `length` bytes at the next byte:
  // taken as libpcap takes it, or false (and nothing changed) where libpcap
  // would fail or this reader has doubts.
  bool addInterface(uint32_t length, bool first) {
    const size_t start = m_next + 8;
    const size_t end = m_next + length - 4;
    if (end - start < 8) return false;
    const uint32_t linkType = u16(start);
    const uint32_t snap = u32(start + 4);
    if (first) {
      const int link = supportedLink(linkType);
      // libpcap turns the pseudo-headers of cooked frames in a file of the
      // other byte order around.
      if (link < 0 || (m_swapped && (link == DLT_LINUX_SLL || link == DLT_LINUX_SLL2)))
        return false;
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
      const size_t padded = (size_t{size} + 3) / 4 * 4;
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
    m_interfaces.push_back(face);
    m_prefix.append(reinterpret_cast<const char*>(&m_buffer[m_next]), length);
    consume(length);
    return true;
  }

  Next nextBlock(pcap_pkthdr& h, const uint8_t*& bytes) {
    for (;;) {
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

  Next enhancedPacket(uint32_t length, pcap_pkthdr& h, const uint8_t*& bytes) {
    const size_t at = m_next + 8;
    const size_t data = length - 12;
    if (data < 20) return Next::LeaveToLibpcap;
    const uint32_t interface = u32(at);
    const uint32_t captured = u32(at + 12);
    if (interface >= m_interfaces.size() || captured > m_snap || captured > data - 20)
      return Next::LeaveToLibpcap;
    const Interface& face = m_interfaces[interface];
    const uint64_t t = uint64_t{u32(at + 4)} << 32 | u32(at + 8);
    // libpcap's conversion to microseconds, overflow and all.
    const uint64_t seconds = t / face.resolution + face.offset;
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
    consume(length);
    return Next::Frame;
  }

  void consume(size_t n) {
    m_next += n;
    m_offset += n;
  }

  // Reads until `wanted` bytes from the next one on are in the buffer;
  // false at the file's end or on a failed read. The buffer grows only as
  // far as the bytes read need it, so that a length in the file that
  // claims more than the file holds costs nothing.
  bool fill(size_t wanted) {
    if (m_next > 0) {
      std::memmove(&m_buffer[0], &m_buffer[m_next], m_end - m_next);
      m_end -= m_next;
      m_next = 0;
    }
    while (m_end < wanted) {
      if (m_end == m_capacity) {
        const size_t capacity = std::min(m_capacity * 2, wanted + ReadSize);
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown) return false;
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity = capacity;
      }
      const ssize_t n = ::read(m_fd, &m_buffer[m_end], std::min(ReadSize, m_capacity - m_end));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_atEnd = n == 0;
        return false;
      }
      m_end += static_cast<size_t>(n);
    }
    return true;
  }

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

}  // namespace

// A stream read through our own FILE, so that a read waits on the stop
// descriptor as well as on the data.
struct StreamCookie {
  int fd = -1;
  bool ownsFd = true;
  int stopFd = -1;
  bool stopped = false;
  // The capture helper's session: its standard error is read while the
  // stream waits, for the kernel drop counts the helper reports there.
  CaptureSession::State* helper = nullptr;
  // Read before the descriptor: the file's header, when libpcap takes over
  // a file in the middle.
  std::string prefix;
  size_t prefixRead = 0;
  // Runs before a wait for more bytes.
  const std::function<void()>* beforeWait = nullptr;
};

struct CaptureSession::State {
  enum class Kind { Live, File, Helper, StandIn };

  State() { ++SessionsOpen; }
  ~State() {
    pcap.reset();  // closes the stream (and its descriptor) first
    streamBuffer.reset();
    reapHelper(true);
    --SessionsOpen;
  }

  Kind kind = Kind::File;
  PcapPtr pcap;
  Descriptor stopFd;
  int watchFd = -1;
  std::atomic<bool> stopRequested{false};
  int link = DLT_EN10MB;
  int snap = CaptureSnapLength;

  // Live capture.
  std::string name;
  unsigned ifindex = 0;
  int pcapFd = -1;
  // The socket reported the interface down while it still had its name: it
  // may be on its way out, or come up again, so its presence is checked
  // every InterfaceCheckMs until frames flow again.
  bool interfaceDown = false;
  LiveOptions options;

  // Capture files and streams: a file that CaptureFileReader takes is read
  // by it while `pcap` is empty.
  CaptureFileReader records;
  Descriptor recordsFd;
  StreamCookie cookie;
  std::function<void()> beforeWait;
  std::unique_ptr<char[]> streamBuffer;
  ReplayPace pace = ReplayPace::FullSpeed;
  bool paceStarted = false;
  Clock::time_point paceStart;
  int64_t paceFirstUs = 0;
  bool standInSilent = false;

  // The helper process and its standard error.
  pid_t helperPid = -1;
  Descriptor helperErr;
  bool helperErrClosed = false;
  std::string helperErrText;
  std::string helperErrLine;  // a line not ended yet

  // Frames the kernel dropped (pcap_stats), read at most once a second on
  // the capture thread; through the helper, as the helper reports them.
  std::atomic<uint64_t> kernelDrops{0};
  Clock::time_point statsAt{};

  std::string notice;
  CaptureEnd ended = CaptureEnd::Running;
  std::string endText;
  std::string lastError;

  // During a receive: frames go to callback, or through the link's parser
  // to the datagram step (receiveDatagrams).
  FrameCallback callback = nullptr;
  LinkParser parser = nullptr;
  DatagramStep step;
  void* user = nullptr;
  int delivered = 0;
  std::exception_ptr escaped;

  bool stopSeen();
  bool waitStop(int ms);
  void finish(CaptureEnd how, std::string text = {}) {
    if (ended == CaptureEnd::Running) {
      ended = how;
      endText = std::move(text);
    }
  }
  bool adapterGone() const {
    if (name == AnyAdapter) return false;  // no interface of its own
    const unsigned now = if_nametoindex(name.c_str());
    return now == 0 || now != ifindex;
  }
  void readHelperErrors();
  void takeHelperLine(const std::string& line);
  void sampleStats(bool now);
  int reapHelper(bool terminate);
  void finishHelper(const std::string& readError);
  bool waitUntilDue(const pcap_pkthdr& h);
  bool deliver(const pcap_pkthdr& h, const uint8_t* bytes);
  int receiveLive();
  int receiveStream();
  int receiveRecords();
  bool leaveToLibpcap();
};

namespace {

ssize_t cookieRead(void* c, char* buffer, size_t size) {
  StreamCookie& s = *static_cast<StreamCookie*>(c);
  if (s.prefixRead < s.prefix.size()) {
    const size_t n = std::min(size, s.prefix.size() - s.prefixRead);
    std::copy_n(s.prefix.data() + s.prefixRead, n, buffer);
    s.prefixRead += n;
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    if (s.stopped) return 0;
    const int errFd = s.helper && !s.helper->helperErrClosed ? s.helper->helperErr.get() : -1;
    pollfd fds[3] = {{s.fd, POLLIN, 0}, {s.stopFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int ready = s.beforeWait && *s.beforeWait ? ::poll(fds, 3, 0) : 0;
    if (ready == 0) {
      if (s.beforeWait && *s.beforeWait) (*s.beforeWait)();
      ready = ::poll(fds, 3, -1);
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[2].revents) {
      s.helper->readHelperErrors();
      if (!(fds[0].revents | fds[1].revents)) continue;
    }
    if (fds[1].revents & POLLIN) {
      s.stopped = true;
      return 0;
    }
    const ssize_t n = ::read(s.fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int cookieClose(void* c) {
  StreamCookie& s = *static_cast<StreamCookie*>(c);
  if (s.ownsFd && s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  return 0;
}

// Opens the stream on fd with libpcap; the FILE goes to the pcap_t.
PcapPtr openStream(CaptureSession::State& s, int fd, bool ownsFd, std::string& error) {
  s.cookie.fd = fd;
  s.cookie.ownsFd = ownsFd;
  s.cookie.stopFd = s.stopFd.get();
  cookie_io_functions_t io{cookieRead, nullptr, nullptr, cookieClose};
  FILE* file = fopencookie(&s.cookie, "r", io);
  if (!file) {
    error = std::strerror(errno);
    if (ownsFd) ::close(fd);
    return nullptr;
  }
  s.streamBuffer = std::make_unique<char[]>(CaptureStreamBufferSize);
  std::setvbuf(file, s.streamBuffer.get(), _IOFBF, CaptureStreamBufferSize);
  char err[PCAP_ERRBUF_SIZE] = "";
  PcapPtr p(pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, err));
  if (!p) {
    std::fclose(file);
    error = err;
  }
  return p;
}

void onPacket(u_char* user, const pcap_pkthdr* h, const u_char* bytes) {
  CaptureSession::State& s = *reinterpret_cast<CaptureSession::State*>(user);
  if (s.escaped) return;
  if (!s.deliver(*h, bytes)) pcap_breakloop(s.pcap.get());
}

}  // namespace

// Hands one frame to the callback; false when the frames must stop coming
// for now: a stop came while the frame waited for its time, or the handler
// threw (kept in `escaped`).
bool CaptureSession::State::deliver(const pcap_pkthdr& h, const uint8_t* bytes) {
  if (pace == ReplayPace::Recorded && !waitUntilDue(h)) return false;
  // A frame cut by a snapshot length would decode into wrong values.
  if (!options.rawFrames && h.caplen < h.len) return true;
  CapturedFrame frame;
  frame.bytes = std::span<const uint8_t>(bytes, h.caplen);
  frame.seconds = h.ts.tv_sec;
  frame.microseconds = static_cast<uint32_t>(h.ts.tv_usec);
  frame.wireLength = h.len;
  ++delivered;
  // An error from the handler must not unwind through libpcap's C frames.
  try {
    if (callback) {
      callback(user, frame);
    } else if (parser) {
      parser(frame, step);
    }
  } catch (...) {
    escaped = std::current_exception();
    return false;
  }
  return true;
}

bool CaptureSession::State::stopSeen() {
  if (stopRequested.load(std::memory_order_relaxed)) {
    finish(CaptureEnd::Stopped);
    return true;
  }
  return false;
}

bool CaptureSession::State::waitStop(int ms) {
  pollfd fd{stopFd.get(), POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (stopRequested) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (ms >= 0 && left <= 0) return false;
    const int ready = ::poll(&fd, 1, ms < 0 ? -1 : static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return stopRequested;
  }
}

bool CaptureSession::State::waitUntilDue(const pcap_pkthdr& h) {
  const int64_t us = int64_t(h.ts.tv_sec) * 1000000 + h.ts.tv_usec;
  if (!paceStarted) {
    paceStarted = true;
    paceStart = Clock::now();
    paceFirstUs = us;
    return !stopRequested;
  }
  const Clock::time_point due = paceStart + std::chrono::microseconds(us - paceFirstUs);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= due) return !stopRequested;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    if (waitStop(static_cast<int>(std::min<long long>(ms, 1 << 30)))) return false;
  }
}

// What the helper says on standard error, line by line: its drop counts
// are taken out, the rest is kept for the messages.
const char HelperDropsPrefix[] = "vantorel-capture: kernel drops ";

void CaptureSession::State::takeHelperLine(const std::string& line) {
  if (line.rfind(HelperDropsPrefix, 0) == 0) {
    const char* digits = line.c_str() + sizeof HelperDropsPrefix - 1;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits, line.c_str() + line.size(), value);
    if (ec == std::errc() && end == line.c_str() + line.size()) {
      kernelDrops = value;
      return;
    }
  }
  if (helperErrText.size() < 65536) helperErrText += line + '\n';
}

void CaptureSession::State::readHelperErrors() {
  if (helperErr.get() < 0 || helperErrClosed) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(helperErr.get(), buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          if (helperErrLine.size() < 4096) helperErrLine += buffer[i];
          continue;
        }
        takeHelperLine(helperErrLine);
        helperErrLine.clear();
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      helperErrClosed = true;
      if (!helperErrLine.empty()) takeHelperLine(std::exchange(helperErrLine, {}));
    }
    break;
  }
}

void CaptureSession::State::sampleStats(bool now) {
  if (kind != Kind::Live || !pcap) return;
  const Clock::time_point at = Clock::now();
  if (!now && at - statsAt < std::chrono::seconds(1)) return;
  statsAt = at;
  pcap_stat stats{};
  if (pcap_stats(pcap.get(), &stats) == 0) kernelDrops = stats.ps_drop;
}

// Ends the helper (asking it with SIGTERM when terminate is set) and
// returns its wait status; -1 when there is none.
int CaptureSession::State::reapHelper(bool terminate) {
  if (helperPid <= 0) return -1;
  if (terminate) ::kill(helperPid, SIGTERM);
  int status = 0;
  while (::waitpid(helperPid, &status, 0) < 0 && errno == EINTR) {
  }
  helperPid = -1;
  readHelperErrors();
  helperErr.reset();
  return status;
}

namespace {

const std::string HelperPrefix = "vantorel-capture: ";

// The helper's standard error: one line naming what failed, and one with
// the reason, each after the helper's name.
std::vector<std::string> helperLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.rfind(HelperPrefix, 0) == 0) line.erase(0, HelperPrefix.size());
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Exit status of the helper when the adapter went away.
constexpr int HelperAdapterGoneStatus = 3;

}  // namespace

void CaptureSession::State::finishHelper(const std::string& readError) {
  // The helper has closed its output: it is ending, or has ended.
  const int status = reapHelper(false);
  const std::vector<std::string> lines = helperLines(helperErrText);
  std::string text = lines.empty() ? readError : lines.back();
  if (WIFEXITED(status) && WEXITSTATUS(status) == HelperAdapterGoneStatus) {
    finish(CaptureEnd::AdapterGone, text);
    return;
  }
  if (text.empty()) {
    text = WIFSIGNALED(status)
               ? "the capture helper ended by signal " + std::to_string(WTERMSIG(status))
               : "the capture helper ended";
  }
  finish(CaptureEnd::Error, text);
}

int CaptureSession::State::receiveLive() {
  if (stopSeen()) return 0;
  if (scripted(CaptureStep::Receive)) {
    lastError = "scripted failure";
    return -1;
  }
  delivered = 0;
  const int n = pcap_dispatch(pcap.get(), -1, onPacket, reinterpret_cast<u_char*>(this));
  if (escaped) std::rethrow_exception(std::exchange(escaped, nullptr));
  sampleStats(false);
  if (n > 0 || delivered > 0) {
    interfaceDown = false;
    return delivered;
  }
  if (n == PCAP_ERROR_BREAK) {
    stopSeen();
    return 0;
  }
  if (n < 0) {
    lastError = pcap_geterr(pcap.get());
    // A failed read may be the interface going down or away.
    if (adapterGone()) {
      finish(CaptureEnd::AdapterGone, lastError);
    } else {
      interfaceDown = true;
    }
    return -1;
  }

  // Nothing ready: wait for the kernel, a stop or the watched descriptor.
  // The kernel tells of a deleted interface once, when it goes down, which
  // may be before its name is gone; from then on it says nothing more, so
  // its presence is checked once a second.
  pollfd fds[3] = {{pcapFd, POLLIN, 0}, {stopFd.get(), POLLIN, 0}, {watchFd, 0, 0}};
  const int timeout =
      interfaceDown || pcap_get_required_select_timeout(pcap.get()) ? InterfaceCheckMs : -1;
  const int ready = ::poll(fds, watchFd >= 0 ? 3 : 2, timeout);
  if (ready < 0) {
    if (errno == EINTR) return 0;
    lastError = std::string("poll: ") + std::strerror(errno);
    return -1;
  }
  if ((fds[1].revents & POLLIN) || stopSeen()) {
    finish(CaptureEnd::Stopped);
    return 0;
  }
  if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) {
    finish(CaptureEnd::Stopped);
    return 0;
  }
  if (ready == 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
    // A downed or deleted interface shows as an error on the socket; it is
    // taken here so that it cannot keep poll returning at once.
    int soError = 0;
    socklen_t size = sizeof soError;
    ::getsockopt(pcapFd, SOL_SOCKET, SO_ERROR, &soError, &size);
    if (adapterGone()) {
      finish(CaptureEnd::AdapterGone, "The interface disappeared");
    } else if (soError != 0) {
      interfaceDown = true;
    }
  }
  return 0;
}

int CaptureSession::State::receiveRecords() {
  if (stopSeen()) return 0;
  delivered = 0;
  pcap_pkthdr h{};
  const uint8_t* bytes = nullptr;
  for (int taken = 0; taken < FileBatchFrames; ++taken) {
    switch (records.next(h, bytes)) {
      case CaptureFileReader::Next::Frame:
        if (!deliver(h, bytes)) {
          if (escaped) std::rethrow_exception(std::exchange(escaped, nullptr));
          finish(CaptureEnd::Stopped);
          return delivered;
        }
        break;
      case CaptureFileReader::Next::End:
        finish(CaptureEnd::EndOfFile);
        return delivered;
      case CaptureFileReader::Next::LeaveToLibpcap:
        if (!leaveToLibpcap()) return -1;
        return delivered;
    }
  }
  return delivered;
}

// libpcap reads the file from the record that CaptureFileReader did not
// take: it is given the file's header (or the section's header and
// interfaces), then the file from that record on.
bool CaptureSession::State::leaveToLibpcap() {
  const int fd = recordsFd.release();
  cookie.prefix = records.prefix();
  cookie.prefixRead = 0;
  records.release();
  std::string error;
  if (::lseek(fd, records.offset(), SEEK_SET) != records.offset()) {
    error = std::strerror(errno);
    ::close(fd);
  } else {
    pcap = openStream(*this, fd, true, error);
  }
  if (!pcap) {
    lastError = error;
    finish(CaptureEnd::Error, error);
    return false;
  }
  return true;
}

int CaptureSession::State::receiveStream() {
  if (!pcap) return receiveRecords();
  if (stopSeen()) return 0;
  if (standInSilent) {
    waitStop(-1);
    finish(CaptureEnd::Stopped);
    return 0;
  }
  if (kind == Kind::StandIn && scripted(CaptureStep::Receive)) {
    lastError = "scripted failure";
    return -1;
  }
  delivered = 0;
  const int n =
      pcap_dispatch(pcap.get(), FileBatchFrames, onPacket, reinterpret_cast<u_char*>(this));
  if (escaped) std::rethrow_exception(std::exchange(escaped, nullptr));
  if (n > 0) return delivered;
  if (n == PCAP_ERROR_BREAK) {
    finish(CaptureEnd::Stopped);
    return delivered;
  }
  if (n == 0) {
    if (cookie.stopped) {
      finish(CaptureEnd::Stopped);
    } else if (kind == Kind::StandIn) {
      standInSilent = true;
    } else if (kind == Kind::Helper) {
      finishHelper({});
    } else {
      finish(CaptureEnd::EndOfFile);
    }
    return delivered;
  }
  lastError = pcap_geterr(pcap.get());
  if (cookie.stopped) {
    finish(CaptureEnd::Stopped);
  } else if (kind == Kind::Helper) {
    finishHelper(lastError);
  } else {
    finish(CaptureEnd::Error, lastError);
  }
  return -1;
}

// ---------------------------------------------------------------------------

CaptureSession::CaptureSession(std::unique_ptr<State> state) : m_state(std::move(state)) {}
CaptureSession::CaptureSession(CaptureSession&& other) noexcept = default;
CaptureSession& CaptureSession::operator=(CaptureSession&& other) noexcept = default;
CaptureSession::~CaptureSession() = default;

namespace {

// The first steps of every open: the session itself and its stop descriptor.
std::unique_ptr<CaptureSession::State> newState(std::string& message, std::string& reason) {
  std::unique_ptr<CaptureSession::State> s;
  const bool refused = scripted(CaptureStep::AllocateSession);
  if (!refused) s.reset(new (std::nothrow) CaptureSession::State());
  if (!s) {
    message = "Cannot allocate pcap object";
    reason = refused ? "scripted failure" : "out of memory";
    return nullptr;
  }
  if (!scripted(CaptureStep::StopDescriptor))
    s->stopFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (s->stopFd.get() < 0) {
    message = "Cannot allocate Global Packet Object";
    reason = errno ? std::strerror(errno) : "scripted failure";
    return nullptr;
  }
  return s;
}

std::optional<CaptureSession> openStandIn(std::unique_ptr<CaptureSession::State> s,
                                          const std::string& name, const std::string& file,
                                          const LiveOptions& options, std::string& message,
                                          std::string& reason) {
  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  auto fail = [&](const std::string& text) {
    message = text;
    reason = "scripted failure";
    return std::nullopt;
  };
  if (scripted(CaptureStep::Create)) return fail(openFailure);
  if (scripted(CaptureStep::SetPromiscuous))
    return fail(options.promiscuous ? "Cannot set Device Filter to Promiscuous mode"
                                    : "Cannot set Device Filter to Directed mode");
  if (scripted(CaptureStep::SetBuffer)) return fail("Not enough memory to allocate Driver buffer");
  if (scripted(CaptureStep::Activate)) return fail(openFailure);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = openFailure;
    reason = file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string error;
  s->pcap = openStream(*s, fd, true, error);
  if (!s->pcap) {
    message = openFailure;
    reason = error;
    return std::nullopt;
  }
  s->kind = CaptureSession::State::Kind::StandIn;
  s->name = name;
  s->options = options;
  s->link = pcap_datalink(s->pcap.get());
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(s->pcap.get())));
  if (scripted(CaptureStep::LinkType)) return fail("Cannot determine network type and speed");
  return CaptureSession(std::move(s));
}

}  // namespace

std::optional<CaptureSession> CaptureSession::openAdapter(const std::string& name,
                                                          const LiveOptions& options,
                                                          std::string& message,
                                                          std::string& reason) {
  errno = 0;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) return std::nullopt;
  if (const std::string file = standInFor(name); !file.empty())
    return openStandIn(std::move(s), name, file, options, message, reason);

  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  const std::string promiscuousFailure = options.promiscuous
                                             ? "Cannot set Device Filter to Promiscuous mode"
                                             : "Cannot set Device Filter to Directed mode";
  auto fail = [&](const std::string& text, const std::string& why) {
    message = text;
    reason = why;
    return std::nullopt;
  };
  char err[PCAP_ERRBUF_SIZE] = "";
  if (scripted(CaptureStep::Create)) return fail(openFailure, "scripted failure");
  s->pcap.reset(pcap_create(name.c_str(), err));
  if (!s->pcap) return fail(openFailure, name + ": " + err);
  pcap_t* p = s->pcap.get();
  if (scripted(CaptureStep::SetPromiscuous)) return fail(promiscuousFailure, "scripted failure");
  if (pcap_set_promisc(p, options.promiscuous ? 1 : 0) != 0)
    return fail(promiscuousFailure, pcap_geterr(p));
  pcap_set_snaplen(p, CaptureSnapLength);
  pcap_set_timeout(p, CaptureKernelBlockTimeoutMs);
  if (scripted(CaptureStep::SetBuffer))
    return fail("Not enough memory to allocate Driver buffer", "scripted failure");
  if (pcap_set_buffer_size(p, options.bufferSize) != 0)
    return fail("Not enough memory to allocate Driver buffer", pcap_geterr(p));
  if (scripted(CaptureStep::Activate)) return fail(openFailure, "scripted failure");
  const int status = pcap_activate(p);
  if (status < 0)
    return fail(status == PCAP_ERROR_PROMISC_PERM_DENIED ? promiscuousFailure : openFailure,
                activateErrorText(name, status, pcap_geterr(p)));
  s->link = pcap_datalink(p);
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(p)));
  if (scripted(CaptureStep::LinkType))
    return fail("Cannot determine network type and speed", "scripted failure");
  if (!options.rawFrames && !isSupportedLinkType(s->link))
    return fail("Cannot determine network type and speed",
                "link type " + linkTypeName(s->link) + " is not Ethernet");
  if (!options.filter.empty()) {
    bpf_program program{};
    if (pcap_compile(p, &program, options.filter.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0)
      return fail("Cannot set the capture filter", pcap_geterr(p));
    const int set = pcap_setfilter(p, &program);
    pcap_freecode(&program);
    if (set != 0) return fail("Cannot set the capture filter", pcap_geterr(p));
  }
  if (pcap_setnonblock(p, 1, err) != 0) return fail(openFailure, name + ": " + err);
  s->pcapFd = pcap_get_selectable_fd(p);
  if (s->pcapFd < 0) return fail(openFailure, name + ": no descriptor to wait on");
  s->kind = State::Kind::Live;
  s->name = name;
  s->ifindex = if_nametoindex(name.c_str());
  s->options = options;
  return CaptureSession(std::move(s));
}

std::optional<CaptureSession> CaptureSession::openFile(const std::string& path, ReplayPace pace,
                                                       std::string& message) {
  std::string reason;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) {
    message += ": " + reason;
    return std::nullopt;
  }
  const std::string openFailure = "Cannot Open Capture File \"" + path + "\"";
  int fd = 0;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      message = openFailure + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  s->kind = State::Kind::File;
  s->pace = pace;
  uint32_t headerSnap = 0;
  if (path != "-" && s->records.open(fd)) {
    s->recordsFd.reset(fd);
    s->link = s->records.linkType();
    headerSnap = s->records.headerSnapLength();
  } else {
    std::string error;
    s->pcap = openStream(*s, fd, path != "-", error);
    if (!s->pcap) {
      message = openFailure + ": " + error;
      return std::nullopt;
    }
    s->link = pcap_datalink(s->pcap.get());
    headerSnap = static_cast<uint32_t>(pcap_snapshot(s->pcap.get()));
  }
  s->snap = boundedSnapLength(headerSnap);
  if (headerSnap > static_cast<uint32_t>(CaptureSnapLength))
    s->notice = "Capture file \"" + path + "\": snapshot length " + std::to_string(headerSnap) +
                " taken as " + std::to_string(CaptureSnapLength) +
                ", the longest frame libpcap reads";
  if (!isSupportedLinkType(s->link)) {
    message = "Cannot determine network type and speed: link type " + linkTypeName(s->link) +
              " is not Ethernet, Linux cooked or raw IPv4";
    return std::nullopt;
  }
  return CaptureSession(std::move(s));
}

std::optional<CaptureSession> CaptureSession::openThroughHelper(const std::string& helperPath,
                                                                const std::string& name,
                                                                std::string& message,
                                                                std::string& reason) {
  errno = 0;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) return std::nullopt;
  if (const std::string file = standInFor(name); !file.empty())
    return openStandIn(std::move(s), name, file, LiveOptions{}, message, reason);

  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  auto fail = [&](const std::string& why) {
    message = openFailure;
    reason = why;
    return std::nullopt;
  };
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  Descriptor outRead(out[0]), outWrite(out[1]);
  // A pipe that cannot grow works as it is.
  ::fcntl(out[0], F_SETPIPE_SZ, CaptureHelperPipeSize);
  if (::pipe2(err, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  Descriptor errRead(err[0]), errWrite(err[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) {
    // A SIGHUP that this process ignores (a run under nohup) stays ignored
    // in the helper, which shares its process group and so its hang-ups.
    struct sigaction now {};
    if (signal == SIGHUP && ::sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
      continue;
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string nameArgument = name;
  std::string pathArgument = helperPath;
  char option[] = "-i";
  char* argv[] = {pathArgument.data(), option, nameArgument.data(), nullptr};
  // The helper holds a capability: it gets no environment to be misled by.
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, helperPath.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    return fail("cannot start the capture helper " + helperPath + ": " + std::strerror(spawned));
  s->helperPid = pid;
  outWrite.reset();
  errWrite.reset();
  ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);
  s->helperErr.reset(errRead.release());
  s->kind = State::Kind::Helper;
  s->name = name;

  // The helper writes the stream's header once its adapter is open, or
  // ends with the reason why not.
  pollfd ready{outRead.get(), POLLIN, 0};
  int polled;
  while ((polled = ::poll(&ready, 1, HelperAnswerTimeoutMs)) < 0 && errno == EINTR) {
  }
  if (polled <= 0) {
    s->reapHelper(true);
    return fail("the capture helper " + helperPath + " gave no answer");
  }
  std::string error;
  s->pcap = openStream(*s, outRead.release(), true, error);
  s->cookie.helper = s.get();
  if (!s->pcap) {
    const int status = s->reapHelper(false);
    const std::vector<std::string> lines = helperLines(s->helperErrText);
    if (lines.size() >= 2) {
      message = lines[0];
      reason = lines[1];
    } else if (lines.size() == 1) {
      reason = lines[0];
      message = openFailure;
    } else {
      message = openFailure;
      reason = WIFEXITED(status) ? "the capture helper " + helperPath + " ended with status " +
                                       std::to_string(WEXITSTATUS(status))
                                 : error;
    }
    return std::nullopt;
  }
  s->link = pcap_datalink(s->pcap.get());
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(s->pcap.get())));
  if (!isSupportedLinkType(s->link)) {
    message = "Cannot determine network type and speed";
    reason = "link type " + linkTypeName(s->link) + " is not Ethernet";
    return std::nullopt;
  }
  return CaptureSession(std::move(s));
}

int CaptureSession::receive(FrameCallback callback, void* user) {
  State& s = *m_state;
  if (s.ended != CaptureEnd::Running) return 0;
  s.callback = callback;
  s.user = user;
  return s.kind == State::Kind::Live ? s.receiveLive() : s.receiveStream();
}

int CaptureSession::receiveDatagrams(DatagramCallback callback, void* user) {
  State& s = *m_state;
  if (s.ended != CaptureEnd::Running) return 0;
  s.callback = nullptr;
  s.parser = linkParser(s.link);
  s.step.callback = callback;
  s.step.user = user;
  return s.kind == State::Kind::Live ? s.receiveLive() : s.receiveStream();
}

uint64_t CaptureSession::framesRead() const { return m_state->step.framesRead; }
std::optional<FrameStamp> CaptureSession::lastFrameStamp() const {
  const DatagramStep& step = m_state->step;
  if (step.framesRead.load(std::memory_order_acquire) == 0) return std::nullopt;
  return FrameStamp{step.lastSeconds.load(std::memory_order_relaxed),
                    step.lastMicroseconds.load(std::memory_order_relaxed)};
}

bool CaptureSession::pauseFor(int ms) { return m_state->waitStop(ms); }

void CaptureSession::requestStop() {
  State& s = *m_state;
  s.stopRequested = true;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(s.stopFd.get(), &one, sizeof one);
}

void CaptureSession::watchDescriptor(int fd) { m_state->watchFd = fd; }

void CaptureSession::setBeforeWait(std::function<void()> hook) {
  m_state->beforeWait = std::move(hook);
  m_state->cookie.beforeWait = &m_state->beforeWait;
}

uint64_t CaptureSession::kernelDrops() const { return m_state->kernelDrops; }
void CaptureSession::refreshStats() { m_state->sampleStats(true); }
void CaptureSession::endHelper() { m_state->reapHelper(true); }

CaptureEnd CaptureSession::end() const { return m_state->ended; }
const std::string& CaptureSession::endText() const { return m_state->endText; }
const std::string& CaptureSession::lastError() const { return m_state->lastError; }
int CaptureSession::linkType() const { return m_state->link; }
int CaptureSession::snapLength() const { return m_state->snap; }
const std::string& CaptureSession::notice() const { return m_state->notice; }
bool CaptureSession::readsFileItself() const { return m_state->recordsFd.get() >= 0; }
size_t CaptureSession::bufferBytes() const {
  const State& s = *m_state;
  return s.recordsFd.get() >= 0 ? s.records.bufferBytes() : 0;
}

bool isSupportedLinkType(int linkType) {
  switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case DLT_LINUX_SLL2:
    case DLT_RAW:
    case DLT_IPV4:
      return true;
    default:
      return false;
  }
}

namespace {

// libpcap gives Ethernet framing (DLT_EN10MB) for the kernel link types
// ARPHRD_ETHER and ARPHRD_LOOPBACK. Pseudo devices (any, nflog, dbus-*,
// usbmon, ...) are no network interfaces and have no entry at all; "any"
// is taken by its name.
// The kernel is asked through a socket, which answers for this process's
// network namespace (sysfs may show another's).
bool hasEthernetFraming(const char* name) {
  if (std::strlen(name) >= IFNAMSIZ) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, name, std::strlen(name));
  const bool known = ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
  ::close(fd);
  if (!known) return false;
  const auto family = request.ifr_hwaddr.sa_family;
  return family == ARPHRD_ETHER || family == ARPHRD_LOOPBACK;
}

}  // namespace

std::vector<AdapterInfo> listCaptureAdapters(std::string* error) {
  std::vector<AdapterInfo> adapters;
  {
    std::lock_guard<std::mutex> lock(HookLock);
    if (Lister) {
      if (!Lister(adapters)) adapters.clear();
      return adapters;
    }
  }
  pcap_if_t* all = nullptr;
  char err[PCAP_ERRBUF_SIZE] = "";
  if (pcap_findalldevs(&all, err) < 0) {
    if (error) *error = err;
    return adapters;
  }
  std::optional<AdapterInfo> any;
  for (pcap_if_t* d = all; d; d = d->next) {
    AdapterInfo info{d->name, d->description ? d->description : "", d->flags};
    if (info.name == AnyAdapter)
      any = std::move(info);
    else if (hasEthernetFraming(d->name))
      adapters.push_back(std::move(info));
  }
  pcap_freealldevs(all);
  // Last, so that the first adapter stays a real one.
  if (any) adapters.push_back(std::move(*any));
  return adapters;
}

bool adapterPresent(const std::string& name) {
  return name == AnyAdapter || if_nametoindex(name.c_str()) != 0;
}

void setAdapterLister(AdapterLister lister) {
  std::lock_guard<std::mutex> lock(HookLock);
  Lister = std::move(lister);
}

void setCaptureFaultScript(CaptureFaultScript script) {
  std::lock_guard<std::mutex> lock(HookLock);
  HasFaultScript = static_cast<bool>(script);
  FaultScript = std::move(script);
}

void setStandInAdapters(std::map<std::string, std::string> files) {
  std::lock_guard<std::mutex> lock(HookLock);
  StandIns = std::move(files);
}

int openSessionCount() { return SessionsOpen; }
