// The program's Windows-1252 codec.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "text/Windows1252.h"

namespace {

TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QString text = fromWindows1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(toWindows1252(text), all);
  EXPECT_EQ(windows1252FromUtf16(utf16FromWindows1252(all)), all);
}

TEST(Windows1252, MapsTheHighBytesAsWindowsDoes) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
               {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178},
               {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x00, 0x0000}};
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(utf16FromWindows1252(byte), std::u16string(1, c.unicode)) << int(c.byte);
  }
  EXPECT_EQ(utf8FromWindows1252("Gr\xFCn \x80"), "Gr\xC3\xBCn \xE2\x82\xAC");
}

TEST(Windows1252, ACharacterTheCodePageLacksBecomesAQuestionMark) {
  // One mark per character, a pair of surrogates included; a real U+001A
  // (the codec's own substitute byte) stays.
  const QString text = QString::fromUtf8(
      "a\xE4\xB8\x80"
      "b\xF0\x9F\x98\x80"
      "c\x1A"
      "d\xE2\x82\xAC");
  EXPECT_EQ(toWindows1252(text),
            "a?b?c\x1A"
            "d\x80");
  EXPECT_EQ(windows1252FromUtf16(u"\xD800x"), "?x");
  EXPECT_EQ(toWindows1252(QString()), "");
}

}  // namespace
