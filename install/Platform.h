#pragma once
// The services the program asks of its platform. The window layer provides
// the real ones (Qt message boxes, Wine, xdg-open); tests record instead.
#include <string>

#include "install/Runner.h"

enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  // Full path of the program's own executable.
  virtual std::string programPath() = 0;
  // A modal message box without icon; texts are Windows-1252 bytes and a
  // "\n" is a line break. For YesNo, Yes is the default button.
  virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons) = 0;
  // Starts a Windows program detached through the install's runner, in the
  // given working directory, with the parameter text split as a Windows
  // program would read it. Returns false with a reason when it could not
  // even be started.
  virtual bool startProgram(const GameRunner& runner, const std::string& file,
                            const std::string& parameters, const std::string& workingDir,
                            std::string& reason) = 0;
  // Opens a web address with the desktop's default handler.
  virtual void openUrl(const std::string& url) = 0;
  // Ends the process at once with the exit code (after the caller stopped
  // what must be stopped first).
  [[noreturn]] virtual void exit(int code) = 0;
};
