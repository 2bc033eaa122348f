/*
 * Stores payloads with a byte sum behind them and checks that sum on reading, either in one call
 * or as a stream of pieces. Sums of pieces add up to the sum of the whole, so both forms produce
 * the same layout and can read each other's files. The streamed form keeps one static writer and
 * one static reader, so calls must run open, pieces, close, and a new open discards whatever the
 * previous stream left behind.
 */
#include "deskora/model/sum_file.h"

#include <cstring>
#include <memory>
#include <optional>

#include "deskora/model/file_io.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/operator.h"

namespace {

constexpr std::size_t kSumBytes = 4;

std::uint32_t LoadU32(const std::uint8_t* p) {
  // Each byte is widened before its shift, because a promoted int could overflow in the shift by
  // 24. Working by bytes keeps the file the same on any host.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Read errors of summed files go to the platform's plain box, not the console's own.
void ShowReadError(const std::string& path) {
  Operator_PlainError("File read error :\n" + path);
}

struct WriteStream {
  fileio::AtomicFile file;
  std::uint32_t sum = 0;
};

struct ReadStream {
  int fd = -1;
  bool short_read = false;
  std::uint32_t sum = 0;
  std::string path;
};

WriteStream& write_stream() {
  static WriteStream s;
  return s;
}

ReadStream& read_stream() {
  static ReadStream s;
  return s;
}

}  // namespace

std::uint32_t SumFile_ByteSum(const void* buffer, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  std::uint64_t total = 0;
  // Eight bytes at a time: pairs of bytes summed into four 16-bit lanes, folded before a
  // lane can overflow (127 rounds of at most 2 x 255 each).
  constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
  while (n >= 8) {
    std::uint64_t lanes = 0;
    std::size_t rounds = n / 8 < 127 ? n / 8 : 127;
    for (std::size_t r = 0; r < rounds; ++r) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // Even and odd bytes are added pairwise: bytes 1 to 8 give lanes of 3, 7, 11 and 15,
      // together 36. The host's byte order does not matter, as only the total counts.
      lanes += (word & kLow) + ((word >> 8) & kLow);
      p += 8;
    }
    n -= rounds * 8;
    total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
  }
  while (n-- > 0) total += *p++;
  return static_cast<std::uint32_t>(total);
}

int SumFile_Write(const std::string& path, const void* buffer, std::size_t n) {
  fileio::AtomicFile file;
  if (!file.Open(path)) return 0;
  std::uint8_t sum[kSumBytes];
  StoreU32(sum, SumFile_ByteSum(buffer, n));
  // A failed write returns before Commit, so the target is replaced only once both payload and sum
  // are written.
  if (!file.Write(buffer, n) || !file.Write(sum, kSumBytes)) return 0;
  return file.Commit() ? 1 : 0;
}

int SumFile_Read(const std::string& path, void* buffer, std::size_t n, bool tell) {
  // Staged: a damaged file must not reach the caller's live structures.
  std::unique_ptr<std::uint8_t[]> staging = Model_NewBytes(n + kSumBytes);
  // No value means that nothing could be read and ends silently. A count below n + 4 is an error
  // to report: for a payload of 10, 13 bytes are too few.
  std::optional<std::size_t> got = fileio::ReadInto(path, staging.get(), n + kSumBytes);
  if (!got) return 0;
  // Without all 4 sum bytes the file is short, even when its payload sums to 0.
  if (*got < n + kSumBytes ||
      SumFile_ByteSum(staging.get(), n) != LoadU32(staging.get() + n)) {
    if (tell) ShowReadError(path);
    return 0;
  }
  // memcpy may not be given a null pointer even for zero bytes, so an empty payload skips it.
  if (n > 0) std::memcpy(buffer, staging.get(), n);
  return 1;
}

void SumStream_OpenWrite(const std::string& path) {
  auto& s = write_stream();
  s.file.Abort();
  s.sum = 0;
  s.file.Open(path);
}

void SumStream_Write(const void* buffer, std::size_t n) {
  auto& s = write_stream();
  if (!s.file.IsOpen()) return;
  s.sum += SumFile_ByteSum(buffer, n);
  s.file.Write(buffer, n);
}

int SumStream_CloseWrite() {
  auto& s = write_stream();
  if (!s.file.IsOpen()) return 0;
  std::uint8_t sum[kSumBytes];
  StoreU32(sum, s.sum);
  s.file.Write(sum, kSumBytes);
  return s.file.Commit() ? 1 : 0;
}

void SumStream_OpenRead(const std::string& path) {
  auto& s = read_stream();
  // The descriptor must be closed before the reset below overwrites it with -1.
  if (s.fd >= 0) fileio::CloseFd(s.fd);
  s = ReadStream{};
  s.path = path;
  s.fd = fileio::OpenForReading(path);
}

void SumStream_Read(void* buffer, std::size_t n) {
  auto& s = read_stream();
  if (s.fd < 0) return;
  std::size_t got = fileio::ReadFd(s.fd, buffer, n);
  // Stays set until the next open, so one short piece fails the whole stream at the close.
  if (got < n) s.short_read = true;
  s.sum += SumFile_ByteSum(buffer, got);
}

int SumStream_CloseRead() {
  auto& s = read_stream();
  if (s.fd < 0) return 0;
  std::uint8_t stored[kSumBytes];
  // The sum is taken from the current position, so the pieces read must add up to exactly the
  // payload length written.
  std::size_t got = fileio::ReadFd(s.fd, stored, kSumBytes);
  fileio::CloseFd(s.fd);
  // Marks the stream closed, so that a second close answers 0 and the next open does not close the
  // descriptor again.
  s.fd = -1;
  if (s.short_read || got < kSumBytes || LoadU32(stored) != s.sum) {
    ShowReadError(s.path);
    return 0;
  }
  return 1;
}
