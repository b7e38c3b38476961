/*
 * Finds the adapter that an -i value means and words the lines a start prints when the adapter,
 * the capture or the given game folder fails. The lookup and its error text share adapterNumber(),
 * so they agree on what counts as a number.
 */
#include "session/StartNotices.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "capture/CaptureHelper.h"
#include "install/GameFolderCheck.h"

void warnIfNoGameFolder(const std::string& gameDir, std::ostream& err) {
  if (gameDir.empty()) return;
  const std::string problem = gameFolderProblem(gameDir);
  if (!problem.empty())
    err << "vantorel: --game-dir " << problem << "; looking elsewhere for the game\n";
}

void reportCaptureFailure(const std::string& message, const std::string& driverReason,
                          std::ostream& err) {
  err << "vantorel: " << message;
  if (!driverReason.empty()) err << ": " << driverReason;
  err << '\n';
  if (lacksCaptureRight(driverReason))
    err << "vantorel: " << captureRightsAdvice(defaultHelperPath());
}

namespace {

// A number as -i takes it: decimal digits only, at least 1; else 0.
size_t adapterNumber(const std::string& text) {
  size_t number = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  // "1x" stops before the end and a number too large for size_t sets ec; both give 0.
  return ec == std::errc() && ptr == end && !text.empty() && text[0] != '+' ? number : 0;
}

}  // namespace

// The name is tried first: in a list of "2" and "eth0", "2" gives index 0, not 1.
int adapterIndexOf(const std::vector<std::string>& adapters, const std::string& name) {
  const auto it = std::find(adapters.begin(), adapters.end(), name);
  if (it != adapters.end()) return static_cast<int>(it - adapters.begin());
  const size_t number = adapterNumber(name);
  return number >= 1 && number <= adapters.size() ? static_cast<int>(number - 1) : -1;
}

std::string noSuchAdapterText(const std::string& name) {
  // "0" is no valid number here, so it is reported as a name.
  if (adapterNumber(name) > 0) return "vantorel: no adapter number " + name + " (-D lists them)\n";
  return "vantorel: no adapter named \"" + name + "\" (-D lists them)\n";
}
