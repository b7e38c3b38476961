// The help page and its legend entries.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstring>
#include <string>

#include "ViewTestSupport.h"
#include "view/Canvas.h"
#include "view/HelpPage.h"
#include "view/Icons.h"

namespace {

class HelpPage : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }
};

TEST_F(HelpPage, IsAFixedPageOfIconsOnBlack) {
  QImage picture(300, 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  showHelp(picture);
  ASSERT_EQ(picture.size(), QSize(800, 610));
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);

  const struct {
    int x, y, icon;
  } icons[] = {{10, 50, 0},   {10, 90, 1},   {10, 130, 2},  {10, 170, 3},  {10, 210, 30},
               {30, 210, 31}, {50, 210, 32}, {10, 250, 45}, {10, 290, 34}, {10, 330, 35},
               {10, 370, 37}, {10, 410, 38}, {10, 450, 39}, {10, 490, 36}};
  for (const auto& i : icons) EXPECT_TRUE(iconAt(picture, i.x, i.y, i.icon)) << i.y;

  // The old content is gone: right of the longest line there is only black.
  for (int y = 0; y < 610; ++y)
    for (int x = 760; x < 800; ++x) ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;

  // Drawn twice, identical.
  QImage again;
  showHelp(again);
  EXPECT_TRUE(again == picture);
}

TEST_F(HelpPage, TextCellIsSixteenPixelsHigh) {
  QImage picture = blackPicture(10, 10);
  ListCanvas canvas(picture);
  canvas.setFontHeight(16);
  EXPECT_EQ(canvas.textHeight(), 16);
}

TEST_F(HelpPage, TwoLineEntryStartsLevelWithItsIcon) {
  QImage page;
  showHelp(page);
  QImage expected = blackPicture(800, 610);
  {
    ListCanvas canvas(expected);
    canvas.setFontHeight(16);
    canvas.setColor(QColor(192, 192, 192));
    canvas.drawText(76, 130, "A joinable Giants server playing a GMM map");
    canvas.drawText(76, 146,
                    "(if you've got GMM installed - if not that server is shown under not "
                    "joinable)");
  }
  // Between the neighbouring entries' lines, right of the icons.
  const QRect between(76, 114, 724, 64);
  EXPECT_TRUE(page.copy(between) == expected.copy(between));
}

// A caption's lines are centred on the icon's middle; carriage returns break lines.
TEST_F(HelpPage, LegendEntryCentresItsLines) {
  struct Line {
    int y;
    std::string text;
  };
  struct Case {
    const char* name;
    int icon;
    std::string caption;
    int textX;
    std::vector<Line> lines;
  } cases[] = {
      {"one line", 0, "Abc", 10 + 64 + 2, {{50 + 8, "Abc"}}},
      {"two lines", 1, "Abc\ndef", 76, {{50, "Abc"}, {66, "def"}}},
      {"trailing line end", 1, "Abc\n", 76, {{50, "Abc"}}},
      {"empty line", 34, "Abc\n\ndef", 10 + 32 + 2, {{50 + 16 - 24, "Abc"}, {50 - 8 + 32, "def"}}},
      {"small icon", 49, "Abc", 10 + 8 + 2, {{50 + 4 - 8, "Abc"}}},
      {"wide icon", 45, "Abc", 10 + 48 + 2, {{58, "Abc"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage picture = blackPicture(300, 120);
    {
      ListCanvas canvas(picture);
      canvas.setFontHeight(16);
      canvas.setColor(QColor(192, 192, 192));
      drawLegendEntry(canvas, 10, 50, c.icon, c.caption);
    }
    QImage expected = blackPicture(300, 120);
    {
      ListCanvas canvas(expected);
      canvas.setFontHeight(16);
      canvas.setColor(QColor(192, 192, 192));
      drawIcon(expected, {10, 50}, c.icon);
      for (const Line& line : c.lines) canvas.drawText(c.textX, line.y, line.text);
    }
    EXPECT_TRUE(picture == expected);
  }
}

// Under the first line, the page says what the figures in brackets before a
// player's name are.
TEST_F(HelpPage, SaysWhatAPlayersFiguresAre) {
  EXPECT_NE(std::string(PlayerFiguresHelp).find("(3/1)"), std::string::npos);
  EXPECT_NE(std::string(PlayerFiguresHelp).find("frags/deaths"), std::string::npos);
  QImage page;
  showHelp(page);
  QImage expected = blackPicture(800, 610);
  {
    ListCanvas canvas(expected);
    canvas.setFontHeight(16);
    canvas.setColor(HelpColor);
    canvas.drawText(10, 10, "Right-click games to join or watch them.");
    canvas.drawText(10, 28, PlayerFiguresHelp);
    EXPECT_LT(10 + canvas.textWidth(PlayerFiguresHelp), 760) << "clear of the right edge";
  }
  const QRect lines(0, 0, 800, 46);
  EXPECT_TRUE(page.copy(lines) == expected.copy(lines));
}

}  // namespace
