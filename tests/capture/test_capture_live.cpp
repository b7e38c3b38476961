// Live capture on the loopback interface and on a veth pair, through the
// capture helper. These tests send traffic, so they run only inside a
// network namespace of their own (tests/e2e/in_netns.sh, registered as
// CaptureLiveInANetworkNamespace), and need capture rights there.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <net/if.h>
#include <netinet/ip_icmp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <pcap/pcap.h>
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

namespace {

const std::string HelperPath = VANTOREL_BINARY_DIR "/app/vantorel-capture";

// Why this process may not run the live tests; empty when it may.
std::string whyNotLive() {
  const char* inNamespace = std::getenv("VANTOREL_IN_NETNS");
  if (!inNamespace || std::string(inNamespace) != "1")
    return "sends traffic: runs only in a network namespace of its own "
           "(ctest -R CaptureLiveInANetworkNamespace)";
  if (!hasCaptureRights()) return "no CAP_NET_RAW: cannot capture";
  return {};
}

// Runs a program (no shell) and waits for it; its exit status, -1 if it
// could not start or was killed.
int run(const std::vector<std::string>& args) {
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

sockaddr_in loopback(uint8_t last, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(0x7F000000u | last);
  a.sin_port = htons(port);
  return a;
}

int bindTo(const Socket& s, const sockaddr_in& a) {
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
size_t linkHeaderOf(int linkType) {
  if (linkType == DLT_LINUX_SLL) return 16;
  if (linkType == DLT_LINUX_SLL2) return 20;
  return 14;
}

// A frame of an IPv4 UDP datagram (Ethernet unless told otherwise).
Datagram parse(const std::vector<uint8_t>& f, size_t link = 14) {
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
std::string firstDifference(const std::vector<Frame>& got, const std::vector<Frame>& expected) {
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
    if (!mkdtemp(pattern.data())) return std::string("no temporary folder: ") + std::strerror(errno);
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
    std::vector<std::string> args = {"setpriv", "--reuid=65534", "--regid=65534",
                                      "--clear-groups", "--", copy.string(), "-i", adapter};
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

void sendTo(const Socket& s, const std::string& payload, const sockaddr_in& to) {
  ASSERT_EQ(sendto(s.fd(), payload.data(), payload.size(), 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to),
            ssize_t(payload.size()))
      << std::strerror(errno);
}

// Replies from port 8911 on 127.0.0.1 and .2, among UDP from other ports,
// a TCP connection with data, and ICMP echoes: the helper passes the
// replies, all of them, byte for byte as the interface carried them, to
// root and to an unprivileged user with the helper's right alike.
TEST(HelperLive, PassesTheRepliesByteForByteAndNothingElse) {
  if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
  std::string message, reason;
  LiveOptions everything;
  everything.rawFrames = true;
  auto direct = CaptureSession::openAdapter("lo", everything, message, reason);
  ASSERT_TRUE(direct) << message << ": " << reason;
  Reader all(std::move(*direct));
  auto helped = CaptureSession::openThroughHelper(HelperPath, "lo", message, reason);
  ASSERT_TRUE(helped) << message << ": " << reason;
  Reader asRoot(std::move(*helped));
  UnprivilegedHelper unprivileged;
  const std::string whyNotUnprivileged = unprivileged.start("lo");

  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27900)), 0);
  Socket replies[2] = {{AF_INET, SOCK_DGRAM, 0}, {AF_INET, SOCK_DGRAM, 0}};
  for (uint8_t i = 0; i < 2; ++i) ASSERT_EQ(bindTo(replies[i], loopback(1 + i, 8911)), 0);
  Socket otherPort(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(otherPort, loopback(1, 8912)), 0);
  Socket listener(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(bindTo(listener, loopback(1, 8911)), 0);  // TCP on the reply port itself
  ASSERT_EQ(listen(listener.fd(), 1), 0);
  Socket client(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in tcpAddress = loopback(1, 8911);
  ASSERT_EQ(connect(client.fd(), reinterpret_cast<const sockaddr*>(&tcpAddress), sizeof tcpAddress),
            0);
  const int served = accept(listener.fd(), nullptr, nullptr);
  ASSERT_GE(served, 0);
  Socket icmp(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  ASSERT_GE(icmp.fd(), 0);

  constexpr int Replies = 200;
  for (int i = 0; i < Replies; ++i) {
    std::string payload = "\\gamename\\giants\\n\\" + std::to_string(i) + "\\f\\" +
                          std::string(size_t(i * 7 % 900), char('a' + i % 26));
    sendTo(replies[i % 2], payload, loopback(1, 27900));
    sendTo(otherPort, payload, loopback(1, 27900));
    const std::string text = "tcp " + std::to_string(i);
    ASSERT_EQ(write(served, text.data(), text.size()), ssize_t(text.size()));
    uint8_t echo[8] = {ICMP_ECHO, 0, 0, 0, 0x12, 0x34, 0, static_cast<uint8_t>(i)};
    uint32_t sum = 0;
    for (size_t k = 0; k < sizeof echo; k += 2) sum += uint32_t(echo[k] << 8 | echo[k + 1]);
    sum = (sum & 0xFFFF) + (sum >> 16);
    const uint16_t check = static_cast<uint16_t>(~sum);
    echo[2] = uint8_t(check >> 8);
    echo[3] = uint8_t(check);
    const sockaddr_in to = loopback(1, 0);
    sendto(icmp.fd(), echo, sizeof echo, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  close(served);

  auto repliesIn = [](const std::vector<Frame>& frames) {
    std::vector<Frame> out;
    for (const Frame& f : frames) {
      const Datagram d = parse(f.bytes);
      if (d.udp && d.sourcePort == 8911) out.push_back(f);
    }
    return out;
  };
  auto enough = [&](Reader& r) { return repliesIn(r.frames()).size() >= Replies; };
  EXPECT_TRUE(waitUntil([&] { return enough(all) && enough(asRoot); }));
  if (whyNotUnprivileged.empty()) {
    EXPECT_TRUE(waitUntil([&] { return enough(unprivileged.reader()); }));
  }
  all.stop();
  asRoot.stop();

  const std::vector<Frame> expected = repliesIn(all.frames());
  ASSERT_EQ(expected.size(), size_t(Replies));
  EXPECT_GT(all.frames().size(), expected.size() * 3) << "the other traffic was not on lo";
  for (const Frame& f : expected) ASSERT_TRUE(parse(f.bytes).valid);
  const std::vector<Frame> root = asRoot.frames();
  EXPECT_EQ(firstDifference(root, expected), "") << "through the helper as root";

  if (!whyNotUnprivileged.empty()) GTEST_SKIP() << "as an unprivileged user: " << whyNotUnprivileged;
  unprivileged.reader().stop();
  EXPECT_EQ(firstDifference(unprivileged.reader().frames(), expected), "")
      << "through the helper as an unprivileged user";
}

// Once its stream's header is out (the adapter is open), the helper holds
// no capability and cannot gain one, and still captures: run as root, and
// run as an unprivileged user with only the file's right, whose bounding
// set it may not empty (that needs CAP_SETPCAP).
TEST(HelperLive, HoldsNoCapabilityOnceTheAdapterIsOpen) {
  if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
  std::string message, reason;
  auto helped = CaptureSession::openThroughHelper(HelperPath, "lo", message, reason);
  ASSERT_TRUE(helped) << message << ": " << reason;
  // The session's helper is the only child of this process that runs it.
  pid_t helper = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (stat >> pid >> name >> state >> parent && parent == std::to_string(getpid()) &&
        name == "(vantorel-captur)")
      helper = std::stoi(pid);
  }
  ASSERT_GT(helper, 0) << "no helper process found";
  Reader asRoot(std::move(*helped));
  UnprivilegedHelper unprivileged;
  const std::string whyNotUnprivileged = unprivileged.start("lo");

  const auto root = capabilitiesOf(std::to_string(helper));
  ASSERT_EQ(root.size(), 6u);
  for (const auto& [set, value] : root)
    EXPECT_EQ(value, set == "NoNewPrivs" ? 1u : 0u) << set << " of the helper run as root";
  std::map<std::string, unsigned long long> user;
  if (whyNotUnprivileged.empty()) {
    user = capabilitiesOf(std::to_string(unprivileged.pid()));
    ASSERT_EQ(user.size(), 6u);
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
      EXPECT_EQ(user.at(set), 0u) << set << " of the helper run as nobody";
    EXPECT_EQ(user.at("NoNewPrivs"), 1u);
  }

  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27903)), 0);
  Socket reply(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(reply, loopback(4, 8911)), 0);
  sendTo(reply, "\\gamename\\giants", loopback(1, 27903));
  EXPECT_TRUE(waitUntil([&] { return !asRoot.frames().empty(); }));
  if (!whyNotUnprivileged.empty())
    GTEST_SKIP() << "as an unprivileged user: " << whyNotUnprivileged;
  EXPECT_TRUE(waitUntil([&] { return !unprivileged.reader().frames().empty(); }));
}

// The helper on lo, as a caller meets it: once its stream's header is out,
// each way of ending it ends it at once with status 0, also while replies
// flow (the reader gone: its pipe closed, or written to after that).
TEST(HelperLive, StopsOnSignalsAndWhenItsOutputCloses) {
  if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* how;
    int signal;  // 0: the reader closes the pipe
    bool traffic;
  };
  const Case cases[] = {{"SIGTERM", SIGTERM, false},  {"SIGINT", SIGINT, false},
                        {"SIGHUP", SIGHUP, false},    {"SIGPIPE", SIGPIPE, false},
                        {"output closed", 0, false}, {"output closed, replies flowing", 0, true}};
  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27902)), 0);
  Socket sender(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(sender, loopback(3, 8911)), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> args = {HelperPath, "-i", "lo"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, HelperPath.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char header[24];
    ASSERT_EQ(read(out[0], header, sizeof header), ssize_t(sizeof header)) << "no stream header";

    std::atomic<bool> flowing{c.traffic};
    std::thread flow([&] {
      const sockaddr_in to = loopback(1, 27902);
      for (uint32_t n = 0; flowing; ++n) {
        const std::string payload = "\\gamename\\giants\\n\\" + std::to_string(n);
        sendto(sender.fd(), payload.data(), payload.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (c.signal) {
      kill(pid, c.signal);
    } else {
      close(out[0]);
      out[0] = -1;
    }
    int status = -1;
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                 std::chrono::seconds(5));
    flowing = false;
    flow.join();
    if (out[0] >= 0) close(out[0]);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      ADD_FAILURE() << "the helper still runs 5 s later";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == HelperExitStopped)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "status " + std::to_string(WEXITSTATUS(status)));
  }
}

// ---------------------------------------------------------------------------
// The capture component through the helper.

struct Received {
  std::mutex lock;
  std::vector<Datagram> frames;
  size_t count() {
    std::lock_guard<std::mutex> guard(lock);
    return frames.size();
  }
};

class ComponentLive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
    m_component.setHelperPath(HelperPath);
    m_component.setOnDatagram([this](const CapturedDatagram& datagram) {
      uint8_t source[4];
      std::memcpy(source, &datagram.address, 4);
      Datagram d;
      d.udp = d.valid = true;
      d.source = uint32_t(source[0]) << 24 | uint32_t(source[1]) << 16 | uint32_t(source[2]) << 8 |
                 source[3];
      d.sourcePort = datagram.port;
      d.payload = datagram.payload;
      std::lock_guard<std::mutex> guard(m_got.lock);
      m_got.frames.push_back(std::move(d));
    });
  }
  bool select(const std::string& name) {
    std::string message;
    m_component.refreshAdapterList(message);
    const auto& list = m_component.adapterList();
    const auto at = std::find(list.begin(), list.end(), name);
    if (at == list.end()) return false;
    m_component.selectAdapter(static_cast<int32_t>(at - list.begin()));
    return true;
  }

  Received m_got;  // before the component: it is written until the component is gone
  CaptureComponent m_component;
};

