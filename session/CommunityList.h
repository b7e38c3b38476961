#pragma once
// The community server list joined to the asking road: every listed server
// is asked on the query port like any other, and until its own reply comes
// it is shown from what the list says of it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <vector>

#include "master/MasterListClient.h"
#include "query/ServerQuerier.h"

class ServerTable;

// The servers of a list as query targets, each address once, on the query
// port (the list's own port is the game port).
std::vector<QueryTarget> listedTargets(const std::vector<ListedServer>& servers);

// Shows the servers of a list from its data, stamped `now`, except those
// whose reply is fresher (see ServerTable::publishListed). Returns how many
// were shown.
size_t publishListedServers(ServerTable& table, const std::vector<ListedServer>& servers,
                            DateTime now);

// The query targets of `own` followed by those of `listed` that `own` does
// not already name.
std::vector<QueryTarget> joinTargets(const std::vector<QueryTarget>& own,
                                     const std::vector<QueryTarget>& listed);

class CommunityList : public QObject {
  Q_OBJECT

 public:
  CommunityList(ServerTable& table, const QUrl& url, QObject* parent = nullptr);

  MasterListClient& client() { return m_client; }
  // Fetches now and then every `interval`.
  void start(std::chrono::milliseconds interval) { m_client.start(interval); }
  void stop() { m_client.stop(); }

  // The last list's servers as query targets (see listedTargets).
  std::vector<QueryTarget> targets() const { return listedTargets(m_client.servers()); }

 signals:
  // A new list was read and its servers shown: the querier should take
  // targets().
  void listRead();
  // One line for the status line or standard error.
  void problem(const QString& line);

 private:
  ServerTable& m_table;
  MasterListClient m_client;
};
