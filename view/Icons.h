#pragma once
// The built-in icon sheet and the table of its icons. Every picture element
// of the server list and the help page is one rectangle of the sheet, copied
// pixel for pixel into the 32-bit list picture.
#include <cstdint>
#include <span>

class QImage;

struct IconRect {
  int32_t Left, Top, Width, Height;  // sheet pixels, origin at the sheet's top left
};

constexpr int IconCount = 58;

// Callers compute indices arithmetically (a base plus a field value), so the
// order is fixed.
extern const IconRect IconTable[IconCount];

constexpr int IconSheetSize = 256;                  // pixels, both ways
constexpr int IconSheetStride = IconSheetSize * 4;  // bytes per sheet row
constexpr int IconSheetHeaderSize = 18;             // of the stored TGA file

// The sheet as it is stored in the program: an uncompressed 32-bit TGA file,
// the 18-byte header followed by the pixel data.
std::span<const uint8_t> iconSheetFile();

// The 262,144 pixel bytes (blue, green, red, 0), bottom row first: sheet row
// r (counted from the top) starts at byte (255 - r) * 1024.
const uint8_t* iconSheet();

// Copies icon Index with its top-left corner at (X, Y) into picture, a
// Format_RGB32 image, clipped to the picture. Every pixel of the rectangle
// replaces the picture's pixel, black ones included, so a later icon covers
// an earlier one. An Index outside the table draws nothing.
void drawIcon(QImage& picture, int X, int Y, int Index);
