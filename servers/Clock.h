#pragma once
// Date-times are day counts since 30 December 1899 in local time, the
// fraction being the time of day. The clock is replaceable so that a replay
// can stamp records with the capture's own time line.
#include <functional>

using DateTime = double;

constexpr double SecondsPerDay = 86400.0;

// The current local date-time, from the installed clock (the system clock
// unless setClock replaced it).
DateTime currentDateTime();

// Installs another clock; an empty function restores the system clock.
void setClock(std::function<DateTime()> clock);

// Local date-time of a Unix time stamp given in seconds and microseconds.
DateTime dateTimeFromUnix(long long seconds, long long microseconds);

// 1970-01-01 as a day count.
constexpr double UnixEpochDay = 25569.0;
