/*
 * Keeps one text for each kind of notice and shows the non-empty ones joined in a single line, cut
 * with an ellipsis to the bar's width. setNotice renews both the tooltip, which holds the whole
 * line, and the cut label; a resize only cuts again.
 */
#include "ui/NoticeBar.h"

#include <QResizeEvent>
#include <algorithm>

NoticeBar::NoticeBar(QWidget* parent) : QLabel(parent) {
  setObjectName("noticeBar");
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAutoFillBackground(true);
  setStyleSheet(
      "QLabel { color: #202020; background: #f0d878; padding: 3px 8px;"
      " font-family: Arial; font-size: 9pt; }");
  hide();
}

QString NoticeBar::fullText() const {
  QString text;
  for (const QString& notice : m_notices) {
    if (notice.isEmpty()) continue;
    if (!text.isEmpty()) text += QStringLiteral("  |  ");
    text += notice;
  }
  return text;
}

bool NoticeBar::setNotice(Kind kind, const QString& text) {
  QString& notice = m_notices[static_cast<size_t>(kind)];
  if (notice == text) return false;
  notice = text;
  setToolTip(fullText());
  showElided();
  return true;
}

void NoticeBar::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showElided();
}

void NoticeBar::showElided() {
  const QString text = fullText();
  // The style sheet pads 8 px left and right, hence 16: a bar 300 px wide has 284 px for text.
  const int room = std::max(0, width() - 16);
  setText(fontMetrics().elidedText(text, Qt::ElideRight, room));
}
