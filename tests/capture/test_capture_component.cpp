// The capture component: its states, its thread and the hand-over of the
// thread's end to the owner, over capture files, the scripted driver's
// adapters and a live loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFiles.h"
#include "ScriptedDriver.h"
#include "capture/CaptureComponent.h"

namespace {

// What a handler saw, shared with the capture thread.
struct Received {
  std::mutex Lock;
  std::vector<std::vector<uint8_t>> Frames;
  std::vector<std::pair<uint32_t, uint32_t>> Stamps;

  size_t count() {
    std::lock_guard<std::mutex> lock(Lock);
    return Frames.size();
  }
};

FrameHandler recorder(Received& into, const CaptureComponent& wiretap) {
  return [&into, &wiretap](const uint8_t* frame, uint16_t length) {
    const CaptureHeader* header = wiretap.currentHeader();
    std::lock_guard<std::mutex> lock(into.Lock);
    into.Frames.emplace_back(frame, frame + length);
    into.Stamps.emplace_back(header ? header->Seconds : 0, header ? header->Microseconds : 0);
  };
}

// A file whose second frame comes an hour after the first at the recorded
// pace: its capture keeps running until stopped.
std::vector<TestFrame> longGapFrames() {
  std::vector<TestFrame> frames = framesOfLengths({60, 61});
  frames[1].Seconds += 3600;
  return frames;
}

TEST(Wiretap, ActivateAndDeactivateFollowTheStates) {
  TempPath file("states");
  writeCaptureFile(file.str(), longGapFrames());
  const size_t descriptors = openDescriptorCount();
  Received got;
  CaptureComponent wiretap;
  wiretap.selectFile(file.str(), true);
  std::string message;

  EXPECT_FALSE(wiretap.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");

  EXPECT_FALSE(wiretap.activate(message));
  EXPECT_EQ(message, "No Packet Read Callback function assigned");
  EXPECT_FALSE(wiretap.Active());
  EXPECT_EQ(openDescriptorCount(), descriptors);
  EXPECT_EQ(PacketOpenAdapterCount(), 0);

  wiretap.setOnFrame(recorder(got, wiretap));
  for (int round = 0; round < 2; ++round) {
    message.clear();
    ASSERT_TRUE(wiretap.activate(message)) << message;
    EXPECT_TRUE(wiretap.Active());
    ASSERT_TRUE(waitUntil([&] { return got.count() == size_t(round + 1); }));

    EXPECT_FALSE(wiretap.activate(message));
    EXPECT_EQ(message, "Snooping already activated");
    EXPECT_TRUE(wiretap.Active());

    EXPECT_TRUE(wiretap.deactivate(message));
    EXPECT_FALSE(wiretap.Active());
    EXPECT_FALSE(wiretap.fileDone());
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(PacketOpenAdapterCount(), 0);
  }
  EXPECT_FALSE(wiretap.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");
}

TEST(Wiretap, SelectAdapterKeepsIndexInsideTheList) {
  PacketSetDeviceLister([](std::vector<PacketDevice>& out) {
    out = {{"no-such-nic0", ""}, {"no-such-nic1", ""}, {"no-such-nic2", ""}};
    return true;
  });
  CaptureComponent wiretap;
  PacketSetDeviceLister({});
  ASSERT_EQ(wiretap.adapterList().size(), 3u);
  EXPECT_EQ(wiretap.adapterIndex(), 0);
  for (const auto& [select, expected] : std::vector<std::pair<int32_t, int32_t>>{
           {2, 2}, {-1, 2}, {3, 2}, {1, 1}, {0, 0}, {INT32_MAX, 0}}) {
    wiretap.selectAdapter(select);
    EXPECT_EQ(wiretap.adapterIndex(), expected) << select;
  }

  wiretap.setOnFrame([](const uint8_t*, uint16_t) {});
  wiretap.selectAdapter(2);
  std::string message;
  EXPECT_FALSE(wiretap.activate(message));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic2\"");
  EXPECT_NE(wiretap.lastDriverError().find("no-such-nic2"), std::string::npos)
      << wiretap.lastDriverError();
  EXPECT_FALSE(wiretap.Active());

  // A file stands in for the adapter; an empty path goes back to it.
  TempPath file("select");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  wiretap.selectFile(file.str(), false);
  EXPECT_TRUE(wiretap.activate(message)) << message;
  EXPECT_TRUE(wiretap.lastDriverError().empty());
  ASSERT_TRUE(waitUntil([&] { return wiretap.fileDone(); }));
  wiretap.selectFile("", false);
  EXPECT_FALSE(wiretap.activate(message));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic2\"");

  wiretap.selectFile(file.str() + ".missing", false);
  EXPECT_FALSE(wiretap.activate(message));
  EXPECT_EQ(message.rfind("Cannot Open Capture File \"" + file.str() + ".missing\": ", 0), 0u)
      << message;
  EXPECT_TRUE(wiretap.lastDriverError().empty()) << wiretap.lastDriverError();
}

TEST(Wiretap, FileReplaysToItsEndAtBothPaces) {
  std::vector<TestFrame> frames;
  for (uint32_t i = 0; i < 12; ++i)
    frames.push_back({1700000000, 20000 * i + 5, indexedBytes(i, 42 + i)});  // 20 ms apart
  TempPath file("replay");
  writeCaptureFile(file.str(), frames);

  for (const bool recordedPace : {false, true}) {
    SCOPED_TRACE(recordedPace ? "recorded pace" : "full speed");
    const size_t descriptors = openDescriptorCount();
    Received got;
    std::atomic<int> terminated{0};
    std::thread::id terminatedOn;
    {
      CaptureComponent wiretap;
      wiretap.setOnFrame(recorder(got, wiretap));
      wiretap.onTerminated = [&] {
        terminatedOn = std::this_thread::get_id();
        ++terminated;
      };
      wiretap.selectFile(file.str(), recordedPace);
      std::string message;
      for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(wiretap.activate(message)) << message;
        ASSERT_TRUE(waitUntil([&] { return terminated == round; }));
        EXPECT_TRUE(wiretap.fileDone());
        EXPECT_FALSE(wiretap.Active());
        EXPECT_EQ(wiretap.currentHeader(), nullptr);
      }
      // Without an owner to wake, the end ran on the capture thread.
      EXPECT_NE(terminatedOn, std::this_thread::get_id());
      EXPECT_FALSE(wiretap.deactivate(message));
      EXPECT_EQ(message, "Snooping not active");
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
    ASSERT_EQ(got.Frames.size(), 2 * frames.size());
    for (size_t i = 0; i < got.Frames.size(); ++i) {
      const TestFrame& f = frames[i % frames.size()];
      EXPECT_EQ(got.Frames[i], f.Bytes) << i;
      EXPECT_EQ(got.Stamps[i], std::make_pair(uint32_t(f.Seconds), uint32_t(f.Microseconds))) << i;
    }
  }
}

TEST(Wiretap, FramesTooLongForTheHandlerAreLeftOut) {
  const std::vector<TestFrame> frames = framesOfLengths({70000, 65535, 60});
  TempPath file("long-frames");
  writeCaptureFile(file.str(), frames);
  Received got;
  CaptureComponent wiretap;
  wiretap.setOnFrame(recorder(got, wiretap));
  wiretap.selectFile(file.str(), false);
  std::string message;
  ASSERT_TRUE(wiretap.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return wiretap.fileDone(); }));
  ASSERT_EQ(got.Frames.size(), 2u);
  EXPECT_EQ(got.Frames[0], frames[1].Bytes);
  EXPECT_EQ(got.Frames[1], frames[2].Bytes);
}

