// libFuzzer target: arbitrary frames through the frame handler, under
// AddressSanitizer and UndefinedBehaviorSanitizer. Built and run by
// tools/fuzz.sh.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FrameHandlerEntry.h"
#include "servers/Clock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A fixed clock: the local-time conversion does not depend on the input
  // and would only slow the run down.
  setClock([] { return 45000.5; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FrameOutcome outcome = runFrameHandler(data, size);
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "frame handler fault: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
