// Opening, reading and stopping a capture session: through the scripted
// stand-in adapters, over capture files of every link type read, and
// through the capture helper where no capture right is needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "ScriptedDriver.h"
#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"

namespace {

struct Seen {
  std::vector<uint8_t> bytes;
  int64_t seconds;
  uint32_t microseconds;
};

struct Collector {
  std::vector<Seen> frames;
  void operator()(const CapturedFrame& f) {
    frames.push_back({{f.bytes.begin(), f.bytes.end()}, f.seconds, f.microseconds});
  }
};

CaptureSession openFile(const std::string& path, ReplayPace pace = ReplayPace::FullSpeed) {
  std::string message;
  auto session = CaptureSession::openFile(path, pace, message);
  if (!session) throw std::runtime_error(message);
  return std::move(*session);
}

// Reads until the session ends; the frames seen.
std::vector<Seen> readAll(CaptureSession& session) {
  Collector c;
  for (int turns = 0; session.end() == CaptureEnd::Running && turns < 100000; ++turns)
    session.receive(c);
  return c.frames;
}

const std::string HelperPath = VANTOREL_BINARY_DIR "/app/vantorel-capture";

TEST(CaptureSessionOpen, EveryFailedStepNamesItselfAndLeavesNothingOpen) {
  ScriptedDriver driver;
  TempPath file("open-steps");
  writeCaptureFile(file.str(), framesOfLengths({60}));
  driver.standIn("fake0", file.str());
  using S = CaptureStep;
  const std::vector<S> steps = {S::AllocateSession, S::StopDescriptor, S::Create,
                                S::SetPromiscuous,  S::SetBuffer,      S::Activate,
                                S::LinkType};
  struct Case {
    S step;
    bool promiscuous;
    std::string message;
  };
  const std::vector<Case> cases = {
      {S::AllocateSession, true, "Cannot allocate pcap object"},
      {S::StopDescriptor, true, "Cannot allocate Global Packet Object"},
      {S::Create, true, "Cannot Open Adapter \"fake0\""},
      {S::SetPromiscuous, true, "Cannot set Device Filter to Promiscuous mode"},
      {S::SetPromiscuous, false, "Cannot set Device Filter to Directed mode"},
      {S::SetBuffer, true, "Not enough memory to allocate Driver buffer"},
      {S::Activate, true, "Cannot Open Adapter \"fake0\""},
      {S::LinkType, true, "Cannot determine network type and speed"},
  };
  const size_t descriptors = openDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    driver.clearSteps();
    driver.fail(c.step);
    LiveOptions options;
    options.promiscuous = c.promiscuous;
    std::string message;
    std::string reason;
    EXPECT_FALSE(CaptureSession::openAdapter("fake0", options, message, reason));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(reason, "scripted failure");
    // The steps run in order and stop at the one that failed.
    const auto failed = std::find(steps.begin(), steps.end(), c.step);
    EXPECT_EQ(driver.steps(), std::vector<S>(steps.begin(), failed + 1));
    EXPECT_EQ(openSessionCount(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptors);

    // Nothing left behind stands in the way of opening the adapter again.
    driver.clearSteps();
    message = "untouched";
    auto session = CaptureSession::openAdapter("fake0", options, message, reason);
    ASSERT_TRUE(session) << message;
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(driver.steps(), steps);
    EXPECT_EQ(openSessionCount(), 1);
    session.reset();
    EXPECT_EQ(openSessionCount(), 0);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  }
}

TEST(CaptureSessionOpen, FailuresOfFilesAndInterfacesCarryTheirReason) {
  TempPath wifi("wifi");
  writeCaptureFile(wifi.str(), framesOfLengths({40}), DLT_IEEE802_11);
  TempPath text("text");
  std::ofstream(text.path()) << "not a capture file\n";
  TempPath missing("missing");

  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {missing.str(),
       "Cannot Open Capture File \"" + missing.str() + "\": No such file or directory"},
      {text.str(), "Cannot Open Capture File \"" + text.str() + "\": unknown file format"},
      {wifi.str(),
       "Cannot determine network type and speed: link type IEEE802_11 is not Ethernet, Linux "
       "cooked or raw IPv4"},
  };
  const size_t descriptors = openDescriptorCount();
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(CaptureSession::openFile(c.path, ReplayPace::FullSpeed, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(openDescriptorCount(), descriptors) << c.path;
    EXPECT_EQ(openSessionCount(), 0) << c.path;
  }

  std::string message;
  std::string reason;
  EXPECT_FALSE(CaptureSession::openAdapter("no-such-nic9", {}, message, reason));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic9\"");
  // libpcap's reason names the device; which reason depends on capture rights.
  EXPECT_EQ(reason.rfind("no-such-nic9: ", 0), 0u) << reason;
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST(CaptureSessionOpen, HelperFailuresComeBackWithTheirReason) {
  const size_t descriptors = openDescriptorCount();
  std::string message;
  std::string reason;
  // The helper runs, finds no such adapter (or no right), and says so.
  EXPECT_FALSE(CaptureSession::openThroughHelper(HelperPath, "no-such-nic8", message, reason));
  EXPECT_EQ(message, "Cannot Open Adapter \"no-such-nic8\"");
  EXPECT_EQ(reason.rfind("no-such-nic8: ", 0), 0u) << reason;
  // No helper at all.
  EXPECT_FALSE(
      CaptureSession::openThroughHelper("/nonexistent/vantorel-capture", "lo", message, reason));
  EXPECT_EQ(message, "Cannot Open Adapter \"lo\"");
  EXPECT_NE(reason.find("/nonexistent/vantorel-capture"), std::string::npos) << reason;
  EXPECT_TRUE(lacksCaptureRight(reason)) << reason;
  EXPECT_NE(
      captureRightsAdvice("/nonexistent/vantorel-capture").find("install the vantorel package"),
      std::string::npos);
  EXPECT_NE(captureRightsAdvice(HelperPath)
                .find("sudo setcap cap_net_raw=eip " +
                      std::filesystem::canonical(HelperPath).string() + "\n"),
            std::string::npos);
  EXPECT_EQ(openSessionCount(), 0);
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

// The helper tells the kernel's drop count on standard error whenever it
// grows; the session takes the last one, also when it comes as the helper
// ends.
TEST(CaptureSessionOpen, TheHelpersDropCountsComeThroughItsStandardError) {
  const TempPath capture("helper-stream");
  writeCaptureFile(capture.str(), {{1, 0, makeFrame("\\gamename\\giants")},
                                   {2, 0, makeFrame("\\gamename\\giants")}});
  const TempPath helper("fake-helper");
  {
    std::ofstream script(helper.path());
    script << "#!/bin/sh\n"
           << "/bin/cat '" << capture.str() << "'\n"
           << "echo 'vantorel-capture: kernel drops 3' >&2\n"
           << "echo 'vantorel-capture: kernel drops 12x' >&2\n"  // no count
           << "echo 'vantorel-capture: kernel drops 7' >&2\n";
  }
  std::filesystem::permissions(helper.path(), std::filesystem::perms::owner_all);
  std::string message, reason;
  auto session = CaptureSession::openThroughHelper(helper.str(), "eth0", message, reason);
  ASSERT_TRUE(session) << message << ": " << reason;
  Collector got;
  while (session->end() == CaptureEnd::Running) {
    if (session->receive(got) < 0 && session->end() == CaptureEnd::Running) session->pauseFor(10);
  }
  session->endHelper();
  EXPECT_EQ(got.frames.size(), 2u);
  EXPECT_EQ(session->kernelDrops(), 7u);
  // A file has no kernel to drop frames.
  EXPECT_EQ(openFile(capture.str()).kernelDrops(), 0u);
}

// A process that gives up its capabilities holds none afterwards, and
// can gain none: the bounding set goes too where the process may empty it
// (it needs CAP_SETPCAP; root has it), and stays as it was where not.
TEST(CaptureHelperRights, DroppingLeavesNoCapabilityAndNoWayToGainOne) {
  const auto before = capabilitiesOf("self");
  ASSERT_EQ(before.count("CapBnd"), 1u);
  const bool maySetBounds = before.at("CapEff") & (1ull << 8);  // CAP_SETPCAP
  int told[2], done[2];
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(told[0]);
    ::close(done[1]);
    std::string error;
    const char ok = dropAllCapabilities(error) ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(told[1], &ok, 1);
    char any;
    n = ::read(done[0], &any, 1);
    ::_exit(0);
  }
  ::close(told[1]);
  ::close(done[0]);
  char ok = 0;
  EXPECT_EQ(::read(told[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  const auto after = capabilitiesOf(std::to_string(child));
  ::close(done[1]);
  ::close(told[0]);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(after.size(), 6u);
  for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
    EXPECT_EQ(after.at(set), 0u) << set;
  EXPECT_EQ(after.at("CapBnd"), maySetBounds ? 0u : before.at("CapBnd"));
  EXPECT_EQ(after.at("NoNewPrivs"), 1u);
}

TEST(CaptureHelperCommandLine, TakesAnAdapterAndNothingElse) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"lo"}, {"-i"}, {"-i", "lo", "udp"}, {"-i", "lo", "-f", "tcp"}, {"--filter=tcp"}}) {
    std::string command = HelperPath;
    for (const std::string& a : args) command += " '" + a + "'";
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), HelperExitUsage) << command;
  }
  EXPECT_EQ(helperFilterExpression(), "ip and udp and (src port 8911)");

  // An adapter that does not open: what failed and libpcap's reason on
  // standard error, status 1.
  TempPath errors("helper-errors");
  const int status =
      std::system((HelperPath + " -i no-such-nic7 >/dev/null 2>" + errors.str()).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), HelperExitFailed);
  std::ifstream in(errors.path());
  std::string what, why;
  std::getline(in, what);
  std::getline(in, why);
  EXPECT_EQ(what, "vantorel-capture: Cannot Open Adapter \"no-such-nic7\"");
  EXPECT_EQ(why.rfind("vantorel-capture: no-such-nic7: ", 0), 0u) << why;
}

