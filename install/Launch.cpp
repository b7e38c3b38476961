#include "install/Launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
    const std::string candidate = folder + "/" + name;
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
  int Stage;  // 0 changing folder, 1 exec
  int Error;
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
[[noreturn]] void runChild(const char* wine, char* const* argv, const char* folder, int reportFd) {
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
  closeOtherDescriptors(reportFd);
  if (folder && chdir(folder) != 0) {
    writeFailure(reportFd, 0, errno);
    _exit(127);
  }
  execv(wine, argv);
  writeFailure(reportFd, 1, errno);
  _exit(127);
}

}  // namespace

std::vector<std::string> splitWindowsCommandLine(const std::string& parameters) {
  std::vector<std::string> arguments;
  const size_t n = parameters.size();
  size_t p = 0;
  for (;;) {
    while (p < n && (parameters[p] == ' ' || parameters[p] == '\t')) ++p;
    if (p >= n) break;
    std::string argument;
    bool inQuotes = false;
    for (;;) {
      size_t backslashes = 0;
      while (p < n && parameters[p] == '\\') {
        ++p;
        ++backslashes;
      }
      bool copy = true;
      if (p < n && parameters[p] == '"') {
        if (backslashes % 2 == 0) {
          if (inQuotes && p + 1 < n && parameters[p + 1] == '"') {
            ++p;  // two quotes inside quotes: one literal quote
          } else {
            copy = false;
          }
          inQuotes = !inQuotes;
        }
        backslashes /= 2;
      }
      argument.append(backslashes, '\\');
      if (p >= n || (!inQuotes && (parameters[p] == ' ' || parameters[p] == '\t'))) break;
      if (copy) argument += parameters[p];
      ++p;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

bool startWindowsProgram(const std::string& file, const std::string& parameters,
                         const std::string& workingDir, std::string& reason) {
  const std::string prefix = defaultWinePrefix();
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
  const std::string wine = findOnPath("wine");
  if (wine.empty()) {
    reason = WineNotFoundReason;
    return false;
  }

  // Everything the children need is built before forking.
  std::vector<std::string> arguments = splitWindowsCommandLine(parameters);
  arguments.insert(arguments.begin(), {"wine", program});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const char* folderPath = folder.empty() ? nullptr : folder.c_str();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    reason = std::string("Could not start wine: ") + std::strerror(errno);
    return false;
  }
  // Fork twice so that the program is nobody's child here: it is never
  // waited for and leaves no zombie.
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    reason = std::string("Could not start wine: ") + std::strerror(error);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      writeFailure(report[1], 1, errno);
      _exit(127);
    }
    if (grandchild == 0) runChild(wine.c_str(), argv.data(), folderPath, report[1]);
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  // The pipe closes without a word when exec succeeded.
  StartFailure failure{};
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    reason =
        failure.Stage == 0
            ? "Can't change to the folder \"" + workingDir + "\": " + std::strerror(failure.Error)
            : "Could not start wine (" + wine + "): " + std::strerror(failure.Error);
    return false;
  }
  return true;
}
