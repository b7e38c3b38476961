#pragma once
// Alerts a player asks for: a full watched server with a slot free again, a
// watched server that had fallen silent answering again, a friend playing on
// any server. Each change alerts once, not at every reply.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "servers/Records.h"
#include "text/TextTable.h"

struct Alert {
  std::string title;  // Windows-1252 texts, as everything the records hold
  // Lines are parted by AlertLineBreak: a server's texts never hold it (they
  // end at their first zero byte), so their own line breaks stay shown.
  std::string body;
  // The one server the alert is about, which a "Join" on it joins.
  std::optional<ServerKey> server = std::nullopt;
  bool operator==(const Alert&) const = default;
};
constexpr char AlertLineBreak = '\0';

// Alerts that come within a second of the first make one notification: a
// burst of replies (friends on many servers heard at once) is one message,
// not one for each.
class AlertGatherer {
 public:
  // Alerts found at `now`; the second starts with the first of them.
  void add(const std::vector<Alert>& alerts, DateTime now);
  // Once a second has passed since the first gathered alert (or the clock
  // went back), all of them as one; else nothing.
  std::optional<Alert> take(DateTime now);
  void clear() { m_pending.clear(); }

  // The most lines a gathered alert lists; the rest are counted.
  static constexpr size_t MaxLines = 10;

 private:
  std::vector<Alert> m_pending;
  DateTime m_since = 0;
};

// One alert for several: the first's title with how many more, and a line
// for each (up to AlertGatherer::MaxLines). One alert stays as it is.
Alert combinedAlert(const std::vector<Alert>& alerts);

class AlertTracker {
 public:
  // The friends list: names compared without regard to case.
  void setFriends(const std::vector<std::string>& friends);
  // The language map names are told in, as the list shows them.
  void setLanguage(Language language) { m_language = language; }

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
  std::set<std::string> m_friends;                            // folded to lower case
  std::set<std::pair<std::string, ServerKey>> m_friendsSeen;  // (folded name, server)
  Language m_language = Language::English;
};
