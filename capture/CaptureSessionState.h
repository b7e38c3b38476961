#pragma once
// The inside of a capture session, shared by the files that make up the
// session: CaptureOpen.cpp (opening), CaptureSession.cpp (reading),
// HelperChannel.cpp (the capture helper) and Adapters.cpp (the adapter list
// and the test hooks). Nothing outside capture/ includes it.
#include <net/if.h>
#include <pcap/pcap.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "capture/CaptureFileReader.h"
#include "capture/CaptureSession.h"
#include "capture/LinkParsers.h"

namespace capture_session {

using Clock = std::chrono::steady_clock;

// Frames taken from a capture file per receive, so that a stop is noticed
// between batches.
constexpr int FileBatchFrames = 1024;
// How long opening waits for the helper to open its adapter.
constexpr int HelperAnswerTimeoutMs = 10000;
// While an interface is down (or on its way out), whether it is still there
// is checked this often.
constexpr int InterfaceCheckMs = 1000;

// The test hooks (Adapters.cpp): whether the fault script fails this step,
// the capture file that stands in for an adapter (empty: none), and the
// count of sessions open.
bool scripted(CaptureStep step);
std::string standInFor(const std::string& name);
std::atomic<int>& sessionsOpen();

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

}  // namespace capture_session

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

  State() { ++capture_session::sessionsOpen(); }
  ~State() {
    pcap.reset();  // closes the stream (and its descriptor) first
    streamBuffer.reset();
    reapHelper(true);
    --capture_session::sessionsOpen();
  }

  Kind kind = Kind::File;
  capture_session::PcapPtr pcap;
  capture_session::Descriptor stopFd;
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
  capture_session::Descriptor recordsFd;
  StreamCookie cookie;
  std::function<void()> beforeWait;
  std::unique_ptr<char[]> streamBuffer;
  ReplayPace pace = ReplayPace::FullSpeed;
  bool paceStarted = false;
  capture_session::Clock::time_point paceStart;
  int64_t paceFirstUs = 0;
  bool standInSilent = false;

  // The helper process and its standard error.
  pid_t helperPid = -1;
  capture_session::Descriptor helperErr;
  bool helperErrClosed = false;
  std::string helperErrText;
  std::string helperErrLine;  // a line not ended yet

  // Frames the kernel dropped (pcap_stats), read at most once a second on
  // the capture thread; through the helper, as the helper reports them.
  std::atomic<uint64_t> kernelDrops{0};
  capture_session::Clock::time_point statsAt{};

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

namespace capture_session {

// Opens the stream on fd with libpcap (CaptureSession.cpp); the FILE goes
// to the pcap_t.
PcapPtr openStream(CaptureSession::State& s, int fd, bool ownsFd, std::string& error);
// The first steps of every open: the session itself and its stop
// descriptor (CaptureOpen.cpp).
std::unique_ptr<CaptureSession::State> newState(std::string& message, std::string& reason);
// A capture file standing in for an adapter (CaptureOpen.cpp).
std::optional<CaptureSession> openStandIn(std::unique_ptr<CaptureSession::State> s,
                                          const std::string& name, const std::string& file,
                                          const LiveOptions& options, std::string& message,
                                          std::string& reason);
// libpcap's name of a link type, or its number.
std::string linkTypeName(int linkType);

}  // namespace capture_session
