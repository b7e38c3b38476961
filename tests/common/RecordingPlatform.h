#pragma once
// A platform that records what the program asks of it instead of showing
// boxes or starting programs.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/Platform.h"

// Thrown where the real platform would end the process. It is no
// std::exception, so the window's error boxes do not catch it.
struct ExitCalled {
  int code;
};

class RecordingPlatform : public IPlatform {
 public:
  struct ShownBox {
    std::string text, caption;
    MessageButtons buttons;
  };
  struct StartedProgram {
    std::string file, parameters, workingDir;
  };

  std::string program = "/nowhere/vantorel";
  std::vector<ShownBox> boxes;
  std::deque<MessageResult> answers;  // answers to Yes/No boxes, in order; Yes when empty
  std::vector<StartedProgram> starts;
  std::vector<GameRunner> runners;  // the runner of each start
  bool startSucceeds = true;
  std::string startFailure = "could not start";
  std::vector<std::string> urls;
  std::vector<int> exits;

  std::string programPath() override { return program; }

  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) override {
    boxes.push_back({text, caption, buttons});
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    if (answers.empty()) return MessageResult::Yes;
    const MessageResult answer = answers.front();
    answers.pop_front();
    return answer;
  }

  bool startProgram(const GameRunner& runner, const std::string& file,
                    const std::string& parameters, const std::string& workingDir,
                    std::string& reason) override {
    starts.push_back({file, parameters, workingDir});
    runners.push_back(runner);
    if (!startSucceeds) reason = startFailure;
    return startSucceeds;
  }

  void openUrl(const std::string& url) override { urls.push_back(url); }

  [[noreturn]] void exit(int code) override {
    exits.push_back(code);
    throw ExitCalled{code};
  }
};
