#include "ui/JsonLines.h"

#include <unistd.h>

#include <iostream>

#include "ui/ServerJson.h"

namespace {

// The writer whose lines this thread defers, if any.
thread_local const JsonLinesWriter* deferring = nullptr;

// Beyond this the lines that wait are written (not flushed), so that a long
// batch takes no more memory than this.
constexpr size_t PendingBytes = 256 * 1024;

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::ostream& out, bool perLine)
    : m_out(out), m_perLine(perLine) {
  m_pending.reserve(PendingBytes + 16384);
}

JsonLinesWriter::~JsonLinesWriter() { flush(); }

bool JsonLinesWriter::isTerminal(const std::ostream& out) {
  return &out == &std::cout && isatty(STDOUT_FILENO) == 1;
}

void JsonLinesWriter::deferOnThisThread() { deferring = this; }

void JsonLinesWriter::add(const ServerReply& server, const AddonFlags& addons, DateTime now) {
  const std::lock_guard<std::mutex> guard(m_mutex);
  appendServerJsonLine(m_pending, server, addons, now);
  if (m_perLine || deferring != this) {
    writePending();
    m_out.flush();
    m_written = false;
  } else if (m_pending.size() >= PendingBytes) {
    writePending();
  }
}

void JsonLinesWriter::flush() {
  const std::lock_guard<std::mutex> guard(m_mutex);
  writePending();
  // A batch that brought no line costs no flush.
  if (!m_written) return;
  m_out.flush();
  m_written = false;
}

void JsonLinesWriter::writePending() {
  if (m_pending.empty()) return;
  m_out.write(m_pending.data(), static_cast<std::streamsize>(m_pending.size()));
  m_pending.clear();
  m_written = true;
}
