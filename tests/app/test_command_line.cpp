/*
 * Checks how arguments become a CommandLine, which combinations are refused and in which words,
 * and the texts built around them: the -D lines, the help, and the notices about adapters and the
 * game folder. The cases go through parse(), mostly as tables whose rows pair arguments with the
 * expected fields or the exact error. Messages are compared in full, so rewording one in the
 * program means changing it here too.
 */
#include <gtest/gtest.h>
#include <pcap/pcap.h>

#include <filesystem>
#include <sstream>

#include "app/CommandLine.h"
#include "session/Settings.h"

namespace {

// Gives no value when the arguments are refused. `error` is overwritten on each call, with empty
// text if nothing was reported, so one string can serve several calls without keeping an old
// message.
std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                 std::string* error = nullptr) {
  std::string message;
  auto line = parseCommandLine(args, message);
  if (error) *error = message;
  return line;
}

TEST(CommandLineTest, NoArgumentsCaptureOnTheFirstAdapter) {
  const auto line = parse({});
  // ASSERT rather than EXPECT: the lines below dereference the optional, which is undefined when
  // it is empty, so the test has to end here.
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->adapter.empty());
  EXPECT_TRUE(line->captureFile.empty());
  EXPECT_FALSE(line->json);
}

TEST(CommandLineTest, ReadsEveryOption) {
  // Separate words for option and value throughout; the joined and shortened spellings have their
  // own test below.
  const auto line =
      parse({"-i", "eth1", "--game-dir", "/games/Giants", "--json", "--seconds", "5"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->adapter, "eth1");
  EXPECT_EQ(line->gameDir, "/games/Giants");
  EXPECT_TRUE(line->json);
  EXPECT_EQ(line->seconds, 5);
  const auto file = parse({"-r", "evening.pcapng", "--json"});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->captureFile, "evening.pcapng");
  EXPECT_TRUE(parse({"-D"})->listAdapters);
  const auto stream = parse({"--json-lines", "-v", "--seconds", "3"});
  ASSERT_TRUE(stream);
  EXPECT_TRUE(stream->jsonLines);
  EXPECT_FALSE(stream->json);
  EXPECT_TRUE(stream->verbose);
  // Either JSON output makes a run headless, while -v alone leaves it with the window.
  EXPECT_TRUE(isHeadless(*stream));
  EXPECT_FALSE(isHeadless(*parse({"-v"})));
  EXPECT_TRUE(parse({"--demo"})->demo);
  EXPECT_TRUE(parse({"--help"})->help);
  EXPECT_TRUE(parse({"--version"})->version);
}

TEST(CommandLineTest, ReadsTheQueryOptions) {
  // The two --query spellings stand side by side to show that both add to one list, in the order
  // typed. --interval and --once are accepted together here.
  const auto line = parse({"--json", "--query", "127.0.0.2", "--query=giants.example.org:8912",
                           "--servers", "list.txt", "--lan", "--interval=5", "--once"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->queries, (std::vector<std::string>{"127.0.0.2", "giants.example.org:8912"}));
  EXPECT_EQ(line->serversFile, "list.txt");
  EXPECT_TRUE(line->lan);
  EXPECT_EQ(line->interval, 5);
  EXPECT_TRUE(line->once);
  // The window asks too, every so often.
  const auto window = parse({"--query", "10.0.0.1", "-i", "eth0", "--interval", "60"});
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->once);
  // --seconds may limit a run that queries; it is only refused together with --once.
  EXPECT_TRUE(parse({"--json", "--query", "a", "--seconds", "4"}));
  // One round streamed a line a record.
  const auto lines = parse({"--json-lines", "--query", "a", "--once"});
  ASSERT_TRUE(lines);
  EXPECT_TRUE(lines->jsonLines && lines->once);
}

