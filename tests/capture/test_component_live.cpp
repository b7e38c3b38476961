// Live capture through the capture component and a session on an adapter
// that vanishes. These tests send traffic, so they run only inside a
// network namespace of their own (tests/e2e/in_netns.sh, registered as
// CaptureLiveInANetworkNamespace), and need capture rights there.
#include "LiveSupport.h"

namespace {

// ---------------------------------------------------------------------------
// The capture component through the helper.

struct Received {
  // The component's handler appends while a test polls count(), so both take this lock. A test
  // that reads frames directly must hold it too.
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
    live.setHelperPath(HelperPath);
    live.setOnDatagram([this](const CapturedDatagram& datagram) {
      uint8_t source[4];
      std::memcpy(source, &datagram.address, 4);
      Datagram d;
      d.udp = d.valid = true;
      d.source = uint32_t(source[0]) << 24 | uint32_t(source[1]) << 16 | uint32_t(source[2]) << 8 |
                 source[3];
      d.sourcePort = datagram.port;
      d.payload = datagram.payload;
      std::lock_guard<std::mutex> guard(received.lock);
      received.frames.push_back(std::move(d));
    });
  }
  // Refreshes the list first, because an adapter is chosen by its position in that list. Gives
  // false, without selecting, when the name is not offered.
  bool select(const std::string& name) {
    std::string message;
    live.refreshAdapterList(message);
    const auto& list = live.adapterList();
    const auto at = std::find(list.begin(), list.end(), name);
    if (at == list.end()) return false;
    live.selectAdapter(static_cast<int32_t>(at - list.begin()));
    return true;
  }

  Received received;  // before the component: it is written until the component is gone
  CaptureComponent live;
};