TEST(CaptureSessionReceive, FailedReceiveLeavesTheSessionUsable) {
  const std::vector<TestFrame> frames = framesOfLengths({60, 61, 62});
  ScriptedDriver driver;
  TempPath file("failed-receive");
  writeCaptureFile(file.str(), frames);
  driver.standIn("fake0", file.str());
  std::string message, reason;
  auto session = CaptureSession::openAdapter("fake0", {}, message, reason);
  ASSERT_TRUE(session) << message;

  Collector c;
  driver.fail(CaptureStep::Receive);
  EXPECT_EQ(session->receive(c), -1);
  EXPECT_EQ(session->lastError(), "scripted failure");
  EXPECT_EQ(session->end(), CaptureEnd::Running);
  EXPECT_TRUE(c.frames.empty());
  // The next receive loses nothing.
  EXPECT_EQ(session->receive(c), 3);
  ASSERT_EQ(c.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(c.frames[i].bytes, frames[i].bytes) << i;
}

TEST(CaptureSessionReceive, StopWakesAReceiveAtOnce) {
  // A silent stand-in adapter and a paced file whose next frame is an hour
  // away: a receive on either waits until the stop.
  ScriptedDriver driver;
  TempPath file("silent");
  std::vector<TestFrame> frames = framesOfLengths({60, 61});
  frames[1].seconds += 3600;
  writeCaptureFile(file.str(), frames);
  driver.standIn("fake0", file.str());
  for (const bool adapter : {true, false}) {
    SCOPED_TRACE(adapter ? "silent adapter" : "paced file");
    std::string message, reason;
    std::optional<CaptureSession> session =
        adapter ? CaptureSession::openAdapter("fake0", {}, message, reason)
                : CaptureSession::openFile(file.str(), ReplayPace::Recorded, message);
    ASSERT_TRUE(session) << message;
    Collector c;
    const size_t expected = adapter ? 2 : 1;
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      session->requestStop();
    });
    while (session->end() == CaptureEnd::Running) session->receive(c);
    const auto waited = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(session->end(), CaptureEnd::Stopped);
    EXPECT_LT(waited, std::chrono::seconds(5));  // a guard against a hang, not a measurement
    EXPECT_EQ(c.frames.size(), expected);
  }
}

