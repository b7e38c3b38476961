#pragma once
// One capture on libpcap: a live adapter, a capture file (or standard
// input), or the pcap stream of the capture helper. The session owns the
// pcap_t with its last error, waits on the capture's descriptor together
// with a stop descriptor, and hands over in arrival order either every
// frame as captured, or the datagrams of the replies in them (cut by the
// link parsers of LinkParsers.h), each with its time stamp; and says how
// the capture ended. A frame cut short by a snapshot length is dropped.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/Datagram.h"

struct pcap;

// Driver buffer of a live capture: large enough that bursts of replies wait
// in the kernel while the handler works, and while the capturing thread
// waits for a core on a busy machine. On lo every datagram takes two
// places (it is seen leaving and arriving). At 4 MB a stream of 200,000
// replies a second on lo lost a tenth of them whenever the machine was
// loaded; at 32 MB it lost none.
constexpr int CaptureKernelBufferSize = 32 * 1024 * 1024;
// The pipe from the capture helper, enlarged from the usual 64 KB so that the
// helper seldom waits to write (the system's pipe-max-size may allow less).
constexpr int CaptureHelperPipeSize = 1024 * 1024;
// Longest time a frame waits in the kernel before a wake-up.
constexpr int CaptureKernelBlockTimeoutMs = 10;
// Whole frames.
constexpr int CaptureSnapLength = 262144;
// Stream buffer for capture files and the helper's stream, and the size of
// each read of a pcap file that the session reads itself. Small enough to
// stay in the processor's cache while libpcap copies frames out of it: with
// 256 KB, reading a file of a million frames took two and a half times the
// system time it takes with 64 KB.
constexpr size_t CaptureStreamBufferSize = size_t{64} * 1024;

enum class CaptureEnd {
  Running,
  Stopped,      // requestStop, or the watched descriptor closed
  EndOfFile,    // a capture file has no frame left
  AdapterGone,  // the interface went away
  Error,        // a read error; endText says which
};

enum class ReplayPace { FullSpeed, Recorded };

// Options of a live capture.
struct LiveOptions {
  bool promiscuous = true;
  std::string filter;      // a kernel filter (pcap syntax); empty takes everything
  bool rawFrames = false;  // every frame, also cut ones, of any link type
  int bufferSize = CaptureKernelBufferSize;  // the kernel's buffer, in bytes
};

class CaptureSession {
 public:
  // Live capture straight on an adapter (needs CAP_NET_RAW). On failure
  // message names the step that failed and reason holds libpcap's words.
  static std::optional<CaptureSession> openAdapter(const std::string& name,
                                                   const LiveOptions& options, std::string& message,
                                                   std::string& reason);
  // A pcap or pcapng file, "-" for standard input. On failure message reads
  // "Cannot Open Capture File \"path\"" or the step, then ": " and the reason.
  static std::optional<CaptureSession> openFile(const std::string& path, ReplayPace pace,
                                                std::string& message);
  // Live capture through the capture helper at helperPath, read as its pcap
  // stream. Waits until the helper has opened the adapter (or failed to).
  static std::optional<CaptureSession> openThroughHelper(const std::string& helperPath,
                                                         const std::string& name,
                                                         std::string& message, std::string& reason);

  CaptureSession(CaptureSession&& other) noexcept;
  CaptureSession& operator=(CaptureSession&& other) noexcept;
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;
  ~CaptureSession();

  // Hands over the frames that are ready, waiting until some are, the
  // capture ends or a stop is asked for. Returns the number handed over, or
  // -1 when the read failed (lastError says why; the capture may go on,
  // unless end() tells otherwise).
  int receive(FrameCallback callback, void* user);
  template <class F>
  int receive(F& handler) {
    return receive([](void* u, const CapturedFrame& f) { (*static_cast<F*>(u))(f); }, &handler);
  }
  // The same, handing over the reply datagrams that the frames carry
  // instead of the frames; the number returned counts frames.
  int receiveDatagrams(DatagramCallback callback, void* user);
  template <class F>
  int receiveDatagrams(F& handler) {
    return receiveDatagrams([](void* u, const CapturedDatagram& d) { (*static_cast<F*>(u))(d); },
                            &handler);
  }
  // Frames that receiveDatagrams read through to their packet (see
  // ipv4Packet). Any thread.
  uint64_t framesRead() const;
  // The time stamp of the last of those frames, if any. Any thread.
  std::optional<FrameStamp> lastFrameStamp() const;
  // Waits on the stop descriptor alone for at most ms milliseconds; true
  // when a stop was asked for.
  bool pauseFor(int ms);

