/*
 * Checks how a program file's version is read, first as numbers and then as the game's version
 * text. The first two tests build a program in memory, change single fields at the offsets named
 * in pe, and pass it to readExeVersion through MemoryRanges, which also counts the bytes
 * requested. The last test writes real files, because gameVersionOfExe takes a path. Besides the
 * results, the tests hold the reader to staying within the file and to reading little of it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PeFiles.h"
#include "TestFolders.h"
#include "install/ExeVersion.h"

namespace {

// The file's bytes, followed by zeros up to a claimed size; counts what the
// reader asks for.
class MemoryRanges : public ByteRanges {
 public:
  // The claimed size never falls below the bytes held, so the default 0 means their real size.
  explicit MemoryRanges(std::string bytes, std::uint64_t size = 0)
      : m_bytes(std::move(bytes)), m_size(std::max<std::uint64_t>(size, m_bytes.size())) {}
  std::uint64_t size() const override { return m_size; }
  bool read(std::uint64_t offset, void* out, std::size_t n) override {
    // The first test keeps the subtraction from wrapping. With a size of 1024, 8 bytes at offset
    // 1020 are refused, as only 4 remain.
    if (offset > m_size || m_size - offset < n) {
      // Returning false is not enough here: the reader has to check a range before asking for it,
      // so a request past the end fails the test even if the reader copes with the refusal.
      ADD_FAILURE() << "read past the end at " << offset;
      return false;
    }
    bytesRead += n;
    auto* p = static_cast<char*>(out);
    for (std::size_t i = 0; i < n; ++i)
      p[i] = offset + i < m_bytes.size() ? m_bytes[offset + i] : '\0';
    return true;
  }
  std::uint64_t bytesRead = 0;

 private:
  std::string m_bytes;
  std::uint64_t m_size;
};

using Damage = std::function<void(std::string&)>;

// The damage is done to the finished bytes, so it overwrites what build wrote and may also resize
// the file.
std::string program(const pe::Program& p = {}, const Damage& damage = {}) {
  std::string file = pe::build(p);
  if (damage) damage(file);
  return file;
}

TEST(ExeVersionTest, ReadsTheFixedFileInfoOrSaysWhyNot) {
  using pe::put16;
  using pe::put32;
  struct Case {
    const char* name;
    std::string file;
    ExeVersionStatus status;
    const char* reason = "";  // for damage, a part of its one line
    FileVersion version = {};
  };
  // In a directory entry's target the high bit marks a subdirectory and the rest is an offset from
  // the section's start. So 0x80000000 leads back to the root at 0, and 0x80001000 lies past the
  // section's 0x200 bytes.
  const Case cases[] = {
      {"good", program(), ExeVersionStatus::Found, "", {1, 4, 9, 9}},
      {"minor as decimals",
       program({.major = 1, .minor = 498, .build = 0, .revision = 0}),
       ExeVersionStatus::Found,
       "",
       {1, 498, 0, 0}},
      {"not a program", std::string(4096, '\0'), ExeVersionStatus::NoResource},
      {"shorter than a DOS header", "MZ", ExeVersionStatus::NoResource},
      {"no resource section", program({.hasResources = false}), ExeVersionStatus::NoResource},
      {"resources but no version", program({.resourceType = 3}), ExeVersionStatus::NoResource},
      {"PE header past the end", program({}, [](std::string& f) { put32(f, 0x3C, 0xFFFFFFF0u); }),
       ExeVersionStatus::Damaged, "PE header"},
      {"section past the end",
       program({}, [](std::string& f) { put32(f, pe::SectionRawOffsetAt, 0x7FFFFFFFu); }),
       ExeVersionStatus::Damaged, "resource section"},
      {"subdirectory past the section",
       program({}, [](std::string& f) { put32(f, pe::TypeEntryTarget, 0x80001000u); }),
       ExeVersionStatus::Damaged, "past its section"},
      {"version data past the end",
       program({}, [](std::string& f) { put32(f, pe::DataEntryRva, 0xFFFFFF00u); }),
       ExeVersionStatus::Damaged, "past the end"},
      {"a loop back to the root",
       program({}, [](std::string& f) { put32(f, pe::NameEntryTarget, 0x80000000u); }),
       ExeVersionStatus::Damaged, "loop"},
      {"a directory that holds itself",
       program(
           {},
           [](std::string& f) { put32(f, pe::NameEntryTarget, 0x80000000u | pe::NameDirectory); }),
       ExeVersionStatus::Damaged, "loop"},
      {"a size of gigabytes",
       program({}, [](std::string& f) { put32(f, pe::DataEntrySize, 0xC0000000u); }),
       ExeVersionStatus::Damaged, "size"},
      {"sixty thousand entries",
       program({},
               [](std::string& f) {
                 // in a section of a megabyte, so that all of them lie in it
                 f.resize(pe::SectionAt + 0x100000);
                 put32(f, pe::SectionTableAt + 16, 0x100000);
                 // Named and numbered entries are counted separately, 65535 each. Together they
                 // take 131070 * 8 + 16 = 0x100000 bytes, exactly the enlarged section, so only
                 // their number can be objected to, not their place.
                 put16(f, pe::SectionAt + pe::TypeDirectory + 12, 0xFFFF);
                 put16(f, pe::SectionAt + pe::TypeDirectory + 14, 0xFFFF);
               }),
       ExeVersionStatus::Damaged, "too large"},
      {"no VS_FIXEDFILEINFO signature",
       program({}, [](std::string& f) { put32(f, pe::FixedFileInfoAt, 0); }),
       ExeVersionStatus::Damaged, "VS_FIXEDFILEINFO"},
      {"cut off in the version data", program().substr(0, pe::SectionAt + pe::VersionInfo + 20),
       ExeVersionStatus::Damaged, "past the end"},
  };
  for (const Case& c : cases) {
    MemoryRanges file(c.file);
    const ExeVersion found = readExeVersion(file);
    EXPECT_EQ(found.status, c.status) << c.name << ": " << found.problem;
    // Cases that name no version expect the default one, so a failed read must not leave half-read
    // numbers behind.
    EXPECT_EQ(found.version, c.version) << c.name;
    // A reason only for damage, and one line of it.
    EXPECT_EQ(found.problem.empty(), c.status != ExeVersionStatus::Damaged) << c.name;
    // Cases without a reason pass here, since an empty text is found in any text.
    EXPECT_NE(found.problem.find(c.reason), std::string::npos) << c.name << ": " << found.problem;
    EXPECT_EQ(found.problem.find('\n'), std::string::npos) << c.name;
    // The case with the enlarged section holds over a million bytes, so reading its whole
    // directory would break this limit.
    EXPECT_LE(file.bytesRead, 40000u) << c.name;
  }
}

TEST(ExeVersionTest, AFileOfGigabytesIsReadInAFewSmallRanges) {
  // Claims 6 GiB while holding only the 1024 bytes that build returns; the rest reads as zeros.
  // The shift needs the 64-bit type, as the result does not fit in 32 bits.
  MemoryRanges file(program(), std::uint64_t{6} << 30);
  const ExeVersion found = readExeVersion(file);
  EXPECT_EQ(found.status, ExeVersionStatus::Found);
  EXPECT_EQ(found.version, (FileVersion{1, 4, 9, 9}));
  EXPECT_LE(file.bytesRead, 1024u);
}

TEST(ExeVersionTest, TheGamesVersionTextFromItsProgram) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    const char* text;
    bool problem;
  };
  // A file of zeros has no version resource, so its size alone decides: Patch14ExeSize gives
  // 1.400, one byte more gives an empty text without a problem. The case with major and minor 0
  // keeps build and revision at 9, so its file says 0.0.9.9.
  const Case cases[] = {
      {"1.4.9.9", [](const std::string& p) { writeFile(p, program()); }, "1.499", false},
      {"1.498.0.0",
       [](const std::string& p) {
         writeFile(p, program({.major = 1, .minor = 498, .build = 0, .revision = 0}));
       },
       "1.498", false},
      {"1.4 release's size", [](const std::string& p) { writeFileOfSize(p, Patch14ExeSize); },
       "1.400", false},
      {"another size without a resource",
       [](const std::string& p) { writeFileOfSize(p, Patch14ExeSize + 1); }, "", false},
      {"numbers that make no text",
       [](const std::string& p) { writeFile(p, program({.major = 0, .minor = 0})); }, "", false},
      {"damaged",
       [](const std::string& p) {
         writeFile(p, program({}, [](std::string& f) { pe::put32(f, 0x3C, 0x7FFFFFFF); }));
       },
       "", true},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); }, "", true},
      {"missing", [](const std::string&) {}, "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own folder, so no file from an earlier case is found; for the last one not
    // even the folder exists.
    const std::string path = dir / ("game" + std::to_string(n++) + "/Giants.exe");
    c.write(path);
    // Starts filled, so that a call without a problem has to clear it to pass.
    std::string problem = "left over";
    EXPECT_EQ(gameVersionOfExe(path, &problem), c.text) << c.name;
    EXPECT_EQ(!problem.empty(), c.problem) << c.name << ": " << problem;
  }
}

}  // namespace
