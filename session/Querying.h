#pragma once
// Asking the servers ourselves, as the window and a headless run do it: the
// list of servers to ask (the command line's, else the default list), and
// a querier whose answers go into a server table by the road captured
// replies take.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "query/ServerQuerier.h"

class ServerTable;

// Seconds between two rounds of questions without --interval.
constexpr int DefaultQueryInterval = 30;
// The longest --interval: a day. Qt's timers, which read the community list
// again, count an int of milliseconds and misfire past 24 days.
constexpr int MaxQueryInterval = 86400;

// $XDG_CONFIG_HOME/vantorel/servers, or ~/.config/vantorel/servers.
std::string defaultServerListPath();

// Reads a server list file. False with `error` when it cannot be read; the
// lines that name no server each give a warning line.
bool loadServerList(const std::string& path, std::vector<QueryTarget>& targets,
                    std::vector<std::string>& warnings, std::string& error);
// Writes the list, making its folder if need be. False with `error`.
bool saveServerList(const std::string& path, const std::vector<QueryTarget>& targets,
                    std::string& error);

// The servers to ask: every --query, then the --servers file; when neither
// is given, the default list if it exists. False with one line in `error`
// for a malformed --query or an unreadable --servers file. Warnings (bad
// lines of a list) go to `warnings`.
bool collectQueryTargets(const std::vector<std::string>& queries, const std::string& serversFile,
                         std::vector<QueryTarget>& targets, std::vector<std::string>& warnings,
                         std::string& error);

// A querier feeding a table. Answers are stamped with the table's clock
// and handed to its payload step with their round trip; while the session
// runs, a reply that the capture sees as well is taken once.
class QuerySession {
 public:
  using Notice = std::function<void(const std::string& line)>;

  QuerySession(ServerTable& table, QueryOptions options, Notice notice,
               ServerQuerier::RoundHandler onRound = {});
  ~QuerySession();

  bool start(std::string& error);
  void refresh() { m_querier.refresh(); }
  void setTargets(std::vector<QueryTarget> own, std::vector<QueryTarget> listed = {}) {
    m_querier.setTargets(std::move(own), std::move(listed));
  }
  void stop();
  // With Once: waits for the round, then for the parts of split answers
  // still on their way (at most a second), and publishes what waits.
  void finishOnce();

 private:
  ServerTable& m_table;
  ServerQuerier m_querier;
};
