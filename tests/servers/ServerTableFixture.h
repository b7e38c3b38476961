#pragma once
// The table the server table tests fill: replies arrive from a source
// address or are published decoded.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ReplyArrival.h"
#include "servers/Decode.h"
#include "servers/ServerTable.h"

class ServerTableTest : public ::testing::Test {
 protected:
  void arrive(const std::string& reply, std::array<uint8_t, 4> source = {192, 168, 1, 20}) {
    arriveReply(table, reply, source);
  }

  ServerRef publish(const std::string& reply) {
    auto r = std::make_shared<ServerReply>();
    decodeReply("\\gamename\\giants" + reply, *r);
    table.publish(r);
    return r;
  }

  // The servers, read under the table's lock.
  std::vector<ServerRef> servers() const {
    const auto guard = table.lock();
    return table.servers();
  }

  ServerTable table;
};
