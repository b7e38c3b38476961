// Addresses as dotted text and back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "servers/Records.h"

namespace {

TEST(AddressTextTest, DottedTextAndBackAgree) {
  const struct {
    const char* text;
    std::optional<std::string> back;  // what addressToText gives again; nothing: no address
  } cases[] = {
      {"10.0.0.2", "10.0.0.2"},
      {"255.255.255.255", "255.255.255.255"},
      {"0.0.0.0", "0.0.0.0"},
      {"192.168.001.020", "192.168.1.20"},
      {"256.0.0.1", std::nullopt},
      {"10.0.0", std::nullopt},
      {"10.0.0.2.", std::nullopt},
      {"10..0.2", std::nullopt},
      {" 10.0.0.2", std::nullopt},
      {"10.0.0.2x", std::nullopt},
      {"10.0.0.0002", std::nullopt},
      {"+1.0.0.2", std::nullopt},
      {"giants.example", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<uint32_t> address = addressFromText(c.text);
    ASSERT_EQ(address.has_value(), c.back.has_value());
    if (address) {
      EXPECT_EQ(addressToText(*address), *c.back);
    }
  }
  // The bytes in frame order, first byte first.
  const uint8_t bytes[4] = {10, 0, 0, 2};
  uint32_t expected;
  std::memcpy(&expected, bytes, 4);
  EXPECT_EQ(addressFromText("10.0.0.2"), expected);
}

}  // namespace
