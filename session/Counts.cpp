#include "session/Counts.h"

namespace {

std::string counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// The remedy for a list that stays empty: query mode, in which the program
// asks the servers itself; the community's list among the ways.
const std::string QueryMode =
    "\nQuery mode asks the servers itself: the Servers button, --query HOST, --servers FILE, "
    "--lan, or today's servers from the community's list: --master, or \"Ask the community "
    "server list\" in Options.";

}  // namespace

std::string countsText(const TrafficCounts& counts, const CaptureCounts& capture) {
  return counted(capture.frames, "frame", "frames") + " captured, " +
         std::to_string(capture.kernelDrops) + " dropped by the kernel, " +
         counted(counts.queryPortReplies, "UDP reply", "UDP replies") + " from port 8911, " +
         counted(counts.giantsReplies, "Giants reply", "Giants replies") + ", " +
         counted(counts.servers, "server", "servers");
}

std::string gameVersionNote(const GameInstall& install) {
  if (install.gameDir.empty()) return "no game found";
  return install.gameVersion.empty() ? "game version unknown" : "game " + install.gameVersion;
}

std::string nothingSeenText(const TrafficCounts& counts, const CaptureCounts& capture,
                            const std::string& adapter, FrameSource source) {
  std::string text = "Nothing seen yet: " + countsText(counts, capture) + ".";
  if (source.file) return text + "\nNo reply of a Giants server in the capture file so far.";
  if (counts.giantsReplies > 0) return text;
  const std::string on = adapter.empty() ? std::string() : " (\"" + adapter + "\" now)";
  if (capture.frames == 0)
    text += "\nCheck the adapter" + on +
            ": -D lists them, -i NAME picks another; the capture right: "
            "setcap cap_net_raw=eip on vantorel-capture; and whether anything here is "
            "querying the servers, as the game's multiplayer screen does.";
  else
    text +=
        "\nFrames come, but no Giants server's reply among them: is anything here "
        "querying the Giants servers?";
  if (source.asking)
    return text +
           "\nQuery mode is on; no server has answered yet: check the names asked and "
           "that UDP to port 8911 gets out.";
  return text + QueryMode;
}
