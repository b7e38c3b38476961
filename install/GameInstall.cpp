#include "install/GameInstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "install/WineRegistry.h"
#include "text/VersionText.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// The Unix path of a file that can be opened and its size read; throws
// otherwise.
std::string readableFile(const std::string& pathText, const std::string& winePrefix) {
  std::string path = resolveFile(pathText, winePrefix);
  if (path.empty()) {
    throw std::system_error(ENOENT, std::generic_category(),
                            "Cannot open file \"" + pathText + "\"");
  }
  // Not blocking on a named pipe put where the game should be.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    throw std::system_error(errno, std::generic_category(), "Cannot open file \"" + path + "\"");
  }
  struct stat st {};
  if (fstat(file.get(), &st) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "Cannot read the size of \"" + path + "\"");
  }
  return path;
}

// The prefix, then the key's path and the value's name, in the order a
// registry path reads; both callers pass the key and the value as literals.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::string readRegistryFolder(const std::string& winePrefix, const std::string& key,
                               const std::string& value) {
  return readRegistryString(winePrefix, RegistryFile::CurrentUser, key, value).value_or("");
}

// The folder text with its separator, a relative one taken from where the
// program was started.
std::string absoluteFolder(std::string dir) {
  if (dir.empty() || (dir[0] != '/' && dir[0] != '\\' && !isDrivePath(dir))) {
    dir = std::filesystem::current_path().string() + "/" + dir;
  }
  appendSeparator(dir);
  return dir;
}

// Giants.exe, and only then bin\worldlist.bin, in the folder as given.
bool holdsGame(const std::string& folder, const std::string& winePrefix) {
  return fileExists(folder, GameExeFile, winePrefix) &&
         fileExists(folder, WorldListFile, winePrefix);
}

}  // namespace

bool isGameFolder(const std::string& dir, const std::string& winePrefix) {
  return holdsGame(absoluteFolder(dir), winePrefix);
}
bool detectGameInstall(GameInstall& install, const std::string& programPath,
                       const std::optional<std::string>& gameDirOverride,
                       const std::string& winePrefix) {
  const auto exists = [&](const char* file) {
    return fileExists(install.gameDir, file, winePrefix);
  };
  const auto isGameFolder = [&] { return holdsGame(install.gameDir, winePrefix); };

  // A folder the user named comes first, then the program's own folder.
  install.gameDir.clear();
  if (gameDirOverride) {
    install.gameDir = absoluteFolder(*gameDirOverride);
    if (!isGameFolder()) install.gameDir.clear();
  }
  if (install.gameDir.empty()) {
    install.gameDir = programPath;
    while (!install.gameDir.empty() && !endsWithSeparator(install.gameDir)) {
      install.gameDir.pop_back();
    }
    if (!isGameFolder()) install.gameDir.clear();
  }

  if (install.gameDir.empty()) {
    install.gameDir = readRegistryFolder(winePrefix, "\\Software\\PlanetMoon\\Giants", "DestDir");
    appendSeparator(install.gameDir);
  }

  if (!isGameFolder()) install.gameDir.clear();
  if (install.gameDir.empty()) {
    // Without the game there is no version of the player's to judge by.
    install.gameVersion.clear();
    return false;
  }

  const std::string exe = readableFile(joinPath(install.gameDir, GameExeFile), winePrefix);
  install.gameVersion = gameVersionOfExe(exe, &install.versionProblem);
  const std::optional<int> order = compareVersionTexts(install.gameVersion, "1.400");
  install.hasPatch14 = order && *order >= 0;
  install.hasPmsMapPack1 = exists(PMSMapPack1File);
  install.hasUnofficialMapPack1 =
      exists(UnofficialMapPack1File1) && exists(UnofficialMapPack1File2);

  std::string gmm = readRegistryFolder(winePrefix, "\\SOFTWARE\\GMM", "DESTDIR");
  install.hasGmm = !gmm.empty();
  appendSeparator(gmm);
  install.gmmDir = gmm;

  install.isCensored = exists(CensorFile);
  return true;
}

bool locateGameInstall(GameInstall& install, std::vector<FoundInstall>& found,
                       const std::string& programPath, const std::string& gameDir,
                       std::ostream& err) {
  found = findInstalls(searchPlacesHere(programPath, gameDir), err);
  if (found.empty()) {
    install.gameDir.clear();
    install.gameVersion.clear();
    return false;
  }
  const FoundInstall& chosen = found.front();
  const std::string prefix =
      chosen.runner.prefix.empty() ? defaultWinePrefix() : chosen.runner.prefix;
  if (!detectGameInstall(install, programPath, chosen.gameDir, prefix)) return false;
  install.runner = chosen.runner;
  return true;
}
