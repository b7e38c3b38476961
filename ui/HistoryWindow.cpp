#include "ui/HistoryWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "session/JsonKeys.h"
#include "session/ServerJson.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"
#include "view/ListDrawing.h"

namespace {

constexpr int Margin = 40;

bool writeFile(const QString& path, const std::string& content, QString& reason) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(content.data(), static_cast<qint64>(content.size())) !=
          static_cast<qint64>(content.size()) ||
      !file.flush()) {
    reason = HistoryWindow::tr("Could not write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

HistoryPlot::HistoryPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("historyPlot");
  setMouseTracking(true);
  setMinimumSize(320, 180);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
}

double HistoryPlot::timeOf(const ServerReply& record) const { return historyTime(record); }

void HistoryPlot::setHistory(std::vector<ServerRef> history) {
  m_history = std::move(history);
  m_maxPlayers = 1;
  m_first = m_last = 0;
  if (!m_history.empty()) {
    m_first = timeOf(*m_history.front());
    m_last = timeOf(*m_history.back());
  }
  for (const ServerRef& r : m_history) {
    m_maxPlayers = std::max({m_maxPlayers, r->numPlayers, r->maxPlayers});
    m_first = std::min(m_first, timeOf(*r));
    m_last = std::max(m_last, timeOf(*r));
  }
  update();
}

QRect HistoryPlot::plotArea() const {
  return rect().adjusted(Margin, Margin / 2, -Margin / 2, -Margin);
}

int HistoryPlot::xOf(double time) const {
  const QRect area = plotArea();
  if (m_last <= m_first) return area.left();
  return area.left() + static_cast<int>((time - m_first) / (m_last - m_first) * area.width());
}

int HistoryPlot::yOf(int players) const {
  const QRect area = plotArea();
  return area.bottom() -
         static_cast<int>(static_cast<double>(players) / m_maxPlayers * area.height());
}

int HistoryPlot::replyAt(QPoint point) const {
  int found = -1;
  for (size_t i = 0; i < m_history.size(); ++i)
    if (xOf(timeOf(*m_history[i])) <= point.x()) found = static_cast<int>(i);
  return found < 0 && !m_history.empty() ? 0 : found;
}

QString HistoryPlot::momentText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_history.size())) return {};
  const ServerReply& r = *m_history[index];
  QString text = timeOfDayText(timeOf(r), QLocale()) +
                 QString(": %1 of %2 players").arg(r.numPlayers).arg(r.maxPlayers);
  if (!r.mapName.empty()) text += "\n" + fromWindows1252(r.mapName);
  for (const auto& slot : r.players) {
    if (!slot || slot->name.empty()) continue;
    text += QString("\n%1  %2/%3/%4")
                .arg(fromWindows1252(slot->name))
                .arg(slot->frags)
                .arg(slot->deaths)
                .arg(slot->ping);
  }
  return text;
}

void HistoryPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect area = plotArea();
  painter.setPen(QColor(90, 90, 90));
  painter.drawRect(area);
  painter.setPen(QColor(192, 192, 192));
  const QFontMetrics metrics(font());
  // Player counts up the side, a few times of day along the bottom.
  const int step = std::max(1, m_maxPlayers / 4);
  for (int players = 0; players <= m_maxPlayers; players += step) {
    const int y = yOf(players);
    painter.drawText(QRect(0, y - 10, Margin - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(players));
    painter.setPen(QColor(50, 50, 50));
    painter.drawLine(area.left() + 1, y, area.right() - 1, y);
    painter.setPen(QColor(192, 192, 192));
  }
  if (m_history.empty()) {
    painter.drawText(area, Qt::AlignCenter, tr("No replies kept yet"));
    return;
  }
  const int ticks = std::clamp(area.width() / 120, 1, 6);
  for (int t = 0; t <= ticks; ++t) {
    const double time = m_first + (m_last - m_first) * t / ticks;
    const QString label = timeOfDayText(time, QLocale());
    const int x = xOf(time);
    const int w = metrics.horizontalAdvance(label);
    painter.drawText(std::clamp(x - w / 2, 0, width() - w), area.bottom() + metrics.height() + 4,
                     label);
  }
  // The count holds from one reply to the next.
  QPainterPath line;
  line.moveTo(xOf(timeOf(*m_history.front())), yOf(m_history.front()->numPlayers));
  for (size_t i = 1; i < m_history.size(); ++i) {
    const int x = xOf(timeOf(*m_history[i]));
    line.lineTo(x, yOf(m_history[i - 1]->numPlayers));
    line.lineTo(x, yOf(m_history[i]->numPlayers));
  }
  painter.setPen(QPen(QColor(255, 255, 0), 2));
  painter.drawPath(line);
  painter.setBrush(QColor(128, 255, 128));
  painter.setPen(Qt::NoPen);
  for (const ServerRef& r : m_history)
    painter.drawEllipse(QPoint(xOf(timeOf(*r)), yOf(r->numPlayers)), 3, 3);
}

