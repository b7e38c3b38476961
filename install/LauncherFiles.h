#pragma once
// Small readers for the few keys that the game launchers' files hold about
// an install: Lutris' and Bottles' YAML, Steam's VDF text, Heroic's JSON.
// Each reads only plain scalars and nesting, which is all those keys need;
// anything it cannot read is a damaged file, said in `problem`.
#include <map>
#include <string>
#include <vector>

// The scalar values of a YAML file's block mappings, by their dotted path
// ("game.exe"). Sequences, block scalars and flow collections are passed
// over. False with a problem (and the line) on a tab in the indentation, an
// unclosed quote or a line that is neither a key nor a sequence item.
bool readYamlScalars(const std::string& text, std::map<std::string, std::string>& values,
                     std::string& problem);

// The values of a Valve KeyValues text (libraryfolders.vdf, appmanifest_*.acf)
// by their path of keys joined with '/', keys in lower case as Steam compares
// them. False with a problem on an unclosed quote or brace, or a stray one.
bool readVdf(const std::string& text, std::map<std::string, std::string>& values,
             std::string& problem);

// What Heroic's per-game configuration (GamesConfig/APP.json) says of one
// game: its prefix and its Wine or Proton.
struct HeroicGameConfig {
  std::string winePrefix;
  std::string wineBin;
  std::string wineType;  // "wine", "proton", ...
};
bool readHeroicGameConfig(const std::string& text, const std::string& appName,
                          HeroicGameConfig& config, std::string& problem);

// The GOG games that Heroic installed (gog_store/installed.json): app name
// and install path, Windows builds only.
struct HeroicInstalled {
  std::string appName;
  std::string installPath;
};
bool readHeroicGogInstalled(const std::string& text, std::vector<HeroicInstalled>& games,
                            std::string& problem);

// At most maxBytes of a file; false when it cannot be read or is longer.
bool readSmallFile(const std::string& path, std::string& text, std::size_t maxBytes = 1 << 20);
