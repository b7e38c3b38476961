// Opening a capture session: on an adapter, on a capture file or standard
// input, or on a capture file standing in for an adapter.
#include <fcntl.h>
#include <net/if.h>
#include <pcap/pcap.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "capture/CaptureSessionState.h"

using namespace capture_session;

// Each way of opening fills in a State step by step and wraps it in a CaptureSession only once
// every step has succeeded. An early return drops the State, and with it whatever it owns by then.
// newState comes first; openAdapter then sets up a libpcap handle, or passes the State to
// openStandIn when a file stands in for that name. openFile chooses between the session's own
// record reader and a libpcap stream. Failures come back as nullopt, with message naming the step
// and reason the cause, which openFile joins into message.
CaptureSession::CaptureSession(std::unique_ptr<State> state) : m_state(std::move(state)) {}
CaptureSession::CaptureSession(CaptureSession&& other) noexcept = default;
CaptureSession& CaptureSession::operator=(CaptureSession&& other) noexcept = default;
CaptureSession::~CaptureSession() = default;

namespace capture_session {

// The first steps of every open: the session itself and its stop descriptor.
std::unique_ptr<CaptureSession::State> newState(std::string& message, std::string& reason) {
  std::unique_ptr<CaptureSession::State> s;
  const bool refused = scripted(CaptureStep::AllocateSession);
  if (!refused) s.reset(new (std::nothrow) CaptureSession::State());
  if (!s) {
    message = "Cannot allocate pcap object";
    reason = refused ? "scripted failure" : "out of memory";
    return nullptr;
  }
  // Nonblocking, so that the write in requestStop cannot hang. A scripted failure skips the
  // eventfd and leaves stopFd unset, which the check below treats like a failed call.
  if (!scripted(CaptureStep::StopDescriptor))
    s->stopFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (s->stopFd.get() < 0) {
    message = "Cannot allocate Global Packet Object";
    reason = errno ? std::strerror(errno) : "scripted failure";
    return nullptr;
  }
  return s;
}

// Takes the scripted steps in openAdapter's order and with its messages, so a fault script sees
// the same sequence, though no device is touched. The frames come from the file through
// openStream.
std::optional<CaptureSession> openStandIn(std::unique_ptr<CaptureSession::State> s,
                                          const std::string& name, const std::string& file,
                                          const LiveOptions& options, std::string& message,
                                          std::string& reason) {
  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  auto fail = [&](const std::string& text) {
    message = text;
    reason = "scripted failure";
    return std::nullopt;
  };
  if (scripted(CaptureStep::Create)) return fail(openFailure);
  if (scripted(CaptureStep::SetPromiscuous))
    return fail(options.promiscuous ? "Cannot set Device Filter to Promiscuous mode"
                                    : "Cannot set Device Filter to Directed mode");
  if (scripted(CaptureStep::SetBuffer)) return fail("Not enough memory to allocate Driver buffer");
  if (scripted(CaptureStep::Activate)) return fail(openFailure);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = openFailure;
    reason = file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string error;
  // openStream takes over fd even when it fails, so nothing is closed here. libpcap keeps reading
  // through the cookie inside *s, so the State must stay at its address; moving the unique_ptr
  // does not disturb that.
  s->pcap = openStream(*s, fd, true, error);
  if (!s->pcap) {
    message = openFailure;
    reason = error;
    return std::nullopt;
  }
  // With this kind, receiveStream turns the end of the file into silence until a stop, where a
  // File would end with EndOfFile.
  s->kind = CaptureSession::State::Kind::StandIn;
  s->name = name;
  s->options = options;
  s->link = pcap_datalink(s->pcap.get());
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(s->pcap.get())));
  if (scripted(CaptureStep::LinkType)) return fail("Cannot determine network type and speed");
  return CaptureSession(std::move(s));
}

// Falls back to the bare number when libpcap has no name for the type: 1 gives "EN10MB", an
// unknown 9999 gives "9999".
std::string linkTypeName(int linkType) {
  const char* name = pcap_datalink_val_to_name(linkType);
  return name ? std::string(name) : std::to_string(linkType);
}

}  // namespace capture_session

namespace {

// PCAP_ERROR is generic, so the handle's own text replaces it. Other statuses have a text of their
// own, and detail follows in parentheses unless it says the same: PCAP_ERROR_NO_SUCH_DEVICE on
// eth9 with detail X gives "eth9: No such device exists (X)".
std::string activateErrorText(const std::string& name, int status, const char* detail) {
  std::string text;
  if (status == PCAP_ERROR && detail && *detail) {
    text = detail;
  } else {
    text = pcap_statustostr(status);
    if (detail && *detail && text != detail) text += std::string(" (") + detail + ")";
  }
  return name + ": " + text;
}

}  // namespace

