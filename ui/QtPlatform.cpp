#include "ui/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QStringEncoder>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "install/Launch.h"
#include "view/Canvas.h"

std::string QStringToAnsi(const QString& text) {
  QStringEncoder encoder("windows-1252");
  const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void centreOnScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - window.rect().center());
}

std::string QtPlatform::programPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return QStringToAnsi(QCoreApplication::applicationFilePath());
}

MessageResult QtPlatform::messageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, textToQString(caption),
                  textToQString(text).replace(QChar('\r'), QChar('\n')));
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MessageResult::Ok;
}

bool QtPlatform::startProgram(const std::string& file, const std::string& parameters,
                               const std::string& workingDir, std::string& reason) {
  return startWindowsProgram(file, parameters, workingDir, reason);
}

void QtPlatform::openUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(textToQString(url)));
}

void QtPlatform::exit(int code) { std::exit(code); }
