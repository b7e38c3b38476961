#include "app/Headless.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include "servers/ServerState.h"
#include "session/CommunityList.h"
#include "session/Counts.h"
#include "session/Join.h"
#include "session/JsonLines.h"
#include "session/Monitor.h"
#include "session/Querying.h"
#include "session/ServerJson.h"

namespace {

// How often a live run looks for split replies whose other parts did not
// come within their second.
constexpr std::chrono::milliseconds TickInterval(250);
// The JSON lines of a capture file read at full speed go out this many
// bytes at a time: its batches of frames come back to back.
constexpr size_t ReplayLinesBytes = size_t{1} << 20;

// The byte waiting on `fd` (a signal's number), else 0; never blocks.
// `closed` tells that no stop can come any more.
int pendingStop(int fd, bool* closed = nullptr) {
  if (fd < 0) return 0;
  pollfd ready{fd, POLLIN, 0};
  unsigned char byte = 0;
  if (poll(&ready, 1, 0) <= 0) return 0;
  if ((ready.revents & POLLIN) && read(fd, &byte, 1) == 1) return byte;
  if (closed) *closed = ready.revents & (POLLHUP | POLLERR | POLLNVAL);
  return 0;
}

// The servers to ask (none for a replay) and whether the line is sound;
// false with the status 2 said on `err`.
bool collectTargets(const CommandLine& line, std::vector<QueryTarget>& targets, std::ostream& err) {
  if (!line.captureFile.empty()) return true;
  std::vector<std::string> warnings;
  std::string error;
  const bool listed = collectQueryTargets(line.queries, line.serversFile, targets, warnings, error);
  for (const std::string& warning : warnings) err << "vantorel: " << warning << '\n';
  if (!listed) err << "vantorel: " << error << '\n';
  return listed;
}

// What the command line got wrong that only now shows; 0 when nothing.
int lineProblem(const CommandLine& line, const std::vector<QueryTarget>& targets,
                std::ostream& err) {
  if (line.once && targets.empty() && !line.lan && !line.master) {
    err << "vantorel: --once: no server to ask (--query, --servers, --lan or --master)\n";
    return 2;
  }
  // An adapter that is not there is a mistake on the command line, told
  // before anything else is done.
  if (line.captureFile.empty() && !line.adapter.empty() &&
      adapterIndexOf(CaptureComponent().adapterList(), line.adapter) < 0) {
    err << noSuchAdapterText(line.adapter);
    return 2;
  }
  return 0;
}

// Detection runs, but a machine without the game still gets its table.
GameInstall detectGame(const CommandLine& line, IPlatform& platform, std::ostream& err) {
  GameInstall install;
  try {
    warnIfNoGameFolder(line.gameDir, err);
    std::vector<FoundInstall> found;
    if (!locateGameInstall(install, found, platform.programPath(), line.gameDir, err))
      err << "vantorel: the game was not found; add-ons are taken as installed\n";
    if (!install.versionProblem.empty()) err << "vantorel: " << install.versionProblem << '\n';
  } catch (const std::exception& error) {
    err << "vantorel: " << error.what() << '\n';
  }
  return install;
}

// One headless run on a Monitor: the community list first when asked, then
// capture and questions, until the capture, the time, the round or a stop
// ends it; then the table is printed.
class HeadlessRun {
 public:
  HeadlessRun(const CommandLine& line, std::vector<QueryTarget> targets, GameInstall install,
              std::ostream& out, std::ostream& err, int stopFd);
  int exec();

 private:
  void watchStops(int stopFd);
  void startFeeding();
  bool startCapture();
  bool startAsking();
  void waitForTheEnd();
  void waitForTheDeadline();
  void timeOver();
  void finish(int stoppedBy);
  void printTable(DateTime judgedAt);
  int endStatus(int stoppedBy) const;
  void say(const std::string& text);

