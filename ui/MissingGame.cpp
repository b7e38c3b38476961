/*
 * Words the messages for a missing or wrong game folder, and runs the picker that lets the user
 * name one. The texts are Windows-1252 strings; a problem to be filled in is widened to QString
 * for the translated pattern and the result converted back, while the picker takes and returns its
 * paths as UTF-8.
 */
#include "ui/MissingGame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

#include "text/Windows1252.h"
#include "view/Translated.h"

namespace {

// "the folder "/x" does not exist." as a sentence of its own.
std::string problemSentence(const std::string& problem) {
  return problem.empty()
             ? std::string()
             : toWindows1252(QCoreApplication::translate("MissingGame", "The game folder %1.")
                                 .arg(fromWindows1252(problem)));
}

}  // namespace

std::string gameMissingNotice(const std::string& gameDirProblem) {
  std::string text = translated(
      "MissingGame",
      "Giants was not found. The list works without it; to join a game, choose its folder "
      "in \"Addons\".");
  if (!gameDirProblem.empty()) text += "\n" + problemSentence(gameDirProblem);
  return text;
}

std::string joinWithoutGameText(const std::string& gameDirProblem) {
  std::string text = translated(
      "MissingGame", "Giants was not found on this machine, so this game cannot be joined yet.\n");
  // The first text already ends its line and the question opens with a line break, so the problem
  // stands on a line of its own with a blank line after it.
  if (!gameDirProblem.empty()) text += problemSentence(gameDirProblem) + "\n";
  return text + translated("MissingGame",
                           "\nDo you want to choose the folder Giants is installed in (the one "
                           "that holds Giants.exe)?");
}

std::string notTheGameFolderText(const std::string& problem) {
  return toWindows1252(
      QCoreApplication::translate(
          "MissingGame",
          "That folder does not hold the game: %1.\n\nDo you want to choose another?")
          .arg(fromWindows1252(problem)));
}

std::optional<std::string> pickGameFolder(QWidget* parent, const std::string& startDir) {
  QString start = QString::fromStdString(startDir);
  // The empty test is needed beside exists(): QDir takes an empty path for the working directory,
  // which would pass as existing.
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString folder = QFileDialog::getExistingDirectory(
      parent, QCoreApplication::translate("MissingGame", "Choose the Giants folder"), start);
  // Cancelling gives an empty string, so a folder that is returned is never empty.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}
