#pragma once
// A stand-in game folder, and an empty Wine prefix for every test program
// that includes this.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The window tests never read the developer's own Wine registry: they get an
// empty prefix of their own, before any test runs.
inline const struct EmptyWinePrefix {
  EmptyWinePrefix()
      : path(std::filesystem::temp_directory_path() /
             ("vantorel-wine-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    setenv("WINEPREFIX", path.c_str(), 1);
  }
  ~EmptyWinePrefix() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
} EmptyWinePrefix;

// A temporary folder that holds just enough of a game installation for
// detection to accept it; removed when the object goes.
class FakeGameFolder {
 public:
  FakeGameFolder() {
    static int counter = 0;
    path = std::filesystem::temp_directory_path() /
           ("vantorel-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path / "bin");
    write("Giants.exe", 1630208);
    write("bin/worldlist.bin", 1);
  }
  ~FakeGameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  void write(const std::string& relative, size_t size) const {
    write(relative, std::string(size, 'x'));
  }
  void write(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories((path / relative).parent_path());
    std::ofstream file(path / relative, std::ios::binary);
    file << content;
  }
  // The folder as detection reports it, with its separator.
  std::string dir() const { return path.string() + "/"; }

  std::filesystem::path path;
};
