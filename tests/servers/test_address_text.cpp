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
      {"10.0.0.2", "10.0.0.2"},         {"255.255.255.255", "255.255.255.255"},
      {"0.0.0.0", "0.0.0.0"},           {"192.168.001.020", "192.168.1.20"},
      {"256.0.0.1", std::nullopt},      {"10.0.0", std::nullopt},
      {"10.0.0.2.", std::nullopt},      {"10..0.2", std::nullopt},
      {" 10.0.0.2", std::nullopt},      {"10.0.0.2x", std::nullopt},
      {"10.0.0.0002", std::nullopt},    {"+1.0.0.2", std::nullopt},
      {"giants.example", std::nullopt}, {"", std::nullopt},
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

namespace {

// A server as text: its address, and its query port when that is not 8911.
TEST(ServerKeyTextTest, AddressWithAPortOtherThan8911AndBack) {
  const struct {
    const char* text;
    std::optional<uint16_t> port;  // the port read; nothing: no server key
    const char* back;
  } cases[] = {
      {"10.0.0.2", 8911, "10.0.0.2"},  // a bare address, as earlier settings hold it
      {"10.0.0.2:8911", 8911, "10.0.0.2"},
      {"10.0.0.2:8912", 8912, "10.0.0.2:8912"},
      {"10.0.0.2:1", 1, "10.0.0.2:1"},
      {"10.0.0.2:65535", 65535, "10.0.0.2:65535"},
      {"10.0.0.2:08912", 8912, "10.0.0.2:8912"},
      {"10.0.0.2:0", std::nullopt, ""},
      {"10.0.0.2:65536", std::nullopt, ""},
      {"10.0.0.2:", std::nullopt, ""},
      {"10.0.0.2:+8912", std::nullopt, ""},
      {"10.0.0.2:-1", std::nullopt, ""},
      {"10.0.0.2:8912x", std::nullopt, ""},
      {"10.0.0.2:8912:1", std::nullopt, ""},
      {"10.0.0.2: 8912", std::nullopt, ""},
      {"10.0.0.2:0x22d0", std::nullopt, ""},
      {"10.0.0.2:000008912", std::nullopt, ""},
      {"10.0.0:8912", std::nullopt, ""},
      {":8912", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<ServerKey> key = serverKeyFromText(c.text);
    ASSERT_EQ(key.has_value(), c.port.has_value());
    if (!key) continue;
    EXPECT_EQ(key->port, *c.port);
    EXPECT_EQ(key->address, *addressFromText("10.0.0.2"));
    EXPECT_EQ(serverKeyToText(*key), c.back);
  }
}

}  // namespace
