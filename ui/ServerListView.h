#pragma once
// The server list view: a vertically scrolling viewport onto the list, and
// the server menu that a right-click on a band opens. Only the part of the
// list in view is ever drawn, into a picture the viewport's size.
#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "servers/ServerTable.h"
#include "view/ListDrawing.h"
#include "view/ListLayout.h"

class QAction;
class QMenu;

class ServerListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  ServerListView(ServerTable& table, QWidget* parent = nullptr);

  // Takes what is shown from the table again and draws the part in view
  // when it changed. Returns whether it drew.
  bool redraw(const ListInputs& inputs);
  // The same when only the inputs changed since, not the table: another
  // option or language is drawn from the snapshot held, without reading the
  // table. What needs the table (another list, other add-ons, time) asks
  // the table for a redraw instead.
  void restyle(const ListInputs& inputs);
  // The moment after which a record shown turns Outdated and so changes its
  // look with no reply; infinite when none will.
  DateTime nextChangeByTime() const { return m_snapshot.nextStateChange; }

  // The part of the list in view, as drawn: the viewport's size times its
  // device pixel ratio, Format_RGB32; a null image before the first redraw.
  const QImage& picture() const { return m_picture; }
  // Where the list's row 0 lies above the viewport's top: the scroll position.
  int scrollTop() const;
  // The height of the whole list (or of the help page), in list pixels.
  int listHeight() const { return m_snapshot.height; }
  // Where each shown record's band lies in the list, from the last redraw.
  const ListLayout& layout() const { return m_snapshot.layout; }
  // How many times the part in view was drawn whole, and strips drawn
  // after a scroll; tests and benchmarks read them.
  int wholeDrawings() const { return m_wholeDrawings; }
  int stripDrawings() const { return m_stripDrawings; }
  // The longest one redraw held the table's lock at a time, in ns, so far.
  long long worstLockHoldNs() const { return m_worstLockHoldNs; }

  // Opens the server menu for the band under `pos` (list coordinates: the
  // viewport's point plus the scroll position), if there is one, and makes
  // its server the selection.
  void showServerMenu(const QPoint& pos);
  // The server the menu was last opened on; kept until the next hit.
  const ServerRef& selectedServer() const { return m_selectedServer; }
  // Whether the selected server was watched when the menu opened. Qt flips
  // a checkable item before its handler runs, so the watch action's own
  // mark no longer tells.
  bool selectedWasWatched() const { return m_selectedWasWatched; }
  // Whether the selected server is one asked that did not answer: it has
  // nothing to check a join by.
  bool selectedIsSilent() const { return m_selectedIsSilent; }

  QMenu* serverMenu() const { return m_serverMenu; }
  QAction* joinAction() const { return m_joinAction; }
  QAction* watchAction() const { return m_watchAction; }
  QAction* historyAction() const { return m_historyAction; }
  QAction* copyAddressAction() const { return m_copyAddressAction; }
  QAction* refreshAction() const { return m_refreshAction; }
  QAction* joinAddressAction() const { return m_joinAddressAction; }

  // Opens the server menu at a screen position; unset, it pops up for real.
  // Tests set it to see where the menu would open without showing it.
  std::function<void(const QPoint&)> popupMenuAt;

  // The tooltip's text for `pos` (list coordinates), empty off a player
  // line: what the figures of the line's player say, as plain text.
  QString playerTip(const QPoint& pos) const;

  // What the last redraw took from the table: the accessibility interface
  // reads the bands from it.
  const ListSnapshot& snapshot() const { return m_snapshot; }

  // The current band, the one the keyboard acts on: its row in the layout,
  // -1 when there is none. It follows its server when the list changes.
  int currentRow() const { return m_currentRow; }
  ServerRef currentServer() const;
  // Makes the band at `row` current (clamped to the list) and scrolls it
  // into view.
  void setCurrentRow(int row);
  // The band at `row` in viewport coordinates; empty off the list.
  QRect bandRect(int row) const;
  // The current server's address:port on the clipboard.
  void copyCurrentAddress();
  static void copyAddressOf(const ServerReply& server);
  // The current server as the selection, then "Join this game".
  void joinCurrent();
  // The server menu of the current band, opened at the band.
  void showCurrentServerMenu();

 signals:
  void currentRowChanged(int row);
  // A redraw took a snapshot that shows something else.
  void listChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Another language: the menu's texts in it.
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A tooltip over a player line says what its figures in brackets are.
  bool viewportEvent(QEvent* event) override;

 private:
  void retranslateMenu();
  // The viewport's size in device-independent pixels, and its ratio.
  QSize partSize() const;
  qreal pixelRatio() const;
  // Fits the scroll bar to the list and the viewport.
  void fitScrollBar();
  // Draws the whole part in view from the snapshot, with no table access.
  void drawWhole();
  // Brings the kept snapshots of the watch histories not on screen up to
  // date with the replies added, and drops those of watches that ended;
  // one taken with other inputs waits until it is shown.
  // Finds the current band again in a new snapshot: the same record, else
  // the same server, else the row nearest to where it was.
  void keepCurrent();
  // Makes `server` the menu's selection and fills the menu's header for it.
  void selectServer(const ServerRef& server);
  void popupServerMenu(const QPoint& at);
  // The frame around the current band while the list has the focus (or
  // around the whole list when it has no band).
  void paintFocus(QPainter& painter) const;
  void refreshWatchSnapshots(const ListInputs& inputs);

  ServerTable& m_table;
  ListSnapshot m_snapshot;
  // A snapshot of every watch history not on screen, kept up to date reply
  // by reply, so that showing one costs no pass over a long history. After
  // a change of options, language or add-ons each is brought up to date
  // only when it is shown again.
  std::map<ServerKey, ListSnapshot> m_watchSnapshots;
  bool m_haveSnapshot = false;
  QImage m_picture;
  QImage m_strip;
  int m_pictureTop = 0;  // the list row at the picture's top
  bool m_fitting = false;
  int m_wholeDrawings = 0;
  int m_stripDrawings = 0;
  long long m_worstLockHoldNs = 0;
  QMenu* m_serverMenu;
  QAction* m_serverNameAction;
  QAction* m_serverAddressAction;
  QAction* m_joinAction;
  QAction* m_watchAction;
  QAction* m_historyAction;
  QAction* m_copyAddressAction;
  QAction* m_refreshAction;
  QAction* m_joinAddressAction;
  ServerRef m_selectedServer;
  bool m_selectedWasWatched = false;
  bool m_selectedIsSilent = false;
  int m_currentRow = -1;
  ServerRef m_currentRecord;
};
