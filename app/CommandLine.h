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
  std::string adapter;                // -i NAME
  std::string captureFile;            // -r FILE ("-" is standard input)
  bool listAdapters = false;          // -D
  std::string gameDir;                // --game-dir DIR
  bool json = false;                  // --json
  bool jsonLines = false;             // --json-lines
  bool verbose = false;               // -v
  std::optional<int> seconds;         // --seconds N
  bool demo = false;                  // --demo
  bool help = false;                  // -h, --help
  bool version = false;               // --version
  std::vector<std::string> queries;   // --query HOST[:PORT], repeatable
  std::string serversFile;            // --servers FILE
  bool lan = false;                   // --lan
  std::optional<int> interval;        // --interval S
  bool once = false;                  // --once
  std::vector<std::string> watches;   // --watch ADDR[:PORT], repeatable
  std::optional<std::string> master;  // --master [URL]: the community list's address
  // Qt's own options (-style fusion, -platform offscreen, -reverse, ...),
  // each with its value, in their order: passed to QApplication.
  std::vector<std::string> qtOptions;
};

// True for a run without window: --json or --json-lines.
inline bool isHeadless(const CommandLine& line) { return line.json || line.jsonLines; }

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
