#include "install/WineRegistry.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "install/WinText.h"
#include "text/Windows1252.h"

namespace {

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Reads the escaped text of a registry file from pos up to the unescaped
// endChar, leaving pos after it. Escapes as Wine writes them: \\ \" \] and
// the like, C escapes, \xN.. (up to four hex digits) and octal \N.. (up to
// three digits). Unescaped bytes are UTF-8, or Latin-1 where they are not.
bool readEscaped(const std::string& line, size_t& pos, char endChar, std::u16string& out) {
  std::string plain;  // unescaped bytes pending conversion
  const auto flush = [&] {
    out += utf8ToUtf16(plain);
    plain.clear();
  };
  while (pos < line.size() && line[pos] != endChar) {
    if (line[pos] != '\\') {
      plain += line[pos++];
      continue;
    }
    flush();
    if (++pos >= line.size()) return false;
    const char c = line[pos++];
    switch (c) {
      case 'a':
        out += u'\a';
        break;
      case 'b':
        out += u'\b';
        break;
      case 'e':
        out += char16_t{27};
        break;
      case 'f':
        out += u'\f';
        break;
      case 'n':
        out += u'\n';
        break;
      case 'r':
        out += u'\r';
        break;
      case 't':
        out += u'\t';
        break;
      case 'v':
        out += u'\v';
        break;
      case 'x': {
        if (pos >= line.size() || !isHex(line[pos])) {
          out += u'x';
          break;
        }
        char16_t value = 0;
        for (int i = 0; i < 4 && pos < line.size() && isHex(line[pos]); ++i) {
          value = static_cast<char16_t>(value * 16 + hexValue(line[pos++]));
        }
        out += value;
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          char16_t value = static_cast<char16_t>(c - '0');
          for (int i = 0; i < 2 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++i) {
            value = static_cast<char16_t>(value * 8 + (line[pos++] - '0'));
          }
          out += value;
        } else {
          out += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
    }
  }
  flush();
  if (pos >= line.size()) return false;
  ++pos;
  return true;
}

// The file's lines with continuations (a line ending in a backslash, as
// long binary values are written) joined.
std::vector<std::string> logicalLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  bool continued = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (continued) {
      const size_t start = line.find_first_not_of(" \t");
      lines.back() += start == std::string::npos ? std::string() : line.substr(start);
    } else {
      lines.push_back(line);
    }
    continued = !lines.back().empty() && lines.back().back() == '\\';
    if (continued) lines.back().pop_back();
  }
  return lines;
}

// Parses a value line: its name and, for a string type, its text (cut at
// the first NUL, as a string read stops there).
bool parseStringValue(const std::string& line, std::u16string& name, std::u16string& text,
                      bool& isString) {
  size_t pos = 0;
  if (line[0] == '@') {
    pos = 1;
  } else if (line[0] == '"') {
    pos = 1;
    if (!readEscaped(line, pos, '"', name)) return false;
  } else {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  isString = false;
  for (const char* prefix : {"\"", "str(1):\"", "str(2):\""}) {
    const std::string p = prefix;
    if (line.compare(pos, p.size(), p) == 0) {
      pos += p.size();
      if (!readEscaped(line, pos, '"', text)) return false;
      isString = true;
      break;
    }
  }
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  return true;
}

// A key's path as the files name sections: no leading or trailing backslash.
std::u16string keyPath(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return utf16FromWindows1252(key);
}

// What a file says of one key.
struct KeyContents {
  bool found = false;
  // Its string values: name, text in Windows-1252.
  std::vector<std::pair<std::u16string, std::string>> values;
};

KeyContents readKey(const std::string& winePrefix, RegistryFile file, std::string_view key) {
  KeyContents contents;
  if (winePrefix.empty()) return contents;
  const std::string fileName =
      winePrefix + (file == RegistryFile::CurrentUser ? "/user.reg" : "/system.reg");
  // A named pipe in its place would block the open for ever.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return contents;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return contents;

  const std::u16string wanted = keyPath(key);
  contents.found = wanted.empty();
  bool inKey = false;
  for (const std::string& raw : logicalLines(in)) {
    const size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const std::string line = raw.substr(start);
    if (line[0] == '[') {
      size_t pos = 1;
      std::u16string name;
      inKey = false;
      if (!readEscaped(line, pos, ']', name)) continue;
      if (sameNameIgnoringCase(name, wanted)) {
        inKey = contents.found = true;
      } else if (name.size() > wanted.size() && (wanted.empty() || name[wanted.size()] == u'\\') &&
                 sameNameIgnoringCase(name.substr(0, wanted.size()), wanted)) {
        contents.found = true;
      }
      continue;
    }
    if (!inKey) continue;
    std::u16string name, text;
    bool isString = false;
    if (!parseStringValue(line, name, text, isString)) continue;
    std::erase_if(contents.values,
                  [&](const auto& value) { return sameNameIgnoringCase(value.first, name); });
    if (isString) contents.values.emplace_back(name, windows1252FromUtf16(text));
  }
  return contents;
}

}  // namespace

bool registryKeyExists(const std::string& winePrefix, RegistryFile file, std::string_view key) {
  return readKey(winePrefix, file, key).found;
}

std::optional<std::string> readRegistryString(const std::string& winePrefix, RegistryFile file,
                                              std::string_view key, std::string_view name) {
  const std::u16string wanted = utf16FromWindows1252(name);
  for (auto& value : readKey(winePrefix, file, key).values)
    if (sameNameIgnoringCase(value.first, wanted)) return std::move(value.second);
  return std::nullopt;
}
