#pragma once
// The command line, in the conventions tcpdump and GNU tools follow.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"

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

// Seconds between two rounds of questions without --interval.
constexpr int DefaultQueryInterval = 30;
// The longest --interval: a day. Qt's timers, which read the community list
// again, count an int of milliseconds and misfire past 24 days.
constexpr int MaxQueryInterval = 86400;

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

// One line on `err` when --game-dir names a folder without the game, which
// detection then passes over.
void warnIfNoGameFolder(const std::string& gameDir, std::ostream& err);

// The line on standard error for a capture that could not start: the
// message, libpcap's reason, and what to do when rights are missing.
void reportCaptureFailure(const std::string& message, const std::string& driverReason,
                          std::ostream& err);

// Index of the adapter that -i names in the list, or -1: the adapter of that
// name, else, as with tcpdump, a number N picks the N-th (counted from 1, as
// -D numbers them). And the line that says there is none.
int adapterIndexOf(const std::vector<std::string>& adapters, const std::string& name);
std::string noSuchAdapterText(const std::string& name);

// One line of -D, as tcpdump prints it: "1.eth0 (description) [Up, Running]".
std::string adapterListLine(int number, const AdapterInfo& adapter);

// The text of --help.
std::string usageText();
