#include "ui/Display.h"

#include <cstdlib>
#include <string_view>

bool windowCanOpen(const char* display, const char* waylandDisplay, const char* qtPlatform) {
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
