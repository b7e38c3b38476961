// The adapter list, and the hooks through which tests stand in for
// adapters and make steps of opening fail.
#include <net/if.h>
#include <net/if_arp.h>
#include <pcap/pcap.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "capture/CaptureSessionState.h"

namespace {

std::mutex hookLock;
std::atomic<bool> hasFaultScript{false};
CaptureFaultScript faultScript;
std::map<std::string, std::string> standInFiles;
AdapterLister adapterLister;
std::atomic<int> openSessions{0};

}  // namespace

namespace capture_session {

bool scripted(CaptureStep step) {
  if (!hasFaultScript) return false;
  std::lock_guard<std::mutex> lock(hookLock);
  return faultScript && faultScript(step);
}

std::string standInFor(const std::string& name) {
  std::lock_guard<std::mutex> lock(hookLock);
  const auto it = standInFiles.find(name);
  return it == standInFiles.end() ? std::string() : it->second;
}

std::atomic<int>& sessionsOpen() { return openSessions; }

}  // namespace capture_session

bool isSupportedLinkType(int linkType) {
  switch (linkType) {
    case DLT_EN10MB:
    case DLT_LINUX_SLL:
    case DLT_LINUX_SLL2:
    case DLT_RAW:
    case DLT_IPV4:
      return true;
    default:
      return false;
  }
}

namespace {

// libpcap gives Ethernet framing (DLT_EN10MB) for the kernel link types
// ARPHRD_ETHER and ARPHRD_LOOPBACK. Pseudo devices (any, nflog, dbus-*,
// usbmon, ...) are no network interfaces and have no entry at all; "any"
// is taken by its name.
// The kernel is asked through a socket, which answers for this process's
// network namespace (sysfs may show another's).
bool hasEthernetFraming(const char* name) {
  if (std::strlen(name) >= IFNAMSIZ) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, name, std::strlen(name));
  const bool known = ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
  ::close(fd);
  if (!known) return false;
  const auto family = request.ifr_hwaddr.sa_family;
  return family == ARPHRD_ETHER || family == ARPHRD_LOOPBACK;
}

}  // namespace

std::vector<AdapterInfo> listCaptureAdapters(std::string* error) {
  std::vector<AdapterInfo> adapters;
  {
    std::lock_guard<std::mutex> lock(hookLock);
    if (adapterLister) {
      if (!adapterLister(adapters)) adapters.clear();
      return adapters;
    }
  }
  pcap_if_t* all = nullptr;
  char err[PCAP_ERRBUF_SIZE] = "";
  if (pcap_findalldevs(&all, err) < 0) {
    if (error) *error = err;
    return adapters;
  }
  std::optional<AdapterInfo> any;
  for (pcap_if_t* d = all; d; d = d->next) {
    AdapterInfo info{d->name, d->description ? d->description : "", d->flags};
    if (info.name == AnyAdapter)
      any = std::move(info);
    else if (hasEthernetFraming(d->name))
      adapters.push_back(std::move(info));
  }
  pcap_freealldevs(all);
  // Last, so that the first adapter stays a real one.
  if (any) adapters.push_back(std::move(*any));
  return adapters;
}

bool adapterPresent(const std::string& name) {
  return name == AnyAdapter || if_nametoindex(name.c_str()) != 0;
}

void setAdapterLister(AdapterLister lister) {
  std::lock_guard<std::mutex> lock(hookLock);
  adapterLister = std::move(lister);
}

void setCaptureFaultScript(CaptureFaultScript script) {
  std::lock_guard<std::mutex> lock(hookLock);
  hasFaultScript = static_cast<bool>(script);
  faultScript = std::move(script);
}

void setStandInAdapters(std::map<std::string, std::string> files) {
  std::lock_guard<std::mutex> lock(hookLock);
  standInFiles = std::move(files);
}

int openSessionCount() { return openSessions; }
