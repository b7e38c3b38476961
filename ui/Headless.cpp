#include "ui/Headless.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>

#include "capture/CaptureComponent.h"
#include "servers/ServerTable.h"
#include "ui/ServerJson.h"
#include "ui/Join.h"

int runHeadless(const CommandLine& line, IPlatform& platform, std::ostream& out,
                std::ostream& err) {
  const bool fromFile = !line.CaptureFile.empty();
  ServerTable table;
  GameInstall install;
  CaptureComponent sniffer;
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  // The last frame's time stamp, kept raw: it becomes a date-time only when
  // a reply is stamped with it, not for every frame.
  long long lastSeconds = 0, lastMicroseconds = 0;
  bool anyFrame = false;
  const auto lastFrameTime = [&] {
    return anyFrame ? dateTimeFromUnix(lastSeconds, lastMicroseconds) : DateTime(0);
  };

  sniffer.setOnFrame([&](const uint8_t* frame, uint16_t length) {
    if (fromFile) {
      const CaptureHeader* header = sniffer.currentHeader();
      lastSeconds = header->Seconds;
      lastMicroseconds = header->Microseconds;
      anyFrame = true;
    }
    table.handleFrame(frame, length);
  });
  sniffer.onTerminated = [&] {
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
    doneSignal.notify_all();
  };
  if (fromFile) {
    // The records keep the capture's own time line.
    setClock(lastFrameTime);
    sniffer.selectFile(line.CaptureFile, false);
  } else if (!line.Adapter.empty()) {
    const int index = adapterIndexOf(sniffer.adapterList(), line.Adapter);
    if (index < 0) {
      err << noSuchAdapterText(line.Adapter);
      return 2;
    }
    sniffer.selectAdapter(index);
  }

  // Detection runs (after the command line proved sound), but a machine without the game still gets
  // its table.
  try {
    const std::optional<std::string> override =
        line.GameDir.empty() ? std::nullopt : std::optional<std::string>(line.GameDir);
    warnIfNoGameFolder(line.GameDir, err);
    if (!detectGameInstall(install, platform.programPath(), override))
      err << "vantorel: the game was not found; add-ons are taken as installed\n";
  } catch (const std::exception& error) {
    err << "vantorel: " << error.what() << '\n';
  }

  std::string message;
  bool started = false;
  try {
    started = sniffer.activate(message);
  } catch (const std::exception& error) {
    message = error.what();
  }
  if (!started) {
    reportCaptureFailure(message, sniffer.lastDriverError(), err);
    setClock(nullptr);
    return 1;
  }

  DateTime judgedAt;
  std::string fileError;
  if (fromFile) {
    std::unique_lock<std::mutex> lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    lock.unlock();
    sniffer.deactivate(message);
    judgedAt = lastFrameTime();
    fileError = sniffer.fileError();
  } else {
    std::unique_lock<std::mutex> lock(doneMutex);
    doneSignal.wait_for(lock, std::chrono::seconds(line.Seconds.value_or(DefaultJsonSeconds)),
                        [&] { return done; });
    lock.unlock();
    sniffer.deactivate(message);
    judgedAt = currentDateTime();
  }
  // Split replies whose other parts never came are printed as they are.
  table.flushReplies();
  setClock(nullptr);

  {
    const auto guard = table.lock();
    out << serversToJson(table.servers(), addonFlagsOf(install), judgedAt);
  }
  // What was read before the damage is printed; the run still fails.
  if (!fileError.empty()) {
    err << "vantorel: " << line.CaptureFile << " could not be read to its end: " << fileError
        << '\n';
    return 1;
  }
  return 0;
}