// The payload of datagram n: its number, then a filler whose length and
// bytes follow from n, so that any damage shows.
std::string flowPayload(uint32_t n) {
  std::string filler((n * 37) % 400, static_cast<char>('a' + n % 26));
  return "\\gamename\\giants\\n\\" + std::to_string(n) + "\\f\\" + filler;
}

TEST_F(ComponentLive, SeesEveryReplyAndStopsWhileTrafficFlows) {
  ASSERT_TRUE(select("lo"));
  std::string message;
  ASSERT_TRUE(m_component.activate(message)) << message << ": " << m_component.lastDriverError();
  std::ifstream flags("/sys/class/net/lo/flags");
  unsigned flagBits = 0;
  flags >> std::hex >> flagBits;
  EXPECT_TRUE(flagBits & IFF_PROMISC) << "lo is not in promiscuous mode";

  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27901)), 0);
  Socket sender(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(sender, loopback(2, 8911)), 0);
  std::atomic<uint32_t> sent{0};
  std::atomic<bool> stop{false};
  std::thread flow([&] {
    for (uint32_t n = 0; !stop; ++n) {
      const std::string payload = flowPayload(n);
      const sockaddr_in to = loopback(1, 27901);
      sendto(sender.fd(), payload.data(), payload.size(), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
      ++sent;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const bool flowed = waitUntil([&] { return m_got.count() >= 200; });
  EXPECT_TRUE(m_component.deactivate(message)) << message;
  EXPECT_FALSE(m_component.isActive());
  const size_t atStop = m_got.count();
  const uint32_t sentAtStop = sent;
  waitUntil([&] { return sent >= sentAtStop + 100; });
  stop = true;
  flow.join();
  ASSERT_TRUE(flowed);
  EXPECT_EQ(m_got.count(), atStop) << "a frame reached the handler after the stop";
  EXPECT_EQ(openSessionCount(), 0);

  // Every datagram handed over is whole, from 8911, in sending order and
  // with none missing up to the last one seen.
  std::lock_guard<std::mutex> guard(m_got.lock);
  long last = -1;
  for (size_t i = 0; i < m_got.frames.size(); ++i) {
    const Datagram& d = m_got.frames[i];
    ASSERT_TRUE(d.valid) << i;
    EXPECT_EQ(d.source, 0x7F000002u) << i;
    const long n = std::stol(d.payload.substr(d.payload.find("\\n\\") + 3));
    EXPECT_EQ(n, last + 1) << i;
    last = n;
    EXPECT_EQ(d.payload, flowPayload(static_cast<uint32_t>(n))) << i;
  }
}

// "any" captures on every interface with Linux cooked frames; through the
// helper they reach the reader as captured, replies only.
TEST(HelperLive, AnyGivesTheRepliesOfEveryInterface) {
  if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
  std::string message, reason;
  auto helped = CaptureSession::openThroughHelper(HelperPath, AnyAdapter, message, reason);
  ASSERT_TRUE(helped) << message << ": " << reason;
  EXPECT_TRUE(helped->linkType() == DLT_LINUX_SLL || helped->linkType() == DLT_LINUX_SLL2)
      << helped->linkType();
  const size_t link = linkHeaderOf(helped->linkType());
  Reader any(std::move(*helped));

  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27902)), 0);
  Socket reply(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(reply, loopback(3, 8911)), 0);
  Socket otherPort(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(otherPort, loopback(3, 8913)), 0);
  constexpr uint32_t Replies = 50;
  for (uint32_t n = 0; n < Replies; ++n) {
    sendTo(reply, flowPayload(n), loopback(1, 27902));
    sendTo(otherPort, flowPayload(n), loopback(1, 27902));
  }
  // Seen from the lo's side as it left and as it arrived, a datagram may
  // come twice; each one comes, whole and in order, from 127.0.0.3:8911.
  std::vector<bool> seen(Replies);
  auto allSeen = [&] {
    std::fill(seen.begin(), seen.end(), false);
    for (const Frame& f : any.frames()) {
      const Datagram d = parse(f.bytes, link);
      if (!d.valid || d.sourcePort != 8911) continue;
      const size_t at = d.payload.find("\\n\\") + 3;
      const auto n = static_cast<uint32_t>(std::stoul(d.payload.substr(at)));
      if (n < Replies && d.payload == flowPayload(n)) seen[n] = true;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
  };
  EXPECT_TRUE(waitUntil(allSeen));
  any.stop();
  for (const Frame& f : any.frames()) {
    const Datagram d = parse(f.bytes, link);
    ASSERT_TRUE(d.valid) << "a frame that is no whole datagram";
    EXPECT_EQ(d.sourcePort, 8911);
    EXPECT_EQ(d.source, 0x7F000003u);
  }
}

TEST_F(ComponentLive, OffersAnyLastAndCapturesOnIt) {
  ASSERT_TRUE(select(AnyAdapter));
  EXPECT_EQ(m_component.adapterList().back(), AnyAdapter);
  std::string message;
  ASSERT_TRUE(m_component.activate(message)) << message << ": " << m_component.lastDriverError();
  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27903)), 0);
  Socket sender(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(sender, loopback(4, 8911)), 0);
  sendTo(sender, flowPayload(7), loopback(1, 27903));
  EXPECT_TRUE(waitUntil([&] { return m_got.count() >= 1; }));
  // A silent while on "any" is no lost adapter.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(m_component.isActive());
  EXPECT_EQ(m_component.liveEnding(), CaptureEnd::Running);
  EXPECT_TRUE(m_component.deactivate(message)) << message;
  std::lock_guard<std::mutex> guard(m_got.lock);
  ASSERT_FALSE(m_got.frames.empty());
  const Datagram& d = m_got.frames[0];
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.payload, flowPayload(7));
}

