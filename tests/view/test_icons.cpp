#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <array>
#include <cstring>
#include <vector>

#include "view/Icons.h"

namespace {

// A colour no icon pixel has: it is not opaque.
constexpr uint32_t Untouched = 0x5a123456;

QImage blankPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  // Written byte by byte: fill() would force the fourth byte to 0xff.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::memcpy(picture.scanLine(y) + x * 4, &Untouched, 4);
  return picture;
}

// A picture inside a larger buffer: writes past any of its edges land in the
// margins, where the test can see them.
struct GuardedPicture {
  static constexpr int Margin = 64;  // wider and taller than any icon
  int stride;
  std::vector<uint32_t> buffer;
  QImage image;
  GuardedPicture(int width, int height)
      : stride(width + 2 * Margin),
        buffer(static_cast<size_t>(stride) * (height + 2 * Margin), Untouched),
        image(reinterpret_cast<uchar*>(buffer.data() + Margin * stride + Margin), width, height,
              stride * 4, QImage::Format_RGB32) {}
  // Picture coordinates; the margins lie at -Margin..-1 and past the size.
  uint32_t at(int x, int y) const {
    return buffer[static_cast<size_t>(y + Margin) * stride + x + Margin];
  }
};

uint32_t picturePixel(const QImage& picture, int x, int y) {
  uint32_t value;
  std::memcpy(&value, picture.constScanLine(y) + x * 4, 4);
  return value;
}

// Sheet pixel at column x, row y counted from the top.
uint32_t sheetPixel(int x, int y) { return iconSheet().pixel(x, y); }

constexpr uint32_t Black = 0xFF000000;

bool rectIsBlack(int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (sheetPixel(x, y) != Black) return false;
  return true;
}

struct ClipCase {
  const char* what;
  int index, x, y;
  // Expected result: picture rectangle written and the sheet pixel that
  // lands at its top-left corner; Width 0 means nothing is drawn.
  int destX, destY, width, height, sheetX, sheetY;
};

