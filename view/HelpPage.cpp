#include "view/HelpPage.h"

#include <algorithm>
#include <cstring>

#include "view/Canvas.h"
#include "view/Icons.h"
#include "view/Translated.h"

void drawLegendEntry(ListCanvas& canvas, int x, int y, int index, const std::string& caption) {
  drawIcon(canvas.picture(), {x, y}, index);
  const IconRect& icon = IconTable[index];
  const int lines = 1 + static_cast<int>(std::count(caption.begin(), caption.end(), '\n'));
  const int h = canvas.textHeight();
  int lineY = y + icon.height / 2 - (h * lines) / 2;
  const int textX = x + icon.width + 2;
  std::string rest = caption;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    canvas.drawText(textX, lineY, std::string_view(rest).substr(0, end));
    rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
    lineY += h;
  }
}

void showHelp(QImage& picture, qreal devicePixelRatio) {
  const QSize pixels = (QSizeF(HelpWidth, HelpHeight) * devicePixelRatio).toSize();
  if (picture.size() != pixels || picture.format() != QImage::Format_RGB32)
    picture = QImage(pixels, QImage::Format_RGB32);
  picture.setDotsPerMeterX(PictureDotsPerMeter);
  picture.setDotsPerMeterY(PictureDotsPerMeter);
  picture.setDevicePixelRatio(devicePixelRatio);
  picture.fill(Qt::black);

  ListCanvas canvas(picture);
  canvas.setFontHeight(16);
  canvas.setColor(HelpColor);

  canvas.drawText(10, 10, translated("HelpPage", "Right-click games to join or watch them."));
  canvas.drawText(10, 28, translated("HelpPage", PlayerFiguresHelp));
  drawLegendEntry(canvas, 10, 50, 0, translated("HelpPage", "A joinable Giants server"));
  drawLegendEntry(canvas, 10, 90, 1,
                  translated("HelpPage", "A server you can't join (reason is shown)"));
  drawLegendEntry(
      canvas, 10, 130, 2,
      translated("HelpPage",
                 "A joinable Giants server playing a GMM map\n(if you've got GMM installed - if "
                 "not that server is shown under not joinable)"));
  drawLegendEntry(
      canvas, 10, 170, 3,
      translated("HelpPage",
                 "An outdated server - most likely it's dead and not joinable any more"));
  drawIcon(picture, {10, 210}, 30);
  drawIcon(picture, {30, 210}, 31);
  drawLegendEntry(canvas, 50, 210, 32,
                  translated("HelpPage", "Each face stands for a team of that race"));
  drawLegendEntry(
      canvas, 10, 250, 45,
      translated("HelpPage", "Big blue text stands for original PMS maps (here: Lost World)"));
  drawLegendEntry(canvas, 10, 290, 34, translated("HelpPage", "Capture the Smartie"));
  drawLegendEntry(canvas, 10, 330, 35, translated("HelpPage", "Base build"));
  drawLegendEntry(canvas, 10, 370, 37, translated("HelpPage", "Full base"));
  drawLegendEntry(canvas, 10, 410, 38,
                  translated("HelpPage", "Party house only (opposite of Full Base)"));
  drawLegendEntry(canvas, 10, 450, 39, translated("HelpPage", "Defend the base"));
  drawLegendEntry(canvas, 10, 490, 36, translated("HelpPage", "Unknown game type"));
  canvas.drawText(10, 530, translated("HelpPage", "The following add-ons are known to this tool:"));
  canvas.drawText(
      10, 550,
      translated("HelpPage",
                 "GMM (Giants Mod Manager): required for usermade maps but not for those in the "
                 "following 2 map packs"));
  canvas.drawText(
      10, 570,
      translated("HelpPage",
                 "PMS map pack 1: contains the \"Mecc vs. Mecc VI\" map by the authors of Giants"));
  canvas.drawText(
      10, 590,
      translated("HelpPage", "Unofficial map pack 1: contains 24 maps made by various authors"));
}
