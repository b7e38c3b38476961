#include "app/Headless.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>

#include "capture/CaptureComponent.h"
#include "servers/ServerState.h"
#include "servers/ServerTable.h"
#include "session/CommunityList.h"
#include "session/Counts.h"
#include "session/Join.h"
#include "session/JsonLines.h"
#include "session/Querying.h"
#include "session/ServerJson.h"

namespace {

// A pipe whose read end turns readable once the capture has ended.
class EndPipe {
 public:
  EndPipe() {
    if (pipe2(m_fds, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe");
  }
  ~EndPipe() {
    close(m_fds[0]);
    close(m_fds[1]);
  }
  EndPipe(const EndPipe&) = delete;
  EndPipe& operator=(const EndPipe&) = delete;
  int readEnd() const { return m_fds[0]; }
  void signal() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(m_fds[1], &byte, 1);
  }

 private:
  int m_fds[2] = {-1, -1};
};

// How often a live run looks for split replies whose other parts did not
// come within their second.
constexpr std::chrono::milliseconds TickInterval(250);

// Waits until the capture ends, `stopFd` has a byte, or the time is up
// (never with no limit). Returns the byte read from `stopFd`, else 0.
// `tick`, when given, runs at least every TickInterval meanwhile.
int waitForEnd(int endFd, int stopFd, std::optional<std::chrono::seconds> limit,
               const std::function<void()>& tick = {}) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit.value_or(std::chrono::seconds(0));
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {endFd, POLLIN, 0}};
  for (bool over = false;;) {
    int timeoutMs = -1;
    if (over) {
      timeoutMs = 0;
    } else if (limit) {
      // poll takes an int of milliseconds: a longer wait is taken in parts.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
          left.count(), 0, std::numeric_limits<int>::max()));
    }
    if (tick && !over)
      timeoutMs = timeoutMs < 0 ? static_cast<int>(TickInterval.count())
                                : std::min(timeoutMs, static_cast<int>(TickInterval.count()));
    // Once it is over, one more look at `stopFd`: a signal that came with the
    // end of the capture still counts.
    const int ready = poll(fds, over ? 1 : 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      unsigned char byte = 0;
      if (read(stopFd, &byte, 1) == 1) return byte;
    }
    if (over || ready < 0) return 0;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) fds[0].fd = -1;  // no stop can come
    if (tick) tick();
    over = (ready == 0 && limit && Clock::now() >= deadline) || fds[1].revents != 0;
  }
}

// Reads the community server list once, showing its servers in `table`;
// a failure is one line on `err`, no servers and `listRead` false. Returns the
// byte of a stop that came first (its signal's number), else 0. Needs an
// application object.
int readCommunityList(const std::string& url, ServerTable& table, int stopFd,
                      std::vector<ListedServer>& servers, bool& listRead, std::ostream& err) {
  MasterListClient client(QUrl(QString::fromStdString(url)));
  QEventLoop loop;
  int stoppedBy = 0;
  listRead = false;
  QObject::connect(&client, &MasterListClient::listRead, &loop, [&listRead] { listRead = true; });
  QObject::connect(&client, &MasterListClient::problem, &loop, [&err](const QString& line) {
    err << "vantorel: " << line.toStdString() << '\n';
  });
  QObject::connect(&client, &MasterListClient::finished, &loop, &QEventLoop::quit);
  std::unique_ptr<QSocketNotifier> stop;
  if (stopFd >= 0) {
    stop = std::make_unique<QSocketNotifier>(stopFd, QSocketNotifier::Read);
    QObject::connect(stop.get(), &QSocketNotifier::activated, &loop, [&] {
      unsigned char byte = 0;
      if (read(stopFd, &byte, 1) == 1) stoppedBy = byte;
      loop.quit();
    });
  }
  client.fetch();
  if (client.busy()) loop.exec();
  servers = client.servers();
  publishListedServers(table, servers, currentDateTime());
  return stoppedBy;
}

