#pragma once
// The capture layer: opens an adapter (or a capture file) with its own
// receive buffer, receives one buffer of capture records at a time and hands
// each frame to a callback where it lies, and lists the adapters. Failures
// come back as a false or empty result with a message; nothing is shown.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "capture/PacketDriver.h"
#include "capture/BpfRecord.h"

// The driver's header in front of every captured frame.
using CaptureHeader = bpf_hdr;

struct AdapterCloser {
  void operator()(ADAPTER* a) const { PacketCloseAdapter(a); }
};
struct PacketFreer {
  void operator()(PACKET* p) const { PacketFreePacket(p); }
};

// One open adapter with its receive buffer.
struct CaptureHandle {
  std::unique_ptr<ADAPTER, AdapterCloser> Adapter;
  std::unique_ptr<PACKET, PacketFreer> Packet;  // bound to Buffer
  int32_t BufferSize = 0;
  std::unique_ptr<uint8_t[]> Buffer;
  uint8_t* NextRecord = nullptr;      // first record not yet handed over, while BytesLeft > 0
  int32_t BytesLeft = 0;              // 0: the next read receives from the driver
  std::array<char, 256> ErrorText{};  // NUL-terminated text of the last failed receive
};

// Per-frame callback of captureRead: the caller's user value, the frame's
// header and its first byte. Both stay valid until the callback returns.
using CaptureCallback = void (*)(void* user, const CaptureHeader& header, const uint8_t* data);

constexpr int32_t CaptureBufferSize = 256000;
constexpr int CaptureDriverBufferSize = 1000000;

// Opens the adapter for capture. nullptr on failure, with the reason in
// message; nothing stays open then.
std::unique_ptr<CaptureHandle> captureOpen(const std::string& name, bool promiscuous,
                                            std::string& message);

// Opens a capture file in place of an adapter, at full speed or at the
// recorded pace. On failure message reads "Cannot Open Capture File \"path\""
// or the adapter step that failed, then ": " and libpcap's reason.
std::unique_ptr<CaptureHandle> captureOpenFile(const std::string& path, bool recordedPace,
                                                std::string& message);

// Hands the records of one receive (or those kept back by an earlier call
// with a positive limit) to the callback, in order; at most limit records
// when limit > 0. Returns the records handed over, or -1 when the receive
// failed (ErrorText then holds the reason).
int32_t captureRead(CaptureHandle* handle, int32_t limit, CaptureCallback callback, void* user);

// True when the handle reads a capture file whose every frame was handed over.
bool captureAtEnd(const CaptureHandle* handle);

// Closes the adapter and releases the handle; handle is empty afterwards.
void captureClose(std::unique_ptr<CaptureHandle>& handle);

// The names of all adapters the driver offers, in its order, joined by the
// separator; empty when the driver gives no list.
void captureAdapterNames(char separator, std::string& names);

// The two formats of the driver's adapter-name list, walked as the driver
// leaves them: buffer is the whole name buffer, length the characters (8-bit)
// or 16-bit units to walk at most.
std::string adapterNames8(std::span<const uint8_t> buffer, uint32_t length, char separator);
// Units are UTF-16LE; the result is in Windows-1252, '?' for what it lacks.
std::string adapterNames16(std::span<const uint8_t> buffer, uint32_t length, char separator);

// libpcap's reason for the calling thread's last failed open or receive.
std::string captureDriverError();
