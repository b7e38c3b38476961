#include "ui/ServerListView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "text/Windows1252.h"
#include "ui/ListAccessible.h"

void ServerListView::retranslateMenu() {
  m_joinAction->setText(tr("Join this game"));
  m_watchAction->setText(tr("Watch this game"));
  m_historyAction->setText(tr("History..."));
  m_copyAddressAction->setText(tr("Copy address"));
  m_refreshAction->setText(tr("Refresh this server"));
  m_joinAddressAction->setText(tr("Join address..."));
}

void ServerListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslateMenu();
}

ServerListView::ServerListView(ServerTable& table, QWidget* parent)
    : QAbstractScrollArea(parent), m_table(table) {
  setObjectName("serverListView");
  viewport()->setObjectName("serverListPicture");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::Base, Qt::black);
  setPalette(black);
  viewport()->setPalette(black);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(20);
  setFocusPolicy(Qt::StrongFocus);
  installListAccessibility();

  m_serverMenu = new QMenu(this);
  m_serverMenu->setObjectName("serverMenu");
  m_serverNameAction = m_serverMenu->addAction("placeholder for game name");
  m_serverNameAction->setObjectName("serverNameAction");
  m_serverNameAction->setEnabled(false);
  m_serverAddressAction = m_serverMenu->addAction("placeholder for game IP");
  m_serverAddressAction->setObjectName("serverAddressAction");
  m_serverAddressAction->setEnabled(false);
  m_joinAction = m_serverMenu->addAction(QString());
  m_joinAction->setObjectName("joinAction");
  m_serverMenu->addSeparator()->setObjectName("serverMenuSeparator");
  m_watchAction = m_serverMenu->addAction(QString());
  m_watchAction->setObjectName("watchAction");
  m_watchAction->setCheckable(true);
  m_historyAction = m_serverMenu->addAction(QString());
  m_historyAction->setObjectName("serverHistoryAction");
  m_serverMenu->addSeparator();
  m_copyAddressAction = m_serverMenu->addAction(QString());
  m_copyAddressAction->setObjectName("copyAddressAction");
  m_refreshAction = m_serverMenu->addAction(QString());
  m_refreshAction->setObjectName("refreshAction");
  m_serverMenu->addSeparator();
  m_joinAddressAction = m_serverMenu->addAction(QString());
  m_joinAddressAction->setObjectName("joinAddressAction");
  retranslateMenu();
  connect(m_copyAddressAction, &QAction::triggered, this, [this] {
    if (m_selectedServer) copyAddressOf(*m_selectedServer);
  });
}

int ServerListView::scrollTop() const { return verticalScrollBar()->value(); }

QSize ServerListView::partSize() const {
  // Worked out rather than read from the viewport, which a hidden window
  // does not lay out: the area inside the frame, less the scroll bar when
  // the list is taller than that.
  QSize size = maximumViewportSize();
  if (m_snapshot.height > size.height()) size.rwidth() -= verticalScrollBar()->sizeHint().width();
  return size.expandedTo(QSize(0, 0));
}

qreal ServerListView::pixelRatio() const { return viewport()->devicePixelRatioF(); }

bool ServerListView::redraw(const ListInputs& inputs) {
  bool changed = true;
  const ShownList view = shownAlike(inputs.shown);
  if (m_haveSnapshot && !(m_snapshot.inputs.shown == view)) {
    // Another list: a watch history goes back to the kept ones, and one
    // kept is taken out to be brought up to date.
    const ShownList& before = m_snapshot.inputs.shown;
    if (before.watchAddress && !before.help)
      m_watchSnapshots[*before.watchAddress] = std::move(m_snapshot);
    m_haveSnapshot = false;
    if (view.watchAddress && !view.help) {
      const auto kept = m_watchSnapshots.find(*view.watchAddress);
      if (kept != m_watchSnapshots.end()) {
        m_snapshot = std::move(kept->second);
        m_watchSnapshots.erase(kept);
        m_haveSnapshot = true;
        refreshSnapshot(m_snapshot, m_table, inputs);
      }
    }
  } else if (m_haveSnapshot) {
    changed = refreshSnapshot(m_snapshot, m_table, inputs);
  }
  if (!m_haveSnapshot) {
    m_snapshot = snapshotList(m_table, inputs);
    m_haveSnapshot = true;
  }
  refreshWatchSnapshots(inputs);
  keepCurrent();
  m_worstLockHoldNs = std::max(m_worstLockHoldNs, m_snapshot.lockHeldNs);
  // Nothing shown changed: the picture in view stays as it is.
  if (!changed && !m_picture.isNull()) return false;
  fitScrollBar();
  drawWhole();
  viewport()->update();
  emit listChanged();
  return true;
}

