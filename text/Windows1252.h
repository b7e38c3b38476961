#pragma once
// The program's one Windows-1252 codec. Texts are Windows-1252 bytes
// everywhere inside the program; they become Unicode only where Qt shows
// them, where JSON or a Unix file name is written, or where a registry name
// is compared. The conversion is Qt's own (ICU's windows-1252): the five
// bytes the code page leaves undefined become the C1 controls of the same
// value, as Windows makes them.
#include <string>
#include <string_view>

class QString;

QString fromWindows1252(std::string_view bytes);
// A character the code page lacks becomes '?', as Windows writes it.
std::string toWindows1252(const QString& text);

std::u16string utf16FromWindows1252(std::string_view bytes);
std::string windows1252FromUtf16(std::u16string_view text);
std::string utf8FromWindows1252(std::string_view bytes);
