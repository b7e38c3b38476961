#pragma once
// Reading a capture session to its end in the session tests.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/CaptureSession.h"

struct Seen {
  std::vector<uint8_t> bytes;
  int64_t seconds;
  uint32_t microseconds;
};

struct Collector {
  std::vector<Seen> frames;
  void operator()(const CapturedFrame& f) {
    frames.push_back({{f.bytes.begin(), f.bytes.end()}, f.seconds, f.microseconds});
  }
};

inline CaptureSession openFile(const std::string& path, ReplayPace pace = ReplayPace::FullSpeed) {
  std::string message;
  auto session = CaptureSession::openFile(path, pace, message);
  if (!session) throw std::runtime_error(message);
  return std::move(*session);
}

// Reads until the session ends; the frames seen.
inline std::vector<Seen> readAll(CaptureSession& session) {
  Collector c;
  for (int turns = 0; session.end() == CaptureEnd::Running && turns < 100000; ++turns)
    session.receive(c);
  return c.frames;
}
