#include "view/ListDrawing.h"

#include <QPainter>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"
#include "view/Icons.h"

const std::array<GameTypeMarks, 9> GameTypeIcons = {{
    {1, 7},  // base build
    {1, 0},  // base build, capture the smartie
    {4, 7},  // party house only
    {4, 0},  // party house only, capture the smartie
    {3, 0},  // full base, capture the smartie
    {3, 7},  // full base
    {5, 7},  // defend the base
    {5, 0},  // defend the base, capture the smartie
    {2, 7},  // unknown game type
}};

namespace {

constexpr int ColumnLeft = 300;
constexpr int ColumnWidth = 140;
constexpr int RowHeight = 14;

bool startsWithWNAnyCase(const std::string& text) {
  return text.size() >= 2 && (text[0] == 'W' || text[0] == 'w') &&
         (text[1] == 'N' || text[1] == 'n');
}

// Qt's long formats carry a time zone, which the time of day never shows.
QString timeFormatWithoutZone(const QString& format) {
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    result += c;
  }
  result = result.simplified();
  if (!result.contains(u'h') && !result.contains(u'H')) return QStringLiteral("hh:mm:ss");
  return result;
}

// A player line ends before the next column starts, with its own gap.
constexpr int PlayerLineWidth = ColumnWidth - 10 - 4;

// The text cut to `width` pixels, an ellipsis where it was cut.
std::string fitted(const ListCanvas& canvas, std::string text, int width) {
  if (canvas.textWidth(text) <= width) return text;
  // The longest start that fits with the ellipsis, found by halving.
  const std::string ellipsis = "\x85";
  size_t fits = 0, over = text.size();
  while (over - fits > 1) {
    const size_t mid = (fits + over) / 2;
    if (canvas.textWidth(text.substr(0, mid) + ellipsis) <= width)
      fits = mid;
    else
      over = mid;
  }
  text.resize(fits);
  return text + ellipsis;
}

int logoIcon(ServerState state, bool gmmMap) {
  switch (state) {
    case ServerState::Open:
      return gmmMap ? 2 : 0;
    case ServerState::Closed:
      return gmmMap ? 4 : 1;
    case ServerState::Outdated:
      break;
  }
  return gmmMap ? 5 : 3;
}

