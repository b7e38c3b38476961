#include "text/VersionText.h"

namespace {

constexpr std::int64_t MaxVersionPart = 65535;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string versionText(std::int64_t major, std::int64_t minor, std::int64_t build,
                        std::int64_t revision) {
  for (const std::int64_t part : {major, minor, build, revision})
    if (part < 0 || part > MaxVersionPart) return {};
  if (major == 0 || minor > 999) return {};
  std::string text = std::to_string(major) + ".";
  if (minor <= 9) {
    if (build > 9 || revision > 9) return {};
    text += static_cast<char>('0' + minor);
    text += static_cast<char>('0' + build);
    text += static_cast<char>('0' + revision);
    return text;
  }
  std::string decimals = std::to_string(minor);
  decimals.resize(3, '0');
  return text + decimals;
}

bool isVersionText(std::string_view text) {
  const size_t point = text.find('.');
  if (point == std::string_view::npos || point == 0 || point > 5 || text.size() != point + 4)
    return false;
  if (text[0] == '0') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != point && !isDigit(text[i])) return false;
  return true;
}

std::optional<int> compareVersionTexts(std::string_view a, std::string_view b) {
  if (!isVersionText(a) || !isVersionText(b)) return std::nullopt;
  // Without leading zeros, a longer major number is the larger; at equal
  // lengths the digits order as the numbers do.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