// --master takes an address as its own argument or after '=', and stands
// for the community's list without one; what follows it is still read.
TEST(CommandLineTest, WatchIsRepeatableInOrder) {
  // The higher address comes first, so a list that was sorted instead of kept in order would fail.
  // "--wat" also shows that a shortened name adds to the same list, and -r that watching works on
  // a replay.
  const auto line =
      parse({"--json", "-r", "evening.pcap", "--watch", "10.0.0.2", "--wat=10.0.0.1"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->watches, (std::vector<std::string>{"10.0.0.2", "10.0.0.1"}));
  EXPECT_EQ(parse({"--watch", "192.168.1.20"})->watches, std::vector<std::string>{"192.168.1.20"});
}

TEST(CommandLineTest, MasterTakesAnAddressOrTheCommunitysDefault) {
  // Written out here instead of taken from the program, so a changed default address shows up as a
  // failure.
  const std::string community = "https://giants.azurewebsites.net/api/servers";
  struct Case {
    std::vector<std::string> args;
    std::string master;
  };
  // The argument after --master is its value only if it does not look like an option: "--once" and
  // "-i" are left to be read for themselves. In the "=" form only the first equals sign separates,
  // and the one in "api-version=1.0" stays in the address. The bracketed IPv6 host must pass as
  // well.
  const std::vector<Case> cases = {
      {{"--master"}, community},
      {{"--json", "--master", "--once"}, community},
      {{"--master", "-i", "eth0"}, community},
      {{"--master", "http://127.0.0.1:8000/api/servers", "--json", "--once"},
       "http://127.0.0.1:8000/api/servers"},
      {{"--master=https://lists.example.org/giants?api-version=1.0"},
       "https://lists.example.org/giants?api-version=1.0"},
      {{"--mast", "http://[::1]:80/"}, "http://[::1]:80/"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = parse(c.args, &error);
    ASSERT_TRUE(line) << c.args[0] << ": " << error;
    EXPECT_EQ(line->master, c.master) << c.args[0];
  }
  // The address is taken as the value of --master, and the --once behind it must not be lost.
  const auto once = parse({"--json", "--master", "http://127.0.0.1:8000/", "--once"});
  ASSERT_TRUE(once);
  EXPECT_TRUE(once->once);
  const auto window = parse({"--master", "-i", "eth0"});
  ASSERT_TRUE(window);
  // "eth0" belongs to -i, although --master just before it could have taken a value.
  EXPECT_EQ(window->adapter, "eth0");
  EXPECT_FALSE(parse({})->master);  // off unless asked for
}

// The spellings users of tcpdump and GNU tools type mean the same as the
// plain ones.
TEST(CommandLineTest, TakesTheUsualSpellings) {
  // The expected strings are empty and `seconds` has no value where the row does not give that
  // option, so each row also checks that nothing leaks into another field.
  struct Case {
    std::vector<std::string> args;
    std::string adapter, captureFile, gameDir;
    std::optional<int> seconds;
  };
  // A short option may have its value attached ("-ieth0", "-r-"), and a long one may be cut short
  // ("--sec", "--game"). What follows -r is its value even when it looks like an option, so "-r
  // -i" reads a file named "-i". A lone "-" is kept as the file name, a closing "--" is accepted
  // with nothing behind it, and of two -i the last one wins.
  const std::vector<Case> cases = {
      {{"-ieth0", "--json", "--seconds=5"}, "eth0", "", "", 5},
      {{"--json", "--sec", "7", "-i", "wlan0"}, "wlan0", "", "", 7},
      {{"--game-dir=/games/Giants", "-r", "-", "--json"}, "", "-", "/games/Giants", {}},
      {{"--game=/g", "-r-"}, "", "-", "/g", {}},
      {{"-r", "-i"}, "", "-i", "", {}},
      {{"-i", "lo", "--"}, "lo", "", "", {}},
      {{"-i", "one", "-i", "two"}, "two", "", "", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = parse(c.args, &error);
    ASSERT_TRUE(line) << c.args[0] << ": " << error;
    EXPECT_EQ(line->adapter, c.adapter) << c.args[0];
    EXPECT_EQ(line->captureFile, c.captureFile) << c.args[0];
    EXPECT_EQ(line->gameDir, c.gameDir) << c.args[0];
    EXPECT_EQ(line->seconds, c.seconds) << c.args[0];
  }
  EXPECT_TRUE(parse({"-h"})->help);
  // Two short options without values may share one dash, and both must be set.
  EXPECT_TRUE(parse({"-Dh"})->listAdapters);
  EXPECT_TRUE(parse({"-Dh"})->help);
}

// Qt's own options, each with its value, go to Qt in their order; what is
// left is read as always.
TEST(CommandLineTest, QtsOwnOptionsArePassedToQt) {
  using Args = std::vector<std::string>;
  // `qt` is what has to be handed on, values included and in the order given; `captureFile` shows
  // that our own options between them are still read.
  struct Case {
    Args args;
    Args qt;
    std::string captureFile;
  };
  // "-reverse" and "-widgetcount" take no value, so the argument behind them must be left alone.
  // "-reverse" must also not be read as -r with the file "everse". A value joined with "=" stays a
  // single argument, and two dashes are passed on as typed.
  const Case cases[] = {
      {{"-style", "fusion"}, {"-style", "fusion"}, ""},
      {{"-style=fusion", "-r", "a.pcap"}, {"-style=fusion"}, "a.pcap"},
      {{"--style", "fusion"}, {"--style", "fusion"}, ""},
      {{"-stylesheet", "my.qss", "-platform", "offscreen"},
       {"-stylesheet", "my.qss", "-platform", "offscreen"},
       ""},
      {{"-r", "a.pcap", "-reverse", "-widgetcount", "-qmljsdebugger=port:1234"},
       {"-reverse", "-widgetcount", "-qmljsdebugger=port:1234"},
       "a.pcap"},
      {{"-platformtheme", "gtk3", "-qwindowgeometry", "800x600+0+0", "-qwindowtitle", "Giants"},
       {"-platformtheme", "gtk3", "-qwindowgeometry", "800x600+0+0", "-qwindowtitle", "Giants"},
       ""},
      {{"-display", ":1", "-geometry", "800x600", "-session", "s1", "-plugin", "evdevmouse",
        "-platformpluginpath", "/opt/qt", "-qwindowicon", "v.png"},
       {"-display", ":1", "-geometry", "800x600", "-session", "s1", "-plugin", "evdevmouse",
        "-platformpluginpath", "/opt/qt", "-qwindowicon", "v.png"},
       ""},
      // The value of one of ours is never Qt's, nor is anything after "--".
      {{"-r", "-reverse"}, {}, "-reverse"},
      {{"--game-dir", "-style", "-style", "fusion"}, {"-style", "fusion"}, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = parse(c.args, &error);
    ASSERT_TRUE(line) << c.args[0] << ": " << error;
    EXPECT_EQ(line->qtOptions, c.qt) << c.args[0];
    EXPECT_EQ(line->captureFile, c.captureFile) << c.args[0];
  }
  // The first "-style" is the folder's name, since it follows --game-dir; only the second one
  // starts a Qt option.
  EXPECT_EQ(parse({"--game-dir", "-style", "-style", "fusion"})->gameDir, "-style");
  std::string error;
  // A Qt option at the end without its value is refused here, in the same words as one of ours.
  EXPECT_FALSE(parse({"-platform"}, &error));
  EXPECT_EQ(error, "option -platform needs a value");
  // Behind "--" nothing is an option any more, so the name counts as a stray argument.
  EXPECT_FALSE(parse({"--", "-reverse"}, &error));
  EXPECT_EQ(error, "unexpected argument \"-reverse\" (see --help)");
  EXPECT_FALSE(parse({"-stylish"}, &error)) << "only Qt's own names";
}

TEST(CommandLineTest, MistakesGiveOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  std::vector<std::string> tooManyWatches = {"--json"};
  for (size_t k = 0; k <= MaxWatches; ++k)
    tooManyWatches.push_back("--watch=10.0.1." + std::to_string(k));
  // An unknown option is named without its value or its neighbours: "--frobnicate=3" is reported
  // as "--frobnicate" and "-Dx" as "-x". An empty value counts as a missing one. The limits are
  // tried just outside: 0 and 86401 seconds, 256 in an address, port 0. 4294968 seconds are
  // 4294968000 milliseconds, just past 2^32, so the range has to be checked before any 32-bit
  // conversion. Each row holds a single message even where more than one option is involved.
  const std::vector<Case> cases = {
      {{"-x"}, "unknown option -x (see --help)"},
      {{"-Dx"}, "unknown option -x (see --help)"},
      {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
      {{"--frobnicate=3"}, "unknown option --frobnicate (see --help)"},
      {{"stray"}, "unexpected argument \"stray\" (see --help)"},
      {{"--", "-i"}, "unexpected argument \"-i\" (see --help)"},
      {{"-i"}, "option -i needs a value"},
      {{"-r", ""}, "option -r needs a value"},
      {{"--game-dir"}, "option --game-dir needs a value"},
      {{"--json", "--seconds="}, "option --seconds needs a value"},
      {{"--json=yes"}, "option --json takes no value"},
      {{"--seconds", "5"}, "--seconds only applies with --json or --json-lines"},
      {{"--json", "--json-lines"},
       "--json and --json-lines exclude each other: one table at the end, or a line a record"},
      {{"--json", "--seconds", "0"},
       "--seconds needs a whole number of seconds above 0, not \"0\""},
      {{"--json", "--seconds", "ten"},
       "--seconds needs a whole number of seconds above 0, not \"ten\""},
      {{"--json", "--seconds=5s"}, "--seconds needs a whole number of seconds above 0, not \"5s\""},
      {{"-i", "eth0", "-r", "file.pcap"},
       "-i and -r exclude each other: capture on an adapter or read a file"},
      {{"-r", "file.pcap", "--json", "--seconds", "3"},
       "--seconds applies to live capture, not to -r"},
      {{"--once"}, "--once only applies with --json or --json-lines"},
      {{"--query", "a", "--once"}, "--once only applies with --json or --json-lines"},
      {{"--json", "--query", "a", "--once", "--seconds", "3"},
       "--once and --seconds exclude each other: one round, or so many seconds"},
      {{"-r", "file.pcap", "--query", "a"},
       "--query, --servers, --lan, --master and --once ask servers now; a replay (-r, --demo) "
       "does not"},
      {{"--demo", "--lan"},
       "--query, --servers, --lan, --master and --once ask servers now; a replay (-r, --demo) "
       "does not"},
      {{"--interval", "0"}, "--interval needs a whole number of seconds above 0, not \"0\""},
      {{"--interval", "86401"}, "--interval is at most 86400 seconds (a day), not 86401"},
      {{"--interval=4294968", "--master"},
       "--interval is at most 86400 seconds (a day), not 4294968"},
      {{"--query"}, "option --query needs a value"},
      {{"--master", "ftp://lists.example.org/servers"},
       "--master needs an http:// or https:// address, not \"ftp://lists.example.org/servers\""},
      {{"--master=giants.example.org"},
       "--master needs an http:// or https:// address, not \"giants.example.org\""},
      {{"--master", "http://"}, "--master needs an http:// or https:// address, not \"http://\""},
      {{"-r", "file.pcap", "--master"},
       "--query, --servers, --lan, --master and --once ask servers now; a replay (-r, --demo) "
       "does not"},
      {{"--json", "--watch", "giants.example.org"},
       "--watch needs a dotted IPv4 address such as 10.0.0.2 or 10.0.0.2:8912, not "
       "\"giants.example.org\""},
      {{"--watch=10.0.0.256"},
       "--watch needs a dotted IPv4 address such as 10.0.0.2 or 10.0.0.2:8912, not "
       "\"10.0.0.256\""},
      {{"--watch=10.0.0.2:0"},
       "--watch needs a dotted IPv4 address such as 10.0.0.2 or 10.0.0.2:8912, not "
       "\"10.0.0.2:0\""},
      {{"--watch"}, "option --watch needs a value"},
      {tooManyWatches, "--watch: at most 32 servers can be watched, not 33"},
      {{"--demo", "--json"},
       "--demo brings its own capture and game folder; it takes no -i, -r, --json, --json-lines "
       "or --game-dir"},
      {{"--demo", "--game-dir", "/games/Giants"},
       "--demo brings its own capture and game folder; it takes no -i, -r, --json, --json-lines "
       "or --game-dir"},
  };
  for (const Case& c : cases) {
    // Declared anew for each row, so a message cannot carry over from the row before.
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

// --json captures 10 s unless told; --json-lines streams until a signal.
TEST(CommandLineTest, LiveCaptureLastsAsTheOutputWants) {
  using std::chrono::seconds;
  // No value means no time limit: the run goes on until a signal, or to the end of the file that
  // -r names.
  struct Case {
    std::vector<std::string> args;
    std::optional<seconds> time;
  };
  // The 10 seconds are the default of a live --json run only. With -r there is no limit even for
  // --json, and an explicit --seconds wins for both outputs.
  for (const Case& c :
       std::initializer_list<Case>{{{"--json"}, seconds(10)},
                                   {{"--json", "--seconds", "3"}, seconds(3)},
                                   {{"--json-lines"}, std::nullopt},
                                   {{"--json-lines", "--seconds", "30"}, seconds(30)},
                                   {{"--json", "-r", "a.pcap"}, std::nullopt},
                                   {{"--json-lines", "-r", "-"}, std::nullopt}}) {
    const auto line = parse(c.args);
    ASSERT_TRUE(line) << c.args[0];
    // Several rows start with the same option, so the failure text also gives the number of
    // arguments to tell them apart.
    EXPECT_EQ(liveCaptureTime(*line), c.time) << c.args.size() << " arguments from " << c.args[0];
  }
}

TEST(CommandLineTest, AnAdapterIsNamedOrNumberedAsMinusDListsIt) {
  // Four adapters make 1 to 4 the valid numbers, with 0 and 5 just outside. One of them has a
  // digit for a name, so text that is both a name and a number is covered too.
  const std::vector<std::string> adapters = {"eth0", "2", "lo", "any"};
  // `index` counts from 0 while the numbers given count from 1, so "3" is expected to give 2; -1
  // stands for no such adapter.
  struct Case {
    const char* given;
    int index;
  };
  // clang-format off: a table laid out by hand
  for (const Case& c : std::initializer_list<Case>{{"eth0", 0},
                                                   {"lo", 2},
                                                   {"any", 3},
                                                   {"1", 0},
                                                   {"3", 2},
                                                   {"4", 3},
                                                   {"2", 1},  // a name goes before a number
                                                   {"5", -1},
                                                   {"0", -1},
                                                   {"-1", -1},
                                                   {"+1", -1},
                                                   {" 1", -1},
                                                   {"1x", -1},
                                                   {"", -1},
                                                   {"eth", -1},
                                                   {"99999999999999999999", -1}})
    // clang-format on
    EXPECT_EQ(adapterIndexOf(adapters, c.given), c.index) << '"' << c.given << '"';
  // Digits are reported as a number and anything else as a quoted name, so the line matches the
  // way the user asked.
  EXPECT_EQ(noSuchAdapterText("7"), "vantorel: no adapter number 7 (-D lists them)\n");
  EXPECT_EQ(noSuchAdapterText("eth9"), "vantorel: no adapter named \"eth9\" (-D lists them)\n");
}

TEST(CommandLineTest, MinusDLinesReadAsTcpdumpsDo) {
  struct Case {
    AdapterInfo adapter;
    const char* line;
  };
  // The two flags that several rows share; each row adds the connection status and other flags it
  // is about.
  const uint32_t upRunning = PCAP_IF_UP | PCAP_IF_RUNNING;
  // In libpcap the connection status is a two-bit field, not separate flags: "not applicable" has
  // both bits set, so it must be compared under the mask or it would also read as connected. A
  // status of 0 means unknown and is only mentioned for a wireless adapter. "Disconnected" turns
  // into "Not associated" for wireless, "none" stands in when only a status is known, and with no
  // flags at all the brackets are left out.
  for (const Case& c : std::initializer_list<Case>{
           {{"eth0", "", upRunning | PCAP_IF_CONNECTION_STATUS_CONNECTED},
            "1.eth0 [Up, Running, Connected]"},
           {{"any", "Pseudo-device that captures on all interfaces",
             upRunning | PCAP_IF_CONNECTION_STATUS_NOT_APPLICABLE},
            "1.any (Pseudo-device that captures on all interfaces) [Up, Running]"},
           {{"lo", "", upRunning | PCAP_IF_LOOPBACK | PCAP_IF_CONNECTION_STATUS_NOT_APPLICABLE},
            "1.lo [Up, Running, Loopback]"},
           {{"wlan0", "", PCAP_IF_UP | PCAP_IF_WIRELESS | PCAP_IF_CONNECTION_STATUS_DISCONNECTED},
            "1.wlan0 [Up, Wireless, Not associated]"},
           {{"wlan1", "", PCAP_IF_WIRELESS}, "1.wlan1 [Wireless, Association status unknown]"},
           {{"eth1", "second card", PCAP_IF_CONNECTION_STATUS_DISCONNECTED},
            "1.eth1 (second card) [none, Disconnected]"},
           {{"eth2", "", 0}, "1.eth2"},
       })
    EXPECT_EQ(adapterListLine(1, c.adapter), c.line);
  // A number of two digits is written without padding or a space before the name.
  EXPECT_EQ(adapterListLine(12, {"eth0", "", 0}), "12.eth0");
}

TEST(CommandLineTest, HelpNamesOptionsExitCodesAndEnvironment) {
  const std::string help = usageText();
  // The spaces in "-D " and "  2 " are part of the search: they keep the 2 from being found inside
  // 129 or another number.
  for (const char* part : {"-i NAME", "-r FILE", "-D ", "--game-dir DIR", "--json", "--seconds N",
                           "--demo", "-h, --help", "--version", "--master [URL]", "Exit status",
                           "  2 ", "130", "143", "129", "WINEPREFIX"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  size_t start = 0;
  // Measures each line up to its newline, which is not counted itself, so 80 characters are still
  // allowed. The failing line is printed whole.
  for (size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
}

TEST(CommandLineTest, AWrongGameDirIsNamedWithWhatIsWrong) {
  const std::string missing = "/nonexistent-vantorel-game";
  // Stands for a folder that exists but has no game in it, so the test needs a temporary directory
  // without a Giants.exe at its top.
  const std::string empty = std::filesystem::temp_directory_path();
  std::ostringstream err;
  warnIfNoGameFolder(missing, err);
  warnIfNoGameFolder(empty, err);
  // An empty folder name means that the option was not given. It must add nothing, which is why
  // the text below has two lines for three calls.
  warnIfNoGameFolder("", err);
  // Both notices are compared in one piece, which also checks their order and that each ends in a
  // newline.
  EXPECT_EQ(err.str(), "vantorel: --game-dir \"" + missing +
                           "\" does not exist; looking elsewhere for the game\n"
                           "vantorel: --game-dir \"" +
                           empty + "\" has no Giants.exe (looked for " + empty +
                           "/Giants.exe, in any letter case); looking elsewhere for the game\n");
}

}  // namespace
