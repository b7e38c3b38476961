#pragma once
// The game's version as the text that server replies carry ("1.400"), made
// from the four numbers of a file version or of the community list, and the
// order of such texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text of four version numbers: the major number, a point and three
// decimals. Two encodings give the decimals:
// - a minor number of one digit is the first decimal, and build and
//   revision, each one digit, are the second and third: 1.4.0.0 is "1.400",
//   1.4.9.8 is "1.498";
// - a minor number of two or three digits is the decimals themselves,
//   filled to three with zeros on the right, and build and revision have no
//   place in the text: 1.498.0.0 is "1.498", 1.40.0.0 is "1.400".
// Empty, meaning no text, when a number is negative or above 65535 (a file
// version's parts are 16 bits), the major number is 0, or, with a
// one-digit minor number, build or revision has more than one digit.
std::string versionText(std::int64_t major, std::int64_t minor, std::int64_t build,
                        std::int64_t revision);

// True for a text of versionText's form: one to five digits without a
// leading zero, a point and exactly three digits.
bool isVersionText(std::string_view text);

// Orders two texts of that form as the numbers they are: negative when a is
// the older version, 0 when they are the same text, positive when a is the
// newer. Nothing when either is not of that form.
std::optional<int> compareVersionTexts(std::string_view a, std::string_view b);
