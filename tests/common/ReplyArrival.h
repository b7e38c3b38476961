#pragma once
// Hands a reply's payload to a table as capture does: from the source
// address and port, at the current time.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "servers/Clock.h"
#include "servers/ServerTable.h"

inline void arriveReply(ServerTable& table, std::string_view payload,
                        std::array<uint8_t, 4> source = {192, 168, 1, 20},
                        uint16_t port = ReplyPort) {
  uint32_t address = 0;
  std::memcpy(&address, source.data(), 4);
  table.handlePayload(address, port, payload);
}
