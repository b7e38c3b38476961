#pragma once
// The session that the window and the headless run both watch: the server
// table with what feeds it (capture, our own questions, the community
// list), the ticks that expire split replies and look for alerts, and the
// signals that tell a front end what happened. It lives on a Qt event loop
// (QCoreApplication is enough) and names no widget.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureComponent.h"
#include "query/ServerQuerier.h"
#include "servers/ServerTable.h"
#include "session/Alerts.h"

class CommunityList;
class QuerySession;

class Monitor : public QObject {
  Q_OBJECT

 public:
  explicit Monitor(QObject* parent = nullptr);
  // Stops the list, the questions and the capture, in that order, before
  // the table goes.
  ~Monitor() override;

  ServerTable& table() { return m_table; }
  const ServerTable& table() const { return m_table; }
  CaptureComponent& capture() { return *m_capture; }
  const CaptureComponent& capture() const { return *m_capture; }

  // Capture. A file read at full speed keeps the capture's time line: the
  // table's clock is the last frame's time stamp until the Monitor goes.
  void replayFile(const std::string& path, bool recordedPace);
  bool replaying() const { return !m_file.empty(); }
  // Captures on the adapter at `index` of the list, stopping a running
  // capture first. False with `message` (the component's reason in
  // capture().lastDriverError()); throws AdapterIndexError for an index
  // outside the list.
  bool captureOn(int index, std::string& message);
  // Opens what was selected (a file, or the adapter selected before).
  bool activateCapture(std::string& message);
  bool stopCapture(std::string& message);
  // The time stamp of the last frame of a file read at full speed; 0
  // before the first.
  DateTime lastFrameTime() const;
  // The table's clock is the system's again (before a full-speed file's
  // Monitor goes, once its table is judged).
  void releaseClock();
  // Run on the capture thread for every datagram and after every batch, when
  // set (before capture starts).
  void setCaptureThreadHooks(std::function<void()> onFrame, std::function<void()> onBatchEnd);
  // A live capture that lost its adapter is tried again once a second
  // (adapterBack once it runs again); off, it stays ended.
  void setResumeLostAdapter(bool on) { m_resume = on; }
  bool resuming() const { return m_resumeTimer.isActive(); }
  // How the live capture ended, without its first word: "\"eth0\" is gone:
  // ..." or "\"eth0\" could not be read: ..."; empty while it runs.
  std::string lostAdapterText() const;

  // Asking the servers: the user's own first, the list's fill what is left.
  // `notice` gets the querier's lines (on its thread). False with `error`.
  bool startQuerying(QueryOptions options, std::function<void(const std::string&)> notice,
                     std::string& error);
  QuerySession* querying() const { return m_querying.get(); }
  // How many servers the round that ended last asked (after resolving);
  // set before roundEnded.
  size_t lastRoundAsked() const { return m_lastRoundAsked; }
  // From now on ask these, the own ones first.
  void setOwnTargets(std::vector<QueryTarget> own);
  const std::vector<QueryTarget>& ownTargets() const { return m_ownTargets; }
  const std::vector<QueryTarget>& listedTargets() const { return m_listedTargets; }
  // The own targets, then the listed ones that the own do not name.
  std::vector<QueryTarget> targetsToAsk() const;
  // Stops asking; a round under way says how far it came.
  void stopQuerying();

  // The community list: read now and then every `interval`; its servers
  // are shown from its data and (once asking) asked with the own ones.
  void startCommunityList(const QUrl& url, std::chrono::milliseconds interval);
  bool askingCommunityList() const { return m_communityList != nullptr; }
  // Read no more; its servers are asked no more either.
  void stopCommunityList();
  CommunityList* communityList() const { return m_communityList.get(); }
  // Why the list could not be read the last time; empty after a list was
  // read or the list was turned off.
  const QString& communityListProblem() const { return m_communityListProblem; }
  // On (the default), a list that names other servers has them asked at
  // once; off, from the next round.
  void setRefreshOnNewList(bool on) { m_refreshOnNewList = on; }
  // Whether the last fetch read a list.
  bool communityListRead() const { return m_listRead; }

  // The ticks: every `interval` split replies past their second are
  // published as they are (not for a file read at full speed, whose
  // frames' time stamps judge that), and ticked tells the front end.
  void startTicks(std::chrono::milliseconds interval);
  // One tick at `now`, as the timer gives them; a window's own redraw
  // timer may give them instead. Returns whether the table asked for a
  // redraw since the last tick.
  bool tick(DateTime now);

  // Alerts: looked for at a tick when anything was published, and once a
  // second in between. Off, the tracker still follows the servers.
  // Until this is first called, nobody follows alerts.
  void setAlerts(bool on) {
    m_alertsOn = on;
    m_followAlerts = true;
  }
  void setFriends(const std::vector<std::string>& friends) { m_alertTracker.setFriends(friends); }
  void setAlertLanguage(Language language) { m_alertTracker.setLanguage(language); }

 signals:
  // A tick at `now`; `published` when the table asked for a redraw since.
  void ticked(DateTime now, bool published);
  // The capture thread ended (a file done, an adapter lost, a stop).
  void captureEnded();
  // A live capture lost its adapter (`gone`) or could not read it.
  void adapterLost(bool gone);
  void adapterBack();
  // A round of questions ended (on the querier's thread, queued here).
  void roundEnded();
  // The community list: read (its servers shown, targets taken), failed
  // (one line), and a fetch ended either way.
  void communityListTaken();
  void communityListFailed(const QString& line);
  void communityListFetched();
  // An alert to show now (a gathered one).
  void alertReady(const Alert& alert);

 private:
  void captureFinished();
  void resumeLostAdapter();
  void takeCommunityList();
  // The silent servers that are asked no more are shown no more.
  void forgetSilentNotAsked();
  void lookForAlerts(DateTime now);

  ServerTable m_table;
  std::string m_file;
  bool m_fullSpeed = false;
  std::function<void()> m_onFrame, m_onBatchEnd;
  bool m_resume = false;
  QTimer m_resumeTimer;
  QTimer m_tickTimer;
  std::vector<QueryTarget> m_ownTargets, m_listedTargets;
  QString m_communityListProblem;
  bool m_listRead = false;
  size_t m_lastRoundAsked = 0;
  AlertTracker m_alertTracker;
  AlertGatherer m_alertGatherer;
  bool m_alertsOn = false;
  bool m_followAlerts = false;
  bool m_refreshOnNewList = true;
  DateTime m_lastAlertLook = 0;
  // Publishes into the table; stops before the questions and the capture.
  std::unique_ptr<CommunityList> m_communityList;
  std::unique_ptr<QuerySession> m_querying;
  // After everything its thread uses, so that it stops first.
  std::unique_ptr<CaptureComponent> m_capture;
};
