// vantorel-capture: captures on one adapter with a fixed kernel filter (the
// replies of game servers only) and writes the frames to standard output as
// a pcap stream. It is the only program that holds the capture right; it
// takes nothing from its caller but the adapter's name, and gives up the
// right (and every other capability) once the adapter is open.
//
//   vantorel-capture -i NAME
//
// It stops on SIGTERM, SIGINT, SIGHUP (unless started with it ignored) and
// SIGPIPE and when its standard output closes. What it says on standard
// error and its exit statuses are the protocol of capture/HelperProtocol.h.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture/CaptureHelper.h"
#include "capture/CaptureSession.h"
#include "capture/HelperProtocol.h"

namespace {

CaptureSession* runningSession = nullptr;

void onSignal(int) {
  // requestStop only stores a flag and writes to an eventfd.
  if (runningSession) runningSession->requestStop();
}

void report(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "%s\n", helperLine(what).c_str());
  if (!why.empty()) std::fprintf(stderr, "%s\n", helperLine(why).c_str());
}

struct Writer {
  bool failed = false;
  void operator()(const CapturedFrame& frame) {
    if (failed) return;
    const uint32_t header[4] = {static_cast<uint32_t>(frame.seconds), frame.microseconds,
                                static_cast<uint32_t>(frame.bytes.size()), frame.wireLength};
    if (std::fwrite(header, sizeof header, 1, stdout) != 1 ||
        std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stdout) != frame.bytes.size())
      failed = true;
  }
};

bool writeStreamHeader(int linkType, int snapLength) {
  // The classic pcap header in this machine's byte order, microseconds.
  const uint32_t magic = 0xA1B2C3D4;
  const uint16_t version[2] = {2, 4};
  const int32_t zone = 0;
  const uint32_t rest[3] = {0, static_cast<uint32_t>(snapLength), static_cast<uint32_t>(linkType)};
  return std::fwrite(&magic, 4, 1, stdout) == 1 && std::fwrite(version, 4, 1, stdout) == 1 &&
         std::fwrite(&zone, 4, 1, stdout) == 1 && std::fwrite(rest, 12, 1, stdout) == 1 &&
         std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  if (argc == 3 && std::strcmp(argv[1], "-i") == 0) {
    name = argv[2];
  } else if (argc == 2 && std::strncmp(argv[1], "-i", 2) == 0 && argv[1][2] != '\0') {
    name = argv[1] + 2;
  } else {
    std::fprintf(stderr, "usage: vantorel-capture -i ADAPTER\n");
    return HelperExitUsage;
  }

  LiveOptions options;
  options.promiscuous = true;
  options.filter = helperFilterExpression();
  options.rawFrames = true;
  std::string message;
  std::string reason;
  std::optional<CaptureSession> session =
      CaptureSession::openAdapter(name, options, message, reason);
  if (!session) {
    report(message, reason);
    return HelperExitFailed;
  }

  // The right was needed to open the adapter only: it goes, with every
  // other capability, before the first frame is read.
  std::string dropError;
  if (!dropAllCapabilities(dropError)) {
    report("Cannot give up the capture right", dropError);
    return HelperExitFailed;
  }

  runningSession = &*session;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
    // A SIGHUP ignored by the caller (a run under nohup) stays ignored, as
    // it does in the program that started this helper.
    struct sigaction before {};
    if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  static char buffer[1 << 20];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  // A pipe as large as an unprivileged process may have (1 MB unless the
  // system says otherwise) holds frames while the reader is busy, so that
  // the kernel's buffer need not; on a file or a terminal this fails.
  ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
  if (!writeStreamHeader(session->linkType(), session->snapLength())) return HelperExitStopped;
  session->watchDescriptor(STDOUT_FILENO);

  // The kernel's drop count goes to standard error whenever it grows (the
  // program shows it with -v): "vantorel-capture: kernel drops N".
  uint64_t dropsTold = 0;
  const auto tellDrops = [&] {
    const uint64_t drops = session->kernelDrops();
    if (drops == dropsTold) return;
    dropsTold = drops;
    std::fprintf(stderr, "%s\n", helperDropsLine(drops).c_str());
  };
  Writer writer;
  while (session->end() == CaptureEnd::Running) {
    const int n = session->receive(writer);
    if (n > 0 && std::fflush(stdout) != 0) writer.failed = true;
    if (writer.failed) break;  // the reader went away
    tellDrops();
    if (n < 0 && session->end() == CaptureEnd::Running) session->pauseFor(100);
  }
  runningSession = nullptr;
  session->refreshStats();
  tellDrops();
  switch (session->end()) {
    case CaptureEnd::AdapterGone:
      report("Adapter \"" + name + "\" is gone", session->endText());
      return HelperExitAdapterGone;
    case CaptureEnd::Error:
      report("Reading adapter \"" + name + "\" failed", session->endText());
      return HelperExitFailed;
    default:
      std::fflush(stdout);
      return HelperExitStopped;
  }
}
