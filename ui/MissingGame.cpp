#include "ui/MissingGame.h"

#include <QDir>
#include <QFileDialog>

namespace {

// "the folder "/x" does not exist." as a sentence of its own.
std::string problemSentence(const std::string& problem) {
  return problem.empty() ? std::string() : "The game folder " + problem + ".";
}

}  // namespace

std::string gameMissingNotice(const std::string& gameDirProblem) {
  std::string text =
      "Giants was not found. The list works without it; to join a game, choose its folder "
      "in \"Addons\".";
  if (!gameDirProblem.empty()) text += "\n" + problemSentence(gameDirProblem);
  return text;
}

std::string joinWithoutGameText(const std::string& gameDirProblem) {
  std::string text = "Giants was not found on this machine, so this game cannot be joined yet.\n";
  if (!gameDirProblem.empty()) text += problemSentence(gameDirProblem) + "\n";
  return text +
         "\nDo you want to choose the folder Giants is installed in (the one that holds "
         "Giants.exe)?";
}

std::string notTheGameFolderText(const std::string& problem) {
  return "That folder does not hold the game: " + problem + ".\n\nDo you want to choose another?";
}

std::optional<std::string> pickGameFolder(QWidget* parent, const std::string& startDir) {
  QString start = QString::fromStdString(startDir);
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString folder =
      QFileDialog::getExistingDirectory(parent, "Choose the Giants folder", start);
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}
