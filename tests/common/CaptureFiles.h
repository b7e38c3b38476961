#pragma once
// Helpers for the capture tests: capture files (pcap and pcapng) written on
// the spot, frames that carry their own index, and a count of open
// descriptors.
#include <pcap/pcap.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct TestFrame {
  int64_t seconds = 0;
  int64_t microseconds = 0;
  std::vector<uint8_t> bytes;
  uint32_t wireLength = 0;  // length on the wire when a snapshot length cut the frame
};

// A frame of the given length whose bytes tell its index: 4 index bytes
// (little-endian) repeated.
inline std::vector<uint8_t> indexedBytes(uint32_t index, size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(index >> (8 * (i % 4)));
  return bytes;
}

// A temporary file path, removed when the object goes.
class TempPath {
 public:
  explicit TempPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("vantorel-" + stem + "-" + std::to_string(::getpid()) + "-" +
              std::to_string(counter++) + ".pcap");
  }
  ~TempPath() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;
  std::string str() const { return m_path.string(); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Writes frames to a pcap file with the given link type.
inline void writeCaptureFile(const std::string& path, const std::vector<TestFrame>& frames,
                             int linkType = DLT_EN10MB) {
  pcap_t* dead = pcap_open_dead(linkType, 262144);
  if (!dead) throw std::runtime_error("pcap_open_dead failed");
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (!dumper) {
    std::string reason = pcap_geterr(dead);
    pcap_close(dead);
    throw std::runtime_error("pcap_dump_open failed: " + reason);
  }
  for (const TestFrame& f : frames) {
    pcap_pkthdr h{};
    h.ts.tv_sec = static_cast<time_t>(f.seconds);
    h.ts.tv_usec = static_cast<suseconds_t>(f.microseconds);
    h.caplen = static_cast<bpf_u_int32>(f.bytes.size());
    h.len = std::max<bpf_u_int32>(h.caplen, f.wireLength);
    pcap_dump(reinterpret_cast<u_char*>(dumper), &h, f.bytes.data());
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

// Writes frames to a pcapng file (Ethernet, microsecond time stamps), block
// by block, since libpcap writes only the older format.
inline void writePcapngFile(const std::string& path, const std::vector<TestFrame>& frames) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto block = [&](uint32_t type, const std::vector<uint8_t>& body) {
    const uint32_t length = static_cast<uint32_t>(12 + (body.size() + 3) / 4 * 4);
    put32(type);
    put32(length);
    out.insert(out.end(), body.begin(), body.end());
    out.resize(out.size() + (4 - body.size() % 4) % 4, 0);
    put32(length);
  };
  auto bytes = [](std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
  };
  // Section header: byte-order magic, version 1.0, section length unknown.
  block(0x0A0D0D0A, bytes({0x1A2B3C4D, 0x00000001, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Interface: Ethernet, no snapshot limit.
  std::vector<uint8_t> idb;
  std::swap(out, idb);
  put16(DLT_EN10MB);
  put16(0);
  put32(0);
  std::swap(out, idb);
  block(0x00000001, idb);
  for (const TestFrame& f : frames) {
    const uint64_t us =
        static_cast<uint64_t>(f.seconds) * 1000000u + static_cast<uint64_t>(f.microseconds);
    const uint32_t length = static_cast<uint32_t>(f.bytes.size());
    std::vector<uint8_t> epb =
        bytes({0, static_cast<uint32_t>(us >> 32), static_cast<uint32_t>(us), length, length});
    epb.insert(epb.end(), f.bytes.begin(), f.bytes.end());
    block(0x00000006, epb);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  const size_t written = std::fwrite(out.data(), 1, out.size(), file);
  std::fclose(file);
  if (written != out.size()) throw std::runtime_error("cannot write " + path);
}

// Where the payload of a reply frame starts: after the Ethernet, IPv4 and
// UDP headers.
constexpr size_t ReplyPayloadAt = 42;

// A frame of the given length: from ReplyPayloadAt bytes on, an Ethernet
// frame of a UDP reply from port 8911 whose payload is indexedBytes;
// shorter, indexedBytes alone.
inline std::vector<uint8_t> replyFrame(uint32_t index, size_t length) {
  std::vector<uint8_t> f = indexedBytes(index, length);
  if (length < ReplyPayloadAt) return f;
  std::fill(f.begin(), f.begin() + ReplyPayloadAt, 0);
  f[12] = 0x08;  // IPv4
  f[14] = 0x45;
  f[23] = 17;  // UDP
  f[26] = 10;
  f[29] = static_cast<uint8_t>(index);
  f[34] = 8911 >> 8;
  f[35] = 8911 & 0xFF;
  const size_t udpLength = std::min<size_t>(length - 34, 0xFFFF);
  f[38] = static_cast<uint8_t>(udpLength >> 8);
  f[39] = static_cast<uint8_t>(udpLength);
  return f;
}

// A datagram's source address as dotted text.
inline std::string dottedAddress(uint32_t address) {
  uint8_t b[4];
  std::memcpy(b, &address, 4);
  return std::to_string(b[0]) + '.' + std::to_string(b[1]) + '.' + std::to_string(b[2]) + '.' +
         std::to_string(b[3]);
}

// The payload that capture hands over for a replyFrame.
inline std::vector<uint8_t> payloadOf(const std::vector<uint8_t>& frame) {
  return {frame.begin() + ReplyPayloadAt, frame.end()};
}

// Frames of the given lengths (replyFrame), one a second apart from a fixed
// time.
inline std::vector<TestFrame> framesOfLengths(const std::vector<size_t>& lengths) {
  std::vector<TestFrame> frames;
  for (size_t i = 0; i < lengths.size(); ++i)
    frames.push_back({1700000000 + static_cast<int64_t>(i), static_cast<int64_t>(i * 1000 + 7),
                      replyFrame(static_cast<uint32_t>(i), lengths[i])});
  return frames;
}

inline size_t openDescriptorCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// Waits (as a guard against a hang, not a measurement) until done() holds.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether this process may capture: live capture needs CAP_NET_RAW.
inline bool hasCaptureRights() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) == 0) {
      const unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
      const unsigned long long needed = 1ull << 13;  // CAP_NET_RAW
      return (caps & needed) == needed;
    }
  }
  return false;
}

// The capability sets and the no_new_privs flag of a process, as
// /proc/PID/status shows them: CapInh, CapPrm, CapEff, CapBnd, CapAmb and
// NoNewPrivs, each as a number; empty when the process is gone.
inline std::map<std::string, unsigned long long> capabilitiesOf(const std::string& pid) {
  std::map<std::string, unsigned long long> sets;
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    if (key.rfind("Cap", 0) == 0)
      sets[key] = std::stoull(line.substr(colon + 1), nullptr, 16);
    else if (key == "NoNewPrivs")
      sets[key] = std::stoull(line.substr(colon + 1));
  }
  return sets;
}
