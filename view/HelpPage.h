#pragma once
// The fixed legend shown in place of the server list.
#include <QImage>
#include <cstdint>
#include <string>

class ListCanvas;

constexpr int HelpWidth = 800;
constexpr int HelpHeight = 610;
constexpr uint32_t HelpColor = 12632256;  // silver

// Redraws `picture` as the 800 x 610 help page. Touches no server record.
void showHelp(QImage& picture);

// Icon `index` with its top-left corner at (x, y) and, right of it, the
// caption's lines (split at carriage returns) centred on the icon's middle,
// in the canvas's current font.
void drawLegendEntry(ListCanvas& canvas, int x, int y, int index, const std::string& caption);
