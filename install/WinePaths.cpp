#include "install/WinePaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "install/WinText.h"
#include "text/Windows1252.h"

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

struct SplitPath {
  std::string base;  // a Unix folder the parts are below
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};

std::optional<SplitPath> splitWindowsPath(const std::string& path, const std::string& winePrefix) {
  SplitPath split;
  std::string rest;
  if (path.empty()) return std::nullopt;
  if (path[0] == '/') {
    split.base = "/";
    rest = path.substr(1);
  } else if (isDrivePath(path)) {
    if (winePrefix.empty()) return std::nullopt;
    const char letter = static_cast<char>(path[0] | 0x20);
    split.base = winePrefix + "/dosdevices/" + letter + ":";
    rest = utf8FromWindows1252(path.substr(2));
  } else if (isSeparator(path[0])) {
    return std::nullopt;  // a UNC path or the root of an unknown current drive
  } else {
    split.base = ".";
    rest = utf8FromWindows1252(path);
  }
  const bool unix = split.base == "/";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Windows takes ".." by the text, whether or not the folder before it
    // exists; on a Unix path it is the file system's own entry.
    if (part == ".." && !unix && !split.parts.empty() && split.parts.back() != "..") {
      split.parts.pop_back();
    } else if (part != ".." || unix || split.base == ".") {
      split.parts.push_back(std::move(part));
    }
  }
  split.trailingSeparator = endsWithSeparator(path);
  return split;
}

std::string join(const std::string& base, const std::string& name) {
  return base == "/" ? "/" + name : base + "/" + name;
}

std::optional<std::string> walk(const std::string& base, const std::vector<std::string>& parts,
                                size_t index, bool wantFolder) {
  struct stat st {};
  if (stat(base.c_str(), &st) != 0) return std::nullopt;
  if (index == parts.size()) {
    if (wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) return base;
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  const std::string& name = parts[index];
  if (auto found = walk(join(base, name), parts, index + 1, wantFolder)) return found;
  if (name == "..") return std::nullopt;

  // Windows would also take an entry whose name differs only in case; of
  // several such entries the first by name that leads on wins.
  const std::u16string wanted = utf8ToUtf16(name);
  std::vector<std::string> others;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry != name && sameNameIgnoringCase(utf8ToUtf16(entry), wanted)) {
      others.push_back(std::move(entry));
    }
  }
  std::sort(others.begin(), others.end());
  for (const std::string& entry : others) {
    if (auto found = walk(join(base, entry), parts, index + 1, wantFolder)) return found;
  }
  return std::nullopt;
}

std::string resolve(const std::string& path, const std::string& winePrefix, bool wantFolder) {
  std::optional<SplitPath> split = splitWindowsPath(path, winePrefix);
  if (!split || (split->trailingSeparator && !wantFolder)) return {};
  std::error_code ec;
  if (split->base != "/") {
    // Start from the real folder behind the drive link or the current folder.
    split->base = fs::canonical(split->base, ec).string();
    if (ec) return {};
  }
  return walk(split->base, split->parts, 0, wantFolder).value_or(std::string());
}

}  // namespace

std::string defaultWinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix) return prefix;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.wine";
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir) {
    return std::string(result->pw_dir) + "/.wine";
  }
  return {};
}

bool isDrivePath(const std::string& text) {
  const char c = text.size() >= 2 ? text[0] : '\0';
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && text[1] == ':';
}

bool endsWithSeparator(const std::string& text) {
  return !text.empty() && isSeparator(text.back());
}

void appendSeparator(std::string& text) {
  if (text.empty() || endsWithSeparator(text)) return;
  text += text[0] == '/' ? '/' : '\\';
}

std::string joinPath(const std::string& dir, const std::string& relativePath) {
  std::string path = dir;
  appendSeparator(path);
  return path + relativePath;
}

std::string unixPathOf(const std::string& path, const std::string& winePrefix) {
  const std::optional<SplitPath> split = splitWindowsPath(path, winePrefix);
  if (!split) return {};
  std::string unix = split->base == "." ? std::string() : split->base;
  for (const std::string& part : split->parts) {
    unix = unix.empty() ? part : join(unix, part);
  }
  // Returned as new strings rather than assigned: GCC 12 warns falsely
  // (-Wrestrict, its bug 105329) on assigning a one-character literal.
  if (unix.empty()) return split->trailingSeparator ? "./" : ".";
  if (split->trailingSeparator && unix.back() != '/') unix += '/';
  return unix;
}

std::string resolveFile(const std::string& path, const std::string& winePrefix) {
  return resolve(path, winePrefix, false);
}

std::string resolveFolder(const std::string& path, const std::string& winePrefix) {
  return resolve(path, winePrefix, true);
}

bool fileExists(const std::string& dir, const std::string& relativePath,
                const std::string& winePrefix) {
  return !resolveFile(joinPath(dir, relativePath), winePrefix).empty();
}
