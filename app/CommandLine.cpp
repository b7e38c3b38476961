/*
 * Turns the argument list into a CommandLine, driven by the table Options. parseCommandLine first
 * parts Qt's arguments from the program's own, then runs getopt_long over the latter; each code it
 * returns leads back to a table entry, through whose member pointer apply checks and stores the
 * value. Only when all options are stored does checkConflicts look at them together. The first
 * mistake ends the parse with one line in `error`. getopt_long keeps its state in globals such as
 * optind and optarg, so two threads must not parse at once. The same table yields the option list
 * of --help.
 */
#include "app/CommandLine.h"

#include <getopt.h>
#include <pcap/pcap.h>

#include <QUrl>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <ostream>
#include <string_view>
#include <variant>

#include "install/GameInstall.h"
#include "master/MasterList.h"
#include "servers/Records.h"
#include "session/Settings.h"

namespace {

// What an option sets. A flag sets a bool; a text option a string; a
// duration a whole number of seconds above 0; a repeatable option collects
// its values; an address its value, or its default when given without one.
using Target =
    std::variant<bool CommandLine::*, std::string CommandLine::*, std::optional<int> CommandLine::*,
                 std::vector<std::string> CommandLine::*,
                 std::optional<std::string> CommandLine::*>;

// An entry needs a long name, a letter or both: displayName takes the letter when the name is
// null. An entry without a letter is known to getopt_long by its place in the table.
struct Option {
  const char* name;   // long name without the dashes, or nullptr
  char letter;        // short name, or 0
  const char* value;  // the value's name in --help, "[NAME]" when it may be left
                      // out; nullptr for a flag
  const char* help;   // a '\n' starts another line of help
  // The member's type picks the branch of apply. A std::optional<std::string> is checked as an
  // http or https address there, so another kind of optional text needs a branch of its own.
  Target target;
};

// Every option, in the order --help lists them. getopt_long does the
// parsing: -ieth0, --seconds=5, unique abbreviations of long names, and --.
const Option Options[] = {
    {nullptr, 'i', "NAME",
     "capture on this adapter instead of the first; a number N\n"
     "picks the N-th of -D, \"any\" all of them",
     &CommandLine::adapter},
    {nullptr, 'r', "FILE", "read frames from a pcap/pcapng capture file\n(- for standard input)",
     &CommandLine::captureFile},
    {nullptr, 'D', nullptr, "list the adapters, numbered, with their state, and exit",
     &CommandLine::listAdapters},
    {"game-dir", 0, "DIR", "use this game folder; detection starts from it", &CommandLine::gameDir},
    {"json", 0, nullptr,
     "no window: print the server table as JSON and exit\n"
     "(after the file with -r, else after --seconds of capture)",
     &CommandLine::json},
    {"json-lines", 0, nullptr,
     "no window: print each server record as it comes in, one JSON\n"
     "object a line; until the end of the file with -r, else until\n"
     "--seconds have passed or a signal ends it",
     &CommandLine::jsonLines},
    {"seconds", 0, "N",
     "with --json or --json-lines: capture live for N seconds\n"
     "(--json: 10 by default)",
     &CommandLine::seconds},
    {nullptr, 'v', nullptr,
     "count frames, kernel drops, replies and servers on standard\n"
     "error: at the end without a window, else every 10 seconds",
     &CommandLine::verbose},
    {"demo", 0, nullptr, "try the program without the game: a bundled sample capture",
     &CommandLine::demo},
    {"query", 0, "HOST",
     "ask this game server ourselves, at HOST or HOST:PORT\n"
     "(port 8911 unless given); repeatable",
     &CommandLine::queries},
    {"servers", 0, "FILE",
     "ask the servers of this list: one host[:port] a line,\n"
     "# comments (default: ~/.config/vantorel/servers)",
     &CommandLine::serversFile},
    {"lan", 0, nullptr, "ask the local networks too: a broadcast on each up\nIPv4 interface",
     &CommandLine::lan},
    {"interval", 0, "S", "ask again every S seconds (default 30, at most 86400)",
     &CommandLine::interval},
    {"once", 0, nullptr,
     "with --json or --json-lines: ask in one round and end as\nsoon as every server answered or "
     "timed out",
     &CommandLine::once},
    {"master", 0, "[URL]",
     "read the community's server list and ask its servers\n"
     "too, at start and every --interval (default URL\n"
     "https://giants.azurewebsites.net/api/servers)",
     &CommandLine::master},
    {"watch", 0, "ADDR[:PORT]",
     "watch the server at this dotted address (with :PORT\n"
     "when its query port is not 8911) from the start:\n"
     "keep its replies, the newest 32 MiB (with --json: in\n"
     "\"histories\");\n"
     "repeatable",
     &CommandLine::watches},
    {"help", 'h', nullptr, "show this text", &CommandLine::help},
    {"version", 0, nullptr, "show the version", &CommandLine::version},
};

// The options QApplication takes out of its arguments: those with a value
// as the next argument (and, where Qt reads it so, after '='), and flags.
// Qt takes them with one dash or two.
constexpr const char* QtValueOptions[] = {
    "style",   "stylesheet",      "platform",    "platformpluginpath", "platformtheme", "plugin",
    "session", "qwindowgeometry", "qwindowicon", "qwindowtitle",       "display",       "geometry"};
// These are matched with their value after '=', as one argument. A name that stands only in
// QtValueOptions is not: -platform=NAME counts as no Qt option and goes on to getopt_long.
constexpr const char* QtJoinedOptions[] = {"style", "stylesheet", "qmljsdebugger"};
constexpr const char* QtFlags[] = {"reverse", "widgetcount"};

// The name of a Qt option in `arg` ("-style", "--style=x": "style"), or empty.
std::string_view qtOptionName(std::string_view arg) {
  // A lone "-" gives an empty name here, and "--" gives one after the prefix is cut, so neither
  // passes for a Qt option. The result points into the caller's text and must not outlive it.
  if (!arg.starts_with('-') || arg.size() < 2) return {};
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg;
}

// How many arguments from `at` on are one of Qt's options: 0 (not one), 1
// or 2 (with its value).
size_t qtOptionLength(const std::vector<std::string>& args, size_t at) {
  const std::string_view name = qtOptionName(args[at]);
  if (name.empty()) return 0;
  for (const char* flag : QtFlags)
    if (name == flag) return 1;
  // The '=' must follow the name directly. For "stylesheet=x" the entry "style" fits as a prefix,
  // but the next character is 's', so the loop goes on to "stylesheet".
  for (const char* option : QtJoinedOptions)
    if (name.starts_with(option) && name.size() > std::string_view(option).size() &&
        name[std::string_view(option).size()] == '=')
      return 1;
  // As the last argument such an option still counts, with length 1. That is how parseCommandLine
  // tells that its value is missing.
  for (const char* option : QtValueOptions)
    if (name == option) return at + 1 < args.size() ? 2 : 1;
  return 0;
}

// getopt_long reports a long option by this code: above every letter.
constexpr int CodeBase = 256;

// The braces make a string of two characters, such as "-i". With parentheses the '-' would be
// taken as a count of repetitions.
std::string displayName(const Option& option) {
  return option.name ? std::string("--") + option.name : std::string{'-', option.letter};
}

// Undoes the numbering of parseCommandLine, and the two formulas must stay the same. --game-dir,
// at index 3 and without a letter, has code 256 + 3 = 259; --help has its letter 'h' as code in
// both spellings. The result is null for a code of no entry, such as 0.
const Option* optionOfCode(int code) {
  for (size_t k = 0; k < std::size(Options); ++k) {
    const Option& option = Options[k];
    if (code == (option.letter ? option.letter : CodeBase + static_cast<int>(k))) return &option;
  }
  return nullptr;
}

// Only a bracket at the very start counts: "[URL]" may be left out, while "ADDR[:PORT]" asks for a
// value.
bool optionalValue(const Option& option) { return option.value && option.value[0] == '['; }

// The whole text must be the number: "5s" fails because reading stops before the end, " 5" and
// "+5" because from_chars takes neither blank nor plus, and a number too large for int by its
// error code. "-5" is read but is not above 0. `value` may be changed even when the result is
// false.
bool parseSeconds(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value > 0;
}

// Stores an option's value in `line`; false with `error` set when the value
// is not one the option takes.
bool apply(const Option& option, const char* value, CommandLine& line, std::string& error) {
  const std::string text = value ? value : "";
  // getopt_long reports a value that is absent, but not one that is there and empty, as in
  // --query= or -r "". An optional value is let through, since empty means the default there.
  if (option.value && !optionalValue(option) && text.empty()) {
    error = "option " + displayName(option) + " needs a value";
    return false;
  }
  // The lambda is compiled once for each member type of Target, and `if constexpr` keeps just the
  // branch that fits it. A new type in Target without a branch would land in the last one, which
  // reads seconds.
  return std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(line.*member)>;
        if constexpr (std::is_same_v<Field, bool>) {
          line.*member = true;
        } else if constexpr (std::is_same_v<Field, std::string>) {
          // Given twice, the later value replaces the earlier one; the repeatable options below
          // append instead.
          line.*member = text;
        } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
          (line.*member).push_back(text);
        } else if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
          const std::string address = text.empty() ? std::string(DefaultMasterUrl) : text;
          const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
          // A bare word is a valid relative URL to QUrl, so isValid alone would let it pass; it
          // has no host and is refused by that.
          if (!url.isValid() || url.host().isEmpty() ||
              (url.scheme() != QLatin1StringView("http") &&
               url.scheme() != QLatin1StringView("https"))) {
            error = displayName(option) + " needs an http:// or https:// address, not \"" +
                    address + "\"";
            return false;
          }
          line.*member = address;
        } else {
          // Parsed into a local, so that a refused number leaves the member as it was.
          int seconds = 0;
          if (!parseSeconds(text, seconds)) {
            error = displayName(option) + " needs a whole number of seconds above 0, not \"" +
                    text + "\"";
            return false;
          }
          line.*member = seconds;
        }
        return true;
      },
      option.target);
}