// Draws one band with its top at picture row y. Player rows wholly outside
// picture rows [visibleTop, visibleBottom) are skipped: a band may hold a
// thousand of them.
void drawBand(ListCanvas& canvas, const ServerReply& server, int y, ServerState state,
              const QString& caption, const ListInputs& inputs, int visibleTop, int visibleBottom) {
  QImage& picture = canvas.picture();

  drawIcon(picture, {16, y}, logoIcon(state, server.isGMMMap));
  const ServerReasons reasons = reasonsOf(server, inputs.addons);
  const int labels = columnOf(inputs.language) * 4 + 6;
  if (reasons.full) drawIcon(picture, {16, y}, labels + 0);
  if (reasons.addonMissing) drawIcon(picture, {16, y + 8}, labels + 1);
  if (reasons.oldVersion) drawIcon(picture, {16, y + 16}, labels + 2);
  if (reasons.newerVersion)
    drawIcon(picture, {16, y + 16}, NewerVersionLabels + columnOf(inputs.language));
  if (reasons.closed) drawIcon(picture, {16, y + 24}, labels + 3);

  canvas.setFontSize(8);
  canvas.setColor(CaptionColor);
  canvas.drawText(48 - canvas.textWidth(caption) / 2, y + 32, caption);
  if (server.hostPort != 0 && server.hostPort != 19711)
    canvas.drawText(16, y + 60, std::to_string(server.hostPort));

  canvas.setColor(PlayerCountColor);
  const std::string count = playerCountText(server);
  canvas.drawText(48 - canvas.textWidth(count) / 2, y + 46, count);

  // Codes come from the classification (0 to 8); anything else reads as unknown.
  const int code = server.gameTypeCode >= 0 && server.gameTypeCode <= 8 ? server.gameTypeCode : 8;
  drawIcon(picture, {96, y + 32}, 34 + GameTypeIcons[code].first);
  drawIcon(picture, {128, y + 32}, 34 + GameTypeIcons[code].second);

  int x = 168;
  switch (server.mapKind) {
    case 1:
      drawIcon(picture, {176, y + 32}, 30);
      drawIcon(picture, {192, y + 32}, 30);
      x = 216;
      break;
    case 2:
      drawIcon(picture, {176, y + 32}, 31);
      drawIcon(picture, {192, y + 32}, 31);
      x = 216;
      break;
    case 3:
      drawIcon(picture, {168, y + 32}, 30);
      drawIcon(picture, {184, y + 32}, 31);
      drawIcon(picture, {200, y + 32}, 32);
      x = 216;
      break;
    default:
      break;
  }
  if (server.mapNumber >= 1 && server.mapNumber <= 6)
    drawIcon(picture, {x, y + 32}, 41 + server.mapNumber);

  const std::string title = serverTitle(server, inputs.language);
  canvas.setFontSize(16);
  canvas.setColor(TitleColor);
  canvas.drawText(84, y, title);
  const int titleWidth = canvas.textWidth(title);
  canvas.setFontSize(8);
  canvas.drawText(88 + titleWidth, y + 4, settingsText(server));

  const bool hideHost = hidesHost(server, inputs.options);
  const std::array<int, 5> counts = teamCounts(server, hideHost);
  std::array<int, 5> columnX{};
  int column = ColumnLeft;
  for (int b = 0; b < 5; ++b)
    if (counts[b] > 0) {
      columnX[b] = column;
      column += ColumnWidth;
    }

  std::array<int, 5> rows{};
  const int markers = server.mapKind == 3 ? 53 : 48;
  // The players a search found stand out from the rest.
  const std::string found =
      inputs.shown.watchAddress ? std::string() : foldCase(inputs.shown.filter.search);
  for (size_t i = hideHost ? 1 : 0; i < server.players.size(); ++i) {
    const PlayerSlot* player = server.players[i].get();
    if (!player) continue;
    const int b = teamBucket(player->teamNo);
    const int rowTop = y + 32 + RowHeight * rows[b];
    ++rows[b];
    if (rowTop + RowHeight <= visibleTop || rowTop >= visibleBottom) continue;
    drawIcon(picture, {columnX[b], rowTop + 4}, markers + b);
    const bool marked = playerMatches(*player, found);
    canvas.setColor(marked ? FoundPlayerColor : PlayerColor);
    canvas.drawText(columnX[b] + 10, rowTop,
                    fitted(canvas,
                           (marked ? "\xBB " : "") + playerPrefix(i, *player, inputs.options) +
                               player->name,
                           PlayerLineWidth));
  }
}

}  // namespace

int teamBucket(int32_t teamNo) { return teamNo >= 1 && teamNo <= 4 ? teamNo : 0; }

bool hidesHost(const ServerReply& server, const DisplayOptions& options) {
  return server.dedicated && options.hideHostOnDedicated;
}

std::array<int, 5> teamCounts(const ServerReply& server, bool hideHost) {
  std::array<int, 5> counts{};
  for (size_t i = hideHost ? 1 : 0; i < server.players.size(); ++i)
    if (server.players[i]) ++counts[teamBucket(server.players[i]->teamNo)];
  return counts;
}

int bandHeight(const ServerReply& server, const DisplayOptions& options) {
  const std::array<int, 5> counts = teamCounts(server, hidesHost(server, options));
  const int rows = *std::max_element(counts.begin(), counts.end());
  return 32 + std::max(48, RowHeight * rows);
}

std::string shownMapName(std::string_view mapName, Language language) {
  std::string map = lookupText("WN", mapName, language);
  if (startsWithWNAnyCase(map)) map.erase(0, 2);
  return map;
}

