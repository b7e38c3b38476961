#include "servers/Records.h"

#include <charconv>
#include <cstring>

std::string addressToText(uint32_t address) {
  unsigned char b[4];
  std::memcpy(b, &address, 4);
  std::string text;
  text.reserve(15);
  for (int i = 0; i < 4; ++i) {
    if (i) text += '.';
    text += std::to_string(b[i]);
  }
  return text;
}

std::optional<uint32_t> addressFromText(std::string_view text) {
  unsigned char b[4];
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i && (at == end || *at++ != '.')) return std::nullopt;
    // At most three digits, so that "0001" or a sign is no part of one.
    const char* digitsEnd = at;
    while (digitsEnd != end && digitsEnd - at < 4 && *digitsEnd >= '0' && *digitsEnd <= '9')
      ++digitsEnd;
    unsigned value = 0;
    if (digitsEnd - at < 1 || digitsEnd - at > 3) return std::nullopt;
    std::from_chars(at, digitsEnd, value);
    if (value > 255) return std::nullopt;
    b[i] = static_cast<unsigned char>(value);
    at = digitsEnd;
  }
  if (at != end) return std::nullopt;
  uint32_t address;
  std::memcpy(&address, b, 4);
  return address;
}
