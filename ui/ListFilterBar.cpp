/*
 * Collects a search text, a sort key and two check boxes into a ListFilter for the list. The
 * widgets' change signals are passed on as filterChanged, after which filter() gives the new
 * state; openedOrClosed tells that the bar's visibility changed. The bar starts hidden and is
 * opened by the find action or by setSort() with an order other than the first heard. Texts are
 * set in retranslate() alone, at construction and on each change of language.
 */
#include "ui/ListFilterBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "text/Windows1252.h"

ListFilterBar::ListFilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName("listFilterBar");
  // A plain child widget does not paint its background by itself; without this the colour below
  // would not show.
  setAutoFillBackground(true);
  QPalette light = palette();
  light.setColor(QPalette::Window, QColor(0xd1, 0xce, 0xc9));
  setPalette(light);

  m_search = new QLineEdit(this);
  m_search->setObjectName("searchField");
  m_search->setClearButtonEnabled(true);
  m_search->setMinimumWidth(160);
  // Lets eventFilter() see Escape before the field does.
  m_search->installEventFilter(this);

  auto* sortLabel = m_sortLabel = new QLabel(this);
  m_sort = new QComboBox(this);
  m_sort->setObjectName("sortBox");
  // Empty places that retranslate() fills. An index is cast straight to ListSort, so number and
  // order must match that enum. Adding them before the connections keeps the first selection from
  // emitting filterChanged.
  for (int i = 0; i < 5; ++i) m_sort->addItem(QString());
  sortLabel->setBuddy(m_sort);
  m_notFull = new QCheckBox(this);
  m_notFull->setObjectName("notFullFilter");
  m_notEmpty = new QCheckBox(this);
  m_notEmpty->setObjectName("notEmptyFilter");

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 3, 8, 3);
  row->setSpacing(8);
  row->addWidget(m_search, 1);
  row->addWidget(sortLabel);
  row->addWidget(m_sort);
  row->addWidget(m_notFull);
  row->addWidget(m_notEmpty);

  connect(m_search, &QLineEdit::textChanged, this, &ListFilterBar::filterChanged);
  connect(m_sort, &QComboBox::currentIndexChanged, this, &ListFilterBar::filterChanged);
  // activated comes only from the user's choice, currentIndexChanged from setSort() too: a
  // restored sort filters the list but is not reported as a user's change.
  connect(m_sort, &QComboBox::activated, this, &ListFilterBar::sortChanged);
  connect(m_notFull, &QCheckBox::toggled, this, &ListFilterBar::filterChanged);
  connect(m_notEmpty, &QCheckBox::toggled, this, &ListFilterBar::filterChanged);

  // Ctrl+F from anywhere in the window, the bar open or not.
  m_find = new QAction(this);
  m_find->setObjectName("findAction");
  m_find->setShortcut(QKeySequence::Find);
  m_find->setShortcutContext(Qt::WindowShortcut);
  connect(m_find, &QAction::triggered, this, &ListFilterBar::openForSearch);
  // The shortcut of an action held only by a hidden widget does not fire, so the parent carries
  // it.
  if (parent) parent->addAction(m_find);
  retranslate();
  hide();
}

void ListFilterBar::retranslate() {
  m_search->setPlaceholderText(tr("Search servers, maps, players (Ctrl+F)"));
  m_sortLabel->setText(tr("Sort by"));
  // In the order of ListSort.
  const char* const sorts[] = {QT_TR_NOOP("First heard"), QT_TR_NOOP("Players"),
                               QT_TR_NOOP("Round trip"), QT_TR_NOOP("Name"), QT_TR_NOOP("Map")};
  // Changes the texts in place, so the chosen sort survives a change of language.
  for (int i = 0; i < 5; ++i) m_sort->setItemText(i, tr(sorts[i]));
  m_notFull->setText(tr("Not full"));
  m_notEmpty->setText(tr("Not empty"));
  m_find->setText(tr("Search"));
}

void ListFilterBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void ListFilterBar::openForSearch() {
  // isHidden() rather than !isVisible(): a bar that is open in a window not yet shown does not
  // count as closed.
  if (isHidden()) {
    show();
    emit openedOrClosed();
  }
  m_search->setFocus(Qt::ShortcutFocusReason);
  // Typing then replaces the previous search.
  m_search->selectAll();
}

void ListFilterBar::closeBar() {
  // Read before the resets, which clear all three.
  const bool had = !m_search->text().isEmpty() || m_notFull->isChecked() || m_notEmpty->isChecked();
  {
    // Blocks the bar's own signals, not the children's: the three resets happen without
    // filterChanged going out for each.
    const QSignalBlocker quiet(this);
    m_search->clear();
    m_notFull->setChecked(false);
    m_notEmpty->setChecked(false);
  }
  if (sort() != ListSort::FirstHeard) return;  // the order stays explained
  hide();
  emit openedOrClosed();
  if (had) emit filterChanged();
}

ListFilter ListFilterBar::filter() const {
  ListFilter filter;
  filter.sort = sort();
  filter.notFull = m_notFull->isChecked();
  filter.notEmpty = m_notEmpty->isChecked();
  // Blanks at the ends do not count: "  cave " searches for "cave".
  filter.search = toWindows1252(m_search->text().trimmed());
  return filter;
}

void ListFilterBar::setSort(ListSort sort) {
  m_sort->setCurrentIndex(static_cast<int>(sort));
  // Setting the first heard order never closes an open bar.
  if (sort != ListSort::FirstHeard && isHidden()) {
    show();
    emit openedOrClosed();
  }
}

ListSort ListFilterBar::sort() const {
  // A box without a selection has index -1, which is taken as the first entry.
  return static_cast<ListSort>(std::max(0, m_sort->currentIndex()));
}

bool ListFilterBar::eventFilter(QObject* watched, QEvent* event) {
  // Escape empties the search, and on an empty one closes the bar.
  if (watched == m_search && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (!m_search->text().isEmpty())
      m_search->clear();
    else
      closeBar();
    // Consumes the key, so that neither the field nor a widget above it acts on Escape as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