TEST_F(ComponentLive, SeesEveryReplyAndStopsWhileTrafficFlows) {
  ASSERT_TRUE(select("lo"));
  std::string message;
  ASSERT_TRUE(live.activate(message)) << message << ": " << live.lastDriverError();
  // sysfs prints the flags in hex, such as 0x109, where 0x100 is IFF_PROMISC. If the read fails,
  // flagBits stays 0 and the check below fails.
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
  // Sends datagrams numbered from 0 until told to stop. From here to the join only EXPECT may be
  // used: a failed ASSERT would return and destroy a joinable std::thread, which ends the whole
  // program. So the result of the wait is kept in flowed and asserted after the join.
  std::thread flow([&] {
    for (uint32_t n = 0; !stop; ++n) {
      const std::string payload = flowPayload(n);
      const sockaddr_in to = loopback(1, 27901);
      sendto(sender.fd(), payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
      ++sent;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const bool flowed = waitUntil([&] { return received.count() >= 200; });
  EXPECT_TRUE(live.deactivate(message)) << message;
  EXPECT_FALSE(live.isActive());
  // Counted once deactivate() has returned. The wait for 100 more sends gives a handler that is
  // still being called time to show as a higher count.
  const size_t atStop = received.count();
  const uint32_t sentAtStop = sent;
  waitUntil([&] { return sent >= sentAtStop + 100; });
  stop = true;
  flow.join();
  ASSERT_TRUE(flowed);
  EXPECT_EQ(received.count(), atStop) << "a frame reached the handler after the stop";
  EXPECT_EQ(openSessionCount(), 0);

  // Every datagram handed over is whole, from 8911, in sending order and
  // with none missing up to the last one seen.
  std::lock_guard<std::mutex> guard(received.lock);
  // Starting from -1 means the first datagram has to be number 0, so a loss at the very start
  // counts as well.
  long last = -1;
  for (size_t i = 0; i < received.frames.size(); ++i) {
    const Datagram& d = received.frames[i];
    ASSERT_TRUE(d.valid) << i;
    EXPECT_EQ(d.source, 0x7F000002u) << i;
    // The number follows the key n: find() gives the start of the three characters backslash, n,
    // backslash, and stol stops at the first character that is no digit.
    const long n = std::stol(d.payload.substr(d.payload.find("\\n\\") + 3));
    EXPECT_EQ(n, last + 1) << i;
    last = n;
    EXPECT_EQ(d.payload, flowPayload(static_cast<uint32_t>(n))) << i;
  }
}

TEST_F(ComponentLive, OffersAnyLastAndCapturesOnIt) {
  ASSERT_TRUE(select(AnyAdapter));
  EXPECT_EQ(live.adapterList().back(), AnyAdapter);
  std::string message;
  ASSERT_TRUE(live.activate(message)) << message << ": " << live.lastDriverError();
  Socket receiver(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(receiver, loopback(1, 27903)), 0);
  Socket sender(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bindTo(sender, loopback(4, 8911)), 0);
  sendTo(sender, flowPayload(7), loopback(1, 27903));
  EXPECT_TRUE(waitUntil([&] { return received.count() >= 1; }));
  // A silent while on "any" is no lost adapter.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(live.isActive());
  EXPECT_EQ(live.liveEnding(), CaptureEnd::Running);
  EXPECT_TRUE(live.deactivate(message)) << message;
  std::lock_guard<std::mutex> guard(received.lock);
  // The wait above only records a failure, so this keeps frames[0] from being read on an empty
  // vector.
  ASSERT_FALSE(received.frames.empty());
  const Datagram& d = received.frames[0];
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(d.payload, flowPayload(7));
}

TEST_F(ComponentLive, StopsOnASilentAdapterAtOnce) {
  ASSERT_TRUE(select("lo"));
  std::string message;
  // The second round checks that a stopped component can be started again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(live.activate(message)) << message << ": " << live.lastDriverError();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(live.deactivate(message)) << message;
    // A guard against waiting for a timeout, not a measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(live.isActive());
    EXPECT_EQ(openSessionCount(), 0);
  }
}

TEST_F(ComponentLive, DestroyingWhileCapturingEndsTheHelper) {
  ASSERT_TRUE(select("lo"));
  auto component = std::make_unique<CaptureComponent>();
  component->setHelperPath(HelperPath);
  component->setOnDatagram([](const CapturedDatagram&) {});
  std::string message;
  // The index was found in the list of live, which is itself not activated here. It names lo only
  // as long as both components list the adapters in the same order.
  component->selectAdapter(live.adapterIndex());
  ASSERT_TRUE(component->activate(message)) << message;
  // Destroyed with the capture running and no deactivate() before it, so the destructor alone has
  // to end the session and the helper.
  component.reset();
  EXPECT_EQ(openSessionCount(), 0);
  // No helper is left: the only child this test had is reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  // waitpid() gives 0 while a child still runs and its process id when it has ended unreaped.
  // ECHILD is the error for having no child at all.
  EXPECT_EQ(errno, ECHILD);
}

// A veth pair that the test makes and removes.
class VethPair {
 public:
  // Makes no interface yet. The peer takes the name with a p added, and Linux allows 15
  // characters, so the name may have 14 at most.
  explicit VethPair(std::string name) : m_name(std::move(name)) {}
  // Both ends are brought up, since a veth end has no carrier while its peer is down. When a later
  // command fails the pair stays, and the destructor removes it.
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
  live.onTerminated = [&] { ++ended; };
  std::string message;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first" : "after it came back");
    ASSERT_TRUE(live.activate(message)) << message << ": " << live.lastDriverError();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(veth.remove());
    // The count runs on over both rounds: 1 after the first removal, 2 after the second.
    ASSERT_TRUE(waitUntil([&] { return ended == round + 1; }, std::chrono::seconds(10)));
    EXPECT_FALSE(live.isActive());
    EXPECT_TRUE(live.adapterGone());
    EXPECT_EQ(live.liveAdapter(), "vt-vanish0");
    EXPECT_FALSE(live.liveReason().empty());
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
  // The removal comes from a second thread because receive() below may block this one. The thread
  // uses veth by reference, so it is joined before veth goes out of scope.
  std::thread remover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    veth.remove();
  });
  auto ignore = [](const CapturedFrame&) {};
  const auto start = std::chrono::steady_clock::now();
  // With the adapter removed after about 200 ms, a receive() that returned at once without waiting
  // would take this far past the limit of 50.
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
