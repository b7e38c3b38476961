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

#include "FakeGameFolder.h"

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
