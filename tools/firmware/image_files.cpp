#include "tools/firmware/image_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavi/kavi_api.h"
#include "platform/sys/paths.h"
#include "platform/ui/form.h"

namespace {

// A file read one character at a time through a large buffer; -1 at the end.
class CharReader {
 public:
  explicit CharReader(const std::string& name) : file_(std::fopen(name.c_str(), "rb")) {}
  ~CharReader() {
    if (file_) std::fclose(file_);
  }
  CharReader(const CharReader&) = delete;
  CharReader& operator=(const CharReader&) = delete;

  explicit operator bool() const { return file_ != nullptr; }

  int Get() {
    if (at_ == size_ && !Fill()) return -1;
    return buffer_[at_++];
  }
  // True when `c` was found; the reader then stands after it.
  bool SkipPast(int c) {
    for (int got; (got = Get()) >= 0;) {
      if (got == c) return true;
    }
    return false;
  }
  void Rewind() {
    std::rewind(file_);
    at_ = size_ = 0;
  }

 private:
  bool Fill() {
    if (!file_) return false;
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    at_ = 0;
    return size_ > 0;
  }
  std::FILE* file_;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(1 << 16);
  std::size_t at_ = 0, size_ = 0;
};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A version number: a digit, then at most two more; the first non-digit after it ends the
// number and is consumed. Capped at 255.
std::optional<int> ReadVersionNumber(CharReader& in) {
  const int first = in.Get();
  if (!IsDigit(first)) return std::nullopt;
  int value = first - '0';
  for (int i = 0; i < 2; ++i) {
    const int c = in.Get();
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
  }
  return value > kVersionCap ? kVersionCap : value;
}

// The number after the first "c", read as "%d" would: blanks, a sign, digits.
std::optional<long long> ReadChecksumRecord(CharReader& in) {
  if (!in.SkipPast('c')) return std::nullopt;
  int c = in.Get();
  while (c == ' ' || (c >= '\t' && c <= '\r')) c = in.Get();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = in.Get();
  }
  if (!IsDigit(c)) return std::nullopt;
  long long value = 0;
  for (; IsDigit(c); c = in.Get()) {
    // Far beyond any expected value: it cannot match, and must not overflow.
    if (value < 1'000'000'000'000LL) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// S over the first "v" and everything after it, the end of the file counting -1.
std::optional<int> DspChecksum(CharReader& in) {
  if (!in.SkipPast('v')) return std::nullopt;
  int sum = kDspChecksumSeed;
  for (int c; (c = in.Get()) >= 0;) sum = (sum + c) & 0xFFF;
  return (sum - 1) & 0xFFF;
}

// The image of `pairs` data pairs after the "x", the key pair not counted.
std::uint64_t DspImageSize(std::uint64_t pairs) {
  const std::uint64_t before_key = static_cast<std::uint64_t>(kDspKeyPairPosition) - kDspImageStart;
  return kDspImageStart + (pairs > before_key ? pairs - 1 : pairs);
}

std::optional<std::uint64_t> FileSize(std::FILE* f) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

const char* FamilyName(int board_type) {
  switch (board_type) {
    case 6:
    case 8: return "QB8";
    case 7: return "RK8";
    default: return nullptr;
  }
}

int ExpectedFamily(int board_type) {
  switch (board_type) {
    case 6:
    case 8: return kFamilyQb8;
    case 7: return kFamilyRk8;
    default: return -1;
  }
}

void Refuse(const std::string& text) { plat::ui::ShowMessage(text); }

}  // namespace

const char* Image_File_Type(int board_type) {
  switch (board_type) {
    case 6:
    case 8: return "*.plg;*.bin";
    case 7: return "*.plg";
    default: return nullptr;
  }
}

bool Image_File_IsOfFamilyType(const std::string& file_name, int board_type) {
  const char* types = Image_File_Type(board_type);
  if (types == nullptr) return false;
  const std::string name = std::filesystem::path(file_name).filename().string();
  const std::string_view list = types;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    if (plat::sys::MatchWildcard(list.substr(from, end - from), name)) return true;
    from = end + 1;
  }
  return false;
}

