// The servers to ask, as the user names them: host[:port] texts and the
// list file of one a line.
#include <algorithm>
#include <istream>
#include <ostream>

#include "query/ServerQuerier.h"
#include "text/EscapeControls.h"

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool hostNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}
// The text in single quotes, for a message on a terminal: a binary list
// file cannot send control sequences to the terminal that reads the warning.
std::string quoted(std::string_view text) {
  std::string result = escapeControls(text);
  result.insert(result.begin(), '\'');
  result += '\'';
  return result;
}

}  // namespace

std::optional<QueryTarget> parseQueryTarget(std::string_view text, std::string& error) {
  text = trimmed(text);
  QueryTarget target;
  const size_t colon = text.find(':');
  std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    unsigned number = 0;
    bool digits = !port.empty() && port.size() <= 5;
    for (const char c : port) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits || number == 0 || number > 65535) {
      error = quoted(text) + " has no port from 1 to 65535 after the colon";
      return std::nullopt;
    }
    target.port = static_cast<uint16_t>(number);
  }
  if (host.empty() || !std::all_of(host.begin(), host.end(), hostNameCharacter)) {
    error = quoted(text) + " is not a host name or IPv4 address with an optional :port";
    return std::nullopt;
  }
  target.host = host;
  return target;
}

std::string queryTargetText(const QueryTarget& target) {
  return target.port == DefaultQueryPort ? target.host
                                         : target.host + ":" + std::to_string(target.port);
}

std::vector<QueryTarget> readServerList(std::istream& in, std::vector<std::string>& errors) {
  std::vector<QueryTarget> targets;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view text = line;
    // A Windows editor may start the file with a UTF-8 byte order mark.
    if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text = trimmed(text.substr(0, text.find('#')));
    if (text.empty()) continue;
    std::string error;
    if (auto target = parseQueryTarget(text, error))
      targets.push_back(*target);
    else
      errors.push_back("line " + std::to_string(number) + ": " + error);
  }
  return targets;
}

void writeServerList(std::ostream& out, const std::vector<QueryTarget>& targets) {
  out << "# Game servers that Vantorel asks: one host[:port] a line.\n";
  for (const QueryTarget& target : targets) out << queryTargetText(target) << '\n';
}