// True when the line calls for questions to servers. --once counts although it names no server, so
// that checkConflicts refuses it for a replay too.
bool asks(const CommandLine& line) {
  return !line.queries.empty() || !line.serversFile.empty() || line.lan || line.once || line.master;
}

// Options that cannot go together.
bool checkConflicts(const CommandLine& line, std::string& error) {
  // The first test that fits sets the message, so the order decides what is reported: --seconds
  // with -r and no --json is told about the missing --json first. `error` must be empty on entry,
  // because the result is read from it at the end.
  if (!line.adapter.empty() && !line.captureFile.empty())
    error = "-i and -r exclude each other: capture on an adapter or read a file";
  else if (line.interval && *line.interval > MaxQueryInterval)
    error = "--interval is at most " + std::to_string(MaxQueryInterval) + " seconds (a day), not " +
            std::to_string(*line.interval);
  else if (line.json && line.jsonLines)
    error = "--json and --json-lines exclude each other: one table at the end, or a line a record";
  else if (line.seconds && !isHeadless(line))
    error = "--seconds only applies with --json or --json-lines";
  else if (line.seconds && !line.captureFile.empty())
    error = "--seconds applies to live capture, not to -r";
  else if (line.demo && (!line.adapter.empty() || !line.captureFile.empty() || isHeadless(line) ||
                         !line.gameDir.empty()))
    error =
        "--demo brings its own capture and game folder; it takes no -i, -r, --json, --json-lines "
        "or --game-dir";
  else if (asks(line) && (!line.captureFile.empty() || line.demo))
    error =
        "--query, --servers, --lan, --master and --once ask servers now; a replay (-r, --demo)"
        " does not";
  else if (line.once && !isHeadless(line))
    error = "--once only applies with --json or --json-lines";
  else if (line.once && line.seconds)
    error = "--once and --seconds exclude each other: one round, or so many seconds";
  else if (line.watches.size() > MaxWatches)
    error = "--watch: at most " + std::to_string(MaxWatches) + " servers can be watched, not " +
            std::to_string(line.watches.size());
  // Runs after the chain above, whose message it must not overwrite; of several bad addresses the
  // first is named.
  for (const std::string& watch : line.watches)
    if (error.empty() && !serverKeyFromText(watch))
      error = "--watch needs a dotted IPv4 address such as 10.0.0.2 or 10.0.0.2:8912, not \"" +
              watch + "\"";
  return error.empty();
}

}  // namespace

