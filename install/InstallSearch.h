#pragma once
// Finding every install of the game on this machine: beside the program,
// where --game-dir points, in the Wine prefixes of $WINEPREFIX and ~/.wine,
// and in what Lutris, Heroic, Bottles and Steam installed. Each install
// comes with the runner that owns it.
#include <ostream>
#include <string>
#include <vector>

#include "install/Runner.h"

struct FoundInstall {
  std::string gameDir;  // the real Unix folder, with a trailing slash
  GameRunner runner;
  std::string version;  // the game's version text; empty when unknown

  bool operator==(const FoundInstall&) const = default;
};

// Where to look: a home folder stands for the user's, so that tests can
// build one of their own.
struct SearchPlaces {
  std::string home;
  std::string winePrefix;  // $WINEPREFIX; empty when unset
  std::string programDir;  // the program's own folder
  std::string gameDir;     // --game-dir (or the folder chosen before); empty when none
};

// The places of this process: $HOME, $WINEPREFIX, the program's folder.
SearchPlaces searchPlacesHere(const std::string& programPath, const std::string& gameDir);

// Every install found, each folder once: the named game folder first, then
// the program's own, then the launchers' and the prefixes', ordered by
// orderInstalls. A file that cannot be read costs one line on `err`, and the
// search goes on.
std::vector<FoundInstall> findInstalls(const SearchPlaces& places, std::ostream& err);

// The order among installs: the newer game version first; a known version
// before an unknown one; otherwise the order of finding stands.
bool newerInstallFirst(const FoundInstall& a, const FoundInstall& b);
void orderInstalls(std::vector<FoundInstall>& installs);

// The install for a folder the user named: the found one with that folder
// (its runner included), else plain Wine in the prefix the folder lies in,
// else in the environment's prefix. gameDir is empty when the folder does
// not hold the game.
FoundInstall installOfFolder(const std::string& folder, const std::vector<FoundInstall>& found);

// One line on how an install is started, for the Options dialog and -v:
// "Lutris: /…/bin/wine, prefix /…".
std::string runnerDescription(const GameRunner& runner);