  const CommandLine& m_line;
  const bool m_fromFile;
  std::vector<QueryTarget> m_targets;
  const GameInstall m_install;
  const AddonFlags m_addons;
  std::ostream& m_out;
  std::ostream& m_err;
  std::mutex m_errLock;  // notices come from the querier's thread
  int m_stopFd;
  // --json-lines: the State last written per server, so that the end can
  // tell what changed since.
  std::map<ServerKey, ServerState> m_stateWritten;
  std::optional<JsonLinesWriter> m_lines;
  QEventLoop m_loop;
  std::unique_ptr<QSocketNotifier> m_stop;
  QTimer m_timeLimit;
  std::chrono::steady_clock::time_point m_deadline;
  bool m_fed = false;  // past the community list, if any
  bool m_asking = false;
  bool m_capturing = false;
  bool m_roundEnded = false;
  bool m_timeOver = false;
  bool m_onlySourceFailed = false;
  bool m_askedNobody = false;
  bool m_finished = false;
  int m_status = 0;
  Monitor m_monitor;  // last: stops before what its threads use
};

HeadlessRun::HeadlessRun(const CommandLine& line, std::vector<QueryTarget> targets,
                         GameInstall install, std::ostream& out, std::ostream& err, int stopFd)
    : m_line(line),
      m_fromFile(!line.captureFile.empty()),
      m_targets(std::move(targets)),
      m_install(std::move(install)),
      m_addons(addonFlagsOf(m_install)),
      m_out(out),
      m_err(err),
      m_stopFd(stopFd) {
  ServerTable& table = m_monitor.table();
  // --json-lines: each record as the table publishes it, State judged at
  // its own arrival; a pipe sees the lines of each batch of frames as it
  // ends (of a capture file, which is read at once, a megabyte at a time),
  // a terminal each line at once.
  if (line.jsonLines) {
    m_lines.emplace(out, JsonLinesWriter::isTerminal(out));
    std::error_code unknown;
    if (m_fromFile && std::filesystem::is_regular_file(line.captureFile, unknown))
      m_lines->flushEvery(ReplayLinesBytes);
    table.setOnPublished([this](const ServerReply& record) {
      const ServerState state = stateOf(record, m_addons, record.received);
      m_stateWritten[serverKeyOf(record)] = state;
      m_lines->add(record, state);
    });
    m_monitor.setCaptureThreadHooks([this] { m_lines->deferOnThisThread(); },
                                    [this] { m_lines->flush(); });
  }
  // --watch: these servers keep their replies from the first.
  const auto guard = table.lock();
  for (const std::string& text : line.watches) {
    const std::optional<ServerKey> server = serverKeyFromText(text);
    if (server && table.watchIndexOf(*server) < 0) table.watches().push_back(Watch(*server));
  }
}

int HeadlessRun::exec() {
  watchStops(m_stopFd);
  if (m_line.master) {
    // The community's list, read at the start: its servers are shown from
    // its data until they answer, and asked after the user's own.
    QObject::connect(&m_monitor, &Monitor::communityListFailed, &m_loop,
                     [this](const QString& line) { say(line.toStdString()); });
    // Its later lists are asked from the next round on.
    m_monitor.setRefreshOnNewList(false);
    QObject::connect(&m_monitor, &Monitor::communityListFetched, &m_loop, [this] {
      if (!m_fed) startFeeding();
    });
    // A run of some length reads the list again every --interval.
    m_monitor.startCommunityList(
        QUrl(QString::fromStdString(*m_line.master)),
        std::chrono::seconds(m_line.interval.value_or(DefaultQueryInterval)));
  } else {
    startFeeding();
  }
  if (!m_finished) m_loop.exec();
  return m_status;
}

void HeadlessRun::watchStops(int stopFd) {
  if (stopFd < 0) return;
  m_stop = std::make_unique<QSocketNotifier>(stopFd, QSocketNotifier::Read);
  // Read without blocking: the end may have taken the byte meanwhile.
  QObject::connect(m_stop.get(), &QSocketNotifier::activated, &m_loop, [this] {
    bool closed = false;
    if (const int byte = pendingStop(m_stopFd, &closed)) finish(byte);
    if (closed) m_stop->setEnabled(false);
  });
}

void HeadlessRun::startFeeding() {
  m_fed = true;
  if (m_line.master) {
    if (m_line.once) m_monitor.communityList()->stop();
    // One round whose only source was the list: without it there was
    // nothing to do, and the run fails after printing its empty table.
    m_onlySourceFailed = !m_monitor.communityListRead() && m_line.once && m_targets.empty() &&
                         !m_line.lan && m_line.adapter.empty();
  }
  // A run of some length asks every list it reads, so it asks from the
  // start even when the first list named nobody.
  m_asking = !m_targets.empty() || !m_monitor.listedTargets().empty() || m_line.lan ||
             (m_line.master && !m_line.once);
  // Asking alone needs no capture; -i listens beside it.
  m_capturing = (!m_asking && !m_line.master) || !m_line.adapter.empty();
  if (!startCapture() || !startAsking()) {
    m_finished = true;
    m_loop.quit();
    return;
  }
  waitForTheEnd();
}

bool HeadlessRun::startCapture() {
  CaptureComponent& capture = m_monitor.capture();
  if (m_fromFile) {
    m_monitor.replayFile(m_line.captureFile, false);
  } else if (!m_line.adapter.empty()) {
    const int index = adapterIndexOf(capture.adapterList(), m_line.adapter);
    if (index < 0) {
      m_err << noSuchAdapterText(m_line.adapter);
      m_status = 2;
      return false;
    }
    capture.selectAdapter(index);
  }
  if (!m_capturing) return true;
  std::string message;
  bool started = false;
  try {
    started = m_monitor.activateCapture(message);
  } catch (const std::exception& error) {
    message = error.what();
  }
  if (started) {
    if (!capture.openNotice().empty()) say(capture.openNotice());
    return true;
  }
  m_capturing = false;
  reportCaptureFailure(message, capture.lastDriverError(), m_err);
  if (!m_asking) {
    m_status = 1;
    return false;
  }
  m_err << "vantorel: only asking the servers, not listening\n";
  return true;
}

bool HeadlessRun::startAsking() {
  if (!m_asking) return true;
  QueryOptions options;
  options.targets = m_targets;
  options.lan = m_line.lan;
  options.once = m_line.once;
  options.interval = std::chrono::seconds(m_line.interval.value_or(DefaultQueryInterval));
  std::string error;
  if (m_monitor.startQuerying(
          std::move(options), [this](const std::string& text) { say(text); }, error))
    return true;
  m_err << "vantorel: " << error << '\n';
  m_status = 1;
  return false;
}

void HeadlessRun::waitForTheEnd() {
  // Live, a split reply whose other parts did not come within a second is
  // published with what came, as soon as the second is over; a replay
  // judges that second by its frames' time stamps as they come.
  if (!m_fromFile) m_monitor.startTicks(TickInterval);
  QObject::connect(&m_monitor, &Monitor::roundEnded, &m_loop, [this] {
    m_roundEnded = true;
    // One round of the user's own servers of which none resolved, with
    // nothing else to ask or hear: nothing was asked, so the run fails.
    m_askedNobody = m_line.once && !m_targets.empty() && m_monitor.lastRoundAsked() == 0 &&
                    !m_line.lan && m_line.adapter.empty();
    if (m_line.once || m_timeOver) finish(0);
  });
  if (m_line.once) {
    // A list that named nobody leaves nothing to wait for.
    if (!m_asking) finish(0);
    return;
  }
  // Live: so many seconds. --seconds ends then with what was heard; the
  // default time of --json waits for the first round to end.
  if (m_capturing)
    QObject::connect(&m_monitor, &Monitor::captureEnded, &m_loop, [this] { timeOver(); });
  if (const std::optional<std::chrono::seconds> limit = liveCaptureTime(m_line)) {
    m_deadline = std::chrono::steady_clock::now() + *limit;
    m_timeLimit.setSingleShot(true);
    QObject::connect(&m_timeLimit, &QTimer::timeout, &m_loop, [this] { waitForTheDeadline(); });
    waitForTheDeadline();
  }
}

void HeadlessRun::waitForTheDeadline() {
  // A timer takes an int of milliseconds: a longer wait is taken in parts.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    timeOver();
    return;
  }
  m_timeLimit.start(std::min(left, std::chrono::milliseconds(std::numeric_limits<int>::max())));
}

