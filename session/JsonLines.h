#pragma once
// The lines of --json-lines on their way out: each written whole, in the
// order the table published them, and the output flushed once a batch of
// frames rather than once a line, unless a person reads it on a terminal.
// Into a file or a pipe the lines are written by a thread of their own, so
// that the thread that reads frames only formats them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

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
  // From now on the lines that wait go out once `bytes` of them do (and at
  // drain()), not at every flush(): for a capture file read at full speed,
  // whose batches come back to back, so that the output takes fewer and
  // larger writes.
  void flushEvery(size_t bytes);

  // Whether the program's own standard output is a terminal, for `perLine`.
  static bool isTerminal(const std::ostream& out);

 private:
  // A buffer of lines: room made once, not cleared for each line.
  struct Text {
    std::unique_ptr<char[]> bytes;
    size_t room = 0;
  };
  // Makes room for `bound` bytes more after the lines that wait, first
  // handing those to the writing thread when they would not fit; the lock
  // is held.
  void makeRoom(std::unique_lock<std::mutex>& lock, size_t bound);
  // The lines that wait go out as soon as the writing thread is free,
  // `flush`ed after; the lock is held.
  void wantOut(bool flush);
  void run();

  std::ostream& m_out;
  const bool m_perLine;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  // The lines that wait are m_pending's first m_used bytes. The writing
  // thread takes them all at once: while it writes, the lines of the
  // batches that follow gather, and go out in one write after.
  Text m_pending;
  size_t m_used = 0;
  size_t m_flushBytes = 0;  // flush() waits for this many
  size_t m_pieceBytes;      // a long batch goes out in pieces of this many
  // Written buffers, the one written longest ago first: the next lines go
  // into one that the writing thread has not read from lately.
  std::deque<Text> m_spare;
  bool m_outWanted = false;    // the lines that wait are to go out now
  bool m_flushWanted = false;  // and the output flushed after them
  bool m_unflushed = false;    // written last without a flush
  bool m_writing = false;
  bool m_stop = false;
  std::thread m_thread;
};
