// Asking the servers from the window: the querier beside the capture, the
// server list dialog, and F5 for a round now.
#include <QKeySequence>
#include <QShortcut>
#include <iostream>

#include "ui/MainWindow.h"
#include "ui/ServerListDialog.h"

void MainWindow::startQuerying() {
  // A replay (and the demo) shows what was recorded, nothing asked now.
  if (m_querying || !m_options.captureFile.empty()) return;
  if (m_options.queryTargets.empty() && !m_options.lan) return;
  QueryOptions options;
  options.Targets = m_options.queryTargets;
  options.Lan = m_options.lan;
  options.Interval = std::chrono::seconds(m_options.intervalSeconds);
  // The querier's lines go where the capture's reasons go: standard error.
  auto session = std::make_unique<QuerySession>(
      m_serverTable, std::move(options),
      [](const std::string& line) { std::cerr << "vantorel: " << line << '\n'; });
  std::string error;
  if (!session->start(error)) {
    std::cerr << "vantorel: " << error << '\n';
    return;
  }
  m_querying = std::move(session);
  if (!findChild<QShortcut*>("refreshShortcut")) {
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setObjectName("refreshShortcut");
    connect(refresh, &QShortcut::activated, this, [this] {
      if (m_querying) m_querying->refresh();
    });
  }
}

void MainWindow::editServerList() {
  const std::string path =
      m_options.serverListPath.empty() ? defaultServerListPath() : m_options.serverListPath;
  ServerListDialog dialog(path, m_options.queryTargets,
                          [this](const std::vector<QueryTarget>& targets) {
                            m_options.queryTargets = targets;
                            if (m_querying) {
                              m_querying->setTargets(targets);
                              m_querying->refresh();
                            } else {
                              startQuerying();
                            }
                          },
                          this);
  dialog.exec();
}
