/*
 * Checks windowCanOpen against a table of display, Wayland and platform values, each row paired
 * with the expected answer.
 */
#include <gtest/gtest.h>

#include "app/Display.h"

namespace {

struct DisplayCase {
  const char* display;
  const char* wayland;
  const char* platform;
  bool canOpen;
};

TEST(WindowCanOpen, NeedsADisplayUnlessThePlatformNeedsNone) {
  // Platform options after a colon must not matter: vnc:size=800x600 passes without a display,
  // while xcb and wayland-egl fail without one.
  const DisplayCase cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},  // set but empty is as good as unset
      {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "offscreen", true},
      {nullptr, nullptr, "minimal", true},
      {nullptr, nullptr, "vnc:size=800x600", true},
      {nullptr, nullptr, "xcb", false},
      {nullptr, nullptr, "wayland-egl", false},
      {":1", nullptr, "xcb", true},
      {nullptr, "wayland-1", "wayland", true},
  };
  // A failing row does not stop the rest, and its message prints "-" for null, which keeps unset
  // apart from empty.
  for (const DisplayCase& c : cases)
    EXPECT_EQ(windowCanOpen(c.display, c.wayland, c.platform), c.canOpen)
        << (c.display ? c.display : "-") << ' ' << (c.wayland ? c.wayland : "-") << ' '
        << (c.platform ? c.platform : "-");
}

}  // namespace