TEST(CaptureSessionReceive, EveryFrameOfAFileArrivesInOrderWithItsStamp) {
  std::vector<size_t> lengths;
  for (size_t i = 0; i < 3000; ++i) lengths.push_back(14 + (i * 37) % 1500);
  const std::vector<TestFrame> frames = framesOfLengths(lengths);
  for (const bool pcapng : {false, true}) {
    SCOPED_TRACE(pcapng ? "pcapng" : "pcap");
    TempPath file("long");
    if (pcapng) {
      writePcapngFile(file.str(), frames);
    } else {
      writeCaptureFile(file.str(), frames);
    }
    CaptureSession session = openFile(file.str());
    const std::vector<Seen> seen = readAll(session);
    EXPECT_EQ(session.end(), CaptureEnd::EndOfFile);
    EXPECT_EQ(session.endText(), "");
    ASSERT_EQ(seen.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      ASSERT_EQ(seen[i].bytes, frames[i].bytes) << i;
      ASSERT_EQ(seen[i].seconds * 1000000 + seen[i].microseconds,
                frames[i].seconds * 1000000 + frames[i].microseconds)
          << i;
    }
  }
}

TEST(CaptureSessionReceive, RecordedPaceHoldsBackFramesNotDue) {
  std::vector<TestFrame> frames = framesOfLengths({60, 61, 62});
  frames[1].seconds = frames[0].seconds;
  frames[1].microseconds = frames[0].microseconds + 300000;  // 0.3 s later
  frames[2].seconds = frames[0].seconds + 1;
  frames[2].microseconds = frames[0].microseconds;
  TempPath file("paced");
  writeCaptureFile(file.str(), frames);

  CaptureSession paced = openFile(file.str(), ReplayPace::Recorded);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::chrono::steady_clock::duration> arrivals;
  auto note = [&](const CapturedFrame&) {
    arrivals.push_back(std::chrono::steady_clock::now() - start);
  };
  while (paced.end() == CaptureEnd::Running) paced.receive(note);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_LT(arrivals[0], std::chrono::milliseconds(200));
  EXPECT_GE(arrivals[1], std::chrono::milliseconds(300));
  EXPECT_GE(arrivals[2], std::chrono::milliseconds(1000));
}

