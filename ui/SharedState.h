#pragma once
// State shared between the windows: the language, the game folders and
// add-on flags found by detection, the display options, the watch buttons.
// The servers and their watches live in each window's ServerTable.
#include <QToolButton>
#include <string>
#include <vector>

#include "install/GameInstall.h"
#include "servers/ServerState.h"
#include "view/ListDrawing.h"

// The column of the current language: 1 English to 5 Spanish.
extern int Language;

// Game installation detection's results.
extern GameInstall Install;
inline std::string& GameDir = Install.GameDir;
inline std::string& GMMDir = Install.GMMDir;
inline bool& HasPatch14 = Install.HasPatch14;
inline bool& HasPMSMapPack1 = Install.HasPMSMapPack1;
inline bool& HasUnofficialMapPack1 = Install.HasUnofficialMapPack1;
inline bool& HasGMM = Install.HasGMM;
inline bool& IsCensored = Install.IsCensored;

// What the list shows of each player and of a dedicated host.
extern DisplayOptions displayOptions;
inline bool& HideHostOnDedicated = displayOptions.HideHostOnDedicated;
inline bool& ShowFrags = displayOptions.ShowFrags;
inline bool& ShowDeaths = displayOptions.ShowDeaths;
inline bool& ShowPing = displayOptions.ShowPing;
inline bool& ShowIndex = displayOptions.ShowIndex;

// Button k shows watch k's history.
extern std::vector<QToolButton*> WatchButtons;

// The add-on flags the list drawing and the join judge servers by.
AddonFlags currentAddonFlags();

// Back to the values every program start begins with (tests use it too).
void resetSharedState();
