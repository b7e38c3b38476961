#include "capture/HelperProtocol.h"

#include <charconv>

namespace {

constexpr std::string_view DropsWords = "kernel drops ";

}  // namespace

std::string helperDropsLine(uint64_t drops) {
  return std::string(HelperLinePrefix) + std::string(DropsWords) + std::to_string(drops);
}

std::optional<uint64_t> parseHelperDropsLine(std::string_view line) {
  if (!line.starts_with(HelperLinePrefix)) return std::nullopt;
  line.remove_prefix(HelperLinePrefix.size());
  if (!line.starts_with(DropsWords)) return std::nullopt;
  line.remove_prefix(DropsWords.size());
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return value;
}

std::string helperLine(std::string_view text) {
  return std::string(HelperLinePrefix) + std::string(text);
}

std::vector<std::string> helperLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.starts_with(HelperLinePrefix)) line.erase(0, HelperLinePrefix.size());
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
