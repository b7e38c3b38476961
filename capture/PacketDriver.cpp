#include "capture/PacketDriver.h"

#include <pcap/pcap.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "capture/BpfRecord.h"

namespace {

thread_local std::string LastError;

void setError(std::string text) { LastError = std::move(text); }

struct PcapCloser {
  void operator()(pcap_t* p) const { pcap_close(p); }
};
using PcapPtr = std::unique_ptr<pcap_t, PcapCloser>;

using Clock = std::chrono::steady_clock;

std::mutex ListerLock;
PacketDeviceLister Lister;

// Test hooks; see PacketDriver.h.
std::mutex HookLock;
std::atomic<bool> HasFaultScript{false};
PacketFaultScript faultScript;
std::map<std::string, std::string> StandIns;

std::atomic<int> AdaptersOpen{0};
std::atomic<int> PacketsAllocated{0};

// A frame taken from libpcap that has not gone into a receive buffer yet.
// It is a copy because libpcap's own pointer dies with the next read.
struct PendingFrame {
  pcap_pkthdr Header{};
  std::vector<uint8_t> Data;
};

}  // namespace

struct ADAPTER {
  ADAPTER() { ++AdaptersOpen; }
  ~ADAPTER() { --AdaptersOpen; }
  ADAPTER(const ADAPTER&) = delete;
  ADAPTER& operator=(const ADAPTER&) = delete;

  std::string Name;
  bool IsFile = false;
  // A capture file standing in for an adapter (a test hook): once its
  // frames are used up it is a silent adapter, not a finished file.
  bool standIn = false;
  bool RecordedPace = false;
  bool Promiscuous = true;
  int BufferSize = PACKET_DEFAULT_BUFFER;
  int ReadTimeout = 0;
  std::unique_ptr<char[]> FileBuffer;  // the stream buffer of a capture file; outlives Pcap
  PcapPtr Pcap;
  int Fd = -1;  // selectable descriptor of a live capture

  // Frames taken from libpcap that have not gone into a receive buffer yet:
  // no room was left, or at the recorded pace they are not due. The read
  // that met the first of them was broken off, so there is rarely more than
  // one.
  std::deque<PendingFrame> Pending;

  bool AtEnd = false;  // capture file: no frame left
  // A read error met after records were placed; the next receive reports it.
  bool ErrorPending = false;
  std::string PendingErrorText;

  // Recorded pace: when the first frame was taken, and its time stamp.
  bool PaceStarted = false;
  Clock::time_point PaceStart;
  int64_t PaceFirstUs = 0;
};

