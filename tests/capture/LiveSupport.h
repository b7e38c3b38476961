#pragma once
// What the live capture tests share: whether they may run, sockets on the
// namespace's loopback, a reader of a session on a thread of its own, the
// helper run as an unprivileged user, and a datagram read out of a frame.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <pcap/pcap.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFiles.h"
#include "capture/CaptureComponent.h"
#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"

extern char** environ;

inline const std::string HelperPath = VANTOREL_BINARY_DIR "/app/vantorel-capture";

// Why this process may not run the live tests; empty when it may.
inline std::string whyNotLive() {
  const char* inNamespace = std::getenv("VANTOREL_IN_NETNS");
  if (!inNamespace || std::string(inNamespace) != "1")
    return "sends traffic: runs only in a network namespace of its own "
           "(ctest -R CaptureLiveInANetworkNamespace)";
  if (!hasCaptureRights()) return "no CAP_NET_RAW: cannot capture";
  return {};
}

// Runs a program (no shell) and waits for it; its exit status, -1 if it
// could not start or was killed.
inline int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  argv.reserve(copy.size() + 1);
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Socket {
 public:
  Socket(int domain, int type, int protocol) : m_fd(socket(domain, type, protocol)) {}
  ~Socket() {
    if (m_fd >= 0) close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

inline sockaddr_in loopback(uint8_t last, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000000u | last);
  a.sin_port = htons(port);
  return a;
}

inline int bindTo(const Socket& s, const sockaddr_in& a) {
  const int yes = 1;
  setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  return ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

// An IPv4 datagram as captured on an Ethernet-framed interface; valid only
// when every length in its headers agrees with the frame.
struct Datagram {
  bool udp = false;
  bool valid = false;
  uint32_t source = 0;
  uint16_t sourcePort = 0;
  uint16_t destinationPort = 0;
  std::string payload;
};

// The length of the link header in front of the IPv4 packet.
inline size_t linkHeaderOf(int linkType) {
  if (linkType == DLT_LINUX_SLL) return 16;
  if (linkType == DLT_LINUX_SLL2) return 20;
  return 14;
}

// A frame of an IPv4 UDP datagram (Ethernet unless told otherwise).
inline Datagram parse(const std::vector<uint8_t>& f, size_t link = 14) {
  Datagram d;
  auto at16 = [&](size_t i) { return static_cast<uint16_t>(f[i] << 8 | f[i + 1]); };
  if (f.size() < link + 20 + 8 || (f[link] >> 4) != 4) return d;
  if (link == 14 && at16(12) != 0x0800) return d;
  const size_t ihl = size_t(f[link] & 0x0F) * 4;
  if (ihl < 20 || f[link + 9] != 17 || f.size() < link + ihl + 8) return d;
  const size_t udp = link + ihl;
  d.udp = true;
  d.source = uint32_t(f[link + 12]) << 24 | uint32_t(f[link + 13]) << 16 |
             uint32_t(f[link + 14]) << 8 | f[link + 15];
  d.sourcePort = at16(udp);
  d.destinationPort = at16(udp + 2);
  d.payload.assign(f.begin() + long(udp + 8), f.end());
  d.valid = at16(link + 2) == f.size() - link && at16(udp + 4) == f.size() - udp;
  return d;
}

struct Frame {
  std::vector<uint8_t> bytes;
  int64_t seconds;
  uint32_t microseconds;
  bool operator==(const Frame&) const = default;
};

// Where two lists of frames first differ; empty when they are equal. Each
// capture stamps its frames itself, so only the bytes are compared.
inline std::string firstDifference(const std::vector<Frame>& got,
                                   const std::vector<Frame>& expected) {
  for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
    if (got[i].bytes != expected[i].bytes)
      return "frame " + std::to_string(i) + " has other bytes (" +
             std::to_string(got[i].bytes.size()) + " against " +
             std::to_string(expected[i].bytes.size()) + ")";
  }
  if (got.size() != expected.size())
    return std::to_string(got.size()) + " frames instead of " + std::to_string(expected.size());
  return {};
}

// A session read on a thread of its own until stopped.
class Reader {
 public:
  explicit Reader(CaptureSession session) : m_session(std::move(session)) {
    m_thread = std::thread([this] {
      auto keep = [this](const CapturedFrame& f) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.push_back({{f.bytes.begin(), f.bytes.end()}, f.seconds, f.microseconds});
      };
      while (m_session.end() == CaptureEnd::Running) {
        if (m_session.receive(keep) < 0 && m_session.end() == CaptureEnd::Running)
          m_session.pauseFor(100);
      }
    });
  }
  ~Reader() { stop(); }
  void stop() {
    if (!m_thread.joinable()) return;
    m_session.requestStop();
    m_thread.join();
  }
  std::vector<Frame> frames() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
  }
  CaptureSession& session() { return m_session; }

 private:
  CaptureSession m_session;
  std::mutex m_lock;
  std::vector<Frame> m_frames;
  std::thread m_thread;
};

// The helper run as an unprivileged user (nobody): a copy of it in a
// temporary folder that holds the capture right, started through setpriv;
// its stream is read as a file.
class UnprivilegedHelper {
 public:
  // Empty reason: running.
  std::string start(const std::string& adapter) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vantorel-live-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      return std::string("no temporary folder: ") + std::strerror(errno);
    m_dir = pattern;
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = m_dir / "vantorel-capture";
    fs::copy_file(HelperPath, copy, fs::copy_options::overwrite_existing);
    if (run({"setcap", "cap_net_raw=eip", copy.string()}) != 0)
      return "setcap cannot give the helper's copy its right here";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {
        "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", copy.string(),
        "-i",      adapter};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, "setpriv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      return "setpriv cannot be started";
    }
    std::string message;
    auto session = CaptureSession::openFile("/dev/fd/" + std::to_string(out[0]),
                                            ReplayPace::FullSpeed, message);
    close(out[0]);
    if (!session) return "the unprivileged helper did not start: " + message;
    m_reader = std::make_unique<Reader>(std::move(*session));
    return {};
  }
  ~UnprivilegedHelper() {
    m_reader.reset();
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  Reader& reader() { return *m_reader; }
  pid_t pid() const { return m_pid; }

 private:
  std::filesystem::path m_dir;
  pid_t m_pid = -1;
  std::unique_ptr<Reader> m_reader;
};

inline void sendTo(const Socket& s, const std::string& payload, const sockaddr_in& to) {
  ASSERT_EQ(sendto(s.fd(), payload.data(), payload.size(), 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to),
            ssize_t(payload.size()))
      << std::strerror(errno);
}

// The payload of datagram n: its number, then a filler whose length and
// bytes follow from n, so that any damage shows.
inline std::string flowPayload(uint32_t n) {
  std::string filler((n * 37) % 400, static_cast<char>('a' + n % 26));
  return "\\gamename\\giants\\n\\" + std::to_string(n) + "\\f\\" + filler;
}
