#pragma once
// What the server menu does beyond joining and watching: asking one server
// again at once, opening its history, and joining an address typed in.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "install/Platform.h"
#include "servers/Records.h"

class QAction;
class QTimer;
class QuerySession;
class QWidget;
class ServerListView;
class ServerTable;

class ServerActions : public QObject {
  Q_OBJECT

 public:
  // The actions are the list's menu items; `window` parents the address
  // dialog and holds the "Join address..." shortcut.
  ServerActions(ServerListView& list, ServerTable& table, IPlatform& platform, QWidget& window);
  ~ServerActions() override;

  // Joins a record with the checks of a join from the list.
  std::function<void(const ServerRef&)> join;
  // Opens the history window of a watched server.
  std::function<void(ServerKey)> showHistory;
  // Whether servers may be asked: not in a replay, which shows only what
  // was recorded. "Refresh this server" is off while they may not.
  void setMayAsk(bool may);
  bool mayAsk() const { return m_mayAsk; }
  // Asks for the address to join; unset, a dialog. Tests answer it.
  std::function<std::optional<QString>()> addressAsker;
  // Asks a server not heard yet before it is joined; unset, refresh.
  std::function<void(ServerKey)> asker;
  // How long a typed address not heard yet is waited for: the querier's
  // tries and their timeouts.
  static constexpr std::chrono::milliseconds PendingJoinWait{8000};
  // The typed address waiting for its first answer, if any.
  std::optional<ServerKey> pendingJoin() const { return m_pendingJoin; }
  // Joins the pending address once the table has it; gives up after
  // PendingJoinWait. A timer calls it.
  void lookForPendingAnswer();

  // Asks the server once now, beside the regular rounds; its answer comes
  // into the table by the usual road.
  void refresh(ServerKey server);
  // The server's answer to the last refresh is awaited or was taken.
  bool refreshing(ServerKey server) const { return m_refreshes.count(server) != 0; }
  // "Join address...": the address typed, then the join of its server as
  // the list would; one not heard yet is asked first and joined once it
  // answers.
  void joinAddress();
  void joinAddress(const QString& text);
  // A server not heard (typed, or asked and silent): asked now and joined,
  // with the checks, once it answers; a replay, which asks nobody, says
  // that it cannot be joined.
  void joinWhenItAnswers(ServerKey key);
  // The shortcut of "Join address..." on the window.
  QAction* joinAddressShortcut() const { return m_joinAddressShortcut; }

 private:
  ServerListView& m_list;
  ServerTable& m_table;
  IPlatform& m_platform;
  QWidget& m_window;
  QAction* m_joinAddressShortcut;
  bool m_mayAsk = true;
  // One session per server asked, kept until it is asked again or the
  // window goes.
  std::map<ServerKey, std::unique_ptr<QuerySession>> m_refreshes;
  std::optional<ServerKey> m_pendingJoin;
  QElapsedTimer m_pendingSince;
  QTimer* m_pendingTimer;
};
