#include "capture/CaptureComponent.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int ReadTimeoutMs = 100;
// After a failed receive the thread waits this long before the next one, so
// that a broken adapter does not keep a core busy.
constexpr std::chrono::milliseconds FailedReadPause{100};

}  // namespace

EListError::EListError(int32_t index)
    : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}

std::vector<std::string> splitCommaText(const std::string& text) {
  const size_t n = std::min(text.size(), text.find('\0'));
  auto at = [&](size_t i) -> unsigned char {
    return i < n ? static_cast<unsigned char>(text[i]) : 0;
  };
  auto blank = [](unsigned char c) { return c >= 1 && c <= ' '; };

  std::vector<std::string> entries;
  size_t p = 0;
  while (blank(at(p))) ++p;
  while (at(p) != 0) {
    std::string entry;
    if (at(p) == '"') {
      ++p;
      while (at(p) != 0) {
        const unsigned char c = at(p++);
        if (c != '"') {
          entry += static_cast<char>(c);
        } else if (at(p) == '"') {
          entry += '"';
          ++p;
        } else {
          break;
        }
      }
    } else {
      const size_t start = p;
      while (at(p) > ' ' && at(p) != ',') ++p;
      entry = text.substr(start, p - start);
    }
    entries.push_back(std::move(entry));
    while (blank(at(p))) ++p;
    if (at(p) == ',') {
      do {
        ++p;
      } while (blank(at(p)));
    }
  }
  return entries;
}

// ---------------------------------------------------------------------------

CaptureThread::CaptureThread(CaptureComponent* wiretap) : m_wiretap(wiretap) {
  if (m_wiretap && m_wiretap->m_handle)
    PacketSetReadTimeout(m_wiretap->m_handle->Adapter.get(), ReadTimeoutMs);
}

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
  {
    std::lock_guard<std::mutex> lock(m_pauseLock);
    m_terminated = true;
  }
  m_pauseWake.notify_all();
}

void CaptureThread::waitFor() {
  if (m_thread.joinable()) m_thread.join();
}

void CaptureThread::pause() {
  std::unique_lock<std::mutex> lock(m_pauseLock);
  m_pauseWake.wait_for(lock, FailedReadPause, [this] { return terminated(); });
}

void CaptureThread::execute() {
  if (!m_wiretap) return;
  CaptureHandle* handle = m_wiretap->m_handle.get();
  for (;;) {
    if (captureAtEnd(handle)) {
      m_reachedEnd = true;
      break;
    }
    if (terminated()) break;
    if (captureRead(handle, 0, &CaptureComponent::deliverFrame, m_wiretap) >= 0) {
      m_readError.clear();
    } else {
      m_readError = captureDriverError();
      // A capture file ends at a read error; nothing to wait for then.
      if (!captureAtEnd(handle)) pause();
    }
  }
}

void CaptureThread::run() {
  try {
    execute();
  } catch (...) {
    m_fatalException = std::current_exception();
  }
  try {
    if (m_wiretap) {
      m_wiretap->handOverEnd(*this);
    } else if (onTerminate) {
      onTerminate();
    }
  } catch (...) {
    if (!m_fatalException) m_fatalException = std::current_exception();
  }
  if (!m_wiretap) {
    m_finished = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_wiretap->m_syncLock);
    m_finished = true;
  }
  m_wiretap->m_syncWake.notify_all();
}

// ---------------------------------------------------------------------------

CaptureComponent::CaptureComponent() {
  std::string ignored;
  refreshAdapterList(ignored);
}

CaptureComponent::~CaptureComponent() {
  std::string ignored;
  deactivate(ignored);
  // A thread that ended by itself (a finished file, or an error from the
  // handler) still has to be joined, and its adapter closed.
  if (m_thread) stopThread();
  captureClose(m_handle);
}

bool CaptureComponent::refreshAdapterList(std::string& /*message*/) {
  std::string names;
  captureAdapterNames(',', names);
  m_adapterList = splitCommaText(names);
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
  reapFinishedFile();
  if (m_active || m_handle) {
    message = "Snooping already activated";
    return false;
  }

  std::unique_ptr<CaptureHandle> handle;
  if (m_filePath.empty()) {
    if (m_adapterIndex < 0 || m_adapterIndex >= static_cast<int32_t>(m_adapterList.size()))
      throw EListError(m_adapterIndex);
    handle = captureOpen(m_adapterList[m_adapterIndex], true, message);
  } else {
    handle = captureOpenFile(m_filePath, m_filePace, message);
  }
  if (!handle) {
    // A file's message carries libpcap's reason already.
    m_driverError = m_filePath.empty() ? captureDriverError() : std::string();
    return false;
  }
  m_driverError.clear();
  m_handle = std::move(handle);

  if (!m_onFrame) {
    captureClose(m_handle);
    message = "No Packet Read Callback function assigned";
    return false;
  }

  m_fileDone = false;
  m_fileError.clear();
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
    captureClose(m_handle);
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
  captureClose(m_handle);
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

void CaptureComponent::deliverFrame(void* user, const CaptureHeader& header, const uint8_t* data) {
  CaptureComponent& self = *static_cast<CaptureComponent*>(user);
  // The handler's length is 16-bit; a longer frame cannot be told to it
  // truthfully, and it is never one of the small replies looked for.
  const uint32_t length = std::min(header.CapturedLength, header.OriginalLength);
  if (length > 0xFFFF) return;
  struct Clear {
    const CaptureHeader*& current;
    ~Clear() { current = nullptr; }
  } clear{self.m_currentHeader};
  self.m_currentHeader = &header;
  self.m_onFrame(data, static_cast<uint16_t>(length));
}

void CaptureComponent::threadTerminated() {
  // The owner may poll Active or fileDone from another thread; the error
  // text is in place before either tells it the capture is over.
  const bool reachedEnd = m_thread && m_thread->reachedEnd();
  m_fileError = reachedEnd ? m_thread->readError() : std::string();
  m_fileDone = reachedEnd;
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

void CaptureComponent::reapFinishedFile() {
  if (m_thread && !m_active && m_thread->reachedEnd()) {
    stopThread();
    captureClose(m_handle);
  }
}
