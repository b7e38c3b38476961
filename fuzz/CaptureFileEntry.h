#pragma once
// One input through the capture-file readers, shared by the libFuzzer
// target and the test that replays its corpus. An input is one capture
// file. The session reads it (with its own block reader where it takes the
// file, else with libpcap) and must hand over what libpcap's own loop
// gives: the same frames, stamps and end.
#include <pcap/pcap.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"

struct CaptureFileOutcome {
  bool opened = false;  // both libpcap and the session opened the file
  bool clean = false;   // and read it to its end without an error
  size_t frames = 0;    // handed over
  std::string fault;    // empty when the session read it as libpcap does
};

namespace capture_file_entry {

struct Frame {
  std::vector<uint8_t> bytes;
  int64_t seconds = 0;
  uint32_t microseconds = 0;
};

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : m_fd(::memfd_create("capture", MFD_CLOEXEC)) {
    size_t done = 0;
    while (m_fd >= 0 && done < size) {
      const ssize_t n = ::write(m_fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    m_written = done == size;
  }
  ~MemoryFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return m_fd >= 0 && m_written; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

 private:
  int m_fd;
  bool m_written = false;
};

// Empty when the session read the file as libpcap reads it; what both
// opened and read goes to the outcome.
inline std::string compare(const std::string& path, CaptureFileOutcome& outcome) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p =
      pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_MICRO, err);
  std::string message;
  std::optional<CaptureSession> session =
      CaptureSession::openFile(path, ReplayPace::FullSpeed, message);
  outcome.opened = p && session;
  if (!p) {
    if (session) return "the session opened a file that libpcap does not";
    if (message != "Cannot Open Capture File \"" + path + "\": " + err)
      return "another reason than libpcap's: " + message;
    return {};
  }
  const int link = pcap_datalink(p);
  if (!isSupportedLinkType(link)) {
    pcap_close(p);
    return session ? "the session opened a link type it does not read" : "";
  }
  if (!session) {
    pcap_close(p);
    return "the session did not open a file that libpcap reads: " + message;
  }
  std::vector<Frame> expected;
  pcap_pkthdr* h = nullptr;
  const u_char* bytes = nullptr;
  int status;
  while ((status = pcap_next_ex(p, &h, &bytes)) == 1) {
    if (h->caplen < h->len) continue;  // cut by a snapshot length: not handed over
    expected.push_back(
        {{bytes, bytes + h->caplen}, h->ts.tv_sec, static_cast<uint32_t>(h->ts.tv_usec)});
  }
  const std::string libpcapError = status == PCAP_ERROR ? pcap_geterr(p) : "";
  outcome.clean = libpcapError.empty();
  outcome.frames = expected.size();
  const int libpcapSnap = pcap_snapshot(p);
  pcap_close(p);

  if (session->linkType() != link) return "another link type than libpcap's";
  if (session->snapLength() != std::min(libpcapSnap, CaptureSnapLength))
    return "another snapshot length than libpcap's";
  std::vector<Frame> seen;
  auto keep = [&](const CapturedFrame& f) {
    seen.push_back({{f.bytes.begin(), f.bytes.end()}, f.seconds, f.microseconds});
  };
  for (int turns = 0; session->end() == CaptureEnd::Running; ++turns) {
    if (turns > 1000000) return "the session does not end";
    session->receive(keep);
  }
  if (session->bufferBytes() > size_t{1} << 20) return "the session holds more than 1 MB";
  const CaptureEnd end = libpcapError.empty() ? CaptureEnd::EndOfFile : CaptureEnd::Error;
  if (session->end() != end || session->endText() != libpcapError)
    return "another end than libpcap's: \"" + session->endText() + "\" against \"" + libpcapError +
           "\"";
  if (seen.size() != expected.size())
    return std::to_string(seen.size()) + " frames against libpcap's " +
           std::to_string(expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const Frame& a = seen[i];
    const Frame& b = expected[i];
    if (a.seconds != b.seconds || a.microseconds != b.microseconds)
      return "frame " + std::to_string(i) + " has another stamp";
    if (a.bytes != b.bytes) return "frame " + std::to_string(i) + " has other bytes";
  }
  return {};
}

}  // namespace capture_file_entry

inline CaptureFileOutcome runCaptureFileReaders(const uint8_t* data, size_t size) {
  CaptureFileOutcome outcome;
  const capture_file_entry::MemoryFile file(data, size);
  if (!file.ok()) return outcome;  // no memory file here: nothing to compare
  outcome.fault = capture_file_entry::compare(file.path(), outcome);
  return outcome;
}