TEST(CaptureSessionReceive, DamagedFileEndsWithItsReason) {
  TempPath file("truncated");
  writeCaptureFile(file.str(), framesOfLengths({100, 100}));
  std::filesystem::resize_file(file.path(), std::filesystem::file_size(file.path()) - 30);
  CaptureSession session = openFile(file.str());
  const std::vector<Seen> seen = readAll(session);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(session.end(), CaptureEnd::Error);
  EXPECT_NE(session.endText().find("truncated"), std::string::npos) << session.endText();
}

// Capture files written byte by byte: a file header, then records.
struct RawCapture {
  std::vector<uint8_t> bytes;

  static void put32(std::vector<uint8_t>& out, uint32_t value, bool swapped) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(value >> (swapped ? 24 - 8 * i : 8 * i)));
  }
  RawCapture(uint32_t magic, uint32_t snapLength, uint32_t linkType = 1, bool swapped = false,
             uint16_t minor = 4)
      : m_swapped(swapped) {
    put32(bytes, magic, swapped);
    put32(bytes, swapped ? (2u << 16 | minor) : (uint32_t{minor} << 16 | 2u), swapped);
    put32(bytes, 0, swapped);
    put32(bytes, 0, swapped);
    put32(bytes, snapLength, swapped);
    put32(bytes, linkType, swapped);
  }
  RawCapture& record(uint32_t seconds, uint32_t fraction, uint32_t captured, uint32_t wire,
                     size_t present) {
    put32(bytes, seconds, m_swapped);
    put32(bytes, fraction, m_swapped);
    put32(bytes, captured, m_swapped);
    put32(bytes, wire, m_swapped);
    const std::vector<uint8_t> frame = indexedBytes(static_cast<uint32_t>(bytes.size()), present);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return *this;
  }
  RawCapture& record(uint32_t seconds, uint32_t fraction, uint32_t length) {
    return record(seconds, fraction, length, length, length);
  }
  RawCapture& cut(size_t count) {
    bytes.resize(bytes.size() - count);
    return *this;
  }

 private:
  bool m_swapped;
};

// pcapng files written block by block, in either byte order.
struct RawPcapng {
  std::vector<uint8_t> bytes;
  bool swapped = false;

  void put16(std::vector<uint8_t>& out, uint16_t v) const {
    for (int i = 0; i < 2; ++i)
      out.push_back(static_cast<uint8_t>(v >> (swapped ? 8 - 8 * i : 8 * i)));
  }
  void put32(std::vector<uint8_t>& out, uint32_t v) const { RawCapture::put32(out, v, swapped); }
  // An option: code, length, value padded to 4 bytes.
  std::vector<uint8_t> option(uint16_t code, const std::vector<uint8_t>& value) const {
    std::vector<uint8_t> out;
    put16(out, code);
    put16(out, static_cast<uint16_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    out.resize(out.size() + (4 - value.size() % 4) % 4, 0);
    return out;
  }
  std::vector<uint8_t> comment(const std::string& text) const {
    return option(1, std::vector<uint8_t>(text.begin(), text.end()));
  }
  RawPcapng& block(uint32_t type, std::vector<uint8_t> body) {
    body.resize(body.size() + (4 - body.size() % 4) % 4, 0);
    const uint32_t length = static_cast<uint32_t>(12 + body.size());
    put32(bytes, type);
    put32(bytes, length);
    bytes.insert(bytes.end(), body.begin(), body.end());
    put32(bytes, length);
    return *this;
  }
  explicit RawPcapng(bool otherOrder = false, const std::vector<uint8_t>& options = {})
      : swapped(otherOrder) {
    section(options);
  }
  RawPcapng& section(const std::vector<uint8_t>& options = {}, uint16_t major = 1) {
    std::vector<uint8_t> body;
    put32(body, 0x1A2B3C4D);
    put16(body, major);
    put16(body, 0);
    put32(body, 0xFFFFFFFF);
    put32(body, 0xFFFFFFFF);
    body.insert(body.end(), options.begin(), options.end());
    return block(0x0A0D0D0A, body);
  }
  RawPcapng& interface(uint16_t link = 1, uint32_t snap = 0,
                       const std::vector<uint8_t>& options = {}) {
    std::vector<uint8_t> body;
    put16(body, link);
    put16(body, 0);
    put32(body, snap);
    body.insert(body.end(), options.begin(), options.end());
    return block(1, body);
  }
  RawPcapng& packet(uint32_t face, uint64_t stamp, uint32_t captured, uint32_t wire, size_t present,
                    const std::vector<uint8_t>& options = {}) {
    std::vector<uint8_t> body;
    put32(body, face);
    put32(body, static_cast<uint32_t>(stamp >> 32));
    put32(body, static_cast<uint32_t>(stamp));
    put32(body, captured);
    put32(body, wire);
    const std::vector<uint8_t> frame = indexedBytes(static_cast<uint32_t>(bytes.size()), present);
    body.insert(body.end(), frame.begin(), frame.end());
    body.resize(body.size() + (4 - body.size() % 4) % 4, 0);
    body.insert(body.end(), options.begin(), options.end());
    return block(6, body);
  }
  RawPcapng& packet(uint32_t face, uint64_t stamp, uint32_t length,
                    const std::vector<uint8_t>& options = {}) {
    return packet(face, stamp, length, length, length, options);
  }
  RawPcapng& cut(size_t count) {
    bytes.resize(bytes.size() - count);
    return *this;
  }
};

// libpcap's own reading of an Ethernet file, as the session hands it over:
// the frames that are whole, the error that ended the reading, the snapshot
// length.
struct LibpcapReading {
  std::vector<Seen> frames;
  std::string error;
  int snapLength = 0;
};

LibpcapReading readWithLibpcap(const std::string& path) {
  char err[PCAP_ERRBUF_SIZE] = "";
  pcap_t* p =
      pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_MICRO, err);
  if (!p) throw std::runtime_error(err);
  LibpcapReading reading;
  reading.snapLength = pcap_snapshot(p);
  pcap_pkthdr* h = nullptr;
  const u_char* data = nullptr;
  int status;
  while ((status = pcap_next_ex(p, &h, &data)) == 1)
    if (h->caplen >= h->len)
      reading.frames.push_back(
          {{data, data + h->caplen}, h->ts.tv_sec, static_cast<uint32_t>(h->ts.tv_usec)});
  if (status == PCAP_ERROR) reading.error = pcap_geterr(p);
  pcap_close(p);
  return reading;
}