// --help and --version are plain flags here: they do not end the scan, so a mistake elsewhere on
// the line still makes the parse fail.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  // The leading ':' keeps getopt quiet and tells a missing value from an
  // unknown option.
  std::string letters = ":";
  std::vector<option> longOptions;
  for (size_t k = 0; k < std::size(Options); ++k) {
    const Option& entry = Options[k];
    // The letter serves as code for both spellings; the rest get a number above the letters, which
    // optionOfCode turns back into an entry.
    const int code = entry.letter ? entry.letter : CodeBase + static_cast<int>(k);
    // Builds "i:" for -i, which takes a value, and "D" for -D. One colon makes the value required;
    // an optional value after a letter would need two.
    if (entry.letter) letters += std::string(1, entry.letter) + (entry.value ? ":" : "");
    if (entry.name)
      longOptions.push_back({entry.name,
                             !entry.value           ? no_argument
                             : optionalValue(entry) ? optional_argument
                                                    : required_argument,
                             nullptr, code});
  }
  // getopt_long finds the end of the array by this entry of zeros.
  longOptions.push_back({});

  // Qt's options go to Qt; the rest are ours. The value of one of ours that
  // takes the next argument is never Qt's, and after "--" nothing is.
  CommandLine line;
  // Owns the characters that argv points to, so it must not change once argv is built.
  std::vector<std::string> texts;
  texts.reserve(args.size() + 1);
  // Stands in the place of the program name, which getopt_long skips.
  texts.push_back("vantorel");
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--") {
      // The "--" is copied too, so that getopt_long stops at it. Whatever follows is left over
      // after the scan and refused as an unexpected argument.
      texts.insert(texts.end(), args.begin() + static_cast<std::ptrdiff_t>(k), args.end());
      break;
    }
    if (const size_t length = qtOptionLength(args, k)) {
      // Length 1 fits a flag, a value joined by '=', or an option at the end of the line whose
      // value is missing. The first two are ruled out here, which leaves the mistake.
      if (length == 1 && qtOptionName(arg).find('=') == std::string_view::npos &&
          std::none_of(std::begin(QtFlags), std::end(QtFlags),
                       [&](const char* flag) { return qtOptionName(arg) == flag; })) {
        error = "option " + arg + " needs a value";
        return std::nullopt;
      }
      line.qtOptions.insert(line.qtOptions.end(), args.begin() + static_cast<std::ptrdiff_t>(k),
                            args.begin() + static_cast<std::ptrdiff_t>(k + length));
      // The loop's own step moves past the last of them.
      k += length - 1;
      continue;
    }
    texts.push_back(arg);
    // Looks for an option of ours spelled in full with its value still to come. In "--game-dir
    // -style" the second word is thus the folder and not Qt's option. Forms such as -ieth0 or
    // --seconds=5 do not match, as they carry their value already.
    const bool takesNext =
        std::any_of(std::begin(Options), std::end(Options), [&](const Option& o) {
          return o.value && !optionalValue(o) &&
                 (arg == displayName(o) || (o.letter && arg == std::string{'-', o.letter}));
        });
    if (takesNext && k + 1 < args.size()) texts.push_back(args[++k]);
  }
  // getopt_long may reorder these pointers, moving stray words behind the options; `texts` keeps
  // its order.
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  optind = 0;  // a fresh scan, also when parsing again
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // The argument just read, as the user typed it.
    std::string typed = argv[optind - 1];
    typed = typed.substr(0, typed.find('='));
    if (code == '?' || code == ':') {
      // For a missing value or a value given to a flag, optopt holds the option's code; for an
      // unknown long name it is 0. The flag case must be tested before the letters: --help=x
      // leaves 'h' in optopt and would otherwise be called an unknown option -h.
      const Option* known = optionOfCode(optopt);
      if (code == ':')
        error = "option " + displayName(*known) + " needs a value";
      else if (known && known->name && !known->value && typed.starts_with("--"))
        error = "option " + displayName(*known) + " takes no value";
      else if (optopt && optopt < CodeBase)
        error = std::string("unknown option -") + static_cast<char>(optopt) + " (see --help)";
      else
        error = "unknown option " + typed + " (see --help)";
      return std::nullopt;
    }
    const Option& option = *optionOfCode(code);
    // A value that may be left out is taken from --name=VALUE, or from the
    // next argument when that is no option: the program has no other
    // arguments it could belong to.
    const char* value = optarg;
    // getopt_long itself takes an optional value only after '='. Moving optind past the word keeps
    // it from being refused later as a stray argument. In "--master --once" the next word starts
    // with a dash, so the default stays.
    if (optionalValue(option) && !value && optind < argc && argv[optind][0] != '-')
      value = argv[optind++];
    if (!apply(option, value, line, error)) return std::nullopt;
  }
  // Stray words end up here wherever they stood on the line.
  if (optind < argc) {
    error = "unexpected argument \"" + std::string(argv[optind]) + "\" (see --help)";
    return std::nullopt;
  }
  // Waits for the whole line, so that the order of the options makes no difference.
  if (!checkConflicts(line, error)) return std::nullopt;
  return line;
}

