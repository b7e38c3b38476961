#include "servers/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {

std::mutex clockMutex;
std::function<DateTime()> installedClock;
// Read without the mutex on every reply: most runs never install a clock.
std::atomic<bool> clockInstalled{false};

long localOffset(time_t t) {
  // Replies come many to a second: the zone's offset is looked up once per
  // second and thread, not for every record.
  thread_local time_t cachedSecond = -1;
  thread_local long cachedOffset = 0;
  if (t != cachedSecond) {
    tm local{};
    localtime_r(&t, &local);
    cachedOffset = local.tm_gmtoff;
    cachedSecond = t;
  }
  return cachedOffset;
}

}  // namespace

DateTime dateTimeFromUnix(long long seconds, long long microseconds) {
  const double local = static_cast<double>(seconds + localOffset(static_cast<time_t>(seconds))) +
                       static_cast<double>(microseconds) / 1e6;
  return UnixEpochDay + local / SecondsPerDay;
}

DateTime currentDateTime() {
  if (clockInstalled.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(clockMutex);
    if (installedClock) return installedClock();
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return dateTimeFromUnix(us / 1000000, us % 1000000);
}

void setClock(std::function<DateTime()> clock) {
  std::lock_guard<std::mutex> lock(clockMutex);
  installedClock = std::move(clock);
  clockInstalled.store(static_cast<bool>(installedClock), std::memory_order_release);
}
