#pragma once
// The server list picture: one band per shown server, stacked from the top,
// or the help page. Pure drawing; the window passes in what it owns.
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/Clock.h"
#include "servers/Records.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "view/HelpPage.h"  // the redraw shows the help page in place of the list
#include "view/ListLayout.h"
#include "view/ListOrder.h"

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
  std::optional<ServerKey> watchAddress;  // that watch's history
  // Sort, quick filters and search of the server list; a watch history is
  // a time line and keeps its order.
  ListFilter filter;

  bool operator==(const ShownList&) const = default;
};

// The view with what does not change the picture set alike: the filters of
// a watch history, which shows every state.
ShownList shownAlike(ShownList view);

// Game type marks of a band: icons 34 + first and 34 + second.
struct GameTypeMarks {
  int32_t first;
  int32_t second;
};
extern const std::array<GameTypeMarks, 9> GameTypeIcons;  // by gameTypeCode

constexpr QColor CaptionColor(128, 255, 128);  // light green
constexpr QColor TitleColor(255, 255, 128);    // light yellow
constexpr QColor PlayerCountColor(255, 255, 0);
constexpr QColor PlayerColor(192, 192, 192);  // silver
// A server asked that did not answer: every text of its band grey.
constexpr QColor SilentColor(128, 128, 128);
// A player the search found: orange, unlike any other text of the list.
constexpr QColor FoundPlayerColor(255, 150, 40);

// Team bucket of a player: teamNo 1 to 4, everything else 0.
int teamBucket(int32_t teamNo);
// Entry 0 of a dedicated host is left out of the list.
bool hidesHost(const ServerReply& server, const DisplayOptions& options);
// Listed players per team bucket.
std::array<int, 5> teamCounts(const ServerReply& server, bool hideHost);
int bandHeight(const ServerReply& server, const DisplayOptions& options);

// Host name, followed by the user map's name when the map is not official.
std::string serverTitle(const ServerReply& server, Language language);
// A map's name as the list shows it: the text table's name in `language`
// for a map it knows (WNM_3WAY_L1: "Three Way Island I"), else the name
// without its "WN".
std::string shownMapName(std::string_view mapName, Language language);
// "(timelimit=20 dedicated)" and the like, ending in "from the list" for a
// record made from the community list; empty with no setting.
std::string settingsText(const ServerReply& server);
// "(3/10/2/50) " and the like; empty with every option off.
std::string playerPrefix(size_t index, const PlayerSlot& player, const DisplayOptions& options);
// The slot of the player line drawn at `point` of a server's band (x as in
// the list, y from the band's top), or -1 where no player line is.
int playerAt(const ServerReply& server, const DisplayOptions& options, QPoint point);
// What the figures in brackets before player `index`'s name say, for the
// tooltip over the line: "(frags/deaths)" and "Ann: 3 frags, 1 death";
// empty when no figures are shown.
QString playerFiguresText(size_t index, const PlayerSlot& player, const DisplayOptions& options);
std::string playerCountText(const ServerReply& server);
// Time of day of a local date-time in the locale's long time format, without
// a time zone.
QString timeOfDayText(DateTime value, const QLocale& locale);

// Everything the list picture depends on besides the table: which list, in
// which language, with which add-ons and options, and the time that
// decides which records are Outdated.
struct ListInputs {
  ShownList shown;
  Language language = Language::English;
  AddonFlags addons;
  DisplayOptions options;
  DateTime now = 0;

  // The same picture for the same records: all but the time.
  bool drawsAlike(const ListInputs& other) const;
};