void ServerListView::restyle(const ListInputs& inputs) {
  if (m_haveSnapshot && m_snapshot.takenWith(inputs) &&
      m_snapshot.inputs.shown == shownAlike(inputs.shown))
    return;
  if (!m_haveSnapshot || !restyleSnapshot(m_snapshot, inputs)) {
    // Only the table can give it: the redraw timer's tick takes it from there.
    m_table.requestRedraw();
    return;
  }
  keepCurrent();
  fitScrollBar();
  drawWhole();
  viewport()->update();
  emit listChanged();
}

void ServerListView::refreshWatchSnapshots(const ListInputs& inputs) {
  std::vector<ServerKey> watched;
  {
    const auto guard = m_table.lock();
    for (const Watch& watch : m_table.watches()) watched.push_back(watch.key());
  }
  for (auto it = m_watchSnapshots.begin(); it != m_watchSnapshots.end();) {
    if (std::find(watched.begin(), watched.end(), it->first) == watched.end())
      it = m_watchSnapshots.erase(it);
    else
      ++it;
  }
  const ShownList& shown = inputs.shown;
  for (const ServerKey& address : watched) {
    if (shown.watchAddress == address && !shown.help) continue;  // the one on screen
    ListInputs history = inputs;
    history.shown = ShownList();
    history.shown.watchAddress = address;
    const auto kept = m_watchSnapshots.find(address);
    if (kept == m_watchSnapshots.end())
      m_watchSnapshots.emplace(address, snapshotList(m_table, history));
    else if (kept->second.takenWith(history))
      refreshSnapshot(kept->second, m_table, history);
    // One taken before the options, the language or the add-ons changed is
    // left as it is: showing it brings it up to date anyway, so that a
    // change costs nothing for the watches not on screen.
  }
}

void ServerListView::fitScrollBar() {
  // A shorter list may move the scroll position; the whole part is drawn
  // after this anyway.
  m_fitting = true;
  QScrollBar* bar = verticalScrollBar();
  const int height = partSize().height();
  bar->setPageStep(std::max(1, height));
  bar->setRange(0, std::max(0, m_snapshot.height - height));
  m_fitting = false;
}

void ServerListView::drawWhole() {
  m_pictureTop = scrollTop();
  drawListPart(m_picture, m_snapshot, m_pictureTop, partSize(), pixelRatio());
  ++m_wholeDrawings;
}

void ServerListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The part in view takes the new size at once, drawn from what the last
  // redraw took from the table; the table is not read again.
  if (!m_haveSnapshot) return;
  fitScrollBar();
  drawWhole();
  viewport()->update();
}

void ServerListView::scrollContentsBy(int, int) {
  if (m_fitting || !m_haveSnapshot) return;
  const int top = scrollTop();
  const int shift = top - m_pictureTop;  // > 0: the list moved up, a strip shows below
  if (shift == 0) return;
  const QSize size = partSize();
  const qreal ratio = pixelRatio();
  const bool wholeRatio = ratio == std::round(ratio);
  if (m_picture.isNull() || !wholeRatio || std::abs(shift) >= size.height() ||
      m_picture.size() != size * ratio) {
    drawWhole();
    viewport()->update();
    return;
  }
  // What stays in view moves within the picture; only the strip that comes
  // into view is drawn.
  const int r = static_cast<int>(ratio);
  const int rows = std::abs(shift) * r;
  const qsizetype line = m_picture.bytesPerLine();
  const int kept = m_picture.height() - rows;
  uchar* bits = m_picture.bits();
  if (shift > 0)
    std::memmove(bits, bits + rows * line, static_cast<size_t>(kept * line));
  else
    std::memmove(bits + rows * line, bits, static_cast<size_t>(kept * line));
  const int stripTop = shift > 0 ? top + size.height() - shift : top;
  drawListPart(m_strip, m_snapshot, stripTop, QSize(size.width(), std::abs(shift)), ratio);
  const int at = shift > 0 ? kept : 0;
  for (int y = 0; y < m_strip.height(); ++y)
    std::memcpy(m_picture.scanLine(at + y), m_strip.constScanLine(y), static_cast<size_t>(line));
  m_pictureTop = top;
  ++m_stripDrawings;
  viewport()->scroll(0, -shift);
}

