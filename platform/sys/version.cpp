/*
 * Reads a module's version record straight from its ELF file, without loading the module. The ELF
 * header leads to the section headers, these to the section names, and the section with the wanted
 * name to a fixed-size record, whose magic is checked before its numbers and texts are taken. A
 * failed open, read or check gives nullopt. File does the reading and bounds each request by the
 * size found at opening.
 */
#include "platform/sys/version.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/sys/paths.h"
#include "platform/sys/version_record.h"

namespace plat::sys {
namespace {

constexpr const char* kSectionName = ".plat_version";

// The record's magic, kept encoded so that the reader's own copy is not a second record
// inside libplatform's data.
constexpr std::uint8_t kMagicKey = 0xa5;
constexpr std::uint8_t kEncodedMagic[16] = {
    0x01 ^ kMagicKey, 'P' ^ kMagicKey, 'L' ^ kMagicKey, 'A' ^ kMagicKey, 'T' ^ kMagicKey,
    '-' ^ kMagicKey,  'V' ^ kMagicKey, 'E' ^ kMagicKey, 'R' ^ kMagicKey, 'S' ^ kMagicKey,
    'I' ^ kMagicKey,  'O' ^ kMagicKey, 'N' ^ kMagicKey, 0x01 ^ kMagicKey, 0x02 ^ kMagicKey,
    0x03 ^ kMagicKey};

constexpr std::size_t kRecordSize = sizeof(VersionRecord);
constexpr std::size_t kNumbersAt = offsetof(VersionRecord, numbers);
constexpr std::size_t kTextAt = offsetof(VersionRecord, text);
constexpr std::size_t kModuleAt = offsetof(VersionRecord, module);
constexpr std::uint64_t kSectionHeaderSize = 64;
// ParseRecord works by these offsets: 16 bytes of magic, 8 of numbers, 64 of text and 32 of module
// make 120. A change to the record's layout stops the build here.
static_assert(kNumbersAt == 16 && kTextAt == 24 && kModuleAt == 88 && kRecordSize == 120);

// Little-endian whatever the host's order, and with no need for alignment: the loop runs from the
// last byte down, so the bytes 34 12 give 0x12, then 0x1234.
std::uint64_t Load(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

class File {
 public:
  explicit File(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      const off_t end = ::lseek(fd_, 0, SEEK_END);
      // A file that cannot be seeked counts as empty, so reading even one byte from it fails.
      size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool ok() const { return fd_ >= 0; }

  // True when `count` items of `each` bytes at `offset` lie inside the file.
  bool Holds(std::uint64_t offset, std::uint64_t count, std::uint64_t each) const {
    if (offset > size_) return false;
    // Dividing the space left, not multiplying count by each, keeps a huge count from overflowing:
    // with 100 bytes left and items of 64, one fits and two do not.
    return each == 0 || count <= (size_ - offset) / each;
  }

  // Reads exactly `n` bytes at `offset`, all inside the file.
  bool Read(std::uint64_t offset, std::size_t n, void* out) const {
    if (offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<std::uint8_t*>(out);
    // pread may give fewer bytes than asked, hence the loop; 0 means the file has become shorter
    // since its size was taken.
    while (n > 0) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r <= 0) return false;
      p += r;
      offset += static_cast<std::uint64_t>(r);
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// A text that fills its whole field has no closing zero, so max ends the scan.
std::string BoundedText(const std::uint8_t* p, std::size_t max) {
  std::size_t n = 0;
  while (n < max && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::optional<VersionInfo> ParseRecord(const std::uint8_t* r) {
  for (std::size_t i = 0; i < sizeof kEncodedMagic; ++i)
    if (r[i] != static_cast<std::uint8_t>(kEncodedMagic[i] ^ kMagicKey)) return std::nullopt;
  VersionInfo v;
  for (int i = 0; i < 4; ++i)
    v.numbers[i] = static_cast<std::uint16_t>(Load(r + kNumbersAt + 2 * i, 2));
  v.text = BoundedText(r + kTextAt, sizeof(VersionRecord::text));
  v.module = BoundedText(r + kModuleAt, sizeof(VersionRecord::module));
  return v;
}

}  // namespace

std::optional<VersionInfo> ReadVersionOfFile(const std::filesystem::path& path) {
  File f(path);
  if (!f.ok()) return std::nullopt;
  // 64-bit little-endian ELF: the section headers, then the section names.
  std::uint8_t eh[64];
  if (!f.Read(0, sizeof eh, eh)) return std::nullopt;
  if (std::memcmp(eh, "\x7f" "ELF", 4) != 0 || eh[4] != 2 || eh[5] != 1) return std::nullopt;
  const std::uint64_t shoff = Load(eh + 0x28, 8);
  const std::uint64_t shentsize = Load(eh + 0x3a, 2);
  const std::uint64_t shnum = Load(eh + 0x3c, 2);
  const std::uint64_t shstrndx = Load(eh + 0x3e, 2);
  // A 64-bit section header is 64 bytes: any other size is not a table this reader knows,
  // and would let a crafted header ask for gigabytes.
  if (shoff == 0 || shentsize != kSectionHeaderSize || shnum == 0 || shstrndx >= shnum) return std::nullopt;
  // Every count and offset is checked against the file before anything is allocated.
  if (!f.Holds(shoff, shnum, shentsize)) return std::nullopt;

  std::vector<std::uint8_t> headers(static_cast<std::size_t>(shnum * shentsize));
  if (!f.Read(shoff, headers.size(), headers.data())) return std::nullopt;
  auto header = [&](std::uint64_t i) { return headers.data() + i * shentsize; };

  const std::uint8_t* names_header = header(shstrndx);
  const std::uint64_t names_size = Load(names_header + 32, 8);
  const std::uint64_t names_offset = Load(names_header + 24, 8);
  if (names_size == 0 || !f.Holds(names_offset, names_size, 1)) return std::nullopt;
  // Only the part of the name table that some header points into is read.
  const std::size_t wanted = std::strlen(kSectionName) + 1;
  std::uint64_t used = 0;
  for (std::uint64_t i = 0; i < shnum; ++i) {
    const std::uint64_t name = Load(header(i), 4);
    // The end of the furthest name decides how much is read. With names at 1 and 27 and wanted =
    // 14, used becomes 41, or names_size if that is smaller.
    if (name < names_size) used = std::max(used, std::min(names_size, name + wanted));
  }
  std::vector<std::uint8_t> names(static_cast<std::size_t>(used));
  if (!f.Read(names_offset, names.size(), names.data())) return std::nullopt;

  for (std::uint64_t i = 0; i < shnum; ++i) {
    const std::uint8_t* sh = header(i);
    const std::uint64_t name = Load(sh, 4);
    // The range tests come first, so the subtraction cannot wrap and memcmp stays inside the
    // buffer. Since wanted counts the closing zero, a longer name that begins the same way does
    // not match.
    if (name >= names.size() || names.size() - name < wanted ||
        std::memcmp(names.data() + name, kSectionName, wanted) != 0)
      continue;
    const std::uint64_t offset = Load(sh + 24, 8);
    const std::uint64_t size = Load(sh + 32, 8);
    // The first section with this name decides: a failure from here on ends the search. A larger
    // section is accepted, but only its first 120 bytes are read.
    if (size < kRecordSize) return std::nullopt;
    std::uint8_t record[kRecordSize];
    if (!f.Read(offset, kRecordSize, record)) return std::nullopt;
    return ParseRecord(record);
  }
  return std::nullopt;
}

std::optional<VersionInfo> ReadVersion(std::string_view system_path) {
  return ReadVersionOfFile(SystemPath(system_path));
}

std::optional<VersionInfo> ThisProgramVersion() { return ReadVersionOfFile("/proc/self/exe"); }

}  // namespace plat::sys
