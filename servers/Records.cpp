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

std::string serverKeyToText(ServerKey key) {
  std::string text = addressToText(key.address);
  if (key.port != ReplyPort) text += ':' + std::to_string(key.port);
  return text;
}

std::optional<ServerKey> serverKeyFromText(std::string_view text) {
  const size_t colon = text.find(':');
  const std::optional<uint32_t> address = addressFromText(text.substr(0, colon));
  if (!address) return std::nullopt;
  if (colon == std::string_view::npos) return ServerKey{*address};
  const std::string_view digits = text.substr(colon + 1);
  // Digits only, so that a sign, blanks or "0x" are no port.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  unsigned port = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (port == 0 || port > 65535) return std::nullopt;
  return ServerKey{*address, static_cast<uint16_t>(port)};
}
