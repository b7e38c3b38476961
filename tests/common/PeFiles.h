#pragma once
// Small Windows program files for the version reader's tests: DOS stub, PE
// header, one resource section with a version resource, in the layout a
// linker writes. Offsets are named so that tests can damage one field.
#include <cstdint>
#include <cstring>
#include <string>

namespace pe {

constexpr std::size_t PeHeaderAt = 0x40;
constexpr std::size_t OptionalHeaderAt = PeHeaderAt + 24;
constexpr std::size_t OptionalHeaderSize = 224;  // PE32 with 16 directories
constexpr std::size_t ResourceDirectoryAt = OptionalHeaderAt + 96 + 2 * 8;
constexpr std::size_t SectionTableAt = OptionalHeaderAt + OptionalHeaderSize;
constexpr std::size_t SectionRawOffsetAt = SectionTableAt + 20;
constexpr std::size_t SectionAt = 0x200;
constexpr std::uint32_t SectionRva = 0x1000;
constexpr std::size_t SectionSize = 0x200;
// Within the resource section: the three levels of the tree, the data
// entry and the VS_VERSIONINFO.
constexpr std::size_t TypeDirectory = 0x00;
constexpr std::size_t NameDirectory = 0x18;
constexpr std::size_t LanguageDirectory = 0x30;
constexpr std::size_t DataEntry = 0x48;
constexpr std::size_t VersionInfo = 0x58;
constexpr std::size_t VersionInfoSize = 92;
// Absolute offsets of fields that tests change.
constexpr std::size_t TypeEntryTarget = SectionAt + TypeDirectory + 16 + 4;
constexpr std::size_t NameEntryTarget = SectionAt + NameDirectory + 16 + 4;
constexpr std::size_t DataEntryRva = SectionAt + DataEntry;
constexpr std::size_t DataEntrySize = SectionAt + DataEntry + 4;
constexpr std::size_t FixedFileInfoAt = SectionAt + VersionInfo + 40;

inline void put16(std::string& file, std::size_t at, std::uint16_t v) {
  file[at] = static_cast<char>(v & 0xFF);
  file[at + 1] = static_cast<char>(v >> 8);
}
inline void put32(std::string& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Program {
  std::uint16_t major = 1, minor = 4, build = 9, revision = 9;
  bool hasResources = true;         // a resource section at all
  std::uint32_t resourceType = 16;  // RT_VERSION; another type: no version resource
};

inline std::string build(const Program& program) {
  std::string file(SectionAt + SectionSize, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  put32(file, 0x3C, PeHeaderAt);
  std::memcpy(&file[PeHeaderAt], "PE\0\0", 4);
  put16(file, PeHeaderAt + 4, 0x14C);  // i386
  put16(file, PeHeaderAt + 6, program.hasResources ? 1 : 0);
  put16(file, PeHeaderAt + 20, OptionalHeaderSize);
  put16(file, PeHeaderAt + 22, 0x102);
  put16(file, OptionalHeaderAt, 0x10B);
  put32(file, OptionalHeaderAt + 92, 16);
  if (!program.hasResources) return file.substr(0, SectionAt);

  put32(file, ResourceDirectoryAt, SectionRva);
  put32(file, ResourceDirectoryAt + 4, VersionInfo + VersionInfoSize);
  std::memcpy(&file[SectionTableAt], ".rsrc", 5);
  put32(file, SectionTableAt + 8, VersionInfo + VersionInfoSize);
  put32(file, SectionTableAt + 12, SectionRva);
  put32(file, SectionTableAt + 16, SectionSize);
  put32(file, SectionRawOffsetAt, SectionAt);

  const auto directory = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    put16(file, SectionAt + at + 14, 1);  // one id entry
    put32(file, SectionAt + at + 16, id);
    put32(file, SectionAt + at + 20, target);
  };
  directory(TypeDirectory, program.resourceType, 0x80000000u | NameDirectory);
  directory(NameDirectory, 1, 0x80000000u | LanguageDirectory);
  directory(LanguageDirectory, 0x409, DataEntry);
  put32(file, DataEntryRva, SectionRva + VersionInfo);
  put32(file, DataEntrySize, VersionInfoSize);

  const std::size_t info = SectionAt + VersionInfo;
  put16(file, info, VersionInfoSize);
  put16(file, info + 2, 52);
  const char key[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof key; ++i) put16(file, info + 6 + 2 * i, key[i]);
  put32(file, FixedFileInfoAt, 0xFEEF04BD);
  put32(file, FixedFileInfoAt + 4, 0x00010000);
  put32(file, FixedFileInfoAt + 8, (std::uint32_t{program.major} << 16) | program.minor);
  put32(file, FixedFileInfoAt + 12, (std::uint32_t{program.build} << 16) | program.revision);
  return file;
}

}  // namespace pe