// What one redraw shows. Only the references to the records are copied
// under the table's lock; published records never change, so classifying,
// laying out and drawing them runs without the lock.
struct ListSnapshot {
  // What it was taken with, or last brought up to date with; the shown
  // list as shownAlike gives it.
  ListInputs inputs;
  // Every shown record's band (the hit test's layout) and state, top down.
  ListLayout layout;
  std::vector<ServerState> states;
  int height = 0;  // of all bands together, in list pixels
  // The first moment after the snapshot at which a shown record turns
  // Outdated and so changes its look without a reply; infinite if none does.
  DateTime nextStateChange = 0;
  // The list it was taken from, as found: a watch history grows at its end
  // and drops its oldest records at its start, so the records taken are
  // known by their numbers in the history's sequence (every record ever
  // appended): from sourceFirst, sourceSize of them, the last one
  // sourceLast. sourceDropped is how many the history had dropped then.
  uint64_t sourceFirst = 0;
  size_t sourceSize = 0;
  uint64_t sourceDropped = 0;
  const KeptReply* sourceLast = nullptr;
  // Bands of a watch view whose record may still turn Outdated.
  std::vector<size_t> young;
  // The last bands of a server list in the views that show Outdated
  // records: the servers asked that did not answer (the table's
  // silentServers), after those that did, drawn greyed; their state is
  // Outdated.
  size_t silentBands = 0;
  // The longest the last refresh held the table's lock at a time, in ns.
  long long lockHeldNs = 0;
  // Bands stop before their total height would pass this: what an int can
  // address, which tests lower to reach it with a short list.
  int heightLimit = std::numeric_limits<int>::max();
  // Bands were left out at the limit.
  bool cut = false;

  // Whether the band at `row` is one of a server that did not answer.
  bool isSilent(size_t row) const {
    return row < layout.size() && row >= layout.size() - silentBands;
  }
  // The same picture would be drawn: same inputs, same bands, same states.
  bool showsTheSameAs(const ListSnapshot& other) const;
  // Taken, or last brought up to date, with the language, add-ons and
  // options of `inputs`.
  bool takenWith(const ListInputs& inputs) const;
};

// Takes a snapshot: one pass over the whole list that classifies every
// record and lays out the bands of the shown ones. Bands stop before the
// total height would pass `heightLimit`.
ListSnapshot snapshotList(const ServerTable& table, const ListInputs& inputs,
                          int heightLimit = std::numeric_limits<int>::max());

// Brings `snapshot` up to date; true when what it shows changed. A watch
// history is extended by the replies added since and only its young records
// are classified again, so a long history costs no more than a short one.
// Another language or options that leave every band's height as it was
// change only the drawing; other add-ons change only the young records'
// states; whether a dedicated host is left out lays the bands out again
// without classifying any record. A server list, or a history that started
// again, is taken anew and compared.
bool refreshSnapshot(ListSnapshot& snapshot, const ServerTable& table, const ListInputs& inputs);

// Brings `snapshot` to other inputs while the table has not changed since
// it was taken or brought up to date, without reading the table: another
// language or other display options change only the drawing, or (a
// dedicated host's entry shown or left out) the heights of the bands,
// measured again from the records held. False, with the snapshot as it
// was, where only the table can give the new picture: another list or
// add-ons, a record turned Outdated since, a search or sort read in
// another language, bands cut at the height limit whose heights change.
bool restyleSnapshot(ListSnapshot& snapshot, const ListInputs& inputs);

// The part of the list picture with its top-left corner at `top` (list
// pixels), `size` device-independent pixels large, drawn into `picture`
// (Format_RGB32, size x devicePixelRatio device pixels; the help page in
// place of the list when the snapshot shows it). Only the bands that meet
// the part are drawn; every pixel equals the whole picture's at that place.
void drawListPart(QImage& picture, const ListSnapshot& snapshot, int top, QSize size,
                  qreal devicePixelRatio = 1.0);

// The whole list in one picture, `width` x the bands' total
// height; with nothing to show a null image. It costs memory in proportion
// to the list, so the window never uses it: it is the reference the part
// drawing is checked against, and what tests look at.
ListLayout drawServerList(QImage& picture, const ServerTable& table, const ListInputs& inputs,
                          int width);
