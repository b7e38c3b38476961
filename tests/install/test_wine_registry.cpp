#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "TestFolders.h"
#include "install/WinePaths.h"
#include "install/WineRegistry.h"

namespace {

// Sections as Wine writes them: escaped names, a time stamp after the key,
// metadata lines, values of several types, a binary value over three lines.
const char* const Sections =
    "[Software\\\\PlanetMoon\\\\Giants] 1700000000\n"
    "#time=1da1b2c3d4e5f60\n"
    "\"DestDir\"=\"C:\\\\Program Files\\\\Giants\"\n"
    "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
    "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,\\\n"
    "  2d,2e\n"
    "\"Quoted\"=\"say \\\"hi\\\"\\nbye\\ttab\"\n"
    "\"Latin\"=\"caf\\x00e9 \\x20ac \\x4e2d \\x0041BC\"\n"
    "\"Raw\"=\"M\xC3\xBCller \xE9\"\n"
    "\"Octal\"=\"a\\101b\\0hidden\"\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\Giants\"\n"
    "\"Multi\"=str(7):\"one\\0two\\0\"\n"
    "\"Count\"=dword:00000007\n"
    "\"Empty\"=\"\"\n"
    "@=\"the default\"\n"
    "\"Twice\"=\"first\"\n"
    "\"TWICE\"=\"second\"\n"
    "\n"
    "[Software\\\\Odd\\]Name] 1700000000\n"
    "\"v\"=\"odd\"\n"
    "\n"
    "[SOFTWARE\\\\GMM] 1700000001\n"
    "\"DESTDIR\"=\"C:\\\\GMM\"\n";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { writeUserReg(prefix.path(), Sections); }
  std::optional<std::string> read(std::string_view key, std::string_view name) const {
    return readRegistryString(prefix.path(), RegistryFile::CurrentUser, key, name);
  }
  std::optional<std::string> giants(std::string_view name) const {
    return read("Software\\PlanetMoon\\Giants", name);
  }
  TempDir prefix;
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase) {
  EXPECT_EQ(read("\\software\\PLANETMOON\\giants", "destdir"), "C:\\Program Files\\Giants");
  EXPECT_EQ(read("Software\\PlanetMoon\\Giants\\", "DESTDIR"), "C:\\Program Files\\Giants");
  // A later line of the same name, in another case, wins.
  EXPECT_EQ(giants("twice"), "second");
  EXPECT_EQ(read("\\Software\\gmm", "DestDir"), "C:\\GMM");
}

TEST_F(RegistryTest, StringValuesAreUnescapedIntoWindows1252) {
  EXPECT_EQ(giants("Quoted"), "say \"hi\"\nbye\ttab");
  // U+00E9 and the euro sign have Windows-1252 bytes, U+4E2D has none; at
  // most four hex digits belong to an escape.
  EXPECT_EQ(giants("Latin"), "caf\xE9 \x80 ? ABC");
  // Unescaped bytes: UTF-8 where valid, else taken as Latin-1.
  EXPECT_EQ(giants("Raw"), "M\xFCller \xE9");
  // Octal escapes; a NUL ends the string as read.
  EXPECT_EQ(giants("Octal"), "aAb");
  // Expandable strings read as written.
  EXPECT_EQ(giants("Expand"), "%ProgramFiles%\\Giants");
  EXPECT_EQ(giants(""), "the default");
}

TEST_F(RegistryTest, AbsentOrNonStringValuesReadAsNothing) {
  for (const char* name : {"Missing", "Count", "Multi", "Blob"})
    EXPECT_EQ(giants(name), std::nullopt) << name;
  EXPECT_EQ(giants("Empty"), "");
  EXPECT_EQ(read("Software\\Nowhere", "DestDir"), std::nullopt);
  // The value of a key is not its subkey's.
  EXPECT_EQ(read("Software\\PlanetMoon", "DestDir"), std::nullopt);
}

TEST_F(RegistryTest, WhichKeysExist) {
  struct Case {
    const char* key;
    bool exists;
  } const cases[] = {
      {"\\Software\\PlanetMoon\\Giants", true},
      {"Software\\PlanetMoon\\Giants\\", true},
      {"\\Software\\PlanetMoon", true},  // no section of its own, only subkeys
      {"\\Software", true},
      {"\\Software\\Odd]Name", true},  // escaped bracket in the section name
      {"\\Software\\Planet", false},   // a prefix of a name is not that key
      {"\\Software\\PlanetMoon\\Giants\\Deeper", false},
      {"\\Software\\GMM\\", true},
      {"\\Nowhere", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registryKeyExists(prefix.path(), RegistryFile::CurrentUser, c.key), c.exists)
        << c.key;
  // The other file is another registry.
  EXPECT_FALSE(registryKeyExists(prefix.path(), RegistryFile::LocalMachine, "Software"));
}

TEST_F(RegistryTest, NeverCreatesOrWrites) {
  const std::string before = readFile(prefix / "user.reg");
  EXPECT_FALSE(registryKeyExists(prefix.path(), RegistryFile::CurrentUser, "Software\\New\\Key"));
  EXPECT_EQ(read("Software\\New\\Key", "DestDir"), std::nullopt);
  EXPECT_EQ(readFile(prefix / "user.reg"), before);
  EXPECT_FALSE(std::filesystem::exists(prefix / "system.reg"));
}

TEST(RegistryFileTest, AbsentFileHoldsNoKey) {
  TempDir prefix;
  EXPECT_FALSE(registryKeyExists(prefix.path(), RegistryFile::CurrentUser, "Software"));
  EXPECT_FALSE(registryKeyExists(prefix.path(), RegistryFile::CurrentUser, "\\"));
  EXPECT_EQ(readRegistryString(prefix.path(), RegistryFile::CurrentUser,
                               "Software\\PlanetMoon\\Giants", "DestDir"),
            std::nullopt);
}

TEST(RegistryFileTest, TheDefaultPrefixComesFromTheEnvironment) {
  TempDir prefix;
  writeUserReg(prefix.path(), "[Software\\\\PlanetMoon\\\\Giants] 1\n\"DestDir\"=\"D:\\\\G\"\n");
  ScopedEnv env("WINEPREFIX", prefix.path());
  EXPECT_EQ(readRegistryString(defaultWinePrefix(), RegistryFile::CurrentUser,
                               "Software\\PlanetMoon\\Giants", "DestDir"),
            "D:\\G");
}

}  // namespace