// Whatever reads a file inside the session, its frames, their stamps and the
// way the file ends are libpcap's: for the usual files and for odd ones.
TEST(CaptureSessionReceive, FilesReadAsLibpcapReadsThem) {
  constexpr uint32_t Micro = 0xa1b2c3d4, Nano = 0xa1b23c4d;
  const RawCapture plain =
      RawCapture(Micro, 65535).record(1700000000, 5, 60).record(1700000001, 999999, 1514);
  auto resolution = [](uint8_t code) { return RawPcapng().option(9, {code}); };
  auto offset = [](uint64_t seconds, bool swapped = false) {
    std::vector<uint8_t> value;
    RawCapture::put32(value, static_cast<uint32_t>(swapped ? seconds >> 32 : seconds), swapped);
    RawCapture::put32(value, static_cast<uint32_t>(swapped ? seconds : seconds >> 32), swapped);
    return RawPcapng(swapped).option(14, value);
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const RawPcapng nano = RawPcapng().interface(1, 0, resolution(9));
  // Three interfaces: microseconds (no option), nanoseconds, 2^-20 s.
  RawPcapng several(false, RawPcapng().comment("written by a test"));
  several.interface(1, 0, RawPcapng().comment("eth0"))
      .interface(1, 0, join(resolution(9), RawPcapng().comment("eth1")))
      .packet(0, 1700000000000005, 60, RawPcapng().comment("first"))
      .interface(1, 0, resolution(0x80 | 20))
      .packet(1, 1700000001123456789, 61)
      .packet(2, uint64_t{1700000002} << 20 | 0xABCDE, 62)
      .packet(1, 1700000003999999999, 1514, RawPcapng().comment("last"));
  RawPcapng swapped(true);
  swapped.interface(1, 0, swapped.option(9, {9}))
      .packet(0, 1700000000123456789, 60)
      .packet(0, 5, 61);
  const std::vector<uint8_t> statistics(20, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ownReader;  // the session's own reader takes the file
  };
  const std::vector<Case> cases = {
      {"plain", plain.bytes, true},
      {"header only", RawCapture(Micro, 65535).bytes, true},
      {"record header cut", RawCapture(plain).record(1700000002, 0, 80).cut(80 + 9).bytes, true},
      {"frame cut", RawCapture(plain).record(1700000002, 0, 80).cut(30).bytes, true},
      {"longer than the snapshot length, then more",
       RawCapture(Micro, 100).record(1, 2, 60).record(3, 4, 150).record(5, 6, 70).bytes, true},
      {"beyond the largest snapshot length",
       RawCapture(Micro, 65535).record(1, 2, 60).record(3, 4, 300000, 300000, 10).bytes, true},
      {"snapshot length 0", RawCapture(Micro, 0).record(1, 2, 60).record(3, 4, 61).bytes, true},
      {"stamps past 2038 and a fraction past a second",
       RawCapture(Micro, 65535).record(0xF0000000u, 0xFFFFFFF0u, 60).record(7, 2000000, 61).bytes,
       true},
      {"cut by the snapshot length",
       RawCapture(Micro, 65535).record(1, 2, 60, 90, 60).record(3, 4, 61).bytes, true},
      {"nanosecond stamps",
       RawCapture(Nano, 65535).record(1700000000, 123456789, 60).record(1, 999, 61).bytes, false},
      {"other byte order",
       RawCapture(Micro, 65535, 1, true).record(1700000000, 5, 60).record(8, 9, 61).bytes, false},
      {"version 2.3", RawCapture(Micro, 65535, 1, false, 3).record(1, 2, 60).bytes, false},
      {"snapshot length past the largest, then a record past it",
       RawCapture(Micro, 0x7fffffff).record(1, 2, 60).record(3, 4, 300000, 300000, 10).bytes, true},
      {"snapshot length past the largest, other byte order",
       RawCapture(Micro, 0xffffffffu, 1, true).record(1, 2, 60).record(3, 4, 70000).bytes, false},
      {"pcapng", RawPcapng().interface().packet(0, 1700000000000005, 60).packet(0, 7, 1514).bytes,
       true},
      {"pcapng, header only", RawPcapng().interface().bytes, true},
      {"pcapng, nanosecond stamps",
       RawPcapng(nano).packet(0, 1700000000123456789, 60).packet(0, 999, 61).bytes, true},
      {"pcapng, interfaces, resolutions and comments", several.bytes, true},
      {"pcapng, other byte order", swapped.bytes, true},
      {"pcapng, time offset and resolutions of 1 s and 10 ms",
       RawPcapng()
           .interface(1, 0, join(resolution(0), offset(1000)))
           .interface(1, 0, resolution(2))
           .packet(0, 1700000000, 60)
           .packet(1, 170000000099, 61)
           .bytes,
       true},
      {"pcapng, other byte order with a time offset",
       RawPcapng(true).interface(1, 0, offset(86400, true)).packet(0, 1700000000000005, 60).bytes,
       true},
      {"pcapng, last block cut", RawPcapng(nano).packet(0, 1, 60).packet(0, 2, 70).cut(9).bytes,
       true},
      {"pcapng, last block header cut",
       RawPcapng(nano).packet(0, 1, 60).packet(0, 2, 70).cut(78).bytes, true},
      {"pcapng, other blocks skipped",
       RawPcapng()
           .block(0x0BADBEEF, {1, 2, 3})
           .interface()
           .block(5, statistics)
           .block(4, {0, 0, 0, 0})
           .packet(0, 1, 60)
           .block(0x80000001, std::vector<uint8_t>(1000, 7))
           .packet(0, 2, 61)
           .bytes,
       true},
      {"pcapng, cut by the snapshot length",
       RawPcapng().interface(1, 65535).packet(0, 1, 60, 90, 60).packet(0, 2, 61).bytes, true},
      {"pcapng, longer than the snapshot length",
       RawPcapng().interface(1, 100).packet(0, 1, 60).packet(0, 2, 150).packet(0, 3, 61).bytes,
       true},
      {"pcapng, frame longer than its block",
       RawPcapng().interface().packet(0, 1, 60).packet(0, 2, 200, 200, 20).bytes, true},
      {"pcapng, packet of an unknown interface",
       RawPcapng().interface().packet(0, 1, 60).packet(1, 2, 60).bytes, true},
      {"pcapng, interface of another snapshot length",
       RawPcapng().interface().packet(0, 1, 60).interface(1, 100).packet(1, 2, 60).bytes, true},
      {"pcapng, interface of another link type",
       RawPcapng().interface().packet(0, 1, 60).interface(113).packet(1, 2, 60).bytes, true},
      {"pcapng, a second section",
       RawPcapng().interface().packet(0, 1, 60).section().interface().packet(0, 2, 61).bytes, true},
      {"pcapng, a simple packet block",
       RawPcapng()
           .interface()
           .packet(0, 1, 60)
           .block(3, join({60, 0, 0, 0}, indexedBytes(0, 60)))
           .packet(0, 2, 61)
           .bytes,
       true},
      {"pcapng, trailer that does not match",
       RawPcapng().interface().packet(0, 1, 60).packet(0, 2, 61).cut(4).bytes, true},
      {"pcapng, two resolutions on one interface",
       RawPcapng().interface(1, 0, join(resolution(9), resolution(6))).packet(0, 1, 60).bytes,
       false},
      {"pcapng, packet before any interface", RawPcapng().packet(0, 1, 60).interface().bytes,
       false},
      {"pcapng, version 2", RawPcapng().cut(28).section({}, 2).interface().packet(0, 1, 60).bytes,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath file("raw");
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
    }
    char err[PCAP_ERRBUF_SIZE] = "";
    if (pcap_t* p = pcap_open_offline(file.str().c_str(), err)) {
      pcap_close(p);
    } else {
      // libpcap does not open it: neither does the session, for the same reason.
      std::string message;
      EXPECT_FALSE(CaptureSession::openFile(file.str(), ReplayPace::FullSpeed, message));
      EXPECT_EQ(message, "Cannot Open Capture File \"" + file.str() + "\": " + err);
      EXPECT_FALSE(c.ownReader);
      continue;
    }
    const LibpcapReading expected = readWithLibpcap(file.str());
    CaptureSession session = openFile(file.str());
    EXPECT_EQ(session.readsFileItself(), c.ownReader);
    EXPECT_EQ(session.linkType(), DLT_EN10MB);
    // libpcap reports a header's length past its largest as it is, but
    // reads no record longer than its largest.
    EXPECT_EQ(session.snapLength(), std::min(expected.snapLength, CaptureSnapLength));
    const std::vector<Seen> seen = readAll(session);
    EXPECT_EQ(session.end(), expected.error.empty() ? CaptureEnd::EndOfFile : CaptureEnd::Error);
    EXPECT_EQ(session.endText(), expected.error);
    ASSERT_EQ(seen.size(), expected.frames.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].bytes, expected.frames[i].bytes) << i;
      EXPECT_EQ(seen[i].seconds, expected.frames[i].seconds) << i;
      EXPECT_EQ(seen[i].microseconds, expected.frames[i].microseconds) << i;
    }
  }
}

