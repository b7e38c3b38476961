#pragma once
// What the picture tests share: a GUI application without a display, black
// pictures, and comparisons of picture rectangles with the icon sheet.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstring>

#include "view/Icons.h"

inline void ensureGuiApp() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_view";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

inline QImage blackPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

// Rows first to last of the icon, exactly, at (x, y + first) of the picture.
inline ::testing::AssertionResult iconRowsAt(const QImage& picture, int x, int y, int index,
                                             int first, int last) {
  const IconRect& r = IconTable[index];
  if (x < 0 || y < 0 || x + r.width > picture.width() || y + r.height > picture.height())
    return ::testing::AssertionFailure()
           << "icon " << index << " does not fit at " << x << "," << y;
  for (int row = first; row <= last; ++row) {
    const uchar* sheet = iconSheet().constScanLine(r.top + row) + r.left * 4;
    if (std::memcmp(picture.constScanLine(y + row) + x * 4, sheet, r.width * 4) != 0)
      return ::testing::AssertionFailure()
             << "icon " << index << " differs at " << x << "," << y << " in its row " << row;
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult iconAt(const QImage& picture, int x, int y, int index) {
  return iconRowsAt(picture, x, y, index, 0, IconTable[index].height - 1);
}

// No colour in the rectangle.
inline bool isBlack(const QImage& picture, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row)
    for (int col = x; col < x + width; ++col)
      if (qRgb(0, 0, 0) != (picture.pixel(col, row) | 0xFF000000u)) return false;
  return true;
}
