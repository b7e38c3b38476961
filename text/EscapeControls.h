#pragma once
// Text that came from the network (a server's names, a list's HTTP reason
// phrase, a file's line) on its way to a terminal or a log: an escape
// sequence in it must be shown, never obeyed.
#include <string>
#include <string_view>

// The UTF-8 text with every control character (C0, DEL and C1) and every
// byte that is no part of well-formed UTF-8 written as \xNN, NN being the
// character's code or the byte in hex. Everything else is kept, so the
// result is well-formed UTF-8, and text without controls passes unchanged:
// escaping twice is escaping once.
std::string escapeControls(std::string_view utf8);
