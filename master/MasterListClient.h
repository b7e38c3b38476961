#pragma once
// Fetches the community's server list over HTTP(S), at start and then at a
// steady interval, without blocking the thread it lives on.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <vector>

#include "master/MasterList.h"

constexpr std::chrono::milliseconds DefaultMasterTimeout{10000};

class MasterListClient : public QObject {
  Q_OBJECT

 public:
  explicit MasterListClient(const QUrl& url, QObject* parent = nullptr);
  ~MasterListClient() override;

  void setUrl(const QUrl& url) { m_url = url; }
  const QUrl& url() const { return m_url; }
  // The whole fetch, redirects included, must end within this time.
  void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

  // Starts one fetch; does nothing while one is running.
  void fetch();
  // Fetches now and then every `interval`; stop() ends that.
  void start(std::chrono::milliseconds interval);
  void stop();
  bool busy() const { return m_reply != nullptr; }

  // The last list read. A failed fetch leaves it as it was.
  const std::vector<ListedServer>& servers() const { return m_servers; }

 signals:
  // servers() holds a newly read list (it may be empty).
  void listRead();
  // One line: why the list could not be read, or what of it was left out.
  // What the list's server said in it has its control characters escaped.
  void problem(const QString& line);
  // A fetch has ended, whatever its outcome.
  void finished();

 private:
  void onReadyRead();
  void onFinished();
  QString failureText() const;

  QNetworkAccessManager m_network;
  QUrl m_url;
  std::chrono::milliseconds m_timeout = DefaultMasterTimeout;
  QTimer m_interval;
  QTimer m_deadline;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_body;
  bool m_timedOut = false;
  bool m_tooLarge = false;
  std::vector<ListedServer> m_servers;
};
