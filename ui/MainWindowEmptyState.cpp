// The main window's empty state: its widget, when it shows and what it says.
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <iostream>

#include "capture/CaptureHelper.h"
#include "text/Windows1252.h"
#include "ui/EmptyState.h"
#include "ui/MainWindow.h"
#include "ui/NoticeBar.h"
#include "ui/ServerListView.h"

void MainWindow::createEmptyState() {
  m_emptyState = new EmptyState(this);
  m_emptyState->hide();
  // Between the panel (and the filter bar) and the list, while it has
  // anything to say.
  m_noticeBar = new NoticeBar(this);
  static_cast<QBoxLayout*>(layout())->insertWidget(1, m_noticeBar);
  // The servers that did not answer in a round, told when it ends; none, and
  // the notice goes.
  connect(&m_monitor, &Monitor::roundEnded, this, [this] {
    const QString silent = m_silentThisRound.join(QStringLiteral("; "));
    m_silentThisRound.clear();
    if (m_noticeBar->setNotice(NoticeBar::Kind::Silent, silent)) updateNotices();
  });
  connect(m_emptyState, &EmptyState::askCommunityListClicked, this, [this] {
    // As the options dialog's tick would: kept for the next start too.
    m_settings.askCommunityList = true;
    settingsChanged();
    emit askCommunityListChanged(true);
  });
  connect(m_emptyState, &EmptyState::addServerClicked, this,
          [this] { guarded([this] { editServerList(); }); });
  connect(m_emptyState, &EmptyState::allowCaptureClicked, this, [this] {
    m_platform.messageBox(captureRightsAdvice(m_monitor.capture().helperPath()),
                          toWindows1252(EmptyState::tr("How to allow capture")),
                          MessageButtons::Ok);
  });
}

void MainWindow::placeEmptyState(int listTop) {
  // Below the counts line when that shows, else at the list's top.
  const int top = m_countsLine->isHidden() ? listTop + 8 : m_countsLine->geometry().bottom() + 1;
  const int w = std::max(0, width() - 16);
  const int h = m_emptyState->hasHeightForWidth() ? m_emptyState->heightForWidth(w)
                                                  : m_emptyState->sizeHint().height();
  m_emptyState->setGeometry(8, top, w, h);
}

void MainWindow::updateEmptyState() {
  updateNotices();
  const ShownList shown = shownList();
  const bool early = std::chrono::steady_clock::now() - m_startedAt < m_nothingSeenDelay;
  const bool empty =
      !m_closing && !shown.help && !shown.watchAddress && m_listView->snapshot().states.empty();
  if (!empty || early) {
    if (!m_emptyState->isHidden()) m_emptyState->hide();
    return;
  }
  const CaptureComponent& capture = m_monitor.capture();
  CaptureTried tried;
  tried.file = !m_options.captureFile.empty();
  tried.adapter = chosenAdapter();
  tried.running = capture.isActive();
  tried.reason = capture.lastDriverError();
  std::vector<std::string> asked;
  if (querying())
    for (const QueryTarget& target : targetsToAsk()) asked.push_back(queryTargetText(target));
  const HiddenServers hidden = m_serverTable.counts().servers > 0
                                   ? hiddenServers(m_serverTable, listInputs(currentDateTime()))
                                   : HiddenServers();
  m_emptyState->setText(
      emptyListText(tried, asked, askingCommunityList(), hidden, !communityListProblem().isEmpty()),
      askingCommunityList() || tried.file);
  placeEmptyState(m_listView->y());
  if (m_emptyState->isHidden()) {
    m_emptyState->show();
    m_emptyState->raise();
  }
}

void MainWindow::noteQuerierLine(const std::string& line) {
  // The querier's lines go where the capture's reasons go: standard error;
  // those of servers that did not answer also to the bar, at the round's end.
  std::cerr << "vantorel: " << line << '\n';
  if (line.find(" did not answer") == std::string::npos) return;
  QMetaObject::invokeMethod(
      this, [this, text = QString::fromStdString(line)] { m_silentThisRound.append(text); },
      Qt::QueuedConnection);
}

void MainWindow::updateNotices() {
  // The community list's reason while it stands.
  QString problem = communityListProblem();
  if (!problem.isEmpty()) {
    problem[0] = problem[0].toUpper();
    problem += '.';
  }
  m_noticeBar->setNotice(NoticeBar::Kind::CommunityList, problem);
  // A capture that could not start while the servers are asked instead.
  const CaptureComponent& capture = m_monitor.capture();
  QString captureNotice;
  const std::string reason = capture.lastDriverError();
  if (!m_closing && m_options.captureFile.empty() && (querying() || askingCommunityList()) &&
      !capture.isActive() && !m_monitor.resuming() && !reason.empty()) {
    captureNotice =
        (lacksCaptureRight(reason) ? tr("Capture is not allowed: %1; only asking the servers.")
                                   : tr("Capture failed: %1; only asking the servers."))
            .arg(fromWindows1252(reason));
  }
  m_noticeBar->setNotice(NoticeBar::Kind::Capture, captureNotice);
  const bool any = !m_noticeBar->fullText().isEmpty();
  if (any != !m_noticeBar->isHidden()) {
    m_noticeBar->setVisible(any);
    layOutWidgets();
  }
}
