// The capture component: its states, its thread and the hand-over of the
// thread's end to the owner, over capture files and the scripted driver's
// adapters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
  std::mutex lock;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::pair<uint32_t, uint32_t>> stamps;

  size_t count() {
    std::lock_guard<std::mutex> guard(lock);
    return frames.size();
  }
};

// Keeps each datagram's payload and stamp.
DatagramHandler recorder(Received& into) {
  return [&into](const CapturedDatagram& datagram) {
    std::lock_guard<std::mutex> guard(into.lock);
    into.frames.emplace_back(datagram.payload.begin(), datagram.payload.end());
    into.stamps.emplace_back(static_cast<uint32_t>(datagram.time.seconds),
                             datagram.time.microseconds);
  };
}

const std::string HelperPath = VANTOREL_BINARY_DIR "/app/vantorel-capture";

// The owner's queue: the calls the capture thread posted, run when the test
// says, on the test's thread.
class OwnerQueue {
 public:
  explicit OwnerQueue(CaptureComponent& component) {
    component.postToOwner = [this](std::function<void()> call) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_calls.push_back(std::move(call));
      ++m_posts;
    };
  }
  int posts() const { return m_posts; }
  void runAll() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      calls.swap(m_calls);
    }
    for (const auto& call : calls) call();
  }

 private:
  std::mutex m_lock;
  std::vector<std::function<void()>> m_calls;
  std::atomic<int> m_posts{0};
};

// A file whose second frame comes an hour after the first at the recorded
// pace: its capture keeps running until stopped.
std::vector<TestFrame> longGapFrames() {
  std::vector<TestFrame> frames = framesOfLengths({60, 61});
  frames[1].seconds += 3600;
  return frames;
}

TEST(CaptureComponent, ActivateAndDeactivateFollowTheStates) {
  TempPath file("states");
  writeCaptureFile(file.str(), longGapFrames());
  const size_t descriptors = openDescriptorCount();
  Received got;
  CaptureComponent component;
  component.selectFile(file.str(), true);
  std::string message;

  EXPECT_FALSE(component.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");

  EXPECT_FALSE(component.activate(message));
  EXPECT_EQ(message, "No Packet Read Callback function assigned");
  EXPECT_FALSE(component.isActive());
  EXPECT_EQ(openDescriptorCount(), descriptors);
  EXPECT_EQ(openSessionCount(), 0);

  component.setOnDatagram(recorder(got));
  for (int round = 0; round < 2; ++round) {
    message.clear();
    ASSERT_TRUE(component.activate(message)) << message;
    EXPECT_TRUE(component.isActive());
    ASSERT_TRUE(waitUntil([&] { return got.count() == size_t(round + 1); }));

    EXPECT_FALSE(component.activate(message));
    EXPECT_EQ(message, "Snooping already activated");
    EXPECT_TRUE(component.isActive());

    EXPECT_TRUE(component.deactivate(message));
    EXPECT_FALSE(component.isActive());
    EXPECT_FALSE(component.fileDone());
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(openSessionCount(), 0);
  }
  EXPECT_FALSE(component.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");
}

TEST(CaptureComponent, SelectAdapterKeepsIndexInsideTheList) {
  setAdapterLister([](std::vector<AdapterInfo>& out) {
    out = {{"no-such-nic0", ""}, {"no-such-nic1", ""}, {"no-such-nic2", ""}};
    return true;
  });
  CaptureComponent component;
  setAdapterLister({});
  component.setHelperPath(HelperPath);
  ASSERT_EQ(component.adapterList().size(), 3u);
  EXPECT_EQ(component.adapterIndex(), 0);
  for (const auto& [select, expected] : std::vector<std::pair<int32_t, int32_t>>{
           {2, 2}, {-1, 2}, {3, 2}, {1, 1}, {0, 0}, {INT32_MAX, 0}}) {
    component.selectAdapter(select);
    EXPECT_EQ(component.adapterIndex(), expected) << select;
  }

  component.setOnDatagram([](const CapturedDatagram&) {});
  component.selectAdapter(2);
  std::string message;
  EXPECT_FALSE(component.activate(message));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic2\"");
  EXPECT_NE(component.lastDriverError().find("no-such-nic2"), std::string::npos)
      << component.lastDriverError();
  EXPECT_FALSE(component.isActive());

  // A file stands in for the adapter; an empty path goes back to it.
  TempPath file("select");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  component.selectFile(file.str(), false);
  EXPECT_TRUE(component.activate(message)) << message;
  EXPECT_TRUE(component.lastDriverError().empty());
  ASSERT_TRUE(waitUntil([&] { return component.fileDone(); }));
  component.selectFile("", false);
  EXPECT_FALSE(component.activate(message));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic2\"");

  component.selectFile(file.str() + ".missing", false);
  EXPECT_FALSE(component.activate(message));
  EXPECT_EQ(message.rfind("Cannot Open Capture File \"" + file.str() + ".missing\": ", 0), 0u)
      << message;
  EXPECT_TRUE(component.lastDriverError().empty()) << component.lastDriverError();
}

