/*
 * Reads the settings from an INI file through QSettings and writes them back. load() checks the
 * file as raw bytes first, then takes one key after another; whatever is missing or does not parse
 * leaves the default that SavedSettings starts with, and the keys of bad values end up in a single
 * line. save() lets fill() write a second file and renames it over the first. A new setting has to
 * be added to load(), fill() and operator== alike, since none of them finds it by itself.
 */
#include "session/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "servers/Records.h"
#include "text/Windows1252.h"
#include "view/Canvas.h"

namespace {

// The display options under the names the file gives them.
constexpr std::array<std::pair<const char*, bool DisplayOptions::*>, 5> DisplayKeys = {{
    {"display/hideHostOnDedicated", &DisplayOptions::hideHostOnDedicated},
    {"display/showFrags", &DisplayOptions::showFrags},
    {"display/showDeaths", &DisplayOptions::showDeaths},
    {"display/showPing", &DisplayOptions::showPing},
    {"display/showIndex", &DisplayOptions::showIndex},
}};

// Case and outer blanks do not count, so "True" and " 1 " are both true. Other text, such as "yes"
// or nothing, gives no value, which lets the caller tell a bad entry from a plain false.
std::optional<bool> boolOf(const QVariant& value) {
  const QString text = value.toString().trimmed().toLower();
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

std::string bytesOf(const QString& text) { return toWindows1252(text); }

// Far more than MaxWatches and a long friends list take; a larger file is
// none of ours, and is not handed to QSettings, which reads it whole.
constexpr qint64 MaxSettingsBytes = 1 << 20;

}  // namespace

// Compared member by member: one added to SavedSettings goes unnoticed here until it is named.
// Watches and friends compare in order, so a mere reordering counts as a change.
bool SavedSettings::operator==(const SavedSettings& other) const {
  return display == other.display && watches == other.watches && adapter == other.adapter &&
         gameDir == other.gameDir && windowSize == other.windowSize && alerts == other.alerts &&
         friends == other.friends && askCommunityList == other.askCommunityList &&
         communityListUrl == other.communityListUrl && listSort == other.listSort &&
         language == other.language;
}

QString SettingsStore::defaultPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative path is treated as unset, as the XDG base directory specification asks; the file
  // would otherwise depend on the folder the program was started in.
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
  return config + "/vantorel/vantorel.conf";
}

namespace {

// The watched servers, each once, at most MaxWatches of them; what is
// beyond that is said in the returned line.
std::string readWatches(const QSettings& settings, std::vector<ServerKey>& watches,
                        QStringList& damaged) {
  const QStringList texts = settings.value("watches/addresses").toStringList();
  for (const QString& text : texts) {
    // Tested before the entry is parsed, so once 32 servers are held the rest are neither read nor
    // reported as damaged.
    if (watches.size() == MaxWatches)
      return "it names " + std::to_string(texts.size()) + " watches; only the first " +
             std::to_string(MaxWatches) + " are kept";
    // A key with nothing after it reads as a list of one empty string, which is no damage.
    if (text.trimmed().isEmpty()) continue;
    // A bare address (as earlier versions wrote) is the server on 8911.
    if (const auto server = serverKeyFromText(text.trimmed().toStdString())) {
      if (std::find(watches.begin(), watches.end(), *server) == watches.end())
        watches.push_back(*server);
    } else {
      // Added once per bad entry; load() removes the repeats before it words the problem.
      damaged << "watches/addresses";
    }
  }
  return {};
}

}  // namespace

