/*
 * Answers a screen reader's questions about the server list as a tree: the list, its bands, each
 * band's players. Interfaces are made when child() is first asked for them and registered with
 * Qt's accessibility cache, which owns them; the code here keeps only their ids. A band holds its
 * record, not a row: rowOf() searches the last snapshot for that record each time, so a band
 * follows it when the list is reordered. When the view reports listChanged, bands whose record is
 * gone are deleted, and their players with them.
 */
#include "ui/ListAccessible.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QWindow>
#include <set>
#include <vector>

#include "text/Windows1252.h"
#include "ui/ServerListView.h"
#include "view/ListDrawing.h"

namespace {

// The slots a band lists, in slot order.
std::vector<size_t> listedSlots(const ServerReply& server, const DisplayOptions& options) {
  // With slots 0, 2 and 5 taken and the host hidden, the result is {2, 5}: child 0 of the band is
  // then slot 2. Empty slots are left out, so callers may dereference any slot listed here.
  std::vector<size_t> listed;
  for (size_t i = hidesHost(server, options) ? 1 : 0; i < server.players.size(); ++i)
    if (server.players[i]) listed.push_back(i);
  return listed;
}

class BandAccessible;

// One player of a band: named after the player, the figures as description.
class PlayerAccessible : public QAccessibleInterface {
 public:
  // The band pointer is plain because the band deletes its players in its own destructor, so none
  // outlives it.
  PlayerAccessible(BandAccessible* band, size_t index) : m_band(band), m_index(index) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    return s;
  }

  size_t index() const { return m_index; }

 private:
  // Looked up anew on each call, since the options decide which players are listed; null once the
  // index lies past the end, which makes isValid() false.
  const PlayerSlot* player() const;

  BandAccessible* m_band;
  // A position, not a slot: when the host becomes hidden, the same interface speaks for the next
  // player.
  size_t m_index;  // among the band's listed players
};

// One band: a server of the list.
class BandAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  BandAccessible(ListAccessible* list, ServerRef record)
      : m_view(list->view()), m_record(std::move(record)) {}
  // The players belong to Qt's cache, so they are deleted by id; nothing else here would end them.
  ~BandAccessible() override {
    for (const QAccessible::Id id : m_players) QAccessible::deleteAccessibleInterface(id);
  }

  bool isValid() const override { return row() >= 0; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
  }
  int childCount() const override { return static_cast<int>(listedPlayers().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Fills the gap up to the index, so that a player's place in m_players equals its m_index:
    // asking for child 2 first makes 0, 1 and 2. The vector never shrinks; players past the
    // present count stay registered but are no longer handed out.
    while (m_players.size() <= static_cast<size_t>(index)) {
      auto* player = new PlayerAccessible(const_cast<BandAccessible*>(this), m_players.size());
      m_players.push_back(QAccessible::registerAccessibleInterface(player));
    }
    return QAccessible::accessibleInterface(m_players[static_cast<size_t>(index)]);
  }
  // Compares only with players already made; one that child() never returned cannot be asked
  // about.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (size_t i = 0; i < m_players.size(); ++i)
      if (QAccessible::accessibleInterface(m_players[i]) == child) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const int r = row();
    // A row of 0 or more also proves that m_view is still there, as row() gives -1 without it; the
    // other methods here rely on the same check.
    if (r < 0) return {};
    if (t == QAccessible::Name)
      return bandAccessibleName(m_view->snapshot(), static_cast<size_t>(r));
    if (t == QAccessible::Description) {
      const QString settings = fromWindows1252(settingsText(*m_record));
      return QString::fromLatin1(addressToText(m_record->address).c_str()) +
             (settings.isEmpty() ? QString() : ' ' + settings);
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const int r = row();
    if (r < 0) return {};
    const QRect band = m_view->bandRect(r);
    // bandRect() is relative to the viewport, while accessibility wants screen coordinates; only
    // the corner needs mapping, the size stays.
    return QRect(m_view->viewport()->mapToGlobal(band.topLeft()), band.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const int r = row();
    s.selectable = s.focusable = true;
    s.selected = r >= 0 && r == m_view->currentRow();
    s.focused = s.selected && m_view->hasFocus();
    // The test of r comes first, so that a view already gone is not touched.
    s.offscreen = r < 0 || !m_view->viewport()->rect().intersects(m_view->bandRect(r));
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast is needed: the action interface is the second base and lies at another address than
    // `this`, which a void pointer could not correct later.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // Press joins, as Enter on the band does; the menu is the band's menu.
  QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
  void doAction(const QString& name) override {
    const int r = row();
    if (r < 0) return;
    // Neither call below is given a row, so the band has to be made current before them.
    m_view->setCurrentRow(r);
    if (name == pressAction()) m_view->joinCurrent();
    if (name == showMenuAction()) m_view->showCurrentServerMenu();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction()) return {"Return"};
    if (name == showMenuAction()) return {"Menu"};
    return {};
  }

  // The way from a band back to its place: the view's interface is asked for through Qt, and -1
  // comes back if the view is gone, if the interface is not a ListAccessible or if the record is
  // no longer shown.
  int row() const {
    if (!m_view) return -1;
    const auto* list =
        dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(m_view.data()));
    return list ? list->rowOf(m_record.get()) : -1;
  }
  const ServerReply& record() const { return *m_record; }
  std::vector<size_t> listedPlayers() const {
    if (!m_view) return {};
    // Uses the options of the snapshot, not newer ones, so that the players read out match the
    // bands as drawn.
    return listedSlots(*m_record, m_view->snapshot().inputs.options);
  }
  ServerListView* view() const { return m_view.data(); }

 private:
  // Clears itself when the view is destroyed, which a band may outlive.
  QPointer<ServerListView> m_view;
  ServerRef m_record;  // published records never change
  // Mutable because child() is const but makes players on demand.
  mutable std::vector<QAccessible::Id> m_players;
};