TEST(CaptureComponent, FileReplaysToItsEndAtBothPaces) {
  std::vector<TestFrame> frames;
  for (uint32_t i = 0; i < 12; ++i)
    frames.push_back({1700000000, 20000 * i + 5, replyFrame(i, 42 + i)});  // 20 ms apart
  TempPath file("replay");
  writeCaptureFile(file.str(), frames);

  for (const bool recordedPace : {false, true}) {
    SCOPED_TRACE(recordedPace ? "recorded pace" : "full speed");
    const size_t descriptors = openDescriptorCount();
    Received got;
    std::atomic<int> terminated{0};
    std::thread::id terminatedOn;
    {
      CaptureComponent component;
      component.setOnDatagram(recorder(got));
      component.onTerminated = [&] {
        terminatedOn = std::this_thread::get_id();
        ++terminated;
      };
      component.selectFile(file.str(), recordedPace);
      std::string message;
      for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(component.activate(message)) << message;
        ASSERT_TRUE(waitUntil([&] { return terminated == round; }));
        EXPECT_TRUE(component.fileDone());
        EXPECT_FALSE(component.isActive());
      }
      // Without an owner to wake, the end ran on the capture thread.
      EXPECT_NE(terminatedOn, std::this_thread::get_id());
      EXPECT_FALSE(component.deactivate(message));
      EXPECT_EQ(message, "Snooping not active");
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
    ASSERT_EQ(got.frames.size(), 2 * frames.size());
    for (size_t i = 0; i < got.frames.size(); ++i) {
      const TestFrame& f = frames[i % frames.size()];
      EXPECT_EQ(got.frames[i], payloadOf(f.bytes)) << i;
      EXPECT_EQ(got.stamps[i], std::make_pair(uint32_t(f.seconds), uint32_t(f.microseconds))) << i;
    }
  }
}

TEST(CaptureComponent, FramesLongerThanAnIpv4PacketAreLeftOut) {
  const std::vector<TestFrame> frames = framesOfLengths({70000, 65535, 60});
  TempPath file("long-frames");
  writeCaptureFile(file.str(), frames);
  Received got;
  CaptureComponent component;
  component.setOnDatagram(recorder(got));
  component.selectFile(file.str(), false);
  std::string message;
  ASSERT_TRUE(component.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return component.fileDone(); }));
  ASSERT_EQ(got.frames.size(), 2u);
  EXPECT_EQ(got.frames[0], payloadOf(frames[1].bytes));
  EXPECT_EQ(got.frames[1], payloadOf(frames[2].bytes));
}

