#include <gtest/gtest.h>

#include "TestFolders.h"
#include "install/Registry.h"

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
  void SetUp() override { writeUserReg(Prefix.Path(), Sections); }
  TempDir Prefix;
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase) {
  Registry registry(Prefix.Path());
  EXPECT_EQ(registry.RootKey, HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.openKey("\\software\\PLANETMOON\\giants", false));
  EXPECT_EQ(registry.currentPath(), "software\\PLANETMOON\\giants");
  EXPECT_EQ(registry.readString("destdir"), "C:\\Program Files\\Giants");
  EXPECT_EQ(registry.readString("DESTDIR"), "C:\\Program Files\\Giants");
  // A later line of the same name, in another case, wins.
  EXPECT_EQ(registry.readString("twice"), "second");

  ASSERT_TRUE(registry.openKey("\\Software\\gmm"));
  EXPECT_EQ(registry.readString("DestDir"), "C:\\GMM");
}

TEST_F(RegistryTest, StringValuesAreUnescapedIntoWindows1252) {
  Registry registry(Prefix.Path());
  ASSERT_TRUE(registry.openKey("\\Software\\PlanetMoon\\Giants"));
  EXPECT_EQ(registry.readString("Quoted"), "say \"hi\"\nbye\ttab");
  // U+00E9 and the euro sign have Windows-1252 bytes, U+4E2D has none; at
  // most four hex digits belong to an escape.
  EXPECT_EQ(registry.readString("Latin"), "caf\xE9 \x80 ? ABC");
  // Unescaped bytes: UTF-8 where valid, else taken as Latin-1.
  EXPECT_EQ(registry.readString("Raw"), "M\xFCller \xE9");
  // Octal escapes; a NUL ends the string as read.
  EXPECT_EQ(registry.readString("Octal"), "aAb");
  // Expandable strings read as written.
  EXPECT_EQ(registry.readString("Expand"), "%ProgramFiles%\\Giants");
  EXPECT_EQ(registry.readString(""), "the default");
}

TEST_F(RegistryTest, AbsentOrNonStringValuesReadEmpty) {
  Registry registry(Prefix.Path());
  ASSERT_TRUE(registry.openKey("\\Software\\PlanetMoon\\Giants"));
  for (const char* name : {"Missing", "Count", "Multi", "Blob", "Empty"}) {
    EXPECT_EQ(registry.readString(name), "") << name;
  }
  EXPECT_TRUE(registry.valueExists("Empty"));
  EXPECT_FALSE(registry.valueExists("Missing"));
  EXPECT_FALSE(registry.valueExists("Count"));

  registry.closeKey();
  EXPECT_EQ(registry.readString("DestDir"), "");
}

TEST_F(RegistryTest, WhichKeysOpen) {
  struct Case {
    const char* Key;
    bool Opens;
  } const cases[] = {
      {"\\Software\\PlanetMoon\\Giants", true},
      {"\\Software\\PlanetMoon\\Giants\\", true},
      {"\\Software\\PlanetMoon", true},  // no section of its own, only subkeys
      {"\\Software", true},
      {"\\Software\\Odd]Name", true},  // escaped bracket in the section name
      {"\\Software\\Planet", false},   // a prefix of a name is not that key
      {"\\Software\\PlanetMoon\\Giants\\Deeper", false},
      {"\\Software\\GMM\\", true},
      {"\\Nowhere", false},
  };
  for (const Case& c : cases) {
    Registry registry(Prefix.Path());
    EXPECT_EQ(registry.openKey(c.Key), c.Opens) << c.Key;
  }
}

TEST_F(RegistryTest, RelativePathsAreBelowTheOpenKey) {
  Registry registry(Prefix.Path());
  ASSERT_TRUE(registry.openKey("\\Software"));
  ASSERT_TRUE(registry.openKey("PlanetMoon\\Giants"));
  EXPECT_EQ(registry.readString("DestDir"), "C:\\Program Files\\Giants");
  // A failed open leaves the open key as it was.
  EXPECT_FALSE(registry.openKey("Nothing"));
  EXPECT_EQ(registry.readString("DestDir"), "C:\\Program Files\\Giants");
}

TEST_F(RegistryTest, NeverCreatesOrWrites) {
  const std::string before = readFile(Prefix / "user.reg");
  Registry registry(Prefix.Path());
  EXPECT_FALSE(registry.openKey("\\Software\\New\\Key", true));
  EXPECT_FALSE(registry.openKey("\\Software\\New\\Key", false));
  EXPECT_EQ(readFile(Prefix / "user.reg"), before);
}

TEST(RegistryFileTest, AbsentFileOpensNoKey) {
  TempDir prefix;
  Registry registry(prefix.Path());
  EXPECT_FALSE(registry.openKey("\\Software\\PlanetMoon\\Giants"));
  EXPECT_FALSE(registry.openKey("\\"));
  EXPECT_EQ(registry.readString("DestDir"), "");
}

TEST(RegistryFileTest, PrefixComesFromTheEnvironment) {
  TempDir prefix;
  writeUserReg(prefix.Path(), "[Software\\\\PlanetMoon\\\\Giants] 1\n\"DestDir\"=\"D:\\\\G\"\n");
  ScopedEnv env("WINEPREFIX", prefix.Path());
  Registry registry;
  ASSERT_TRUE(registry.openKey("\\Software\\PlanetMoon\\Giants"));
  EXPECT_EQ(registry.readString("DestDir"), "D:\\G");
}

}  // namespace
