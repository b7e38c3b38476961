#pragma once
// Conversions between the program's Windows-1252 texts, the UTF-16 of the
// Wine registry and the UTF-8 of Unix file names, and the case folding that
// Windows applies to registry and file names.
#include <string>

// The UTF-16 code unit of a Windows-1252 byte (the five undefined bytes map to
// the control characters of the same value, as Windows does).
char16_t cp1252ToUtf16(unsigned char c);
// The Windows-1252 byte of a UTF-16 code unit, '?' when it has none.
char utf16ToCp1252(char16_t c);

std::string utf16ToCp1252(const std::u16string& text);
std::u16string cp1252ToUtf16(const std::string& text);
std::string cp1252ToUtf8(const std::string& text);
// UTF-8 text as UTF-16; a byte that does not start a valid sequence is taken
// as the Latin-1 character of that value.
std::u16string utf8ToUtf16(const std::string& text);

// Upper case of a letter for name comparisons: ASCII, Latin-1 and the other
// letters of Windows-1252; any other code unit compares as it is.
char16_t foldCase(char16_t c);
bool sameNameIgnoringCase(const std::u16string& a, const std::u16string& b);
