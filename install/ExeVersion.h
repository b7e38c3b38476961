#pragma once
// The file version in a Windows program's version resource (VS_VERSIONINFO
// with its VS_FIXEDFILEINFO, in the PE resource section), read from a few
// small ranges of the file: every offset and size is checked against the
// file, and a file of any size costs a few kilobytes.
#include <cstdint>
#include <string>

struct FileVersion {
  std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
  bool operator==(const FileVersion&) const = default;
};

enum class ExeVersionStatus {
  Found,       // the resource gave a file version
  NoResource,  // not a PE file, or one without a version resource
  Damaged,     // a PE file whose headers or resource do not hold together
};

struct ExeVersion {
  ExeVersionStatus status = ExeVersionStatus::NoResource;
  FileVersion version;  // when Found
  std::string problem;  // when Damaged: one line saying what is wrong
};

// Bytes of a file by offset, for the reader; tests give their own.
class ByteRanges {
 public:
  virtual ~ByteRanges() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the n bytes at offset; false when they can't be read.
  virtual bool read(std::uint64_t offset, void* out, std::size_t n) = 0;
};

ExeVersion readExeVersion(ByteRanges& file);

// The file at a Unix path; one that can't be opened or read is Damaged.
ExeVersion readExeVersion(const std::string& path);

// The size in bytes of the 1.4 release's Giants.exe.
inline constexpr std::int64_t Patch14ExeSize = 1630208;

// The version text of the game whose Giants.exe is at the Unix path, as
// replies carry it ("1.499"). A file of Patch14ExeSize bytes is the 1.4
// release, "1.400", whatever its resource says: that file is known, and a
// 1.4 player is judged as before. Any other file gives its resource's file
// version through versionText (text/VersionText.h). Empty when unknown: no
// resource, a damaged file (problem then says why, in one line), or
// numbers that make no text.
std::string gameVersionOfExe(const std::string& path, std::string* problem = nullptr);
