#include "view/Icons.h"

#include <QImage>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

const IconRect IconTable[IconCount] = {
    {0, 0, 64, 32},     // 0 game logo, green: open
    {64, 0, 64, 32},    // 1 game logo, red: closed
    {128, 0, 64, 32},   // 2 "GMM" logo, light: open, mod-manager map
    {192, 0, 64, 32},   // 3 game logo, dark grey: outdated
    {192, 96, 64, 32},  // 4 "GMM" logo, red: closed, mod-manager map
    {64, 96, 64, 32},   // 5 "GMM" logo, dark grey: outdated, mod-manager map
    // Reason labels, four per language: full, add-on missing, old version,
    // closed. Each strip is the red logo's rows 8k..8k+7 with its text.
    {0, 96, 64, 8},  // 6 language 0 (the key column)
    {0, 104, 64, 8},
    {0, 112, 64, 8},
    {0, 120, 64, 8},
    {0, 96, 64, 8},  // 10 English
    {0, 104, 64, 8},
    {0, 112, 64, 8},
    {0, 120, 64, 8},
    {0, 96, 64, 8},  // 14 French, English lettering but for the old version
    {0, 104, 64, 8},
    {64, 160, 64, 8},
    {0, 120, 64, 8},
    {128, 96, 64, 8},  // 18 German
    {128, 104, 64, 8},
    {128, 112, 64, 8},
    {128, 120, 64, 8},
    {0, 96, 64, 8},  // 22 Italian, English lettering but for the old version
    {0, 104, 64, 8},
    {64, 168, 64, 8},
    {0, 120, 64, 8},
    {0, 96, 64, 8},  // 26 Spanish, English lettering but for the old version
    {0, 104, 64, 8},
    {64, 176, 64, 8},
    {0, 120, 64, 8},
    {0, 32, 16, 32},    // 30 Mecc face
    {16, 32, 16, 32},   // 31 Reaper face
    {32, 32, 16, 32},   // 32 Kabuto face
    {48, 32, 16, 32},   // 33 empty
    {0, 64, 32, 32},    // 34 figure carrying a smartie: capture the smartie
    {32, 64, 32, 32},   // 35 trowel and hammer: base build
    {64, 64, 32, 32},   // 36 question marks: unknown game type
    {96, 64, 32, 32},   // 37 walled base with figures: full base
    {128, 64, 32, 32},  // 38 colourful figure: party house only
    {160, 64, 32, 32},  // 39 walled base under fire: defend the base
    {192, 64, 32, 32},  // 40 empty
    {224, 64, 32, 32},  // 41 empty second game-type slot
    {64, 32, 48, 32},   // 42 map number I
    {112, 32, 48, 32},  // 43 II
    {160, 32, 48, 32},  // 44 III
    {0, 128, 48, 32},   // 45 LW, the Lost World map
    {48, 128, 64, 32},  // 46 "none"
    {208, 32, 48, 32},  // 47 VI, the map pack's map
    {176, 128, 8, 8},   // 48 unknown team, two-sided map
    {184, 128, 8, 8},   // 49 blue
    {192, 128, 8, 8},   // 50 green
    {200, 128, 8, 8},   // 51 red
    {208, 128, 8, 8},   // 52 white
    {176, 136, 8, 8},   // 53 unknown team, three-way map
    {184, 136, 8, 8},   // 54 M, Mecc
    {192, 136, 8, 8},   // 55 R, Reaper
    {200, 136, 8, 8},   // 56 K, Kabuto
    {208, 136, 8, 8},   // 57 K, Kabuto2
    // Newer-version labels, one per language, over the logo's rows 16..23.
    {0, 160, 64, 8},  // 58 language 0 (the key column), English lettering
    {0, 160, 64, 8},  // 59 English
    {0, 168, 64, 8},  // 60 French
    {0, 176, 64, 8},  // 61 German
    {0, 184, 64, 8},  // 62 Italian
    {0, 192, 64, 8},  // 63 Spanish
};

namespace {

QImage loadIconSheet() {
  QImage sheet(QString::fromLatin1(IconSheetResource));
  if (sheet.size() != QSize(IconSheetSize, IconSheetSize)) {
    sheet = QImage(IconSheetSize, IconSheetSize, QImage::Format_RGB32);
    sheet.fill(Qt::black);
  }
  // RGB32 conversion sets every alpha byte to 0xFF, whatever the file held.
  return sheet.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

const QImage& iconSheet() {
  static const QImage Sheet = loadIconSheet();
  return Sheet;
}

namespace {

// The sheet at a device pixel ratio: nearest-neighbour at whole ratios, so
// every sheet pixel becomes a crisp square; smooth at fractional ones, where
// a square would be 1 or 2 device pixels wide by turns. The last ratio asked
// for is kept (the GUI thread draws every picture).
const QImage& scaledSheet(qreal ratio) {
  static qreal keptRatio = 0;
  static QImage kept;
  if (ratio != keptRatio) {
    const int side = static_cast<int>(std::lround(IconSheetSize * ratio));
    const bool whole = std::abs(ratio - std::round(ratio)) < 1e-9;
    kept = iconSheet()
               .scaled(side, side, Qt::IgnoreAspectRatio,
                       whole ? Qt::FastTransformation : Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_RGB32);
    keptRatio = ratio;
  }
  return kept;
}

int64_t toDevice(int64_t logical, qreal ratio) { return std::llround(double(logical) * ratio); }

}  // namespace

void drawIcon(QImage& picture, QPoint at, int index) {
  if (index < 0 || index >= IconCount) return;
  assert(picture.depth() == 32);
  const IconRect& icon = IconTable[index];
  const qreal ratio = picture.devicePixelRatio();
  // 64-bit so that positions near the int range cannot overflow the clip sums.
  int64_t x = at.x(), y = at.y(), width = icon.width, height = icon.height;
  int64_t left = icon.left, top = icon.top;
  if (ratio != 1.0) {
    // Edges are rounded to device pixels on both sides alike, so icons that
    // meet in logical pixels meet on the device too.
    width = toDevice(x + width, ratio) - toDevice(x, ratio);
    height = toDevice(y + height, ratio) - toDevice(y, ratio);
    x = toDevice(x, ratio);
    y = toDevice(y, ratio);
    left = toDevice(left, ratio);
    top = toDevice(top, ratio);
  }
  const QImage& sheet = ratio != 1.0 ? scaledSheet(ratio) : iconSheet();
  width = std::min(width, sheet.width() - left);
  height = std::min(height, sheet.height() - top);
  if (x < 0) {
    left -= x;
    width += x;
    x = 0;
  }
  if (width <= 0) return;
  if (x + width > picture.width()) width = picture.width() - x;
  if (width <= 0) return;
  if (y < 0) {
    top -= y;
    height += y;
    y = 0;
  }
  if (height <= 0) return;
  if (y + height > picture.height()) height = picture.height() - y;
  if (height <= 0) return;

  uchar* bits = picture.bits();
  const qsizetype line = picture.bytesPerLine();
  for (int64_t r = 0; r < height; ++r) {
    const uchar* from = sheet.constScanLine(static_cast<int>(top + r)) + left * 4;
    std::memcpy(bits + (y + r) * line + x * 4, from, static_cast<size_t>(width) * 4);
  }
}
