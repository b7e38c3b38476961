/*
 * Finds, reads and saves the list of servers to ask, and runs the querier that asks them. Command
 * line entries and list files become one vector of targets, which a session's querier can be
 * given. Answers reach the table through the handler set in the session's constructor, so the
 * table must outlive the session. A one-time run calls start, then finishOnce; otherwise stop or
 * the destructor ends the asking.
 */
#include "session/Querying.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "servers/Clock.h"
#include "servers/ServerTable.h"

std::string defaultServerListPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the standard says.
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives a path relative to the working directory:
    // ./.config/vantorel/servers.
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return (base / "vantorel" / "servers").string();
}

bool loadServerList(const std::string& path, std::vector<QueryTarget>& targets,
                    std::vector<std::string>& warnings, std::string& error) {
  // A folder opens as a stream but reads nothing: it is named as such,
  // not taken for an empty list.
  std::error_code ec;
  // errno carries the reason to the message below: EISDIR skips the open, while 0 clears any stale
  // value before open can set its own.
  errno = std::filesystem::is_directory(path, ec) ? EISDIR : 0;
  std::ifstream in;
  if (errno == 0) in.open(path);
  if (!in.is_open()) {
    error = "cannot read the server list " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> bad;
  const std::vector<QueryTarget> listed = readServerList(in, bad);
  if (in.bad()) {
    error = "cannot read the server list " + path + ": read error";
    return false;
  }
  // Appended only after the whole read succeeded, so a failure leaves the caller's targets as they
  // were.
  for (const QueryTarget& target : listed) targets.push_back(target);
  for (const std::string& line : bad)
    warnings.push_back(std::string(path).append(", ").append(line));
  return true;
}

bool saveServerList(const std::string& path, const std::vector<QueryTarget>& targets,
                    std::string& error) {
  std::error_code ec;
  // The result is not checked: a bare file name has an empty parent, and a folder that could not
  // be made shows up when the stream fails to open.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Written beside and renamed, so that a failed write keeps the old list.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    writeServerList(out, targets);
    // Closed before the test, since buffered bytes may fail to reach the disk only at the flush.
    out.close();
    if (!out) {
      error = "cannot write the server list " + path;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write the server list " + path + ": " + ec.message();
    return false;
  }
  return true;
}

bool collectQueryTargets(const std::vector<std::string>& queries, const std::string& serversFile,
                         std::vector<QueryTarget>& targets, std::vector<std::string>& warnings,
                         std::string& error) {
  for (const std::string& text : queries) {
    std::string why;
    const auto target = parseQueryTarget(text, why);
    if (!target) {
      error = "--query: " + why;
      return false;
    }
    targets.push_back(*target);
  }
  if (!serversFile.empty()) return loadServerList(serversFile, targets, warnings, error);
  if (queries.empty()) {
    const std::string path = defaultServerListPath();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      std::string ignored;
      // The default list was not asked for by name, so failing to read it is a warning and the run
      // goes on.
      if (!loadServerList(path, targets, warnings, ignored)) warnings.push_back(ignored);
    }
  }
  return true;
}

QuerySession::QuerySession(ServerTable& table, QueryOptions options, Notice notice,
                           ServerQuerier::RoundHandler onRound)
    : m_table(table),
      m_querier(
          std::move(options),
          [this](const QueryAnswer& answer) {
            m_table.handlePayload(answer.address, answer.port, answer.payload, currentDateTime(),
                                  answer.roundTripMs);
          },
          std::move(notice), std::move(onRound)) {}

QuerySession::~QuerySession() { stop(); }

bool QuerySession::start(std::string& error) {
  m_table.setBothRoads(true);
  return m_querier.start(error);
}

void QuerySession::stop() { m_querier.stop(); }

void QuerySession::finishOnce() {
  m_querier.waitUntilDone();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (m_table.pendingReplies() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Polling ends when no split reply is pending or the second is over; the querier stops before
  // the flush publishes incomplete replies.
  m_querier.stop();
  m_table.flushReplies();
}
