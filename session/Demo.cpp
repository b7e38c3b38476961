#include "session/Demo.h"

#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "install/GameInstall.h"

namespace fs = std::filesystem;

namespace {

// The folders come first because a stream does not create them. One byte is written and the file
// then stretched to `size`, so it has the wanted length without real content.
void writeFile(const fs::path& path, std::uintmax_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).put('\0');
  fs::resize_file(path, size);
}

// A probe file's relative text with folder separators for this system.
fs::path relative(const char* windowsPath) {
  std::string text = windowsPath;
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

DemoSetup::DemoSetup() {
  // mkdtemp writes the folder's final name over the six X in place, so it needs this writable
  // string.
  std::string pattern = (fs::temp_directory_path() / "vantorel-demo-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot make the demo's folder");
  m_root = pattern;
  const fs::path game = fs::path(m_root) / "Giants";
  // The 1.4 patch and both map packs are there; the mod manager is not.
  writeFile(game / GameExeFile, Patch14ExeSize);
  for (const char* file :
       {WorldListFile, PMSMapPack1File, UnofficialMapPack1File1, UnofficialMapPack1File2})
    writeFile(game / relative(file), 1);
  // The slash at the end is needed: joinServer puts the program's name straight after the folder.
  m_gameDir = game.string() + "/";
  // An empty Wine prefix of the demo's own, so no real mod manager is found.
  fs::create_directories(fs::path(m_root) / "wine");
  // The 1 replaces a value the user has set, for this whole process, so the object must be made
  // before the prefix is looked up.
  setenv("WINEPREFIX", (fs::path(m_root) / "wine").c_str(), 1);

  m_captureFile = (fs::path(m_root) / "evening.pcap").string();
  // A ":/" path is a Qt resource that just Qt can open, hence the copy into a real file.
  QFile sample(":/samples/evening.pcap");
  if (!sample.open(QIODevice::ReadOnly)) throw std::runtime_error("The demo's sample is missing");
  const QByteArray bytes = sample.readAll();
  std::ofstream(m_captureFile, std::ios::binary).write(bytes.constData(), bytes.size());
}

DemoSetup::~DemoSetup() {
  std::error_code ignored;
  // The overload with an error code does not throw for a file system error, which would end the
  // program from a destructor.
  fs::remove_all(m_root, ignored);
}

bool DemoPlatform::startProgram(const GameRunner&, const std::string& file,
                                const std::string& parameters, const std::string& workingDir,
                                std::string&) {
  m_real.messageBox(
      "This is the demo, so nothing is started.\n\nWith the game installed, "
      "Vantorel would now run\n\nwine \"" +
          file + "\" " + parameters + "\n\nin the folder " + workingDir + ".",
      "Demo", MessageButtons::Ok);
  // Reports success, as false would make joinServer throw that the game could not be started.
  return true;
}
