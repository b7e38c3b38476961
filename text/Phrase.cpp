/*
 * Builds a phrase's English text by copying its form and putting arguments in the numbered places.
 */
#include "text/Phrase.h"

std::string Phrase::english() const { return form ? filledForm(form, args) : std::string(); }

std::string filledForm(const std::string& form, const std::vector<std::string>& args) {
  std::string text;
  text.reserve(form.size());
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
      const auto n = static_cast<size_t>(form[i + 1] - '1');
      if (n < args.size()) {
        text += args[n];
        // With the loop's own step this passes both characters, so "%12" gives args[0] and then a
        // plain 2.
        ++i;
        continue;
      }
    }
    text += form[i];
  }
  return text;
}