SavedSettings SettingsStore::load(std::string& problem) const {
  problem.clear();
  SavedSettings saved;
  const QFileInfo file(m_path);
  if (!file.exists()) return saved;
  if (!file.isReadable()) {
    problem = "cannot read the settings file " + bytesOf(m_path) + "; using the defaults";
    return saved;
  }
  // Qt reads almost anything as settings; a file of ours is UTF-8 text.
  QFile raw(m_path);
  // A folder under this name passes the two tests above and fails here.
  if (!raw.open(QIODevice::ReadOnly)) {
    problem = "cannot read the settings file " + bytesOf(m_path) + "; using the defaults";
    return saved;
  }
  // A file of exactly 1048576 bytes still passes, and the read below takes it whole.
  if (raw.size() > MaxSettingsBytes) {
    problem = "the settings file " + bytesOf(m_path) + " is larger than 1 MB, more than settings " +
              "take; using the defaults";
    return saved;
  }
  const QByteArray content = raw.read(MaxSettingsBytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  // decode() hands back a proxy, and the bytes are decoded only when it becomes a QString. Without
  // this variable hasError() below would have nothing to report.
  [[maybe_unused]] const QString decoded = utf8.decode(content);
  QSettings settings(m_path, QSettings::IniFormat);
  // A zero byte is valid UTF-8, so it has to be looked for on its own.
  if (content.contains('\0') || utf8.hasError() || settings.status() != QSettings::NoError) {
    problem = "the settings file " + bytesOf(m_path) + " is damaged; using the defaults";
    return saved;
  }

  // Each value is taken only when it makes sense; what does not is reported
  // once, and its default kept.
  QStringList damaged;
  // Kept apart from `damaged`: too many watches are not a bad value, and the first ones are still
  // used.
  const std::string tooMany = readWatches(settings, saved.watches, damaged);
  for (const auto& [key, field] : DisplayKeys) {
    // Without this an absent key would reach boolOf() as empty text and be reported as damaged.
    if (!settings.contains(key)) continue;
    if (const auto value = boolOf(settings.value(key)))
      saved.display.*field = *value;
    else
      damaged << key;
  }
  saved.adapter = bytesOf(settings.value("capture/adapter").toString());
  saved.gameDir = bytesOf(settings.value("game/folder").toString());
  if (settings.contains("window/size")) {
    const QSize size = settings.value("window/size").toSize();
    // toSize() gives -1 x -1 for a value that is no size, so isValid() catches wrong types as well
    // as negative sides.
    if (size.isValid() && size.width() <= 16384 && size.height() <= 16384)
      saved.windowSize = size;
    else
      damaged << "window/size";
  }
  if (settings.contains("alerts/enabled")) {
    if (const auto value = boolOf(settings.value("alerts/enabled")))
      saved.alerts = *value;
    else
      damaged << "alerts/enabled";
  }
  for (const QString& name : settings.value("alerts/friends").toStringList())
    if (!name.trimmed().isEmpty()) saved.friends.push_back(bytesOf(name.trimmed()));
  if (settings.contains("community/ask")) {
    if (const auto value = boolOf(settings.value("community/ask")))
      saved.askCommunityList = *value;
    else
      damaged << "community/ask";
  }
  if (settings.contains("list/sort")) {
    if (const auto sort = sortKeyFromName(settings.value("list/sort").toString().toStdString()))
      saved.listSort = *sort;
    else
      damaged << "list/sort";
  }
  if (settings.contains("window/language")) {
    const std::string code = settings.value("window/language").toString().toStdString();
    // "auto" is what fill() writes when no language was chosen; it leaves the member empty and is
    // no damage.
    if (const auto language = languageOfCode(code))
      saved.language = *language;
    else if (code != "auto")
      damaged << "window/language";
  }
  if (settings.contains("community/address")) {
    const QString text = settings.value("community/address").toString();
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https")))
      saved.communityListUrl = text.toStdString();
    else
      damaged << "community/address";
  }
  damaged.removeDuplicates();
  if (!damaged.isEmpty())
    problem = "the settings file " + bytesOf(m_path) + " has values that make no sense (" +
              bytesOf(damaged.join(", ")) + "); using the defaults for them";
  // With 40 watches and nothing else wrong the line ends "vantorel.conf: it names 40 watches; only
  // the first 32 are kept"; after damaged values the same words follow a semicolon.
  if (!tooMany.empty())
    problem += (problem.empty() ? "the settings file " + bytesOf(m_path) + ": " : "; ") + tooMany;
  return saved;
}

bool SettingsStore::save(const SavedSettings& saved, std::string& problem) const {
  problem.clear();
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  // Written beside the file and then put in its place: QSettings never
  // writes over a file it could not read, and a run that ends half-way
  // leaves the old file whole.
  const QString fresh = m_path + ".new";
  // QSettings would load a file left by an interrupted run and keep its old keys, such as an
  // adapter that fill() now leaves out.
  QFile::remove(fresh);
  bool written = false;
  {
    // The inner block ends this object before the rename, so its destructor cannot write to the
    // temporary path afterwards.
    QSettings settings(fresh, QSettings::IniFormat);
    fill(settings, saved);
    settings.sync();
    written = settings.status() == QSettings::NoError && QFileInfo::exists(fresh);
  }
  // POSIX rename() replaces an existing target in one step, whereas QFile::rename() refuses to
  // when the target exists.
  if (!written || std::rename(QFile::encodeName(fresh).constData(),
                              QFile::encodeName(m_path).constData()) != 0) {
    QFile::remove(fresh);
    problem = "cannot write the settings file " + bytesOf(m_path);
    return false;
  }
  return true;
}

// Expects an empty `settings`: a key that is skipped because its value is empty must be absent
// from the file, which load() then reads as the default.
void SettingsStore::fill(QSettings& settings, const SavedSettings& saved) {
  QStringList watches;
  for (const ServerKey& server : saved.watches)
    watches << QString::fromStdString(serverKeyToText(server));
  settings.setValue("watches/addresses", watches);
  for (const auto& [key, field] : DisplayKeys) settings.setValue(key, saved.display.*field);
  if (!saved.adapter.empty()) settings.setValue("capture/adapter", fromWindows1252(saved.adapter));
  if (!saved.gameDir.empty()) settings.setValue("game/folder", fromWindows1252(saved.gameDir));
  if (saved.windowSize) settings.setValue("window/size", *saved.windowSize);
  settings.setValue("alerts/enabled", saved.alerts);
  QStringList friends;
  for (const std::string& name : saved.friends) friends << fromWindows1252(name);
  settings.setValue("alerts/friends", friends);
  settings.setValue("community/ask", saved.askCommunityList);
  settings.setValue("list/sort", QString::fromLatin1(sortKeyName(saved.listSort)));
  settings.setValue("window/language",
                    QString::fromLatin1(saved.language ? languageCode(*saved.language) : "auto"));
  if (!saved.communityListUrl.empty())
    settings.setValue("community/address", QString::fromStdString(saved.communityListUrl));
}

// Trimming also takes the carriage return of a Windows line end: "One\r\n\n Two " gives "One" and
// "Two". Order and repeated names are kept.
std::vector<std::string> friendsFromText(const QString& text) {
  std::vector<std::string> friends;
  for (const QString& line : text.split('\n')) {
    const QString name = line.trimmed();
    if (!name.isEmpty()) friends.push_back(bytesOf(name));
  }
  return friends;
}

// Newlines stand only between names, so an empty list gives empty text, which friendsFromText()
// turns back into an empty list.
QString friendsToText(const std::vector<std::string>& friends) {
  QStringList lines;
  for (const std::string& name : friends) lines << fromWindows1252(name);
  return lines.join('\n');
}
