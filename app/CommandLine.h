#pragma once
// The command line, in the conventions tcpdump and GNU tools follow.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"
#include "session/Querying.h"
#include "session/StartNotices.h"

struct CommandLine {
  std::string Adapter;         // -i NAME
  std::string CaptureFile;     // -r FILE ("-" is standard input)
  bool listAdapters = false;   // -D
  std::string GameDir;         // --game-dir DIR
  bool Json = false;           // --json
  bool JsonLines = false;      // --json-lines
  bool Verbose = false;        // -v
  std::optional<int> Seconds;  // --seconds N
  bool Demo = false;           // --demo
  bool Help = false;           // -h, --help
  bool Version = false;        // --version
  std::vector<std::string> Queries;  // --query HOST[:PORT], repeatable
  std::string ServersFile;           // --servers FILE
  bool Lan = false;                  // --lan
  std::optional<int> Interval;       // --interval S
  bool Once = false;                 // --once
  std::vector<std::string> Watches;  // --watch ADDR[:PORT], repeatable
  std::optional<std::string> Master; // --master [URL]: the community list's address
  // Qt's own options (-style fusion, -platform offscreen, -reverse, ...),
  // each with its value, in their order: passed to QApplication.
  std::vector<std::string> QtOptions;
};

// True for a run without window: --json or --json-lines.
inline bool isHeadless(const CommandLine& line) { return line.Json || line.JsonLines; }

// Live capture time of a --json run without --seconds.
constexpr int DefaultJsonSeconds = 10;

// How long a headless run captures live: --seconds, else 10 s for --json;
// nothing (until a signal) for --json-lines without --seconds, and for a
// capture file, which ends with its last frame.
std::optional<std::chrono::seconds> liveCaptureTime(const CommandLine& line);

// Parses the arguments after the program name. On a mistake returns nothing
// and sets `error` to one line that says what is wrong.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                             std::string& error);

// One line of -D, as tcpdump prints it: "1.eth0 (description) [Up, Running]".
std::string adapterListLine(int number, const AdapterInfo& adapter);

// The text of --help.
std::string usageText();