// Picture 100 x 50; icon 1 is 64 x 32 at sheet (64, 0), icon 57 8 x 8 at (208, 136).
const ClipCase ClipCases[] = {
    {"inside", 1, 36, 18, 36, 18, 64, 32, 64, 0},
    {"left edge drops the first 10 columns", 1, -10, 5, 0, 5, 54, 32, 74, 0},
    {"right edge", 1, 60, 5, 60, 5, 40, 32, 64, 0},
    {"past the bottom keeps the rows that fit", 1, 10, 30, 10, 30, 64, 20, 64, 0},
    {"top edge drops the first 7 rows", 1, 10, -7, 10, 0, 64, 25, 64, 7},
    {"top-left corner", 1, -10, -7, 0, 0, 54, 25, 74, 7},
    {"small icon in the bottom-right corner", 57, 95, 45, 95, 45, 5, 5, 208, 136},
    {"wholly right", 1, 100, 0, 0, 0, 0, 0, 0, 0},
    {"wholly below", 1, 0, 50, 0, 0, 0, 0, 0, 0},
    {"wholly left", 1, -64, 0, 0, 0, 0, 0, 0, 0},
    {"wholly above", 1, 0, -32, 0, 0, 0, 0, 0, 0},
    {"far off", 1, 2147483600, 2147483600, 0, 0, 0, 0, 0, 0},
    {"index past the table", IconCount, 0, 0, 0, 0, 0, 0, 0, 0},
    {"negative index", -1, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(DrawIcon, CopiesTheClippedRectangleAndNothingElse) {
  const int m = GuardedPicture::Margin;
  for (const ClipCase& c : ClipCases) {
    SCOPED_TRACE(c.what);
    GuardedPicture picture(100, 50);
    drawIcon(picture.image, {c.x, c.y}, c.index);
    ASSERT_EQ(reinterpret_cast<const uchar*>(picture.buffer.data() + m * picture.stride + m),
              picture.image.constBits())
        << "the picture must stay on its buffer";
    int wrong = 0;
    for (int y = -m; y < 50 + m; ++y) {
      for (int x = -m; x < 100 + m; ++x) {
        bool written =
            x >= c.destX && x < c.destX + c.width && y >= c.destY && y < c.destY + c.height;
        uint32_t expected =
            written ? sheetPixel(c.sheetX + x - c.destX, c.sheetY + y - c.destY) : Untouched;
        uint32_t got = picture.at(x, y);
        bool bad = got != expected || (written && (got >> 24) != 0xFF);  // opaque
        if (bad && ++wrong <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(DrawIcon, LabelReplacesOnlyItsRowsOfTheLogo) {
  QImage logo = blankPicture(100, 50);
  drawIcon(logo, {16, 6}, 1);
  QImage labelled = logo.copy();
  drawIcon(labelled, {16, 6}, 10);
  int changed = 0;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 100; ++x) {
      uint32_t got = picturePixel(labelled, x, y);
      if (y >= 6 && y < 14 && x >= 16 && x < 80) {
        EXPECT_EQ(got, sheetPixel(x - 16, 96 + y - 6));
        changed += got != picturePixel(logo, x, y);
      } else {
        EXPECT_EQ(got, picturePixel(logo, x, y));
      }
    }
  }
  EXPECT_GT(changed, 0) << "the label's text must show over the logo";
}

TEST(DrawIcon, SharedRectanglesGiveIdenticalPixels) {
  // Languages without labels of their own show the English ones; the
  // old-version label (k = 2) is each language's own, to stand beside its
  // newer-version label.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    QImage english = blankPicture(64, 8);
    drawIcon(english, {0, 0}, 10 + k);
    for (int language : {0, 2, 4, 5}) {
      QImage other = blankPicture(64, 8);
      drawIcon(other, {0, 0}, language * 4 + 6 + k);
      if (k == 2 && language != 0)
        EXPECT_NE(other, english) << "language " << language;
      else
        EXPECT_EQ(other, english) << "language " << language;
    }
    QImage german = blankPicture(64, 8);
    drawIcon(german, {0, 0}, 18 + k);
    EXPECT_NE(german, english);
  }
}

TEST(DrawIcon, EachLanguageHasItsOwnNewerVersionLabelOverTheOldOnesRows) {
  const auto label = [](int index) {
    QImage picture = blankPicture(64, 8);
    drawIcon(picture, {0, 0}, index);
    return picture;
  };
  // The key column shows the English one.
  EXPECT_EQ(label(NewerVersionLabels), label(NewerVersionLabels + 1));
  for (int a = 1; a <= 5; ++a) {
    SCOPED_TRACE(a);
    EXPECT_NE(label(NewerVersionLabels + a), label(a * 4 + 6 + 2)) << "not the old-version label";
    for (int b = a + 1; b <= 5; ++b)
      EXPECT_NE(label(a * 4 + 6 + 2), label(b * 4 + 6 + 2)) << "old-version labels " << b;
    for (int b = a + 1; b <= 5; ++b)
      EXPECT_NE(label(NewerVersionLabels + a), label(NewerVersionLabels + b)) << b;
    // Laid on the red logo's rows 16..23, as the old-version label is: the
    // backdrop at the strip's corners is the same dimmed logo.
    const QImage newer = label(NewerVersionLabels + a), old = label(12);
    for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 7), QPoint(63, 7)})
      EXPECT_EQ(newer.pixel(corner), old.pixel(corner));
  }
}

TEST(IconSheet, IsAnOpaque256By256PngInTheResources) {
  QImageReader reader(QString::fromLatin1(IconSheetResource));
  ASSERT_TRUE(reader.canRead()) << "the sheet must be built into the program";
  EXPECT_EQ(reader.format(), "png");
  EXPECT_EQ(reader.size(), QSize(256, 256));
  const QImage& sheet = iconSheet();
  ASSERT_EQ(sheet.size(), QSize(256, 256));
  ASSERT_EQ(sheet.format(), QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(qAlpha(sheet.pixel(x, y)), 0xFF) << x << ", " << y;
  // Loaded from the file, not a blank stand-in.
  EXPECT_FALSE(rectIsBlack(0, 0, 64, 32));
}

TEST(IconSheet, EmptyPartsAreBlackAndEveryIconHasArtwork) {
  EXPECT_TRUE(rectIsBlack(128, 160, 128, 96)) << "right of the version labels";
  EXPECT_TRUE(rectIsBlack(64, 184, 64, 72)) << "below the older-version labels";
  EXPECT_TRUE(rectIsBlack(0, 200, 64, 56)) << "below the newer-version labels";
  for (int i : {33, 40, 41}) {
    const IconRect& r = IconTable[i];
    EXPECT_TRUE(rectIsBlack(r.left, r.top, r.width, r.height)) << "icon " << i;
  }
  for (int i = 0; i < IconCount; ++i) {
    if (i == 33 || i == 40 || i == 41) continue;
    const IconRect& r = IconTable[i];
    EXPECT_FALSE(rectIsBlack(r.left, r.top, r.width, r.height)) << "icon " << i;
  }
  EXPECT_FALSE(rectIsBlack(112, 128, 64, 32)) << "the unreferenced GMM lettering";

  // Artwork stays inside its rectangles: everything else on the sheet is black.
  std::vector<bool> covered(256 * 256, false);
  auto cover = [&](int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) covered[y * 256 + x] = true;
  };
  for (const IconRect& r : IconTable) cover(r.left, r.top, r.width, r.height);
  cover(112, 128, 64, 32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      if (!covered[y * 256 + x]) {
        ASSERT_EQ(sheetPixel(x, y), Black) << x << ", " << y;
      }
    }
}

TEST(IconTable, EveryRectangleLiesOnTheSheet) {
  for (int i = 0; i < IconCount; ++i) {
    const IconRect& r = IconTable[i];
    SCOPED_TRACE(i);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.left + r.width, 256);
    EXPECT_LE(r.top + r.height, 256);
  }
}

}  // namespace
