#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ui/Settings.h"

namespace {

uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint32_t value;
  const uint8_t bytes[4] = {a, b, c, d};
  std::memcpy(&value, bytes, 4);
  return value;
}

class SettingsTest : public ::testing::Test {
 protected:
  QString path() const { return dir.path() + "/vantorel/vantorel.conf"; }
  void write(const std::string& content) {
    std::filesystem::create_directories((dir.path() + "/vantorel").toStdString());
    std::ofstream(path().toStdString(), std::ios::binary) << content;
  }
  QTemporaryDir dir;
};

TEST_F(SettingsTest, WhatIsSavedComesBack) {
  SavedSettings saved;
  saved.watches = {address(10, 0, 0, 2), address(192, 168, 1, 20)};
  saved.display.showPing = true;
  saved.display.hideHostOnDedicated = false;
  saved.adapter = "eth1";
  saved.gameDir = "/games/Giants \xE9t\xE9/";
  saved.windowSize = QSize(1200, 700);
  saved.alerts = false;
  saved.friends = {"Ann", "B\xF6rje"};
  saved.askCommunityList = true;
  std::string problem = "untouched";
  ASSERT_TRUE(SettingsStore(path()).save(saved, problem)) << problem;
  EXPECT_EQ(problem, "");
  const SavedSettings loaded = SettingsStore(path()).load(problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(loaded, saved);
}

TEST_F(SettingsTest, NoFileGivesTheDefaultsSilently) {
  std::string problem = "untouched";
  EXPECT_EQ(SettingsStore(path()).load(problem), SavedSettings());
  EXPECT_EQ(problem, "");
}

TEST_F(SettingsTest, DamagedFilesGiveOneLineAndTheDefaults) {
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"binary garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe[[[=\n\x01\x02", 18)},
      {"a line that is no setting", "[watches\naddresses=10.0.0.1\n"},
      {"values that make no sense",
       "[watches]\naddresses=banana, 10.0.0.300\n[display]\nshowPing=perhaps\n"
       "[window]\nsize=@Size(-5 99999999)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.content);
    std::string problem;
    const SavedSettings loaded = SettingsStore(path()).load(problem);
    EXPECT_EQ(loaded, SavedSettings());
    EXPECT_NE(problem, "");
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_NE(problem.find(path().toStdString()), std::string::npos) << problem;
  }
}

TEST_F(SettingsTest, AnUnreadableFileGivesTheDefaults) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  write("[display]\nshowPing=true\n");
  std::filesystem::permissions(path().toStdString(), std::filesystem::perms::none);
  std::string problem;
  EXPECT_EQ(SettingsStore(path()).load(problem), SavedSettings());
  EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;
}

TEST(FriendsTextTest, OneNameALineBlanksAndEmptyLinesDropped) {
  EXPECT_EQ(friendsFromText("  Ann \n\n\tBob\r\n \n"), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(friendsToText({"Ann", "Bob"}), "Ann\nBob");
}

}  // namespace
