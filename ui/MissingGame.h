#pragma once
// Without the game the window still lists, asks and watches; these are the
// words it uses where the game would be needed, and the folder picker that
// lets the user point at it.
#include <optional>
#include <string>

class QWidget;

// The notice under the empty list's other lines; gameDirProblem says what
// is wrong with the folder that was named (empty when none was).
std::string gameMissingNotice(const std::string& gameDirProblem);

// What "Join this game" asks when there is no game to start.
std::string joinWithoutGameText(const std::string& gameDirProblem);

// Said when a chosen folder does not hold the game; asks whether to choose
// another.
std::string notTheGameFolderText(const std::string& problem);

// A folder picker opening at startDir (the home folder when empty or gone);
// the folder chosen, or nothing when the user cancelled.
std::optional<std::string> pickGameFolder(QWidget* parent, const std::string& startDir);
