#pragma once
// What the window tests share: one application object, a stand-in game
// folder, and a clean start for every test.
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// The window tests never read the developer's own Wine registry: they get an
// empty prefix of their own, before any test runs.
inline const struct EmptyWinePrefix {
  EmptyWinePrefix()
      : Path(std::filesystem::temp_directory_path() /
             ("vantorel-wine-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(Path);
    setenv("WINEPREFIX", Path.c_str(), 1);
  }
  ~EmptyWinePrefix() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::filesystem::path Path;
} EmptyWinePrefix;

inline QApplication& testApp() {
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own statics (the input devices) may already
  // be gone, and an application torn down after them crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The child of `parent` with the Qt object name `name`; throws when there is
// none, which fails the test that asked.
template <typename T = QWidget>
T* child(const QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no child called ") + name);
  return found;
}

// A temporary folder that holds just enough of a game installation for
// detection to accept it; removed when the object goes.
class FakeGameFolder {
 public:
  FakeGameFolder() {
    static int counter = 0;
    Path = std::filesystem::temp_directory_path() /
           ("vantorel-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(Path / "bin");
    write("Giants.exe", 1630208);
    write("bin/worldlist.bin", 1);
  }
  ~FakeGameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  void write(const std::string& relative, size_t size) const {
    write(relative, std::string(size, 'x'));
  }
  void write(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories((Path / relative).parent_path());
    std::ofstream file(Path / relative, std::ios::binary);
    file << content;
  }
  // The folder as detection reports it, with its separator.
  std::string dir() const { return Path.string() + "/"; }

  std::filesystem::path Path;
};
