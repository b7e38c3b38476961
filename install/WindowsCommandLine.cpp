// The words of a Windows command line, split as the C runtime of the game
// splits them (the rules are in install/Launch.h).
#include <string>
#include <vector>

#include "install/Launch.h"

std::vector<std::string> splitWindowsCommandLine(const std::string& parameters) {
  std::vector<std::string> arguments;
  const size_t n = parameters.size();
  size_t p = 0;
  for (;;) {
    while (p < n && (parameters[p] == ' ' || parameters[p] == '\t')) ++p;
    if (p >= n) break;
    std::string argument;
    bool inQuotes = false;
    for (;;) {
      size_t backslashes = 0;
      while (p < n && parameters[p] == '\\') {
        ++p;
        ++backslashes;
      }
      bool copy = true;
      if (p < n && parameters[p] == '"') {
        if (backslashes % 2 == 0) {
          if (inQuotes && p + 1 < n && parameters[p + 1] == '"') {
            ++p;  // two quotes inside quotes: one literal quote
          } else {
            copy = false;
          }
          inQuotes = !inQuotes;
        }
        backslashes /= 2;
      }
      argument.append(backslashes, '\\');
      if (p >= n || (!inQuotes && (parameters[p] == ' ' || parameters[p] == '\t'))) break;
      if (copy) argument += parameters[p];
      ++p;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}
