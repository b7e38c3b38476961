#include <gtest/gtest.h>

#include "ui/CommandLine.h"

namespace {

std::optional<CommandLine> parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string message;
  auto line = parseCommandLine(args, message);
  if (error) *error = message;
  return line;
}

TEST(CommandLineTest, NoArgumentsCaptureOnTheFirstAdapter) {
  const auto line = parse({});
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->Adapter.empty());
  EXPECT_TRUE(line->CaptureFile.empty());
  EXPECT_FALSE(line->Json);
}

TEST(CommandLineTest, ReadsEveryOption) {
  const auto line =
      parse({"-i", "eth1", "--game-dir", "/games/Giants", "--json", "--seconds", "5"});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Adapter, "eth1");
  EXPECT_EQ(line->GameDir, "/games/Giants");
  EXPECT_TRUE(line->Json);
  EXPECT_EQ(line->Seconds, 5);
  const auto file = parse({"-r", "evening.pcapng", "--json"});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->CaptureFile, "evening.pcapng");
  EXPECT_TRUE(parse({"-D"})->listAdapters);
  EXPECT_TRUE(parse({"--demo"})->Demo);
  EXPECT_TRUE(parse({"--help"})->Help);
  EXPECT_TRUE(parse({"--version"})->Version);
}

TEST(CommandLineTest, MistakesGiveOneLine) {
  const std::vector<std::vector<std::string>> bad = {
      {"-x"},
      {"stray"},
      {"-i"},
      {"-r", ""},
      {"--seconds", "5"},
      {"--json", "--seconds", "0"},
      {"--json", "--seconds", "ten"},
      {"--json", "--seconds", "5s"},
      {"-i", "eth0", "-r", "file.pcap"},
      {"-r", "file.pcap", "--json", "--seconds", "3"},
      {"--demo", "--json"},
      {"--demo", "--game-dir", "/games/Giants"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parse(args, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  std::string error;
  parse({"--frobnicate"}, &error);
  EXPECT_NE(error.find("--frobnicate"), std::string::npos);
}

}  // namespace
