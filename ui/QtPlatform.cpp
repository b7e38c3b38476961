#include "ui/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "install/Launch.h"
#include "text/Windows1252.h"

void centreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QPoint centred = area.center() - window.rect().center();
  window.move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

void fitToScreen(QWidget& window, const QSize& wanted) {
  QSize size = wanted;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  window.resize(size.expandedTo(window.minimumSize()));
  centreOnScreen(window);
}

std::string QtPlatform::programPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return toWindows1252(QCoreApplication::applicationFilePath());
}

MessageResult QtPlatform::messageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons) {
  // Qt's X11 and Wayland plugins show the program's name for an empty
  // title; a lone blank is a title that shows nothing.
  const QString title = caption.empty() ? QStringLiteral(" ") : fromWindows1252(caption);
  QMessageBox box(QMessageBox::NoIcon, title, fromWindows1252(text));
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MessageResult::Ok;
}

struct QtPlatform::WatchedStart {
  LaunchWatch watch;
  std::unique_ptr<QSocketNotifier> notifier;
};

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

bool QtPlatform::startProgram(const GameRunner& runner, const std::string& file,
                              const std::string& parameters, const std::string& workingDir,
                              std::string& reason) {
  auto start = std::make_unique<WatchedStart>();
  if (!startGameProgram(runner, file, parameters, workingDir, reason, &start->watch)) return false;
  if (start->watch.descriptor() < 0) return true;
  start->notifier =
      std::make_unique<QSocketNotifier>(start->watch.descriptor(), QSocketNotifier::Read);
  WatchedStart* watched = start.get();
  QObject::connect(start->notifier.get(), &QSocketNotifier::activated, [this, watched] {
    std::string failure;
    if (!watched->watch.poll(failure)) return;
    watched->notifier->setEnabled(false);
    // Forget the start before the box: the box runs its own event loop.
    for (auto it = m_starts.begin(); it != m_starts.end(); ++it) {
      if (it->get() != watched) continue;
      std::unique_ptr<WatchedStart> done = std::move(*it);
      m_starts.erase(it);
      done->notifier.release()->deleteLater();
      if (!failure.empty())
        messageBox(failure, toWindows1252(QCoreApplication::translate("MainWindow", "Error")),
                   MessageButtons::Ok);
      break;
    }
  });
  m_starts.push_back(std::move(start));
  return true;
}

void QtPlatform::openUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(fromWindows1252(url)));
}

void QtPlatform::exit(int code) { std::exit(code); }
