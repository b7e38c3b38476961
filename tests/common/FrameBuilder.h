#pragma once
// Builds Ethernet/IPv4/UDP frames around a reply text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> makeFrame(const std::string& payload,
                                      std::array<uint8_t, 4> source = {192, 168, 1, 20},
                                      uint16_t sourcePort = 8911, uint8_t protocol = 17) {
  std::vector<uint8_t> f(42 + payload.size(), 0);
  f[12] = 0x08;  // EtherType IPv4
  f[14] = 0x45;
  f[23] = protocol;
  for (int i = 0; i < 4; ++i) f[26 + i] = source[i];
  f[34] = static_cast<uint8_t>(sourcePort >> 8);
  f[35] = static_cast<uint8_t>(sourcePort);
  const size_t udpLength = 8 + payload.size();
  f[38] = static_cast<uint8_t>(udpLength >> 8);
  f[39] = static_cast<uint8_t>(udpLength);
  for (size_t i = 0; i < payload.size(); ++i) f[42 + i] = static_cast<uint8_t>(payload[i]);
  return f;
}
