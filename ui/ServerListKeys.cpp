// The list's current band and what the keyboard does with it.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/ServerListView.h"

namespace {

// Bright enough on the black list to be seen at a glance, and unlike any
// colour the bands use.
const QColor FocusColor(0x4d, 0xa6, 0xff);
// Mostly transparent (alpha 48 of 255), because it is painted over the band's text.
const QColor FocusFill(0x4d, 0xa6, 0xff, 48);
constexpr int FocusLine = 2;

QString addressAndPort(const ServerReply& server) {
  return QString::fromLatin1(addressToText(server.address).c_str()) + ':' +
         QString::number(server.queryPort);
}

}  // namespace

// Empty when no row is current or the row lies outside the layout, so callers test the result
// before using it.
ServerRef ServerListView::currentServer() const {
  if (m_currentRow < 0 || m_currentRow >= static_cast<int>(m_snapshot.layout.size())) return {};
  return m_snapshot.layout[static_cast<size_t>(m_currentRow)].server.get();
}

// In viewport coordinates: a band at 300 in a list scrolled by 250 starts at y = 50. The rectangle
// may reach outside the viewport, and is empty for a row that does not exist.
QRect ServerListView::bandRect(int row) const {
  if (row < 0 || row >= static_cast<int>(m_snapshot.layout.size())) return {};
  const ListBand& band = m_snapshot.layout[static_cast<size_t>(row)];
  return {0, band.top - scrollTop(), partSize().width(), band.height};
}

// Takes any number and clamps it to the layout, or to -1 for an empty list, so the key handlers
// may pass a row one too low or too high. Scrolling and repainting happen even if the row stays
// the same; the signal and the accessibility event need a real move.
void ServerListView::setCurrentRow(int row) {
  const int count = static_cast<int>(m_snapshot.layout.size());
  row = count == 0 ? -1 : std::clamp(row, 0, count - 1);
  const bool moved = row != m_currentRow;
  m_currentRow = row;
  m_currentRecord = currentServer();
  if (row >= 0) {
    // Into view: the whole band when it fits, else its top.
    const ListBand& band = m_snapshot.layout[static_cast<size_t>(row)];
    // With a viewport 250 high at scroll 0, a band at 300 of height 100 ends at 400, so the bar
    // goes to 400 - 250 = 150 and the band's bottom edge meets the viewport's.
    const int height = partSize().height();
    QScrollBar* bar = verticalScrollBar();
    if (band.top < bar->value() || band.height > height)
      bar->setValue(band.top);
    else if (band.top + band.height > bar->value() + height)
      bar->setValue(band.top + band.height - height);
  }
  viewport()->update();
  if (!moved) return;
  emit currentRowChanged(row);
  // Tells a screen reader which band has the focus; the row serves as the child's index.
  if (row >= 0 && hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
  }
}

// Finds the current band again after redraw() or restyle() has changed the snapshot, as row
// numbers may then mean other bands. It does not scroll, so an update leaves the user's view where
// it is.
void ServerListView::keepCurrent() {
  const ListLayout& layout = m_snapshot.layout;
  const int before = m_currentRow;
  if (layout.empty()) {
    // The record stays: when its list comes back, so does the current band.
    m_currentRow = -1;
  } else if (m_currentRecord) {
    // The very same record is preferred, since a history holds many records of one server and the
    // key alone would jump to the first of them. The key serves when a newer reply has replaced
    // the record. If neither is found the row number is kept within the list: row 7 of a list now
    // 5 long becomes 4.
    const auto same = std::find_if(layout.begin(), layout.end(), [&](const ListBand& band) {
      return band.server == m_currentRecord;
    });
    const ServerKey key = serverKeyOf(*m_currentRecord);
    const auto sameServer = std::find_if(layout.begin(), layout.end(), [&](const ListBand& band) {
      return band.server.key() == key;
    });
    if (same != layout.end())
      m_currentRow = static_cast<int>(same - layout.begin());
    else if (sameServer != layout.end())
      m_currentRow = static_cast<int>(sameServer - layout.begin());
    else
      m_currentRow = std::clamp(m_currentRow, 0, static_cast<int>(layout.size()) - 1);
    m_currentRecord = layout[static_cast<size_t>(m_currentRow)].server.get();
  } else if (hasFocus()) {
    // With no record remembered, a focused list takes its first band, so that the keys have
    // something to act on.
    m_currentRow = 0;
    m_currentRecord = layout.front().server.get();
  }
  if (m_currentRow != before) emit currentRowChanged(m_currentRow);
}

// Shared by the copy key and the menu's "Copy address", so both give the same text.
void ServerListView::copyAddressOf(const ServerReply& server) {
  QGuiApplication::clipboard()->setText(addressAndPort(server));
}

