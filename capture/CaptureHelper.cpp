/*
 * Supports both sides of the capture helper: the filter text it captures with, the search for its
 * binary, the advice shown when it cannot capture, and the giving up of its capabilities. The
 * functions share no state. The two about missing rights work on plain text and paths, while
 * dropAllCapabilities changes the calling process and cannot be undone.
 */
#include "capture/CaptureHelper.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string helperFilterExpression() {
  std::string ports;
  // Ports 1 and 2 would give "ip and udp and (src port 1 or src port 2)". The parentheses keep the
  // "or" list under the protocol tests.
  for (const uint16_t port : ReplySourcePorts) {
    if (!ports.empty()) ports += " or ";
    ports += "src port " + std::to_string(port);
  }
  return "ip and udp and (" + ports + ")";
}

std::string defaultHelperPath() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "/usr/lib/vantorel/vantorel-capture";
  const fs::path beside = self.parent_path() / "vantorel-capture";
  if (fs::exists(beside, error)) return beside.string();
  // A program at /usr/bin/x gives /usr/lib/vantorel/vantorel-capture. This path is returned
  // without a check that it exists.
  return (self.parent_path().parent_path() / "lib" / "vantorel" / "vantorel-capture").string();
}

std::string captureRightsAdvice(const std::string& helperPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  // File capabilities belong to the file and not to a symbolic link, so the command names the
  // resolved path.
  const fs::path real = fs::canonical(helperPath, error);
  if (error) {
    return "The capture helper " + helperPath +
           " is missing: install the vantorel package, or build the program, which makes it.\n";
  }
  return "Capturing needs the right CAP_NET_RAW, which only the capture helper holds. "
         "Give it once with\n  sudo setcap cap_net_raw=eip " +
         real.string() + "\nor install the vantorel package, which does so.\n";
}

bool lacksCaptureRight(const std::string& reason) {
  // Leaving out the first letter matches both "Permission" and "permission". A missing helper
  // counts as a missing right too, since captureRightsAdvice covers both cases.
  return reason.find("ermission") != std::string::npos ||
         reason.find("not permitted") != std::string::npos ||
         reason.find("is missing") != std::string::npos ||
         reason.find("No such file") != std::string::npos;
}

bool dropAllCapabilities(std::string& error) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    error = std::string("no_new_privs: ") + std::strerror(errno);
    return false;
  }
  // The bounding set first, while CAP_SETPCAP (if held) is still effective;
  // without it each drop fails with EPERM and the set stays, which matters
  // little once nothing is permitted and no exec can add to that. The loop
  // ends where the kernel knows no more capabilities.
  for (int cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
    ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  // Ambient capabilities may always be cleared; kernels before 4.3 have none.
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
    error = std::string("clearing the ambient capabilities: ") + std::strerror(errno);
    return false;
  }
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  // Version 3 splits the sets into two 32-bit words, and all zeros clears permitted, effective and
  // inheritable at once. With pid 0 the call acts on the calling thread.
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) {
    error = std::string("capset: ") + std::strerror(errno);
    return false;
  }
  __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3] = {};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  // The sets are read back, so that success rests on what the kernel reports and not on capset's
  // return value alone.
  if (::syscall(SYS_capget, &header, now) != 0) {
    error = std::string("capget: ") + std::strerror(errno);
    return false;
  }
  for (const __user_cap_data_struct& word : now) {
    if (word.permitted | word.effective | word.inheritable) {
      error = "a capability is still held after dropping them all";
      return false;
    }
  }
  return true;
}
