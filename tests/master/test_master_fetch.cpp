#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "PrivateNetwork.h"
#include "master/MasterListClient.h"

namespace {

// The whole executable runs in a network namespace of its own; the fetch
// tests skip, saying why, when none could be made.
std::string noNetworkReason = "not set up";

class MasterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    noNetworkReason = enterPrivateNetwork();
    static int argc = 1;
    static char name[] = "test_master";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new MasterEnvironment);

struct Outcome {
  int listsRead = 0;
  QStringList problems;
};

// Runs one fetch to its end and collects what the client said.
Outcome fetchOnce(MasterListClient& client) {
  Outcome outcome;
  QEventLoop loop;
  QObject::connect(&client, &MasterListClient::listRead, &loop, [&] { ++outcome.listsRead; });
  QObject::connect(&client, &MasterListClient::problem, &loop,
                   [&](const QString& line) { outcome.problems << line; });
  QObject::connect(&client, &MasterListClient::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a hung client fails, not hangs
  client.fetch();
  loop.exec();
  return outcome;
}

// The list server on a free port of 127.0.0.1, with TLS when `tls` holds a
// certificate and its key; its port, 0 when it did not start.
int startListServer(QProcess& server, const QStringList& tls = {}) {
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(QStringLiteral("python3"),
               QStringList{QStringLiteral(VANTOREL_TEST_DATA "/../common/master_list_server.py"),
                           QStringLiteral(VANTOREL_TEST_DATA "/master")} +
                   tls);
  if (server.waitForStarted() && server.waitForReadyRead(10000))
    return server.readLine().trimmed().toInt();
  return 0;
}

void stopListServer(QProcess*& server) {
  if (!server) return;
  server->kill();
  server->waitForFinished();
  delete server;
  server = nullptr;
}

// A certificate for 127.0.0.1 that this process alone trusts, made fresh.
bool trustNewCertificate(const QTemporaryDir& dir) {
  QProcess openssl;
  openssl.setStandardOutputFile(QProcess::nullDevice());
  openssl.setStandardErrorFile(QProcess::nullDevice());
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                 dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return false;
  const auto certificates = QSslCertificate::fromPath(dir.filePath("cert.pem"));
  if (certificates.isEmpty()) return false;
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.addCaCertificates(certificates);
  QSslConfiguration::setDefaultConfiguration(configuration);
  return true;
}

class MasterFetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!noNetworkReason.empty()) return;
    s_server = new QProcess;
    s_port = startListServer(*s_server);
    if (s_certificates.isValid() && trustNewCertificate(s_certificates)) {
      s_tlsServer = new QProcess;
      s_tlsPort = startListServer(*s_tlsServer, {"--tls", s_certificates.filePath("cert.pem"),
                                                 s_certificates.filePath("key.pem")});
    }
  }
  static void TearDownTestSuite() {
    stopListServer(s_server);
    stopListServer(s_tlsServer);
  }
  void SetUp() override {
    if (!noNetworkReason.empty()) GTEST_SKIP() << noNetworkReason;
    ASSERT_GT(s_port, 0) << "the list server did not start";
  }

  static QUrl at(const QString& path) {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(s_port).arg(path));
  }

  static inline QProcess* s_server = nullptr;
  static inline int s_port = 0;
  static inline QTemporaryDir s_certificates;
  static inline QProcess* s_tlsServer = nullptr;
  static inline int s_tlsPort = 0;
};

bool hasControl(const QString& line) {
  for (const QChar c : line)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return true;
  return false;
}

TEST_F(MasterFetchTest, ReadsAListFollowingRedirects) {
  for (const char* path : {"/three_servers.json", "/redirect/three_servers.json",
                           "/redirect/redirect/three_servers.json"}) {
    MasterListClient client(at(QLatin1StringView(path)));
    const Outcome outcome = fetchOnce(client);
    EXPECT_EQ(outcome.listsRead, 1) << path << ": " << outcome.problems.join(" | ").toStdString();
    EXPECT_TRUE(outcome.problems.isEmpty()) << outcome.problems.join(" | ").toStdString();
    ASSERT_EQ(client.servers().size(), 3u) << path;
    EXPECT_EQ(client.servers()[1].sessionName, "Caf\xE9 Mecc");
  }
  MasterListClient empty(at(QStringLiteral("/empty.json")));
  const Outcome outcome = fetchOnce(empty);
  EXPECT_EQ(outcome.listsRead, 1);
  EXPECT_TRUE(outcome.problems.isEmpty());
  EXPECT_TRUE(empty.servers().empty());
}

