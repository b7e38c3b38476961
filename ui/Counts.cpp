#include "ui/Counts.h"

namespace {

std::string counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// What an empty list suggests: asking the servers, the community's list
// among the ways.
const std::string AskThemYourself =
    "--query HOST, --servers FILE, --lan, or today's servers from the community's list: "
    "--master, or \"Ask the community server list\" in Options.";

}  // namespace

std::string countsText(const TrafficCounts& counts, uint64_t kernelDrops) {
  return counted(counts.frames, "frame", "frames") + " captured, " +
         std::to_string(kernelDrops) + " dropped by the kernel, " +
         counted(counts.queryPortReplies, "UDP reply", "UDP replies") + " from port 8911, " +
         counted(counts.giantsReplies, "Giants reply", "Giants replies") + ", " +
         counted(counts.servers, "server", "servers");
}

std::string nothingSeenText(const TrafficCounts& counts, uint64_t kernelDrops,
                            const std::string& adapter) {
  std::string text = "nothing seen yet: " + countsText(counts, kernelDrops) + ". ";
  const std::string on = adapter.empty() ? std::string("this adapter") : '"' + adapter + '"';
  if (counts.frames == 0)
    text += "Check that " + on +
            " is the one the game traffic passes (-D lists them), that capturing is allowed "
            "(setcap on vantorel-capture), and that something is asking the servers; "
            "or ask them yourself: " +
            AskThemYourself;
  else if (counts.giantsReplies == 0)
    text += "Replies come, but none from a Giants server: nothing here asks the Giants "
            "servers. Ask them yourself: " +
            AskThemYourself;
  return text;
}
