/*
 * Finds the version number of a Windows program by walking its PE headers down to the version
 * resource, without loading the file. The path overload of readExeVersion opens the file and wraps
 * it in FileRanges; PeReader then does the parsing through ByteRanges, so the same code serves
 * other byte sources. Headers give the section table, the sections turn image addresses into file
 * offsets, and the resource tree is followed through three levels to the fixed version block. A
 * step that fails throws a Failure, which run() turns into a status. gameVersionOfExe puts a
 * file-size shortcut in front and returns text.
 */
#include "install/ExeVersion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "text/VersionText.h"

namespace {

// Windows loads no more sections than this; a larger count is damage.
constexpr std::uint32_t MaxSections = 96;
// Directory entries looked at in the whole tree, against hostile counts.
constexpr std::uint32_t MaxEntriesVisited = 4096;
constexpr std::uint32_t ResourceTypeVersion = 16;
constexpr std::uint32_t ResourceDirectoryIndex = 2;
// Set in an entry's offset word when it leads to another directory: 0x80000018 is the directory
// 0x18 bytes from the tree's root, while 0x18 is a data entry there.
constexpr std::uint32_t SubdirectoryBit = 0x80000000u;
// VS_VERSIONINFO's length is a 16-bit field.
constexpr std::uint32_t MaxVersionInfoSize = 0xFFFF;
constexpr std::uint32_t FixedFileInfoSignature = 0xFEEF04BD;
// wLength, wValueLength, wType, L"VS_VERSION_INFO" with its 0, padded to 4.
constexpr std::uint32_t FixedFileInfoOffset = 40;
constexpr std::uint32_t FixedFileInfoSize = 52;

std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// A failure on the way: NoResource or Damaged with its reason.
struct Failure {
  ExeVersionStatus status;
  const char* reason;
};

// Good for a single run(): the sections, visited directories and entry count are not reset, so a
// second pass would take the first subdirectory for a loop.
class PeReader {
 public:
  explicit PeReader(ByteRanges& file) : m_file(file), m_size(file.size()) {}

  ExeVersion run() {
    ExeVersion result;
    try {
      result.version = fileVersion();
      result.status = ExeVersionStatus::Found;
    } catch (const Failure& failure) {
      result.status = failure.status;
      if (failure.status == ExeVersionStatus::Damaged) result.problem = failure.reason;
    }
    return result;
  }

 private:
  [[noreturn]] static void damaged(const char* reason) {
    throw Failure{ExeVersionStatus::Damaged, reason};
  }
  [[noreturn]] static void noResource() { throw Failure{ExeVersionStatus::NoResource, ""}; }

  // n bytes at offset, all within the file.
  template <std::size_t N>
  std::array<unsigned char, N> bytes(std::uint64_t offset, const char* what) {
    std::array<unsigned char, N> out{};
    // The size is compared by subtraction, after the offset is known to be within the file, so a
    // huge offset can't wrap the sum round.
    if (offset > m_size || m_size - offset < N) damaged(what);
    if (!m_file.read(offset, out.data(), N)) damaged("the file could not be read");
    return out;
  }

  FileVersion fileVersion() {
    // Files too short for a DOS header, or without the MZ or PE marks, count as having no
    // resource, not as damaged.
    if (m_size < 64) noResource();
    const auto dos = bytes<64>(0, "");
    if (dos[0] != 'M' || dos[1] != 'Z') noResource();
    // Held in 64 bits so that the offsets added to it below can't wrap, even from 0xFFFFFFFF.
    const std::uint64_t peOffset = le32(&dos[0x3C]);
    const auto pe = bytes<24>(peOffset, "its PE header lies past the end of the file");
    if (std::memcmp(pe.data(), "PE\0\0", 4) != 0) noResource();
    const std::uint32_t sectionCount = le16(&pe[6]);
    const std::uint32_t optionalSize = le16(&pe[20]);
    if (sectionCount > MaxSections) damaged("its PE header names too many sections");

    const std::uint64_t optional = peOffset + 24;
    const auto magic = bytes<2>(optional, "its optional header lies past the end of the file");
    std::uint32_t directoriesAt = 0;
    if (le16(magic.data()) == 0x10B)
      directoriesAt = 96;  // PE32
    else if (le16(magic.data()) == 0x20B)
      directoriesAt = 112;  // PE32+
    else
      damaged("its optional header is of no known kind");
    if (optionalSize < directoriesAt) noResource();
    // The number of directories is the four bytes just before the first of them: offset 92 in
    // PE32, 108 in PE32+.
    const auto count =
        bytes<4>(optional + directoriesAt - 4, "its optional header lies past the end of the file");
    const std::uint64_t directoryCount = le32(count.data());
    // For PE32 this is 96 + 16 = 112, so the optional header must have at least 120 bytes; for
    // PE32+ it is 128 and 136.
    const std::uint64_t resourceEntry = directoriesAt + 8 * ResourceDirectoryIndex;
    if (directoryCount <= ResourceDirectoryIndex || optionalSize < resourceEntry + 8) noResource();
    const auto resource =
        bytes<8>(optional + resourceEntry, "its optional header lies past the end of the file");
    const std::uint32_t resourceRva = le32(&resource[0]);
    if (resourceRva == 0) noResource();

    // The section table follows the optional header at the size the file header declares, which
    // may exceed what the directories need.
    const std::uint64_t sectionTable = optional + optionalSize;
    m_sections.reserve(sectionCount);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
      const auto s =
          bytes<40>(sectionTable + 40 * std::uint64_t{i}, "its section table is cut off");
      m_sections.push_back({le32(&s[12]), le32(&s[8]), le32(&s[16]), le32(&s[20])});
    }

