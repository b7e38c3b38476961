// Live capture on the loopback interface and on a veth pair, through the
// capture helper. These tests send traffic, so they run only inside a
// network namespace of their own (tests/e2e/in_netns.sh, registered as
// CaptureLiveInANetworkNamespace), and need capture rights there.
#include "LiveSupport.h"

namespace {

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

  if (!whyNotUnprivileged.empty())
    GTEST_SKIP() << "as an unprivileged user: " << whyNotUnprivileged;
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
  const Case cases[] = {{"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false},
                        {"SIGHUP", SIGHUP, false},   {"SIGPIPE", SIGPIPE, false},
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
    const bool ended =
        waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(5));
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

}  // namespace
