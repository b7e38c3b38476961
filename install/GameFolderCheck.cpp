/*
 * Turns a folder name given by the user into the first reason it cannot serve as the game's
 * folder, or into an empty phrase when it can. The checks go from the form of the path to its
 * existence, its permissions and then its two files, and the later ones rely on the earlier ones
 * having passed. gameFolderPhrase does the work; gameFolderProblem renders its result in English.
 */
#include "install/GameFolderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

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

// The forms are written here, where the checks are; the window shows them in
// its language through the context "GameFolder".
Phrase gameFolderPhrase(const std::string& dir, const std::string& winePrefix) {
  const auto say = [](const char* form, std::vector<std::string> args = {}) {
    return Phrase{"GameFolder", form, std::move(args)};
  };
  if (dir.empty()) return say(QT_TRANSLATE_NOOP("GameFolder", "no game folder was given"));
  std::string named = dir;
  if (named[0] != '/' && named[0] != '\\' && !isDrivePath(named)) {
    std::error_code error;
    named = std::filesystem::current_path(error).string() + "/" + named;
  }
  const std::string unix = unixPathOf(named, winePrefix);
  if (unix.empty())
    return say(QT_TRANSLATE_NOOP("GameFolder", "\"%1\" names no folder on this system"), {named});
  // Named as the user wrote it, made absolute.
  const std::string folder = resolveFolder(named, winePrefix);
  if (folder.empty()) {
    struct stat st {};
    const bool there = stat(unix.c_str(), &st) == 0;
    // Saved at once, since later calls may overwrite errno; it has a meaning only when stat
    // failed.
    const int error = errno;
    if (there && !S_ISDIR(st.st_mode))
      return say(QT_TRANSLATE_NOOP("GameFolder", "\"%1\" is not a folder"), {named});
    // A folder that stat sees but resolveFolder did not yield has no errno of its own, so it is
    // reported as EACCES.
    if (there || error == EACCES)
      return say(QT_TRANSLATE_NOOP("GameFolder", "\"%1\" cannot be read: %2"),
                 {named, std::strerror(there ? EACCES : error)});
    return say(QT_TRANSLATE_NOOP("GameFolder", "\"%1\" does not exist"), {named});
  }
  // Listing names needs read permission and reaching files needs search permission; tested here so
  // that a closed folder is not reported as one lacking Giants.exe.
  if (access(folder.c_str(), R_OK | X_OK) != 0)
    return say(QT_TRANSLATE_NOOP("GameFolder", "\"%1\" cannot be read: %2"),
               {named, std::strerror(errno)});
  std::string base = folder;
  appendSeparator(base);
  // Giants.exe is tested first because the next message states that it is there.
  if (!fileExists(named, GameExeFile, winePrefix))
    return say(
        QT_TRANSLATE_NOOP("GameFolder", "\"%1\" has no %2 (looked for %3, in any letter case)"),
        {named, GameExeFile, lookedFor(base, GameExeFile)});
  if (!fileExists(named, WorldListFile, winePrefix))
    return say(QT_TRANSLATE_NOOP("GameFolder",
                                 "\"%1\" has %2 but no %3 (looked for %4, in any letter case)"),
               {named, GameExeFile, lookedFor("", WorldListFile), lookedFor(base, WorldListFile)});
  return {};
}

std::string gameFolderProblem(const std::string& dir, const std::string& winePrefix) {
  return gameFolderPhrase(dir, winePrefix).english();
}