    // The tree's offsets count from its root and stay within its section.
    const auto root = fileRange(resourceRva);
    if (!root) damaged("its resource section lies outside the file");
    // Both bounds must be set before the first findEntry, because inTree measures every tree
    // offset against them.
    m_root = root->first;
    m_rootEnd = root->second;

    // The levels are type, name and language. The type is looked up by id; for the other two the
    // first entry is taken, whatever its name or language.
    const std::uint32_t typeEntry = findEntry(0, ResourceTypeVersion);
    if (typeEntry == 0) noResource();
    const std::uint32_t nameEntry = findEntry(subdirectory(typeEntry), std::nullopt);
    if (nameEntry == 0) noResource();
    const std::uint32_t languageEntry = findEntry(subdirectory(nameEntry), std::nullopt);
    if (languageEntry == 0) noResource();
    if (languageEntry & SubdirectoryBit) damaged("its version resource is nested too deep");
    return versionInfo(languageEntry);
  }

  // The file offset of an address in the image and the end of its section's
  // bytes in the file; nothing when no section holds it.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> fileRange(std::uint32_t rva) const {
    for (const Section& s : m_sections) {
      const std::uint64_t start = s.virtualAddress;
      // Measured by the bytes present in the file. With virtualAddress 0x3000, rawSize 0x400 and
      // rawOffset 0x800, address 0x3010 gives offset 0x810 and end 0xC00; 0x3400 is outside.
      if (rva < start || rva - start >= s.rawSize) continue;
      const std::uint64_t offset = std::uint64_t{s.rawOffset} + (rva - start);
      const std::uint64_t end =
          std::min<std::uint64_t>(std::uint64_t{s.rawOffset} + s.rawSize, m_size);
      if (offset >= end) return std::nullopt;
      return std::make_pair(offset, end);
    }
    return std::nullopt;
  }

  // The directory a subdirectory entry points to, visited once: a tree
  // that leads back to a directory already seen is a loop.
  std::uint32_t subdirectory(std::uint32_t entry) {
    if (!(entry & SubdirectoryBit)) damaged("its resource tree ends too early");
    const std::uint32_t offset = entry & ~SubdirectoryBit;
    // findEntry records each directory it enters, the root included, so an entry of 0x80000000
    // leading back to the root is caught here.
    for (const std::uint32_t seen : m_visited)
      if (seen == offset) damaged("its resource tree has a loop");
    return offset;
  }

  // The offset word of the directory's entry with the id, or of its first
  // entry; 0 when there is none.
  std::uint32_t findEntry(std::uint32_t directory, std::optional<std::uint32_t> id) {
    m_visited.push_back(directory);
    const auto head = inTree<16>(directory);
    const std::uint32_t named = le16(&head[12]);
    const std::uint32_t total = named + le16(&head[14]);
    // Ids come after the named entries.
    for (std::uint32_t i = id ? named : 0; i < total; ++i) {
      // Counted over all directories together: the 4096th entry is still read, the next one is
      // refused.
      if (++m_entriesVisited > MaxEntriesVisited) damaged("its resource tree is too large");
      const auto entry = inTree<8>(std::uint64_t{directory} + 16 + 8 * std::uint64_t{i});
      if (!id || le32(&entry[0]) == *id) {
        const std::uint32_t target = le32(&entry[4]);
        // Zero is the return value for "not found", so an entry that really holds zero has to be
        // refused here or callers would mistake it for a missing one.
        if (target == 0) damaged("its resource tree points at its own root");
        return target;
      }
    }
    return 0;
  }

  template <std::size_t N>
  std::array<unsigned char, N> inTree(std::uint64_t offset) {
    // Offsets count from the root. The first test keeps the subtraction in the second from
    // wrapping.
    if (offset > m_rootEnd - m_root || m_rootEnd - m_root - offset < N)
      damaged("its resource tree points past its section");
    return bytes<N>(m_root + offset, "its resource tree points past the end of the file");
  }

  // The data entry itself lies in the tree, but the address it holds is an image address, so it
  // goes through fileRange and may fall in another section.
  FileVersion versionInfo(std::uint32_t dataEntry) {
    const auto entry = inTree<16>(dataEntry);
    const std::uint32_t rva = le32(&entry[0]);
    const std::uint32_t size = le32(&entry[4]);
    if (size > MaxVersionInfoSize) damaged("its version resource claims an impossible size");
    // The smallest size accepted is 40 + 52 = 92 bytes.
    if (size < FixedFileInfoOffset + FixedFileInfoSize)
      damaged("its version resource is too short");
    const auto range = fileRange(rva);
    if (!range || range->second - range->first < size)
      damaged("its version resource lies past the end of the file");

    // The checks above already place these 92 bytes inside the file, so the empty reason is not
    // reported; a failed read brings its own.
    const auto info = bytes<FixedFileInfoOffset + FixedFileInfoSize>(range->first, "");
    const std::uint32_t length = le16(&info[0]);
    const std::uint32_t valueLength = le16(&info[2]);
    static constexpr char Key[] = "VS_VERSION_INFO";
    bool keyMatches = true;
    // sizeof counts the closing 0, so 16 two-byte characters are compared, at offsets 6 to 37;
    // padding then brings the value to 40.
    for (std::size_t i = 0; i < sizeof Key; ++i)
      keyMatches = keyMatches && le16(&info[6 + 2 * i]) == static_cast<unsigned char>(Key[i]);
    if (!keyMatches || length > size || length < FixedFileInfoOffset + FixedFileInfoSize ||
        valueLength < FixedFileInfoSize)
      damaged("its version resource is not a VS_VERSIONINFO");
    const unsigned char* fixed = &info[FixedFileInfoOffset];
    if (le32(fixed) != FixedFileInfoSignature)
      damaged("its version resource has no VS_FIXEDFILEINFO");
    // Each word packs two numbers, the first in its upper half: high 0x00010004 with low 0 gives
    // 1.4.0.0.
    const std::uint32_t high = le32(fixed + 8);
    const std::uint32_t low = le32(fixed + 12);
    return {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
            static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
  }

  ByteRanges& m_file;
  const std::uint64_t m_size;
  std::vector<Section> m_sections;
  std::uint64_t m_root = 0, m_rootEnd = 0;
  std::vector<std::uint32_t> m_visited;
  std::uint32_t m_entriesVisited = 0;
};

