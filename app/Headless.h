#pragma once
// A run without window or display: capture (or read a file), then print the
// server table as JSON.
#include <iosfwd>

#include "app/CommandLine.h"
#include "install/Platform.h"

// Returns the process's exit status: 0 after printing, 1 when capture could
// not start, 2 for an unknown adapter. When `stopFd` turns readable (a byte:
// a signal's number), capture stops early, the table so far is printed, and
// the status is 128 + that number.
int runHeadless(const CommandLine& line, IPlatform& platform, std::ostream& out, std::ostream& err,
                int stopFd = -1);