TEST(Wiretap, EndNotificationIsServedOnTheOwnerThread) {
  TempPath file("owner");
  writeCaptureFile(file.str(), framesOfLengths({60, 61, 62}));
  Received got;
  std::atomic<int> wakes{0};
  std::thread::id terminatedOn;
  bool activeWhenWoken = false;
  CaptureComponent wiretap;
  wiretap.setOnFrame(recorder(got, wiretap));
  wiretap.wakeOwner = [&] { ++wakes; };
  wiretap.onTerminated = [&] { terminatedOn = std::this_thread::get_id(); };
  wiretap.selectFile(file.str(), false);
  std::string message;
  ASSERT_TRUE(wiretap.activate(message)) << message;

  // The capture thread waits for the owner; until served the end has not run.
  ASSERT_TRUE(waitUntil([&] { return wakes == 1; }));
  activeWhenWoken = wiretap.Active();
  EXPECT_TRUE(activeWhenWoken);
  EXPECT_FALSE(wiretap.fileDone());
  wiretap.serveSynchronize();
  EXPECT_FALSE(wiretap.Active());
  EXPECT_TRUE(wiretap.fileDone());
  EXPECT_EQ(terminatedOn, std::this_thread::get_id());
  EXPECT_EQ(got.count(), 3u);
  wiretap.serveSynchronize();  // nothing waits: harmless

  // The finished file can be replayed.
  ASSERT_TRUE(wiretap.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return wakes == 2; }));
  wiretap.serveSynchronize();
  EXPECT_TRUE(wiretap.fileDone());
  EXPECT_EQ(got.count(), 6u);
}