// Borrows the descriptor without closing it; readExeVersion keeps it open while this is in use.
class FileRanges : public ByteRanges {
 public:
  explicit FileRanges(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
  std::uint64_t size() const override { return m_size; }
  bool read(std::uint64_t offset, void* out, std::size_t n) override {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      // pread may return fewer bytes than asked, so the loop goes on from where it stopped. Zero
      // means the file ended early, perhaps shortened since its size was taken, and fails the
      // read.
      const ssize_t got = pread(m_fd, p, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      n -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  int m_fd;
  std::uint64_t m_size;
};

}  // namespace

ExeVersion readExeVersion(ByteRanges& file) { return PeReader(file).run(); }

ExeVersion readExeVersion(const std::string& path) {
  ExeVersion result;
  // Preset so that the early failures below need to fill in just the problem; a completed parse
  // replaces the whole result.
  result.status = ExeVersionStatus::Damaged;
  // Not blocking on a named pipe put where the program should be.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.problem = std::string("it could not be opened: ") + std::strerror(errno);
    return result;
  }
  struct stat st {};
  // Asked of the open descriptor, so the type and size belong to the very file that is read, even
  // if the path changes meanwhile.
  if (fstat(fd, &st) != 0) {
    result.problem = std::string("it could not be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    result.problem = "it is not a plain file";
  } else {
    FileRanges file(fd, static_cast<std::uint64_t>(st.st_size));
    result = readExeVersion(file);
  }
  close(fd);
  return result;
}

// Returns empty text when no version is found. A problem is reported for damaged or unreadable
// files; a file merely lacking the resource leaves it empty. The problem pointer may be null.
std::string gameVersionOfExe(const std::string& path, std::string* problem) {
  if (problem) problem->clear();
  struct stat st {};
  // A size match decides without opening the file, whatever its resource says. If stat fails, the
  // code goes on to readExeVersion, which supplies the reason.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == Patch14ExeSize)
    return versionText(1, 4, 0, 0);
  const ExeVersion found = readExeVersion(path);
  if (found.status == ExeVersionStatus::Damaged && problem)
    *problem = "the game's version can't be read from \"" + path + "\": " + found.problem;
  if (found.status != ExeVersionStatus::Found) return {};
  const FileVersion& v = found.version;
  return versionText(v.major, v.minor, v.build, v.revision);
}
