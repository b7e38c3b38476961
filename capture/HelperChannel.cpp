// The channel to the capture helper: starting it, reading its standard
// error while its stream is read, and taking how it ended.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "capture/CaptureSessionState.h"
#include "capture/HelperProtocol.h"

using namespace capture_session;

// What the helper says on standard error, line by line: its drop counts
// are taken out, the rest is kept for the messages.
void CaptureSession::State::takeHelperLine(const std::string& line) {
  if (const std::optional<uint64_t> drops = parseHelperDropsLine(line)) {
    kernelDrops = *drops;
    return;
  }
  if (helperErrText.size() < 65536) helperErrText += line + '\n';
}

void CaptureSession::State::readHelperErrors() {
  if (helperErr.get() < 0 || helperErrClosed) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(helperErr.get(), buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          if (helperErrLine.size() < 4096) helperErrLine += buffer[i];
          continue;
        }
        takeHelperLine(helperErrLine);
        helperErrLine.clear();
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      helperErrClosed = true;
      if (!helperErrLine.empty()) takeHelperLine(std::exchange(helperErrLine, {}));
    }
    break;
  }
}

// Ends the helper (asking it with SIGTERM when terminate is set) and
// returns its wait status; -1 when there is none.
int CaptureSession::State::reapHelper(bool terminate) {
  if (helperPid <= 0) return -1;
  if (terminate) ::kill(helperPid, SIGTERM);
  int status = 0;
  while (::waitpid(helperPid, &status, 0) < 0 && errno == EINTR) {
  }
  helperPid = -1;
  readHelperErrors();
  helperErr.reset();
  return status;
}
void CaptureSession::State::finishHelper(const std::string& readError) {
  // The helper has closed its output: it is ending, or has ended.
  const int status = reapHelper(false);
  const std::vector<std::string> lines = helperLines(helperErrText);
  std::string text = lines.empty() ? readError : lines.back();
  if (WIFEXITED(status) && WEXITSTATUS(status) == HelperExitAdapterGone) {
    finish(CaptureEnd::AdapterGone, text);
    return;
  }
  if (text.empty()) {
    text = WIFSIGNALED(status)
               ? "the capture helper ended by signal " + std::to_string(WTERMSIG(status))
               : "the capture helper ended";
  }
  finish(CaptureEnd::Error, text);
}

namespace {

// Starts the helper at helperPath on adapter `name`, its standard output
// and error on the descriptors given and its standard input on /dev/null;
// 0 and its pid, or posix_spawn's error.
int spawnHelper(const std::string& helperPath, const std::string& name, int out, int err,
                pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) {
    // A SIGHUP that this process ignores (a run under nohup) stays ignored
    // in the helper, which shares its process group and so its hang-ups.
    struct sigaction now {};
    if (signal == SIGHUP && ::sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
      continue;
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string nameArgument = name;
  std::string pathArgument = helperPath;
  char option[] = "-i";
  char* argv[] = {pathArgument.data(), option, nameArgument.data(), nullptr};
  // The helper holds a capability: it gets no environment to be misled by.
  char* envp[] = {nullptr};
  const int spawned = posix_spawn(&pid, helperPath.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

}  // namespace

std::optional<CaptureSession> CaptureSession::openThroughHelper(const std::string& helperPath,
                                                                const std::string& name,
                                                                std::string& message,
                                                                std::string& reason) {
  errno = 0;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) return std::nullopt;
  if (const std::string file = standInFor(name); !file.empty())
    return openStandIn(std::move(s), name, file, LiveOptions{}, message, reason);

  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  auto fail = [&](const std::string& why) {
    message = openFailure;
    reason = why;
    return std::nullopt;
  };
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  Descriptor outRead(out[0]), outWrite(out[1]);
  // A pipe that cannot grow works as it is.
  ::fcntl(out[0], F_SETPIPE_SZ, CaptureHelperPipeSize);
  if (::pipe2(err, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  Descriptor errRead(err[0]), errWrite(err[1]);

  pid_t pid = -1;
  const int spawned = spawnHelper(helperPath, name, outWrite.get(), errWrite.get(), pid);
  if (spawned != 0)
    return fail("cannot start the capture helper " + helperPath + ": " + std::strerror(spawned));
  s->helperPid = pid;
  outWrite.reset();
  errWrite.reset();
  ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);
  s->helperErr.reset(errRead.release());
  s->kind = State::Kind::Helper;
  s->name = name;

  // The helper writes the stream's header once its adapter is open, or
  // ends with the reason why not.
  pollfd ready{outRead.get(), POLLIN, 0};
  int polled;
  while ((polled = ::poll(&ready, 1, HelperAnswerTimeoutMs)) < 0 && errno == EINTR) {
  }
  if (polled <= 0) {
    s->reapHelper(true);
    return fail("the capture helper " + helperPath + " gave no answer");
  }
  std::string error;
  s->pcap = openStream(*s, outRead.release(), true, error);
  s->cookie.helper = s.get();
  if (!s->pcap) {
    const int status = s->reapHelper(false);
    const std::vector<std::string> lines = helperLines(s->helperErrText);
    if (lines.size() >= 2) {
      message = lines[0];
      reason = lines[1];
    } else if (lines.size() == 1) {
      reason = lines[0];
      message = openFailure;
    } else {
      message = openFailure;
      reason = WIFEXITED(status) ? "the capture helper " + helperPath + " ended with status " +
                                       std::to_string(WEXITSTATUS(status))
                                 : error;
    }
    return std::nullopt;
  }
  s->link = pcap_datalink(s->pcap.get());
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(s->pcap.get())));
  if (!isSupportedLinkType(s->link)) {
    message = "Cannot determine network type and speed";
    reason = "link type " + linkTypeName(s->link) + " is not Ethernet";
    return std::nullopt;
  }
  return CaptureSession(std::move(s));
}
