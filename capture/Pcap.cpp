#include "capture/Pcap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

// How far ahead of the walk records are fetched into the cache.
constexpr size_t WalkPrefetchDistance = 2048;

void setErrorText(CaptureHandle& handle, const char* text) {
  const size_t n = std::min(std::strlen(text), handle.ErrorText.size() - 1);
  std::memcpy(handle.ErrorText.data(), text, n);
  handle.ErrorText[n] = '\0';
}

// The open steps after the adapter itself; every failure releases what was
// acquired (the handle's members close and free themselves).
std::unique_ptr<CaptureHandle> openSteps(const std::function<LPADAPTER()>& openAdapter,
                                          const std::string& openFailure, bool promiscuous,
                                          bool withReason, std::string& message) {
  PacketClearLastError();
  auto fail = [&](const std::string& text) {
    message = text;
    const std::string reason = PacketLastError();
    if (withReason && !reason.empty()) message += ": " + reason;
    return nullptr;
  };

  std::unique_ptr<CaptureHandle> handle;
  if (!PacketScriptedFault(PacketFault::AllocateHandle))
    handle.reset(new (std::nothrow) CaptureHandle());
  if (!handle) return fail("Cannot allocate pcap object");

  handle->Adapter.reset(openAdapter());
  if (!handle->Adapter) return fail(openFailure);

  if (!PacketSetHwFilter(handle->Adapter.get(),
                         promiscuous ? NDIS_PACKET_TYPE_PROMISCUOUS : NDIS_PACKET_TYPE_DIRECTED))
    return fail(promiscuous ? "Cannot set Device Filter to Promiscuous mode"
                            : "Cannot set Device Filter to Directed mode");

  NetType type;
  if (!PacketGetNetType(handle->Adapter.get(), &type))
    return fail("Cannot determine network type and speed");

  handle->BufferSize = CaptureBufferSize;
  if (!PacketScriptedFault(PacketFault::AllocateBuffer))
    handle->Buffer.reset(new (std::nothrow) uint8_t[CaptureBufferSize]());
  if (!handle->Buffer) return fail("Cannot allocate Link Header space");

  handle->Packet.reset(PacketAllocatePacket());
  if (!handle->Packet) return fail("Cannot allocate Global Packet Object");

  PacketInitPacket(handle->Packet.get(), handle->Buffer.get(),
                   static_cast<uint32_t>(handle->BufferSize));

  if (!PacketSetBuff(handle->Adapter.get(), CaptureDriverBufferSize))
    return fail("Not enough memory to allocate Driver buffer");

  return handle;
}

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page keeps the C1 code.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < 32; ++i) {
    if (Cp1252High[i] == c || (Cp1252High[i] == 0 && c == 0x80 + i))
      return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::unique_ptr<CaptureHandle> captureOpen(const std::string& name, bool promiscuous,
                                            std::string& message) {
  return openSteps([&] { return PacketOpenAdapter(name.c_str()); },
                   "Cannot Open Adapter \"" + name + "\"", promiscuous, false, message);
}

std::unique_ptr<CaptureHandle> captureOpenFile(const std::string& path, bool recordedPace,
                                                std::string& message) {
  return openSteps([&] { return PacketOpenFile(path.c_str(), recordedPace); },
                   "Cannot Open Capture File \"" + path + "\"", true, true, message);
}

int32_t captureRead(CaptureHandle* handle, int32_t limit, CaptureCallback callback, void* user) {
  if (!handle || !handle->Buffer) return -1;
  const std::span<const uint8_t> buffer(handle->Buffer.get(),
                                        static_cast<size_t>(handle->BufferSize));
  size_t pos = 0;
  size_t end = 0;
  if (handle->BytesLeft == 0) {
    if (!PacketReceivePacket(handle->Adapter.get(), handle->Packet.get(), true)) {
      setErrorText(*handle, "Read Error: PacketRecievePacket failed");
      return -1;
    }
    end = std::min<size_t>(handle->Packet->ulBytesReceived, buffer.size());
  } else {
    pos = static_cast<size_t>(handle->NextRecord - handle->Buffer.get());
    end = std::min(pos + static_cast<size_t>(handle->BytesLeft), buffer.size());
  }

  int32_t count = 0;
  while (pos < end) {
    // A record that would reach past the span is no record: the walk ends.
    CaptureHeader header;
    const std::span<const uint8_t> rest = buffer.subspan(pos, end - pos);
    if (!bpfReadHeader(rest, header) || header.HeaderLength < BpfHeaderSize ||
        header.HeaderLength > rest.size() ||
        header.CapturedLength > rest.size() - header.HeaderLength)
      break;
    // The records were written a whole buffer ago and have left the
    // nearest cache; asking for those ahead saves waiting on each in turn.
    if (rest.size() > WalkPrefetchDistance + 64) {
      __builtin_prefetch(rest.data() + WalkPrefetchDistance);
      __builtin_prefetch(rest.data() + WalkPrefetchDistance + 64);
    }
    if (callback) callback(user, header, rest.data() + header.HeaderLength);
    pos += bpfWordAlign(size_t{header.HeaderLength} + header.CapturedLength);
    ++count;
    if (limit > 0 && count >= limit) {
      if (pos < end) {
        handle->NextRecord = handle->Buffer.get() + pos;
        handle->BytesLeft = static_cast<int32_t>(end - pos);
      } else {
        handle->BytesLeft = 0;
      }
      return count;
    }
  }
  handle->BytesLeft = 0;
  return count;
}

bool captureAtEnd(const CaptureHandle* handle) {
  return handle && handle->BytesLeft == 0 && PacketIsEndOfFile(handle->Adapter.get());
}

void captureClose(std::unique_ptr<CaptureHandle>& handle) {
  if (!handle) return;
  handle->Adapter.reset();
  handle->Buffer.reset();
  handle.reset();
}

std::string adapterNames8(std::span<const uint8_t> buffer, uint32_t length, char separator) {
  std::string text(buffer.begin(), buffer.end());
  const size_t n = std::min<size_t>(length, text.size());
  for (size_t i = 0; i < n; ++i) {
    const bool nextIsNul = i + 1 >= text.size() || text[i + 1] == '\0';
    if (text[i] == '\0' && nextIsNul) break;
    if (text[i] == '\0' || text[i] == ' ') text[i] = separator;
  }
  return text.substr(0, text.find('\0'));
}

std::string adapterNames16(std::span<const uint8_t> buffer, uint32_t length, char separator) {
  std::u16string units(buffer.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(getLE16(buffer.subspan(2 * i).first<2>()));
  const size_t n = std::min<size_t>(length, units.size());
  for (size_t i = 0; i < n; ++i) {
    const bool nextIsNul = i + 1 >= units.size() || units[i + 1] == u'\0';
    if (units[i] == u'\0' && nextIsNul) break;
    if (units[i] == u'\0') units[i] = static_cast<unsigned char>(separator);
  }
  units.resize(std::min(units.size(), units.find(u'\0')));

  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      text += '?';  // beyond the code page
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      text += '?';
    } else {
      text += toCp1252(u);
    }
  }
  return text;
}

void captureAdapterNames(char separator, std::string& names) {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
  const bool eightBit =
      GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;

  std::array<uint8_t, 2048> buffer{};
  uint32_t length = 1024;
  if (!PacketGetAdapterNames(reinterpret_cast<char*>(buffer.data()), &length)) {
    names.clear();
    return;
  }
  names = eightBit ? adapterNames8(buffer, length, separator)
                   : adapterNames16(buffer, length, separator);
}

std::string captureDriverError() { return PacketLastError(); }
