#include "ui/ServerListView.h"

#include <QCursor>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include "text/Windows1252.h"

void ServerListPicture::paintEvent(QPaintEvent* event) {
  if (m_picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), m_picture, event->rect());
}

ServerListView::ServerListView(ServerTable& table, QWidget* parent)
    : QScrollArea(parent), m_table(table) {
  setObjectName("serverListView");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  viewport()->setPalette(black);
  viewport()->setAutoFillBackground(true);

  m_pictureWidget = new ServerListPicture(m_picture);
  m_pictureWidget->setObjectName("serverListPicture");
  m_pictureWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  m_pictureWidget->setFixedSize(0, 0);
  setWidget(m_pictureWidget);
  setWidgetResizable(false);
  connect(m_pictureWidget, &QWidget::customContextMenuRequested, this,
          &ServerListView::showServerMenu);

  m_serverMenu = new QMenu(this);
  m_serverMenu->setObjectName("serverMenu");
  m_serverNameAction = m_serverMenu->addAction("placeholder for game name");
  m_serverNameAction->setObjectName("serverNameAction");
  m_serverNameAction->setEnabled(false);
  m_serverAddressAction = m_serverMenu->addAction("placeholder for game IP");
  m_serverAddressAction->setObjectName("serverAddressAction");
  m_serverAddressAction->setEnabled(false);
  m_joinAction = m_serverMenu->addAction("Join this game");
  m_joinAction->setObjectName("joinAction");
  m_serverMenu->addSeparator()->setObjectName("serverMenuSeparator");
  m_watchAction = m_serverMenu->addAction("Watch this game");
  m_watchAction->setObjectName("watchAction");
  m_watchAction->setCheckable(true);
}

void ServerListView::redraw(const ShownList& shown, int language, const AddonFlags& addons,
                            const DisplayOptions& options, int windowOuterWidth, DateTime now) {
  m_pictureWidget->hide();
  m_layout =
      drawServerList(m_picture, m_table, shown, language, addons, options, windowOuterWidth, now);
  m_pictureWidget->setFixedSize(m_picture.size());
  m_pictureWidget->show();
  m_pictureWidget->update();
}

void ServerListView::showServerMenu(const QPoint& pos) {
  m_joinAction->setEnabled(true);
  m_watchAction->setEnabled(true);
  // The band under the mouse in the picture as it was last drawn; the help
  // page has none.
  const ServerRef hit = serverAt(m_layout, pos.y());
  if (!hit) return;

  // A host name is the server's own text: no accelerator, no markup.
  m_serverNameAction->setText(fromWindows1252(hit->HostName).replace('&', "&&"));
  m_serverAddressAction->setText(QString::fromLatin1(addressToText(hit->Address).c_str()));
  {
    const auto guard = m_table.lock();
    m_selectedWasWatched = m_table.watchIndexOf(hit->Address) != -1;
  }
  m_watchAction->setChecked(m_selectedWasWatched);
  m_selectedServer = hit;

  const QPoint at = QCursor::pos();
  if (popupMenuAt)
    popupMenuAt(at);
  else
    m_serverMenu->popup(at);
}
