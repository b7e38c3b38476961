#include "ui/Alerts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>

#include "servers/ServerState.h"
#include "text/EscapeControls.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"
#include "view/ListDrawing.h"

namespace {

// A name as the friends list compares it: case-folded by Unicode's rules, so
// that Windows-1252 letters beyond ASCII (0xD6 and 0xF6, 0x8A and 0x9A, ...)
// match without regard to case as A to Z do. The result is only a key.
std::string folded(std::string_view name) {
  return fromWindows1252(name).toCaseFolded().toStdString();
}

bool isFull(const ServerReply& record) {
  return record.MaxPlayers > 0 && record.NumPlayers >= record.MaxPlayers;
}

// Host, player and map names are the servers' own texts: wherever an alert
// goes, their control characters are shown, never obeyed.
QString shownText(const std::string& ansi) {
  return QString::fromStdString(escapeControls(utf8FromWindows1252(ansi)));
}

std::string serverName(const ServerReply& record) {
  const std::string address = addressToText(record.Address);
  return record.HostName.empty() ? address : record.HostName + " (" + address + ")";
}

}  // namespace

void AlertTracker::setFriends(const std::vector<std::string>& friends) {
  m_friends.clear();
  for (const std::string& name : friends)
    if (!name.empty()) m_friends.insert(folded(name));
  std::erase_if(m_friendsSeen, [&](const auto& seen) { return !m_friends.count(seen.first); });
}

std::vector<Alert> AlertTracker::update(const std::vector<ServerRef>& servers,
                                        const std::vector<ServerKey>& watched, DateTime now) {
  std::vector<Alert> alerts;
  std::map<ServerKey, const ServerReply*> byAddress;
  for (const ServerRef& record : servers) byAddress[serverKeyOf(*record)] = record.get();

  std::map<ServerKey, WatchedState> nowWatched;
  for (const ServerKey& address : watched) {
    const auto it = byAddress.find(address);
    if (it == byAddress.end()) continue;
    const ServerReply& record = *it->second;
    const WatchedState state{isFull(record), isOutdated(record, now)};
    const auto before = m_watched.find(address);
    if (before != m_watched.end()) {
      if (before->second.full && !state.full && !state.outdated)
        alerts.push_back({"A slot is free on " + serverName(record),
                          std::to_string(record.NumPlayers) + " of " +
                              std::to_string(record.MaxPlayers) + " players",
                          address});
      if (before->second.outdated && !state.outdated)
        alerts.push_back({serverName(record) + " answers again",
                          std::to_string(record.NumPlayers) + " of " +
                              std::to_string(record.MaxPlayers) + " players",
                          address});
    }
    nowWatched[address] = state;
  }
  m_watched = std::move(nowWatched);

  std::set<std::pair<std::string, ServerKey>> seen;
  if (!m_friends.empty()) {
    for (const ServerRef& record : servers) {
      if (isOutdated(*record, now)) continue;
      for (const auto& slot : record->Players) {
        if (!slot || slot->Name.empty()) continue;
        std::string name = folded(slot->Name);
        if (!m_friends.count(name)) continue;
        auto key = std::make_pair(std::move(name), serverKeyOf(*record));
        if (!m_friendsSeen.count(key))
          alerts.push_back({slot->Name + " plays on " + serverName(*record),
                            record->MapName.empty()
                                ? std::string()
                                : "Map: " + shownMapName(record->MapName, m_language),
                            serverKeyOf(*record)});
        seen.insert(std::move(key));
      }
    }
  }
  m_friendsSeen = std::move(seen);
  return alerts;
}

void AlertGatherer::add(const std::vector<Alert>& alerts, DateTime now) {
  if (alerts.empty()) return;
  if (m_pending.empty()) m_since = now;
  m_pending.insert(m_pending.end(), alerts.begin(), alerts.end());
}

std::optional<Alert> AlertGatherer::take(DateTime now) {
  if (m_pending.empty() || (now - m_since < 1 / SecondsPerDay && now >= m_since))
    return std::nullopt;
  Alert alert = combinedAlert(m_pending);
  m_pending.clear();
  return alert;
}

