#include "view/Canvas.h"

#include "text/Windows1252.h"

namespace {

QFont arialOfPixelSize(int pixelSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

ListCanvas::ListCanvas(QImage& picture)
    : m_picture(picture), m_font(arialOfPixelSize(1)), m_metrics(m_font) {
  if (!m_picture.isNull()) {
    m_painter.begin(&m_picture);
    m_painter.setBackgroundMode(Qt::OpaqueMode);
    m_painter.setBackground(QBrush(Qt::black, Qt::SolidPattern));
  }
  setFontHeight(12);
  setColor(QColor(128, 255, 128));  // light green
}

ListCanvas::~ListCanvas() {
  if (m_painter.isActive()) m_painter.end();
}

void ListCanvas::applyFont(int pixelSize) {
  if (m_font.pixelSize() == pixelSize) return;
  m_font = arialOfPixelSize(pixelSize);
  m_metrics = QFontMetrics(m_font);
  if (m_painter.isActive()) m_painter.setFont(m_font);
}

void ListCanvas::setFontSize(int points) {
  // Windows turns points into a pixel height at 96 dpi, rounding to nearest.
  applyFont((points * 96 + 36) / 72);
}

void ListCanvas::setFontHeight(int pixels) {
  int best = 1;
  for (int size = 1; size <= pixels; ++size) {
    if (QFontMetrics(arialOfPixelSize(size)).height() > pixels) break;
    best = size;
  }
  applyFont(best);
}

void ListCanvas::setColor(const QColor& color) {
  if (m_painter.isActive()) m_painter.setPen(color);
}

int ListCanvas::textWidth(std::string_view text) const {
  return m_metrics.horizontalAdvance(fromWindows1252(text));
}

int ListCanvas::textWidth(const QString& text) const { return m_metrics.horizontalAdvance(text); }

int ListCanvas::textHeight() const { return m_metrics.height(); }

void ListCanvas::drawText(int x, int y, std::string_view text) {
  drawText(x, y, fromWindows1252(text));
}

void ListCanvas::drawText(int x, int y, const QString& text) {
  if (!m_painter.isActive() || text.isEmpty()) return;
  // Opaque mode fills the advance-wide, cell-high box behind the glyphs.
  m_painter.drawText(QPoint(x, y + m_metrics.ascent()), text);
}
