// The main window's capture, asking and community list, by way of its Monitor.
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "capture/CaptureHelper.h"
#include "install/GameFolderCheck.h"
#include "master/MasterList.h"
#include "session/CommunityList.h"
#include "session/Counts.h"
#include "session/Join.h"
#include "session/Querying.h"
#include "session/StartNotices.h"
#include "text/TextTable.h"
#include "text/Windows1252.h"
#include "ui/MainWindow.h"
#include "ui/MissingGame.h"
#include "ui/QtPlatform.h"
#include "ui/ServerListDialog.h"
#include "ui/ServerListView.h"
#include "ui/WatchBar.h"
#include "view/Translated.h"

namespace {

// Each hyphen that a letter or another hyphen follows becomes a non-breaking
// one (U+2011, drawn alike, in Liberation Sans too), so that word wrap ends
// a row between words and never inside an option (--master) or a name
// (vantorel-capture).
QString withNonBreakingHyphens(QString text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '-' && (text[i + 1].isLetter() || text[i + 1] == '-')) text[i] = QChar(0x2011);
  return text;
}

}  // namespace

void MainWindow::updateCountsLine() {
  const TrafficCounts counts = m_serverTable.counts();
  const bool early = std::chrono::steady_clock::now() - m_startedAt < m_nothingSeenDelay;
  // A missing game is said at once; what was seen, after the delay.
  const bool gameMissing = m_install.gameDir.empty() && m_startedUp;
  if (counts.servers > 0 || (early && !gameMissing)) {
    if (m_countsLine->isVisible()) m_countsLine->hide();
    return;
  }
  const CaptureComponent& capture = m_monitor.capture();
  const std::string adapter =
      !m_closing && m_options.captureFile.empty() ? chosenAdapter() : std::string();
  FrameSource source;
  source.file = !m_options.captureFile.empty();
  source.asking = querying() || askingCommunityList();
  std::string text =
      early ? std::string() : nothingSeenText(counts, capture.counts(), adapter, source);
  // Why the community list gave no servers, when it did not.
  if (!communityListProblem().isEmpty()) {
    QString problem = communityListProblem();
    problem[0] = problem[0].toUpper();
    // Appended piece by piece: GCC 12 -O3 warns falsely (-Wrestrict) on a
    // temporary joined from a literal.
    text += '\n';
    text += toWindows1252(problem);
    text += '.';
  }
  if (gameMissing) {
    if (!text.empty()) text += "\n\n";
    text += gameMissingNotice(translated(m_gameDirProblem));
  }
  if (text != m_countsShown) {
    m_countsShown = text;
    m_countsLine->setText(withNonBreakingHyphens(fromWindows1252(text)));
    layOutWidgets();
  }
  if (!m_countsLine->isVisible()) {
    m_countsLine->show();
    m_countsLine->raise();
  }
}

void MainWindow::printCounts() const {
  std::cerr << "vantorel: " << countsText(m_serverTable.counts(), m_monitor.capture().counts())
            << "; " << gameVersionNote(m_install) << std::endl;
}

void MainWindow::startCapture() {
  guarded([this] { locateGame(); });

  // An adapter that went away is named in the title, and capture resumes
  // once an interface of that name is back (looked for once a second). A
  // capture that failed on an adapter still there (its helper killed, a
  // read error) says so, and starts again on the next look.
  m_monitor.setResumeLostAdapter(true);
  m_monitor.setAlerts(m_settings.alerts);
  m_monitor.setFriends(m_settings.friends);
  if (!m_options.captureFile.empty()) m_monitor.replayFile(m_options.captureFile, true);

  // The command line's adapter is known to be there; a kept one may not be,
  // and then the first listed is taken.
  const std::vector<std::string>& adapters = m_monitor.capture().adapterList();
  const auto named = m_options.adapterName.empty()
                         ? adapters.end()
                         : std::find(adapters.begin(), adapters.end(), m_options.adapterName);
  const int chosen = named == adapters.end() ? 0 : static_cast<int>(named - adapters.begin());

  if (!m_options.masterUrl.empty() || m_settings.askCommunityList) setAskCommunityList(true);
  startQuerying();
  if (querying() || askingCommunityList()) {
    // Asking needs no capture rights: a capture that cannot start is said
    // once in the title, not in a box.
    try {
      captureOnAdapter(chosen);
    } catch (const std::exception&) {
      sayOnlyAsking();
    }
  } else {
    guarded([this, chosen] { captureOnAdapter(chosen); });
  }
  m_startedUp = true;
  retranslate();
}

void MainWindow::sayAdapterLost(bool gone) {
  if (m_closing) return;
  m_titleBeforeLoss = windowTitle();
  const std::string line = "Adapter " + m_monitor.lostAdapterText();
  std::cerr << "vantorel: " << line
            << (gone ? "; capture resumes when it is back\n" : "; capture starts again\n");
  setWindowTitle(fromWindows1252(line));
}

void MainWindow::sayAdapterBack() {
  std::cerr << "vantorel: capturing on " << m_monitor.capture().liveAdapter() << " again\n";
  setWindowTitle(m_titleBeforeLoss);
}