Alert combinedAlert(const std::vector<Alert>& alerts) {
  if (alerts.size() == 1) return alerts.front();
  Alert combined;
  if (alerts.empty()) return combined;
  // Joinable only when all are about one server.
  if (std::all_of(alerts.begin(), alerts.end(),
                  [&](const Alert& a) { return a.server == alerts.front().server; }))
    combined.server = alerts.front().server;
  combined.title = alerts.front().title + " (and " + std::to_string(alerts.size() - 1) + " more)";
  const size_t listed = std::min(alerts.size(), AlertGatherer::MaxLines);
  for (size_t i = 0; i < listed; ++i) {
    if (i) combined.body += AlertLineBreak;
    combined.body += alerts[i].title;
    // A body of several lines goes on one line here.
    std::string body = alerts[i].body;
    std::replace(body.begin(), body.end(), AlertLineBreak, ' ');
    if (!body.empty()) combined.body += " - " + body;
  }
  if (listed < alerts.size())
    combined.body +=
        AlertLineBreak + std::string("and ") + std::to_string(alerts.size() - listed) + " more";
  return combined;
}

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

namespace {

const char* const NotificationService = "org.freedesktop.Notifications";
const char* const NotificationPath = "/org/freedesktop/Notifications";
const char* const JoinAction = "join";

}  // namespace

bool DesktopNotifier::notifyOverDBus(const Note& note) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(NotificationService))
    return false;
  if (m_actions == Actions::Offered || m_actions == Actions::NotOffered) {
    sendNote(note);
    return true;
  }
  m_waiting.push_back(note);
  if (m_actions == Actions::Asking) return true;
  m_actions = Actions::Asking;
  const QDBusMessage ask = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                          NotificationService, "GetCapabilities");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QStringList> reply = *w;
    // A service that cannot say is taken as one without actions.
    m_actions = !reply.isError() && reply.value().contains("actions") ? Actions::Offered
                                                                      : Actions::NotOffered;
    std::vector<Note> waiting;
    waiting.swap(m_waiting);
    for (const Note& n : waiting) sendNote(n);
  });
  return true;
}

void DesktopNotifier::sendNote(const Note& note) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const bool join = note.server && m_actions == Actions::Offered;
  QStringList actions;
  if (join) actions << JoinAction << "Join";
  QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                     NotificationService, "Notify");
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
  call << QString("Vantorel") << 0u << QString("vantorel") << note.title << note.body << actions
       << QVariantMap() << -1;
  // Sent without waiting for the answer: a notification must never hold
  // up the window.
  if (!join) {
    bus.send(call);
    return;
  }
  if (!m_listening) {
    m_listening = bus.connect(NotificationService, NotificationPath, NotificationService,
                              "ActionInvoked", this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(NotificationService, NotificationPath, NotificationService, "NotificationClosed",
                this, SLOT(onNotificationClosed(uint, uint)));
  }
  // The answer is the notification's id, which its action names.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  const ServerKey server = *note.server;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, server](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) return;
            if (m_joins.size() == MaxJoins) m_joins.erase(m_joins.begin());
            m_joins.emplace_back(reply.value(), server);
          });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
  if (action != JoinAction) return;
  const auto it = std::find_if(m_joins.begin(), m_joins.end(),
                               [id](const auto& join) { return join.first == id; });
  if (it == m_joins.end()) return;
  const ServerKey server = it->second;
  m_joins.erase(it);
  emit joinRequested(server);
}

void DesktopNotifier::onNotificationClosed(uint id, uint) {
  std::erase_if(m_joins, [id](const auto& join) { return join.first == id; });
}

void DesktopNotifier::notify(const Alert& alert) {
  const QString title = shownText(alert.title);
  QStringList lines;
  // A find loop, not a split view: clang-tidy's clang cannot compile
  // that view over a std::string with this standard library.
  const std::string& text = alert.body;
  for (size_t from = 0; !text.empty();) {
    const size_t to = text.find(AlertLineBreak, from);
    lines << shownText(text.substr(from, to == std::string::npos ? to : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  const QString body = lines.join('\n');
  // A notification server may read the summary as markup, as it may the
  // body: both are shown as text.
  if (notifyOverDBus({title.toHtmlEscaped(), body.toHtmlEscaped(), alert.server})) return;
  if (QSystemTrayIcon::isSystemTrayAvailable() && qobject_cast<QGuiApplication*>(qApp)) {
    if (!m_tray) {
      m_tray = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
      m_tray->show();
    }
    m_tray->showMessage(title, body);
    return;
  }
  // One line on standard error.
  std::fprintf(stderr, "vantorel: %s%s%s\n", title.toLocal8Bit().constData(),
               body.isEmpty() ? "" : ": ", lines.join("; ").toLocal8Bit().constData());
}
