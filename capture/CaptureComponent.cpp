#include "capture/CaptureComponent.h"

#include <algorithm>

#include "capture/CaptureHelper.h"

namespace {

// After a failed receive the thread waits this long before the next one, so
// that a broken adapter does not keep a core busy.
constexpr int FailedReadPauseMs = 100;

}  // namespace

AdapterIndexError::AdapterIndexError(int32_t index)
    : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}

// ---------------------------------------------------------------------------

CaptureComponent::CaptureComponent() : m_helperPath(defaultHelperPath()) {
  std::string ignored;
  refreshAdapterList(ignored);
}

CaptureComponent::~CaptureComponent() {
  std::string ignored;
  deactivate(ignored);
  // A thread that ended by itself (a finished file, or an error from the
  // handler) still has to be joined, and its adapter closed.
  if (m_thread.joinable()) stopThread();
  closeSession();
}

bool CaptureComponent::refreshAdapterList(std::string& /*message*/) {
  m_adapterList.clear();
  for (AdapterInfo& adapter : listCaptureAdapters())
    m_adapterList.push_back(std::move(adapter.name));
  return !m_adapterList.empty();
}

void CaptureComponent::selectAdapter(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(m_adapterList.size())) m_adapterIndex = index;
}

void CaptureComponent::selectFile(const std::string& path, bool recordedPace) {
  m_filePath = path;
  m_filePace = recordedPace;
}

bool CaptureComponent::activate(std::string& message) {
  reapFinished();
  if (m_active || m_session) {
    message = "Snooping already activated";
    return false;
  }

  std::optional<CaptureSession> session;
  std::string adapter;
  std::string reason;
  if (m_filePath.empty()) {
    if (m_adapterIndex < 0 || m_adapterIndex >= static_cast<int32_t>(m_adapterList.size()))
      throw AdapterIndexError(m_adapterIndex);
    adapter = m_adapterList[m_adapterIndex];
    session = CaptureSession::openThroughHelper(m_helperPath, adapter, message, reason);
  } else {
    // A file's message carries libpcap's reason already.
    session = CaptureSession::openFile(
        m_filePath, m_filePace ? ReplayPace::Recorded : ReplayPace::FullSpeed, message);
  }
  m_driverError = reason;
  m_openNotice.clear();
  if (!session) return false;
  m_openNotice = session->notice();
  m_session = std::move(session);
  if (m_onBatchEnd) m_session->setBeforeWait(m_onBatchEnd);
  m_sessionAdapter = adapter;
  m_kernelDrops = 0;
  m_lastStamp.reset();

  if (!m_onDatagram) {
    m_session.reset();
    message = "No Packet Read Callback function assigned";
    return false;
  }

  m_fileDone = false;
  m_fileError.clear();
  m_liveEnding = CaptureEnd::Running;
  m_run = std::make_shared<Run>();
  // Active before the thread runs: a short file can end, and its end clear
  // the flag, before the thread is made.
  m_active = true;
  try {
    m_thread =
        std::jthread([this, run = m_run](const std::stop_token& stop) { captureLoop(stop, run); });
  } catch (...) {
    m_active = false;
    m_run.reset();
    m_session.reset();
    throw;
  }
  return true;
}

bool CaptureComponent::deactivate(std::string& message) {
  if (!m_active) {
    message = "Snooping not active";
    return false;
  }
  if (!m_thread.joinable()) {
    message = "No thread to stop";
    return false;
  }
  stopThread();
  closeSession();
  return true;
}

void CaptureComponent::deliverDatagram(void* user, const CapturedDatagram& datagram) {
  static_cast<CaptureComponent*>(user)->m_onDatagram(datagram);
}

void CaptureComponent::captureLoop(const std::stop_token& stop, const std::shared_ptr<Run>& run) {
  CaptureSession& session = *m_session;
  try {
    while (session.end() == CaptureEnd::Running && !stop.stop_requested()) {
      // A failed receive is tried again after a pause; one that ended the
      // capture (a damaged file, the adapter gone) ends the loop.
      const int received = session.receiveDatagrams(&CaptureComponent::deliverDatagram, this);
      if (m_onBatchEnd) m_onBatchEnd();
      if (received < 0 && session.end() == CaptureEnd::Running) session.pauseFor(FailedReadPauseMs);
    }
    if (session.end() != CaptureEnd::Stopped && !stop.stop_requested()) {
      run->ending = session.end();
      run->endText = session.endText();
    }
  } catch (...) {
    // An error from the handler ends the capture; it stays as it was (not
    // active, its session open) until it is stopped.
  }
  // A stop asked for from the owner's side is taken there, after the join.
  if (stop.stop_requested()) return;
  if (!postToOwner) {
    takeEnd(*run);
    return;
  }
  // The owner runs it when it gets round to it; a component stopped or gone
  // by then has taken the end itself, and the call does nothing.
  postToOwner([this, weak = std::weak_ptr<Run>(run)] {
    if (const std::shared_ptr<Run> ended = weak.lock(); ended && ended == m_run) takeEnd(*ended);
  });
}

void CaptureComponent::takeEnd(Run& run) {
  if (run.endTaken) return;
  run.endTaken = true;
  // The owner may poll Active, fileDone or adapterGone from another thread;
  // the texts are in place before any of them tells it the capture is over.
  const bool fromFile = m_sessionAdapter.empty();
  if (!fromFile && (run.ending == CaptureEnd::AdapterGone || run.ending == CaptureEnd::Error)) {
    m_liveAdapter = m_sessionAdapter;
    m_liveReason = run.endText;
    m_liveEnding = run.ending;
  }
  if (fromFile && (run.ending == CaptureEnd::EndOfFile || run.ending == CaptureEnd::Error)) {
    m_fileError = run.ending == CaptureEnd::Error ? run.endText : std::string();
    m_fileDone = true;
  }
  m_active = false;
  if (onTerminated) onTerminated();
}

void CaptureComponent::stopThread() {
  m_thread.request_stop();
  if (m_session) m_session->requestStop();
  m_thread.join();
  if (m_run) takeEnd(*m_run);
  m_run.reset();
}

void CaptureComponent::reapFinished() {
  if (m_thread.joinable() && !m_active && m_run && m_run->ending != CaptureEnd::Running) {
    stopThread();
    closeSession();
  }
}

void CaptureComponent::closeSession() {
  if (!m_session) return;
  // The helper's last words carry its final drop count.
  m_session->endHelper();
  m_kernelDrops = m_session->kernelDrops();
  m_framesBefore += m_session->framesRead();
  if (const auto stamp = m_session->lastFrameStamp()) m_lastStamp = stamp;
  m_session.reset();
}