bool PlayerAccessible::isValid() const { return m_band->isValid() && player(); }
QWindow* PlayerAccessible::window() const { return m_band->window(); }
QAccessibleInterface* PlayerAccessible::parent() const { return m_band; }

const PlayerSlot* PlayerAccessible::player() const {
  const std::vector<size_t> listed = m_band->listedPlayers();
  if (m_index >= listed.size()) return nullptr;
  return m_band->record().players[listed[m_index]].get();
}

QString PlayerAccessible::text(QAccessible::Text t) const {
  const PlayerSlot* p = player();
  if (!p) return {};
  if (t == QAccessible::Name) return fromWindows1252(p->name);
  if (t == QAccessible::Description) {
    // player() found something, so the view exists and m_index is within this list.
    const std::vector<size_t> listed = m_band->listedPlayers();
    const int team = teamBucket(p->teamNo);
    QString text = team == 0 ? QCoreApplication::translate("ListAccessible", "no team")
                             : QCoreApplication::translate("ListAccessible", "team %1").arg(team);
    const QString figures =
        playerFiguresText(listed[m_index], *p, m_band->view()->snapshot().inputs.options);
    // Drops the first line of the figures, then the label up to the first ": ". From "A\nB: 5, 6"
    // the part "5, 6" is appended.
    if (!figures.isEmpty()) text += ", " + figures.section('\n', 1).section(": ", 1);
    return text;
  }
  return {};
}

// A player has no rectangle of its own and reports the whole band's.
QRect PlayerAccessible::rect() const { return m_band->rect(); }

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
  // The cast below rests on the class name; null for other objects leaves them to Qt's other
  // factories.
  if (className == QLatin1String("ServerListView") && object && object->isWidgetType())
    return new ListAccessible(static_cast<ServerListView*>(object));
  return nullptr;
}

}  // namespace