void MainWindow::sayCaptureEnded() {
  // A replayed file that has run out says so; the list stays as it was.
  const CaptureComponent& capture = m_monitor.capture();
  if (m_closing || capture.liveEnding() != CaptureEnd::Running || !capture.fileDone()) return;
  if (capture.fileError().empty()) {
    setWindowTitle(windowTitle() + tr(" - replay finished"));
  } else {
    setWindowTitle(windowTitle() + tr(" - replay stopped"));
    m_platform.messageBox(
        toWindows1252(
            tr("The capture file \"%1\" could not be read to its end:\n%2")
                .arg(fromWindows1252(m_options.captureFile), fromWindows1252(capture.fileError()))),
        toWindows1252(tr("Error")), MessageButtons::Ok);
  }
}

void MainWindow::sayOnlyAsking() {
  const QString note = tr(" - only asking the servers, not listening");
  if (!windowTitle().endsWith(note)) setWindowTitle(windowTitle() + note);
}

std::string MainWindow::chosenAdapter() const {
  const CaptureComponent& capture = m_monitor.capture();
  const int32_t index = capture.adapterIndex();
  return index >= 0 && index < static_cast<int32_t>(capture.adapterList().size())
             ? capture.adapterList()[static_cast<size_t>(index)]
             : std::string();
}

void MainWindow::captureOnAdapter(int index) {
  std::string message;
  CaptureComponent& capture = m_monitor.capture();
  if (!m_monitor.captureOn(index, message)) {
    if (capture.isActive()) throw std::runtime_error(message);
    const std::string reason = capture.lastDriverError();
    reportCaptureFailure(message, reason, std::cerr);
    // The box says why, and what to do when the right is missing.
    std::string text = message;
    if (!reason.empty()) text += "\n" + reason;
    if (lacksCaptureRight(reason)) text += "\n\n" + captureRightsAdvice(capture.helperPath());
    throw std::runtime_error(text);
  }
  if (!capture.openNotice().empty()) std::cerr << "vantorel: " << capture.openNotice() << '\n';
}

void MainWindow::stopCapture() {
  if (m_closing) return;
  m_closing = true;
  std::string message;
  m_monitor.stopCapture(message);
}

void MainWindow::startQuerying() {
  // A replay (and the demo) shows what was recorded, nothing asked now.
  if (querying() || !m_options.captureFile.empty()) return;
  if (targetsToAsk().empty() && !m_options.lan) return;
  QueryOptions options;
  // The user's own first; the list's fill what capacity is left.
  options.targets = m_options.queryTargets;
  options.lan = m_options.lan;
  options.interval = std::chrono::seconds(m_options.intervalSeconds);
  // The querier's lines go where the capture's reasons go: standard error.
  std::string error;
  if (!m_monitor.startQuerying(
          std::move(options), [this](const std::string& line) { noteQuerierLine(line); }, error)) {
    std::cerr << "vantorel: " << error << '\n';
    return;
  }
  // Servers to ask that come after the start (from the Servers dialog or the
  // community list) while nothing is captured: the title says so, as it does
  // for a start that could only ask.
  if (m_startedUp && !m_closing && !m_monitor.capture().isActive() && !m_monitor.resuming())
    sayOnlyAsking();
  if (!findChild<QShortcut*>("refreshShortcut")) {
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setObjectName("refreshShortcut");
    connect(refresh, &QShortcut::activated, this, [this] {
      if (QuerySession* session = m_monitor.querying()) session->refresh();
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
  ServerListDialog dialog(
      path, kept,
      [this](const std::vector<QueryTarget>& targets) {
        // From now on: the --query servers and the list's.
        m_options.queryTargets = joinTargets(m_options.commandLineTargets, targets);
        m_monitor.setOwnTargets(m_options.queryTargets);
        if (QuerySession* session = m_monitor.querying()) {
          session->refresh();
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
  return joinTargets(m_options.queryTargets, m_monitor.listedTargets());
}

void MainWindow::setAskCommunityList(bool ask) {
  if (!ask) {
    // Its servers are asked no more either; those shown stay and age. The
    // empty list's line stops saying why it could not be read.
    m_monitor.stopCommunityList();
    return;
  }
  if (askingCommunityList() || !m_options.captureFile.empty()) return;
  // --master's address for this run, else the one kept, else the usual one.
  std::string address = m_options.masterUrl;
  if (address.empty()) address = m_settings.communityListUrl;
  if (address.empty()) address = DefaultMasterUrl;
  m_monitor.startCommunityList(QUrl(QString::fromStdString(address)),
                               std::chrono::seconds(m_options.intervalSeconds));
}

void MainWindow::sayCommunityListFailed(const QString& line) {
  // One line, never a box: the servers already shown stay.
  std::cerr << "vantorel: " << line.toStdString() << '\n';
  emit communityListFailed(line);
}

void MainWindow::takeCommunityList() {
  // A list that names new servers has them asked now: the Monitor gives
  // them to a running querier, and one starts here if none runs.
  if (!querying()) startQuerying();
}