void HeadlessRun::timeOver() {
  m_timeOver = true;
  if (!m_monitor.querying() || m_line.seconds || m_roundEnded) finish(0);
}

void HeadlessRun::finish(int stoppedBy) {
  if (m_finished) return;
  m_finished = true;
  m_loop.quit();
  if (m_stop) m_stop->setEnabled(false);
  // A signal that came with the end still counts.
  if (!stoppedBy) stoppedBy = pendingStop(m_stopFd);
  if (!m_fed) {
    // Stopped while the list was read: the table so far; streamed lines
    // are out already.
    const auto guard = m_monitor.table().lock();
    if (!m_line.jsonLines)
      m_out << serversToJson(m_monitor.table().servers(), m_monitor.table().watches(), m_addons,
                             currentDateTime());
    m_status = 128 + stoppedBy;
    return;
  }
  if (m_line.once && !stoppedBy && m_monitor.querying()) m_monitor.querying()->finishOnce();
  // The list is read no more before the questions end; a stop in the
  // middle of a round says how far it came.
  if (m_monitor.communityList()) m_monitor.communityList()->stop();
  m_monitor.stopQuerying();
  std::string message;
  if (m_capturing) m_monitor.stopCapture(message);
  printTable(m_fromFile ? m_monitor.lastFrameTime() : currentDateTime());
  m_status = endStatus(stoppedBy);
}

