/*
 * Carries out refresh, history and join by address for the server list, from its menu actions and,
 * for the address, from a shortcut of the window too. An address already in the table is joined at
 * once; any other is asked, and a timer then looks for it in the table until it appears or
 * PendingJoinWait has passed. The table is searched under its lock. Without join or showHistory
 * set those steps do nothing, while addressAsker and asker replace a built-in dialog and refresh.
 */
#include "ui/ServerActions.h"

#include <QAction>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <iostream>

#include "servers/ServerTable.h"
#include "session/Querying.h"
#include "text/Windows1252.h"
#include "ui/ServerListView.h"

// The window becomes the parent and deletes this object; the list, the table and the platform are
// used throughout its life and must outlast it.
ServerActions::ServerActions(ServerListView& list, ServerTable& table, IPlatform& platform,
                             QWidget& window)
    : QObject(&window), m_list(list), m_table(table), m_platform(platform), m_window(window) {
  setObjectName("serverActions");
  m_pendingTimer = new QTimer(this);
  m_pendingTimer->setInterval(200);
  connect(m_pendingTimer, &QTimer::timeout, this, &ServerActions::lookForPendingAnswer);
  connect(list.refreshAction(), &QAction::triggered, this, [this] {
    if (const ServerRef server = m_list.selectedServer()) refresh(serverKeyOf(*server));
  });
  connect(list.historyAction(), &QAction::triggered, this, [this] {
    const ServerRef server = m_list.selectedServer();
    if (server && showHistory) showHistory(serverKeyOf(*server));
  });
  connect(list.joinAddressAction(), &QAction::triggered, this, [this] { joinAddress(); });
  // Reachable with no band to open the menu on, as in an empty list.
  m_joinAddressShortcut = new QAction(tr("Join address..."), &window);
  m_joinAddressShortcut->setObjectName("joinAddressShortcut");
  m_joinAddressShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  m_joinAddressShortcut->setShortcutContext(Qt::WindowShortcut);
  list.joinAddressAction()->setShortcut(m_joinAddressShortcut->shortcut());
  window.addAction(m_joinAddressShortcut);
  connect(m_joinAddressShortcut, &QAction::triggered, this, [this] { joinAddress(); });
}

ServerActions::~ServerActions() = default;

void ServerActions::setMayAsk(bool may) {
  m_mayAsk = may;
  m_list.refreshAction()->setEnabled(may);
}

void ServerActions::refresh(ServerKey server) {
  // A disabled menu action does not stop a direct call, so the permission is tested here as well.
  if (!m_mayAsk) return;
  QueryOptions options;
  options.targets.push_back({addressToText(server.address), server.port});
  options.once = true;
  auto session = std::make_unique<QuerySession>(
      m_table, std::move(options),
      [](const std::string& line) { std::cerr << "vantorel: " << line << '\n'; });
  // A failed start returns before m_refreshes is touched, so an earlier session for the same
  // server is kept; it is replaced once the new one has started.
  std::string error;
  if (!session->start(error)) {
    std::cerr << "vantorel: " << error << '\n';
    return;
  }
  m_refreshes[server] = std::move(session);  // the last one's session goes
}

void ServerActions::joinAddress() {
  std::optional<QString> text;
  if (addressAsker) {
    text = addressAsker();
  } else {
    bool ok = false;
    const QString typed = QInputDialog::getText(&m_window, tr("Join address"),
                                                tr("Server address (address or address:port):"),
                                                QLineEdit::Normal, QString(), &ok);
    // The flag tells cancelling from confirming an empty field: the first ends here, the second
    // goes on to be read as an address.
    if (ok) text = typed;
  }
  if (text) joinAddress(*text);
}

void ServerActions::joinAddress(const QString& text) {
  const std::string typed = text.trimmed().toStdString();
  const std::optional<ServerKey> key = serverKeyFromText(typed);
  if (!key) {
    m_platform.messageBox(
        toWindows1252(tr("\"%1\" is not a server address.\nType it as 1.2.3.4 or 1.2.3.4:8911.")
                          .arg(text.trimmed())),
        toWindows1252(tr("Join address")), MessageButtons::Ok);
    return;
  }
  ServerRef server;
  {
    // The lock covers the search alone and is gone before join is called, so nothing done there
    // holds up the table.
    const auto guard = m_table.lock();
    server = m_table.find(*key);
  }
  if (server) {
    if (join) join(server);
    return;
  }
  joinWhenItAnswers(*key);
}

void ServerActions::joinWhenItAnswers(ServerKey key) {
  // Nothing heard from it: nothing to check it by. It is asked now and
  // joined, with the checks, once it answers.
  if (!m_mayAsk) {
    m_platform.messageBox(
        toWindows1252(tr("%1 has not answered, so it cannot be checked and joined.")
                          .arg(QString::fromStdString(serverKeyToText(key)))),
        toWindows1252(tr("Join address")), MessageButtons::Ok);
    return;
  }
  if (asker)
    asker(key);
  else
    refresh(key);
  // One join waits at a time: a second address takes the place of the first, and the clock and the
  // timer start afresh.
  m_pendingJoin = key;
  m_pendingSince.start();
  m_pendingTimer->start();
}

void ServerActions::lookForPendingAnswer() {
  if (!m_pendingJoin) {
    m_pendingTimer->stop();
    return;
  }
  ServerRef server;
  {
    const auto guard = m_table.lock();
    server = m_table.find(*m_pendingJoin);
  }
  // The table comes before the clock, so an answer that arrived since the last tick still counts
  // when the wait has just run out.
  if (server) {
    m_pendingJoin.reset();
    m_pendingTimer->stop();
    if (join) join(server);
    return;
  }
  if (m_pendingSince.elapsed() < PendingJoinWait.count()) return;
  // The key is copied because the message needs it after the reset. Reset and stop come before the
  // box, as its own event loop would let further ticks in and each could open another box.
  const ServerKey key = *m_pendingJoin;
  m_pendingJoin.reset();
  m_pendingTimer->stop();
  m_platform.messageBox(toWindows1252(tr("%1 did not answer, so it cannot be joined.")
                                          .arg(QString::fromStdString(serverKeyToText(key)))),
                        toWindows1252(tr("Join address")), MessageButtons::Ok);
}
