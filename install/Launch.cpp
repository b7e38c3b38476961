#include "install/Launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "install/WinePaths.h"

namespace {

// The first executable regular file named `name` in a folder of PATH; empty
// entries (which would mean the current folder) are skipped.
std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    std::string candidate = folder;
    candidate.append("/").append(name);
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// What the grandchild reports through the pipe when it fails before exec.
struct StartFailure {
  int stage;  // 0 changing folder, 1 exec
  int error;
};

void writeFailure(int fd, int stage, int error) {
  const StartFailure failure{stage, error};
  // Nothing more can be done in the child if the write fails.
  [[maybe_unused]] const ssize_t written = write(fd, &failure, sizeof failure);
}

void closeOtherDescriptors(int keep) {
  // Descriptors this process holds open (a capture socket, say) are none of
  // the game's business.
  if (keep > 3) close_range(3, keep - 1, 0);
  close_range(keep + 1, ~0U, 0);
}

// Runs in the grandchild: only async-signal-safe calls from here on.
[[noreturn]] void runChild(const char* wine, char* const* argv, char* const* envp,
                           const char* folder, int reportFd, int logFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &defaultAction, nullptr);

  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (null > STDERR_FILENO) close(null);
  }
  if (logFd >= 0) dup2(logFd, STDERR_FILENO);
  closeOtherDescriptors(reportFd);
  if (folder && chdir(folder) != 0) {
    writeFailure(reportFd, 0, errno);
    _exit(127);
  }
  execve(wine, argv, envp);
  writeFailure(reportFd, 1, errno);
  _exit(127);
}

// What the watching child reports once Wine ended or the watch is over.
struct WatchReport {
  int ended;  // 1 when Wine ended within the watch
  int status;
};

// Runs in the watching child: waits for Wine for the watch's seconds without
// blocking past them, then reports.
[[noreturn]] void watchChild(pid_t wine, int statusFd) {
  WatchReport report{0, 0};
  const timespec step{0, 50L * 1000 * 1000};
  for (int i = 0; i < LaunchWatch::WatchSeconds * 20; ++i) {
    int status = 0;
    const pid_t ended = waitpid(wine, &status, WNOHANG);
    if (ended == wine) {
      report = {1, status};
      break;
    }
    if (ended < 0 && errno != EINTR) break;
    nanosleep(&step, nullptr);
  }
  [[maybe_unused]] const ssize_t written = write(statusFd, &report, sizeof report);
  _exit(0);
}

// The last `size` bytes of a file, or all of it.
std::string fileTail(const std::string& path, std::streamoff size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(length > size ? length - size : 0);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string waitStatusText(int status) {
  if (WIFEXITED(status))
    return "Wine ended with status " + std::to_string(WEXITSTATUS(status)) + ".";
  if (WIFSIGNALED(status))
    return "Wine was ended by signal " + std::to_string(WTERMSIG(status)) + ".";
  return "Wine ended.";
}

// Lines by which Wine tells that a program did not start, whatever its status.
constexpr const char* KnownFailureLines[] = {
    "wine32 is missing",
    "starting 32-bit processes is not supported",
    "Bad EXE format",
    "could not load kernel32.dll",
    "cannot execute binary file",
    "wine client error",
    "err:module:import_dll",
};

}  // namespace

std::string wineProgram() {
  const char* chosen = std::getenv("WINE");
  if (chosen && *chosen) {
    std::string wine = chosen;
    if (wine.find('/') == std::string::npos) return findOnPath(wine);
    struct stat st {};
    if (stat(wine.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(wine.c_str(), X_OK) == 0)
      return wine;
    return {};
  }
  return findOnPath("wine");
}

bool wineRuns32BitPrograms(const std::string& wine, std::string& output, int* execError) {
  output.clear();
  if (execError) *execError = 0;
  // The check runs without WINEDEBUG: Debian's wrapper names a missing
  // wine32 only while WINEDEBUG lets messages through, and many users set
  // it to -all. Built before forking, as the child may only exec.
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "WINEDEBUG=", 10) != 0) environment.push_back(*entry);
  environment.push_back(nullptr);
  int out[2], report[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    for (int fd : {out[0], out[1], report[0], report[1]}) close(fd);
    return false;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    char* const argv[] = {const_cast<char*>(wine.c_str()), const_cast<char*>("--version"), nullptr};
    execve(wine.c_str(), argv, environment.data());
    writeFailure(report[1], 1, errno);
    _exit(127);
  }
  close(out[1]);
  close(report[1]);
  StartFailure failure{};
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    close(out[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (execError) *execError = failure.error;
    return false;
  }
  // Wine answers --version at once; a Wine that hangs is as good as none.
  const auto deadline = std::time(nullptr) + LaunchWatch::WatchSeconds;
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, 200);
    if (ready > 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        if (output.size() < 65536) output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0 || errno != EINTR) break;
    } else if (ready < 0 && errno != EINTR) {
      break;
    }
    if (std::time(nullptr) > deadline) {
      kill(child, SIGKILL);
      output += "(wine --version did not answer)";
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (output.find("wine32 is missing") != std::string::npos) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string launchLogPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder;
  if (cache && *cache == '/') {
    folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    folder = std::string(home) + "/.cache";
  }
  return folder + "/vantorel/wine.log";
}

