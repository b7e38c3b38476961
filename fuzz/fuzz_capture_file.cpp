// libFuzzer target: arbitrary capture files through the session's readers,
// compared with libpcap's own loop over the same bytes, under
// AddressSanitizer and UndefinedBehaviorSanitizer. Built and run by
// tools/fuzz.sh capture_file.
#include <cstdio>
#include <cstdlib>

#include "fuzz/CaptureFileEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = runCaptureFileReaders(data, size).fault;
  if (!fault.empty()) {
    std::fprintf(stderr, "capture file fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
