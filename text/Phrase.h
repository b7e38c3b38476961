#pragma once
// A text whose words are chosen below the window but that the window shows
// in its own language: the English form with %1..%9 for the parts that are
// not words (paths, names, the system's reasons) and those parts. The
// terminal fills the English form as it stands; the window translates the
// form first (its context and form are lupdate's, marked with
// QT_TRANSLATE_NOOP where the form is written).
#include <string>
#include <vector>

struct Phrase {
  const char* context = "";
  const char* form = nullptr;  // null: nothing to say
  std::vector<std::string> args;

  bool empty() const { return form == nullptr; }
  // The English text.
  std::string english() const;
};

// `form` with each %N (1 to 9) replaced by args[N - 1] in one pass, so that
// a % in an argument stays as it is; a %N without its argument stays too.
std::string filledForm(const std::string& form, const std::vector<std::string>& args);
