#pragma once
// What a screen reader sees of the server list: a list whose items are the
// bands, each named after its server ("Kabuto's Lair, 5 of 12 players,
// Open, Three Way Island I"), with the band's players as its children.
#include <QAccessibleWidget>
#include <QString>
#include <map>

#include "servers/Records.h"

class ServerListView;
struct ListSnapshot;

// The text a band is read as, from what the last redraw took.
QString bandAccessibleName(const ListSnapshot& snapshot, size_t row);

// Makes ServerListView widgets answer with the interface below; safe to
// call more than once.
void installListAccessibility();

class ListAccessible : public QAccessibleWidget {
 public:
  explicit ListAccessible(ServerListView* view);
  ~ListAccessible() override;

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  ServerListView* view() const;
  // The row of a band's record in the list as drawn last, or -1.
  int rowOf(const ServerReply* record) const;
  // Lets go of the bands whose records the list no longer shows.
  void forgetGoneBands();

 private:
  // One interface per record shown, made when first asked for; the cache
  // of Qt's accessibility owns them, by these ids.
  mutable std::map<const ServerReply*, QAccessible::Id> m_bands;
};
