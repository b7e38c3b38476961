#pragma once
// Why a folder named as the game's is not one, in words a user can act on.
#include <string>

#include "install/WinePaths.h"
#include "text/Phrase.h"

// Empty when dir holds the game (Giants.exe and bin\worldlist.bin, names
// matched without regard to case); else one sentence that names the folder
// (made absolute) and says what is wrong: it does not exist, is not a
// folder, cannot be read, or lacks a file, with the path looked for.
std::string gameFolderProblem(const std::string& dir,
                              const std::string& winePrefix = defaultWinePrefix());

// The same, as the form and its parts, for the window to show in its
// language; empty when dir holds the game.
Phrase gameFolderPhrase(const std::string& dir,
                        const std::string& winePrefix = defaultWinePrefix());
