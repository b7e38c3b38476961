#pragma once
// The fixed legend shown in place of the server list.
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <string>

class ListCanvas;

constexpr int HelpWidth = 800;
constexpr int HelpHeight = 610;
constexpr QColor HelpColor(192, 192, 192);  // silver
// The line under the first that says what a player's figures are.
// (In English; the page shows it translated.)
constexpr const char* PlayerFiguresHelp = QT_TRANSLATE_NOOP(
    "HelpPage",
    "(3/1) before a player's name: frags/deaths; Options can add the slot and the ping");

// Redraws `picture` as the 800 x 610 help page (in device-independent
// pixels; at a device pixel ratio the image holds that many times more and
// is drawn at the device's resolution). Touches no server record.
void showHelp(QImage& picture, qreal devicePixelRatio = 1.0);

// Icon `index` with its top-left corner at (x, y) and, right of it, the
// caption's lines (split at "\n") centred on the icon's middle,
// in the canvas's current font.
void drawLegendEntry(ListCanvas& canvas, int x, int y, int index, const std::string& caption);
