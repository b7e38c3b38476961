// Opening, reading and closing a capture handle: through a scripted driver
// whose adapters are capture files made here, and over capture files
// themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "ScriptedDriver.h"
#include "capture/Pcap.h"

namespace {

struct Seen {
  CaptureHeader Header;
  size_t Offset;  // of the record in the receive buffer
  std::vector<uint8_t> Bytes;
};

struct Collector {
  explicit Collector(const CaptureHandle* handle) : Handle(handle) {}
  const CaptureHandle* Handle;
  std::vector<Seen> Records;
};

void Collect(void* user, const CaptureHeader& header, const uint8_t* data) {
  Collector& c = *static_cast<Collector*>(user);
  const size_t offset =
      static_cast<size_t>(data - c.Handle->Buffer.get()) - size_t{header.HeaderLength};
  c.Records.push_back({header, offset, std::vector<uint8_t>(data, data + header.CapturedLength)});
}

std::unique_ptr<CaptureHandle> openFile(const std::string& path, bool recordedPace = false) {
  std::string message;
  auto handle = captureOpenFile(path, recordedPace, message);
  EXPECT_TRUE(handle) << message;
  return handle;
}

// Opens the scripted driver's adapter "fake0", which delivers the frames,
// then stays silent; a receive on it waits 20 ms at most.
std::unique_ptr<CaptureHandle> openStandIn(ScriptedDriver& driver, const TempPath& file,
                                           const std::vector<TestFrame>& frames) {
  writeCaptureFile(file.str(), frames);
  driver.standIn("fake0", file.str());
  std::string message;
  auto handle = captureOpen("fake0", true, message);
  EXPECT_TRUE(handle) << message;
  if (handle) PacketSetReadTimeout(handle->Adapter.get(), 20);
  return handle;
}

TEST(CaptureRead, WalksPaddedRecordsInOrder) {
  const std::vector<size_t> lengths = {61, 62, 63, 64, 65, 1, 1514};
  const std::vector<TestFrame> frames = framesOfLengths(lengths);
  ScriptedDriver driver;
  TempPath file("padding");
  auto handle = openStandIn(driver, file, frames);
  ASSERT_TRUE(handle);

  Collector c(handle.get());
  ASSERT_EQ(captureRead(handle.get(), 0, Collect, &c), static_cast<int32_t>(lengths.size()));
  ASSERT_EQ(c.Records.size(), lengths.size());
  size_t expectedOffset = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const Seen& r = c.Records[i];
    EXPECT_EQ(r.Offset, expectedOffset) << i;
    EXPECT_EQ(r.Offset % 4, 0u) << i;
    EXPECT_EQ(r.Header.CapturedLength, lengths[i]);
    EXPECT_EQ(r.Header.OriginalLength, lengths[i]);
    EXPECT_EQ(r.Header.Seconds, static_cast<uint32_t>(frames[i].Seconds));
    EXPECT_EQ(r.Header.Microseconds, static_cast<uint32_t>(frames[i].Microseconds));
    EXPECT_EQ(r.Bytes, frames[i].Bytes) << i;
    expectedOffset = bpfWordAlign(r.Offset + r.Header.HeaderLength + r.Header.CapturedLength);
  }
  // The header in the buffer is little-endian and packed.
  const uint8_t* first = handle->Buffer.get();
  EXPECT_EQ(first[8] | first[9] << 8, 61);
  EXPECT_EQ(first[16] | first[17] << 8, c.Records[0].Header.HeaderLength);

  // Then the adapter is silent: a receive times out empty, again and again,
  // and the callback is not called.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(captureRead(handle.get(), 0, Collect, &c), 0);
    EXPECT_EQ(handle->BytesLeft, 0);
  }
  EXPECT_EQ(c.Records.size(), lengths.size());
  EXPECT_FALSE(captureAtEnd(handle.get()));
  captureClose(handle);
}