QString bandAccessibleName(const ListSnapshot& snapshot, size_t row) {
  // Declared before `server`, which is a reference and may point into it.
  ServerReply scratch(0.0);
  const ServerReply& server = snapshot.layout.at(row).server.read(scratch);
  // A silent server is read with its name and the time only; player count, state and map are left
  // out.
  if (snapshot.isSilent(row))
    return QCoreApplication::translate("ListAccessible", "%1, did not answer, last asked at %2")
        .arg(fromWindows1252(server.hostName), timeOfDayText(server.created, QLocale::system()));
  QStringList parts;
  parts << fromWindows1252(server.hostName);
  parts << QCoreApplication::translate("ListAccessible", "%1 of %2 players")
               .arg(server.numPlayers)
               .arg(server.maxPlayers);
  // The states can be fewer than the rows; such a row is read without one.
  if (row < snapshot.states.size())
    parts << QCoreApplication::translate("MainWindow", stateName(snapshot.states[row]));
  if (!server.mapName.empty())
    parts << fromWindows1252(shownMapName(server.mapName, snapshot.inputs.language));
  return parts.join(", ");
}

void installListAccessibility() {
  // A static local is initialised once, so further calls install no second factory.
  static const bool Installed = [] {
    QAccessible::installFactory(listFactory);
    return true;
  }();
  (void)Installed;
}

ListAccessible::ListAccessible(ServerListView* view) : QAccessibleWidget(view, QAccessible::List) {
  QObject::connect(view, &ServerListView::listChanged, view, [this] { forgetGoneBands(); });
}

ListAccessible::~ListAccessible() {
  // Deleting a band's interface runs its destructor, which deletes the band's players in turn.
  for (const auto& [record, id] : m_bands) QAccessible::deleteAccessibleInterface(id);
}

ServerListView* ListAccessible::view() const { return static_cast<ServerListView*>(widget()); }

QString ListAccessible::text(QAccessible::Text t) const {
  // A name set on the widget itself takes precedence over this default.
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
    return QCoreApplication::translate("ListAccessible", "Server list");
  return QAccessibleWidget::text(t);
}

int ListAccessible::rowOf(const ServerReply* record) const {
  const ListLayout& layout = view()->snapshot().layout;
  // Compares pointers, not addresses of servers: a newer record of the same server is another
  // band, and the old one gets -1.
  for (size_t row = 0; row < layout.size(); ++row)
    if (layout[row].server.recordIfMade() == record) return static_cast<int>(row);
  return -1;
}

int ListAccessible::childCount() const {
  return static_cast<int>(view()->snapshot().layout.size());
}

QAccessibleInterface* ListAccessible::child(int index) const {
  const ListLayout& layout = view()->snapshot().layout;
  if (index < 0 || index >= static_cast<int>(layout.size())) return nullptr;
  // The band keeps this reference, so the plain pointer used as the map's key stays valid, and no
  // other record can take its address, while the band lives.
  const ServerRef record = layout[static_cast<size_t>(index)].server.get();
  auto found = m_bands.find(record.get());
  if (found == m_bands.end()) {
    auto* band = new BandAccessible(const_cast<ListAccessible*>(this), record);
    found = m_bands.emplace(record.get(), QAccessible::registerAccessibleInterface(band)).first;
  }
  return QAccessible::accessibleInterface(found->second);
}

int ListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // The map is ordered by pointer, so the row has to come from rowOf() and not from the position
  // in the map.
  for (const auto& [record, id] : m_bands)
    if (QAccessible::accessibleInterface(id) == child) return rowOf(record);
  return -1;
}

QAccessibleInterface* ListAccessible::focusChild() const {
  if (!view()->hasFocus() || view()->currentRow() < 0) return nullptr;
  return child(view()->currentRow());
}

QAccessibleInterface* ListAccessible::childAt(int x, int y) const {
  // The point comes in screen coordinates, the bands are laid out in the viewport's.
  const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
  for (int row = 0; row < childCount(); ++row)
    if (view()->bandRect(row).contains(at)) return child(row);
  return nullptr;
}

void ListAccessible::forgetGoneBands() {
  std::set<const ServerReply*> shown;
  for (const ListBand& band : view()->snapshot().layout) shown.insert(band.server.recordIfMade());
  for (auto it = m_bands.begin(); it != m_bands.end();) {
    if (shown.count(it->first)) {
      ++it;
      continue;
    }
    // The interface goes before the entry, which holds the only id to delete it by.
    QAccessible::deleteAccessibleInterface(it->second);
    it = m_bands.erase(it);
  }
  // Sent after the clean-up and even if no band went, since the rows may just have changed places.
  QAccessibleEvent reorder(view(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reorder);
}