void ServerListView::copyCurrentAddress() {
  const ServerRef server = currentServer();
  if (server) copyAddressOf(*server);
}

// Goes through the menu's own action, whose handler acts on the selected server; selectServer()
// must therefore come before the trigger.
void ServerListView::joinCurrent() {
  const ServerRef server = currentServer();
  if (!server) return;
  selectServer(server);
  m_joinAction->trigger();
}

void ServerListView::showCurrentServerMenu() {
  m_joinAction->setEnabled(true);
  m_watchAction->setEnabled(true);
  const ServerRef server = currentServer();
  if (!server) return;
  setCurrentRow(m_currentRow);  // in view, so that the menu opens beside it
  selectServer(server);
  const QRect band = bandRect(m_currentRow);
  // Clamped to the viewport, as a low viewport may end less than 16 pixels below the band's top.
  const int y = std::clamp(band.top() + 16, 0, std::max(0, viewport()->height() - 1));
  popupServerMenu(viewport()->mapToGlobal(QPoint(band.left() + 16, y)));
}

// Keys handled here return without calling the base class, which would otherwise scroll the area
// by itself as well.
void ServerListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copyCurrentAddress();
    return;
  }
  const int count = static_cast<int>(m_snapshot.layout.size());
  // At least 1, so that paging still has a distance when the viewport has no height.
  const int page = std::max(1, partSize().height());
  // A page down is the band a viewport's height below the current one's
  // top; a page up the first band that starts within a viewport's height
  // above it, so that the two undo each other.
  const auto rowAt = [&](int y) {
    for (int row = 0; row < count; ++row) {
      const ListBand& band = m_snapshot.layout[static_cast<size_t>(row)];
      if (y < band.top + band.height) return row;
    }
    return count - 1;
  };
  const auto rowFrom = [&](int y) {
    for (int row = 0; row < count; ++row)
      if (m_snapshot.layout[static_cast<size_t>(row)].top >= y) return row;
    return count - 1;
  };
  // Without a current band, paging counts from the top of the list.
  const int top = m_currentRow >= 0 ? m_snapshot.layout[static_cast<size_t>(m_currentRow)].top : 0;
  switch (event->key()) {
    case Qt::Key_Up:
      setCurrentRow(m_currentRow < 0 ? 0 : m_currentRow - 1);
      return;
    case Qt::Key_Down:
      setCurrentRow(m_currentRow + 1);
      return;
    case Qt::Key_PageUp: {
      // With bands 100 high and a viewport of 250, page up from row 5 looks from 500 - 250 = 250
      // and finds row 3 at 300; page down from there looks at 300 + 250 = 550, inside row 5.
      const int row = rowFrom(top - page);
      setCurrentRow(row == m_currentRow ? row - 1 : row);
      return;
    }
    case Qt::Key_PageDown: {
      const int row = rowAt(top + page);
      // A band taller than the viewport would be found again and hold the key in place, so the
      // step is then one row.
      setCurrentRow(row == m_currentRow ? row + 1 : row);
      return;
    }
    case Qt::Key_Home:
      setCurrentRow(0);
      return;
    case Qt::Key_End:
      setCurrentRow(count - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      joinCurrent();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void ServerListView::mousePressEvent(QMouseEvent* event) {
  // The layout counts from the top of the list, the mouse from the top of the viewport. A press
  // below the last band matches none and leaves the current row alone.
  const int y = event->position().toPoint().y() + scrollTop();
  for (size_t row = 0; row < m_snapshot.layout.size(); ++row) {
    const ListBand& band = m_snapshot.layout[row];
    if (y >= band.top && y < band.top + band.height) setCurrentRow(static_cast<int>(row));
  }
  QAbstractScrollArea::mousePressEvent(event);
}

// Either branch repaints, as the frame is drawn only while the list has the focus.
void ServerListView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (m_currentRow < 0 && !m_snapshot.layout.empty())
    setCurrentRow(0);
  else
    viewport()->update();
}

void ServerListView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void ServerListView::paintFocus(QPainter& painter) const {
  if (!hasFocus()) return;
  QRect frame = bandRect(m_currentRow);
  // With no current band, or an empty list, the frame goes round the whole viewport, so the focus
  // can still be seen.
  if (frame.isEmpty()) frame = viewport()->rect();
  painter.fillRect(frame, FocusFill);
  painter.setPen(QPen(FocusColor, FocusLine));
  painter.setBrush(Qt::NoBrush);
  // A pen 2 wide is centred on its line, so the rectangle is drawn in by 1 on each side; otherwise
  // half the line would fall outside the band.
  painter.drawRect(frame.adjusted(FocusLine / 2, FocusLine / 2, -FocusLine / 2, -FocusLine / 2));
}