void HeadlessRun::printTable(DateTime judgedAt) {
  ServerTable& table = m_monitor.table();
  // Split replies whose other parts never came are printed as they are.
  table.flushReplies();
  m_monitor.releaseClock();
  const auto guard = table.lock();
  if (!m_line.jsonLines) {
    m_out << serversToJson(table.servers(), table.watches(), m_addons, judgedAt,
                           installationToJson(m_install));
    return;
  }
  // A server whose state changed without a new reply (it fell silent and
  // is outdated now) gets one more line, so that each server's last line
  // tells what --json would.
  for (const ServerRef& server : table.servers()) {
    const auto written = m_stateWritten.find(serverKeyOf(*server));
    if (written == m_stateWritten.end() || written->second != stateOf(*server, m_addons, judgedAt))
      m_lines->add(*server, m_addons, judgedAt);
  }
  m_lines->drain();
}

int HeadlessRun::endStatus(int stoppedBy) const {
  const CaptureComponent& capture = m_monitor.capture();
  if (m_line.verbose)
    m_err << "vantorel: " << countsText(m_monitor.table().counts(), capture.counts()) << "; "
          << gameVersionNote(m_install) << '\n';
  // A capture that lost its adapter prints what it had; the run fails.
  if (const std::string lost = m_monitor.lostAdapterText(); !lost.empty()) {
    m_err << "vantorel: adapter " << lost << '\n';
    return 1;
  }
  // What was read before the damage is printed; the run still fails.
  if (!capture.fileError().empty()) {
    m_err << "vantorel: " << m_line.captureFile
          << " could not be read to its end: " << capture.fileError() << '\n';
    return 1;
  }
  if (stoppedBy) return 128 + stoppedBy;
  if (m_askedNobody) {
    m_err << "vantorel: no server could be asked: none of those given resolved\n";
    return 1;
  }
  return m_onlySourceFailed ? 1 : 0;
}

void HeadlessRun::say(const std::string& text) {
  const std::lock_guard<std::mutex> guard(m_errLock);
  m_err << "vantorel: " << text << '\n';
}

}  // namespace

int runHeadless(const CommandLine& line, IPlatform& platform, std::ostream& out, std::ostream& err,
                int stopFd) {
  std::vector<QueryTarget> targets;
  if (!collectTargets(line, targets, err)) return 2;
  if (const int status = lineProblem(line, targets, err)) return status;
  GameInstall install = detectGame(line, platform, err);
  // The Monitor lives on an event loop.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "vantorel";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  HeadlessRun run(line, std::move(targets), std::move(install), out, err, stopFd);
  return run.exec();
}