// A header's snapshot length sizes no buffer: a 24-byte file that claims
// 2 GB frames costs no more than any other, whoever reads it (the session's
// own reader, libpcap for the other byte order, standard input), and the
// buffers grow only for a record that needs it.
TEST(CaptureSessionOpen, HeaderSnapshotLengthSizesNoBuffer) {
  constexpr uint32_t Micro = 0xa1b2c3d4;
  constexpr size_t Small = 256 * 1024;
  const std::string clamped = " taken as 262144, the longest frame libpcap reads";
  struct Case {
    const char* name;
    RawCapture file;
    bool standardInput;
    std::string notice;  // after the path
  };
  const std::vector<Case> cases = {
      {"2 GB", RawCapture(Micro, 0x7fffffff), false, "snapshot length 2147483647" + clamped},
      {"2 GB, other byte order", RawCapture(Micro, 0x7fffffff, 1, true), false,
       "snapshot length 2147483647" + clamped},
      {"2 GB on standard input", RawCapture(Micro, 0x7fffffff), true,
       "snapshot length 2147483647" + clamped},
      {"4 GB", RawCapture(Micro, 0xffffffffu), false, ""},
      {"0", RawCapture(Micro, 0), false, ""},
      {"2 GB, cooked", RawCapture(Micro, 0x7fffffff, DLT_LINUX_SLL), false,
       "snapshot length 2147483647" + clamped},
      {"262145, cooked, other byte order", RawCapture(Micro, 262145, DLT_LINUX_SLL, true), false,
       "snapshot length 262145" + clamped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath file("snap");
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.file.bytes.data()),
                static_cast<std::streamsize>(c.file.bytes.size()));
    }
    const int savedInput = ::dup(0);
    if (c.standardInput) {
      const int fd = ::open(file.str().c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      ::dup2(fd, 0);
      ::close(fd);
    }
    const std::string path = c.standardInput ? "-" : file.str();
    std::string message;
    std::optional<CaptureSession> session =
        CaptureSession::openFile(path, ReplayPace::FullSpeed, message);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ASSERT_TRUE(session) << message;
    EXPECT_LT(session->bufferBytes(), Small);
    EXPECT_EQ(session->snapLength(), CaptureSnapLength);
    EXPECT_EQ(session->notice(),
              c.notice.empty() ? "" : "Capture file \"" + path + "\": " + c.notice);
    EXPECT_TRUE(readAll(*session).empty());
    EXPECT_EQ(session->end(), CaptureEnd::EndOfFile);
    EXPECT_LT(session->bufferBytes(), Small);

    // A record that needs the room gets it, and arrives whole.
    RawCapture withRecord = c.file;
    withRecord.record(1, 2, 200000).record(3, 4, 60);
    {
      std::ofstream out(file.str(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(withRecord.bytes.data()),
                static_cast<std::streamsize>(withRecord.bytes.size()));
    }
    CaptureSession grown = openFile(file.str());
    const std::vector<Seen> seen = readAll(grown);
    EXPECT_EQ(grown.end(), CaptureEnd::EndOfFile) << grown.endText();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bytes.size(), 200000u);
  }
}

