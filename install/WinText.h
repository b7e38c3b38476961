#pragma once
// The UTF-8 of the Wine registry and of Unix file names as UTF-16, and the
// case folding that Windows applies to registry and file names. The
// program's own Windows-1252 texts go through text/Windows1252.h.
#include <string>

// UTF-8 text as UTF-16; a byte that does not start a valid sequence is taken
// as the Latin-1 character of that value.
std::u16string utf8ToUtf16(const std::string& text);

// Upper case of a letter for name comparisons: ASCII, Latin-1 and the other
// letters of Windows-1252; any other code unit compares as it is.
char16_t foldCase(char16_t c);
bool sameNameIgnoringCase(const std::u16string& a, const std::u16string& b);