TEST(CaptureComponent, EndNotificationIsServedOnTheOwnerThread) {
  TempPath file("owner");
  writeCaptureFile(file.str(), framesOfLengths({60, 61, 62}));
  Received got;
  std::thread::id terminatedOn;
  CaptureComponent component;
  OwnerQueue owner(component);
  component.setOnDatagram(recorder(got));
  component.onTerminated = [&] { terminatedOn = std::this_thread::get_id(); };
  component.selectFile(file.str(), false);
  std::string message;
  ASSERT_TRUE(component.activate(message)) << message;

  // The capture thread posts its end and is done; until the owner runs it
  // the end has not happened.
  ASSERT_TRUE(waitUntil([&] { return owner.posts() == 1; }));
  EXPECT_TRUE(component.isActive());
  EXPECT_FALSE(component.fileDone());
  owner.runAll();
  EXPECT_FALSE(component.isActive());
  EXPECT_TRUE(component.fileDone());
  EXPECT_EQ(terminatedOn, std::this_thread::get_id());
  EXPECT_EQ(got.count(), 3u);

  // The finished file can be replayed.
  ASSERT_TRUE(component.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return owner.posts() == 2; }));
  owner.runAll();
  EXPECT_TRUE(component.fileDone());
  EXPECT_EQ(got.count(), 6u);
}

// A stop from the owner's side ends the capture there: nothing is posted.
TEST(CaptureComponent, DeactivateTakesTheEndItself) {
  TempPath file("deactivate");
  writeCaptureFile(file.str(), longGapFrames());
  Received got;
  std::thread::id terminatedOn;
  CaptureComponent component;
  OwnerQueue owner(component);
  component.setOnDatagram(recorder(got));
  component.onTerminated = [&] { terminatedOn = std::this_thread::get_id(); };
  component.selectFile(file.str(), true);
  std::string message;
  ASSERT_TRUE(component.activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));

  EXPECT_TRUE(component.deactivate(message));
  EXPECT_FALSE(component.isActive());
  EXPECT_EQ(owner.posts(), 0);
  EXPECT_EQ(terminatedOn, std::this_thread::get_id());
  EXPECT_FALSE(component.fileDone());
}

// An end posted but not run yet when the owner stops the capture is taken
// by the stop; the posted call, coming late, does nothing, also once the
// component is gone.
TEST(CaptureComponent, AnEndPostedBeforeAStopRunsOnce) {
  TempPath file("posted");
  writeCaptureFile(file.str(), framesOfLengths({60, 61}));
  Received got;
  std::atomic<int> terminated{0};
  auto component = std::make_unique<CaptureComponent>();
  OwnerQueue owner(*component);
  component->setOnDatagram(recorder(got));
  component->onTerminated = [&] { ++terminated; };
  component->selectFile(file.str(), false);
  std::string message;
  ASSERT_TRUE(component->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return owner.posts() == 1; }));
  EXPECT_TRUE(component->deactivate(message)) << message;
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(component->fileDone());
  owner.runAll();
  EXPECT_EQ(terminated, 1);

  ASSERT_TRUE(component->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return owner.posts() == 2; }));
  component.reset();
  EXPECT_EQ(terminated, 2);
  owner.runAll();
  EXPECT_EQ(terminated, 2);
}

TEST(CaptureComponent, DestroyingWhileCapturingStopsAndCloses) {
  TempPath file("destroy");
  writeCaptureFile(file.str(), longGapFrames());
  const size_t descriptors = openDescriptorCount();
  for (const bool withOwner : {false, true}) {
    Received got;
    std::atomic<int> terminated{0};
    auto component = std::make_unique<CaptureComponent>();
    component->setOnDatagram(recorder(got));
    if (withOwner) component->postToOwner = [](const std::function<void()>&) {};
    component->onTerminated = [&] { ++terminated; };
    component->selectFile(file.str(), true);
    std::string message;
    ASSERT_TRUE(component->activate(message)) << message;
    ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
    component.reset();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  }
}

