/*
 * Brings the sources of server data together around one table: captured frames, the program's own
 * queries and the community's list. Captured datagrams go straight into the table, while the end
 * of a capture and of a query round come back to this object's thread as queued calls. A timer
 * then calls tick, which expires replies, looks for alerts and signals the front end whether
 * something was published. The servers to ask are kept as two lists, the user's own and the
 * community's, joined when needed.
 */
#include "session/Monitor.h"

#include "servers/Clock.h"
#include "session/CommunityList.h"
#include "session/Querying.h"

Monitor::Monitor(QObject* parent)
    : QObject(parent), m_capture(std::make_unique<CaptureComponent>()) {
  // The frame hook runs before the table handles the payload. It is looked up at each datagram, so
  // it may be set after this constructor or left empty.
  m_capture->setOnDatagram([this](const CapturedDatagram& datagram) {
    if (m_onFrame) m_onFrame();
    m_table.handlePayload(datagram.address, datagram.port, datagram.payload);
  });
  // The capture thread's end is told on this one, as a queued call.
  m_capture->postToOwner = [this](std::function<void()> call) {
    // With `this` as the context, Qt drops a call still queued when the Monitor is destroyed.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  };
  m_capture->onTerminated = [this] { captureFinished(); };
  m_resumeTimer.setInterval(1000);
  connect(&m_resumeTimer, &QTimer::timeout, this, &Monitor::resumeLostAdapter);
  connect(&m_tickTimer, &QTimer::timeout, this, [this] { tick(currentDateTime()); });
}

Monitor::~Monitor() {
  // The sources are ended by hand, in this order, while the table and the other members they use
  // still exist, whatever order the members are declared in. The clock comes last, as it captures
  // this object and must not outlive it.
  m_communityList.reset();
  m_querying.reset();
  m_capture.reset();
  releaseClock();
}

void Monitor::releaseClock() {
  // Just the clock that replayFile put in is taken out; otherwise the clock is left alone.
  if (m_fullSpeed) setClock(nullptr);
}

void Monitor::replayFile(const std::string& path, bool recordedPace) {
  m_file = path;
  // At full speed an hour of traffic passes in moments, so time is read from the frames: a reply
  // recorded at 20:00 counts as received at 20:00, whenever the file is read. At the recorded pace
  // the usual clock stays.
  m_fullSpeed = !recordedPace;
  // The records keep the capture's own time line.
  if (m_fullSpeed) setClock([this] { return lastFrameTime(); });
  m_capture->selectFile(path, recordedPace);
}

DateTime Monitor::lastFrameTime() const {
  // Kept raw by the capture: it becomes a date-time only when a reply is
  // stamped with it, not for every frame.
  const std::optional<FrameStamp> stamp = m_capture->lastFrameStamp();
  // Before the first frame there is no stamp, and the time is 0.
  return stamp ? dateTimeFromUnix(stamp->seconds, stamp->microseconds) : DateTime(0);
}

// The capture's callbacks read both hooks without a lock, so set them before the capture is
// started.
void Monitor::setCaptureThreadHooks(std::function<void()> onFrame,
                                    std::function<void()> onBatchEnd) {
  m_onFrame = std::move(onFrame);
  m_onBatchEnd = std::move(onBatchEnd);
  // An empty hook is passed on as an empty function; wrapped in the lambda it would look callable
  // and throw when called.
  if (m_onBatchEnd)
    m_capture->setOnBatchEnd([this] { m_onBatchEnd(); });
  else
    m_capture->setOnBatchEnd({});
}

// If the running capture cannot be stopped, the selected adapter and the resume timer stay as they
// were. If the new adapter cannot be started, it stays selected and the old one is not taken up
// again; `message` is there for the reason.
bool Monitor::captureOn(int index, std::string& message) {
  if (m_capture->isActive() && !m_capture->deactivate(message)) return false;
  m_capture->selectAdapter(index);
  m_resumeTimer.stop();
  return m_capture->activate(message);
}

bool Monitor::activateCapture(std::string& message) { return m_capture->activate(message); }

bool Monitor::stopCapture(std::string& message) {
  // Otherwise resumeLostAdapter could start the capture again within a second of the user stopping
  // it.
  m_resumeTimer.stop();
  return m_capture->deactivate(message);
}

std::string Monitor::lostAdapterText() const {
  // Running here means that no live capture ended by itself, so there is nothing to tell.
  if (m_capture->liveEnding() == CaptureEnd::Running) return {};
  return "\"" + m_capture->liveAdapter() +
         (m_capture->adapterGone() ? "\" is gone: " : "\" could not be read: ") +
         m_capture->liveReason();
}

void Monitor::captureFinished() {
  if (!m_capture) return;  // the Monitor is going
  // Split replies still waiting for parts are shown as they are.
  m_table.flushReplies();
  // A lost adapter gives two signals, adapterLost and then captureEnded; an ordinary end gives
  // just the second. The timer is started before the signals, so a slot that calls stopCapture or
  // captureOn can still stop it.
  if (m_capture->liveEnding() != CaptureEnd::Running) {
    if (m_resume) m_resumeTimer.start();
    emit adapterLost(m_capture->adapterGone());
  }
  emit captureEnded();
}

void Monitor::resumeLostAdapter() {
  if (m_capture->isActive() || !adapterPresent(m_capture->liveAdapter())) return;
  std::string message;
  if (!m_capture->activate(message)) return;  // tried again on the next tick
  m_resumeTimer.stop();
  emit adapterBack();
}

// The session is kept only once it has started, so after a failure an earlier one stays in place.
// The own targets are copied before `options` is moved away, and are remembered even if the start
// fails.
bool Monitor::startQuerying(QueryOptions options, std::function<void(const std::string&)> notice,
                            std::string& error) {
  m_ownTargets = options.targets;
  options.listed = m_listedTargets;
  auto session = std::make_unique<QuerySession>(
      m_table, std::move(options), std::move(notice), [this](const RoundReport& report) {
        // Those that did not answer are shown, greyed, until they do.
        std::vector<AskedServer> silent;
        silent.reserve(report.unanswered.size());
        for (const UnansweredServer& server : report.unanswered)
          silent.push_back({{server.address, server.port}, server.name});
        m_table.noteSilent(silent, currentDateTime());
        // The member and the signal belong to this object's thread, so they are reached through a
        // queued call. The count is copied, as the report is just a reference and may be gone by
        // then.
        QMetaObject::invokeMethod(
            this,
            [this, asked = report.asked] {
              m_lastRoundAsked = asked;
              emit roundEnded();
            },
            Qt::QueuedConnection);
      });
  if (!session->start(error)) return false;
  m_querying = std::move(session);
  return true;
}

void Monitor::setOwnTargets(std::vector<QueryTarget> own) {
  m_ownTargets = std::move(own);
  // Uses the list just stored, so it must come after the assignment.
  forgetSilentNotAsked();
  if (m_querying) m_querying->setTargets(m_ownTargets, m_listedTargets);
}

// Drops the silent servers that neither list names any longer: with own target A and listed target
// B, a silent A or B stays and a silent C goes.
void Monitor::forgetSilentNotAsked() {
  std::vector<std::string> names;
  for (const QueryTarget& target : targetsToAsk()) names.push_back(queryTargetText(target));
  m_table.keepSilentNamed(names);
}

std::vector<QueryTarget> Monitor::targetsToAsk() const {
  return joinTargets(m_ownTargets, m_listedTargets);
}

void Monitor::stopQuerying() {
  if (m_querying) m_querying->stop();
}

// While a list is running a second call does nothing, even with another address or interval; call
// stopCommunityList first. The signals are connected before the start so that no early result is
// missed.
void Monitor::startCommunityList(const QUrl& url, std::chrono::milliseconds interval) {
  if (m_communityList) return;
  m_communityList = std::make_unique<CommunityList>(m_table, url);
  connect(m_communityList.get(), &CommunityList::listRead, this, &Monitor::takeCommunityList);
  connect(m_communityList.get(), &CommunityList::problem, this, [this](const QString& line) {
    m_communityListProblem = line;
    emit communityListFailed(line);
  });
  connect(&m_communityList->client(), &MasterListClient::finished, this,
          &Monitor::communityListFetched);
  m_communityList->start(interval);
}

void Monitor::stopCommunityList() {
  // Its servers are asked no more either; those shown stay and age.
  m_communityList.reset();
  // Cleared before forgetSilentNotAsked, which would otherwise still count these servers as asked.
  m_listedTargets.clear();
  m_communityListProblem.clear();
  forgetSilentNotAsked();
  m_table.requestRedraw();
  if (m_querying) m_querying->setTargets(m_ownTargets, m_listedTargets);
}

void Monitor::takeCommunityList() {
  m_listRead = true;
  m_communityListProblem.clear();
  m_table.requestRedraw();
  std::vector<QueryTarget> listed = m_communityList->targets();
  // Compared before the move below overwrites the old list.
  const bool changed = listed != m_listedTargets;
  m_listedTargets = std::move(listed);
  if (changed) forgetSilentNotAsked();
  // A list that names new servers has them asked now, not at the next round.
  if (m_querying && (changed || !m_refreshOnNewList)) {
    m_querying->setTargets(m_ownTargets, m_listedTargets);
    if (m_refreshOnNewList) m_querying->refresh();
  }
  emit communityListTaken();
}

void Monitor::startTicks(std::chrono::milliseconds interval) { m_tickTimer.start(interval); }

bool Monitor::tick(DateTime now) {
  // At full speed nothing is expired here; replies still waiting are flushed by captureFinished.
  if (!m_fullSpeed) m_table.expireReplies(now);
  // Cleared before the front end looks, so that a reply that arrives
  // meanwhile is seen at the next tick.
  const bool published = m_table.takeRedrawRequest();
  // Looks at once when something was published, else about once a second: after a look at
  // 12:00:00, a quiet tick at 12:00:00.4 is skipped and one at 12:00:01.5 is not. The last test is
  // for a clock set back, which would otherwise stop the looks until it caught up.
  if (m_followAlerts &&
      (published || now - m_lastAlertLook >= 1 / SecondsPerDay || now < m_lastAlertLook))
    lookForAlerts(now);
  emit ticked(now, published);
  return published;
}

void Monitor::lookForAlerts(DateTime now) {
  m_lastAlertLook = now;
  std::vector<Alert> alerts;
  {
    // The lock covers the watches and the servers together, so both are of the same moment. It
    // ends with this block, before alertReady is emitted, so a slot may lock the table itself.
    const auto guard = m_table.lock();
    std::vector<ServerKey> watched;
    for (const Watch& watch : m_table.watches()) watched.push_back(watch.key());
    alerts = m_alertTracker.update(m_table.servers(), watched, now);
  }
  // The tracker was updated above even with alerts off, so it keeps up with the table. What had
  // gathered is dropped, and does not appear when alerts are turned on later.
  if (!m_alertsOn) {
    m_alertGatherer.clear();
    return;
  }
  m_alertGatherer.add(alerts, now);
  // One look emits at most one alert, and none when the gatherer has nothing to give yet.
  if (const std::optional<Alert> alert = m_alertGatherer.take(now)) emit alertReady(*alert);
}
