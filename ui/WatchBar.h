#pragma once
// The watch bar: one button per watched server on the top panel, after the
// view buttons. It keeps the table's
// watch list and its buttons together, a button beside its address.
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "servers/ServerTable.h"

class QAction;
class QButtonGroup;
class QMenu;
class QPoint;
class QToolButton;
class QWidget;

class WatchBar : public QObject {
  Q_OBJECT

 public:
  // The buttons go on `panel` and join the view buttons' exclusive
  // `viewGroup`, whose clicks the window answers with a redraw.
  WatchBar(ServerTable& table, QWidget* panel, QButtonGroup* viewGroup);

  // Starts a watch: the server's current record begins its history and a
  // button for it goes at the end of the bar. Throws std::runtime_error when
  // the address is watched already or not in the table.
  void addWatch(ServerKey address);
  // Starts a watch kept from an earlier run: the server need not have been
  // heard from yet, and its history starts with its first reply. Does
  // nothing when the address is watched already.
  void restoreWatch(ServerKey address);
  // Ends the watch, its history and its button; the buttons after it close
  // ranks. Throws std::runtime_error when the address is not watched.
  void removeWatch(ServerKey address);
  // Brings each button's caption up to its server's current name; cheap
  // when no watched server has a new record.
  void refreshCaptions();
  // The menu's texts in the language now in force.
  void retranslate();
  // Position of the address's watch in the bar, or -1.
  int watchIndexOf(ServerKey address) const;

  // The watched address whose button is down, if any.
  std::optional<ServerKey> shownWatch() const;
  // The buttons, in the order of the bar.
  std::vector<QToolButton*> buttons() const;

  // Lays the buttons out from `left` rightwards, 7 pixels apart; a button
  // that would pass `right` starts a new row under the first, 33 pixels
  // lower. Returns the height the panel needs to hold them all: the
  // designed 41 for one row.
  int arrange(int left, int right);
  // The first button's place in the designed window, after the "All" button.
  static constexpr int DesignedLeft = 384;
  // The `right` of the last `arrange`.
  int right() const { return m_right; }
  // The panel height the buttons need at the last `arrange`.
  int panelHeight() const { return m_panelHeight; }

  // A watch button's right-click: a menu with "History...", opened at a
  // screen position. Unset, popupMenuAt pops it up for real; tests set it to
  // see that it would open without showing it.
  void showButtonMenu(ServerKey address, const QPoint& at);
  QAction* historyAction() const { return m_historyAction; }
  std::function<void(const QPoint&)> popupMenuAt;

 signals:
  // The watch being shown is about to go, its button still down.
  void shownWatchRemoved();
  // A button came or went: the rows may have changed.
  void buttonsChanged();
  // "History..." was chosen on the button of this watch.
  void historyRequested(ServerKey address);

 private:
  struct WatchButton {
    ServerKey address;
    QToolButton* button;
    ServerRef named;  // the record its caption was made from, if any
  };

  // Shows the server's name cut to fit, or the address before it is heard.
  void setCaption(WatchButton& entry, const ServerRef& current);

  // Puts a button for the watch at the end of the bar; the caller holds
  // the table's lock. `current` is the server's record, if heard from.
  void addButton(ServerKey address, const ServerRef& current);

  ServerTable& m_table;
  QWidget* m_panel;
  QButtonGroup* m_viewGroup;
  std::vector<WatchButton> m_buttons;
  int m_left = DesignedLeft;
  int m_right = 713;  // the designed window: up to the "Servers" button
  int m_panelHeight = 41;
  // The line on kept watches beyond MaxWatches was said.
  bool m_toldFull = false;
  QMenu* m_buttonMenu;
  QAction* m_historyAction;
  ServerKey m_menuAddress;  // the watch the menu was last opened on
};
