#include "servers/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {

std::mutex clockMutex;
std::function<DateTime()> installedClock;

long localOffset(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace

DateTime dateTimeFromUnix(long long seconds, long long microseconds) {
  const double local = static_cast<double>(seconds + localOffset(static_cast<time_t>(seconds))) +
                       static_cast<double>(microseconds) / 1e6;
  return UnixEpochDay + local / SecondsPerDay;
}

DateTime currentDateTime() {
  {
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
}