TEST(CaptureComponent, AdapterCaptureSurvivesAFailedReceiveAndStopsWhenSilent) {
  ScriptedDriver driver;
  const std::vector<TestFrame> first = framesOfLengths({60, 61, 62});
  const std::vector<TestFrame> second = framesOfLengths({70, 71});
  TempPath firstFile("adapter0");
  TempPath secondFile("adapter1");
  writeCaptureFile(firstFile.str(), first);
  writeCaptureFile(secondFile.str(), second);
  driver.standIn("fake0", firstFile.str());
  driver.standIn("fake1", secondFile.str());
  driver.fail(CaptureStep::Receive);  // the first receive; the thread tries again

  Received got;
  std::atomic<int> terminated{0};
  auto component = std::make_unique<CaptureComponent>();
  EXPECT_EQ(component->adapterList(), (std::vector<std::string>{"fake0", "fake1"}));
  component->setOnDatagram(recorder(got));
  component->onTerminated = [&] { ++terminated; };
  std::string message;
  ASSERT_TRUE(component->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == first.size(); }));

  // Its frames are used up: the adapter is silent, and the capture runs on
  // until it is stopped.
  EXPECT_TRUE(component->isActive());
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(component->deactivate(message)) << message;
  EXPECT_FALSE(component->isActive());
  EXPECT_FALSE(component->fileDone());
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(openSessionCount(), 0);
  EXPECT_GE(driver.countOf(CaptureStep::Receive), 2);

  // Another adapter, then destroyed while it captures.
  component->selectAdapter(1);
  ASSERT_TRUE(component->activate(message)) << message;
  ASSERT_TRUE(waitUntil([&] { return got.count() == first.size() + second.size(); }));
  component.reset();
  EXPECT_EQ(terminated, 2);
  EXPECT_EQ(openSessionCount(), 0);

  std::vector<std::vector<uint8_t>> expected;
  expected.reserve(first.size() + second.size());
  for (const auto& f : first) expected.push_back(payloadOf(f.bytes));
  for (const auto& f : second) expected.push_back(payloadOf(f.bytes));
  EXPECT_EQ(got.frames, expected);
}

