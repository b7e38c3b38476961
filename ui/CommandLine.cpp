#include "ui/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "install/GameInstall.h"

namespace {

bool parseSeconds(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                             std::string& error) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "option " + arg + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (arg == "-i") {
      if (!value(line.Adapter)) return std::nullopt;
    } else if (arg == "-r") {
      if (!value(line.CaptureFile)) return std::nullopt;
    } else if (arg == "--game-dir") {
      if (!value(line.GameDir)) return std::nullopt;
    } else if (arg == "--seconds") {
      std::string text;
      if (!value(text)) return std::nullopt;
      int seconds = 0;
      if (!parseSeconds(text, seconds)) {
        error = "--seconds needs a whole number of seconds above 0, not \"" + text + "\"";
        return std::nullopt;
      }
      line.Seconds = seconds;
    } else if (arg == "-D") {
      line.listAdapters = true;
    } else if (arg == "--json") {
      line.Json = true;
    } else if (arg == "--demo") {
      line.Demo = true;
    } else if (arg == "--help" || arg == "-h") {
      line.Help = true;
    } else if (arg == "--version") {
      line.Version = true;
    } else {
      error = arg.starts_with("-") ? "unknown option " + arg + " (see --help)"
                                   : "unexpected argument \"" + arg + "\" (see --help)";
      return std::nullopt;
    }
  }
  if (!line.Adapter.empty() && !line.CaptureFile.empty()) {
    error = "-i and -r exclude each other: capture on an adapter or read a file";
    return std::nullopt;
  }
  if (line.Seconds && !line.Json) {
    error = "--seconds only applies with --json";
    return std::nullopt;
  }
  if (line.Seconds && !line.CaptureFile.empty()) {
    error = "--seconds applies to live capture, not to -r";
    return std::nullopt;
  }
  if (line.Demo &&
      (!line.Adapter.empty() || !line.CaptureFile.empty() || line.Json || !line.GameDir.empty())) {
    error =
        "--demo brings its own capture and game folder; it takes no -i, -r, --json or --game-dir";
    return std::nullopt;
  }
  return line;
}

void warnIfNoGameFolder(const std::string& gameDir, std::ostream& err) {
  if (!gameDir.empty() && !isGameFolder(gameDir))
    err << "vantorel: " << gameDir
        << " holds no Giants.exe with bin\\worldlist.bin; looking elsewhere for the game\n";
}

void reportCaptureFailure(const std::string& message, const std::string& driverReason,
                          std::ostream& err) {
  err << "vantorel: " << message;
  if (!driverReason.empty()) err << ": " << driverReason;
  err << '\n';
  if (driverReason.find("ermission") != std::string::npos ||
      driverReason.find("not permitted") != std::string::npos)
    err << "vantorel: capturing needs the right CAP_NET_RAW; give it once with\n"
           "  sudo setcap cap_net_raw=eip <path to vantorel>\n";
}

int adapterIndexOf(const std::vector<std::string>& adapters, const std::string& name) {
  const auto it = std::find(adapters.begin(), adapters.end(), name);
  return it == adapters.end() ? -1 : static_cast<int>(it - adapters.begin());
}

std::string noSuchAdapterText(const std::string& name) {
  return "vantorel: no adapter named \"" + name + "\" (-D lists them)\n";
}

std::string usageText() {
  return "Usage: vantorel [options]\n"
         "Shows the Giants: Citizen Kabuto servers whose replies reach this machine.\n"
         "\n"
         "  -i NAME          capture on this adapter instead of the first\n"
         "  -r FILE          read frames from a pcap/pcapng capture file\n"
         "  -D               list the adapters, one per line, and exit\n"
         "  --game-dir DIR   use this game folder; detection starts from it\n"
         "  --json           no window: print the server table as JSON and exit\n"
         "                   (after the file with -r, else after --seconds of capture)\n"
         "  --seconds N      with --json: capture live for N seconds (default 10)\n"
         "  --demo           try the program without the game: a bundled sample capture\n"
         "  --help           show this text\n"
         "  --version        show the version\n";
}
