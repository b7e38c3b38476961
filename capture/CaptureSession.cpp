// Reading a capture session: live from its adapter, or a stream (a file,
// standard input, the capture helper's output) through libpcap or the
// session's own file reader; frames go to the caller as they come, or
// through the link's parser as datagrams.
#include "capture/CaptureSession.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture/CaptureSessionState.h"

using namespace capture_session;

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

void onPacket(u_char* user, const pcap_pkthdr* h, const u_char* bytes) {
  CaptureSession::State& s = *reinterpret_cast<CaptureSession::State*>(user);
  if (s.escaped) return;
  if (!s.deliver(*h, bytes)) pcap_breakloop(s.pcap.get());
}

}  // namespace

namespace capture_session {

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

}  // namespace capture_session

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

void CaptureSession::State::sampleStats(bool now) {
  if (kind != Kind::Live || !pcap) return;
  const Clock::time_point at = Clock::now();
  if (!now && at - statsAt < std::chrono::seconds(1)) return;
  statsAt = at;
  pcap_stat stats{};
  if (pcap_stats(pcap.get(), &stats) == 0) kernelDrops = stats.ps_drop;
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
