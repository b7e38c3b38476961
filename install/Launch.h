#pragma once
// Starting a Windows program (the game or its mod manager) through Wine.
#include <string>
#include <utility>
#include <vector>

#include "install/Runner.h"

// Splits a parameter text into arguments as a Windows program's C runtime
// (and CommandLineToArgvW) reads its command line after the program name:
// blanks and tabs separate; double quotes group and are dropped; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are literal;
// inside quotes, two quotes give one literal quote and end the quoted part.
std::vector<std::string> splitWindowsCommandLine(const std::string& parameters);

// The Wine binary to start programs with: $WINE when set (a path, or a name
// looked up on PATH, as Wine's own tools allow), else `wine` on PATH. Empty
// when there is none.
std::string wineProgram();

// Asks `wine --version` whether this Wine can run a 32-bit Windows program;
// Debian's 64-bit-only Wine says "wine32 is missing" there. False when it
// cannot, or does not answer within a few seconds, with the output it gave;
// execError, when given, is set to the errno of an exec that failed.
bool wineRuns32BitPrograms(const std::string& wine, std::string& output, int* execError = nullptr);

// The first seconds of a started program, watched from another process: did
// Wine end, with which status, and what did it write to its standard error
// (kept in a log file that outlives the watch, so Wine never writes into a
// closed pipe).
class LaunchWatch {
 public:
  // How long after the start an ending counts as a failed start.
  static constexpr int WatchSeconds = 5;

  LaunchWatch() = default;
  LaunchWatch(int pid, int statusFd, std::string logPath)
      : m_pid(pid), m_statusFd(statusFd), m_logPath(std::move(logPath)) {}
  LaunchWatch(LaunchWatch&& other) noexcept;
  LaunchWatch& operator=(LaunchWatch&& other) noexcept;
  LaunchWatch(const LaunchWatch&) = delete;
  LaunchWatch& operator=(const LaunchWatch&) = delete;
  ~LaunchWatch();

  // Readable once the watch has its answer; -1 when there is nothing to watch.
  int descriptor() const { return m_statusFd; }
  // Takes the answer without blocking. False while the watch goes on; then
  // true, with failure set to the text to show (empty when the start looks
  // good: Wine still runs, or ended well, and printed no known failure).
  bool poll(std::string& failure);
  const std::string& logPath() const { return m_logPath; }

 private:
  void release();

  int m_pid = -1;
  int m_statusFd = -1;
  std::string m_logPath;
};

// Judges a watched start: Wine's wait status (or -1 while it still runs)
// and what it wrote to its standard error. Empty when it looks good, else
// the text for the "Error" box with Wine's last lines.
std::string launchFailureText(int waitStatus, const std::string& wineOutput);

// Runs `wine <file> <arguments...>` detached from this process (own session,
// never waited for, standard input and output on /dev/null, standard error
// into the launch log, the environment inherited), in workingDir (the current
// folder when empty). file and workingDir are path texts as WinePaths.h reads
// them, through the Wine prefix of the environment. Never through a shell.
// Returns false with a reason when it could not be started: the file or the
// folder is not there, there is no Wine, Wine cannot run 32-bit programs, or
// the start failed. With a watch, the first seconds are watched (see above).
bool startWindowsProgram(const std::string& file, const std::string& parameters,
                         const std::string& workingDir, std::string& reason,
                         LaunchWatch* watch = nullptr);

// What starts a program through a runner: the program to execute, its
// arguments (the first being its name), and the environment's changes.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;  // set
  std::vector<std::string> unset;
  bool checkWine32 = false;  // a Wine binary that must run 32-bit programs
};

// The command that starts `program` (a Unix path) with its arguments through
// the runner:
// - Wine: `WINEPREFIX=prefix wine program args...` with the runner's Wine, or
//   with $WINE or `wine` on PATH when it names none;
// - Proton: `proton run program args...` with STEAM_COMPAT_DATA_PATH and
//   STEAM_COMPAT_CLIENT_INSTALL_PATH, WINEPREFIX unset;
// - Steam: `steam -applaunch APPID args...` (or through the Steam Flatpak);
//   Steam runs the game with the Proton and runtime the user chose there;
// - BottlesFlatpak: `flatpak run --command=bottles-cli com.usebottles.bottles
//   run -b BOTTLE -e program -- args...`.
// False with a reason when the runner's program is not there.
bool launchCommandFor(const GameRunner& runner, const std::string& program,
                      const std::vector<std::string>& arguments, LaunchCommand& command,
                      std::string& reason);

// startWindowsProgram through the install's runner: file and workingDir are
// read through its prefix; the 32-bit check is made for a Wine binary; the
// first seconds are watched whatever the runner.
bool startGameProgram(const GameRunner& runner, const std::string& file,
                      const std::string& parameters, const std::string& workingDir,
                      std::string& reason, LaunchWatch* watch = nullptr);

// Where the launched program's standard error goes:
// $XDG_CACHE_HOME/vantorel/wine.log (~/.cache when unset).
std::string launchLogPath();

// The reason given when no Wine is found.
inline constexpr char WineNotFoundReason[] =
    "wine was not found on PATH; install Wine to start Windows games";

// The reason given when Wine cannot run 32-bit programs, as the game is one.
inline constexpr char Wine32MissingReason[] =
    "Wine cannot run 32-bit programs here, and Giants is one.\n"
    "Install 32-bit Wine as root:\n"
    "sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32:i386";