// A stop while frames stream in from an adapter: the handler sees none
// after it, and what it saw are the first frames, whole and in order.
TEST(CaptureComponent, StopWhileFramesFlowKeepsAnOrderedBeginning) {
  ScriptedDriver driver;
  constexpr size_t Total = 20000;
  const std::vector<TestFrame> frames = framesOfLengths(std::vector<size_t>(Total, 64));
  TempPath file("flowing");
  writeCaptureFile(file.str(), frames);
  driver.standIn("fake0", file.str());
  Received got;
  CaptureComponent component;
  auto record = recorder(got);
  // A handler slow enough that the stream lasts about a second.
  component.setOnDatagram([&](const CapturedDatagram& frame) {
    record(frame);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  std::string message;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t before = got.count();
    ASSERT_TRUE(component.activate(message)) << message;
    ASSERT_TRUE(waitUntil([&] { return got.count() >= before + 200; }));
    EXPECT_TRUE(component.deactivate(message)) << message;
    const size_t atStop = got.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(got.count(), atStop) << "a frame reached the handler after the stop";
    EXPECT_LT(atStop - before, Total) << "the stream ended before the stop";
    EXPECT_EQ(openSessionCount(), 0);
    std::lock_guard<std::mutex> guard(got.lock);
    for (size_t i = before; i < atStop; ++i)
      ASSERT_EQ(got.frames[i], payloadOf(frames[i - before].bytes)) << i;
  }
}

TEST(CaptureComponent, FailedOpenLeavesItIdle) {
  ScriptedDriver driver;
  TempPath file("failed-open");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  driver.standIn("fake0", file.str());
  Received got;
  CaptureComponent component;
  component.setOnDatagram(recorder(got));

  driver.fail(CaptureStep::SetBuffer);
  std::string message;
  EXPECT_FALSE(component.activate(message));
  EXPECT_EQ(message, "Not enough memory to allocate Driver buffer");
  EXPECT_EQ(component.lastDriverError(), "scripted failure");
  EXPECT_FALSE(component.isActive());
  EXPECT_EQ(openSessionCount(), 0);
  EXPECT_FALSE(component.deactivate(message));
  EXPECT_EQ(message, "Snooping not active");

  ASSERT_TRUE(component.activate(message)) << message;
  EXPECT_TRUE(component.lastDriverError().empty());
  ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
  EXPECT_TRUE(component.deactivate(message));
}

TEST(CaptureComponent, DamagedFileEndsWithItsReason) {
  const std::vector<TestFrame> frames = framesOfLengths({100, 101, 102});
  TempPath damaged("damaged");
  writeCaptureFile(damaged.str(), frames);
  std::filesystem::resize_file(damaged.path(), std::filesystem::file_size(damaged.path()) - 40);
  TempPath clean("clean");
  writeCaptureFile(clean.str(), frames);

  Received got;
  CaptureComponent component;
  OwnerQueue owner(component);
  component.setOnDatagram(recorder(got));
  std::string message;
  int expectedPosts = 0;
  for (const bool damagedFile : {true, false, true}) {
    SCOPED_TRACE(damagedFile ? "damaged" : "clean");
    component.selectFile(damagedFile ? damaged.str() : clean.str(), false);
    ASSERT_TRUE(component.activate(message)) << message;
    EXPECT_TRUE(component.fileError().empty());
    ASSERT_TRUE(waitUntil([&] { return owner.posts() == expectedPosts + 1; }));
    ++expectedPosts;
    owner.runAll();
    EXPECT_TRUE(component.fileDone());
    EXPECT_FALSE(component.isActive());
    if (damagedFile) {
      EXPECT_NE(component.fileError().find("truncated"), std::string::npos)
          << component.fileError();
    } else {
      EXPECT_EQ(component.fileError(), "");
    }
  }
  // Every frame before the damage arrived, each time.
  std::vector<std::vector<uint8_t>> expected;
  for (const size_t count : {2, 3, 2})
    for (size_t i = 0; i < count; ++i) expected.push_back(payloadOf(frames[i].bytes));
  EXPECT_EQ(got.frames, expected);
}

TEST(CaptureComponent, ThrowingHandlerStallsTheCapture) {
  TempPath file("stall");
  writeCaptureFile(file.str(), framesOfLengths({60, 61, 62, 63, 64}));
  const size_t descriptors = openDescriptorCount();
  std::atomic<int> calls{0};
  std::atomic<int> terminated{0};
  {
    CaptureComponent component;
    component.setOnDatagram([&](const CapturedDatagram&) {
      if (++calls == 2) throw std::runtime_error("handler failed");
    });
    component.onTerminated = [&] { ++terminated; };
    component.selectFile(file.str(), false);
    std::string message;
    ASSERT_TRUE(component.activate(message)) << message;
    ASSERT_TRUE(waitUntil([&] { return terminated == 1; }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(component.isActive());
    EXPECT_FALSE(component.fileDone());

    EXPECT_FALSE(component.activate(message));
    EXPECT_EQ(message, "Snooping already activated");
    EXPECT_FALSE(component.deactivate(message));
    EXPECT_EQ(message, "Snooping not active");
    EXPECT_EQ(calls, 2);
  }
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST(AdapterList, ComponentTakesTheList) {
  {
    setAdapterLister([](std::vector<AdapterInfo>& out) {
      out = {{"alpha", ""}, {"my card", ""}, {"lo", ""}};
      return true;
    });
    CaptureComponent component;
    EXPECT_EQ(component.adapterList(), (std::vector<std::string>{"alpha", "my card", "lo"}));
    std::string message;
    EXPECT_TRUE(component.refreshAdapterList(message));
  }
  {
    setAdapterLister([](std::vector<AdapterInfo>& out) { return out.clear(), true; });
    CaptureComponent component;
    std::string message;
    EXPECT_FALSE(component.refreshAdapterList(message));
    component.setOnDatagram([](const CapturedDatagram&) {});
    try {
      component.activate(message);
      ADD_FAILURE() << "no list index error";
    } catch (const AdapterIndexError& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
    EXPECT_FALSE(component.isActive());
  }
  setAdapterLister({});
}

}  // namespace
