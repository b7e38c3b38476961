#pragma once
// What a start says on standard error about its adapter, the capture right
// and the game folder, for the window and the headless run alike.
#include <iosfwd>
#include <string>
#include <vector>

// One line on `err` when --game-dir names a folder without the game, which
// detection then passes over.
void warnIfNoGameFolder(const std::string& gameDir, std::ostream& err);

// The line on standard error for a capture that could not start: the
// message, libpcap's reason, and what to do when rights are missing.
void reportCaptureFailure(const std::string& message, const std::string& driverReason,
                          std::ostream& err);

// Index of the adapter that -i names in the list, or -1: the adapter of that
// name, else, as with tcpdump, a number N picks the N-th (counted from 1, as
// -D numbers them). And the line that says there is none.
int adapterIndexOf(const std::vector<std::string>& adapters, const std::string& name);
std::string noSuchAdapterText(const std::string& name);
