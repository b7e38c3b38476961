// libFuzzer target: arbitrary answers of the community list through its
// parser, under AddressSanitizer and UndefinedBehaviorSanitizer. Built and
// run by tools/fuzz.sh master_list.
#include <cstdio>
#include <cstdlib>

#include "fuzz/MasterListEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = runMasterListParser(data, size).fault;
  if (!fault.empty()) {
    std::fprintf(stderr, "community list fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