TEST(CaptureRead, LimitHandsOverRecordsKeptBack) {
  // Two of these fit one receive buffer; the third waits in the driver.
  const std::vector<TestFrame> frames = framesOfLengths({100000, 100001, 100002});
  ScriptedDriver driver;
  TempPath file("limit");
  auto handle = openStandIn(driver, file, frames);
  ASSERT_TRUE(handle);
  auto receives = [&] { return driver.callsOf(PacketFault::ReceivePacket); };

  Collector c(handle.get());
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  EXPECT_EQ(receives(), 1);
  EXPECT_GT(handle->BytesLeft, 0);
  // The second record comes from the same receive, further into the buffer;
  // the driver is not asked.
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  EXPECT_EQ(receives(), 1);
  EXPECT_EQ(handle->BytesLeft, 0);
  // Only now the driver is asked again, and its kept frame starts the buffer.
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  EXPECT_EQ(receives(), 2);
  ASSERT_EQ(c.Records.size(), 3u);
  EXPECT_EQ(c.Records[0].Offset, 0u);
  EXPECT_EQ(c.Records[1].Offset, bpfWordAlign(BpfHeaderLength + 100000));
  EXPECT_EQ(c.Records[2].Offset, 0u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(c.Records[i].Bytes, frames[i].Bytes) << i;
  EXPECT_EQ(captureRead(handle.get(), 1, Collect, &c), 0);
  EXPECT_EQ(receives(), 3);
  captureClose(handle);

  // A larger limit takes that many at a time.
  auto again = openFile(file.str());
  Collector d(again.get());
  EXPECT_EQ(captureRead(again.get(), 5, Collect, &d), 2);
  EXPECT_EQ(captureRead(again.get(), 5, Collect, &d), 1);
  EXPECT_EQ(d.Records.size(), 3u);
}

TEST(CaptureRead, FailedReceiveLeavesHandleUsable) {
  const std::vector<TestFrame> frames = framesOfLengths({60, 61, 62});
  ScriptedDriver driver;
  TempPath file("failed-receive");
  auto handle = openStandIn(driver, file, frames);
  ASSERT_TRUE(handle);

  Collector c(handle.get());
  driver.fail(PacketFault::ReceivePacket);
  EXPECT_EQ(captureRead(handle.get(), 0, Collect, &c), -1);
  EXPECT_STREQ(handle->ErrorText.data(), "Read Error: PacketRecievePacket failed");
  EXPECT_EQ(captureDriverError(), "scripted failure");
  EXPECT_TRUE(c.Records.empty());
  EXPECT_EQ(handle->BytesLeft, 0);

  // The next call receives again and loses nothing; with a limit, records
  // kept back are handed over even while the driver would fail.
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  driver.fail(PacketFault::ReceivePacket);
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  ASSERT_EQ(captureRead(handle.get(), 1, Collect, &c), 1);
  EXPECT_EQ(captureRead(handle.get(), 1, Collect, &c), -1);
  EXPECT_EQ(captureRead(handle.get(), 1, Collect, &c), 0);
  ASSERT_EQ(c.Records.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(c.Records[i].Bytes, frames[i].Bytes) << i;
}

TEST(CaptureRead, EveryFrameOfALongFileArrivesInOrder) {
  std::vector<size_t> lengths;
  for (size_t i = 0; i < 3000; ++i) lengths.push_back(14 + (i * 37) % 1500);
  const std::vector<TestFrame> frames = framesOfLengths(lengths);
  TempPath file("long");
  writeCaptureFile(file.str(), frames);
  auto handle = openFile(file.str());
  ASSERT_TRUE(handle);

  Collector c(handle.get());
  int receives = 0;
  while (!captureAtEnd(handle.get()) && receives < 1000) {
    ASSERT_GE(captureRead(handle.get(), 0, Collect, &c), 0);
    ++receives;
  }
  EXPECT_GT(receives, 2);
  ASSERT_EQ(c.Records.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(c.Records[i].Bytes, frames[i].Bytes) << i;
}

TEST(CaptureRead, PcapngFileReadsLikePcap) {
  const std::vector<TestFrame> frames = framesOfLengths({60, 333, 1514, 42});
  TempPath file("pcapng");
  writePcapngFile(file.str(), frames);
  auto handle = openFile(file.str());
  ASSERT_TRUE(handle);
  Collector c(handle.get());
  while (!captureAtEnd(handle.get())) ASSERT_GE(captureRead(handle.get(), 0, Collect, &c), 0);
  ASSERT_EQ(c.Records.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(c.Records[i].Bytes, frames[i].Bytes) << i;
    EXPECT_EQ(c.Records[i].Header.Seconds, static_cast<uint32_t>(frames[i].Seconds)) << i;
    EXPECT_EQ(c.Records[i].Header.Microseconds, static_cast<uint32_t>(frames[i].Microseconds)) << i;
  }
}

TEST(CaptureRead, FrameLargerThanTheBufferIsCutToIt) {
  const std::vector<TestFrame> frames = framesOfLengths({260000, 70});
  TempPath file("oversize");
  writeCaptureFile(file.str(), frames);
  auto handle = openFile(file.str());
  ASSERT_TRUE(handle);

  Collector c(handle.get());
  ASSERT_EQ(captureRead(handle.get(), 0, Collect, &c), 1);
  ASSERT_EQ(captureRead(handle.get(), 0, Collect, &c), 1);
  ASSERT_EQ(c.Records.size(), 2u);
  const size_t room = CaptureBufferSize - BpfHeaderLength;
  EXPECT_EQ(c.Records[0].Header.CapturedLength, room);
  EXPECT_EQ(c.Records[0].Header.OriginalLength, 260000u);
  EXPECT_TRUE(
      std::equal(c.Records[0].Bytes.begin(), c.Records[0].Bytes.end(), frames[0].Bytes.begin()));
  EXPECT_EQ(c.Records[1].Bytes, frames[1].Bytes);
}

TEST(CaptureRead, RecordedPaceHoldsBackFramesNotDue) {
  // At the recorded pace the second frame is due ten seconds after the
  // first; a 50 ms receive in between times out empty.
  std::vector<TestFrame> frames = framesOfLengths({60, 61});
  frames[1].Seconds = frames[0].Seconds + 10;
  TempPath file("gap");
  writeCaptureFile(file.str(), frames);

  auto paced = openFile(file.str(), true);
  ASSERT_TRUE(paced);
  ASSERT_TRUE(PacketSetReadTimeout(paced->Adapter.get(), 50));
  Collector c(paced.get());
  EXPECT_EQ(captureRead(paced.get(), 0, Collect, &c), 1);
  EXPECT_EQ(captureRead(paced.get(), 0, Collect, &c), 0);
  EXPECT_EQ(c.Records.size(), 1u);
  EXPECT_FALSE(captureAtEnd(paced.get()));

  auto fast = openFile(file.str(), false);
  ASSERT_TRUE(fast);
  Collector d(fast.get());
  EXPECT_EQ(captureRead(fast.get(), 0, Collect, &d), 2);
}

TEST(CaptureRead, DamagedFileFailsAReceiveThenEnds) {
  TempPath file("truncated");
  writeCaptureFile(file.str(), framesOfLengths({100, 100}));
  std::filesystem::resize_file(file.path(), std::filesystem::file_size(file.path()) - 30);
  auto handle = openFile(file.str());
  ASSERT_TRUE(handle);

  Collector c(handle.get());
  EXPECT_EQ(captureRead(handle.get(), 0, Collect, &c), 1);
  EXPECT_EQ(captureRead(handle.get(), 0, Collect, &c), -1);
  EXPECT_STREQ(handle->ErrorText.data(), "Read Error: PacketRecievePacket failed");
  EXPECT_NE(captureDriverError().find("truncated"), std::string::npos) << captureDriverError();
  // The damaged file ends there; the handle still reads.
  EXPECT_EQ(captureRead(handle.get(), 0, Collect, &c), 0);
  EXPECT_TRUE(captureAtEnd(handle.get()));
  EXPECT_EQ(c.Records.size(), 1u);
}

TEST(CaptureOpen, EveryFailedStepNamesItselfAndLeavesNothingOpen) {
  ScriptedDriver driver;
  TempPath file("open-steps");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  driver.standIn("fake0", file.str());
  using F = PacketFault;
  const std::vector<F> steps = {F::AllocateHandle, F::OpenAdapter,    F::SetHwFilter, F::GetNetType,
                                F::AllocateBuffer, F::AllocatePacket, F::SetBuff};
  struct Case {
    F Fault;
    bool Promiscuous;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {F::AllocateHandle, true, "Cannot allocate pcap object"},
      {F::OpenAdapter, true, "Cannot Open Adapter \"fake0\""},
      {F::SetHwFilter, true, "Cannot set Device Filter to Promiscuous mode"},
      {F::SetHwFilter, false, "Cannot set Device Filter to Directed mode"},
      {F::GetNetType, true, "Cannot determine network type and speed"},
      {F::AllocateBuffer, true, "Cannot allocate Link Header space"},
      {F::AllocatePacket, true, "Cannot allocate Global Packet Object"},
      {F::SetBuff, true, "Not enough memory to allocate Driver buffer"},
  };
  const size_t descriptors = openDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    driver.clearCalls();
    driver.fail(c.Fault);
    std::string message;
    EXPECT_FALSE(captureOpen("fake0", c.Promiscuous, message));
    EXPECT_EQ(message, c.Message);
    // The steps run in order and stop at the one that failed.
    const auto failed = std::find(steps.begin(), steps.end(), c.Fault);
    EXPECT_EQ(driver.Calls(), std::vector<F>(steps.begin(), failed + 1));
    EXPECT_EQ(PacketOpenAdapterCount(), 0);
    EXPECT_EQ(PacketAllocatedPacketCount(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptors);

    // Nothing left behind stands in the way of opening the adapter again.
    driver.clearCalls();
    message = "untouched";
    auto handle = captureOpen("fake0", c.Promiscuous, message);
    ASSERT_TRUE(handle) << message;
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(driver.Calls(), steps);
    EXPECT_EQ(PacketOpenAdapterCount(), 1);
    EXPECT_EQ(PacketAllocatedPacketCount(), 1);
    captureClose(handle);
    EXPECT_EQ(PacketOpenAdapterCount(), 0);
    EXPECT_EQ(PacketAllocatedPacketCount(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  }
}

TEST(CaptureOpen, FailuresOfFilesAndInterfacesCarryTheirReason) {
  TempPath sll("sll");
  writeCaptureFile(sll.str(), framesOfLengths({40}), DLT_LINUX_SLL);
  TempPath text("text");
  std::ofstream(text.path()) << "not a capture file\n";
  TempPath missing("missing");

  struct Case {
    std::string Path;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {missing.str(),
       "Cannot Open Capture File \"" + missing.str() + "\": No such file or directory"},
      {text.str(), "Cannot Open Capture File \"" + text.str() + "\": unknown file format"},
      {sll.str(),
       "Cannot determine network type and speed: link type LINUX_SLL is not "
       "Ethernet (EN10MB)"},
  };
  const size_t descriptors = openDescriptorCount();
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(captureOpenFile(c.Path, false, message));
    EXPECT_EQ(message, c.Message);
    EXPECT_EQ(openDescriptorCount(), descriptors) << c.Path;
    EXPECT_EQ(PacketOpenAdapterCount(), 0) << c.Path;
  }

  std::string message;
  EXPECT_FALSE(captureOpen("no-such-nic9", true, message));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic9\"");
  // libpcap's reason names the device; which reason depends on capture rights.
  EXPECT_EQ(captureDriverError().rfind("no-such-nic9: ", 0), 0u) << captureDriverError();
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST(CaptureOpen, SuccessLeavesMessageAloneAndCloseReleases) {
  TempPath file("close");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  const size_t descriptors = openDescriptorCount();
  std::string message = "untouched";
  auto handle = captureOpenFile(file.str(), false, message);
  ASSERT_TRUE(handle);
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(handle->BufferSize, 256000);
  EXPECT_EQ(handle->BytesLeft, 0);
  EXPECT_GT(openDescriptorCount(), descriptors);

  captureClose(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(openDescriptorCount(), descriptors);
  captureClose(handle);  // nothing to close: left alone
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(captureRead(nullptr, 0, Collect, nullptr), -1);
}

}  // namespace
