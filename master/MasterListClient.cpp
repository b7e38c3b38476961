#include "master/MasterListClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "text/EscapeControls.h"

namespace {

constexpr int MaxRedirects = 5;

QString sizeText(qsizetype bytes) {
  return QString::number(bytes / (qsizetype{1024} * 1024)) + QStringLiteral(" MB");
}

// A line for the user's terminal: reason phrases, error texts and addresses
// in it come from the list's server.
QString escaped(const QString& line) {
  return QString::fromStdString(escapeControls(line.toStdString()));
}

}  // namespace

MasterListClient::MasterListClient(const QUrl& url, QObject* parent) : QObject(parent), m_url(url) {
  m_deadline.setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the deadline is a promise.
  m_deadline.setTimerType(Qt::PreciseTimer);
  connect(&m_deadline, &QTimer::timeout, this, [this] {
    if (!m_reply) return;
    m_timedOut = true;
    m_reply->abort();
  });
  connect(&m_interval, &QTimer::timeout, this, &MasterListClient::fetch);
}

MasterListClient::~MasterListClient() {
  // The reply would otherwise report to a half-destroyed object.
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    delete m_reply.data();
  }
}

void MasterListClient::fetch() {
  if (m_reply) return;
  QNetworkRequest request(m_url);
  // Redirects are followed, but never from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(MaxRedirects);
  request.setRawHeader("Accept", "application/json");
  m_body.clear();
  m_timedOut = false;
  m_tooLarge = false;
  m_reply = m_network.get(request);
  // Qt stops reading from the connection once this much waits unread, so a
  // flood cannot pile up behind us between two readyRead signals.
  m_reply->setReadBufferSize(MaxMasterAnswerBytes + 1);
  connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > MaxMasterAnswerBytes) {
      m_tooLarge = true;
      m_reply->abort();
    }
  });
  connect(m_reply, &QNetworkReply::readyRead, this, &MasterListClient::onReadyRead);
  connect(m_reply, &QNetworkReply::finished, this, &MasterListClient::onFinished);
  m_deadline.start(m_timeout);
}

void MasterListClient::start(std::chrono::milliseconds interval) {
  m_interval.start(interval);
  fetch();
}

void MasterListClient::stop() { m_interval.stop(); }

void MasterListClient::onReadyRead() {
  if (!m_reply || m_tooLarge || !m_reply->isOpen()) return;
  const QByteArray chunk = m_reply->readAll();
  if (m_body.size() + chunk.size() > MaxMasterAnswerBytes) {
    m_tooLarge = true;
    m_body.clear();
    m_reply->abort();
    return;
  }
  m_body += chunk;
}

QString MasterListClient::failureText() const {
  const QString where = m_url.toDisplayString(QUrl::RemoveUserInfo);
  if (m_timedOut)
    return QStringLiteral("the community server list at %1 did not answer within %2 s")
        .arg(where)
        .arg(double(m_timeout.count()) / 1000.0);
  if (m_tooLarge)
    return QStringLiteral("the community server list at %1 sent more than %2; it was not read")
        .arg(where, sizeText(MaxMasterAnswerBytes));
  // The last answer of a chain that went on too long is itself a redirect.
  if (m_reply->error() == QNetworkReply::TooManyRedirectsError)
    return QStringLiteral("the community server list at %1 redirected more than %2 times")
        .arg(where)
        .arg(MaxRedirects);
  // Qt ends the chain at an https answer that sends us to http; that
  // answer's status is the redirect's own, which says nothing of why.
  if (m_reply->error() == QNetworkReply::InsecureRedirectError) {
    const QUrl target = m_reply->url().resolved(
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    return QStringLiteral(
               "the community server list at %1 redirected to %2, which is not encrypted; a list "
               "asked for over https is never fetched over http")
        .arg(where, target.toDisplayString(QUrl::RemoveUserInfo));
  }
  const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 0 && (status < 200 || status >= 300)) {
    const QString reason =
        m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().simplified();
    return QStringLiteral("the community server list at %1 answered HTTP %2%3")
        .arg(where)
        .arg(status)
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")"));
  }
  // Qt unpacks a gzip or deflate answer itself, and refuses one that is
  // damaged or that unpacks to far more than was sent (a decompression
  // bomb) without telling which; its own text is then empty.
  const QByteArray packing = m_reply->rawHeader("Content-Encoding").trimmed().left(40);
  if (m_reply->error() == QNetworkReply::UnknownContentError && !packing.isEmpty() &&
      packing.compare("identity", Qt::CaseInsensitive) != 0)
    return QStringLiteral(
               "the community server list at %1 sent an answer packed with %2 that could not be "
               "unpacked: it is damaged, or it would unpack to far more than was sent, as a "
               "decompression bomb does; it was not read")
        .arg(where, QString::fromLatin1(packing));
  if (m_reply->error() != QNetworkReply::NoError)
    return QStringLiteral("the community server list at %1 could not be fetched: %2")
        .arg(where, m_reply->errorString().simplified());
  return {};
}

void MasterListClient::onFinished() {
  QNetworkReply* reply = m_reply;
  if (!reply) return;
  m_deadline.stop();
  onReadyRead();
  const QString failure = escaped(failureText());
  reply->deleteLater();
  m_reply = nullptr;
  const QByteArray body = std::exchange(m_body, QByteArray());

  if (!failure.isEmpty()) {
    emit problem(failure);
  } else {
    MasterListAnswer answer = parseMasterList(body, localBroadcastAddresses());
    if (answer.ok) {
      m_servers = std::move(answer.servers);
      emit listRead();
    }
    if (!answer.problem.empty()) emit problem(escaped(QString::fromStdString(answer.problem)));
    // Dotted addresses and fixed texts: nothing to escape.
    for (const std::string& line : answer.unaskable) emit problem(QString::fromStdString(line));
  }
  emit finished();
}
