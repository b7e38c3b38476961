#include "session/JsonLines.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "session/ServerJson.h"

namespace {

// The writer whose lines this thread defers, if any.
thread_local const JsonLinesWriter* deferring = nullptr;

// Beyond this the lines that wait are written (not flushed) as soon as the
// writing thread is free, so that a long batch goes out as it comes.
constexpr size_t PendingBytes = size_t{256} * 1024;
// The room of a buffer: what gathers while one is written, beyond which
// the lines' maker waits for the writing.
constexpr size_t BufferBytes = size_t{2} * 1024 * 1024;
// Buffers kept for reuse.
constexpr size_t MostSpare = 3;

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::ostream& out, bool perLine)
    : m_out(out), m_perLine(perLine), m_pieceBytes(PendingBytes) {
  if (!m_perLine) m_thread = std::thread([this] { run(); });
}

JsonLinesWriter::~JsonLinesWriter() {
  drain();
  if (!m_thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

bool JsonLinesWriter::isTerminal(const std::ostream& out) {
  return &out == &std::cout && isatty(STDOUT_FILENO) == 1;
}

void JsonLinesWriter::deferOnThisThread() { deferring = this; }

void JsonLinesWriter::flushEvery(size_t bytes) {
  const std::lock_guard<std::mutex> guard(m_mutex);
  m_flushBytes = bytes;
  m_pieceBytes = std::max(bytes, PendingBytes);
}

void JsonLinesWriter::add(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  add(server, stateOf(server, addons, now));
}

void JsonLinesWriter::add(const ServerReply& server, ServerState state) {
  std::unique_lock<std::mutex> lock(m_mutex);
  makeRoom(lock, serverJsonLineBound(server));
  // Put into room made once for the whole buffer, not cleared for each line.
  char* const start = m_pending.bytes.get() + m_used;
  char* at = start;
  putServerJsonLine(at, server, state);
  m_used += static_cast<size_t>(at - start);
  if (m_perLine) {
    m_out.write(m_pending.bytes.get(), static_cast<std::streamsize>(m_used));
    m_out.flush();
    m_used = 0;
  } else if (deferring != this) {
    wantOut(true);
  } else if (m_used >= m_pieceBytes && !m_outWanted) {
    wantOut(false);
  }
}

void JsonLinesWriter::flush() {
  const std::lock_guard<std::mutex> guard(m_mutex);
  if (m_used < m_flushBytes) return;
  // Also when what waited went out unflushed in the middle of the batch.
  if (m_used > 0 || m_unflushed) wantOut(true);
}

void JsonLinesWriter::drain() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_perLine) return;
  if (m_used > 0 || m_unflushed) wantOut(true);
  m_done.wait(lock, [this] { return !m_outWanted && !m_writing; });
}

void JsonLinesWriter::makeRoom(std::unique_lock<std::mutex>& lock, size_t bound) {
  if (m_used + bound <= m_pending.room) return;
  if (m_used > 0) {
    // What waits goes first, so that the lines stay in order.
    wantOut(false);
    m_done.wait(lock, [this] { return m_used == 0; });
  }
  if (bound > m_pending.room) {
    const size_t room = std::max(bound, BufferBytes);
    m_pending.bytes.reset(new char[room]);
    m_pending.room = room;
  }
}

void JsonLinesWriter::wantOut(bool flush) {
  m_outWanted = true;
  m_flushWanted = m_flushWanted || flush;
  // Not waited for while it writes: it looks again before it waits.
  if (!m_writing) m_wake.notify_one();
}

void JsonLinesWriter::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_outWanted; });
    if (!m_outWanted) return;
    // All that waits, in one write.
    Text text = std::exchange(m_pending, Text{});
    const size_t used = std::exchange(m_used, 0);
    const bool flush = std::exchange(m_flushWanted, false);
    m_outWanted = false;
    m_unflushed = !flush;
    // A few buffers in turn (the first ones made as they are needed).
    if (m_spare.size() >= MostSpare - 1) {
      m_pending = std::move(m_spare.front());
      m_spare.pop_front();
    }
    m_writing = true;
    m_done.notify_all();
    lock.unlock();
    m_out.write(text.bytes.get(), static_cast<std::streamsize>(used));
    if (flush) m_out.flush();
    lock.lock();
    m_writing = false;
    if (m_spare.size() < MostSpare) m_spare.push_back(std::move(text));
    m_done.notify_all();
  }
}
