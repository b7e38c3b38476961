#pragma once
// The platform services on a Linux desktop: Qt message boxes, Wine for the
// game, the desktop's handler for web addresses.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "install/Platform.h"

class QSize;
class QWidget;

// Places a window in the middle of the primary screen's free area; one
// larger than the area keeps its top left corner, its title and its
// buttons, on it.
void centreOnScreen(QWidget& window);

// Gives a window the size `wanted` as far as the screen's free area holds
// it (a size kept from a larger screen or a smaller scale), never less than
// its minimum, and centres it.
void fitToScreen(QWidget& window, const QSize& wanted);

class QtPlatform : public IPlatform {
 public:
  std::string programPath() override;
  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) override;
  bool startProgram(const GameRunner& runner, const std::string& file,
                    const std::string& parameters, const std::string& workingDir,
                    std::string& reason) override;
  void openUrl(const std::string& url) override;
  [[noreturn]] void exit(int code) override;

  QtPlatform();
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // How many starts are still in their watched first seconds.
  size_t watchedStarts() const { return m_starts.size(); }

 private:
  // Starts whose first seconds are still watched; a failure found there is
  // shown in an "Error" box without blocking the window meanwhile.
  struct WatchedStart;
  std::vector<std::unique_ptr<WatchedStart>> m_starts;
};