std::string launchFailureText(int waitStatus, const std::string& wineOutput) {
  std::vector<std::string> lines;
  std::istringstream in(wineOutput);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  bool failed = waitStatus >= 0 && !(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0);
  for (const std::string& line : lines)
    for (const char* known : KnownFailureLines)
      if (line.find(known) != std::string::npos) failed = true;
  if (!failed) return {};

  std::string text = "Wine could not start the game.";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict, its bug
  // 105329) on a literal prepended to a temporary string.
  if (waitStatus >= 0) text.append("\n").append(waitStatusText(waitStatus));
  if (!lines.empty()) {
    text += "\n\nWine's last lines:";
    constexpr size_t Shown = 8;
    for (size_t i = lines.size() > Shown ? lines.size() - Shown : 0; i < lines.size(); ++i)
      text.append("\n").append(lines[i], 0, 200);
  }
  return text;
}

LaunchWatch::LaunchWatch(LaunchWatch&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_statusFd(std::exchange(other.m_statusFd, -1)),
      m_logPath(std::move(other.m_logPath)) {}

LaunchWatch& LaunchWatch::operator=(LaunchWatch&& other) noexcept {
  if (this != &other) {
    release();
    m_pid = std::exchange(other.m_pid, -1);
    m_statusFd = std::exchange(other.m_statusFd, -1);
    m_logPath = std::move(other.m_logPath);
  }
  return *this;
}

LaunchWatch::~LaunchWatch() { release(); }

void LaunchWatch::release() {
  // The watching child only waits; ending it leaves Wine running.
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (m_statusFd >= 0) close(m_statusFd);
  m_pid = m_statusFd = -1;
}

bool LaunchWatch::poll(std::string& failure) {
  failure.clear();
  if (m_statusFd < 0) return true;
  WatchReport report{0, 0};
  const ssize_t got = read(m_statusFd, &report, sizeof report);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  close(m_statusFd);
  m_statusFd = -1;
  while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  const int status =
      got == static_cast<ssize_t>(sizeof report) && report.ended ? report.status : -1;
  failure =
      launchFailureText(status, m_logPath.empty() ? std::string() : fileTail(m_logPath, 8192));
  if (!failure.empty() && !m_logPath.empty()) failure += "\n\nWine's whole output: " + m_logPath;
  return true;
}

namespace {

bool isExecutable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameAsciiName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A program found on PATH, or the reason why not.
bool programOnPath(const char* name, std::string& program, std::string& reason) {
  program = findOnPath(name);
  if (program.empty()) reason = std::string(name) + " was not found on PATH";
  return !program.empty();
}

}  // namespace

bool launchCommandFor(const GameRunner& runner, const std::string& program,
                      const std::vector<std::string>& arguments, LaunchCommand& command,
                      std::string& reason) {
  command = {};
  const std::string source = runner.source.empty() ? std::string("Wine") : runner.source;
  switch (runner.kind) {
    case RunnerKind::Wine:
      if (runner.program.empty()) {
        command.program = wineProgram();
        if (command.program.empty()) {
          // A WINE that leads nowhere is named: the wine on PATH was not looked for.
          const char* chosen = std::getenv("WINE");
          if (chosen && *chosen) {
            reason = "WINE is set to \"";
            reason += chosen;
            reason += std::strchr(chosen, '/') ? "\", which is not a program that can be run"
                                               : "\", which was not found on PATH";
          } else {
            reason = WineNotFoundReason;
          }
          return false;
        }
      } else if (isExecutable(runner.program)) {
        command.program = runner.program;
      } else {
        reason = "The Wine that " + source + " runs the game with is not there: " + runner.program;
        return false;
      }
      command.arguments = {"wine", program};
      if (!runner.prefix.empty()) command.environment.emplace_back("WINEPREFIX", runner.prefix);
      command.checkWine32 = true;
      break;
    case RunnerKind::Proton:
      if (!isExecutable(runner.program)) {
        reason =
            "The Proton that " + source + " runs the game with is not there: " + runner.program;
        return false;
      }
      command.program = runner.program;
      command.arguments = {runner.program, "run", program};
      command.environment = {{"STEAM_COMPAT_DATA_PATH", runner.compatDataDir},
                             {"STEAM_COMPAT_CLIENT_INSTALL_PATH", runner.steamDir}};
      command.unset = {"WINEPREFIX"};
      break;
    case RunnerKind::Steam:
      // Steam starts its own game only: the mod manager is none of its apps.
      if (!sameAsciiName(baseName(program), "Giants.exe")) {
        reason = "Steam starts only the game itself, not " + baseName(program) + ".";
        return false;
      }
      if (runner.program == "flatpak") {
        if (!programOnPath("flatpak", command.program, reason)) return false;
        command.arguments = {"flatpak", "run", "com.valvesoftware.Steam", "-applaunch",
                             runner.appId};
      } else {
        if (!programOnPath("steam", command.program, reason)) return false;
        command.arguments = {"steam", "-applaunch", runner.appId};
      }
      break;
    case RunnerKind::BottlesFlatpak:
      if (!programOnPath("flatpak", command.program, reason)) return false;
      command.arguments = {"flatpak", "run", "--command=bottles-cli", "com.usebottles.bottles",
                           "run",     "-b",  runner.bottle,           "-e",
                           program,   "--"};
      break;
  }
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return true;
}

bool startWindowsProgram(const std::string& file, const std::string& parameters,
                         const std::string& workingDir, std::string& reason, LaunchWatch* watch) {
  return startGameProgram(GameRunner{}, file, parameters, workingDir, reason, watch);
}

namespace {

// The program's environment: ours without what the command sets or unsets,
// then what it sets (kept in `changed`, which must outlive the result).
std::vector<char*> childEnvironment(const LaunchCommand& command,
                                    std::vector<std::string>& changed) {
  for (const auto& [key, value] : command.environment) changed.push_back(key + '=' += value);
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    const std::string_view key = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [setKey, value] : command.environment) replaced = replaced || key == setKey;
    for (const std::string& unsetKey : command.unset) replaced = replaced || key == unsetKey;
    if (!replaced) envp.push_back(*entry);
  }
  for (std::string& entry : changed) envp.push_back(entry.data());
  envp.push_back(nullptr);
  return envp;
}

