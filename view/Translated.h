#pragma once
// The window's own texts in the language the program runs in: Qt's
// translators turn the English source into it, and without a translator
// (English, and every run without a window) the source comes back as it
// stands, so that terminal output stays English.
#include <string>

#include "text/Phrase.h"

// QCoreApplication::translate as Windows-1252 bytes, for texts that the
// drawing and the message boxes take as bytes. With `n` >= 0, "%n" in the
// text becomes n and the translation takes the plural form of n.
std::string translated(const char* context, const char* source, const char* comment = nullptr,
                       int n = -1);

// A phrase of a lower layer in the window's language: its form translated,
// then filled with its parts (as Windows-1252 bytes); empty when it is.
std::string translated(const Phrase& phrase);
