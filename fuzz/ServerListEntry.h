#pragma once
// One input through the server-list file reader, shared by the libFuzzer
// target and the test that replays its corpus. An input is one file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "query/ServerQuerier.h"

struct ServerListOutcome {
  size_t targets = 0;
  size_t errors = 0;
  std::string fault;  // empty when the reading is sound
};

namespace server_list_entry {

// Empty when the reading is sound: every error names its line, every
// target has a host and a port, and the list written back reads back the
// same, without errors.
inline std::string check(const std::vector<QueryTarget>& targets,
                         const std::vector<std::string>& errors) {
  for (const std::string& error : errors)
    if (!error.starts_with("line ")) return "an error that names no line";
  for (const QueryTarget& target : targets)
    if (target.host.empty() || target.port == 0) return "a target without host or port";
  std::ostringstream out;
  writeServerList(out, targets);
  std::istringstream again(out.str());
  std::vector<std::string> errorsAgain;
  if (readServerList(again, errorsAgain) != targets) return "the list written back reads otherwise";
  if (!errorsAgain.empty()) return "the list written back has errors: " + errorsAgain[0];
  return {};
}

}  // namespace server_list_entry

inline ServerListOutcome runServerListReader(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> errors;
  const std::vector<QueryTarget> targets = readServerList(in, errors);
  return {targets.size(), errors.size(), server_list_entry::check(targets, errors)};
}
