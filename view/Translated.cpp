/*
 * Looks source texts up in Qt's translators and converts the results to Windows-1252.
 */
#include "view/Translated.h"

#include <QCoreApplication>

#include "text/Windows1252.h"

std::string translated(const char* context, const char* source, const char* comment, int n) {
  return toWindows1252(QCoreApplication::translate(context, source, comment, n));
}

std::string translated(const Phrase& phrase) {
  if (phrase.empty()) return {};
  // The form is looked up unfilled because translations are keyed by source text.
  return filledForm(toWindows1252(QCoreApplication::translate(phrase.context, phrase.form)),
                    phrase.args);
}