bool Image_File_Check(Firmware_SelectedFile& file, int board_type) {
  std::FILE* f = std::fopen(file.name.c_str(), "rb");
  if (!f) return false;
  const auto size = FileSize(f);
  unsigned char trailer[4] = {};
  const bool whole = size && *size == kBoardImageSize && std::fseek(f, kImageFamilyOffset, SEEK_SET) == 0 &&
                     std::fread(trailer, 1, sizeof trailer, f) == sizeof trailer;
  std::fclose(f);
  const int expected = ExpectedFamily(board_type);
  const char* name = FamilyName(board_type);
  if (!whole && name == nullptr) return false;
  // Only a whole image of the board's family may reach its flash. A whole image of another
  // family is named as not this one; anything else is damaged when the technician took it
  // for one of this family (its name is of the family's file type), else not this family's.
  if (name != nullptr && (!whole || trailer[0] != expected)) {
    const bool other_family = whole && (trailer[0] == kFamilyQb8 || trailer[0] == kFamilyRk8);
    const bool damaged = !other_family && Image_File_IsOfFamilyType(file.name, board_type);
    Refuse(std::string(damaged ? "It is a damaged " : "It is not a ") + name + " file");
    return false;
  }
  if (board_type == BOARD_QB8 && trailer[1] < KAVI_QB8_FIRST_MAJOR) {
    // The board would come back as a KX8D, which this loader cannot update.
    char text[160];
    std::snprintf(text, sizeof text,
                  "This QB8 file is version %d.%d.%d: a QB8 needs version %d or later, or it can no longer be found",
                  trailer[1], trailer[2], trailer[3], KAVI_QB8_FIRST_MAJOR);
    Refuse(text);
    return false;
  }
  file.family = trailer[0];
  file.major = trailer[1];
  file.minor = trailer[2];
  file.build = trailer[3];
  file.length = kBoardImageSize;
  return true;
}

bool Image_File_Read(const Firmware_SelectedFile& file, FirmwareBuffer& buffer) {
  std::FILE* f = std::fopen(file.name.c_str(), "rb");
  if (!f) {
    plat::ui::ShowMessage("No file found!");
    return false;
  }
  const bool whole = std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size() &&
                     std::fgetc(f) == EOF;
  std::fclose(f);
  return whole;
}

bool Dsp_File_Check(Firmware_SelectedFile& file) {
  CharReader in(file.name);
  if (!in) return false;
  bool digits = false;
  for (int c; !digits && (c = in.Get()) >= 0;) digits = c == 'r';
  in.Rewind();
  if (!in.SkipPast('v')) return false;
  int major = 0, minor = 0;
  if (digits) {
    const auto a = ReadVersionNumber(in);
    if (!a || !in.SkipPast('r')) return false;
    const auto b = ReadVersionNumber(in);
    if (!b) return false;
    major = *a;
    minor = *b;
  } else {
    major = in.Get();
    minor = in.Get();
    if (major < 0 || minor < 0) return false;
  }
  // Only a DSP board file may reach the DSP board.
  if (!in.SkipPast('h') || !in.SkipPast('x')) return false;
  in.Rewind();
  const auto sum = DspChecksum(in);
  in.Rewind();
  const auto stated = ReadChecksumRecord(in);
  if (!sum || !stated || *stated != kDspChecksumBase - (2 * major + *sum + minor)) return false;
  Firmware_SelectedFile counted = file;
  if (!Dsp_File_Count(counted)) return false;
  file.family = kFamilyDsp;
  file.major = major;
  file.minor = minor;
  file.length = counted.length;
  return true;
}

bool Dsp_File_Count(Firmware_SelectedFile& file) {
  CharReader in(file.name);
  if (!in) {
    plat::ui::ShowMessage("Can not find file !");
    return false;
  }
  if (!in.SkipPast('x')) {
    plat::ui::ShowMessage(" corrupted file !");
    return false;
  }
  std::uint64_t characters = 0;
  while (in.Get() >= 0) ++characters;
  const std::uint64_t image = DspImageSize(characters / 2);
  if (image > kBoardImageSize) {
    plat::ui::ShowMessage(" corrupted file !");
    return false;
  }
  file.length = static_cast<std::uint32_t>(image);
  return true;
}

bool Dsp_File_Read(const Firmware_SelectedFile& file, FirmwareBuffer& buffer) {
  CharReader in(file.name);
  if (!in) {
    plat::ui::ShowMessage(" Can not find file ! ");
    return false;
  }
  if (!in.SkipPast('x')) {
    plat::ui::ShowMessage(" Corrupted file! ");
    return false;
  }
  if (file.length < kDspImageStart || file.length > buffer.size()) {
    plat::ui::ShowMessage(" corrupted file !");
    return false;
  }
  std::fill_n(buffer.begin(), kDspImageStart, std::uint8_t{0});
  int key_a = 0, key_b = 0;
  for (std::uint32_t out = kDspImageStart, pair = kDspImageStart; out < file.length; ++pair) {
    int a = in.Get();
    int b = in.Get();
    if (a < 0 || b < 0) {
      plat::ui::ShowMessage(" Corrupted file! ");
      return false;
    }
    if (pair == static_cast<std::uint32_t>(kDspKeyPairPosition)) {
      key_a = a;
      key_b = b;
      continue;
    }
    if (pair > static_cast<std::uint32_t>(kDspKeyPairPosition)) {
      const int first = b ^ key_b;
      b = a ^ key_a;
      a = first;
    }
    buffer[out++] = static_cast<std::uint8_t>(Dsp_Nibble(a) << 4 | Dsp_Nibble(b));
  }
  return true;
}
