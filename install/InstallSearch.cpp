/*
 * Searches the disk for installs of the game and pairs each with the runner that starts it.
 * Search::run takes the named folders first, then what Lutris, Heroic, Bottles and Steam have
 * configured, then plain Wine prefixes. Each candidate goes through Search::add, which resolves
 * links, checks for the game's files, merges repeats and reads the version. The order matters: a
 * launcher's runner replaces a plain one for the same folder, but not another launcher's. A
 * launcher file that cannot be read or parsed brings a line on the error stream, and the search
 * goes on.
 */
#include "install/InstallSearch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string_view>

#include "install/ExeVersion.h"
#include "install/GameInstall.h"
#include "install/LauncherFiles.h"
#include "install/WineRegistry.h"
#include "text/VersionText.h"

namespace fs = std::filesystem;

namespace {

// A launcher's folder of configurations or a drive's folder of programs is
// read this far at most: a search must end soon whatever the disk holds.
constexpr size_t MaxEntries = 512;
// The launchers' files hold a few keys each; a bigger one is no such file.
constexpr size_t MaxFileBytes = 1 << 20;

// The parts one after another, in one string.
template <typename... Parts>
std::string joined(const Parts&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// The folder with links resolved and one slash at the end, so that two routes to the same folder
// compare equal as text. Empty for a relative path, a missing one or one that is not a folder.
std::string realFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  if (ec || !fs::is_directory(real, ec)) return {};
  std::string text = real.string();
  if (text.back() != '/') text += '/';
  return text;
}

// The sorted names in a folder, at most MaxEntries of them.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list instead of an exception. The limit applies
  // before the sort, so in a bigger folder the names kept are the first 512 the system returned,
  // not the first in the alphabet.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end && names.size() < MaxEntries;
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Folds only the ASCII letters, whatever the locale; a text shorter than the tail does not match.
bool endsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = text[text.size() - tail.size() + i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Whether something is at the path; a loop of links or a folder that may
// not be looked into counts as nothing there, not as a reason to stop.
bool present(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Keeps the slash: "/games/Giants/giants.exe" gives "/games/Giants/", and a bare name gives an
// empty string.
std::string parentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Holds the state of one search. Call run once per object: m_found is not cleared, so a second
// call would count the earlier finds among the named folders and leave them unsorted.
class Search {
 public:
  Search(const SearchPlaces& places, std::ostream& err) : m_places(places), m_err(err) {}

  // Records the folder if it holds the game, and drops it silently if not, so callers may pass
  // mere guesses, even plain files or empty strings.
  void add(const std::string& folderText, const GameRunner& runner) {
    const std::string folder = realFolder(folderText);
    if (folder.empty() || !isGameFolder(folder, runner.prefix)) return;
    for (FoundInstall& known : m_found) {
      // m_found holds a resolved folder once. The first find keeps its place in the list; a later
      // one can at most supply the runner.
      if (known.gameDir != folder) continue;
      // A folder named by hand gets the runner of the launcher that owns it.
      if (known.runner.source.empty() && !runner.source.empty()) known.runner = runner;
      return;
    }
    // Resolved again because the file's name may differ in letter case on disk. The version stays
    // empty when no path comes back.
    const std::string exe = resolveFile(folder + GameExeFile, runner.prefix);
    m_found.push_back({folder, runner, exe.empty() ? std::string() : gameVersionOfExe(exe)});
  }

  // The registry's DestDir, then Giants.exe in the drive's usual folders.
  void scanPrefix(const std::string& prefix, const GameRunner& runner) {
    std::error_code ec;
    // A prefix without drive_c is not a Wine prefix, or was never set up, and is skipped without a
    // message.
    if (prefix.empty() || !fs::is_directory(prefix + "/drive_c", ec)) return;
    struct Place {
      RegistryFile file;
      const char* key;
    };
    // The user's own key comes before the machine's. Wow6432Node is where 64-bit Windows keeps the
    // machine keys of 32-bit programs.
    for (const Place& place :
         {Place{RegistryFile::CurrentUser, "Software\\PlanetMoon\\Giants"},
          Place{RegistryFile::LocalMachine, "Software\\PlanetMoon\\Giants"},
          Place{RegistryFile::LocalMachine, "Software\\Wow6432Node\\PlanetMoon\\Giants"}}) {
      const std::string destDir =
          readRegistryString(prefix, place.file, place.key, "DestDir").value_or("");
      // DestDir is a path as Windows programs see it, so it has to be mapped through this prefix
      // before add can use it.
      if (!destDir.empty()) add(resolveFolder(destDir, prefix), runner);
    }
    for (const char* programs : {"Program Files", "Program Files (x86)", "GOG Games"}) {
      const std::string top = prefix + "/drive_c/" + programs;
      for (const std::string& name : entriesOf(top)) {
        const std::string folder = joined(top, "/", name);
        if (!fs::is_directory(folder, ec)) continue;
        // The folder may be the game's own or a publisher's, so both it and its entries are tried;
        // add drops the entries that are not folders.
        add(folder, runner);
        // One level deeper: a publisher's folder holding the game's.
        for (const std::string& inner : entriesOf(folder)) add(joined(folder, "/", inner), runner);
      }
    }
  }

  bool readFile(const std::string& path, std::string& text) {
    // The usual case ends here; the rest only works out which reason to report for the failure.
    if (readSmallFile(path, text, MaxFileBytes)) return true;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
      complain(path, "is not a file");
      return false;
    }
    // The size is asked for again to tell a file above 1048576 bytes from one that could not be
    // read.
    const auto size = fs::file_size(path, ec);
    complain(path, !ec && size > MaxFileBytes ? "is larger than a launcher's file can be"
                                              : "cannot be read");
    return false;
  }

  void complain(const std::string& path, const std::string& problem) {
    m_err << "vantorel: " << path << ": " << problem << "; passed over\n";
  }

  // A launcher's file read and parsed by `parse` (text, result, problem);
  // false, having said why, when it cannot be read or parsed.
  template <typename Parsed, typename Parse>
  bool readParsed(const std::string& path, Parsed& parsed, Parse parse) {
    std::string text, problem;
    if (!readFile(path, text)) return false;
    // A failed read was already reported by readFile, so only a parse failure is reported here, in
    // the parser's own words.
    if (parse(text, parsed, problem)) return true;
    complain(path, problem);
    return false;
  }

  void lutris() {
    const std::string& home = m_places.home;
    for (const std::string& dir :
         {home + "/.local/share/lutris/games", home + "/.config/lutris/games"}) {
      for (const std::string& name : entriesOf(dir)) {
        if (!endsWithIgnoringCase(name, ".yml")) continue;
        std::map<std::string, std::string> values;
        if (!readParsed(joined(dir, "/", name), values, readYamlScalars)) continue;
        GameRunner runner;
        runner.source = "Lutris";
        // Indexing the map yields an empty string for a missing key, so an absent setting and an
        // empty one are treated alike below.
        runner.prefix = values["game.prefix"];
        // Without a version of its own, the game takes the Wine runner's.
        const std::string version =
            values["wine.version"].empty() ? lutrisDefaultWine() : values["wine.version"];
        // With "system", or no version at all, program stays empty, which runnerDescription shows
        // as plain "wine". Otherwise a version "abc" gives ".../runners/wine/abc/bin/wine" under
        // the home folder.
        if (!version.empty() && version != "system")
          runner.program = joined(home, "/.local/share/lutris/runners/wine/", version, "/bin/wine");
        std::string exe = values["game.exe"];
        // A relative exe is taken from the prefix: "drive_c/Giants/Giants.exe" in "/p" becomes
        // "/p/drive_c/Giants/Giants.exe".
        if (!exe.empty() && exe[0] != '/' && !runner.prefix.empty())
          exe = joined(runner.prefix, "/", exe);
        // The slash in the tail demands the whole file name, so "notgiants.exe" does not match.
        // The prefix is scanned in either case, which finds the game even when the entry starts
        // another program; a repeat is merged by add.
        if (endsWithIgnoringCase(exe, "/giants.exe")) add(parentFolder(exe), runner);
        scanPrefix(runner.prefix, runner);
      }
    }
  }

  // The version in Lutris' configuration of its Wine runner, read once.
  std::string lutrisDefaultWine() {
    if (m_lutrisDefaultRead) return m_lutrisDefault;
    // Set before the files are read, so that a broken file is reported once and not again for each
    // game without a version.
    m_lutrisDefaultRead = true;
    for (const std::string& path : {m_places.home + "/.local/share/lutris/runners/wine.yml",
                                    m_places.home + "/.config/lutris/runners/wine.yml"}) {
      std::map<std::string, std::string> values;
      if (!present(path) || !readParsed(path, values, readYamlScalars)) continue;
      m_lutrisDefault = values["wine.version"];
      // The first file that names a version wins; an empty value lets the second one be tried.
      if (!m_lutrisDefault.empty()) break;
    }
    return m_lutrisDefault;
  }

  void heroic() {
    const std::string& home = m_places.home;
    for (const auto& [root, source] :
         {std::pair<std::string, const char*>{home + "/.config/heroic", "Heroic"},
          {home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic", "Heroic (Flatpak)"}}) {
      const std::string list = root + "/gog_store/installed.json";
      std::vector<HeroicInstalled> games;
      if (!present(list) || !readParsed(list, games, readHeroicGogInstalled)) continue;
      for (const HeroicInstalled& game : games) {
        // Checked before the settings are read, so that another game's folder brings no complaint
        // about that game's settings.
        if (!isGameFolder(realFolder(game.installPath), "")) continue;
        GameRunner runner;
        runner.source = source;
        const std::string configPath = root + "/GamesConfig/" + game.appName + ".json";
        HeroicGameConfig config;
        // The parser also needs the game's name, which readParsed does not pass; the lambda
        // supplies it.
        const auto readConfig = [&](const std::string& text, HeroicGameConfig& into,
                                    std::string& problem) {
          return readHeroicGameConfig(text, game.appName, into, problem);
        };
        // Without its settings the game is still there: plain Wine starts it.
        if (!readParsed(configPath, config, readConfig)) {
          // The empty source marks the runner as plain, so a launcher searched later that owns the
          // same folder can still replace it.
          add(game.installPath, GameRunner{});
          continue;
        }
        // For Proton the configured folder is the compatibility data folder, and the Wine prefix
        // is "pfx" inside it: "/p/Giants" gives the prefix "/p/Giants/pfx". For Wine the
        // configured folder is the prefix itself.
        if (config.wineType == "proton") {
          runner.kind = RunnerKind::Proton;
          runner.compatDataDir = config.winePrefix;
          runner.prefix = config.winePrefix + "/pfx";
          runner.steamDir = steamRoot();
        } else {
          runner.prefix = config.winePrefix;
        }
        runner.program = config.wineBin;
        add(game.installPath, runner);
      }
    }
  }

  void bottles() {
    const std::string& home = m_places.home;
    for (const bool flatpak : {false, true}) {
      const std::string dir = flatpak ? home + "/.var/app/com.usebottles.bottles/data/bottles"
                                      : home + "/.local/share/bottles";
      for (const std::string& name : entriesOf(dir + "/bottles")) {
        const std::string bottleDir = joined(dir, "/bottles/", name);
        const std::string path = bottleDir + "/bottle.yml";
        std::map<std::string, std::string> values;
        if (!present(path) || !readParsed(path, values, readYamlScalars)) continue;
        GameRunner runner;
        runner.source = flatpak ? "Bottles (Flatpak)" : "Bottles";
        runner.prefix = bottleDir;
        const std::string custom = values["Path"];
        // A custom path counts only when it is switched on and absolute; otherwise the prefix is
        // the bottle's own folder.
        if (values["Custom_Path"] == "true" && !custom.empty() && custom[0] == '/')
          runner.prefix = custom;
        if (flatpak) {
          runner.kind = RunnerKind::BottlesFlatpak;
          // A Flatpak bottle is addressed by its name and gets no program path. The folder's name
          // stands in when the file gives none.
          runner.bottle = values["Name"].empty() ? name : values["Name"];
        } else {
          const std::string wine = values["Runner"];
          // The rfind at position 0 is a test for a prefix. A "sys-" runner is not in the runners
          // folder, so program stays empty, as it does when no runner is named.
          if (!wine.empty() && wine.rfind("sys-", 0) != 0)
            runner.program = joined(dir, "/runners/", wine, "/bin/wine");
        }
        scanPrefix(runner.prefix, runner);
      }
    }
  }

  // Steam's own folder, for Proton's STEAM_COMPAT_CLIENT_INSTALL_PATH.
  std::string steamRoot() const {
    for (const std::string& root : steamRoots()) {
      // Cuts off the "|flatpak" mark; without a mark find gives npos and the whole text is kept.
      const std::string real = realFolder(root.substr(0, root.find('|')));
      // realFolder's closing slash is dropped, so the result has the same form as the fallback
      // below.
      if (!real.empty()) return real.substr(0, real.size() - 1);
    }
    return m_places.home + "/.steam/steam";
  }

  // Steam's folders, "|flatpak" marking the Flatpak's.
  std::vector<std::string> steamRoots() const {
    const std::string& home = m_places.home;
    // The native folders come before the Flatpak's, and both steamRoot and steam rely on this: the
    // first that exists, or first reaches a library, decides.
    return {home + "/.steam/steam", home + "/.steam/root", home + "/.local/share/Steam",
            home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam|flatpak",
            home + "/.var/app/com.valvesoftware.Steam/data/Steam|flatpak"};
  }

  void steam() {
    std::vector<std::pair<std::string, bool>> libraries;  // folder, through the Flatpak
    // Several roots are often links to one folder, and a library file may list its own root.
    // Comparing resolved paths keeps a library once, with the Flatpak flag of the root that
    // reached it first.
    const auto addLibrary = [&](const std::string& path, bool flatpak) {
      const std::string real = realFolder(path);
      if (real.empty()) return;
      for (const auto& known : libraries)
        if (known.first == real) return;
      libraries.emplace_back(real, flatpak);
    };
    for (const std::string& entry : steamRoots()) {
      const bool flatpak = entry.find("|flatpak") != std::string::npos;
      const std::string root = entry.substr(0, entry.find('|'));
      if (realFolder(root).empty()) continue;
      addLibrary(root, flatpak);
      const std::string vdf = root + "/steamapps/libraryfolders.vdf";
      std::map<std::string, std::string> values;
      if (!present(vdf) || !readParsed(vdf, values, readVdf)) continue;
      for (const auto& [key, value] : values) {
        // Today's "libraryfolders/N/path", and the older "libraryfolders/N".
        const bool path = key.size() > 5 && key.compare(key.size() - 5, 5, "/path") == 0;
        // "libraryfolders/1" has one slash and must hold an absolute path, which shuts out other
        // settings at that depth; "libraryfolders/1/path" has two and is caught by the test above.
        const bool old =
            std::count(key.begin(), key.end(), '/') == 1 && !value.empty() && value[0] == '/';
        if (key.rfind("libraryfolders/", 0) == 0 && (path || old)) addLibrary(value, flatpak);
      }
    }
    for (const auto& [library, flatpak] : libraries) {
      const std::string apps = library + "steamapps/";
      std::map<std::string, std::string> appOfFolder;  // installdir -> appid
      bool manifestsRead = false;
      for (const std::string& name : entriesOf(apps + "common")) {
        const std::string folder = joined(apps, "common/", name);
        if (!isGameFolder(realFolder(folder), "")) continue;
        // The manifests are read only once a library turns out to hold the game, and then once per
        // library, so other libraries cost no reading of them.
        if (!manifestsRead) {
          manifestsRead = true;
          appOfFolder = manifests(apps);
        }
        // The folder's name must equal the manifest's installdir exactly, letter case included.
        const auto owner = appOfFolder.find(name);
        GameRunner runner;
        runner.source = flatpak ? "Steam (Flatpak)" : "Steam";
        if (owner == appOfFolder.end()) {
          complain(folder, "no app manifest owns it; started through Wine");
          // With no app id Steam cannot be asked to start it, so the source is cleared and the
          // runner stays plain Wine.
          runner.source.clear();
        } else {
          runner.kind = RunnerKind::Steam;
          runner.appId = owner->second;
          runner.program = flatpak ? "flatpak" : "";
          // Steam keeps one prefix per app beside the library's games: app 123 in "/s/" gives
          // "/s/steamapps/compatdata/123/pfx".
          runner.prefix = apps + "compatdata/" + runner.appId + "/pfx";
        }
        add(folder, runner);
      }
    }
  }

  std::map<std::string, std::string> manifests(const std::string& apps) {
    std::map<std::string, std::string> appOfFolder;
    for (const std::string& name : entriesOf(apps)) {
      if (name.rfind("appmanifest_", 0) != 0 || !endsWithIgnoringCase(name, ".acf")) continue;
      std::map<std::string, std::string> values;
      if (!readParsed(apps + name, values, readVdf)) continue;
      const std::string dir = values["appstate/installdir"], app = values["appstate/appid"];
      // The id becomes part of a path and of the launch command, so anything but digits is
      // refused. If two manifests name the same folder, the later file name wins.
      if (!dir.empty() && !app.empty() && app.find_first_not_of("0123456789") == std::string::npos)
        appOfFolder[dir] = app;
    }
    return appOfFolder;
  }

  std::vector<FoundInstall> run() {
    // What was named comes first, whichever version it holds.
    if (!m_places.gameDir.empty()) add(m_places.gameDir, plainRunner(m_places.gameDir));
    if (!m_places.programDir.empty()) add(m_places.programDir, plainRunner(m_places.programDir));
    // Counts the named folders that hold the game, none to two. They stay at the head of the list,
    // where locateGameInstall takes its choice, and the sort below starts after them.
    const size_t named = m_found.size();
    lutris();
    heroic();
    bottles();
    steam();
    const std::string home = m_places.home.empty() ? std::string() : m_places.home + "/.wine";
    // These come after the launchers, so an install already found through one keeps that
    // launcher's runner. If both prefixes are the same folder, add merges the repeats.
    for (const std::string& prefix : {m_places.winePrefix, home}) {
      if (prefix.empty()) continue;
      GameRunner runner;
      runner.prefix = prefix;
      scanPrefix(prefix, runner);
    }
    // Stable, so installs of equal version stay in the order they were found, launchers before
    // plain prefixes.
    std::stable_sort(m_found.begin() + static_cast<std::ptrdiff_t>(named), m_found.end(),
                     newerInstallFirst);
    return m_found;
  }

  // Plain Wine in the prefix that holds the folder, if one does.
  GameRunner plainRunner(const std::string& folderText) const {
    GameRunner runner;
    std::string folder = realFolder(folderText);
    // The last "/drive_c/" is used, and realFolder's closing slash lets drive_c itself match too:
    // "/home/u/.wine/drive_c/Giants/" gives "/home/u/.wine". Outside such a folder the prefix
    // stays empty, which runnerDescription shows as the default prefix.
    const size_t drive = folder.rfind("/drive_c/");
    if (drive != std::string::npos) runner.prefix = folder.substr(0, drive);
    return runner;
  }

 private:
  // Both are references, so the places and the stream must outlive the search.
  const SearchPlaces& m_places;
  std::ostream& m_err;
  std::vector<FoundInstall> m_found;
  std::string m_lutrisDefault;
  bool m_lutrisDefaultRead = false;
};

}  // namespace

SearchPlaces searchPlacesHere(const std::string& programPath, const std::string& gameDir) {
  SearchPlaces places;
  const char* home = std::getenv("HOME");
  if (home && *home == '/') places.home = home;
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) places.winePrefix = prefix;
  places.programDir = parentFolder(programPath);
  places.gameDir = gameDir;
  // realFolder refuses relative paths, so the folder is made absolute from the current one here.
  if (!gameDir.empty() && gameDir[0] != '/') {
    std::error_code ec;
    places.gameDir = fs::absolute(gameDir, ec).string();
  }
  return places;
}

std::vector<FoundInstall> findInstalls(const SearchPlaces& places, std::ostream& err) {
  return Search(places, err).run();
}

// A known version goes before an unknown one, and "1.499" before "1.400". Two unknown or equal
// versions give false both ways, as the sort needs for items of the same rank.
bool newerInstallFirst(const FoundInstall& a, const FoundInstall& b) {
  const bool knowA = isVersionText(a.version), knowB = isVersionText(b.version);
  if (!knowA || !knowB) return knowA && !knowB;
  return compareVersionTexts(a.version, b.version).value_or(0) > 0;
}

// Sorts the whole list, so unlike in run a named folder does not keep its place at the head.
void orderInstalls(std::vector<FoundInstall>& installs) {
  std::stable_sort(installs.begin(), installs.end(), newerInstallFirst);
}

// Prefers the entry already found, since it carries its launcher's runner. Otherwise the folder is
// examined afresh with plain Wine; gameDir stays empty when it does not hold the game, though the
// runner is filled in.
FoundInstall installOfFolder(const std::string& folder, const std::vector<FoundInstall>& found) {
  const std::string real = realFolder(folder);
  for (const FoundInstall& install : found)
    if (!real.empty() && install.gameDir == real) return install;
  SearchPlaces places;
  std::ostringstream ignored;
  // Made only to call plainRunner, which neither reads the places nor writes to the stream.
  Search search(places, ignored);
  FoundInstall install;
  install.runner = search.plainRunner(folder);
  if (!real.empty() && isGameFolder(real, install.runner.prefix)) {
    install.gameDir = real;
    const std::string exe = resolveFile(real + GameExeFile, install.runner.prefix);
    if (!exe.empty()) install.version = gameVersionOfExe(exe);
  }
  return install;
}

std::string runnerDescription(const GameRunner& runner) {
  std::string source = runner.source.empty() ? "Wine" : runner.source;
  const std::string prefix = runner.prefix.empty() ? defaultWinePrefix() : runner.prefix;
  switch (runner.kind) {
    case RunnerKind::Wine:
      return source + ": " + (runner.program.empty() ? std::string("wine") : runner.program) +
             ", prefix " + prefix;
    case RunnerKind::Proton:
      return source + ": Proton " + runner.program + ", prefix " + prefix;
    case RunnerKind::Steam:
      return source + ": steam -applaunch " + runner.appId + ", prefix " + prefix;
    case RunnerKind::BottlesFlatpak:
      return source + ": bottles-cli, bottle " + runner.bottle;
  }
  // Reached only if kind holds a value outside the four cases; the switch has no default, so
  // compilers can warn when a new kind is left out.
  return source;
}
