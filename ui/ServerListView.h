#pragma once
// The server list view: a scroll area over the list picture, and the
// server menu that a right-click on a band opens.
#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "servers/ServerTable.h"
#include "view/ListDrawing.h"
#include "view/ListLayout.h"

class QAction;
class QMenu;

// The list picture's widget: it paints the view's picture where it is
// exposed, with no copy of its own.
class ServerListPicture : public QWidget {
 public:
  explicit ServerListPicture(const QImage& picture, QWidget* parent = nullptr)
      : QWidget(parent), m_picture(picture) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& m_picture;
};

class ServerListView : public QScrollArea {
  Q_OBJECT

 public:
  ServerListView(ServerTable& table, QWidget* parent = nullptr);

  // Draws the list again from the table and keeps where its bands lie.
  void redraw(const ShownList& shown, int language, const AddonFlags& addons,
              const DisplayOptions& options, int windowOuterWidth, DateTime now);
  const QImage& picture() const { return m_picture; }
  const ListLayout& layout() const { return m_layout; }

  // Opens the server menu for the band under `pos` (picture coordinates), if
  // there is one, and makes its server the selection.
  void showServerMenu(const QPoint& pos);
  // The server the menu was last opened on; kept until the next hit.
  const ServerRef& selectedServer() const { return m_selectedServer; }
  // Whether the selected server was watched when the menu opened. Qt flips
  // a checkable item before its handler runs, so the watch action's own
  // mark no longer tells.
  bool selectedWasWatched() const { return m_selectedWasWatched; }

  QMenu* serverMenu() const { return m_serverMenu; }
  QAction* joinAction() const { return m_joinAction; }
  QAction* watchAction() const { return m_watchAction; }

  // Opens the server menu at a screen position; unset, it pops up for real.
  // Tests set it to see where the menu would open without showing it.
  std::function<void(const QPoint&)> popupMenuAt;

 private:
  ServerTable& m_table;
  QImage m_picture;
  ListLayout m_layout;
  ServerListPicture* m_pictureWidget;
  QMenu* m_serverMenu;
  QAction* m_serverNameAction;
  QAction* m_serverAddressAction;
  QAction* m_joinAction;
  QAction* m_watchAction;
  ServerRef m_selectedServer;
  bool m_selectedWasWatched = false;
};
