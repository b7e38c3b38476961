#pragma once
// A watched server's history, readable: its player count over time as a
// plot, the players of a moment on hover, and the kept replies saved as CSV
// or JSON.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "servers/Records.h"
#include "servers/ServerState.h"
#include "servers/WatchHistory.h"

class QLabel;
class QPushButton;

// The plot: one step line of the player count, time running to the right.
class HistoryPlot : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryPlot(QWidget* parent = nullptr);
  void setHistory(std::vector<ServerRef> history);
  // The reply shown at a point of the plot: the last one at or before it.
  int replyAt(QPoint point) const;
  // The text shown on hover for reply `index`: its time, map and players.
  QString momentText(int index) const;
  QSize sizeHint() const override { return {640, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QRect plotArea() const;
  double timeOf(const ServerReply& record) const;
  int xOf(double time) const;
  int yOf(int players) const;

  std::vector<ServerRef> m_history;
  double m_first = 0, m_last = 0;
  int m_maxPlayers = 1;
};

class HistoryWindow : public QWidget {
  Q_OBJECT
 public:
  HistoryWindow(ServerKey server, QWidget* parent = nullptr);

  // The replies kept for the server so far (records never change once
  // published, so the window keeps its own list of them), and what the
  // history dropped to stay within its bound.
  void setHistory(std::vector<ServerRef> history, const AddonFlags& addons,
                  const HistoryDrops& drops = {});
  ServerKey address() const { return m_address; }
  const std::vector<ServerRef>& history() const { return m_history; }
  const HistoryDrops& drops() const { return m_drops; }
  QString summary() const;
  HistoryPlot* plot() const { return m_plot; }

  // What "Save as CSV..." and "Save as JSON..." write; false with a reason
  // when the file could not be written.
  bool saveCsv(const QString& path, QString& reason) const;
  bool saveJson(const QString& path, QString& reason) const;
  // Where the save dialog starts: the file's name in the documents folder
  // (the home folder when there is none).
  QString suggestedPath(bool json) const;

 protected:
  // Escape closes the window, as it does a dialog.
  void keyPressEvent(QKeyEvent* event) override;
  // Another language: the title, buttons and summary in it.
  void changeEvent(QEvent* event) override;

 private:
  void saveAs(bool json);
  void retranslate();

  ServerKey m_address;
  std::vector<ServerRef> m_history;
  HistoryDrops m_drops;
  AddonFlags m_addons;
  HistoryPlot* m_plot;
  QLabel* m_summary;
  QPushButton* m_saveCsvButton;
  QPushButton* m_saveJsonButton;
};
