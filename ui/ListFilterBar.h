#pragma once
// The bar over the server list: a search through server names, maps and
// players, the sort key and the two quick filters. Ctrl+F opens it, Escape
// empties the search and then closes it; it stays open while a sort other
// than the first heard is in force, so that the order is never a mystery.
#include <QWidget>

#include "view/ListOrder.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;

class ListFilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit ListFilterBar(QWidget* parent = nullptr);

  // What the bar asks of the list now.
  ListFilter filter() const;
  void setSort(ListSort sort);
  ListSort sort() const;

  QLineEdit* searchField() const { return m_search; }
  QComboBox* sortBox() const { return m_sort; }
  QCheckBox* notFullBox() const { return m_notFull; }
  QCheckBox* notEmptyBox() const { return m_notEmpty; }
  // Ctrl+F, on the window.
  QAction* findAction() const { return m_find; }
  // Opens the bar with the search field focused.
  void openForSearch();
  // Closes the bar: the search and the quick filters end with it.
  void closeBar();

 signals:
  // The bar opened or closed: the window lays itself out again.
  void openedOrClosed();
  // Anything of the filter changed: the list is to be drawn again.
  void filterChanged();
  // The sort key changed, by the user: it is kept.
  void sortChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Another language: the bar's texts in it.
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QLineEdit* m_search;
  class QLabel* m_sortLabel;
  QComboBox* m_sort;
  QCheckBox* m_notFull;
  QCheckBox* m_notEmpty;
  QAction* m_find;
};
