// The texts and measures of one server's band: its title, settings, player
// lines and height, which the drawing and the window's tooltips share.
#include <QCoreApplication>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "view/BandGrid.h"
#include "view/ListDrawing.h"

namespace {

bool startsWithWNAnyCase(const std::string& text) {
  return text.size() >= 2 && (text[0] == 'W' || text[0] == 'w') &&
         (text[1] == 'N' || text[1] == 'n');
}

// Qt's long formats carry a time zone, which the time of day never shows;
// with it go the brackets that some hold it in (Spanish "H:mm:ss (t)").
QString timeFormatWithoutZone(const QString& format) {
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    result += c;
  }
  result = result.remove(QStringLiteral("()")).simplified();
  if (!result.contains(u'h') && !result.contains(u'H')) return QStringLiteral("hh:mm:ss");
  return result;
}

// The band's texts, translated in their own context.
struct Texts {
  Q_DECLARE_TR_FUNCTIONS(BandTexts)
};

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
  // English picks its form by n == 1; the translations by their own rules.
  QStringList names, figures;
  if (options.showIndex) {
    names << Texts::tr("slot");
    figures << Texts::tr("slot %1").arg(index);
  }
  if (options.showFrags) {
    names << Texts::tr("frags");
    figures << (player.frags == 1 ? Texts::tr("%n frag", nullptr, player.frags)
                                  : Texts::tr("%n frags", nullptr, player.frags));
  }
  if (options.showDeaths) {
    names << Texts::tr("deaths");
    figures << (player.deaths == 1 ? Texts::tr("%n death", nullptr, player.deaths)
                                   : Texts::tr("%n deaths", nullptr, player.deaths));
  }
  if (options.showPing) {
    names << Texts::tr("ping");
    figures << Texts::tr("ping %1 ms").arg(player.ping);
  }
  if (names.isEmpty()) return {};
  return "(" + names.join('/') + ")\n" + fromWindows1252(player.name) + ": " + figures.join(", ");
}

std::string playerCountText(const ServerReply& server) {
  if (server.listed && server.maxPlayers <= 0)  // the entry gave no player limit
    return toWindows1252(
        QCoreApplication::translate("BandTexts", "%1 / ? players").arg(server.numPlayers));
  return toWindows1252(QCoreApplication::translate("BandTexts", "%1 / %2 players")
                           .arg(server.numPlayers)
                           .arg(server.maxPlayers));
}

QString timeOfDayText(DateTime value, const QLocale& locale) {
  constexpr long long MSecsPerDay = 86400000;
  long long msecs = std::llround(value * double(MSecsPerDay)) % MSecsPerDay;
  if (msecs < 0) msecs += MSecsPerDay;
  return locale.toString(QTime::fromMSecsSinceStartOfDay(int(msecs)),
                         timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}
