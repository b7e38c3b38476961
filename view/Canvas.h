#pragma once
// Text output on the list picture: font "Arial" on a black solid brush, so
// every text is an opaque cell on black whose top-left corner is the given
// position, and a text drawn over another replaces it. Texts are
// Windows-1252 bytes.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <string_view>

// 96 dpi in dots per metre, the resolution the picture's point sizes assume.
constexpr int PictureDotsPerMeter = 3780;

class ListCanvas {
 public:
  // Paints on `picture` until destroyed; a null picture takes no paint but
  // still measures text. Starts with a 12-pixel cell in light green.
  explicit ListCanvas(QImage& picture);
  ~ListCanvas();
  ListCanvas(const ListCanvas&) = delete;
  ListCanvas& operator=(const ListCanvas&) = delete;

  QImage& picture() { return m_picture; }

  // Font size in points at 96 dpi.
  void setFontSize(int points);
  // Font whose character cell is `pixels` high (or the tallest below it).
  void setFontHeight(int pixels);
  void setColor(const QColor& color);

  int textWidth(std::string_view text) const;
  int textWidth(const QString& text) const;
  int textWidth(const char* text) const { return textWidth(std::string_view(text)); }
  // Height of the character cell.
  int textHeight() const;
  void drawText(int x, int y, std::string_view text);
  void drawText(int x, int y, const QString& text);
  void drawText(int x, int y, const char* text) { drawText(x, y, std::string_view(text)); }

 private:
  void applyFont(int pixelSize);

  QImage& m_picture;
  QPainter m_painter;
  QFont m_font;
  QFontMetrics m_metrics;
};
