// libFuzzer target: arbitrary server-list files through readServerList,
// under AddressSanitizer and UndefinedBehaviorSanitizer. Built and run by
// tools/fuzz.sh server_list.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ServerListEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = runServerListReader(data, size).fault;
  if (!fault.empty()) {
    std::fprintf(stderr, "server list fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
