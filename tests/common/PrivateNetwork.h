#pragma once
// Tests that send traffic do it inside a network namespace of their own,
// holding only the loopback interface, so that nothing reaches the shared
// machine's interfaces or meets its programs on 127.0.0.1.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Moves the calling process into a new network namespace and brings lo up.
// Threads and processes started afterwards share it. Call it before any
// other thread starts. Returns an empty text on success, else the reason.
inline std::string enterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) {
    const int asRoot = errno;
    // Without root, a user namespace of our own may still grant the right.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
      return std::string("no network namespace of our own (needs root or user namespaces): ") +
             std::strerror(asRoot);
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("no socket in the new namespace: ") + std::strerror(errno);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string reason;
  if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
    reason = std::string("cannot read lo's flags: ") + std::strerror(errno);
  } else {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
      reason = std::string("cannot bring lo up: ") + std::strerror(errno);
  }
  close(fd);
  return reason;
}

// Makes every address of `network` (such as "10.77.0.0/24") this host's, as
// 127.0.0.0/8 is: stand-in servers of a list live there, since a list may
// not name loopback addresses. Call it inside the private network. Returns
// an empty text on success, else the reason.
inline std::string addLocalNetwork(const std::string& network) {
  const std::string command = "ip route add local " + network + " dev lo";
  if (std::system(command.c_str()) != 0) return "cannot run: " + command;
  return {};
}
