#pragma once
// The capture helper's protocol, one definition for both its ends: the
// helper vantorel-capture (app/capture_helper.cpp) and the session that
// starts it and reads it (capture/HelperChannel.cpp).
//
// The helper is started as `vantorel-capture -i ADAPTER`, with no
// environment. Once its adapter is open it writes a classic pcap stream (in
// this machine's byte order, microsecond stamps) to its standard output. On
// standard error it writes lines that begin with HelperLinePrefix: when an
// open fails, one line naming what failed and one with the reason; when a
// capture ends by itself, the same; and whenever the kernel's count of
// dropped frames grows, the drops line. Its exit status says how it ended.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses of the helper.
inline constexpr int HelperExitStopped = 0;
inline constexpr int HelperExitFailed = 1;  // the adapter did not open, or a read failed
inline constexpr int HelperExitUsage = 2;
inline constexpr int HelperExitAdapterGone = 3;

// What every line of the helper on standard error begins with.
inline constexpr std::string_view HelperLinePrefix = "vantorel-capture: ";

// The drops line, "vantorel-capture: kernel drops N", without its line end.
std::string helperDropsLine(uint64_t drops);
// The count of a drops line (without its line end); nothing for any other
// line, and for a count that is not whole digits.
std::optional<uint64_t> parseHelperDropsLine(std::string_view line);

// A line of the helper's, for a failure: the prefix, then the text.
std::string helperLine(std::string_view text);
// The helper's lines in `text` (as it wrote them, one a line), each without
// its prefix, empty lines left out.
std::vector<std::string> helperLines(const std::string& text);