namespace {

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

// A live capture of whole frames, non-blocking so that receives can wait on
// the descriptor themselves: libpcap's own timeout never fires on a silent
// interface.
PcapPtr activateLive(const std::string& name, bool promiscuous, int bufferSize) {
  char err[PCAP_ERRBUF_SIZE] = "";
  PcapPtr p(pcap_create(name.c_str(), err));
  if (!p) {
    setError(name + ": " + err);
    return nullptr;
  }
  pcap_set_snaplen(p.get(), PACKET_SNAPLEN);
  pcap_set_promisc(p.get(), promiscuous ? 1 : 0);
  pcap_set_buffer_size(p.get(), bufferSize);
  pcap_set_timeout(p.get(), PACKET_KERNEL_BLOCK_TIMEOUT_MS);
  const int status = pcap_activate(p.get());
  if (status < 0) {
    setError(activateErrorText(name, status, pcap_geterr(p.get())));
    return nullptr;
  }
  if (pcap_setnonblock(p.get(), 1, err) < 0) {
    setError(name + ": " + err);
    return nullptr;
  }
  if (pcap_get_selectable_fd(p.get()) < 0) {
    setError(name + ": no descriptor to wait on");
    return nullptr;
  }
  return p;
}

bool reopen(ADAPTER& a, bool promiscuous, int bufferSize) {
  if (a.IsFile || (promiscuous == a.Promiscuous && bufferSize == a.BufferSize)) return true;
  PcapPtr p = activateLive(a.Name, promiscuous, bufferSize);
  if (!p) return false;
  a.Pcap = std::move(p);
  a.Fd = pcap_get_selectable_fd(a.Pcap.get());
  a.Promiscuous = promiscuous;
  a.BufferSize = bufferSize;
  return true;
}

uint64_t linkSpeed(const std::string& name) {
  if (name.find('/') != std::string::npos) return 0;
  std::ifstream in("/sys/class/net/" + name + "/speed");
  long long mbits = 0;
  if (in >> mbits && mbits > 0) return static_cast<uint64_t>(mbits) * 1000000u;
  return 0;
}

// libpcap gives Ethernet framing (DLT_EN10MB) for these kernel link types:
// ARPHRD_ETHER and ARPHRD_LOOPBACK. Pseudo devices (any, nflog, dbus-*,
// usbmon, ...) are no network interfaces and have no entry at all.
bool hasEthernetFraming(const char* name) {
  if (std::strchr(name, '/')) return false;
  std::ifstream in(std::string("/sys/class/net/") + name + "/type");
  int type = 0;
  return (in >> type) && (type == 1 || type == 772);
}

bool listPcapDevices(std::vector<PacketDevice>& devices) {
  pcap_if_t* all = nullptr;
  char err[PCAP_ERRBUF_SIZE] = "";
  if (pcap_findalldevs(&all, err) < 0) {
    setError(err);
    return false;
  }
  for (pcap_if_t* d = all; d; d = d->next) {
    if (hasEthernetFraming(d->name))
      devices.push_back({d->name, d->description ? d->description : ""});
  }
  pcap_freealldevs(all);
  return true;
}

struct Fill {
  ADAPTER* Adapter;
  std::span<uint8_t> Buffer;
  size_t Used = 0;
  bool Full = false;  // a frame was kept back: the receive is done
};

int64_t stampUs(const pcap_pkthdr& h) {
  return static_cast<int64_t>(h.ts.tv_sec) * 1000000 + static_cast<int64_t>(h.ts.tv_usec);
}

// At the recorded pace: when this frame is due. The first frame taken sets
// the time line, so that it is due at once.
Clock::time_point dueTime(ADAPTER& a, const pcap_pkthdr& h) {
  if (!a.PaceStarted) {
    a.PaceStarted = true;
    a.PaceStart = Clock::now();
    a.PaceFirstUs = stampUs(h);
  }
  return a.PaceStart + std::chrono::microseconds(stampUs(h) - a.PaceFirstUs);
}

bool paced(const ADAPTER& a) { return a.IsFile && a.RecordedPace; }

bool isDue(ADAPTER& a, const pcap_pkthdr& h) {
  if (!paced(a)) return true;
  // The first frame starts the time line, so it is due before "now" is read.
  const Clock::time_point due = dueTime(a, h);
  return due <= Clock::now();
}

// Writes one record at the fill position. False when it does not fit the
// space left; a frame that cannot fit even the empty buffer is cut to it.
bool placeRecord(Fill& f, const pcap_pkthdr& h, const uint8_t* bytes) {
  const size_t room = f.Used < f.Buffer.size() ? f.Buffer.size() - f.Used : 0;
  size_t captured = h.caplen;
  if (BpfHeaderLength + captured > room) {
    if (f.Used > 0 || room < BpfHeaderLength) return false;
    captured = room - BpfHeaderLength;
  }
  const bpf_hdr header{static_cast<uint32_t>(h.ts.tv_sec), static_cast<uint32_t>(h.ts.tv_usec),
                       static_cast<uint32_t>(captured), h.len, BpfHeaderLength};
  std::span<uint8_t> out = f.Buffer.subspan(f.Used, BpfHeaderLength + captured);
  bpfWriteHeader(out, header);
  if (captured > 0) std::memcpy(out.data() + BpfHeaderLength, bytes, captured);
  f.Used = std::min(bpfWordAlign(f.Used + BpfHeaderLength + captured), f.Buffer.size());
  return true;
}

// libpcap's callback: the frame goes straight into the receive buffer. The
// first one that does not fit, or is not due yet, is kept and the read is
// broken off, so that the buffer is filled by one read of many frames.
void takeFrame(u_char* user, const pcap_pkthdr* h, const u_char* bytes) {
  Fill& f = *reinterpret_cast<Fill*>(user);
  ADAPTER& a = *f.Adapter;
  if (a.Pending.empty() && isDue(a, *h) && placeRecord(f, *h, bytes)) return;
  a.Pending.push_back({*h, std::vector<uint8_t>(bytes, bytes + h->caplen)});
  f.Full = true;
  pcap_breakloop(a.Pcap.get());
}

// Takes what libpcap has ready into the fill: the number of frames, 0 when
// none was ready, PCAP_ERROR_BREAK when the read was broken off (also left
// over from an earlier break), or another negative value on an error.
int dispatch(Fill& f) {
  return pcap_dispatch(f.Adapter->Pcap.get(), -1, takeFrame, reinterpret_cast<u_char*>(&f));
}

bool scripted(PacketFault call) {
  if (!PacketScriptedFault(call)) return false;
  setError("scripted failure");
  return true;
}

int ceilMs(Clock::duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
}

}  // namespace

