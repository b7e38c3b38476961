#pragma once
// The capture component: keeps the adapter list, opens the selected adapter
// (or a capture file) and runs a capture thread that hands the datagram of
// every reply to one handler. Failures come back as a false result with a
// message.
//
// The capture thread is a worker that never waits for its owner: when its
// capture ends by itself (at the end of a file, the adapter gone, a read
// error, an error escaping the handler) it posts the end to the owner's
// thread through postToOwner and is done. Stopping it (deactivate, the
// destructor) wakes a waiting receive at once and joins it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureSession.h"

// Datagram handler, called on the capture thread: a reply's datagram with
// its frame's time stamp. The payload is valid until the handler returns.
using DatagramHandler = std::function<void(const CapturedDatagram& datagram)>;

// What capture saw, for the counts of -v.
struct CaptureCounts {
  uint64_t frames = 0;       // frames read through to their packet
  uint64_t kernelDrops = 0;  // frames the kernel dropped for want of room

  bool operator==(const CaptureCounts&) const = default;
};

// An index outside a list, as "List index out of bounds (5)".
class AdapterIndexError : public std::runtime_error {
 public:
  explicit AdapterIndexError(int32_t index);
};

class CaptureComponent {
 public:
  CaptureComponent();
  virtual ~CaptureComponent();
  CaptureComponent(const CaptureComponent&) = delete;
  CaptureComponent& operator=(const CaptureComponent&) = delete;

  // Fills the adapter list from libpcap; true when it holds an entry.
  bool refreshAdapterList(std::string& message);
  // Selects an adapter of the list; an index outside it is ignored.
  void selectAdapter(int32_t index);
  // The next activate reads this capture file instead of the selected
  // adapter, at the recorded pace or at full speed; an empty path returns
  // to the adapter.
  void selectFile(const std::string& path, bool recordedPace);
  // Opens the selected adapter (through the capture helper) or file and
  // starts the capture thread. Throws AdapterIndexError when no adapter is at the
  // selected index.
  bool activate(std::string& message);
  // Stops the capture thread and closes the adapter. An end that the thread
  // posted and the owner has not run yet runs here, and its posted call
  // does nothing when it comes.
  bool deactivate(std::string& message);

  const std::vector<std::string>& adapterList() const { return m_adapterList; }
  int32_t adapterIndex() const { return m_adapterIndex; }
  bool isActive() const { return m_active; }
  // Assign while no capture runs.
  void setOnDatagram(DatagramHandler handler) { m_onDatagram = std::move(handler); }
  // Called on the capture thread after each batch of frames it read (a
  // file's block) and before it waits for more (a pipe, live capture), when
  // what the frames made may be passed on at once. Assign while no capture
  // runs.
  void setOnBatchEnd(std::function<void()> handler) { m_onBatchEnd = std::move(handler); }
  // The capture helper that live capture runs; defaultHelperPath() unless set.
  void setHelperPath(std::string path) { m_helperPath = std::move(path); }
  const std::string& helperPath() const { return m_helperPath; }

  // True once a capture file delivered its last frame and its thread ended,
  // also when a read error ended it early. A later activate starts afresh.
  bool fileDone() const { return m_fileDone; }
  // Once fileDone: libpcap's reason when a read error (a damaged or cut-off
  // file) ended the capture file before its end; empty for a clean end.
  const std::string& fileError() const { return m_fileError; }
  // How a live capture ended by itself: AdapterGone when its adapter went
  // away, Error after a failed read; Running while it runs, after a stop and
  // after a later activate. The adapter's name and the reason are kept.
  CaptureEnd liveEnding() const { return m_liveEnding; }
  bool adapterGone() const { return m_liveEnding == CaptureEnd::AdapterGone; }
  const std::string& liveAdapter() const { return m_liveAdapter; }
  const std::string& liveReason() const { return m_liveReason; }
  // Frames the kernel dropped in the running capture, or in the last one
  // once it is over (see CaptureSession::kernelDrops). Any thread.
  uint64_t kernelDrops() const {
    return m_session ? m_session->kernelDrops() : m_kernelDrops.load();
  }
  // Frames read in every capture so far, and the drops of kernelDrops.
  // Any thread.
  CaptureCounts counts() const {
    return {m_framesBefore + (m_session ? m_session->framesRead() : 0), kernelDrops()};
  }
  // The time stamp of the last frame read, in the running capture or the
  // last one; nothing before the first frame.
  std::optional<FrameStamp> lastFrameStamp() const {
    return m_session ? m_session->lastFrameStamp() : m_lastStamp;
  }
  // After a successful activate: the session's notice (CaptureSession::notice).
  const std::string& openNotice() const { return m_openNotice; }
  // libpcap's reason when the last activate failed to open an adapter;
  // empty otherwise (a capture file's message holds the reason itself).
  const std::string& lastDriverError() const { return m_driverError; }

  // How the end of a capture reaches the owner: a function that runs the
  // call it is given later on the owner's thread, and returns at once (a
  // queued call, say). Unset, the end runs on the capture thread as it
  // ends. Set it before activate.
  std::function<void(std::function<void()>)> postToOwner;
  // Called once a capture is over, after the component took in how it
  // ended, on the thread the end ran on (see postToOwner), or in deactivate
  // and the destructor. E.g. to learn that a capture file is done. It must
  // not destroy the component, nor call activate or deactivate when it
  // runs on the capture thread.
  std::function<void()> onTerminated;

 private:
  // One run of the capture thread, as its body left it.
  struct Run {
    CaptureEnd ending = CaptureEnd::Running;  // how it ended by itself
    std::string endText;
    bool endTaken = false;  // its end ran (owner side)
  };

  static void deliverDatagram(void* user, const CapturedDatagram& datagram);
  // The capture thread's body, then its end posted (or run) once.
  void captureLoop(const std::stop_token& stop, const std::shared_ptr<Run>& run);
  // Takes in how the run ended and calls onTerminated; once a run.
  void takeEnd(Run& run);
  // Stops the thread and joins it; the run's end is taken if it was not.
  void stopThread();
  // After a capture ended by itself: joins the thread and closes the session.
  void reapFinished();
  // Closes the session, keeping its drop count.
  void closeSession();

  std::optional<CaptureSession> m_session;
  std::string m_sessionAdapter;  // the adapter of a live session; empty for a file
  std::string m_helperPath;
  std::vector<std::string> m_adapterList;
  int32_t m_adapterIndex = 0;
  std::shared_ptr<Run> m_run;
  std::jthread m_thread;
  std::atomic<bool> m_active{false};
  DatagramHandler m_onDatagram;
  std::function<void()> m_onBatchEnd;

  std::string m_filePath;
  bool m_filePace = false;
  std::atomic<bool> m_fileDone{false};
  std::string m_fileError;  // written before m_fileDone is set
  std::atomic<CaptureEnd> m_liveEnding{CaptureEnd::Running};
  std::string m_liveAdapter;  // written before m_liveEnding is set
  std::string m_liveReason;
  std::string m_driverError;
  std::string m_openNotice;
  std::atomic<uint64_t> m_kernelDrops{0};   // of the last session, kept when it closes
  std::atomic<uint64_t> m_framesBefore{0};  // read by the sessions closed
  std::optional<FrameStamp> m_lastStamp;    // of the last session closed
};
