/*
 * Finds alerts by comparing the servers as they are now with what the last look left behind, and
 * merges a burst of alerts into one. The tracker rebuilds its memory of watched servers and of
 * friends seen at each update, so whatever is absent from one look is forgotten and starts afresh.
 * Texts are Windows-1252 outside and pass through Unicode only for folding and translation. The
 * gatherer holds alerts until a second after the first, then hands them out as a single one.
 */
#include "session/Alerts.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "servers/ServerState.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"
#include "view/ListDrawing.h"

namespace {

// A name as the friends list compares it: case-folded by Unicode's rules, so
// that Windows-1252 letters beyond ASCII (0xD6 and 0xF6, 0x8A and 0x9A, ...)
// match without regard to case as A to Z do. The result is only a key.
std::string folded(std::string_view name) {
  // The key comes out as UTF-8, so it may be compared only with other folded names, never with a
  // record's own text.
  return fromWindows1252(name).toCaseFolded().toStdString();
}

// A maximum of 0 never counts as full; without that check an empty server reporting 0 of 0 would.
bool isFull(const ServerReply& record) {
  return record.maxPlayers > 0 && record.numPlayers >= record.maxPlayers;
}

std::string serverName(const ServerReply& record) {
  const std::string address = addressToText(record.address);
  return record.hostName.empty() ? address : record.hostName + " (" + address + ")";
}

// An alert's text in the window's language, its %1 (and %2) filled in at
// once, so that a "%2" in a player's name stays as it is.
std::string say(const char* text, const std::string& first) {
  return toWindows1252(QCoreApplication::translate("Alerts", text).arg(fromWindows1252(first)));
}
std::string say(const char* text, const std::string& first, const std::string& second) {
  return toWindows1252(QCoreApplication::translate("Alerts", text)
                           .arg(fromWindows1252(first), fromWindows1252(second)));
}

std::string playersText(const ServerReply& record) {
  return say(QT_TRANSLATE_NOOP("Alerts", "%1 of %2 players"), std::to_string(record.numPlayers),
             std::to_string(record.maxPlayers));
}

}  // namespace

void AlertTracker::setFriends(const std::vector<std::string>& friends) {
  m_friends.clear();
  for (const std::string& name : friends)
    if (!name.empty()) m_friends.insert(folded(name));
  // Friends who stay on the list keep their sightings, so editing the list does not tell of them
  // again; one removed and added later is told anew.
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
    // Left out of the new states, the server is only learned when it turns up again.
    if (it == byAddress.end()) continue;
    const ServerReply& record = *it->second;
    const WatchedState state{isFull(record), isOutdated(record, now)};
    const auto before = m_watched.find(address);
    if (before != m_watched.end()) {
      // Going from 16 of 16 to 15 of 16 alerts, but not on a silent server, whose figures are old.
      // A server both full and silent before may raise both alerts at once.
      if (before->second.full && !state.full && !state.outdated)
        alerts.push_back(
            {say(QT_TRANSLATE_NOOP("Alerts", "A slot is free on %1"), serverName(record)),
             playersText(record), address});
      if (before->second.outdated && !state.outdated)
        alerts.push_back({say(QT_TRANSLATE_NOOP("Alerts", "%1 answers again"), serverName(record)),
                          playersText(record), address});
    }
    nowWatched[address] = state;
  }
  m_watched = std::move(nowWatched);

  std::set<std::pair<std::string, ServerKey>> seen;
  if (!m_friends.empty()) {
    for (const ServerRef& record : servers) {
      // A silent server's friends drop out of the sightings, so they are told again once it
      // answers.
      if (isOutdated(*record, now)) continue;
      for (const auto& slot : record->players) {
        if (!slot || slot->name.empty()) continue;
        std::string name = folded(slot->name);
        if (!m_friends.count(name)) continue;
        auto key = std::make_pair(std::move(name), serverKeyOf(*record));
        if (!m_friendsSeen.count(key))
          alerts.push_back(
              {say(QT_TRANSLATE_NOOP("Alerts", "%1 plays on %2"), slot->name, serverName(*record)),
               record->mapName.empty() ? std::string()
                                       : say(QT_TRANSLATE_NOOP("Alerts", "Map: %1"),
                                             shownMapName(record->mapName, m_language)),
               serverKeyOf(*record)});
        // Kept whether or not it alerted, or the next look would tell of the same friend again.
        // The move must come after the lookup above.
        seen.insert(std::move(key));
      }
    }
  }
  m_friendsSeen = std::move(seen);
  return alerts;
}

void AlertGatherer::add(const std::vector<Alert>& alerts, DateTime now) {
  if (alerts.empty()) return;
  // Only the first alert starts the wait; later ones do not prolong it, so a steady stream cannot
  // hold the message back.
  if (m_pending.empty()) m_since = now;
  m_pending.insert(m_pending.end(), alerts.begin(), alerts.end());
}

std::optional<Alert> AlertGatherer::take(DateTime now) {
  // Times count in days, hence the division. With the clock set back, waiting for it to catch up
  // could take hours, so the alerts go out at once.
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
  // At least two alerts are left here, so the count is 1 or more. Twelve alerts give "and 11 more"
  // in the title, ten lines, and a last line "and 2 more".
  combined.title = say(QT_TRANSLATE_NOOP("Alerts", "%1 (and %2 more)"), alerts.front().title,
                       std::to_string(alerts.size() - 1));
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
    combined.body += AlertLineBreak + say(QT_TRANSLATE_NOOP("Alerts", "and %1 more"),
                                          std::to_string(alerts.size() - listed));
  return combined;
}
