// Drawing the list picture: each band from its snapshot, the whole list or
// only the part on screen.
#include "view/ListDrawing.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "servers/ServerTable.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "view/BandGrid.h"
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
    canvas.drawText(
        columnX[b] + 10, rowTop,
        fitted(canvas,
               (marked ? "\xBB " : "") + playerPrefix(i, *player, inputs.options) + player->name,
               PlayerLineWidth));
  }
}

// The band of a server asked that did not answer: where it is, the name it
// was asked by, and when it was last asked, all in grey.
void drawSilentBand(ListCanvas& canvas, const ServerReply& server, int y, const QLocale& locale) {
  canvas.setColor(SilentColor);
  canvas.setFontSize(8);
  const QString caption = QString::fromLatin1(addressToText(server.address).c_str());
  canvas.drawText(48 - canvas.textWidth(caption) / 2, y + 32, caption);
  canvas.setFontSize(16);
  canvas.drawText(84, y, server.hostName);
  canvas.setFontSize(8);
  canvas.drawText(88, y + 32,
                  QCoreApplication::translate("ListDrawing", "Did not answer; last asked at %1.")
                      .arg(timeOfDayText(server.created, locale)));
}

}  // namespace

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
    const auto row = static_cast<size_t>(band - layout.begin());
    if (snapshot.isSilent(row)) {
      drawSilentBand(canvas, server, band->top - top, locale);
      continue;
    }
    const QString caption = watchView ? timeOfDayText(server.received, locale)
                                      : QString::fromLatin1(addressToText(server.address).c_str());
    const ServerState state = snapshot.states[row];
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
