#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "session/Settings.h"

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
  saved.communityListUrl = "http://192.0.2.7:8080/api/servers?api-version=1.0";
  saved.listSort = ListSort::RoundTrip;
  saved.language = Language::German;
  std::string problem = "untouched";
  ASSERT_TRUE(SettingsStore(path()).save(saved, problem)) << problem;
  EXPECT_EQ(problem, "");
  const SavedSettings loaded = SettingsStore(path()).load(problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(loaded, saved);
}

// A second server on a host is kept with its query port; the bare
// addresses of earlier versions are the servers on 8911.
TEST_F(SettingsTest, WatchesKeepTheirQueryPortAndBareAddressesStillLoad) {
  write("[watches]\naddresses=10.0.0.2, 10.0.0.2:8912, 10.0.0.3:8911\n");
  std::string problem;
  const SavedSettings loaded = SettingsStore(path()).load(problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(loaded.watches,
            (std::vector<ServerKey>{
                address(10, 0, 0, 2), {address(10, 0, 0, 2), 8912}, address(10, 0, 0, 3)}));
  ASSERT_TRUE(SettingsStore(path()).save(loaded, problem)) << problem;
  std::ifstream file(path().toStdString());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("addresses=10.0.0.2, 10.0.0.2:8912, 10.0.0.3\n"), std::string::npos) << text;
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
      {"binary garbage", std::string("\x7f"
                                     "ELF\x02\x01\x01\0\0\0\xff\xfe[[[=\n\x01\x02",
                                     18)},
      {"a line that is no setting", "[watches\naddresses=10.0.0.1\n"},
      {"values that make no sense",
       "[watches]\naddresses=banana, 10.0.0.300\n[display]\nshowPing=perhaps\n"
       "[window]\nsize=@Size(-5 99999999)\n"},
      {"a community list address that is no web address", "[community]\naddress=ftp://x/y\n"},
      {"a sort key that is none", "[list]\nsort=fastest first\n"},
      // QSettings would read it whole; no file of ours comes near.
      {"a file larger than settings take",
       "[display]\nshowPing=true\n[alerts]\nfriends=" + std::string(1100000, 'a') + "\n"},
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
    // The next close writes a good file in its place, and says nothing.
    SavedSettings good;
    good.display.showPing = true;
    EXPECT_TRUE(SettingsStore(path()).save(good, problem)) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(SettingsStore(path()).load(problem), good);
    EXPECT_EQ(problem, "");
  }
}

// Watches beyond the bound are left out with one line, and a file of many
// thousands is read no further than the bound.
TEST_F(SettingsTest, WatchesBeyondTheBoundAreLeftOutWithOneLine) {
  std::string content = "[display]\nshowPing=true\n[watches]\naddresses=";
  std::vector<ServerKey> first;
  for (int k = 0; k < 20000; ++k) {
    const uint32_t watched = address(10, static_cast<uint8_t>(k >> 16),
                                     static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k));
    if (first.size() < MaxWatches) first.push_back(watched);
    content += (k ? ", " : "") + addressToText(watched);
  }
  write(content + "\n");
  std::string problem;
  const SavedSettings loaded = SettingsStore(path()).load(problem);
  EXPECT_EQ(loaded.watches, first);
  EXPECT_TRUE(loaded.display.showPing);
  EXPECT_EQ(problem, "the settings file " + path().toStdString() +
                         ": it names 20000 watches; only the first 32 are kept");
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
  EXPECT_EQ(friendsFromText("  Ann \n\n\t"
                            "Bob\r\n \n"),
            (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(friendsToText({"Ann", "Bob"}), "Ann\nBob");
}

}  // namespace
