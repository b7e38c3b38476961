// Asking the servers from the window: the querier beside the capture, the
// server list dialog, and F5 for a round now.
#include <QKeySequence>
#include <QShortcut>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "master/MasterList.h"
#include "session/CommunityList.h"
#include "ui/MainWindow.h"
#include "ui/ServerListDialog.h"

void MainWindow::startQuerying() {
  // A replay (and the demo) shows what was recorded, nothing asked now.
  if (m_querying || !m_options.captureFile.empty()) return;
  if (targetsToAsk().empty() && !m_options.lan) return;
  QueryOptions options;
  // The user's own first; the list's fill what capacity is left.
  options.Targets = m_options.queryTargets;
  options.Listed = m_listedTargets;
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
  // Servers to ask that come after the start (from the Servers dialog or the
  // community list) while nothing is captured: the title says so, as it does
  // for a start that could only ask.
  if (m_startedUp && m_capture && !m_capture->isActive() &&
      !(m_resumeTimer && m_resumeTimer->isActive()))
    sayOnlyAsking();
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
  // The dialog edits what the file holds, not what this run asks: the
  // --query servers stay out of it, and a default list that a run with
  // --query did not read keeps its servers. A missing file is an empty list.
  std::vector<QueryTarget> kept;
  std::vector<std::string> warnings;
  std::string problem;
  std::error_code missing;
  if (std::filesystem::exists(path, missing)) loadServerList(path, kept, warnings, problem);
  ServerListDialog dialog(path, kept,
                          [this](const std::vector<QueryTarget>& targets) {
                            // From now on: the --query servers and the list's.
                            m_options.queryTargets =
                                joinTargets(m_options.commandLineTargets, targets);
                            if (m_querying) {
                              m_querying->setTargets(m_options.queryTargets, m_listedTargets);
                              m_querying->refresh();
                            } else {
                              startQuerying();
                            }
                          },
                          this);
  // A list that could not be read says why before it is written anew.
  if (!problem.empty()) dialog.problemLabel->setText(QString::fromStdString(problem));
  dialog.exec();
}

std::vector<QueryTarget> MainWindow::targetsToAsk() const {
  return joinTargets(m_options.queryTargets, m_listedTargets);
}

void MainWindow::setAskCommunityList(bool ask) {
  if (!ask) {
    // Its servers are asked no more either; those shown stay and age. The
    // empty list's line stops saying why it could not be read.
    m_communityList.reset();
    m_listedTargets.clear();
    m_communityListProblem.clear();
    requestRedraw();
    if (m_querying) m_querying->setTargets(m_options.queryTargets, m_listedTargets);
    return;
  }
  if (m_communityList || !m_options.captureFile.empty()) return;
  // --master's address for this run, else the one kept, else the usual one.
  std::string address = m_options.masterUrl;
  if (address.empty()) address = m_settings.communityListUrl;
  if (address.empty()) address = DefaultMasterUrl;
  const QUrl url(QString::fromStdString(address));
  m_communityList = std::make_unique<CommunityList>(m_serverTable, url);
  connect(m_communityList.get(), &CommunityList::listRead, this, [this] { takeCommunityList(); });
  // One line, never a box: the servers already shown stay.
  connect(m_communityList.get(), &CommunityList::problem, this, [this](const QString& line) {
    m_communityListProblem = line;
    std::cerr << "vantorel: " << line.toStdString() << '\n';
    emit communityListFailed(line);
  });
  m_communityList->start(std::chrono::seconds(m_options.intervalSeconds));
}

void MainWindow::takeCommunityList() {
  m_communityListProblem.clear();
  requestRedraw();
  std::vector<QueryTarget> listed = m_communityList->targets();
  if (listed == m_listedTargets && m_querying) return;
  m_listedTargets = std::move(listed);
  // A list that names new servers has them asked now, not at the next round.
  if (m_querying) {
    m_querying->setTargets(m_options.queryTargets, m_listedTargets);
    m_querying->refresh();
  } else {
    startQuerying();
  }
}
