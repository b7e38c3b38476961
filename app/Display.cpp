/*
 * Judges from environment values whether a window has a display to open on, and takes over Qt's
 * messages while its platform starts. holdOrFail queues them until a fatal one ends the program
 * with a single line; otherwise the guard's destructor puts the former handler back and replays
 * the queue. Handler and queue are globals, so only one guard may exist at a time.
 */
#include "app/Display.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

bool windowCanOpen(const char* display, const char* waylandDisplay, const char* qtPlatform) {
  // A variable that is set but empty counts as unset.
  const auto named = [](const char* value) { return value && *value; };
  if (named(qtPlatform)) {
    // "xcb", "wayland" and "wayland-egl" (with or without ":options") talk to
    // a display server; offscreen, minimal, vnc, linuxfb, eglfs do not.
    const std::string_view platform(qtPlatform);
    if (!platform.starts_with("xcb") && !platform.starts_with("wayland")) return true;
  }
  return named(display) || named(waylandDisplay);
}

bool windowCanOpen() {
  return windowCanOpen(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                       std::getenv("QT_QPA_PLATFORM"));
}

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void holdOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The category may be null, which std::string does not take.
  const std::string category = context.category ? context.category : "";
  if (type != QtFatalMsg) {
    heldMessages.push_back({type, category, text});
    return;
  }
  // The reason is the platform's own first warning ("could not connect to
  // display :3"), not the plugin loader's that follows it.
  std::string reason;
  for (const HeldMessage& message : heldMessages)
    if ((message.type == QtWarningMsg || message.type == QtCriticalMsg) &&
        message.category != "qt.qpa.plugin") {
      reason = message.text.toStdString();
      break;
    }
  if (reason.empty()) reason = "no Qt platform plugin could start";
  const std::string line =
      "vantorel: cannot open a window: " + reason + "; use --json for a headless run\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // Skips destructors and exit handlers, which would meet a half-started Qt.
  std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() { previousHandler = qInstallMessageHandler(holdOrFail); }

PlatformStartGuard::~PlatformStartGuard() {
  // Must come before the replay: holdOrFail would only queue the messages again.
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> held = std::exchange(heldMessages, {});
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
}
