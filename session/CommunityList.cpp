/*
 * Turns each list read from the master into shown records and query targets. Records are published
 * before listRead goes out, so whoever takes targets() on that signal finds the servers already in
 * the table.
 */
#include "session/CommunityList.h"

#include <algorithm>
#include <new>

#include "servers/ServerTable.h"

CommunityList::CommunityList(ServerTable& table, const QUrl& url, QObject* parent)
    : QObject(parent), m_table(table), m_client(url) {
  connect(&m_client, &MasterListClient::listRead, this, [this] {
    publishListedServers(m_table, m_client.servers(), currentDateTime());
    emit listRead();
  });
  connect(&m_client, &MasterListClient::problem, this, &CommunityList::problem);
}

std::vector<QueryTarget> listedTargets(const std::vector<ListedServer>& servers) {
  std::vector<QueryTarget> targets;
  for (const ListedServer& server : servers) {
    QueryTarget target{addressToText(server.address), DefaultQueryPort};
    // Two servers on one address with different game ports give the same target, which is kept
    // once, in the place of the first.
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
      targets.push_back(std::move(target));
  }
  return targets;
}

size_t publishListedServers(ServerTable& table, const std::vector<ListedServer>& servers,
                            DateTime now) {
  size_t shown = 0;
  // Out of memory, the servers not yet shown wait for the next list.
  try {
    for (const ListedServer& server : servers)
      if (table.publishListed(listedRecord(server, now))) ++shown;
  } catch (const std::bad_alloc&) {
  }
  // After a failed allocation this still counts the servers shown before it.
  return shown;
}

std::vector<QueryTarget> joinTargets(const std::vector<QueryTarget>& own,
                                     const std::vector<QueryTarget>& listed) {
  std::vector<QueryTarget> joined = own;
  // Compared with `own` only: repeats within `listed` would stay, so it should come from
  // listedTargets.
  for (const QueryTarget& target : listed)
    if (std::find(own.begin(), own.end(), target) == own.end()) joined.push_back(target);
  return joined;
}