LPADAPTER PacketOpenAdapter(const char* AdapterName) {
  if (!AdapterName || scripted(PacketFault::OpenAdapter)) return nullptr;
  std::string standIn;
  {
    std::lock_guard<std::mutex> lock(HookLock);
    const auto it = StandIns.find(AdapterName);
    if (it != StandIns.end()) standIn = it->second;
  }
  if (!standIn.empty()) {
    LPADAPTER a = PacketOpenFile(standIn.c_str(), false);
    if (a) {
      a->Name = AdapterName;
      a->standIn = true;
    }
    return a;
  }
  auto a = std::make_unique<ADAPTER>();
  a->Name = AdapterName;
  a->Pcap = activateLive(a->Name, a->Promiscuous, a->BufferSize);
  if (!a->Pcap) return nullptr;
  a->Fd = pcap_get_selectable_fd(a->Pcap.get());
  return a.release();
}

LPADAPTER PacketOpenFile(const char* FileName, bool RecordedPace) {
  if (!FileName) return nullptr;
  auto a = std::make_unique<ADAPTER>();
  char err[PCAP_ERRBUF_SIZE] = "";
  if (std::strcmp(FileName, "-") == 0) {
    a->Pcap.reset(
        pcap_open_offline_with_tstamp_precision(FileName, PCAP_TSTAMP_PRECISION_MICRO, err));
  } else {
    // Opened here to give the stream a buffer larger than the default page,
    // which saves most of the read calls.
    FILE* file = std::fopen(FileName, "rb");
    if (!file) {
      setError(std::strerror(errno));
      return nullptr;
    }
    a->FileBuffer = std::make_unique<char[]>(PACKET_FILE_STREAM_BUFFER);
    std::setvbuf(file, a->FileBuffer.get(), _IOFBF, PACKET_FILE_STREAM_BUFFER);
    a->Pcap.reset(pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_MICRO, err));
    if (!a->Pcap) std::fclose(file);
  }
  if (!a->Pcap) {
    setError(err);
    return nullptr;
  }
  a->Name = FileName;
  a->IsFile = true;
  a->RecordedPace = RecordedPace;
  return a.release();
}

bool PacketSetHwFilter(LPADAPTER AdapterObject, uint32_t Filter) {
  if (!AdapterObject || scripted(PacketFault::SetHwFilter)) return false;
  if (Filter == 0) {
    setError("a packet filter of 0 would receive nothing");
    return false;
  }
  return reopen(*AdapterObject, (Filter & NDIS_PACKET_TYPE_PROMISCUOUS) != 0,
                AdapterObject->BufferSize);
}

bool PacketGetNetType(LPADAPTER AdapterObject, NetType* type) {
  if (!AdapterObject || !type || scripted(PacketFault::GetNetType)) return false;
  const int dlt = pcap_datalink(AdapterObject->Pcap.get());
  if (dlt != DLT_EN10MB) {
    const char* name = pcap_datalink_val_to_name(dlt);
    setError("link type " + (name ? std::string(name) : std::to_string(dlt)) +
             " is not Ethernet (EN10MB)");
    return false;
  }
  type->LinkType = NdisMedium802_3;
  type->linkSpeed = AdapterObject->IsFile ? 0 : linkSpeed(AdapterObject->Name);
  return true;
}