std::optional<CaptureSession> CaptureSession::openAdapter(const std::string& name,
                                                          const LiveOptions& options,
                                                          std::string& message,
                                                          std::string& reason) {
  // newState reads errno to tell a failed eventfd from a scripted failure, so a value left by
  // earlier calls must not survive.
  errno = 0;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) return std::nullopt;
  if (const std::string file = standInFor(name); !file.empty())
    return openStandIn(std::move(s), name, file, options, message, reason);

  const std::string openFailure = "Cannot Open Adapter \"" + name + "\"";
  const std::string promiscuousFailure = options.promiscuous
                                             ? "Cannot set Device Filter to Promiscuous mode"
                                             : "Cannot set Device Filter to Directed mode";
  auto fail = [&](const std::string& text, const std::string& why) {
    message = text;
    reason = why;
    return std::nullopt;
  };
  char err[PCAP_ERRBUF_SIZE] = "";
  if (scripted(CaptureStep::Create)) return fail(openFailure, "scripted failure");
  s->pcap.reset(pcap_create(name.c_str(), err));
  // Without a handle there is no pcap_geterr, so the reason comes from err.
  if (!s->pcap) return fail(openFailure, name + ": " + err);
  pcap_t* p = s->pcap.get();
  if (scripted(CaptureStep::SetPromiscuous)) return fail(promiscuousFailure, "scripted failure");
  if (pcap_set_promisc(p, options.promiscuous ? 1 : 0) != 0)
    return fail(promiscuousFailure, pcap_geterr(p));
  // Promiscuous mode, snapshot length, timeout and buffer size can be set only before
  // pcap_activate; link type and filter need the activated handle.
  pcap_set_snaplen(p, CaptureSnapLength);
  pcap_set_timeout(p, CaptureKernelBlockTimeoutMs);
  if (scripted(CaptureStep::SetBuffer))
    return fail("Not enough memory to allocate Driver buffer", "scripted failure");
  if (pcap_set_buffer_size(p, options.bufferSize) != 0)
    return fail("Not enough memory to allocate Driver buffer", pcap_geterr(p));
  if (scripted(CaptureStep::Activate)) return fail(openFailure, "scripted failure");
  const int status = pcap_activate(p);
  // Positive statuses are warnings and the capture goes on. A refused promiscuous mode shows up
  // only here, but is reported as that step.
  if (status < 0)
    return fail(status == PCAP_ERROR_PROMISC_PERM_DENIED ? promiscuousFailure : openFailure,
                activateErrorText(name, status, pcap_geterr(p)));
  s->link = pcap_datalink(p);
  s->snap = boundedSnapLength(static_cast<uint32_t>(pcap_snapshot(p)));
  if (scripted(CaptureStep::LinkType))
    return fail("Cannot determine network type and speed", "scripted failure");
  // Raw frames go to the caller unparsed, so any link type will do for them.
  if (!options.rawFrames && !isSupportedLinkType(s->link))
    return fail("Cannot determine network type and speed",
                "link type " + linkTypeName(s->link) + " is not Ethernet");
  if (!options.filter.empty()) {
    bpf_program program{};
    if (pcap_compile(p, &program, options.filter.c_str(), 1, PCAP_NETMASK_UNKNOWN) != 0)
      return fail("Cannot set the capture filter", pcap_geterr(p));
    const int set = pcap_setfilter(p, &program);
    // The handle keeps its own copy of the filter, so the program is freed before the result is
    // tested, on success and failure alike.
    pcap_freecode(&program);
    if (set != 0) return fail("Cannot set the capture filter", pcap_geterr(p));
  }
  // receiveLive calls pcap_dispatch first and then waits in its own poll, which also watches the
  // stop descriptor. A blocking handle would wait inside libpcap, where a stop goes unnoticed.
  if (pcap_setnonblock(p, 1, err) != 0) return fail(openFailure, name + ": " + err);
  s->pcapFd = pcap_get_selectable_fd(p);
  if (s->pcapFd < 0) return fail(openFailure, name + ": no descriptor to wait on");
  s->kind = State::Kind::Live;
  s->name = name;
  // Zero is no failure here: "any" is not a real interface and has no index.
  s->ifindex = if_nametoindex(name.c_str());
  s->options = options;
  return CaptureSession(std::move(s));
}

std::optional<CaptureSession> CaptureSession::openFile(const std::string& path, ReplayPace pace,
                                                       std::string& message) {
  std::string reason;
  std::unique_ptr<State> s = newState(message, reason);
  if (!s) {
    message += ": " + reason;
    return std::nullopt;
  }
  const std::string openFailure = "Cannot Open Capture File \"" + path + "\"";
  // Descriptor 0 is standard input, used for "-".
  int fd = 0;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      message = openFailure + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  s->kind = State::Kind::File;
  s->pace = pace;
  uint32_t headerSnap = 0;
  // Standard input goes straight to libpcap, since leaveToLibpcap has to seek and a pipe cannot.
  // If records.open declines, openStream reads the same fd from its current position.
  if (path != "-" && s->records.open(fd)) {
    // Owned here only once the reader has accepted the file; otherwise openStream owns fd, except
    // standard input, which stays open. With pcap left null, receiveStream goes to receiveRecords.
    s->recordsFd.reset(fd);
    s->link = s->records.linkType();
    headerSnap = s->records.headerSnapLength();
  } else {
    std::string error;
    s->pcap = openStream(*s, fd, path != "-", error);
    if (!s->pcap) {
      message = openFailure + ": " + error;
      return std::nullopt;
    }
    s->link = pcap_datalink(s->pcap.get());
    headerSnap = static_cast<uint32_t>(pcap_snapshot(s->pcap.get()));
  }
  s->snap = boundedSnapLength(headerSnap);
  // The header's value is compared before bounding: 300000 is above 262144 and leaves a notice,
  // while 65535 passes silently.
  if (headerSnap > static_cast<uint32_t>(CaptureSnapLength))
    s->notice = "Capture file \"" + path + "\": snapshot length " + std::to_string(headerSnap) +
                " taken as " + std::to_string(CaptureSnapLength) +
                ", the longest frame libpcap reads";
  if (!isSupportedLinkType(s->link)) {
    message = "Cannot determine network type and speed: link type " + linkTypeName(s->link) +
              " is not Ethernet, Linux cooked or raw IPv4";
    return std::nullopt;
  }
  return CaptureSession(std::move(s));
}
