#pragma once
// What starts an install of the game: which program, in which Wine prefix.
#include <string>

enum class RunnerKind {
  Wine,            // a Wine binary with WINEPREFIX (plain Wine, Lutris, Bottles, Heroic)
  Proton,          // Proton's `run` with its compatibility data folder (Heroic)
  Steam,           // `steam -applaunch APPID`: Steam chooses and sets up its Proton
  BottlesFlatpak,  // bottles-cli inside the Bottles Flatpak
};

struct GameRunner {
  RunnerKind kind = RunnerKind::Wine;
  // Wine: the Wine binary, empty for $WINE or `wine` on PATH. Proton: its
  // `proton` script. Steam: empty for `steam` on PATH, or "flatpak" for the
  // Steam Flatpak. BottlesFlatpak: unused (`flatpak` on PATH).
  std::string program;
  // The Wine prefix; for Wine, empty keeps the environment's WINEPREFIX.
  std::string prefix;
  std::string compatDataDir;  // Proton: STEAM_COMPAT_DATA_PATH (the prefix's parent)
  std::string steamDir;       // Proton: STEAM_COMPAT_CLIENT_INSTALL_PATH
  std::string appId;          // Steam
  std::string bottle;         // BottlesFlatpak: the bottle's name
  std::string source;         // who knows of the install: "Lutris", "Steam", ...

  bool operator==(const GameRunner&) const = default;
};
