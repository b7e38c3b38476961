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
#include "SessionReading.h"
#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"

namespace {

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