TEST_F(ComponentLive, StopsOnASilentAdapterAtOnce) {
  ASSERT_TRUE(select("lo"));
  std::string message;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(m_component.activate(message)) << message << ": " << m_component.lastDriverError();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_component.deactivate(message)) << message;
    // A guard against waiting for a timeout, not a measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(m_component.isActive());
    EXPECT_EQ(openSessionCount(), 0);
  }
}

TEST_F(ComponentLive, DestroyingWhileCapturingEndsTheHelper) {
  ASSERT_TRUE(select("lo"));
  auto component = std::make_unique<CaptureComponent>();
  component->setHelperPath(HelperPath);
  component->setOnDatagram([](const CapturedDatagram&) {});
  std::string message;
  component->selectAdapter(m_component.adapterIndex());
  ASSERT_TRUE(component->activate(message)) << message;
  component.reset();
  EXPECT_EQ(openSessionCount(), 0);
  // No helper is left: the only child this test had is reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A veth pair that the test makes and removes.
class VethPair {
 public:
  explicit VethPair(std::string name) : m_name(std::move(name)) {}
  bool add() {
    return run({"ip", "link", "add", m_name, "type", "veth", "peer", "name", m_name + "p"}) == 0 &&
           run({"ip", "link", "set", m_name, "up"}) == 0 &&
           run({"ip", "link", "set", m_name + "p", "up"}) == 0;
  }
  bool remove() { return run({"ip", "link", "del", m_name}) == 0; }
  ~VethPair() {
    if (adapterPresent(m_name)) remove();
  }

 private:
  std::string m_name;
};

TEST_F(ComponentLive, AnAdapterThatVanishesEndsTheCaptureWithItsReason) {
  VethPair veth("vt-vanish0");
  ASSERT_TRUE(veth.add()) << "ip link add failed";
  ASSERT_TRUE(select("vt-vanish0"));
  std::atomic<int> ended{0};
  m_component.onTerminated = [&] { ++ended; };
  std::string message;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first" : "after it came back");
    ASSERT_TRUE(m_component.activate(message)) << message << ": " << m_component.lastDriverError();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(veth.remove());
    ASSERT_TRUE(waitUntil([&] { return ended == round + 1; }, std::chrono::seconds(10)));
    EXPECT_FALSE(m_component.isActive());
    EXPECT_TRUE(m_component.adapterGone());
    EXPECT_EQ(m_component.liveAdapter(), "vt-vanish0");
    EXPECT_FALSE(m_component.liveReason().empty());
    EXPECT_FALSE(adapterPresent("vt-vanish0"));
    // An interface of the same name is a new one; capture starts on it.
    ASSERT_TRUE(veth.add());
    ASSERT_TRUE(adapterPresent("vt-vanish0"));
  }
  // The helpers that lost their adapter have been reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(SessionLive, ADirectCaptureEndsWhenItsAdapterVanishes) {
  if (const std::string why = whyNotLive(); !why.empty()) GTEST_SKIP() << why;
  VethPair veth("vt-vanish1");
  ASSERT_TRUE(veth.add());
  std::string message, reason;
  auto session = CaptureSession::openAdapter("vt-vanish1", {}, message, reason);
  ASSERT_TRUE(session) << message << ": " << reason;
  std::thread remover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    veth.remove();
  });
  auto ignore = [](const CapturedFrame&) {};
  const auto start = std::chrono::steady_clock::now();
  int receives = 0;
  while (session->end() == CaptureEnd::Running &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    session->receive(ignore);
    ++receives;
  }
  remover.join();
  EXPECT_EQ(session->end(), CaptureEnd::AdapterGone) << session->lastError();
  EXPECT_FALSE(session->endText().empty());
  // It waited for the kernel rather than turning round and round.
  EXPECT_LT(receives, 50);
}

}  // namespace