// The frames of the reply as each link type holds them give the one
// datagram, with its frame's stamp; a frame cut by a snapshot length gives
// none. Read as frames, they arrive as captured.
TEST(CaptureSessionReceive, EveryLinkTypeGivesTheReplysDatagram) {
  const std::vector<uint8_t> ethernet =
      makeFrame("\\gamename\\giants\\hostport\\19711", {10, 1, 2, 3});
  const std::vector<uint8_t> ip(ethernet.begin() + 14, ethernet.end());
  const std::vector<uint8_t> mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

  std::vector<uint8_t> cooked = {0, 0, 0, 1, 0, 6};  // to us, Ethernet, 6-byte address
  cooked.insert(cooked.end(), mac.begin(), mac.end());
  cooked.insert(cooked.end(), {0, 0, 0x08, 0x00});
  cooked.insert(cooked.end(), ip.begin(), ip.end());

  std::vector<uint8_t> cooked2 = {0x08, 0x00, 0, 0, 0, 0, 0, 2, 0, 1, 0, 6};
  cooked2.insert(cooked2.end(), mac.begin(), mac.end());
  cooked2.insert(cooked2.end(), {0, 0});
  cooked2.insert(cooked2.end(), ip.begin(), ip.end());

  struct Case {
    const char* name;
    int linkType;
    std::vector<uint8_t> frame;
  };
  const std::vector<Case> cases = {
      {"Ethernet", DLT_EN10MB, ethernet},
      {"Linux cooked v1", DLT_LINUX_SLL, cooked},
      {"Linux cooked v2", DLT_LINUX_SLL2, cooked2},
      {"raw IP", DLT_RAW, ip},
      {"raw IPv4", DLT_IPV4, ip},
  };
  struct Got {
    uint32_t address;
    uint16_t port;
    std::string payload;
    FrameStamp time;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath file("link");
    // The frame whole, then cut by a snapshot length: only the whole one
    // arrives. The cut one would read as host port 1971.
    TestFrame cut{1700000001, 0, std::vector<uint8_t>(c.frame.begin(), c.frame.end() - 1),
                  static_cast<uint32_t>(c.frame.size())};
    writeCaptureFile(file.str(), {{1700000000, 5, c.frame}, cut, {1700000002, 6, c.frame}},
                     c.linkType);
    CaptureSession session = openFile(file.str());
    EXPECT_EQ(session.linkType(), c.linkType);
    std::vector<Got> got;
    auto keep = [&](const CapturedDatagram& d) {
      got.push_back({d.address, d.port, std::string(d.payload), d.time});
    };
    while (session.end() == CaptureEnd::Running) session.receiveDatagrams(keep);
    ASSERT_EQ(got.size(), 2u);
    for (const Got& g : got) {
      EXPECT_EQ(dottedAddress(g.address), "10.1.2.3");
      EXPECT_EQ(g.port, 8911);
      EXPECT_EQ(g.payload, "\\gamename\\giants\\hostport\\19711");
    }
    EXPECT_EQ(got[0].time, (FrameStamp{1700000000, 5}));
    EXPECT_EQ(got[1].time, (FrameStamp{1700000002, 6}));
    EXPECT_EQ(session.framesRead(), 2u);
    EXPECT_EQ(session.lastFrameStamp(), (FrameStamp{1700000002, 6}));

    CaptureSession asFrames = openFile(file.str());
    const std::vector<Seen> seen = readAll(asFrames);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bytes, c.frame);
  }
}