bool PacketSetBuff(LPADAPTER AdapterObject, int dim) {
  if (!AdapterObject || dim <= 0 || scripted(PacketFault::SetBuff)) return false;
  return reopen(*AdapterObject, AdapterObject->Promiscuous, dim);
}

bool PacketSetReadTimeout(LPADAPTER AdapterObject, int timeout) {
  if (!AdapterObject) return false;
  AdapterObject->ReadTimeout = timeout;
  return true;
}

LPPACKET PacketAllocatePacket() {
  if (scripted(PacketFault::AllocatePacket)) return nullptr;
  LPPACKET p = new (std::nothrow) PACKET();
  if (p) ++PacketsAllocated;
  return p;
}

void PacketInitPacket(LPPACKET lpPacket, void* Buffer, uint32_t Length) {
  if (!lpPacket) return;
  lpPacket->Buffer = Buffer;
  lpPacket->Length = Length;
  lpPacket->ulBytesReceived = 0;
}

void PacketFreePacket(LPPACKET lpPacket) {
  if (lpPacket) --PacketsAllocated;
  delete lpPacket;
}

bool PacketReceivePacket(LPADAPTER AdapterObject, LPPACKET lpPacket, bool Sync) {
  if (!AdapterObject || !lpPacket || !lpPacket->Buffer) {
    setError("no adapter or packet to receive into");
    return false;
  }
  ADAPTER& a = *AdapterObject;
  lpPacket->ulBytesReceived = 0;
  if (scripted(PacketFault::ReceivePacket)) return false;
  if (lpPacket->Length < BpfHeaderLength) {
    setError("receive buffer too small for a record");
    return false;
  }

  Fill f{&a, std::span<uint8_t>(static_cast<uint8_t*>(lpPacket->Buffer), lpPacket->Length)};
  const bool wait = Sync && a.ReadTimeout >= 0;
  const bool forever = a.ReadTimeout == 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(a.ReadTimeout);
  auto done = [&] {
    lpPacket->ulBytesReceived = static_cast<uint32_t>(f.Used);
    return true;
  };

  for (;;) {
    if (!a.Pending.empty()) {
      const PendingFrame& next = a.Pending.front();
      if (paced(a)) {
        const Clock::time_point due = dueTime(a, next.Header);
        const Clock::time_point now = Clock::now();
        if (now < due) {
          if (f.Used > 0 || !wait || (!forever && now >= deadline)) return done();
          std::this_thread::sleep_until(forever ? due : std::min(due, deadline));
          continue;
        }
      }
      if (!placeRecord(f, next.Header, next.Data.data())) return done();
      a.Pending.pop_front();
      continue;
    }
    if (a.ErrorPending) {
      // Met after the records before it were placed: reported once they
      // are handed over.
      if (f.Used > 0) return done();
      a.ErrorPending = false;
      if (a.IsFile) a.AtEnd = true;
      setError(a.PendingErrorText);
      return false;
    }
    if (a.AtEnd) {
      // A stand-in adapter is silent once its frames are used up.
      if (a.standIn && f.Used == 0 && wait && !forever) std::this_thread::sleep_until(deadline);
      return done();
    }

    const int n = dispatch(f);
    if (n < 0 && n != PCAP_ERROR_BREAK) {
      const std::string text = pcap_geterr(a.Pcap.get());
      if (f.Used > 0 || !a.Pending.empty()) {
        a.ErrorPending = true;
        a.PendingErrorText = text;
        return done();
      }
      if (a.IsFile) a.AtEnd = true;  // a damaged file ends where the damage starts
      setError(text);
      return false;
    }
    if (f.Full) return done();
    if (n != 0) continue;
    if (a.IsFile) {
      a.AtEnd = true;
      continue;
    }

    // Live and nothing waiting: wait on the descriptor for what is left of
    // the read timeout.
    if (f.Used > 0 || !wait) return done();
    int timeoutMs = -1;
    if (!forever) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return done();
      timeoutMs = ceilMs(deadline - now);
    }
    pollfd pfd{a.Fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      setError(std::string("poll: ") + std::strerror(errno));
      return false;
    }
    if (ready > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      const int m = dispatch(f);
      if (f.Full) return done();
      if (m > 0 || m == PCAP_ERROR_BREAK) continue;
      if (m < 0) {
        setError(pcap_geterr(a.Pcap.get()));
        return false;
      }
      int soError = 0;
      socklen_t length = sizeof soError;
      getsockopt(a.Fd, SOL_SOCKET, SO_ERROR, &soError, &length);
      setError(a.Name + ": " + (soError ? std::strerror(soError) : "capture device failed"));
      return false;
    }
  }
}

