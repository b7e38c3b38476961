#pragma once
// The capture record header that the driver puts in front of every frame in
// a receive buffer, and the byte-level helpers that write and read it. The
// header is little-endian and packed; it is always encoded and decoded field
// by field, never laid over the buffer.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct bpf_hdr {
  uint32_t Seconds = 0;         // time stamp, whole seconds
  uint32_t Microseconds = 0;    // time stamp, microseconds within the second
  uint32_t CapturedLength = 0;  // frame bytes present in the buffer
  uint32_t OriginalLength = 0;  // frame length on the wire
  uint16_t HeaderLength = 0;    // from the header's start to the first frame byte
};

// Bytes the encoded fields take.
constexpr size_t BpfHeaderSize = 18;
// HeaderLength that the driver writes: the fields padded as the driver's
// own structure is, so frames start on a 4-byte boundary.
constexpr uint16_t BpfHeaderLength = 20;
// Records start on multiples of this.
constexpr size_t BpfAlignment = 4;

constexpr size_t bpfWordAlign(size_t x) { return (x + (BpfAlignment - 1)) & ~(BpfAlignment - 1); }

// On a little-endian machine the bytes are the value's own, copied whole.
inline void putLE16(std::span<uint8_t, 2> out, uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), &v, 2);
  } else {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
  }
}

inline void putLE32(std::span<uint8_t, 4> out, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), &v, 4);
  } else {
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline uint16_t getLE16(std::span<const uint8_t, 2> in) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t v;
    std::memcpy(&v, in.data(), 2);
    return v;
  } else {
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
  }
}

inline uint32_t getLE32(std::span<const uint8_t, 4> in) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, in.data(), 4);
    return v;
  } else {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
  }
}

// Writes the header's fields at the start of out and zero-fills the rest of
// its HeaderLength; false (nothing written) when out is too short for it.
inline bool bpfWriteHeader(std::span<uint8_t> out, const bpf_hdr& h) {
  const size_t length = h.HeaderLength < BpfHeaderSize ? BpfHeaderSize : h.HeaderLength;
  if (out.size() < length) return false;
  putLE32(out.subspan<0, 4>(), h.Seconds);
  putLE32(out.subspan<4, 4>(), h.Microseconds);
  putLE32(out.subspan<8, 4>(), h.CapturedLength);
  putLE32(out.subspan<12, 4>(), h.OriginalLength);
  putLE16(out.subspan<16, 2>(), h.HeaderLength);
  for (size_t i = BpfHeaderSize; i < length; ++i) out[i] = 0;
  return true;
}

// Reads a header from the start of in; false when in is too short for one.
inline bool bpfReadHeader(std::span<const uint8_t> in, bpf_hdr& h) {
  if (in.size() < BpfHeaderSize) return false;
  h.Seconds = getLE32(in.subspan<0, 4>());
  h.Microseconds = getLE32(in.subspan<4, 4>());
  h.CapturedLength = getLE32(in.subspan<8, 4>());
  h.OriginalLength = getLE32(in.subspan<12, 4>());
  h.HeaderLength = getLE16(in.subspan<16, 2>());
  return true;
}
