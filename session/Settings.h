#pragma once
// What the program keeps between runs, in $XDG_CONFIG_HOME/vantorel/:
// the watch list, the display options, the adapter, the game folder the
// user gave, the window's size, the alerts and their friends list, and
// whether the community server list is asked. Replies and histories are not
// kept: they are only true while they are fresh.
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/ListDrawing.h"

// The most servers watched at once: a player follows a handful, and each
// watch holds a history and a button. Kept watches beyond it are left out
// with one line, and the window refuses one more with a message.
constexpr size_t MaxWatches = 32;

struct SavedSettings {
  std::vector<ServerKey> watches;  // servers in the order of the watch buttons
  DisplayOptions display;
  std::string adapter;  // the adapter last captured on; empty: the first
  std::string gameDir;  // the --game-dir last given; empty: detection alone
  std::optional<QSize> windowSize;
  bool alerts = true;
  std::vector<std::string> friends;  // player names, compared without regard to case
  bool askCommunityList = false;
  // The community list's address; empty: its usual one. Kept for a list of
  // one's own (a mirror, a LAN party's); --master URL wins for one run.
  std::string communityListUrl;
  // The server list's sort key; the search and quick filters are for the
  // moment and not kept.
  ListSort listSort = ListSort::FirstHeard;
  // The window's language as chosen in Options; none: the desktop's.
  std::optional<Language> language;

  bool operator==(const SavedSettings& other) const;
};

class SettingsStore {
 public:
  // The settings file: $XDG_CONFIG_HOME/vantorel/vantorel.conf, with
  // ~/.config standing in for an unset XDG_CONFIG_HOME.
  static QString defaultPath();

  explicit SettingsStore(QString path = defaultPath()) : m_path(std::move(path)) {}

  // The saved settings, or the defaults where the file is absent. A file
  // that cannot be read or makes no sense gives the defaults for what is
  // damaged and one line in `problem` (empty when all is well). Only the
  // first MaxWatches watches are taken, and a file larger than a settings
  // file can be is not read.
  SavedSettings load(std::string& problem) const;
  // Writes them; false with one line in `problem` when that failed.
  bool save(const SavedSettings& settings, std::string& problem) const;

  const QString& path() const { return m_path; }

 private:
  static void fill(class QSettings& settings, const SavedSettings& saved);

  QString m_path;
};

// A friends list as the options dialog edits it: one name a line, blanks
// around a name and empty lines dropped.
std::vector<std::string> friendsFromText(const QString& text);
QString friendsToText(const std::vector<std::string>& friends);
