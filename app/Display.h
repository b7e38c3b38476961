#pragma once
// Whether a window can open at all, asked before Qt is started: without a
// display Qt aborts the program instead of saying why.

// The line on standard error for a windowed start without a display.
inline constexpr char NoDisplayText[] =
    "vantorel: no display (DISPLAY/WAYLAND_DISPLAY unset); use --json for a headless run\n";

// True when Qt can show a window: an X or Wayland display is named, or the
// Qt platform chosen needs none (QT_QPA_PLATFORM=offscreen and the like).
// Each argument is the environment variable's value, or null when unset.
bool windowCanOpen(const char* display, const char* waylandDisplay, const char* qtPlatform);

// The same for this process's environment.
bool windowCanOpen();

// Held while a window's Qt platform starts. A display that is named but
// cannot be reached (a stale DISPLAY, an X server gone) makes Qt abort with
// a page about reinstalling; instead the start ends with one line on
// standard error, what Qt gave as the reason, and status 1. Qt's messages
// of the start are held back meanwhile and passed on when it went well.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
