// The main window's empty state: its widget, when it shows and what it says.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>

#include "capture/CaptureHelper.h"
#include "ui/EmptyState.h"
#include "ui/MainWindow.h"
#include "ui/ServerListView.h"

void MainWindow::createEmptyState() {
  m_emptyState = new EmptyState(this);
  m_emptyState->hide();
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
                          "How to allow capture", MessageButtons::Ok);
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
  const int index = m_adapterCombo->currentIndex();
  if (index >= 0 && index < static_cast<int>(capture.adapterList().size()))
    tried.adapter = capture.adapterList()[static_cast<size_t>(index)];
  tried.running = capture.isActive();
  tried.reason = capture.lastDriverError();
  std::vector<std::string> asked;
  if (querying())
    for (const QueryTarget& target : targetsToAsk()) asked.push_back(queryTargetText(target));
  const HiddenServers hidden = m_serverTable.counts().servers > 0
                                   ? hiddenServers(m_serverTable, listInputs(currentDateTime()))
                                   : HiddenServers();
  m_emptyState->setText(emptyListText(tried, asked, askingCommunityList(), hidden),
                        askingCommunityList() || tried.file);
  placeEmptyState(m_listView->y());
  if (m_emptyState->isHidden()) {
    m_emptyState->show();
    m_emptyState->raise();
  }
}
