#include "view/ListDrawing.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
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

std::string format(const char* format, int32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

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

void drawBand(ListCanvas& canvas, const ServerReply& server, int y, ServerState state,
              const QString& caption, int language, const AddonFlags& addons,
              const DisplayOptions& options) {
  QImage& picture = canvas.picture();

  drawIcon(picture, 16, y, logoIcon(state, server.IsGMMMap));
  const ServerReasons reasons = reasonsOf(server, addons);
  const int labels = language * 4 + 6;
  if (reasons.full) drawIcon(picture, 16, y, labels + 0);
  if (reasons.addonMissing) drawIcon(picture, 16, y + 8, labels + 1);
  if (reasons.oldVersion) drawIcon(picture, 16, y + 16, labels + 2);
  if (reasons.closed) drawIcon(picture, 16, y + 24, labels + 3);

  canvas.setFontSize(8);
  canvas.setColor(CaptionColor);
  canvas.textOut(48 - canvas.textWidth(caption) / 2, y + 32, caption);
  if (server.HostPort != 0 && server.HostPort != 19711)
    canvas.textOut(16, y + 60, format("%d", server.HostPort));

  canvas.setColor(PlayerCountColor);
  const std::string count = playerCountText(server);
  canvas.textOut(48 - canvas.textWidth(count) / 2, y + 46, count);

  // Codes come from the classification (0 to 8); anything else reads as unknown.
  const int code = server.GameTypeCode >= 0 && server.GameTypeCode <= 8 ? server.GameTypeCode : 8;
  drawIcon(picture, 96, y + 32, 34 + GameTypeIcons[code].first);
  drawIcon(picture, 128, y + 32, 34 + GameTypeIcons[code].second);

  int x = 168;
  switch (server.MapKind) {
    case 1:
      drawIcon(picture, 176, y + 32, 30);
      drawIcon(picture, 192, y + 32, 30);
      x = 216;
      break;
    case 2:
      drawIcon(picture, 176, y + 32, 31);
      drawIcon(picture, 192, y + 32, 31);
      x = 216;
      break;
    case 3:
      drawIcon(picture, 168, y + 32, 30);
      drawIcon(picture, 184, y + 32, 31);
      drawIcon(picture, 200, y + 32, 32);
      x = 216;
      break;
    default:
      break;
  }
  if (server.MapNumber >= 1 && server.MapNumber <= 6)
    drawIcon(picture, x, y + 32, 41 + server.MapNumber);

  const std::string title = serverTitle(server, language);
  canvas.setFontSize(16);
  canvas.setColor(TitleColor);
  canvas.textOut(84, y, title);
  const int titleWidth = canvas.textWidth(title);
  canvas.setFontSize(8);
  canvas.textOut(88 + titleWidth, y + 4, settingsText(server));

  const bool hideHost = hidesHost(server, options);
  const std::array<int, 5> counts = teamCounts(server, hideHost);
  std::array<int, 5> columnX{};
  int column = ColumnLeft;
  for (int b = 0; b < 5; ++b)
    if (counts[b] > 0) {
      columnX[b] = column;
      column += ColumnWidth;
    }

  std::array<int, 5> rows{};
  const int markers = server.MapKind == 3 ? 53 : 48;
  canvas.setColor(PlayerColor);
  for (size_t i = hideHost ? 1 : 0; i < server.Players.size(); ++i) {
    const PlayerSlot* player = server.Players[i].get();
    if (!player) continue;
    const int b = teamBucket(player->TeamNo);
    const int rowTop = y + 32 + RowHeight * rows[b];
    drawIcon(picture, columnX[b], rowTop + 4, markers + b);
    canvas.textOut(columnX[b] + 10, rowTop, playerPrefix(i, *player, options) + player->Name);
    ++rows[b];
  }
}

}  // namespace

int teamBucket(int32_t teamNo) { return teamNo >= 1 && teamNo <= 4 ? teamNo : 0; }

bool hidesHost(const ServerReply& server, const DisplayOptions& options) {
  return server.Dedicated && options.hideHostOnDedicated;
}

std::array<int, 5> teamCounts(const ServerReply& server, bool hideHost) {
  std::array<int, 5> counts{};
  for (size_t i = hideHost ? 1 : 0; i < server.Players.size(); ++i)
    if (server.Players[i]) ++counts[teamBucket(server.Players[i]->TeamNo)];
  return counts;
}

int bandHeight(const ServerReply& server, const DisplayOptions& options) {
  const std::array<int, 5> counts = teamCounts(server, hidesHost(server, options));
  const int rows = *std::max_element(counts.begin(), counts.end());
  return 32 + std::max(48, RowHeight * rows);
}