// False, with the reason, when this Wine cannot run the 32-bit game.
bool wineReady(const std::string& wine, std::string& reason) {
  std::string versionOutput;
  int execError = 0;
  if (wineRuns32BitPrograms(wine, versionOutput, &execError)) return true;
  reason = execError ? "Could not start wine (" + wine + "): " + std::strerror(execError)
                     : std::string(Wine32MissingReason);
  return false;
}

// execve's argument vector; the strings must outlive it.
std::vector<char*> argumentVector(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// The launch log, or -1 when there is no place for it.
int openLaunchLog(const std::string& logPath) {
  if (logPath.empty()) return -1;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(logPath).parent_path(), ignored);
  return open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

bool startGameProgram(const GameRunner& runner, const std::string& file,
                      const std::string& parameters, const std::string& workingDir,
                      std::string& reason, LaunchWatch* watch) {
  const std::string prefix = runner.prefix.empty() ? defaultWinePrefix() : runner.prefix;
  const std::string program = resolveFile(file, prefix);
  if (program.empty()) {
    reason = "The program \"" + file + "\" was not found.";
    return false;
  }
  std::string folder;
  if (!workingDir.empty()) {
    folder = resolveFolder(workingDir, prefix);
    if (folder.empty()) {
      reason = "The folder \"" + workingDir + "\" was not found.";
      return false;
    }
  }
  LaunchCommand command;
  if (!launchCommandFor(runner, program, splitWindowsCommandLine(parameters), command, reason))
    return false;
  const std::string& wine = command.program;
  const std::string name = command.checkWine32 ? std::string("wine") : baseName(wine);
  if (command.checkWine32 && !wineReady(wine, reason)) return false;

  // Everything the children need is built before forking.
  std::vector<char*> argv = argumentVector(command.arguments);
  std::vector<std::string> changed;
  const std::vector<char*> envp = childEnvironment(command, changed);
  const char* folderPath = folder.empty() ? nullptr : folder.c_str();

  const std::string logPath = launchLogPath();
  const int logFd = openLaunchLog(logPath);

  int report[2];
  int status[2] = {-1, -1};
  if (pipe2(report, O_CLOEXEC) != 0 || (watch && pipe2(status, O_CLOEXEC) != 0)) {
    const int error = errno;
    if (logFd >= 0) close(logFd);
    reason = "Could not start " + name + ": " + std::strerror(error);
    return false;
  }
  // Fork twice so that the program is nobody's child here: it is never
  // waited for and leaves no zombie. With a watch, the middle child stays
  // for the watch's seconds to learn whether Wine ended, then leaves too.
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    for (int fd : {report[0], report[1], status[0], status[1], logFd})
      if (fd >= 0) close(fd);
    reason = "Could not start " + name + ": " + std::strerror(error);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    if (status[0] >= 0) close(status[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      writeFailure(report[1], 1, errno);
      _exit(127);
    }
    if (grandchild == 0)
      runChild(wine.c_str(), argv.data(), envp.data(), folderPath, report[1], logFd);
    close(report[1]);
    if (status[1] >= 0) watchChild(grandchild, status[1]);
    _exit(0);
  }
  close(report[1]);
  if (status[1] >= 0) close(status[1]);
  if (logFd >= 0) close(logFd);

  // The pipe closes without a word when exec succeeded.
  StartFailure failure{};
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    if (status[0] >= 0) close(status[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    reason =
        failure.stage == 0
            ? "Can't change to the folder \"" + workingDir + "\": " + std::strerror(failure.error)
            : "Could not start " + name + " (" + wine + "): " + std::strerror(failure.error);
    return false;
  }
  if (watch) {
    fcntl(status[0], F_SETFL, fcntl(status[0], F_GETFL) | O_NONBLOCK);
    *watch = LaunchWatch(child, status[0], logPath);
  } else {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return true;
}