// Every way a fetch can fail gives one line and keeps the list read before.
TEST_F(MasterFetchTest, AFailureGivesOneLineAndKeepsTheKnownServers) {
  struct Case {
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {"/malformed.json", "is not JSON"},
      {"/object.json", "not an array"},
      {"/strings_for_numbers.json", "wrong shape"},
      {"/status/500", "answered HTTP 500 (Internal Server Error)"},
      // The server's reason phrase is shown, never obeyed by the terminal.
      {"/hostile-reason", "answered HTTP 500 (Oops \\x1B]0;PWNED\\x07\\x1B[2J\\x9B31m\\x1B[H)"},
      {"/status/404", "answered HTTP 404"},
      {"/nothing-here", "answered HTTP 404"},
      {"/redirect/status/503", "answered HTTP 503"},
      {"/redirect/redirect/redirect/redirect/redirect/redirect/three_servers.json",
       "redirected more than 5 times"},
      {"/huge", "sent more than 4 MB"},
      {"/huge-unsized", "sent more than 4 MB"},
      {"/silent", "did not answer within 0.3 s"},
      {"/gzip-bomb",
       "sent an answer packed with gzip that could not be unpacked: it is damaged, or it would "
       "unpack to far more than was sent, as a decompression bomb does"},
      {"/gzip-broken", "sent an answer packed with gzip that could not be unpacked"},
  };
  for (const Case& c : cases) {
    MasterListClient client(at(QStringLiteral("/three_servers.json")));
    ASSERT_EQ(fetchOnce(client).listsRead, 1);
    client.setUrl(at(QLatin1StringView(c.path)));
    // Short for the one that never answers; the others must not run into it.
    client.setTimeout(
        std::chrono::milliseconds(std::string_view(c.path) == "/silent" ? 300 : 10000));
    const Outcome outcome = fetchOnce(client);
    EXPECT_EQ(outcome.listsRead, 0) << c.path;
    ASSERT_EQ(outcome.problems.size(), 1) << c.path;
    const QString& line = outcome.problems.front();
    EXPECT_TRUE(line.contains(QLatin1StringView(c.line))) << c.path << ": " << line.toStdString();
    EXPECT_FALSE(hasControl(line)) << line.toStdString();
    EXPECT_EQ(client.servers().size(), 3u) << c.path << " lost the known servers";
    EXPECT_FALSE(client.busy());
  }
}

// A list asked for over https is never fetched over http, and the line says
// so; https to https is followed.
TEST_F(MasterFetchTest, AnHttpsListIsNeverFollowedToHttp) {
  if (!s_tlsPort) GTEST_SKIP() << "no TLS list server (is openssl there?)";
  const QString secure = QStringLiteral("https://127.0.0.1:%1").arg(s_tlsPort);
  MasterListClient client(QUrl(secure + "/redirect/three_servers.json"));
  Outcome outcome = fetchOnce(client);
  EXPECT_EQ(outcome.listsRead, 1) << outcome.problems.join(" | ").toStdString();
  ASSERT_EQ(client.servers().size(), 3u);

  client.setUrl(QUrl(secure + QStringLiteral("/to-http/%1/three_servers.json").arg(s_port)));
  outcome = fetchOnce(client);
  EXPECT_EQ(outcome.listsRead, 0);
  ASSERT_EQ(outcome.problems.size(), 1);
  EXPECT_EQ(outcome.problems.front().toStdString(),
            QStringLiteral("the community server list at %1/to-http/%2/three_servers.json "
                           "redirected to http://127.0.0.1:%2/three_servers.json, which is not "
                           "encrypted; a list asked for over https is never fetched over http")
                .arg(secure)
                .arg(s_port)
                .toStdString());
}

TEST_F(MasterFetchTest, NoServerListeningGivesOneLine) {
  // A port nobody listens on: the namespace holds nothing but our server.
  MasterListClient client(QUrl(QStringLiteral("http://127.0.0.1:9/api/servers")));
  const Outcome outcome = fetchOnce(client);
  EXPECT_EQ(outcome.listsRead, 0);
  ASSERT_EQ(outcome.problems.size(), 1);
  EXPECT_TRUE(outcome.problems.front().contains(QLatin1StringView("could not be fetched")))
      << outcome.problems.front().toStdString();

  // The system's TLS is there: an https address fails only for want of a server.
  EXPECT_TRUE(QSslSocket::supportsSsl()) << QSslSocket::activeBackend().toStdString();
  MasterListClient secure(QUrl(QStringLiteral("https://127.0.0.1:9/api/servers")));
  const Outcome refused = fetchOnce(secure);
  ASSERT_EQ(refused.problems.size(), 1);
  EXPECT_TRUE(refused.problems.front().contains(QLatin1StringView("refused")))
      << refused.problems.front().toStdString();

  MasterListClient unresolvable(QUrl(QStringLiteral("http://list.invalid/api/servers")));
  const Outcome none = fetchOnce(unresolvable);
  ASSERT_EQ(none.problems.size(), 1);
  EXPECT_TRUE(none.problems.front().contains(QLatin1StringView("could not be fetched")))
      << none.problems.front().toStdString();
}

TEST_F(MasterFetchTest, FetchesAgainEveryInterval) {
  MasterListClient client(at(QStringLiteral("/three_servers.json")));
  int reads = 0;
  QEventLoop loop;
  QObject::connect(&client, &MasterListClient::listRead, &loop, [&] {
    if (++reads == 3) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  client.start(std::chrono::milliseconds(50));
  loop.exec();
  client.stop();
  EXPECT_EQ(reads, 3);
}

TEST_F(MasterFetchTest, AFetchDoesNotStartWhileOneRuns) {
  MasterListClient client(at(QStringLiteral("/silent")));
  client.setTimeout(std::chrono::milliseconds(200));
  int finished = 0;
  QObject::connect(&client, &MasterListClient::finished, [&] { ++finished; });
  client.fetch();
  EXPECT_TRUE(client.busy());
  client.fetch();
  QEventLoop loop;
  QObject::connect(&client, &MasterListClient::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  QTimer::singleShot(400, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(finished, 1);
}

}  // namespace