std::optional<std::chrono::seconds> liveCaptureTime(const CommandLine& line) {
  // A run with a window has no limit either. Past this test, a line without --seconds is one with
  // --json, so the default goes to no other kind of run.
  if (!line.captureFile.empty() || (!line.seconds && !line.json)) return std::nullopt;
  return std::chrono::seconds(line.seconds.value_or(DefaultJsonSeconds));
}

std::string adapterListLine(int number, const AdapterInfo& adapter) {
  std::string line = std::to_string(number) + '.' + adapter.name;
  if (!adapter.description.empty()) line += " (" + adapter.description + ')';
  const uint32_t flags = adapter.flags;
  // Without any flag the brackets are left out altogether, which differs from "[none, ...]" below.
  if (flags == 0) return line;
  std::string states;
  const auto add = [&states](const char* state) {
    if (!states.empty()) states += ", ";
    states += state;
  };
  if (flags & PCAP_IF_UP) add("Up");
  if (flags & PCAP_IF_RUNNING) add("Running");
  if (flags & PCAP_IF_LOOPBACK) add("Loopback");
  if (flags & PCAP_IF_WIRELESS) add("Wireless");
  // The connection texts that follow start with a comma, so something must stand before them.
  if (states.empty()) states = "none";
  // The connection state, in tcpdump's words; wireless adapters associate.
  const bool wireless = flags & PCAP_IF_WIRELESS;
  // The status is a field of several bits and is compared as a whole. An adapter that is up,
  // running and connected ends in "[Up, Running, Connected]".
  switch (flags & PCAP_IF_CONNECTION_STATUS) {
    case PCAP_IF_CONNECTION_STATUS_UNKNOWN:
      states += wireless ? ", Association status unknown" : ", Connection status unknown";
      break;
    case PCAP_IF_CONNECTION_STATUS_CONNECTED:
      states += wireless ? ", Associated" : ", Connected";
      break;
    case PCAP_IF_CONNECTION_STATUS_DISCONNECTED:
      states += wireless ? ", Not associated" : ", Disconnected";
      break;
    default:  // not applicable (loopback, any)
      break;
  }
  return line + " [" + states + ']';
}