void HistoryPlot::mouseMoveEvent(QMouseEvent* event) {
  const QString text = momentText(replyAt(event->position().toPoint()));
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

HistoryWindow::HistoryWindow(ServerKey server, QWidget* parent)
    : QWidget(parent, Qt::Window), m_address(server) {
  setObjectName("historyWindow");
  auto* layout = new QVBoxLayout(this);
  m_summary = new QLabel(this);
  m_summary->setObjectName("historySummary");
  // A long line (what was dropped) wraps rather than widens the window.
  m_summary->setWordWrap(true);
  layout->addWidget(m_summary);
  m_plot = new HistoryPlot(this);
  layout->addWidget(m_plot, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* csv = m_saveCsvButton = new QPushButton(this);
  csv->setObjectName("saveCsvButton");
  auto* json = m_saveJsonButton = new QPushButton(this);
  json->setObjectName("saveJsonButton");
  retranslate();
  buttons->addWidget(csv);
  buttons->addWidget(json);
  layout->addLayout(buttons);
  connect(csv, &QPushButton::clicked, this, [this] { saveAs(false); });
  connect(json, &QPushButton::clicked, this, [this] { saveAs(true); });
  resize(700, 380);
}

void HistoryWindow::setHistory(std::vector<ServerRef> history, const AddonFlags& addons,
                               const HistoryDrops& drops) {
  m_history = std::move(history);
  m_drops = drops;
  m_addons = addons;
  m_summary->setText(summary());
  m_plot->setHistory(m_history);
}

QString HistoryWindow::summary() const {
  QString summary = tr("%n replies kept", nullptr, static_cast<int>(m_history.size()));
  if (m_drops.replies > 0)
    summary += tr("; %n older replies were dropped, the last of them from %1, to keep the "
                  "history within its share of memory",
                  nullptr, static_cast<int>(m_drops.replies))
                   .arg(timeOfDayText(m_drops.last, QLocale()));
  if (!m_history.empty() && !m_history.back()->hostName.empty())
    summary = fromWindows1252(m_history.back()->hostName) + " - " + summary;
  return summary;
}

bool HistoryWindow::saveCsv(const QString& path, QString& reason) const {
  return writeFile(path, historyToCsv(m_history, m_drops), reason);
}

bool HistoryWindow::saveJson(const QString& path, QString& reason) const {
  std::string json = "{";
  json_key::appendKey(json, json_key::HistoryAddress);
  json += '"' + addressToText(m_address.address) + "\",";
  json_key::appendKey(json, json_key::QueryPort);
  json += std::to_string(m_address.port) + ',';
  json_key::appendKey(json, json_key::HistoryReplies);
  json += historyToJson(m_history, m_addons);
  if (m_drops.replies > 0) {
    json += ',';
    json_key::appendKey(json, json_key::HistoryDropped);
    appendDrops(json, m_drops);
  }
  json += "}\n";
  return writeFile(path, json, reason);
}

QString HistoryWindow::suggestedPath(bool json) const {
  // A server on another query port than 8911 has it in the name.
  std::string server = addressToText(m_address.address);
  if (m_address.port != ReplyPort) server += '-' + std::to_string(m_address.port);
  const QString name =
      QString("vantorel-%1.%2").arg(QString::fromStdString(server), json ? "json" : "csv");
  // Not the working folder, which for a program started from a menu is
  // anywhere.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(name);
}

void HistoryWindow::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HistoryWindow::retranslate() {
  setWindowTitle(tr("History of %1").arg(QString::fromStdString(serverKeyToText(m_address))));
  m_saveCsvButton->setText(tr("Save as CSV..."));
  m_saveJsonButton->setText(tr("Save as JSON..."));
}

void HistoryWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  retranslate();
  m_summary->setText(summary());
}

void HistoryWindow::saveAs(bool json) {
  const QString path = QFileDialog::getSaveFileName(
      this, json ? tr("Save as JSON") : tr("Save as CSV"), suggestedPath(json),
      json ? tr("JSON files (*.json)") : tr("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  QString reason;
  if (!(json ? saveJson(path, reason) : saveCsv(path, reason))) m_summary->setText(reason);
}