std::string serverTitle(const ServerReply& server, Language language) {
  if (server.mapNumber != 0) return server.hostName;
  return server.hostName + " (" + shownMapName(server.mapName, language) + ")";
}

std::string settingsText(const ServerReply& server) {
  std::string text;
  if (server.timeLimit != 0) text += "timelimit=" + std::to_string(server.timeLimit) + ' ';
  if (server.fragLimit != 0) text += "fraglimit=" + std::to_string(server.fragLimit) + ' ';
  if (server.teamFragLimit != 0)
    text += "teamfraglimit=" + std::to_string(server.teamFragLimit) + ' ';
  if (server.firstBaseComplete != 0) text += "firstbasecomplete ";
  if (server.dedicated) text += "dedicated ";
  // The mark of a server shown from the community list: it has not answered.
  if (server.listed) text += "from the list ";
  // Parts of its split reply were lost: what is shown may lack players.
  if (server.incomplete) text += "reply incomplete ";
  // How long our own query took to be answered; a captured reply has none.
  if (server.roundTrip >= 0) text += "rtt " + std::to_string(server.roundTrip) + " ms ";
  if (text.empty()) return text;
  text.pop_back();
  return "(" + text + ")";
}

std::string playerPrefix(size_t index, const PlayerSlot& player, const DisplayOptions& options) {
  std::string text;
  if (options.showIndex) text += '/' + std::to_string(index);
  if (options.showFrags) text += '/' + std::to_string(player.frags);
  if (options.showDeaths) text += '/' + std::to_string(player.deaths);
  if (options.showPing) text += '/' + std::to_string(player.ping);
  if (text.empty()) return text;
  text[0] = '(';  // the first field's separator opens the bracket
  return text + ") ";
}

int playerAt(const ServerReply& server, const DisplayOptions& options, QPoint point) {
  // The columns and rows as the band is drawn: a column for each team that
  // has players, a row for each of its players in slot order.
  const bool hideHost = hidesHost(server, options);
  const std::array<int, 5> counts = teamCounts(server, hideHost);
  if (point.y() < 32 || point.x() < ColumnLeft) return -1;
  int column = (point.x() - ColumnLeft) / ColumnWidth;
  const int row = (point.y() - 32) / RowHeight;
  int bucket = -1;
  for (int b = 0; b < 5 && bucket < 0; ++b)
    if (counts[b] > 0 && column-- == 0) bucket = b;
  if (bucket < 0 || row >= counts[bucket]) return -1;
  int rowOfBucket = 0;
  for (size_t i = hideHost ? 1 : 0; i < server.players.size(); ++i) {
    const PlayerSlot* player = server.players[i].get();
    if (player && teamBucket(player->teamNo) == bucket && rowOfBucket++ == row)
      return static_cast<int>(i);
  }
  return -1;
}

QString playerFiguresText(size_t index, const PlayerSlot& player, const DisplayOptions& options) {
  const auto counted = [](int n, const char* one, const char* many) {
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
  };
  QStringList names, figures;
  if (options.showIndex) {
    names << "slot";
    figures << QString("slot %1").arg(index);
  }
  if (options.showFrags) {
    names << "frags";
    figures << counted(player.frags, "frag", "frags");
  }
  if (options.showDeaths) {
    names << "deaths";
    figures << counted(player.deaths, "death", "deaths");
  }
  if (options.showPing) {
    names << "ping";
    figures << QString("ping %1 ms").arg(player.ping);
  }
  if (names.isEmpty()) return {};
  return "(" + names.join('/') + ")\n" + fromWindows1252(player.name) + ": " + figures.join(", ");
}

std::string playerCountText(const ServerReply& server) {
  char buffer[64];
  if (server.listed && server.maxPlayers <= 0)  // the entry gave no player limit
    std::snprintf(buffer, sizeof buffer, "%d / ? players", server.numPlayers);
  else
    std::snprintf(buffer, sizeof buffer, "%d / %d players", server.numPlayers, server.maxPlayers);
  return buffer;
}

