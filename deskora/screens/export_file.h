#pragma once
// The export file: a whole show in one file that travels between consoles, "<name>.12J".
//
//   offset        size  content (integers little-endian)
//        0           4  B, the offset of the data part
//        4       B - 4  system report: text lines of the console that wrote it
//        B     103,482  console-state block; its first 9 bytes are the show name
//                    4  byte sum of the console-state block
//              135,839  the live page record
//                    4  its byte sum
//              135,839  page 0's record
//                    4  its byte sum
//   then for pages 1 .. count - 1 (count: the 16-bit value at offset 67 of the block):
//             variable  difference record against the page before
//                    4  byte sum of the page's full record
//
// Difference record: byte pairs (skip, value). Skip 0..254 keeps that many bytes of the page
// before, then value is the next byte; (255, 0) ends the record; bytes after the last pair
// are those of the page before. The writer puts a pair at every byte that differs and at
// every 255th position, so a skip is never 255 and an identical page costs 532 pairs, the
// end pair and the sum (1,070 bytes).
//
// An import checks the whole file before it changes anything: the name, B, every sum, a
// page count of 1..500 with the current page below it, every pair's position, and page
// names that can each name a file and are distinct without regard to case. A file that
// fails any check is refused whole; a page name is refused with the page and what is wrong
// with its name. GUI thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/file_io.h"
#include "deskora/model/page_record.h"
#include "deskora/model/show_replace.h"

namespace exportfile {
constexpr int kOffsetWord = 0;
constexpr int kReport = 4;
constexpr int kSumSize = 4;
constexpr int kStateSize = cs::kSize;
constexpr int kPageSize = page::kSize;
constexpr int kStateName = cs::kShowName;
constexpr int kNameChars = 8;
constexpr int kPageCountAt = cs::kSlots + 2 * static_cast<int>(StateKey::PageCount);
constexpr int kCurrentPageAt = cs::kSlots + 2 * static_cast<int>(StateKey::CurrentPage);
constexpr int kMaxPages = 500;
static_assert(kPageCountAt == 67 && kStateSize == 103482 && kPageSize == 135839);

// The import buffer: one console-state block, then one page record.
constexpr int kBufferState = 0;
constexpr int kBufferPage = kBufferState + kStateSize;
constexpr int kBufferSize = kBufferPage + kPageSize;
static_assert(kBufferSize == 239321);

constexpr std::uint8_t kEndSkip = 255;
constexpr int kMaxSkip = 254;
// A record that writes every byte, and its end pair.
constexpr std::size_t kMaxDiffSize = 2 * static_cast<std::size_t>(kPageSize) + 2;
}  // namespace exportfile

struct ImportBuffer {
  std::array<std::uint8_t, exportfile::kBufferSize> bytes{};
  std::uint8_t* state() { return bytes.data() + exportfile::kBufferState; }
  std::uint8_t* page() { return bytes.data() + exportfile::kBufferPage; }
};
static_assert(sizeof(ImportBuffer) == exportfile::kBufferSize);

// ---- The difference codec ----

// Writes page's difference record against previous (both kPageSize bytes) to out, which
// has room for kMaxDiffSize bytes; the record's length.
std::size_t DeskFile_EncodeDiff(const std::uint8_t* previous, const std::uint8_t* page, std::uint8_t* out);
// Applies the record at data (at most size bytes) onto page, which holds the page before.
// The bytes the record took, end pair included; nullopt when it is malformed (a pair
// reaches position kPageSize, or the data ends before the end pair). page may then be
// partly written.
std::optional<std::size_t> DeskFile_DecodeDiff(const std::uint8_t* data, std::size_t size, std::uint8_t* page);

// ---- The system report ----

// The machine's facts in the report.
struct MachineFacts {
  int drive_kind = 0;  // 0..6: unknown, no root, removable, hard disk, network, CD-ROM, RAM
  std::uint64_t disk_total = 0;
  std::uint64_t disk_free = 0;
  std::uint64_t ram_total = 0;
  std::uint64_t ram_free = 0;
  std::optional<std::string> processor;  // no PROCESSOR line without it
};
// The facts of this machine and its current drive.
MachineFacts DeskFile_MachineFacts();
// Test seam: facts given in place of the machine's (nullopt restores them).
void DeskFile_SetMachineFactsForTests(std::optional<MachineFacts> facts);

// The report's lines, from the console and the machine, as the file holds them.
std::string DeskFile_Report();

// ---- Export ----

// Writes the export file of the current show to path (replacing any). 1 written; 0 after
// "File write error :\n<path>" (a file already at path stays as it was).
int DeskFile_Export(const std::string& path);
// The offset word and the report; false when a write failed.
bool DeskFile_WriteHeader(fileio::AtomicFile& file, const std::string& path);
// Page 0 and its sum, then each later page's difference record and sum, the progress box
// following; false when a write failed (nothing more is written).
bool DeskFile_WritePages(fileio::AtomicFile& file, const std::string& progress);

// ---- Import ----

// Reads an export file into the current show after the checks, then saves it and goes to
// its page 0. extension: that of the chosen file, with its dot; only ".12J" is taken, in
// either case (an export typed as "low.12j" is the console's own). A refused file changes
// nothing: every failure shows its message. The replacement's round ran before the act's
// boxes; the pages changed since are asked about at the read.
void DeskFile_Import(ShowReplacement& replacement, const std::string& path, const std::string& extension);
// Whether extension (with its dot) is the show extension, in any case.
bool DeskFile_IsShowExtension(const std::string& extension);

// The data part of an export file as read once: everything from B on.
struct ExportImage {
  std::uint32_t data_offset = 0;
  std::vector<std::uint8_t> data;
};
// nullopt after the read error when the file cannot be opened or B lies past the end.
std::optional<ExportImage> DeskFile_ReadImage(const std::string& path);
// The show name at B (at most 8 characters, up to a zero).
std::string DeskFile_ShowName(const ExportImage& image);

// Checks the whole data part, then applies it: the live buffer, the console state and every
// page. 1 applied; 0 after the read error of path, or "Import refused" with the path and the
// page whose name is refused, with nothing applied.
int DeskFile_ReadBody(const ShowReplacement::Go& go, ImportBuffer& buffer, const ExportImage& image,
                      const std::string& path, const std::string& progress);

// The console-state block of the buffer into the console state.
void DeskFile_ApplyShowBlock(ImportBuffer& buffer);
// The page record of the buffer into page buffer n.
void DeskFile_ApplyPageBlock(ImportBuffer& buffer, int n);
// "File read error :\n<path>" in the plain message box.
void DeskFile_ReadSumError(const std::string& path);
