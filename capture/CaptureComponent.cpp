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

CaptureThread::CaptureThread(CaptureComponent* component) : m_component(component) {}

CaptureThread::~CaptureThread() {
  if (m_thread.joinable()) {
    terminate();
    m_thread.join();
  }
}

void CaptureThread::resume() {
  if (!m_thread.joinable() && !m_finished) m_thread = std::thread([this] { run(); });
}

void CaptureThread::terminate() {
  m_terminated = true;
  if (m_component && m_component->m_session) m_component->m_session->requestStop();
}

void CaptureThread::waitFor() {
  if (m_thread.joinable()) m_thread.join();
}

void CaptureThread::execute() {
  if (!m_component || !m_component->m_session) return;
  CaptureSession& session = *m_component->m_session;
  while (session.end() == CaptureEnd::Running && !terminated()) {
    // A failed receive is tried again after a pause; one that ended the
    // capture (a damaged file, the adapter gone) ends the loop.
    const int received = session.receiveDatagrams(&CaptureComponent::deliverDatagram, m_component);
    if (m_component->m_onBatchEnd) m_component->m_onBatchEnd();
    if (received < 0 && session.end() == CaptureEnd::Running) session.pauseFor(FailedReadPauseMs);
  }
  if (session.end() != CaptureEnd::Stopped && !terminated()) {
    m_ending = session.end();
    m_endText = session.endText();
  }
}

void CaptureThread::run() {
  try {
    execute();
  } catch (...) {
    m_fatalException = std::current_exception();
  }
  try {
    if (m_component) {
      m_component->handOverEnd(*this);
    } else if (onTerminate) {
      onTerminate();
    }
  } catch (...) {
    if (!m_fatalException) m_fatalException = std::current_exception();
  }
  if (!m_component) {
    m_finished = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_component->m_syncLock);
    m_finished = true;
  }
  m_component->m_syncWake.notify_all();
}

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
  if (m_thread) stopThread();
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
  m_thread = std::make_unique<CaptureThread>(this);
  m_thread->onTerminate = [this] { threadTerminated(); };
  // Active before the thread runs: a short file can end, and its end
  // notification clear the flag, before resume returns.
  m_active = true;
  try {
    m_thread->resume();
  } catch (...) {
    m_active = false;
    m_thread.reset();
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
  if (!m_thread) {
    message = "No thread to stop";
    return false;
  }
  stopThread();
  closeSession();
  return true;
}

void CaptureComponent::serveSynchronize() {
  CaptureThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_syncLock);
    thread = m_endPending;
  }
  if (!thread) return;
  if (thread->onTerminate) thread->onTerminate();
  {
    std::lock_guard<std::mutex> lock(m_syncLock);
    m_endPending = nullptr;
  }
  // Released first, so that onTerminated may start a new capture.
  m_syncWake.notify_all();
  if (onTerminated) onTerminated();
}

void CaptureComponent::deliverDatagram(void* user, const CapturedDatagram& datagram) {
  static_cast<CaptureComponent*>(user)->m_onDatagram(datagram);
}

void CaptureComponent::threadTerminated() {
  // The owner may poll Active, fileDone or adapterGone from another thread;
  // the texts are in place before any of them tells it the capture is over.
  const CaptureEnd ending = m_thread ? m_thread->ending() : CaptureEnd::Running;
  const bool fromFile = m_sessionAdapter.empty();
  if (!fromFile && (ending == CaptureEnd::AdapterGone || ending == CaptureEnd::Error)) {
    m_liveAdapter = m_sessionAdapter;
    m_liveReason = m_thread->endText();
    m_liveEnding = ending;
  }
  if (fromFile && (ending == CaptureEnd::EndOfFile || ending == CaptureEnd::Error)) {
    m_fileError = ending == CaptureEnd::Error ? m_thread->endText() : std::string();
    m_fileDone = true;
  }
  m_active = false;
}

void CaptureComponent::handOverEnd(CaptureThread& thread) {
  if (!wakeOwner) {
    if (thread.onTerminate) thread.onTerminate();
    if (onTerminated) onTerminated();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_syncLock);
    m_endPending = &thread;
  }
  m_syncWake.notify_all();  // a deactivate waiting on the owner thread serves it
  wakeOwner();
  std::unique_lock<std::mutex> lock(m_syncLock);
  m_syncWake.wait(lock, [&] { return m_endPending != &thread; });
}

void CaptureComponent::stopThread() {
  m_thread->terminate();
  for (;;) {
    std::unique_lock<std::mutex> lock(m_syncLock);
    m_syncWake.wait(lock, [this] { return m_endPending != nullptr || m_thread->finished(); });
    if (!m_endPending) break;
    lock.unlock();
    serveSynchronize();
  }
  m_thread->waitFor();
  m_thread.reset();
}

void CaptureComponent::reapFinished() {
  if (m_thread && !m_active && m_thread->ending() != CaptureEnd::Running) {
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