QString timeOfDayText(DateTime value, const QLocale& locale) {
  constexpr long long MSecsPerDay = 86400000;
  long long msecs = std::llround(value * double(MSecsPerDay)) % MSecsPerDay;
  if (msecs < 0) msecs += MSecsPerDay;
  return locale.toString(QTime::fromMSecsSinceStartOfDay(int(msecs)),
                         timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

ShownList shownAlike(ShownList view) {
  // A watch history shows every state whatever the filter buttons say.
  if (view.watchAddress && !view.help) {
    view.showOpen = view.showClosed = view.showOutdated = true;
    view.filter = ListFilter();
  }
  return view;
}

bool ListInputs::drawsAlike(const ListInputs& other) const {
  return shown == other.shown && language == other.language && addons == other.addons &&
         options == other.options;
}

bool ListSnapshot::showsTheSameAs(const ListSnapshot& other) const {
  if (!inputs.drawsAlike(other.inputs) || height != other.height || states != other.states ||
      layout.size() != other.layout.size())
    return false;
  for (size_t i = 0; i < layout.size(); ++i)
    if (layout[i].server != other.layout[i].server || layout[i].top != other.layout[i].top)
      return false;
  return true;
}

bool ListSnapshot::takenWith(const ListInputs& other) const {
  return inputs.language == other.language && inputs.addons == other.addons &&
         inputs.options == other.options;
}

namespace {

constexpr double OutdatedAfter = 300.0 / SecondsPerDay;

bool sameInputs(const ListSnapshot& snapshot, const ListInputs& inputs) {
  return snapshot.inputs.shown == shownAlike(inputs.shown) && snapshot.takenWith(inputs);
}

// The references to the records of the shown list: all of them, or with
// `extend` those of a watch history that came after the snapshot's. Returns
// false when the history no longer continues what the snapshot holds (with
// `extend` false, never). The server list is copied under one hold of the
// lock (it is bounded, and replies replace its entries); a watch history
// may be long, so it is copied a slice per hold and the capture thread
// waits for one slice at most. Between holds it may grow at its end and
// drop records at its start; records are found by their sequence number.
bool takeRecords(ListSnapshot& snapshot, const ServerTable& table, bool extend,
                 std::vector<BandRecord>& records) {
  constexpr size_t Slice = 4096;
  const ShownList& view = snapshot.inputs.shown;
  records.clear();
  snapshot.lockHeldNs = 0;
  const uint64_t end = extend ? snapshot.sourceFirst + snapshot.sourceSize : 0;
  uint64_t next = end;  // the sequence number of the next record to take
  uint64_t firstTaken = next;
  for (bool first = true;; first = false) {
    const auto start = std::chrono::steady_clock::now();
    const auto guard = table.lock();
    const WatchHistory* history = view.watchAddress ? table.historyOf(*view.watchAddress) : nullptr;
    const std::span<const ServerRef> servers =
        view.watchAddress ? std::span<const ServerRef>() : std::span(table.servers());
    const size_t listSize = view.watchAddress ? (history ? history->size() : 0) : servers.size();
    const uint64_t dropped = history ? history->drops().replies : 0;
    // The snapshot's last record must still be there, where it was.
    if (first && end > 0 &&
        (dropped >= end || dropped + listSize < end ||
         history->entry(static_cast<size_t>(end - 1 - dropped)).get() != snapshot.sourceLast))
      return false;
    if (next < dropped) {
      // What was to be taken next was dropped meanwhile, and so was all
      // that came before it: what the snapshot or this call holds.
      if (end > 0) return false;
      records.clear();
      next = firstTaken = dropped;
    }
    const auto from = static_cast<size_t>(next - dropped);
    // Room for all of it, so that no copy moves the references already
    // taken while the lock is held.
    if (first) records.reserve(listSize - std::min(listSize, from));
    const size_t stop = view.watchAddress ? std::min(listSize, from + Slice) : listSize;
    if (view.watchAddress)
      for (size_t i = from; i < stop; ++i) records.emplace_back(history->entry(i));
    else
      records.insert(records.end(), servers.begin() + static_cast<std::ptrdiff_t>(from),
                     servers.begin() + static_cast<std::ptrdiff_t>(stop));
    next = dropped + stop;
    const bool done = stop == listSize;
    if (done) {
      if (end == 0) snapshot.sourceFirst = firstTaken;
      snapshot.sourceSize = static_cast<size_t>(next - snapshot.sourceFirst);
      snapshot.sourceDropped = dropped;
      snapshot.sourceLast =
          history && !history->empty() ? history->entry(history->size() - 1).get() : nullptr;
    }
    snapshot.lockHeldNs = std::max<long long>(snapshot.lockHeldNs,
                                              std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
    if (done) return true;
  }
}

// Classifies `records` and appends the bands of the shown ones.
void layOut(ListSnapshot& snapshot, std::vector<BandRecord>& records, DateTime now) {
  const ShownList& view = snapshot.inputs.shown;
  const bool watchView = view.watchAddress.has_value();
  // Reserved for a whole list at once; a few records more grow the vectors
  // the usual way (reserving just enough would move them every time).
  if (snapshot.layout.empty()) {
    snapshot.layout.reserve(records.size());
    snapshot.states.reserve(records.size());
  }
  int64_t total = snapshot.height;
  // A history's entries are read into one record in turn.
  ServerReply scratch(0.0);
  for (BandRecord& record : records) {
    const ServerReply* server = &record.readFigures(scratch);
    const ServerState state = stateOf(*server, snapshot.inputs.addons, now);
    const bool shown = watchView || (state == ServerState::Open && view.showOpen) ||
                       (state == ServerState::Closed && view.showClosed) ||
                       (state == ServerState::Outdated && view.showOutdated);
    // A record turns Outdated by time alone; so does whether it is shown.
    if (state != ServerState::Outdated)
      snapshot.nextStateChange =
          std::min(snapshot.nextStateChange, server->created + OutdatedAfter);
    if (!shown) continue;
    const int height = bandHeight(*server, snapshot.inputs.options);
    if (total + height > std::numeric_limits<int>::max()) break;
    // Only a band that is there can be young.
    if (watchView && state != ServerState::Outdated)
      snapshot.young.push_back(snapshot.layout.size());
    snapshot.layout.push_back({static_cast<int>(total), height, std::move(record)});
    snapshot.states.push_back(state);
    total += height;
  }
  snapshot.height = static_cast<int>(total);
}

// Whether a band may be of another height under `after` than under
// `before`: the options count only through a dedicated host's entry.
bool hidesHostDiffers(const DisplayOptions& before, const DisplayOptions& after) {
  return before.hideHostOnDedicated != after.hideHostOnDedicated;
}

// Lays the bands out again for the snapshot's options, which were `before`
// when they were laid out. Only the bands whose host entry is now shown or
// left out otherwise are measured again; the rest keep their height and
// just move. False when the bands would pass what an int can address: they
// must then be cut, which a snapshot taken anew does.
bool relayOut(ListSnapshot& snapshot, const DisplayOptions& before) {
  int64_t total = 0;
  ServerReply scratch(0.0);
  for (ListBand& band : snapshot.layout) {
    const DisplayOptions& after = snapshot.inputs.options;
    const ServerReply& server = band.server.readHead(scratch);
    if (hidesHost(server, before) != hidesHost(server, after))
      band.height = bandHeight(band.server.readFigures(scratch), after);
    band.top = static_cast<int>(total);
    total += band.height;
    if (total > std::numeric_limits<int>::max()) return false;
  }
  snapshot.height = static_cast<int>(total);
  return true;
}

// Takes off the first bands of a whole watch view whose records its
// history dropped, moving the others up; returns how many.
size_t dropBandsOfDropped(ListSnapshot& snapshot) {
  if (snapshot.sourceDropped <= snapshot.sourceFirst) return 0;
  const auto gone = static_cast<size_t>(snapshot.sourceDropped - snapshot.sourceFirst);
  ListLayout& layout = snapshot.layout;
  const int shift = gone < layout.size() ? layout[gone].top : snapshot.height;
  layout.erase(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(gone));
  snapshot.states.erase(snapshot.states.begin(),
                        snapshot.states.begin() + static_cast<std::ptrdiff_t>(gone));
  for (ListBand& band : layout) band.top -= shift;
  snapshot.height -= shift;
  size_t young = 0;
  for (const size_t band : snapshot.young)
    if (band >= gone) snapshot.young[young++] = band - gone;
  snapshot.young.resize(young);
  snapshot.sourceFirst += gone;
  snapshot.sourceSize -= gone;
  return gone;
}

// Classifies the young bands of a watch view again, at `now` with the
// snapshot's add-ons, and works out when the next of them turns Outdated;
// true when any state changed. Those that turn Outdated leave the young.
bool reclassifyYoung(ListSnapshot& snapshot, DateTime now) {
  bool changed = false;
  snapshot.nextStateChange = std::numeric_limits<DateTime>::infinity();
  size_t young = 0;
  ServerReply scratch(0.0);
  for (const size_t band : snapshot.young) {
    const ServerReply& server = snapshot.layout[band].server.readHead(scratch);
    const ServerState state = stateOf(server, snapshot.inputs.addons, now);
    changed |= state != snapshot.states[band];
    snapshot.states[band] = state;
    if (state == ServerState::Outdated) continue;
    snapshot.young[young++] = band;
    snapshot.nextStateChange = std::min(snapshot.nextStateChange, server.created + OutdatedAfter);
  }
  snapshot.young.resize(young);
  return changed;
}

}  // namespace

ListSnapshot snapshotList(const ServerTable& table, const ListInputs& inputs) {
  ListSnapshot snapshot;
  snapshot.inputs = inputs;
  snapshot.inputs.shown = shownAlike(inputs.shown);
  snapshot.nextStateChange = std::numeric_limits<DateTime>::infinity();
  if (inputs.shown.help) {
    snapshot.height = HelpHeight;
    return snapshot;
  }
  std::vector<BandRecord> records;
  takeRecords(snapshot, table, false, records);
  // Off the lock: the references are the snapshot's own. The server list
  // holds its records themselves, never a history's entries.
  if (!snapshot.inputs.shown.watchAddress && !(snapshot.inputs.shown.filter == ListFilter())) {
    std::vector<ServerRef> refs;
    refs.reserve(records.size());
    for (const BandRecord& record : records) refs.push_back(record.get());
    filterAndSort(refs, snapshot.inputs.shown.filter, inputs.language);
    records.assign(refs.begin(), refs.end());
  }
  layOut(snapshot, records, inputs.now);
  return snapshot;
}

bool refreshSnapshot(ListSnapshot& snapshot, const ServerTable& table, const ListInputs& inputs) {
  const bool sameAsBefore = sameInputs(snapshot, inputs);
  const ShownList& view = inputs.shown;
  // A watch history grows at its end and drops at its start, and its
  // records never change, so its snapshot is brought up to date in place
  // whatever else changed: the references already taken stay, and only
  // what the change touches is worked out again.
  if (view.watchAddress && !view.help && snapshot.inputs.shown == shownAlike(view)) {
    // Every record of a watch history has a band unless the bands were cut
    // at what an int can address; a cut list cannot be laid out again.
    const bool whole = snapshot.layout.size() == snapshot.sourceSize;
    const DisplayOptions before = snapshot.inputs.options;
    std::vector<BandRecord> added;
    if (takeRecords(snapshot, table, true, added) &&
        (whole || snapshot.sourceDropped <= snapshot.sourceFirst)) {
      const size_t gone = dropBandsOfDropped(snapshot);
      bool changed = !added.empty() || gone > 0 || !sameAsBefore;
      // The language and most options change only how a band is drawn.
      snapshot.inputs.language = inputs.language;
      snapshot.inputs.options = inputs.options;
      const bool heightsChange = hidesHostDiffers(before, inputs.options);
      if (!heightsChange || (whole && relayOut(snapshot, before))) {
        // States depend on the add-ons and on time, but an Outdated record
        // stays Outdated: only the young ones are classified again.
        if (!(snapshot.inputs.addons == inputs.addons) || inputs.now > snapshot.nextStateChange) {
          snapshot.inputs.addons = inputs.addons;
          changed |= reclassifyYoung(snapshot, inputs.now);
        }
        snapshot.inputs.now = inputs.now;
        layOut(snapshot, added, inputs.now);
        return changed;
      }
    }
  }
  ListSnapshot fresh = snapshotList(table, inputs);
  const bool changed = !sameAsBefore || !fresh.showsTheSameAs(snapshot);
  snapshot = std::move(fresh);
  return changed;
}

void drawListPart(QImage& picture, const ListSnapshot& snapshot, int top, QSize size,
                  qreal devicePixelRatio) {
  const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
  if (picture.size() != pixels || picture.format() != QImage::Format_RGB32)
    picture = QImage(pixels, QImage::Format_RGB32);
  if (picture.isNull()) return;
  picture.setDotsPerMeterX(PictureDotsPerMeter);
  picture.setDotsPerMeterY(PictureDotsPerMeter);
  // Painters on the picture then work in device-independent pixels and put
  // text down at the device's resolution; drawIcon scales to the ratio.
  picture.setDevicePixelRatio(devicePixelRatio);
  picture.fill(Qt::black);

  if (snapshot.inputs.shown.help) {
    QImage page;
    showHelp(page, devicePixelRatio);
    const QRect part = QRect(QPoint(0, top), size).intersected(QRect(0, 0, HelpWidth, HelpHeight));
    if (part.isEmpty()) return;
    QPainter painter(&picture);
    // The page's own device pixels, one for one.
    const QRectF source(part.left() * devicePixelRatio, part.top() * devicePixelRatio,
                        part.width() * devicePixelRatio, part.height() * devicePixelRatio);
    painter.drawImage(QRectF(0, part.top() - top, part.width(), part.height()), page, source);
    return;
  }

  // Text may reach a little past its cell (accents, descenders), so bands
  // just outside the part are drawn too, in the same order as on the whole
  // picture, which lets a later band cover an earlier one alike.
  constexpr int Overhang = 32;
  const int bottom = top + size.height();
  const ListLayout& layout = snapshot.layout;
  auto band =
      std::upper_bound(layout.begin(), layout.end(), top - Overhang,
                       [](int value, const ListBand& b) { return value < b.top + b.height; });
  if (band == layout.end() || band->top >= bottom + Overhang) return;

  ListCanvas canvas(picture);
  const QLocale locale = QLocale::system();
  const bool watchView = snapshot.inputs.shown.watchAddress.has_value();
  ServerReply scratch(0.0);
  for (; band != layout.end() && band->top < bottom + Overhang; ++band) {
    const ServerReply& server = band->server.read(scratch);
    const QString caption = watchView ? timeOfDayText(server.received, locale)
                                      : QString::fromLatin1(addressToText(server.address).c_str());
    const ServerState state = snapshot.states[static_cast<size_t>(band - layout.begin())];
    drawBand(canvas, server, band->top - top, state, caption, snapshot.inputs, -Overhang,
             size.height() + Overhang);
  }
}

ListLayout drawServerList(QImage& picture, const ServerTable& table, const ListInputs& inputs,
                          int width) {
  const ListSnapshot snapshot = snapshotList(table, inputs);
  if (inputs.shown.help) {
    showHelp(picture);
    return {};
  }
  drawListPart(picture, snapshot, 0, QSize(std::max(0, width), snapshot.height));
  return snapshot.layout;
}
