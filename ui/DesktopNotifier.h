#pragma once
// Alerts on the desktop: the notification service, else a tray icon.
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "session/Alerts.h"

// Shows alerts on the desktop: through org.freedesktop.Notifications on the
// session bus, or a tray icon's message where there is no such service.
// Where the service offers actions, an alert about one server has "Join".
class DesktopNotifier : public QObject {
  Q_OBJECT
 public:
  explicit DesktopNotifier(QObject* parent = nullptr);
  void notify(const Alert& alert);

  // The notifications with "Join" kept at most, the oldest forgotten.
  static constexpr size_t MaxJoins = 64;

 signals:
  // "Join" was chosen on the notification of an alert about this server.
  void joinRequested(ServerKey server);

 private slots:
  void onActionInvoked(uint id, const QString& action);
  void onNotificationClosed(uint id, uint reason);

 private:
  struct Note {
    QString title, body;
    std::optional<ServerKey> server;
  };
  bool notifyOverDBus(const Note& note);
  void sendNote(const Note& note);

  class QSystemTrayIcon* m_tray = nullptr;  // made at the first alert that needs it
  // Whether the service offers actions: asked once, the answer awaited
  // without holding up the window; notes wait for it in `m_waiting`.
  enum class Actions { Unasked, Asking, Offered, NotOffered } m_actions = Actions::Unasked;
  std::vector<Note> m_waiting;
  std::vector<std::pair<uint, ServerKey>> m_joins;  // notification id, oldest first
  bool m_listening = false;
};
