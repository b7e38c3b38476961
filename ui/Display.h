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
