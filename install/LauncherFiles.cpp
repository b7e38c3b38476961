#include "install/LauncherFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cerrno>
#include <string_view>

namespace {

std::string trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// A YAML scalar as written after "key:": quoted or plain, a comment cut
// off. False on an unclosed quote.
bool yamlScalar(const std::string& raw, std::string& value) {
  const std::string text = trim(raw);
  value.clear();
  if (text.empty()) return true;
  if (text[0] == '\'' || text[0] == '"') {
    const char quote = text[0];
    for (size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (quote == '\'' && c == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          value += '\'';
          ++i;
          continue;
        }
        return true;
      }
      if (quote == '"' && c == '"') return true;
      if (quote == '"' && c == '\\' && i + 1 < text.size()) {
        const char next = text[++i];
        value += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        continue;
      }
      value += c;
    }
    return false;
  }
  // A plain scalar ends at a comment: '#' after a blank.
  const size_t comment = text.find(" #");
  value = trim(comment == std::string::npos ? text : text.substr(0, comment));
  return true;
}

// The key of a "key: value" line and where its value starts; false when the
// line has no such colon.
bool yamlKey(const std::string& line, std::string& key, size_t& valueStart) {
  if (line[0] == '\'' || line[0] == '"') {
    const size_t close = line.find(line[0], 1);
    if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != ':')
      return false;
    key = line.substr(1, close - 1);
    valueStart = close + 2;
    return true;
  }
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ':' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
      key = trim(line.substr(0, i));
      valueStart = i + 1;
      return !key.empty();
    }
  }
  return false;
}

}  // namespace

bool readYamlScalars(const std::string& text, std::map<std::string, std::string>& values,
                     std::string& problem) {
  values.clear();
  struct Level {
    size_t indent;
    std::string path;
  };
  std::vector<Level> open;  // the mappings the current line may be inside
  size_t skipDeeperThan = std::string::npos;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) {
      if (line[indent] == '\t') {
        problem = "a tab in the indentation (line " + std::to_string(lineNumber) + ")";
        return false;
      }
      ++indent;
    }
    const std::string body = line.substr(indent);
    if (body.empty() || body[0] == '#' || body == "---" || body == "...") continue;
    if (skipDeeperThan != std::string::npos) {
      if (indent > skipDeeperThan) continue;
      skipDeeperThan = std::string::npos;
    }
    while (!open.empty() && open.back().indent >= indent) open.pop_back();
    if (body[0] == '-' && (body.size() == 1 || body[1] == ' ')) {
      // A sequence and what belongs to its items: nothing read needs them.
      skipDeeperThan = indent;
      continue;
    }
    std::string key;
    size_t valueStart = 0;
    if (!yamlKey(body, key, valueStart)) {
      problem = "line " + std::to_string(lineNumber) + " is not a key";
      return false;
    }
    const std::string path = open.empty() ? key : open.back().path + "." + key;
    const std::string rest = trim(body.substr(valueStart));
    if (rest.empty() || rest[0] == '#') {
      open.push_back({indent, path});
      continue;
    }
    if (rest[0] == '|' || rest[0] == '>') {
      skipDeeperThan = indent;
      continue;
    }
    if (rest[0] == '{' || rest[0] == '[' || rest[0] == '&' || rest[0] == '*' || rest[0] == '!')
      continue;
    std::string value;
    if (!yamlScalar(rest, value)) {
      problem = "an unclosed quote (line " + std::to_string(lineNumber) + ")";
      return false;
    }
    values[path] = value;
  }
  return true;
}

namespace {

// The quoted or bare token at text[i], with i moved past it; false for a
// quote that the text does not close.
bool readVdfToken(const std::string& text, size_t& i, std::string& token) {
  if (text[i] != '"') {
    while (i < text.size() &&
           std::string_view(" \t\r\n{}\"").find(text[i]) == std::string_view::npos)
      token += text[i++];
    return true;
  }
  size_t j = i + 1;
  for (; j < text.size() && text[j] != '"'; ++j) {
    if (text[j] == '\\' && j + 1 < text.size()) {
      const char next = text[++j];
      token += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      token += text[j];
    }
  }
  if (j >= text.size()) return false;
  i = j + 1;
  return true;
}

}  // namespace

bool readVdf(const std::string& text, std::map<std::string, std::string>& values,
             std::string& problem) {
  values.clear();
  std::vector<std::string> path;
  std::string pendingKey;
  bool haveKey = false;
  size_t i = 0;
  const auto joined = [&](const std::string& key) {
    std::string whole;
    for (const std::string& part : path) whole += part + "/";
    return whole + key;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string::npos) i = text.size();
    } else if (c == '{') {
      if (!haveKey) {
        problem = "a brace without a key";
        return false;
      }
      path.push_back(pendingKey);
      haveKey = false;
      ++i;
    } else if (c == '}') {
      if (path.empty() || haveKey) {
        problem = "a stray closing brace";
        return false;
      }
      path.pop_back();
      ++i;
    } else {
      std::string token;
      if (!readVdfToken(text, i, token)) {
        problem = "an unclosed quote";
        return false;
      }
      if (!haveKey) {
        for (char& ch : token)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        pendingKey = token;
        haveKey = true;
      } else {
        values[joined(pendingKey)] = token;
        haveKey = false;
      }
    }
  }
  if (!path.empty() || haveKey) {
    problem = "the file ends inside a block";
    return false;
  }
  return true;
}

namespace {

bool parseJsonObject(const std::string& text, QJsonObject& object, std::string& problem) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
  if (error.error != QJsonParseError::NoError) {
    problem = error.errorString().toStdString() + " at offset " + std::to_string(error.offset);
    return false;
  }
  if (!document.isObject()) {
    problem = "not a JSON object";
    return false;
  }
  object = document.object();
  return true;
}

}  // namespace

bool readHeroicGameConfig(const std::string& text, const std::string& appName,
                          HeroicGameConfig& config, std::string& problem) {
  QJsonObject root;
  if (!parseJsonObject(text, root, problem)) return false;
  const QJsonValue game = root.value(QString::fromStdString(appName));
  if (!game.isObject()) {
    problem = "no settings for " + appName;
    return false;
  }
  const QJsonObject settings = game.toObject();
  config.winePrefix = settings.value("winePrefix").toString().toStdString();
  const QJsonObject wine = settings.value("wineVersion").toObject();
  config.wineBin = wine.value("bin").toString().toStdString();
  config.wineType = wine.value("type").toString().toStdString();
  return true;
}

bool readHeroicGogInstalled(const std::string& text, std::vector<HeroicInstalled>& games,
                            std::string& problem) {
  games.clear();
  QJsonObject root;
  if (!parseJsonObject(text, root, problem)) return false;
  const QJsonValue installed = root.value("installed");
  if (!installed.isArray()) {
    problem = "no list of installed games";
    return false;
  }
  for (const auto& entry : installed.toArray()) {
    const QJsonObject game = entry.toObject();
    const QString platform = game.value("platform").toString();
    if (!platform.isEmpty() && platform != "windows") continue;
    HeroicInstalled found;
    found.appName = game.value("appName").toString().toStdString();
    found.installPath = game.value("install_path").toString().toStdString();
    if (!found.installPath.empty()) games.push_back(std::move(found));
  }
  return true;
}

bool readSmallFile(const std::string& path, std::string& text, std::size_t maxBytes) {
  // Not blocking on a named pipe or a device where a file should be.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::size_t got = 0;
  if (ok) {
    text.assign(maxBytes + 1, '\0');
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  if (!ok || got > maxBytes) return false;
  text.resize(got);
  return true;
}