TEST(Wiretap, DeactivateServesTheEndWhileItWaits) {
  TempPath file("deactivate");
  writeCaptureFile(file.str(), longGapFrames());
  Received got;
  std::atomic<int> wakes{0};
  std::thread::id terminatedOn;
  CaptureComponent wiretap;
  wiretap.setOnFrame(recorder(got, wiretap));
  wiretap.wakeOwner = [&] { ++wakes; };  // the owner never gets round to it
  wiretap.onTerminated = [&] { terminatedOn = std::this_thread::get_id(); };
  wiretap.selectFile(file.str(), true);
  std::string message;
  ASSERT_TRUE(wiretap.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));

  EXPECT_TRUE(wiretap.deactivate(message));
  EXPECT_FALSE(wiretap.Active());
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(terminatedOn, std::this_thread::get_id());
  EXPECT_FALSE(wiretap.fileDone());
  wiretap.serveSynchronize();  // the queued call arriving late: harmless
  EXPECT_FALSE(wiretap.Active());
}

TEST(Wiretap, DestroyingWhileCapturingStopsAndCloses) {
  TempPath file("destroy");
  writeCaptureFile(file.str(), longGapFrames());
  const size_t descriptors = openDescriptorCount();
  for (const bool withOwner : {false, true}) {
    Received got;
    std::atomic<int> terminated{0};
    auto wiretap = std::make_unique<CaptureComponent>();
    wiretap->setOnFrame(recorder(got, *wiretap));
    if (withOwner) wiretap->wakeOwner = [] {};
    wiretap->onTerminated = [&] { ++terminated; };
    wiretap->selectFile(file.str(), true);
    std::string message;
    ASSERT_TRUE(wiretap->activate(message)) << message;
    ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
    wiretap.reset();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  }
}

TEST(Wiretap, AdapterCaptureSurvivesAFailedReceiveAndStopsWhenSilent) {
  ScriptedDriver driver;
  const std::vector<TestFrame> first = framesOfLengths({60, 61, 62});
  const std::vector<TestFrame> second = framesOfLengths({70, 71});
  TempPath firstFile("adapter0");
  TempPath secondFile("adapter1");
  writeCaptureFile(firstFile.str(), first);
  writeCaptureFile(secondFile.str(), second);
  driver.standIn("fake0", firstFile.str());
  driver.standIn("fake1", secondFile.str());
  driver.fail(PacketFault::ReceivePacket);  // the first receive; the thread tries again

  Received got;
  std::atomic<int> terminated{0};
  auto wiretap = std::make_unique<CaptureComponent>();
  EXPECT_EQ(wiretap->adapterList(), (std::vector<std::string>{"fake0", "fake1"}));
  wiretap->setOnFrame(recorder(got, *wiretap));
  wiretap->onTerminated = [&] { ++terminated; };
  std::string message;
  ASSERT_TRUE(wiretap->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == first.size(); }));

  // Its frames are used up: the adapter is silent, and the capture runs on
  // until it is stopped.
  EXPECT_TRUE(wiretap->Active());
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(wiretap->deactivate(message)) << message;
  EXPECT_FALSE(wiretap->Active());
  EXPECT_FALSE(wiretap->fileDone());
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(PacketOpenAdapterCount(), 0);
  EXPECT_GE(driver.callsOf(PacketFault::ReceivePacket), 2);

  // Another adapter, then destroyed while it captures.
  wiretap->selectAdapter(1);
  ASSERT_TRUE(wiretap->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == first.size() + second.size(); }));
  wiretap.reset();
  EXPECT_EQ(terminated, 2);
  EXPECT_EQ(PacketOpenAdapterCount(), 0);
  EXPECT_EQ(PacketAllocatedPacketCount(), 0);

  std::vector<std::vector<uint8_t>> expected;
  for (const auto& f : first) expected.push_back(f.Bytes);
  for (const auto& f : second) expected.push_back(f.Bytes);
  EXPECT_EQ(got.Frames, expected);
}