void ServerListView::paintEvent(QPaintEvent* event) {
  // Moved to a screen of another pixel ratio: the part is drawn for it.
  if (m_haveSnapshot && (m_picture.devicePixelRatio() != pixelRatio() ||
                         m_picture.size() != partSize() * pixelRatio()))
    drawWhole();
  if (m_picture.isNull()) return;
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  painter.drawImage(QPointF(0, 0), m_picture);
  paintFocus(painter);
}

QString ServerListView::playerTip(const QPoint& pos) const {
  if (m_snapshot.inputs.shown.help) return {};
  const auto band = std::find_if(
      m_snapshot.layout.begin(), m_snapshot.layout.end(),
      [&](const ListBand& b) { return pos.y() >= b.top && pos.y() < b.top + b.height; });
  if (band == m_snapshot.layout.end() || !band->server) return {};
  // A history's entry is read into a record of the tip's own.
  ServerReply scratch(0.0);
  const ServerReply& server = band->server.read(scratch);
  const int slot = playerAt(server, m_snapshot.inputs.options, pos - QPoint(0, band->top));
  if (slot < 0) return {};
  return playerFiguresText(static_cast<size_t>(slot), *server.players[static_cast<size_t>(slot)],
                           m_snapshot.inputs.options);
}

bool ServerListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = playerTip(help->pos() + QPoint(0, scrollTop()));
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      // A player's name is the server's own text: shown, never read as markup.
      QToolTip::showText(
          help->globalPos(),
          "<p style='white-space:pre'>" + tip.toHtmlEscaped().replace('\n', "<br>") + "</p>",
          viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void ServerListView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key acts on the current band, wherever the mouse is.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    showCurrentServerMenu();
    return;
  }
  showServerMenu(event->pos() + QPoint(0, scrollTop()));
}

void ServerListView::showServerMenu(const QPoint& pos) {
  m_joinAction->setEnabled(true);
  m_watchAction->setEnabled(true);
  // The band under the mouse in the list as it was last drawn; the help
  // page has none.
  const ServerRef hit =
      m_snapshot.inputs.shown.help ? ServerRef() : serverAt(m_snapshot.layout, pos.y());
  if (!hit) return;
  for (size_t row = 0; row < m_snapshot.layout.size(); ++row)
    if (m_snapshot.layout[row].server == hit) setCurrentRow(static_cast<int>(row));
  selectServer(hit);
  popupServerMenu(QCursor::pos());
}

void ServerListView::selectServer(const ServerRef& server) {
  // A host name is the server's own text: no accelerator, no markup.
  m_serverNameAction->setText(fromWindows1252(server->hostName).replace('&', "&&"));
  m_serverAddressAction->setText(QString::fromLatin1(addressToText(server->address).c_str()));
  {
    const auto guard = m_table.lock();
    m_selectedWasWatched = m_table.watchIndexOf(serverKeyOf(*server)) != -1;
  }
  m_watchAction->setChecked(m_selectedWasWatched);
  // Only a watched server has a history to show.
  m_historyAction->setEnabled(m_selectedWasWatched);
  m_selectedServer = server;
  m_selectedIsSilent = false;
  for (size_t row = 0; row < m_snapshot.layout.size(); ++row)
    if (m_snapshot.layout[row].server == server) m_selectedIsSilent = m_snapshot.isSilent(row);
}

void ServerListView::popupServerMenu(const QPoint& at) {
  if (popupMenuAt)
    popupMenuAt(at);
  else
    m_serverMenu->popup(at);
}