TEST(CaptureSessionReceive, MovedSessionKeepsReading) {
  const std::vector<TestFrame> frames = framesOfLengths({60, 61, 62});
  TempPath file("moved");
  writeCaptureFile(file.str(), frames);
  CaptureSession first = openFile(file.str());
  CaptureSession second = std::move(first);
  std::vector<CaptureSession> held;
  held.push_back(std::move(second));
  EXPECT_EQ(readAll(held[0]).size(), 3u);
  EXPECT_EQ(openSessionCount(), 1);
  held.clear();
  EXPECT_EQ(openSessionCount(), 0);
}

TEST(AdapterList, HoldsEthernetInterfacesInLibpcapOrderThenAny) {
  std::vector<AdapterInfo> list = listCaptureAdapters();
  EXPECT_TRUE(
      std::any_of(list.begin(), list.end(), [](const AdapterInfo& a) { return a.name == "lo"; }));
  pcap_if_t* all = nullptr;
  char err[PCAP_ERRBUF_SIZE];
  ASSERT_EQ(pcap_findalldevs(&all, err), 0) << err;
  std::vector<std::string> order;
  uint32_t loFlags = 0;
  for (pcap_if_t* d = all; d; d = d->next) {
    order.push_back(d->name);
    if (std::string(d->name) == "lo") loFlags = d->flags;
  }
  pcap_freealldevs(all);
  // "any" comes last, where libpcap has it, and only there.
  if (std::find(order.begin(), order.end(), AnyAdapter) != order.end()) {
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().name, AnyAdapter);
    EXPECT_TRUE(adapterPresent(AnyAdapter));
    list.pop_back();
  }
  size_t last = 0;
  for (const AdapterInfo& adapter : list) {
    if (adapter.name == "lo") {
      EXPECT_EQ(adapter.flags, loFlags);
      EXPECT_TRUE(adapter.flags & PCAP_IF_LOOPBACK);
    }
    for (const char* pseudo : {"any", "nflog", "nfqueue", "dbus-system", "dbus-session"})
      EXPECT_NE(adapter.name, pseudo);
    const auto at = std::find(order.begin(), order.end(), adapter.name);
    ASSERT_NE(at, order.end()) << adapter.name << " is not a libpcap device";
    EXPECT_GE(static_cast<size_t>(at - order.begin()), last) << adapter.name << " out of order";
    last = static_cast<size_t>(at - order.begin());
  }
}

}  // namespace