bool PacketIsEndOfFile(LPADAPTER AdapterObject) {
  return AdapterObject && AdapterObject->IsFile && !AdapterObject->standIn &&
         AdapterObject->AtEnd && AdapterObject->Pending.empty() && !AdapterObject->ErrorPending;
}

void PacketCloseAdapter(LPADAPTER lpAdapter) { delete lpAdapter; }

bool PacketGetAdapterNames(char* pStr, uint32_t* BufferSize) {
  if (!pStr || !BufferSize) return false;
  std::vector<PacketDevice> devices;
  bool listed = false;
  {
    std::lock_guard<std::mutex> lock(ListerLock);
    listed = Lister ? Lister(devices) : listPcapDevices(devices);
  }
  if (!listed) return false;
  const size_t capacity = *BufferSize;
  if (capacity < 2) {
    setError("no room for the adapter list");
    return false;
  }

  // Whole names only, leaving room for the NULs that end both runs.
  size_t pos = 0;
  size_t count = 0;
  for (const PacketDevice& d : devices) {
    if (pos + d.Name.size() + 1 + 2 > capacity) break;
    std::memcpy(pStr + pos, d.Name.data(), d.Name.size());
    pos += d.Name.size();
    pStr[pos++] = '\0';
    ++count;
  }
  pStr[pos++] = '\0';

  size_t descriptions = 0;
  for (size_t i = 0; i < count; ++i) descriptions += devices[i].Description.size() + 1;
  if (pos + descriptions + 1 <= capacity) {
    for (size_t i = 0; i < count; ++i) {
      const std::string& text = devices[i].Description;
      std::memcpy(pStr + pos, text.data(), text.size());
      pos += text.size();
      pStr[pos++] = '\0';
    }
  }
  pStr[pos++] = '\0';
  *BufferSize = static_cast<uint32_t>(pos);
  return true;
}

std::string PacketLastError() { return LastError; }

void PacketClearLastError() { LastError.clear(); }

void PacketSetDeviceLister(PacketDeviceLister lister) {
  std::lock_guard<std::mutex> lock(ListerLock);
  Lister = std::move(lister);
}

void PacketSetFaultScript(PacketFaultScript script) {
  std::lock_guard<std::mutex> lock(HookLock);
  HasFaultScript = static_cast<bool>(script);
  faultScript = std::move(script);
}

bool PacketScriptedFault(PacketFault call) {
  if (!HasFaultScript) return false;
  std::lock_guard<std::mutex> lock(HookLock);
  return faultScript && faultScript(call);
}

void PacketSetStandInAdapters(std::map<std::string, std::string> files) {
  std::lock_guard<std::mutex> lock(HookLock);
  StandIns = std::move(files);
}

int PacketOpenAdapterCount() { return AdaptersOpen; }

int PacketAllocatedPacketCount() { return PacketsAllocated; }

bool GetVersionExA(OSVERSIONINFOA* lpVersionInformation) {
  if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
    return false;
  OSVERSIONINFOA& v = *lpVersionInformation;
  v.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  utsname u{};
  if (uname(&u) == 0) {
    unsigned major = 0, minor = 0, build = 0;
    std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwBuildNumber = build;
    const std::string text = std::string(u.sysname) + " " + u.release;
    const size_t n = std::min(text.size(), sizeof v.szCSDVersion - 1);
    std::memcpy(v.szCSDVersion, text.data(), n);
    v.szCSDVersion[n] = '\0';
  }
  return true;
}
