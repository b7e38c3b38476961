#pragma once
// Finding the game's folder and probing which add-ons are installed.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "install/ExeVersion.h"
#include "install/InstallSearch.h"
#include "install/Runner.h"
#include "install/WinePaths.h"

// The folders end with a separator; the flags start true, and the version
// at 1.4, until detection has run.
struct GameInstall {
  std::string gameDir, gmmDir;
  // The game's version text (gameVersionOfExe); empty when unknown.
  std::string gameVersion = "1.400";
  // Why the version could not be read from a damaged Giants.exe, one line.
  std::string versionProblem;
  // Patched: the version is known and 1.4 or later.
  GameRunner runner;  // what starts the game and the mod manager
  bool hasPatch14 = true, hasPmsMapPack1 = true, hasUnofficialMapPack1 = true, hasGmm = true,
       isCensored = true;
};

// Probe files, relative to the game folder.
inline constexpr char GameExeFile[] = "Giants.exe";
inline constexpr char WorldListFile[] = "bin\\worldlist.bin";
inline constexpr char PMSMapPack1File[] = "bin\\w_m_Mecc_L6.bin";
inline constexpr char UnofficialMapPack1File1[] = "bin\\w__3way_AshGrove - Sunset Bay.bin";
inline constexpr char UnofficialMapPack1File2[] = "bin\\w__3way_Marrow4 - Vimp Burgers.bin";
inline constexpr char CensorFile[] = "bin\\arpfix.gzp";

// The mod manager's program in its folder.
inline constexpr char GMMExeFile[] = "GiantsModManager.exe";

// True when the folder holds Giants.exe and bin\worldlist.bin.
bool isGameFolder(const std::string& dir, const std::string& winePrefix = defaultWinePrefix());

// Finds the game folder: the one in gameDirOverride when given and it holds
// the game, else beside the program, else through the game's registry
// entry; then probes the add-ons, updating install in that order. False,
// with gameDir empty and the flags untouched, when no game folder is found
// (gameFolderProblem says what a named folder lacks). Throws
// std::system_error when Giants.exe can't be opened or its size read;
// gameDir then holds the folder found and the flags keep their previous
// values.
bool detectGameInstall(GameInstall& install, const std::string& programPath,
                       const std::optional<std::string>& gameDirOverride = std::nullopt,
                       const std::string& winePrefix = defaultWinePrefix());

// Every install on this machine (findInstalls over $HOME, $WINEPREFIX, the
// program's folder and gameDir) into `found`; then the first of them, the
// named gameDir when it holds the game, is detected into install with the
// runner that owns it. False, as detectGameInstall, when there is none.
// Lines on `err` for the launchers' files that could not be read.
bool locateGameInstall(GameInstall& install, std::vector<FoundInstall>& found,
                       const std::string& programPath, const std::string& gameDir,
                       std::ostream& err);