TEST(Wiretap, FailedOpenLeavesItIdle) {
  ScriptedDriver driver;
  TempPath file("failed-open");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  driver.standIn("fake0", file.str());
  Received got;
  CaptureComponent wiretap;
  wiretap.setOnFrame(recorder(got, wiretap));

  driver.fail(PacketFault::SetBuff);
  std::string message;
  EXPECT_FALSE(wiretap.activate(message));
  EXPECT_EQ(message, "Not enough memory to allocate Driver buffer");
  EXPECT_EQ(wiretap.lastDriverError(), "scripted failure");
  EXPECT_FALSE(wiretap.Active());
  EXPECT_EQ(PacketOpenAdapterCount(), 0);
  EXPECT_FALSE(wiretap.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");

  ASSERT_TRUE(wiretap.activate(message)) << message;
  EXPECT_TRUE(wiretap.lastDriverError().empty());
  ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
  EXPECT_TRUE(wiretap.deactivate(message));
}

TEST(Wiretap, DamagedFileEndsWithItsReason) {
  const std::vector<TestFrame> frames = framesOfLengths({100, 101, 102});
  TempPath damaged("damaged");
  writeCaptureFile(damaged.str(), frames);
  std::filesystem::resize_file(damaged.path(), std::filesystem::file_size(damaged.path()) - 40);
  TempPath clean("clean");
  writeCaptureFile(clean.str(), frames);

  Received got;
  std::atomic<int> wakes{0};
  CaptureComponent wiretap;
  wiretap.setOnFrame(recorder(got, wiretap));
  wiretap.wakeOwner = [&] { ++wakes; };
  std::string message;
  int expectedWakes = 0;
  for (const bool damagedFile : {true, false, true}) {
    SCOPED_TRACE(damagedFile ? "damaged" : "clean");
    wiretap.selectFile(damagedFile ? damaged.str() : clean.str(), false);
    ASSERT_TRUE(wiretap.activate(message)) << message;
    EXPECT_TRUE(wiretap.fileError().empty());
    ASSERT_TRUE(waitUntil([&] { return wakes == expectedWakes + 1; }));
    ++expectedWakes;
    wiretap.serveSynchronize();
    EXPECT_TRUE(wiretap.fileDone());
    EXPECT_FALSE(wiretap.Active());
    if (damagedFile) {
      EXPECT_NE(wiretap.fileError().find("truncated"), std::string::npos) << wiretap.fileError();
    } else {
      EXPECT_EQ(wiretap.fileError(), "");
    }
  }
  // Every frame before the damage arrived, each time.
  std::vector<std::vector<uint8_t>> expected;
  for (const size_t count : {2, 3, 2})
    for (size_t i = 0; i < count; ++i) expected.push_back(frames[i].Bytes);
  EXPECT_EQ(got.Frames, expected);
}

TEST(Wiretap, ThrowingHandlerStallsTheCapture) {
  TempPath file("stall");
  writeCaptureFile(file.str(), framesOfLengths({60, 61, 62, 63, 64}));
  const size_t descriptors = openDescriptorCount();
  std::atomic<int> calls{0};
  std::atomic<int> terminated{0};
  {
    CaptureComponent wiretap;
    wiretap.setOnFrame([&](const uint8_t*, uint16_t) {
      if (++calls == 2) throw std::runtime_error("handler failed");
    });
    wiretap.onTerminated = [&] { ++terminated; };
    wiretap.selectFile(file.str(), false);
    std::string message;
    ASSERT_TRUE(wiretap.activate(message)) << message;
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(wiretap.Active());
    EXPECT_FALSE(wiretap.fileDone());

    EXPECT_FALSE(wiretap.activate(message));
    EXPECT_EQ(message, "Snooping already activated");
    EXPECT_FALSE(wiretap.deactivate(message));
    EXPECT_EQ(message, "Snooping not active");
    EXPECT_EQ(calls, 2);
  }
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

// ---------------------------------------------------------------------------
// Live capture on the loopback interface.

class UdpSocket {
 public:
  UdpSocket() : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~UdpSocket() {
    if (m_fd >= 0) close(m_fd);
  }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  int Fd() const { return m_fd; }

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

// An IPv4 datagram from source port 8911 as captured: where it came from,
// where it went, and its payload; Valid only when every length in the
// headers agrees with the frame.
struct Datagram {
  bool Valid = false;
  uint32_t Source = 0;
  uint16_t DestinationPort = 0;
  std::string Payload;
};

Datagram from8911(const std::vector<uint8_t>& f) {
  Datagram d;
  auto at16 = [&](size_t i) { return static_cast<uint16_t>(f[i] << 8 | f[i + 1]); };
  if (f.size() < 14 + 20 + 8 || at16(12) != 0x0800 || (f[14] >> 4) != 4) return d;
  const size_t ihl = size_t(f[14] & 0x0F) * 4;
  if (ihl < 20 || f[14 + 9] != 17 || f.size() < 14 + ihl + 8) return d;
  const size_t udp = 14 + ihl;
  if (at16(udp) != 8911) return d;
  d.Source = uint32_t(f[26]) << 24 | uint32_t(f[27]) << 16 | uint32_t(f[28]) << 8 | f[29];
  d.DestinationPort = at16(udp + 2);
  d.Payload.assign(f.begin() + long(udp + 8), f.end());
  d.Valid = at16(16) == f.size() - 14 && at16(udp + 4) == f.size() - udp;
  return d;
}

// Capture on lo, with a receiving socket on 127.0.0.1 and senders that the
// tests bind to port 8911. What the handler records outlives the component,
// whose thread writes into it.
class WiretapLive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hasCaptureRights()) GTEST_SKIP() << "no CAP_NET_RAW: cannot capture on lo";
    const auto& list = m_wiretap.adapterList();
    const auto lo = std::find(list.begin(), list.end(), "lo");
    ASSERT_NE(lo, list.end()) << "no loopback adapter in the list";
    m_wiretap.selectAdapter(static_cast<int32_t>(lo - list.begin()));
    m_wiretap.setOnFrame(recorder(m_got, m_wiretap));

    ASSERT_GE(m_receiver.Fd(), 0);
    m_receiverAddress = loopback(1, 0);
    ASSERT_EQ(bindTo(m_receiver, m_receiverAddress), 0);
    socklen_t length = sizeof m_receiverAddress;
    ASSERT_EQ(getsockname(m_receiver.Fd(), reinterpret_cast<sockaddr*>(&m_receiverAddress), &length),
              0);
  }

  // Binds the senders to port 8911 on 127.0.0.1 and 127.0.0.2; the reason
  // why not, if another program holds the port. Tests running side by side
  // share it.
  std::string bindSenders() {
    const int yes = 1;
    for (size_t i = 0; i < 2; ++i) {
      if (m_senders[i].Fd() >= 0)
        setsockopt(m_senders[i].Fd(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
      if (m_senders[i].Fd() < 0 || bindTo(m_senders[i], loopback(uint8_t(1 + i), 8911)) != 0)
        return "port 8911 on 127.0.0." + std::to_string(1 + i) +
               " is not ours to send from: " + std::strerror(errno);
    }
    return {};
  }

  static int bindTo(const UdpSocket& s, const sockaddr_in& a) {
    return ::bind(s.Fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }

  bool send(size_t sender, const std::string& payload) {
    return sendto(m_senders[sender].Fd(), payload.data(), payload.size(), 0,
                  reinterpret_cast<const sockaddr*>(&m_receiverAddress),
                  sizeof m_receiverAddress) == ssize_t(payload.size());
  }

  // Our datagrams among the frames seen so far (lo also carries others).
  std::vector<Datagram> ourDatagrams() {
    std::vector<Datagram> ours;
    std::lock_guard<std::mutex> lock(m_got.Lock);
    for (const auto& f : m_got.Frames) {
      Datagram d = from8911(f);
      if (d.DestinationPort == ntohs(m_receiverAddress.sin_port) &&
          d.Payload.find(m_marker) != std::string::npos)
        ours.push_back(std::move(d));
    }
    return ours;
  }

  const std::string m_marker = "\\vantorel-test\\" + std::to_string(getpid());
  Received m_got;  // before the component: it is written until the component is gone
  CaptureComponent m_wiretap;
  UdpSocket m_receiver;
  UdpSocket m_senders[2];
  sockaddr_in m_receiverAddress{};
};

TEST_F(WiretapLive, SeesEveryDatagramFromPort8911) {
  if (const std::string why = bindSenders(); !why.empty()) GTEST_SKIP() << why;
  std::string message;
  ASSERT_TRUE(m_wiretap.activate(message)) << message << ": " << m_wiretap.lastDriverError();
  std::ifstream flags("/sys/class/net/lo/flags");
  unsigned flagBits = 0;
  flags >> std::hex >> flagBits;
  EXPECT_TRUE(flagBits & 0x100) << "lo is not in promiscuous mode";

  std::vector<std::pair<uint32_t, std::string>> sent;
  for (size_t i = 0; i < 6; ++i) {
    const size_t sender = i % 2;
    sent.emplace_back(0x7F000001u + sender,
                      "\\gamename\\giants" + m_marker + "\\n\\" + std::to_string(i));
    ASSERT_TRUE(send(sender, sent.back().second)) << std::strerror(errno);
  }
  EXPECT_TRUE(waitUntil([&] { return ourDatagrams().size() >= sent.size(); }));
  EXPECT_TRUE(m_wiretap.deactivate(message)) << message;
  const std::vector<Datagram> ours = ourDatagrams();
  ASSERT_EQ(ours.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_TRUE(ours[i].Valid) << i;
    EXPECT_EQ(ours[i].Source, sent[i].first) << i;
    EXPECT_EQ(ours[i].Payload, sent[i].second) << i;
  }
}

// The payload of datagram n: its number, then a filler whose length and
// bytes follow from n, so that any damage shows.
std::string flowPayload(const std::string& marker, uint32_t n) {
  std::string filler((n * 37) % 400, static_cast<char>('a' + n % 26));
  return "\\gamename\\giants" + marker + "\\n\\" + std::to_string(n) + "\\f\\" + filler;
}

TEST_F(WiretapLive, StopsWhileTrafficFlows) {
  if (const std::string why = bindSenders(); !why.empty()) GTEST_SKIP() << why;
  std::string message;
  ASSERT_TRUE(m_wiretap.activate(message)) << message << ": " << m_wiretap.lastDriverError();

  std::atomic<uint32_t> sentCount{0};
  struct Sender {
    std::atomic<bool> Stop{false};
    std::thread Thread;
    ~Sender() {
      Stop = true;
      if (Thread.joinable()) Thread.join();
    }
  } sender;
  sender.Thread = std::thread([&] {
    for (uint32_t n = 0; !sender.Stop; ++n) {
      send(0, flowPayload(m_marker, n));
      ++sentCount;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  ASSERT_TRUE(waitUntil([&] { return ourDatagrams().size() >= 200; }));

  EXPECT_TRUE(m_wiretap.deactivate(message)) << message;
  EXPECT_FALSE(m_wiretap.Active());
  EXPECT_EQ(PacketOpenAdapterCount(), 0);
  const size_t framesAtStop = m_got.count();
  const uint32_t sentAtStop = sentCount;
  ASSERT_TRUE(waitUntil([&] { return sentCount >= sentAtStop + 100; }));
  sender.Stop = true;
  sender.Thread.join();
  EXPECT_EQ(m_got.count(), framesAtStop) << "a frame reached the handler after the stop";

  // Every datagram handed over is whole and in sending order, with none
  // twice; the last ones may be lost with the adapter's buffer.
  const std::vector<Datagram> ours = ourDatagrams();
  ASSERT_GE(ours.size(), 200u);
  long last = -1;
  for (size_t i = 0; i < ours.size(); ++i) {
    const Datagram& d = ours[i];
    ASSERT_TRUE(d.Valid) << i;
    const size_t at = d.Payload.find("\\n\\");
    ASSERT_NE(at, std::string::npos) << i;
    const long n = std::stol(d.Payload.substr(at + 3));
    EXPECT_GT(n, last) << i;
    last = n;
    EXPECT_EQ(d.Payload, flowPayload(m_marker, static_cast<uint32_t>(n))) << i;
  }
}

TEST_F(WiretapLive, StopsOnASilentAdapter) {
  std::string message;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(m_wiretap.activate(message)) << message << ": " << m_wiretap.lastDriverError();
    // Long enough for the capture thread to wait in a receive that only its
    // read timeout can end; how long the stop then takes is benchmarked.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(m_wiretap.deactivate(message)) << message;
    EXPECT_FALSE(m_wiretap.Active());
    EXPECT_EQ(PacketOpenAdapterCount(), 0);
  }
}

}  // namespace
