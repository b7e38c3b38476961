// The servers to ask as the user names them: host[:port] texts and the
// list file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "query/ServerQuerier.h"

namespace {

// A port must lie in 1 to 65535, and 8911 is taken when none is given. Host and port of a rejected
// row are not compared.
TEST(QueryTargetTest, ParsesHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.2", true, "127.0.0.2", 8911},
      {" giants.example.org:8912 ", true, "giants.example.org", 8912},
      {"host:65535", true, "host", 65535},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:", false, "", 0},
      {":8911", false, "", 0},
      {"host:89x", false, "", 0},
      {"a b", false, "", 0},
      {"::1", false, "", 0},
      {"-oProxyCommand=x;y", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto target = parseQueryTarget(c.text, error);
    EXPECT_EQ(target.has_value(), c.ok) << c.text;
    // Branches on the result, not on c.ok, so a wrong verdict is reported above without
    // dereferencing an empty optional.
    if (target) {
      EXPECT_EQ(target->host, c.host);
      EXPECT_EQ(target->port, c.port);
    } else {
      EXPECT_NE(error.find(c.text[0] == ' ' ? "" : c.text), std::string::npos) << error;
    }
  }
}

// What a message quotes from a bad line never reaches the terminal as
// control bytes: an escape sequence in a list file is shown, not obeyed.
TEST(QueryTargetTest, BadTextIsQuotedWithoutControlBytes) {
  std::string error;
  EXPECT_FALSE(parseQueryTarget("ho\x1b]0;owned\x07st\xff", error));
  // The doubled backslashes expect the four visible characters \x1B, with upper-case hex digits,
  // in place of the one byte.
  EXPECT_NE(error.find("'ho\\x1B]0;owned\\x07st\\xFF'"), std::string::npos) << error;
  for (const char c : error) {
    // Where char is signed, 0xFF would compare as -1; the cast makes the check for 0x20 to 0x7E
    // work on the byte's real value.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " in " << error;
  }
}

// A list saved by a Windows editor reads as the same list.
TEST(QueryTargetTest, ServerListReadsTheSameFromAWindowsEditor) {
  const std::vector<QueryTarget> expected = {{"127.0.0.2"}, {"giants.example.org", 8912}};
  const struct {
    const char* what;
    // The byte order mark is a separate literal because a hex escape swallows the hex digits after
    // it: \xBF127 would be read as one value.
    std::string text;
  } cases[] = {
      {"plain", "127.0.0.2\ngiants.example.org:8912\n"},
      {"CR LF line ends", "127.0.0.2\r\ngiants.example.org:8912\r\n"},
      {"a UTF-8 byte order mark",
       "\xEF\xBB\xBF"
       "127.0.0.2\ngiants.example.org:8912\n"},
      {"both, tabs and a comment",
       "\xEF\xBB\xBF\t127.0.0.2\t# home\r\ngiants.example.org:8912\r\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::vector<std::string> errors;
    EXPECT_EQ(readServerList(in, errors), expected) << c.what;
    EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
  }
}

TEST(QueryTargetTest, ServerListKeepsItsEntriesAcrossWriteAndRead) {
  std::istringstream in(
      "# my servers\n127.0.0.2\n\n  giants.example.org:8912  # the club's\nbad entry\n"
      "10.0.0.1:99999\n");
  std::vector<std::string> errors;
  const auto targets = readServerList(in, errors);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[1], (QueryTarget{"giants.example.org", 8912}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("line 5: ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("line 6: ", 0), 0u) << errors[1];

  std::ostringstream out;
  writeServerList(out, targets);
  std::istringstream back(out.str());
  // Cleared so that the check below sees only errors from the second read.
  errors.clear();
  EXPECT_EQ(readServerList(back, errors), targets);
  EXPECT_TRUE(errors.empty());
  EXPECT_NE(out.str().find("giants.example.org:8912\n"), std::string::npos);
  // The default port is left out on writing, and the leading newline requires some line before the
  // first entry.
  EXPECT_NE(out.str().find("\n127.0.0.2\n"), std::string::npos);
}

}  // namespace