  // Any thread: makes a waiting receive return at once and the capture end
  // as Stopped.
  void requestStop();
  // The capture also stops when this descriptor reports a hang-up or an
  // error (the helper watches its standard output so).
  void watchDescriptor(int fd);
  // Called on the reading thread before a stream (a pipe, the capture
  // helper's output) waits for more bytes: what the frames so far made can
  // be passed on then.
  void setBeforeWait(std::function<void()> hook);

  // Frames the kernel dropped for want of room: libpcap's count for a live
  // adapter, read at most once a second while frames come, or what the
  // capture helper last reported; 0 for a file. Any thread.
  uint64_t kernelDrops() const;
  // Reads the live count now. On the thread that receives.
  void refreshStats();
  // Through the helper: asks it to stop and waits for it, taking what it
  // said last (its final drop count). Once nothing receives any more.
  void endHelper();

  CaptureEnd end() const;
  // What ended it: libpcap's or the helper's reason; empty for a clean end.
  const std::string& endText() const;
  const std::string& lastError() const;
  // libpcap's link type (DLT_*) of the capture.
  int linkType() const;
  // The longest frame read: the file's or adapter's snapshot length,
  // bounded by CaptureSnapLength as libpcap bounds what it reads.
  int snapLength() const;
  // One line about the capture that the user should hear of: a file's
  // snapshot length taken as CaptureSnapLength. Mostly empty.
  const std::string& notice() const;
  // Bytes the session holds for frames (its own file reader's buffer;
  // libpcap's are not counted).
  size_t bufferBytes() const;
  // True while the session's own block reader reads the capture file; false
  // when libpcap reads it (from the start, or since the own reader left it
  // the rest).
  bool readsFileItself() const;

  // The inside of a session; only the session's own code makes one.
  struct State;
  explicit CaptureSession(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> m_state;
};

// Link types that the session has a link parser for.
bool isSupportedLinkType(int linkType);

// The pseudo adapter that captures on every interface at once; its frames
// are Linux cooked frames.
inline constexpr char AnyAdapter[] = "any";

// Interfaces with Ethernet framing (Ethernet, loopback), in libpcap's order,
// then AnyAdapter when libpcap offers it.
struct AdapterInfo {
  std::string name;
  std::string description;
  uint32_t flags = 0;  // libpcap's PCAP_IF_* bits: up, running, loopback, wireless, connection
};
// Empty when libpcap gives no list (error then holds its reason).
std::vector<AdapterInfo> listCaptureAdapters(std::string* error = nullptr);

// True while an interface of this name exists (AnyAdapter always).
bool adapterPresent(const std::string& name);

// Test hooks. Nothing in the program sets them.
//
// Replaces the source of listCaptureAdapters; an empty function restores libpcap.
using AdapterLister = std::function<bool(std::vector<AdapterInfo>& adapters)>;
void setAdapterLister(AdapterLister lister);

// Steps of opening and reading a live capture that a fault script can make
// fail, in the order opening takes them.
enum class CaptureStep {
  AllocateSession,
  StopDescriptor,
  Create,
  SetPromiscuous,
  SetBuffer,
  Activate,
  LinkType,
  Receive,
};
// Asked before each step; true makes it fail with "scripted failure" as its
// reason. It may be asked on the capture thread.
using CaptureFaultScript = std::function<bool(CaptureStep step)>;
void setCaptureFaultScript(CaptureFaultScript script);

// Adapter names that openAdapter and openThroughHelper open as the capture
// file given, in this process: its frames come at full speed, then the
// adapter is silent until stopped. An empty map ends the stand-ins.
void setStandInAdapters(std::map<std::string, std::string> files);

// Sessions open right now.
int openSessionCount();
