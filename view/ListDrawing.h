#pragma once
// The server list picture: one band per shown server, stacked from the top,
// or the help page. Pure drawing; the window passes in what it owns.
#include <QImage>
#include <QLocale>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "servers/Clock.h"
#include "servers/Records.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"
#include "view/HelpPage.h"  // the redraw shows the help page in place of the list
#include "view/ListLayout.h"

struct DisplayOptions {
  bool hideHostOnDedicated = true;
  bool showFrags = true;
  bool showDeaths = true;
  bool showPing = false;
  bool showIndex = false;

  bool operator==(const DisplayOptions&) const = default;
};

// Which list the picture shows: the help page, the servers of the table in
// the states asked for, or one watched server's history in every state.
struct ShownList {
  bool help = false;
  bool showOpen = true;
  bool showClosed = false;
  bool showOutdated = false;
  std::optional<uint32_t> watchAddress;  // that watch's history
};

// Game type marks of a band: icons 34 + first and 34 + second.
struct GameTypeMarks {
  int32_t first;
  int32_t second;
};
extern const std::array<GameTypeMarks, 9> GameTypeIcons;  // by GameTypeCode

constexpr uint32_t CaptionColor = 8454016;    // light green
constexpr uint32_t TitleColor = 8454143;      // light yellow
constexpr uint32_t PlayerCountColor = 65535;  // yellow
constexpr uint32_t PlayerColor = 12632256;    // silver

// Team bucket of a player: TeamNo 1 to 4, everything else 0.
int teamBucket(int32_t teamNo);
// Entry 0 of a dedicated host is left out of the list.
bool hidesHost(const ServerReply& server, const DisplayOptions& options);
// Listed players per team bucket.
std::array<int, 5> teamCounts(const ServerReply& server, bool hideHost);
int bandHeight(const ServerReply& server, const DisplayOptions& options);

// Host name, followed by the user map's name when the map is not official.
std::string serverTitle(const ServerReply& server, int language);
// "(timelimit=20 dedicated)" and the like, ending in "from the list" for a
// record made from the community list; empty with no setting.
std::string settingsText(const ServerReply& server);
// "(3/10/2/50) " and the like; empty with every option off.
std::string playerPrefix(size_t index, const PlayerSlot& player, const DisplayOptions& options);
std::string playerCountText(const ServerReply& server);
// Time of day of a local date-time in the locale's long time format, without
// a time zone.
QString timeOfDayText(DateTime value, const QLocale& locale);

// Redraws `picture` from scratch under the table's lock: the help page, or
// the table's servers (or a watch history) filtered by state. Returns where
// each shown record's band lies. The picture becomes (windowOuterWidth - 30)
// x the bands' total height, Format_RGB32; with nothing to show it is a null
// image.
ListLayout drawServerList(QImage& picture, const ServerTable& table, const ShownList& view,
                          int language, const AddonFlags& addons, const DisplayOptions& options,
                          int windowOuterWidth, DateTime now);
