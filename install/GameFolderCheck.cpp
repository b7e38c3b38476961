#include "install/GameFolderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "install/GameInstall.h"

namespace {

// The Unix form of a probe file's path below the folder, as the message
// shows it: slashes, the folder's own spelling.
std::string lookedFor(const std::string& folder, const char* relative) {
  std::string path = joinPath(folder, relative);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

std::string gameFolderProblem(const std::string& dir, const std::string& winePrefix) {
  if (dir.empty()) return "no game folder was given";
  std::string named = dir;
  if (named[0] != '/' && named[0] != '\\' && !isDrivePath(named)) {
    std::error_code error;
    named = std::filesystem::current_path(error).string() + "/" + named;
  }
  const std::string unix = unixPathOf(named, winePrefix);
  if (unix.empty()) return "\"" + named + "\" names no folder on this system";
  // Named as the user wrote it, made absolute.
  const std::string shown = "\"" + named + "\"";
  const std::string folder = resolveFolder(named, winePrefix);
  if (folder.empty()) {
    struct stat st {};
    const bool there = stat(unix.c_str(), &st) == 0;
    const int error = errno;
    if (there && !S_ISDIR(st.st_mode)) return shown + " is not a folder";
    if (there || error == EACCES)
      return shown + " cannot be read: " + std::strerror(there ? EACCES : error);
    return shown + " does not exist";
  }
  if (access(folder.c_str(), R_OK | X_OK) != 0)
    return shown + " cannot be read: " + std::strerror(errno);
  std::string base = folder;
  appendSeparator(base);
  if (!fileExists(named, GameExeFile, winePrefix))
    return shown + " has no " + GameExeFile + " (looked for " + lookedFor(base, GameExeFile) +
           ", in any letter case)";
  if (!fileExists(named, WorldListFile, winePrefix))
    return shown + " has " + GameExeFile + " but no " + lookedFor("", WorldListFile) +
           " (looked for " + lookedFor(base, WorldListFile) + ", in any letter case)";
  return {};
}
