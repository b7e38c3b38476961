#pragma once
// Turning a captured frame into a server record: the frame test, the reply
// text and its backslash-delimited key/value pairs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "servers/Records.h"

// Fixed frame offsets (Ethernet II, 20-byte IPv4 header, UDP).
constexpr size_t OffsetProtocol = 23;
constexpr size_t OffsetSourceAddress = 26;
constexpr size_t OffsetSourcePort = 34;
constexpr size_t OffsetUdpLength = 38;
constexpr size_t OffsetPayload = 42;
constexpr uint16_t ReplyPort = 8911;

// Player slots beyond this index are ignored: no real server has that many,
// and a forged key must not make a record allocate without bound.
constexpr int32_t MaxPlayerIndex = 1023;

// Converts the whole text to a signed 32-bit number the way the game's
// tools do: leading blanks, an optional sign, or a hexadecimal number after
// "$", "x", "X", "0x" or "0X"; the first zero byte ends the text. Returns
// false when the text is not entirely such a number.
bool textToInt(std::string_view text, int32_t& value);

// Takes the next backslash-introduced token off the front of `rest`.
std::string_view nextToken(std::string_view& rest);

// Decodes the pairs of a reply text into `record` and its players, and
// says which sections (ReplySection bits) the text carried.
unsigned decodeReply(std::string_view text, ServerReply& record);

// What the frame step keeps of a captured frame: where the datagram came
// from and its payload (pointing into the frame).
struct FramePayload {
  uint32_t Address = 0;  // source address bytes in frame order
  uint16_t Port = 0;     // source port
  std::string_view Payload;
};

// The frame test: the source and payload of a UDP frame from source port
// 8911, or nothing for any other frame. Never reads past `length` bytes; a
// UDP length that claims more than was captured is cut to the frame.
std::optional<FramePayload> framePayload(const uint8_t* frame, size_t length);

// The frame test and decoding of that one frame by itself: a new record
// for a reply frame, or nothing for any other frame.
ServerRef decodeFrame(const uint8_t* frame, size_t length);
