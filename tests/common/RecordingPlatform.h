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
  int Code;
};

class RecordingPlatform : public IPlatform {
 public:
  struct ShownBox {
    std::string Text, Caption;
    MessageButtons Buttons;
  };
  struct StartedProgram {
    std::string File, Parameters, WorkingDir;
  };

  std::string Program = "/nowhere/vantorel";
  std::vector<ShownBox> Boxes;
  std::deque<MessageResult> Answers;  // answers to Yes/No boxes, in order; Yes when empty
  std::vector<StartedProgram> Starts;
  std::vector<GameRunner> Runners;  // the runner of each start
  bool StartSucceeds = true;
  std::string StartFailure = "could not start";
  std::vector<std::string> Urls;
  std::vector<int> Exits;

  std::string programPath() override { return Program; }

  MessageResult messageBox(const std::string& text, const std::string& caption,
                           MessageButtons buttons) override {
    Boxes.push_back({text, caption, buttons});
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    if (Answers.empty()) return MessageResult::Yes;
    const MessageResult answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  bool startProgram(const GameRunner& runner, const std::string& file,
                    const std::string& parameters, const std::string& workingDir,
                    std::string& reason) override {
    Starts.push_back({file, parameters, workingDir});
    Runners.push_back(runner);
    if (!StartSucceeds) reason = StartFailure;
    return StartSucceeds;
  }

  void openUrl(const std::string& url) override { Urls.push_back(url); }

  [[noreturn]] void exit(int code) override {
    Exits.push_back(code);
    throw ExitCalled{code};
  }
};
