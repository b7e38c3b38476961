#pragma once
// What the headless run tests share: a platform that records what is
// asked of it, and a capture file whose frames are known one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "FrameBuilder.h"
#include "RecordingPlatform.h"

class HeadlessTest : public ::testing::Test {
 protected:
  RecordingPlatform platform;
};

// Two Giants servers heard at times t0 on, another game's reply, two frames
// that are no reply (another port, TCP), and a long silence of the first.
inline std::vector<TestFrame> countedFrames(long t0) {
  const std::string first =
      "\\gamename\\giants\\gamever\\1.400\\hostname\\First\\numplayers\\1"
      "\\maxplayers\\8\\gamemode\\openplaying";
  const std::string second =
      "\\gamename\\giants\\gamever\\1.400\\hostname\\Second\\numplayers\\0"
      "\\maxplayers\\8\\gamemode\\openplaying";
  return {{t0, 0, makeFrame(first, {10, 0, 0, 1})},
          {t0 + 1, 0, makeFrame(second, {10, 0, 0, 2})},
          {t0 + 2, 0, makeFrame("\\gamename\\quake\\hostname\\Other", {10, 0, 0, 9})},
          {t0 + 3, 0, makeFrame(second, {10, 0, 0, 3}, 8912)},
          {t0 + 4, 0, makeFrame(second, {10, 0, 0, 4}, 8911, 6)},
          {t0 + 5, 0, makeFrame(first, {10, 0, 0, 1})},
          // First falls silent for longer than a server stays current.
          {t0 + 400, 0, makeFrame(second, {10, 0, 0, 2})}};
}
