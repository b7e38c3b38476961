#include "ui/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int RingWidth = 2;
constexpr int RingGap = 1;  // between the control's edge and the ring
const QColor RingColor(0x1e, 0x6f, 0xd9);

bool isTabStop(const QWidget* widget, const QWidget* window) {
  if (widget->window() != window || !widget->isVisible() || !widget->isEnabled() ||
      widget->focusProxy())
    return false;
  // A button of an exclusive group gives up its tab stop whenever another
  // of the group takes the focus; here each of them keeps one.
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (button && button->group() && button->isCheckable()) return true;
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

std::vector<QWidget*> tabStops(QWidget* window) {
  struct Stop {
    QWidget* widget;
    QRect place;  // in the window's coordinates
  };
  std::vector<Stop> stops;
  for (QWidget* widget : window->findChildren<QWidget*>())
    if (isTabStop(widget, window))
      stops.push_back({widget, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())});
  std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
    return a.place.center().y() < b.place.center().y();
  });
  // A row: the controls whose middle lies within the height of the row's
  // first one, so that a button a pixel lower than its neighbour is not a
  // row of its own.
  std::vector<QWidget*> order;
  for (size_t first = 0; first < stops.size();) {
    size_t end = first + 1;
    while (end < stops.size() && stops[end].place.center().y() <= stops[first].place.bottom())
      ++end;
    std::stable_sort(stops.begin() + static_cast<std::ptrdiff_t>(first),
                     stops.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Stop& a, const Stop& b) { return a.place.x() < b.place.x(); });
    for (size_t i = first; i < end; ++i) order.push_back(stops[i].widget);
    first = end;
  }
  return order;
}

bool focusNextInReadingOrder(QWidget* window, bool next) {
  const std::vector<QWidget*> order = tabStops(window);
  if (order.empty()) return false;
  // The focus may sit inside a stop (a combo box's line edit).
  QWidget* focused = QApplication::focusWidget();
  auto at = order.end();
  for (QWidget* w = focused; w && at == order.end(); w = w->parentWidget())
    at = std::find(order.begin(), order.end(), w);
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t index = at == order.end() ? (next ? -1 : count) : at - order.begin();
  index = ((next ? index + 1 : index - 1) % count + count) % count;
  order[static_cast<size_t>(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

FocusRing::FocusRing(QWidget* window) : QWidget(window), m_window(window) {
  setObjectName("focusRing");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused) {
  if (m_target) m_target->removeEventFilter(this);
  m_target = nullptr;
  if (!focused || focused->window() != m_window || qobject_cast<QAbstractScrollArea*>(focused) ||
      !focused->parentWidget()) {
    hide();
    return;
  }
  m_target = focused;
  m_target->installEventFilter(this);
  setParent(focused->parentWidget());
  place();
}

void FocusRing::place() {
  if (!m_target || !m_target->isVisible()) {
    hide();
    return;
  }
  const int out = RingWidth + RingGap;
  setGeometry(m_target->geometry().adjusted(-out, -out, out, out));
  show();
  raise();
  update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(RingColor, RingWidth));
  painter.setBrush(Qt::NoBrush);
  const qreal half = RingWidth / 2.0;
  painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}
