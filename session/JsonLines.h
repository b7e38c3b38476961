#pragma once
// The lines of --json-lines on their way out: each written whole, in the
// order the table published them, and the output flushed once a batch of
// frames rather than once a line, unless a person reads it on a terminal.
// Into a file or a pipe the lines are written by a thread of their own, so
// that the thread that reads frames only formats them.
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
  // alone.
  JsonLinesWriter(std::ostream& out, bool perLine);
  // drain(), then the writing thread ends.
  ~JsonLinesWriter();
  JsonLinesWriter(const JsonLinesWriter&) = delete;
  JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

  // Adds the line of `server` with its State judged at `now`. Any thread.
  void add(const ServerReply& server, const AddonFlags& addons, DateTime now);
  // The same with its State judged already.
  void add(const ServerReply& server, ServerState state);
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
  // Hands the lines that wait to the writing thread; the lock is held.
  void handOver(std::unique_lock<std::mutex>& lock, bool flush);
  void run();

  std::ostream& m_out;
  const bool m_perLine;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  // The lines that wait are m_pending's first m_used bytes; the rest of it
  // is room, made once.
  std::string m_pending;
  size_t m_used = 0;
  struct Batch {
    std::string text;
    size_t used = 0;     // its bytes that are lines
    bool flush = false;  // the output is flushed after it
  };
  // Handed over, oldest first.
  std::deque<Batch> m_ready;
  std::vector<std::string> m_spare;  // written buffers, for reuse
  bool m_unflushed = false;          // handed over last without a flush
  bool m_writing = false;
  bool m_stop = false;
  std::thread m_thread;
};
