#include "session/JsonLines.h"

#include <unistd.h>

#include <iostream>
#include <utility>

#include "session/ServerJson.h"

namespace {

// The writer whose lines this thread defers, if any.
thread_local const JsonLinesWriter* deferring = nullptr;

// Beyond this the lines that wait are handed over (not flushed), so that a
// long batch takes no more memory than a few of these.
constexpr size_t PendingBytes = size_t{256} * 1024;
// The most buffers handed over and not yet written: beyond them the lines'
// maker waits for the writing.
constexpr size_t MostReady = 8;

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::ostream& out, bool perLine) : m_out(out), m_perLine(perLine) {
  m_pending.resize(PendingBytes + 16384);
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

void JsonLinesWriter::add(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  add(server, stateOf(server, addons, now));
}

void JsonLinesWriter::add(const ServerReply& server, ServerState state) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const size_t bound = serverJsonLineBound(server);
  if (m_used + bound > m_pending.size()) {
    // What waits goes first, so that the lines stay in order.
    if (m_used > 0) handOver(lock, false);
    if (bound > m_pending.size()) m_pending.resize(bound);
  }
  // Put into room made once for the whole buffer, not cleared for each line.
  char* const start = m_pending.data() + m_used;
  char* at = start;
  putServerJsonLine(at, server, state);
  m_used += static_cast<size_t>(at - start);
  if (m_perLine) {
    m_out.write(m_pending.data(), static_cast<std::streamsize>(m_used));
    m_out.flush();
    m_used = 0;
  } else if (deferring != this) {
    handOver(lock, true);
  } else if (m_used >= PendingBytes) {
    handOver(lock, false);
  }
}

void JsonLinesWriter::flush() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Also when what waits went out unflushed in the middle of the batch.
  if (m_used > 0 || m_unflushed) handOver(lock, true);
}

void JsonLinesWriter::drain() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_perLine) return;
  if (m_used > 0 || m_unflushed) handOver(lock, true);
  m_done.wait(lock, [this] { return m_ready.empty() && !m_writing; });
}

void JsonLinesWriter::handOver(std::unique_lock<std::mutex>& lock, bool flush) {
  m_done.wait(lock, [this] { return m_ready.size() < MostReady; });
  std::string next;
  if (!m_spare.empty()) {
    next = std::move(m_spare.back());
    m_spare.pop_back();
  } else {
    next.resize(PendingBytes + 16384);
  }
  m_ready.push_back({std::exchange(m_pending, std::move(next)), m_used, flush});
  m_used = 0;
  m_unflushed = !flush;
  m_wake.notify_one();
}

void JsonLinesWriter::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_ready.empty(); });
    if (m_ready.empty()) return;
    Batch batch = std::move(m_ready.front());
    m_ready.pop_front();
    m_writing = true;
    lock.unlock();
    m_out.write(batch.text.data(), static_cast<std::streamsize>(batch.used));
    if (batch.flush) m_out.flush();
    lock.lock();
    m_writing = false;
    if (m_spare.size() < 2) m_spare.push_back(std::move(batch.text));
    m_done.notify_all();
  }
}
