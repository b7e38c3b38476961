#pragma once
// The lines of --json-lines on their way out: each written whole, in the
// order the table published them, and the output flushed once a batch of
// frames rather than once a line, unless a person reads it on a terminal.
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

#include "servers/Records.h"
#include "servers/ServerState.h"

class JsonLinesWriter {
 public:
  // `perLine`: flush after every line (a terminal). Otherwise lines added on
  // a thread that deferOnThisThread() marked wait for flush(); lines from
  // any other thread are flushed at once, as each comes alone.
  JsonLinesWriter(std::ostream& out, bool perLine);
  ~JsonLinesWriter();
  JsonLinesWriter(const JsonLinesWriter&) = delete;
  JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

  // Adds the line of `server` with its State judged at `now`. Any thread.
  void add(const ServerReply& server, const AddonFlags& addons, DateTime now);
  // Writes the lines that wait and flushes the output. Any thread.
  void flush();
  // The lines this thread adds from now on wait for flush(): the capture
  // thread's, which flushes after each batch.
  void deferOnThisThread();

  // Whether the program's own standard output is a terminal, for `perLine`.
  static bool isTerminal(const std::ostream& out);

 private:
  void writePending();

  std::ostream& m_out;
  const bool m_perLine;
  std::mutex m_mutex;
  std::string m_pending;
  bool m_written = false;  // written since the last flush
};
