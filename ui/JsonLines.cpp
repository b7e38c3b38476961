#include "ui/JsonLines.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "ui/ServerJson.h"

namespace {

// The writer whose lines this thread defers, if any.
thread_local const JsonLinesWriter* deferring = nullptr;

// Beyond this many lines the lines that wait are handed over (not
// flushed), so that a long batch holds no more records than a few of these.
constexpr size_t PendingLines = 256;
// The writing thread writes its text out whenever it is this long, so
// that a batch of long lines takes no more memory than this and one line.
constexpr size_t TextBytes = 256 * 1024;
// The most batches handed over and not yet written: beyond them the lines'
// maker waits for the writing.
constexpr size_t MostReady = 8;
// Emptied lists of lines kept for reuse.
constexpr size_t MostSpare = 4;

void writeText(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::ostream& out, bool perLine, const AddonFlags& addons)
    : m_out(out), m_perLine(perLine), m_addons(addons) {
  m_pending.reserve(PendingLines);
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

void JsonLinesWriter::add(ServerRef server, DateTime now) {
  if (m_perLine || deferring != this) {
    // Formatted here, before the lock: this thread's line goes out at once.
    Line line;
    appendServerJsonLine(line.text, *server, m_addons, now);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_perLine) {
      writeText(m_out, line.text);
      m_out.flush();
      return;
    }
    m_pending.push_back(std::move(line));
    handOver(lock, true);
    return;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  release();
  m_pending.push_back(Line{std::move(server), now, {}});
  if (m_pending.size() >= PendingLines) handOver(lock, false);
}

void JsonLinesWriter::flush() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (deferring == this) release();
  // Also when what waits went out unflushed in the middle of the batch.
  if (!m_pending.empty() || m_unflushed) handOver(lock, true);
}

void JsonLinesWriter::drain() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_perLine) return;
  if (!m_pending.empty() || m_unflushed) handOver(lock, true);
  m_done.wait(lock, [this] { return m_ready.empty() && !m_writing; });
}

void JsonLinesWriter::handOver(std::unique_lock<std::mutex>& lock, bool flush) {
  m_done.wait(lock, [this] { return m_ready.size() < MostReady; });
  std::vector<Line> next;
  if (!m_spare.empty()) {
    next = std::move(m_spare.back());
    m_spare.pop_back();
  } else {
    next.reserve(PendingLines);
  }
  m_ready.push_back(Batch{std::exchange(m_pending, std::move(next)), flush});
  m_unflushed = !flush;
  m_wake.notify_one();
}

void JsonLinesWriter::release() {
  for (std::vector<Line>& lines : m_written) {
    lines.clear();
    if (m_spare.size() < MostSpare) m_spare.push_back(std::move(lines));
  }
  m_written.clear();
}

void JsonLinesWriter::run() {
  // Room that is written over and never cleared: a line is put at the end
  // of what waits, in room made for its longest.
  size_t room = TextBytes + 16384;
  auto text = std::make_unique<char[]>(room);
  size_t used = 0;
  const auto writeOut = [&] {
    m_out.write(text.get(), static_cast<std::streamsize>(used));
    used = 0;
  };
  const auto makeRoom = [&](size_t bytes) {
    if (room - used >= bytes) return;
    writeOut();
    if (room < bytes) {
      room = bytes;
      text = std::make_unique<char[]>(room);
    }
  };
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_ready.empty(); });
    if (m_ready.empty()) return;
    Batch batch = std::move(m_ready.front());
    m_ready.pop_front();
    m_writing = true;
    lock.unlock();
    bool records = false;
    for (const Line& line : batch.lines) {
      if (line.server) {
        makeRoom(serverJsonLineBound(*line.server));
        used = static_cast<size_t>(
            putServerJsonLine(text.get() + used, *line.server, m_addons, line.now) - text.get());
        records = true;
      } else {
        makeRoom(line.text.size());
        std::memcpy(text.get() + used, line.text.data(), line.text.size());
        used += line.text.size();
      }
      if (used >= TextBytes) writeOut();
    }
    writeOut();
    if (batch.flush) m_out.flush();
    lock.lock();
    m_writing = false;
    // Lines that hold no record are let go of here; the others by the
    // thread that added them.
    if (records) {
      m_written.push_back(std::move(batch.lines));
    } else {
      batch.lines.clear();
      if (m_spare.size() < MostSpare) m_spare.push_back(std::move(batch.lines));
    }
    m_done.notify_all();
  }
}
