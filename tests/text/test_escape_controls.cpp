// Network text on its way to a terminal: controls shown, never obeyed.
#include <gtest/gtest.h>

#include <string>

#include "text/EscapeControls.h"

namespace {

TEST(EscapeControlsTest, ControlsAndBrokenBytesAreShownAsEscapes) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text", "Kabuto's Lair, 1.400 (3/8)", "Kabuto's Lair, 1.400 (3/8)"},
      {"letters beyond ASCII", "Bj\xC3\xB6rn \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Bj\xC3\xB6rn \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a title sequence and a bell", "Oops \x1B]0;PWNED\x07", "Oops \\x1B]0;PWNED\\x07"},
      {"a screen clear", "\x1B[2J\x1B[H", "\\x1B[2J\\x1B[H"},
      {"line ends and tabs", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
      {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"C1 controls as UTF-8 (an 8-bit CSI)",
       "\xC2\x9B"
       "2J\xC2\x80\xC2\x9F\xC2\xA0",
       "\\x9B2J\\x80\\x9F\xC2\xA0"},
      {"bytes of no UTF-8 sequence", "\xFF\xFE\x80", "\\xFF\\xFE\\x80"},
      {"a sequence cut short", "ab\xE2\x82", "ab\\xE2\\x82"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeControls(c.text), c.shown) << c.what;
    // What is shown once is shown alike the next time.
    EXPECT_EQ(escapeControls(escapeControls(c.text)), c.shown) << c.what;
  }
}

TEST(EscapeControlsTest, NoByteOfAnyInputReachesTheTerminalAsAControl) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = escapeControls(all + "\xC2\x85\xC2\x9D");
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << int(byte) << " at " << i;
    if (byte == 0xC2 && i + 1 < shown.size()) {
      EXPECT_FALSE(static_cast<unsigned char>(shown[i + 1]) <= 0x9F) << "a C1 control at " << i;
    }
  }
}

}  // namespace
