#include "ui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <cstdio>

#include "text/EscapeControls.h"
#include "text/Windows1252.h"

namespace {

// Host, player and map names are the servers' own texts: wherever an alert
// goes, their control characters are shown, never obeyed.
QString shownText(const std::string& ansi) {
  return QString::fromStdString(escapeControls(utf8FromWindows1252(ansi)));
}

}  // namespace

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
  if (join) actions << JoinAction << tr("Join");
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
