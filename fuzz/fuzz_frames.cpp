// libFuzzer target: arbitrary frames down a captured reply's road, under
// AddressSanitizer and UndefinedBehaviorSanitizer, and the frame's payload
// through the one-pass decoder and the token-at-a-time one, which must
// agree. Built and run by tools/fuzz.sh.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FrameHandlerEntry.h"
#include "servers/Clock.h"
#include "servers/ReplyAssembler.h"
#include "tests/servers/ReferenceDecoder.h"

namespace {

// Empty when both decoders read the text alike.
const char* decodersDisagree(std::string_view text) {
  ServerReply fast, reference;
  ReplyPartInfo part;
  if (decodeReply(text, fast, &part) != reference::referenceDecodeReply(text, reference))
    return "the decoders disagree about the sections";
  // Both stamped by the fixed clock: every field is the decoders' own.
  if (!(fast == reference)) return "the decoders disagree about the record";
  const ReplyPartInfo expected = reference::referencePartInfo(text);
  if (!(part == expected) || !(replyPartInfo(text) == expected))
    return "the part information differs from the token-at-a-time reading";
  return nullptr;
}

}  // namespace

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
  // The payload as the frame test cuts it, and the whole input as a text.
  const auto payload = frame_handler_entry::datagramOf(data, size);
  for (const std::string_view text :
       {payload ? payload->payload : std::string_view(),
        std::string_view(reinterpret_cast<const char*>(data), size)}) {
    if (const char* fault = decodersDisagree(text)) {
      std::fprintf(stderr, "decoder fault: %s\n", fault);
      std::abort();
    }
  }
  return 0;
}
