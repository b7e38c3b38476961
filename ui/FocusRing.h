#pragma once
// The keyboard's way through a window: Tab in reading order, and a ring
// around the control that has the focus, plain to see whatever the style.
#include <QPointer>
#include <QWidget>
#include <vector>

// The controls Tab stops at in `window`, in reading order: row by row from
// the top, left to right within a row. Qt's own chain follows the order the
// widgets were made in and passes over the unchecked buttons of an
// exclusive group, which would leave the view and watch buttons out.
std::vector<QWidget*> tabStops(QWidget* window);
// Moves the focus to the next (or previous) of them, round the end; false
// when there is none. A window's focusNextPrevChild calls it.
bool focusNextInReadingOrder(QWidget* window, bool next);

// A ring drawn around whichever control of `window` has the focus. It sits
// over the control's neighbours, takes no input, and follows the control
// when it moves. Widgets that show their focus themselves (the server list
// frames its current band) get none.
class FocusRing : public QWidget {
  Q_OBJECT

 public:
  explicit FocusRing(QWidget* window);

  // The control the ring is around; nothing when it is hidden.
  QWidget* target() const { return m_target; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(QWidget* focused);
  void place();

  QWidget* m_window;
  QPointer<QWidget> m_target;
};