// Reads the community server list again every `interval` on a thread of
// its own while a headless run waits for its end; each list read is handed
// to `onList` there, each problem to `onProblem`. Ends when destroyed.
class ListRereader : public QThread {
 public:
  ListRereader(QUrl url, std::chrono::milliseconds interval,
               std::function<void(const std::vector<ListedServer>&)> onList,
               std::function<void(const QString&)> onProblem)
      : m_url(std::move(url)),
        m_interval(interval),
        m_onList(std::move(onList)),
        m_onProblem(std::move(onProblem)) {
    start();
  }
  ~ListRereader() override {
    quit();
    wait();
  }

 protected:
  void run() override {
    MasterListClient client(m_url);
    QObject::connect(&client, &MasterListClient::listRead, [&] { m_onList(client.servers()); });
    QObject::connect(&client, &MasterListClient::problem, m_onProblem);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &client, &MasterListClient::fetch);
    timer.start(m_interval);
    exec();
  }

 private:
  QUrl m_url;
  std::chrono::milliseconds m_interval;
  std::function<void(const std::vector<ListedServer>&)> m_onList;
  std::function<void(const QString&)> m_onProblem;
};

}  // namespace

int runHeadless(const CommandLine& line, IPlatform& platform, std::ostream& out, std::ostream& err,
                int stopFd) {
  const bool fromFile = !line.CaptureFile.empty();
  // The servers to ask, if any: a replay asks nobody.
  std::vector<QueryTarget> targets;
  if (!fromFile) {
    std::vector<std::string> warnings;
    std::string error;
    const bool listed =
        collectQueryTargets(line.Queries, line.ServersFile, targets, warnings, error);
    for (const std::string& warning : warnings) err << "vantorel: " << warning << '\n';
    if (!listed) {
      err << "vantorel: " << error << '\n';
      return 2;
    }
  }
  if (line.Once && targets.empty() && !line.Lan && !line.Master) {
    err << "vantorel: --once: no server to ask (--query, --servers, --lan or --master)\n";
    return 2;
  }
  // An adapter that is not there is a mistake on the command line, told
  // before anything else is done. The capture component itself comes after
  // everything its thread uses, so that it is stopped before they go.
  if (!fromFile && !line.Adapter.empty() &&
      adapterIndexOf(CaptureComponent().adapterList(), line.Adapter) < 0) {
    err << noSuchAdapterText(line.Adapter);
    return 2;
  }
  GameInstall install;
  // Detection runs (after the command line proved sound), but a machine without the game still gets
  // its table.
  try {
    warnIfNoGameFolder(line.GameDir, err);
    std::vector<FoundInstall> found;
    if (!locateGameInstall(install, found, platform.programPath(), line.GameDir, err))
      err << "vantorel: the game was not found; add-ons are taken as installed\n";
    if (!install.versionProblem.empty()) err << "vantorel: " << install.versionProblem << '\n';
  } catch (const std::exception& error) {
    err << "vantorel: " << error.what() << '\n';
  }

  const AddonFlags addons = addonFlagsOf(install);

  ServerTable table;
  // --json-lines: each record as the table publishes it, State judged at its
  // own arrival; a pipe sees the lines of each batch of frames as it ends,
  // a terminal each line at once. The State last written is kept per
  // server, so that the end can tell what changed since.
  std::map<ServerKey, ServerState> stateWritten;
  std::optional<JsonLinesWriter> lines;
  if (line.JsonLines) lines.emplace(out, JsonLinesWriter::isTerminal(out));
  if (line.JsonLines)
    table.setOnPublished([&](const ServerReply& record) {
      stateWritten[serverKeyOf(record)] = stateOf(record, addons, record.Received);
      lines->add(record, addons, record.Received);
    });
  // --watch: these servers keep their replies from the first, within the
  // bound of a history.
  {
    const auto guard = table.lock();
    for (const std::string& text : line.Watches) {
      const std::optional<ServerKey> server = serverKeyFromText(text);
      if (server && table.watchIndexOf(*server) < 0) table.watches().push_back(Watch(*server));
    }
  }
  // The community's list, read at the start: its servers are shown from its
  // data until they answer, and asked after the user's own. Qt Network
  // needs an application object.
  std::unique_ptr<QCoreApplication> app;
  std::vector<QueryTarget> listedToAsk;
  bool onlySourceFailed = false;
  if (line.Master) {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "vantorel";
      static char* argv[] = {name, nullptr};
      app = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::vector<ListedServer> listed;
    bool listRead = false;
    if (const int stoppedBy =
            readCommunityList(*line.Master, table, stopFd, listed, listRead, err)) {
      const auto guard = table.lock();
      // Streamed lines are out already.
      if (!line.JsonLines)
        out << serversToJson(table.servers(), table.watches(), addons, currentDateTime());
      return 128 + stoppedBy;
    }
    listedToAsk = listedTargets(listed);
    // One round whose only source was the list: without it there was
    // nothing to do, and the run fails after printing its empty table.
    onlySourceFailed =
        !listRead && line.Once && targets.empty() && !line.Lan && line.Adapter.empty();
  }
  // A run of some length asks every list it reads, so it asks from the
  // start even when the first list named nobody.
  const bool asking =
      !targets.empty() || !listedToAsk.empty() || line.Lan || (line.Master && !line.Once);
  // Asking alone needs no capture; -i listens beside it.
  const bool capturing = (!asking && !line.Master) || !line.Adapter.empty();
  EndPipe ended;
  CaptureComponent component;
  // The last frame's time stamp, kept raw by the capture: it becomes a
  // date-time only when a reply is stamped with it, not for every frame.
  const auto lastFrameTime = [&component] {
    const std::optional<FrameStamp> stamp = component.lastFrameStamp();
    return stamp ? dateTimeFromUnix(stamp->seconds, stamp->microseconds) : DateTime(0);
  };

  if (lines) component.setOnBatchEnd([&lines] { lines->flush(); });
  component.setOnDatagram([&](const CapturedDatagram& datagram) {
    if (lines) lines->deferOnThisThread();
    table.handlePayload(datagram.address, datagram.port, datagram.payload);
  });
  component.onTerminated = [&] { ended.signal(); };
  if (fromFile) {
    // The records keep the capture's own time line.
    setClock(lastFrameTime);
    component.selectFile(line.CaptureFile, false);
  } else if (!line.Adapter.empty()) {
    const int index = adapterIndexOf(component.adapterList(), line.Adapter);
    if (index < 0) {
      err << noSuchAdapterText(line.Adapter);
      return 2;
    }
    component.selectAdapter(index);
  }

  std::string message;
  bool started = false;
  if (capturing) {
    try {
      started = component.activate(message);
    } catch (const std::exception& error) {
      message = error.what();
    }
  }
  if (started && !component.openNotice().empty())
    err << "vantorel: " << component.openNotice() << '\n';
  if (capturing && !started) {
    reportCaptureFailure(message, component.lastDriverError(), err);
    if (!asking) {
      setClock(nullptr);
      return 1;
    }
    err << "vantorel: only asking the servers, not listening\n";
  }

  // Our own questions, by the road the captured replies take.
  EndPipe roundOver;
  std::mutex errLock;  // notices come from the querier's thread
  std::unique_ptr<QuerySession> session;
  if (asking) {
    QueryOptions options;
    // The user's own first; the list's fill what capacity is left.
    options.Targets = targets;
    options.Listed = listedToAsk;
    options.Lan = line.Lan;
    options.Once = line.Once;
    options.Interval = std::chrono::seconds(line.Interval.value_or(DefaultQueryInterval));
    session = std::make_unique<QuerySession>(
        table, std::move(options),
        [&err, &errLock](const std::string& text) {
          const std::lock_guard<std::mutex> guard(errLock);
          err << "vantorel: " << text << '\n';
        },
        [&roundOver](const RoundReport&) { roundOver.signal(); });
    std::string error;
    if (!session->start(error)) {
      err << "vantorel: " << error << '\n';
      return 1;
    }
  }

  // A run of some length reads the list again every --interval.
  std::unique_ptr<ListRereader> rereader;
  if (line.Master && !line.Once && session) {
    rereader = std::make_unique<ListRereader>(
        QUrl(QString::fromStdString(*line.Master)),
        std::chrono::seconds(line.Interval.value_or(DefaultQueryInterval)),
        [&](const std::vector<ListedServer>& servers) {
          publishListedServers(table, servers, currentDateTime());
          session->setTargets(targets, listedTargets(servers));
        },
        [&err, &errLock](const QString& text) {
          const std::lock_guard<std::mutex> guard(errLock);
          err << "vantorel: " << text.toStdString() << '\n';
        });
  }

  // Live, a split reply whose other parts did not come within a second is
  // published with what came, as soon as the second is over; a replay judges
  // that second by its frames' time stamps as they come.
  std::function<void()> expire;
  if (!fromFile) expire = [&table] { table.expireReplies(currentDateTime()); };
  int stoppedBy = 0;
  if (line.Once) {
    // A list that named nobody leaves nothing to wait for.
    if (session) stoppedBy = waitForEnd(roundOver.readEnd(), stopFd, std::nullopt, expire);
    if (session && !stoppedBy) session->finishOnce();
  } else {
    // Live: so many seconds. --seconds ends then with what was heard; the
    // default time of --json waits for the first round to end.
    EndPipe never;
    stoppedBy = waitForEnd(started ? ended.readEnd() : never.readEnd(), stopFd,
                           liveCaptureTime(line), expire);
    if (!stoppedBy && session && !line.Seconds)
      stoppedBy = waitForEnd(roundOver.readEnd(), stopFd, std::nullopt, expire);
  }
  // The list is read no more before the questions end.
  rereader.reset();
  // A stop in the middle of a round says how far it came.
  if (session) session->stop();
  if (started) component.deactivate(message);
  const DateTime judgedAt = fromFile ? lastFrameTime() : currentDateTime();
  const std::string fileError = component.fileError();
  const std::string liveEnd =
      component.liveEnding() == CaptureEnd::Running
          ? std::string()
          : "adapter \"" + component.liveAdapter() +
                (component.adapterGone() ? "\" is gone: " : "\" could not be read: ") +
                component.liveReason();
  // Split replies whose other parts never came are printed as they are.
  table.flushReplies();
  setClock(nullptr);

  {
    const auto guard = table.lock();
    if (line.JsonLines) {
      // A server whose state changed without a new reply (it fell silent and
      // is outdated now) gets one more line, so that each server's last line
      // tells what --json would.
      for (const ServerRef& server : table.servers()) {
        const auto written = stateWritten.find(serverKeyOf(*server));
        if (written == stateWritten.end() || written->second != stateOf(*server, addons, judgedAt))
          lines->add(*server, addons, judgedAt);
      }
      lines->drain();
    } else {
      out << serversToJson(table.servers(), table.watches(), addons, judgedAt,
                           installationToJson(install));
    }
  }
  if (line.Verbose)
    err << "vantorel: " << countsText(table.counts(), component.counts()) << "; "
        << gameVersionNote(install) << '\n';
  // A capture that lost its adapter prints what it had; the run fails.
  if (!liveEnd.empty()) {
    err << "vantorel: " << liveEnd << '\n';
    return 1;
  }
  // What was read before the damage is printed; the run still fails.
  if (!fileError.empty()) {
    err << "vantorel: " << line.CaptureFile << " could not be read to its end: " << fileError
        << '\n';
    return 1;
  }
  if (stoppedBy) return 128 + stoppedBy;
  return onlySourceFailed ? 1 : 0;
}
