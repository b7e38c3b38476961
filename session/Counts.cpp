/*
 * Turns the capture's and the table's counters into sentences. The terminal gets one plain English
 * line and a note on the game's version. The window gets a translated text that starts with the
 * same counts and adds advice by following the frames inwards: did any arrive, was a Giants reply
 * among them, is the program asking servers itself. The functions keep no state and read just
 * their arguments and the translations.
 */
#include "session/Counts.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>

#include "text/Windows1252.h"
#include "view/Translated.h"

namespace {

// Zero takes the plural like other numbers: 0 gives "0 frames", 1 gives "1 frame", 2 gives "2
// frames".
std::string counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

std::string countsText(const TrafficCounts& counts, const CaptureCounts& capture) {
  return counted(capture.frames, "frame", "frames") + " captured, " +
         std::to_string(capture.kernelDrops) + " dropped by the kernel, " +
         counted(counts.queryPortReplies, "UDP reply", "UDP replies") + " from port 8911, " +
         counted(counts.giantsReplies, "Giants reply", "Giants replies") + ", " +
         counted(counts.servers, "server", "servers");
}

// The folder is tested first, so a version is mentioned just for a game that was found.
std::string gameVersionNote(const GameInstall& install) {
  if (install.gameDir.empty()) return "no game found";
  return install.gameVersion.empty() ? "game version unknown" : "game " + install.gameVersion;
}

// The early returns are ordered: a capture file needs no advice on adapters or queries, and once a
// Giants reply was seen the counts alone are returned, even if the list is empty.
std::string nothingSeenText(const TrafficCounts& counts, const CaptureCounts& capture,
                            const std::string& adapter, FrameSource source) {
  // Shown in the window, so in its language; countsText stays English for
  // the terminal. English picks its forms by n == 1.
  const auto number = [](uint64_t n) { return static_cast<int>(std::min<uint64_t>(n, INT32_MAX)); };
  // The translation takes an int, so each 64-bit count is capped at INT32_MAX first: 5000000000
  // frames show as 2147483647 instead of wrapping to a wrong or negative number.
  const int frames = number(capture.frames);
  const int drops = number(capture.kernelDrops);
  const int portReplies = number(counts.queryPortReplies);
  const int giantsReplies = number(counts.giantsReplies);
  const int servers = number(counts.servers);
  const std::string seen =
      (frames == 1 ? translated("Counts", "%n frame captured", nullptr, frames)
                   : translated("Counts", "%n frames captured", nullptr, frames)) +
      translated("Counts", ", %n dropped by the kernel", nullptr, drops) +
      (portReplies == 1
           ? translated("Counts", ", %n UDP reply from port 8911", nullptr, portReplies)
           : translated("Counts", ", %n UDP replies from port 8911", nullptr, portReplies)) +
      (giantsReplies == 1 ? translated("Counts", ", %n Giants reply", nullptr, giantsReplies)
                          : translated("Counts", ", %n Giants replies", nullptr, giantsReplies)) +
      (servers == 1 ? translated("Counts", ", %n server", nullptr, servers)
                    : translated("Counts", ", %n servers", nullptr, servers));
  // The counts are joined as Windows-1252 text but filled into a QString, so they are converted on
  // the way in and the whole sentence is converted back.
  std::string text = toWindows1252(
      QCoreApplication::translate("Counts", "Nothing seen yet: %1.").arg(fromWindows1252(seen)));
  if (source.file)
    return text + translated("Counts", "\nNo reply of a Giants server in the capture file so far.");
  if (counts.giantsReplies > 0) return text;
  if (capture.frames == 0) {
    // Two whole sentences instead of one put together from pieces, so that a translator can place
    // the adapter's name freely; the one for an empty name has no %1 to fill.
    const QString check =
        adapter.empty()
            ? QCoreApplication::translate("Counts",
                                          "\nCheck the adapter: -D lists them, -i NAME picks "
                                          "another; the capture right: setcap cap_net_raw=eip on "
                                          "vantorel-capture; and whether anything here is querying "
                                          "the servers, as the game's multiplayer screen does.")
            : QCoreApplication::translate(
                  "Counts",
                  "\nCheck the adapter (\"%1\" now): -D lists them, -i NAME picks another; the "
                  "capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything "
                  "here is querying the servers, as the game's multiplayer screen does.")
                  .arg(fromWindows1252(adapter));
    text += toWindows1252(check);
  } else {
    text += translated("Counts",
                       "\nFrames come, but no Giants server's reply among them: is anything here "
                       "querying the Giants servers?");
  }
  // With query mode on already, advising to turn it on would be no help, so this hint replaces the
  // last one.
  if (source.asking)
    return text + translated("Counts",
                             "\nQuery mode is on; no server has answered yet: check the names "
                             "asked and that UDP to port 8911 gets out.");
  return text + translated("Counts",
                           "\nQuery mode asks the servers itself: the Servers button, --query "
                           "HOST, --servers FILE, --lan, or today's servers from the community's "
                           "list: --master, or \"Ask the community server list\" in Options.");
}
