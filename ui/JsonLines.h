#pragma once
// The lines of --json-lines on their way out: each written whole, in the
// order the table published them, and the output flushed once a batch of
// frames rather than once a line, unless a person reads it on a terminal.
// Into a file or a pipe the lines are formatted and written by a thread of
// their own: the thread that reads frames hands over the published records
// (which nobody changes once published) and goes on reading.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "servers/Records.h"
#include "servers/ServerState.h"

class JsonLinesWriter {
 public:
  // `perLine`: every line is written and flushed as it comes (a terminal).
  // Otherwise lines added on a thread that deferOnThisThread() marked wait
  // for flush(); lines from any other thread go out at once, as each comes
  // alone. Every line's State is judged with `addons`.
  JsonLinesWriter(std::ostream& out, bool perLine, const AddonFlags& addons);
  // drain(), then the writing thread ends.
  ~JsonLinesWriter();
  JsonLinesWriter(const JsonLinesWriter&) = delete;
  JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

  // Adds the line of `server` with its State judged at `now`. Any thread;
  // the record must not change afterwards.
  void add(ServerRef server, DateTime now);
  // The lines added so far go out and the output is flushed. Any thread.
  void flush();
  // flush(), and waits until the lines are written.
  void drain();
  // The lines this thread adds from now on wait for flush(): the capture
  // thread's, which flushes after each batch.
  void deferOnThisThread();

  // Whether the program's own standard output is a terminal, for `perLine`.
  static bool isTerminal(const std::ostream& out);

 private:
  // A record to be formatted by the writing thread, or a line formatted
  // already (by a thread that does not defer, so that it holds no record).
  struct Line {
    ServerRef server;
    DateTime now = 0;
    std::string text;
  };
  struct Batch {
    std::vector<Line> lines;
    bool flush = false;
  };

  // Hands the lines that wait to the writing thread; the lock is held.
  void handOver(std::unique_lock<std::mutex>& lock, bool flush);
  // Lets go of the records of written batches; the lock is held.
  void release();
  void run();

  std::ostream& m_out;
  const bool m_perLine;
  const AddonFlags m_addons;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::vector<Line> m_pending;
  std::deque<Batch> m_ready;  // handed over, oldest first
  // Written, with the records still held: the deferring thread lets go of
  // them, so that the table, which reuses a record on that thread once it
  // holds it alone, sees every use of it end before its own.
  std::vector<std::vector<Line>> m_written;
  std::vector<std::vector<Line>> m_spare;  // emptied, for reuse
  bool m_unflushed = false;                // handed over last without a flush
  bool m_writing = false;
  bool m_stop = false;
  std::thread m_thread;
};