// The defaults and limits in these texts are written out by hand; a change to a constant such as
// DefaultJsonSeconds has to be repeated in them.
std::string usageText() {
  constexpr size_t Column = 19;
  std::string text =
      "Usage: vantorel [options]\n"
      "Shows the Giants: Citizen Kabuto servers whose replies reach this machine.\n"
      "\n";
  for (const Option& option : Options) {
    std::string names = "  ";
    if (option.letter) names += std::string{'-', option.letter};
    if (option.letter && option.name) names += ", ";
    if (option.name) names += std::string("--") + option.name;
    if (option.value) names += std::string(" ") + option.value;
    // Pads to the help column, but leaves at least one blank. "  --json" has 8 characters and
    // grows to 19; "  --watch ADDR[:PORT]" has 21 and grows to 22, so its first line of help
    // starts further right than the next ones.
    names.resize(std::max(Column, names.size() + 1), ' ');
    std::string help = option.help;
    // Indents each further line of help to the column; the search goes on behind the line break,
    // so none is found twice.
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, Column, ' ');
    text += names + help + '\n';
  }
  text +=
      "\n"
      "Exit status:\n"
      "  0      done; also when the window is closed, by hand or by SIGINT, SIGTERM\n"
      "         or SIGHUP\n"
      "  1      a failure: capture could not start, -D found no adapter, no\n"
      "         display for the window, or a capture file is damaged (--json\n"
      "         prints what it read before the damage), or the community list of\n"
      "         a --once run with nothing else to ask failed, or none of the servers\n"
      "         of a --once run resolved; without the game everything but joining\n"
      "         works\n"
      "  2      a mistake on the command line, or no adapter of that name\n"
      "  128+N  --json was ended by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP),\n"
      "         after printing the table captured until then\n"
      "\n"
      "Qt's own options (-style NAME, -stylesheet FILE, -platform NAME, -reverse\n"
      "and the others QApplication takes) are passed to Qt.\n"
      "\n"
      "Environment:\n"
      "  WINEPREFIX  the Wine prefix whose registry tells where the game is, and\n"
      "              in which the game is started (default ~/.wine)\n";
  return text;
}
