#include "ui/WatchBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QMenu>
#include <QPoint>
#include <QSize>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

#include "session/Settings.h"
#include "text/Windows1252.h"

namespace {

constexpr int ButtonGap = 7;
constexpr int FirstRowTop = 8;
constexpr QSize ButtonSize(81, 25);
constexpr int RowHeight = 33;  // a 25-pixel button and 8 pixels below it
constexpr int PanelHeight = 41;

}  // namespace

void WatchBar::retranslate() { m_historyAction->setText(tr("History...")); }

WatchBar::WatchBar(ServerTable& table, QWidget* panel, QButtonGroup* viewGroup)
    : QObject(panel), m_table(table), m_panel(panel), m_viewGroup(viewGroup) {
  setObjectName("watchBar");
  m_buttonMenu = new QMenu(panel);
  m_buttonMenu->setObjectName("watchButtonMenu");
  m_historyAction = m_buttonMenu->addAction(tr("History..."));
  m_historyAction->setObjectName("historyAction");
  connect(m_historyAction, &QAction::triggered, this,
          [this] { emit historyRequested(m_menuAddress); });
}

void WatchBar::addWatch(ServerKey address) {
  {
    const auto guard = m_table.lock();
    if (m_table.watchIndexOf(address) != -1)
      throw std::runtime_error("Attempt to add a watch twice");
    if (m_table.watches().size() >= MaxWatches)
      throw std::runtime_error(std::to_string(MaxWatches) +
                               " servers are watched already, the most there can be; stop "
                               "watching one of them first");
    const ServerRef current = m_table.find(address);
    if (!current) throw std::runtime_error("Attempt to add an invalid watch");

    addButton(address, current);
    m_table.watches().push_back({address, {current}});
  }
  arrange(m_left, m_right);
  emit buttonsChanged();
}

void WatchBar::restoreWatch(ServerKey address) {
  {
    const auto guard = m_table.lock();
    if (m_table.watchIndexOf(address) != -1) return;
    if (m_table.watches().size() >= MaxWatches) {
      if (!m_toldFull)
        std::cerr << "vantorel: " << MaxWatches
                  << " servers are watched, the most there can be; the watches after them are "
                     "left out\n";
      m_toldFull = true;
      return;
    }
    const ServerRef current = m_table.find(address);
    addButton(address, current);
    m_table.watches().push_back({address, current ? WatchHistory{current} : WatchHistory{}});
  }
  arrange(m_left, m_right);
  emit buttonsChanged();
}

void WatchBar::addButton(ServerKey address, const ServerRef& current) {
  auto* button = new QToolButton(m_panel);
  button->setToolTip(QString::fromLatin1(serverKeyToText(address).c_str()));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  button->resize(ButtonSize);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QToolButton::customContextMenuRequested, this,
          [this, address, button](const QPoint& at) {
            showButtonMenu(address, button->mapToGlobal(at));
          });
  m_viewGroup->addButton(button);
  button->show();
  m_buttons.push_back({address, button, nullptr});
  setCaption(m_buttons.back(), current);
}

void WatchBar::setCaption(WatchButton& entry, const ServerRef& current) {
  QToolButton* button = entry.button;
  entry.named = current;
  const QString name = current ? fromWindows1252(current->hostName) : QString();
  if (name.isEmpty()) {
    button->setText(button->toolTip());
    return;
  }
  // The label is drawn inside the button's frame and margin on each side.
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  const int room = std::max(0, button->width() - 2 * (frame + margin));
  // '&' would mark a shortcut; the name is the server's text, shown as is.
  button->setText(
      QFontMetrics(button->font()).elidedText(name, Qt::ElideRight, room).replace('&', "&&"));
}

void WatchBar::refreshCaptions() {
  std::vector<std::pair<size_t, ServerRef>> renamed;
  {
    const auto guard = m_table.lock();
    for (size_t k = 0; k < m_buttons.size(); ++k) {
      ServerRef current = m_table.find(m_buttons[k].address);
      // Records never change once made, so the same record is the same name.
      if (current != m_buttons[k].named) renamed.emplace_back(k, std::move(current));
    }
  }
  for (auto& [k, current] : renamed) {
    const ServerRef& before = m_buttons[k].named;
    const bool sameName = before && current && before->hostName == current->hostName;
    if (sameName)
      m_buttons[k].named = current;
    else
      setCaption(m_buttons[k], current);
  }
}

void WatchBar::removeWatch(ServerKey address) {
  const auto entry = std::find_if(m_buttons.begin(), m_buttons.end(),
                                  [&](const WatchButton& b) { return b.address == address; });
  if (entry == m_buttons.end()) throw std::runtime_error("Attempt to remove an invalid watch");
  QToolButton* button = entry->button;
  // The picture still shows this history: the window goes back to another
  // list and redraws at once, or a right-click would find servers of the
  // new list under the old bands.
  if (button->isChecked()) emit shownWatchRemoved();
  {
    const auto guard = m_table.lock();
    std::vector<Watch>& watches = m_table.watches();
    const int k = m_table.watchIndexOf(address);
    if (k >= 0) watches.erase(watches.begin() + k);
  }
  m_viewGroup->removeButton(button);
  delete button;
  m_buttons.erase(entry);
  arrange(m_left, m_right);
  emit buttonsChanged();
}

void WatchBar::showButtonMenu(ServerKey address, const QPoint& at) {
  m_menuAddress = address;
  if (popupMenuAt)
    popupMenuAt(at);
  else
    m_buttonMenu->popup(at);
}

int WatchBar::watchIndexOf(ServerKey address) const {
  for (size_t k = 0; k < m_buttons.size(); ++k)
    if (m_buttons[k].address == address) return static_cast<int>(k);
  return -1;
}

std::optional<ServerKey> WatchBar::shownWatch() const {
  for (const WatchButton& b : m_buttons)
    if (b.button->isChecked()) return b.address;
  return std::nullopt;
}

std::vector<QToolButton*> WatchBar::buttons() const {
  std::vector<QToolButton*> result;
  for (const WatchButton& b : m_buttons) result.push_back(b.button);
  return result;
}

int WatchBar::arrange(int left, int right) {
  m_left = left;
  m_right = right;
  const int step = ButtonSize.width() + ButtonGap;
  int x = left, row = 0;
  for (const WatchButton& b : m_buttons) {
    // The first button of a row stays even where the row is too narrow.
    if (x != left && x + ButtonSize.width() > right) {
      x = left;
      ++row;
    }
    b.button->move(x, FirstRowTop + row * RowHeight);
    x += step;
  }
  m_panelHeight = PanelHeight + row * RowHeight;
  return m_panelHeight;
}
