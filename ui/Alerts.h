#pragma once
// Alerts a player asks for: a full watched server with a slot free again, a
// watched server that had fallen silent answering again, a friend playing on
// any server. Each change alerts once, not at every reply.
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "servers/Records.h"

struct Alert {
  std::string title;  // Windows-1252 texts, as everything the records hold
  std::string body;
  bool operator==(const Alert&) const = default;
};

class AlertTracker {
 public:
  // The friends list: names compared without regard to case.
  void setFriends(const std::vector<std::string>& friends);

  // Looks at the servers and the watched addresses as they are at `now`
  // (the caller holds the table's lock) and returns what changed into an
  // alert since the last look. The first look only learns: a server that is
  // full, silent or played on by a friend then is the state alerts start
  // from, except that a friend already playing is told at once.
  std::vector<Alert> update(const std::vector<ServerRef>& servers,
                            const std::vector<ServerKey>& watched, DateTime now);

 private:
  struct WatchedState {
    bool full = false;
    bool outdated = false;
  };
  std::map<ServerKey, WatchedState> m_watched;
  std::set<std::string> m_friends;                         // folded to lower case
  std::set<std::pair<std::string, ServerKey>> m_friendsSeen;  // (folded name, server)
};

// Shows alerts on the desktop: through org.freedesktop.Notifications on the
// session bus, or a tray icon's message where there is no such service.
class DesktopNotifier : public QObject {
  Q_OBJECT
 public:
  explicit DesktopNotifier(QObject* parent = nullptr);
  void notify(const Alert& alert);

 private:
  bool notifyOverDBus(const QString& title, const QString& body);

  class QSystemTrayIcon* m_tray = nullptr;  // made at the first alert that needs it
};
