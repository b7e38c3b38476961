#pragma once
// Trying the program without the game: a stand-in game folder and the
// bundled sample capture, in a temporary folder that goes with the object.
#include <cstdlib>
#include <string>

#include "install/Platform.h"

class DemoSetup {
 public:
  // Makes the folder; throws std::runtime_error when it cannot.
  DemoSetup();
  ~DemoSetup();
  DemoSetup(const DemoSetup&) = delete;
  DemoSetup& operator=(const DemoSetup&) = delete;

  const std::string& gameDir() const { return m_gameDir; }
  const std::string& captureFile() const { return m_captureFile; }
  // The list the Servers dialog edits in the demo: the user's own stays
  // untouched.
  std::string serverListFile() const { return m_root + "/servers"; }
  // Qt's own kept state (the file dialog's last folder) goes here too.
  std::string qtSettingsFolder() const { return m_root + "/config"; }

 private:
  std::string m_root, m_gameDir, m_captureFile;
};

// The real platform, except that starting a game only says what it would
// start.
class DemoPlatform : public IPlatform {
 public:
  explicit DemoPlatform(IPlatform& real) : m_real(real) {}
  std::string programPath() override { return m_real.programPath(); }
  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) override {
    return m_real.messageBox(text, caption, buttons);
  }
  bool startProgram(const GameRunner& runner, const std::string& file,
                    const std::string& parameters, const std::string& workingDir,
                    std::string& reason) override;
  void openUrl(const std::string& url) override { m_real.openUrl(url); }
  [[noreturn]] void exit(int code) override {
    m_real.exit(code);
    std::abort();  // not reached: the real platform ends the process
  }

 private:
  IPlatform& m_real;
};
