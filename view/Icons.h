#pragma once
// The built-in icon sheet and the table of its icons. Every picture element
// of the server list and the help page is one rectangle of the sheet, copied
// pixel for pixel into the 32-bit list picture.
#include <QImage>
#include <cstdint>

struct IconRect {
  int32_t left, top, width, height;  // sheet pixels, origin at the sheet's top left
};

constexpr int IconCount = 64;

// The label of a server of a later version than the user's game: this plus
// the language (the key column shows the English one), laid where the
// old-version label goes.
constexpr int NewerVersionLabels = 58;

// Callers compute indices arithmetically (a base plus a field value), so the
// order is fixed.
extern const IconRect IconTable[IconCount];

constexpr int IconSheetSize = 256;  // pixels, both ways

// Where the sheet lies in the program's resources: an RGB PNG.
inline constexpr char IconSheetResource[] = ":/view/icons.png";

// The sheet, loaded once: IconSheetSize square, Format_RGB32, every pixel
// opaque (0xFFRRGGBB) as Qt requires of that format. A sheet that cannot be
// loaded reads as all black, so the list still draws.
const QImage& iconSheet();

// Copies icon `index` with its top-left corner at `at` into picture, a
// Format_RGB32 image, clipped to the picture. Every pixel of the rectangle
// replaces the picture's pixel, black ones included, so a later icon covers
// an earlier one. An index outside the table draws nothing. `at` is in the
// picture's device-independent pixels: at a device pixel ratio other than 1
// the icon is scaled to it (see drawListPart).
void drawIcon(QImage& picture, QPoint at, int index);