std::string serverTitle(const ServerReply& server, int language) {
  if (server.MapNumber != 0) return server.HostName;
  std::string map = lookupText("WN", server.MapName, language);
  if (startsWithWNAnyCase(map)) map.erase(0, 2);
  return server.HostName + " (" + map + ")";
}

std::string settingsText(const ServerReply& server) {
  std::string text;
  if (server.TimeLimit != 0) text += format("timelimit=%d ", server.TimeLimit);
  if (server.FragLimit != 0) text += format("fraglimit=%d ", server.FragLimit);
  if (server.TeamFragLimit != 0) text += format("teamfraglimit=%d ", server.TeamFragLimit);
  if (server.FirstBaseComplete != 0) text += "firstbasecomplete ";
  if (server.Dedicated) text += "dedicated ";
  // The mark of a server shown from the community list: it has not answered.
  if (server.Listed) text += "from the list ";
  // How long our own query took to be answered; a captured reply has none.
  if (server.RoundTrip >= 0) text += format("rtt %d ms ", server.RoundTrip);
  if (text.empty()) return text;
  text.pop_back();
  return "(" + text + ")";
}

std::string playerPrefix(size_t index, const PlayerSlot& player, const DisplayOptions& options) {
  std::string text;
  if (options.showIndex) text += format("/%d", static_cast<int32_t>(index));
  if (options.showFrags) text += format("/%d", player.Frags);
  if (options.showDeaths) text += format("/%d", player.Deaths);
  if (options.showPing) text += format("/%d", player.Ping);
  if (text.empty()) return text;
  return "(" + text.substr(1) + ") ";
}

std::string playerCountText(const ServerReply& server) {
  char buffer[64];
  if (server.Listed)  // the list gives no player limit
    std::snprintf(buffer, sizeof buffer, "%d / ? players", server.NumPlayers);
  else
    std::snprintf(buffer, sizeof buffer, "%d / %d players", server.NumPlayers, server.MaxPlayers);
  return buffer;
}

QString timeOfDayText(DateTime value, const QLocale& locale) {
  constexpr long long MSecsPerDay = 86400000;
  long long msecs = std::llround(value * double(MSecsPerDay)) % MSecsPerDay;
  if (msecs < 0) msecs += MSecsPerDay;
  return locale.toString(QTime::fromMSecsSinceStartOfDay(int(msecs)),
                         timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

ListLayout drawServerList(QImage& picture, const ServerTable& table, const ShownList& view,
                          int language, const AddonFlags& addons, const DisplayOptions& options,
                          int windowOuterWidth, DateTime now) {
  if (view.help) {
    showHelp(picture);
    return {};
  }

  const auto guard = table.lock();
  static const std::vector<ServerRef> NoServers;
  const bool watchView = view.watchAddress.has_value();
  const std::vector<ServerRef>* history = watchView ? table.historyOf(*view.watchAddress) : nullptr;
  const std::vector<ServerRef>& list = !watchView ? table.servers()
                                       : history  ? *history
                                                  : NoServers;

  ListLayout layout;
  std::vector<ServerState> states;
  int total = 0;
  for (const ServerRef& server : list) {
    const ServerState state = stateOf(*server, addons, now);
    const bool shown = watchView || (state == ServerState::Open && view.showOpen) ||
                       (state == ServerState::Closed && view.showClosed) ||
                       (state == ServerState::Outdated && view.showOutdated);
    if (!shown) continue;
    const int height = bandHeight(*server, options);
    layout.push_back({total, height, server});
    states.push_back(state);
    total += height;
  }

  const int width = std::max(0, windowOuterWidth - 30);
  if (picture.width() != width || picture.height() != total ||
      picture.format() != QImage::Format_RGB32)
    picture = QImage(width, total, QImage::Format_RGB32);
  if (!picture.isNull()) {
    picture.setDotsPerMeterX(PictureDotsPerMeter);
    picture.setDotsPerMeterY(PictureDotsPerMeter);
    picture.fill(Qt::black);
  }

  ListCanvas canvas(picture);
  const QLocale locale = QLocale::system();
  for (size_t i = 0; i < layout.size(); ++i) {
    const ServerReply& server = *layout[i].server;
    const QString caption = watchView ? timeOfDayText(server.Received, locale)
                                      : QString::fromLatin1(addressToText(server.Address).c_str());
    drawBand(canvas, server, layout[i].top, states[i], caption, language, addons, options);
  }
  return layout;
}
