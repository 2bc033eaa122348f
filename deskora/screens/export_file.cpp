/*
 * Exports the whole show to one file and imports it again. The file holds a word giving the start
 * of the data, a text report on the machine, then the data: the state block, the live page and
 * page 0, each followed by a sum, and every later page as its differences from the page before
 * plus the sum of the full page. DeskFile_Export writes these in order through an AtomicFile and
 * commits at the end. DeskFile_Import reads the data into memory, has DeskFile_ReadBody check it
 * completely and only then apply it, and finally saves and refreshes the show. Pages must be
 * encoded and decoded in ascending order, since each one builds on the last.
 */
#include "deskora/screens/export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_info.h"
#include "deskora/model/operator.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/synchro.h"
#include "platform/sys/files.h"
#include "platform/sys/machine.h"
#include "platform/sys/memory.h"
#include "platform/sys/paths.h"
#include "platform/ui/message_box.h"

using namespace exportfile;

// ---- The difference codec ----

namespace {

// One block gives 32 mask bits, one for each byte, so the mask fits a 32-bit word.
constexpr std::size_t kBlock = 32;

// Bit k set when byte k of the two words differs.
inline std::uint32_t DiffMask8(const std::uint8_t* a, const std::uint8_t* b) {
  // memcpy lets the two inputs lie at any address. Bit k stands for byte k because the lowest byte
  // of the word is the first in memory, which holds on a little-endian machine.
  std::uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  x ^= y;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // Adding 0x7F to the low seven bits of a byte carries into its bit 7 unless they are all zero,
  // and OR-ing x adds the case where bit 7 itself differs. The sum is at most 0xFE, so nothing
  // spills into the next byte.
  const std::uint64_t high = (((x & kLow7) + kLow7) | x) & 0x8080808080808080ull;
  // The multiplication moves the top bit of byte k to bit 56 + k, and the shift brings these eight
  // down. If bytes 0 and 3 differ, the result is 0x09.
  return static_cast<std::uint32_t>((high * 0x0002040810204081ull) >> 56);
}

inline std::uint32_t DiffMask(const std::uint8_t* a, const std::uint8_t* b) {
  return DiffMask8(a, b) | DiffMask8(a + 8, b + 8) << 8 | DiffMask8(a + 16, b + 16) << 16 |
         DiffMask8(a + 24, b + 24) << 24;
}

// Writes one pair and moves the caller's pointer past it. skip must fit in a byte and stay within
// kMaxSkip, or the decoder would read something else.
inline void Pair(std::uint8_t*& w, std::size_t skip, std::uint8_t value) {
  w[0] = static_cast<std::uint8_t>(skip);
  w[1] = value;
  w += 2;
}

}  // namespace

// Writes pairs of (unchanged bytes to skip, new byte) and then an end pair. With previous 5 5 5 5
// and page 5 9 5 7 the pairs are (1, 9) and (1, 7). out needs room for two bytes per page byte
// plus the end pair. A skip cannot exceed kMaxSkip, so a longer unchanged stretch is broken up by
// writing one of its bytes again.
std::size_t DeskFile_EncodeDiff(const std::uint8_t* previous, const std::uint8_t* page, std::uint8_t* out) {
  constexpr std::size_t kEnd = kPageSize;
  constexpr auto kForced = static_cast<std::size_t>(kMaxSkip);
  std::uint8_t* w = out;
  std::size_t run = 0;  // unchanged bytes since the last pair
  std::size_t p = 0;
  // A block at a time: the differing bytes as a bit mask, walked from the lowest.
  for (; p + kBlock <= kEnd; p += kBlock) {
    std::uint32_t m = DiffMask(previous + p, page + p);
    // The usual case of an untouched block costs one comparison. If the run would pass the limit,
    // the loop below handles the block although its mask is 0.
    if (m == 0 && run + kBlock <= kForced) {
      run += kBlock;
      continue;
    }
    if (m == 0xFFFFFFFFu) {  // every byte changed
      // The first pair carries the run pending from earlier blocks; the other 31 follow directly
      // and have skip 0.
      Pair(w, run, page[p]);
      for (std::size_t k = 1; k < kBlock; ++k) {
        // Pair has already moved w on, so byte 1 goes to w[0] and w[1].
        w[2 * k - 2] = 0;
        w[2 * k - 1] = page[p + k];
      }
      w += 2 * (kBlock - 1);
      run = 0;
      continue;
    }
    // q is the first position of the block not yet covered by a pair or counted in run.
    std::size_t q = 0;
    for (;;) {
      // __builtin_ctz is undefined for 0, so an empty mask is turned into the end of the block.
      const std::size_t next = m != 0 ? static_cast<std::size_t>(__builtin_ctz(m)) : kBlock;
      const std::size_t gap = next - q;
      if (run + gap > kForced) {
        // The 255th position of the run comes first.
        const std::size_t f = q + (kForced - run);
        Pair(w, kForced, page[p + f]);
        q = f + 1;
        run = 0;
        continue;
      }
      if (next == kBlock) {
        // The unchanged end of the block stays in run and is counted into the next pair, which may
        // lie in a later block.
        run += gap;
        break;
      }
      Pair(w, run + gap, page[p + next]);
      q = next + 1;
      run = 0;
      // Clears the lowest set bit, the one just written.
      m &= m - 1;
    }
  }
  // Bytes left over when the page size is not a multiple of the block, under the same rule: a pair
  // for a changed byte, or when the run has reached its limit.
  for (; p < kEnd; ++p) {
    if (previous[p] != page[p] || run == kForced) {
      Pair(w, run, page[p]);
      run = 0;
    } else {
      ++run;
    }
  }
  *w++ = kEndSkip;
  *w++ = 0;
  // An unchanged end of the page gets no pair of its own. The end pair closes the record, and its
  // two bytes are part of the size returned.
  return static_cast<std::size_t>(w - out);
}

// Turns the previous page, which page must hold on entry, into the next one in place. Returns the
// bytes used, end pair included, so the caller can step to what follows. Data without an end pair,
// or with a pair that points past the page, gives nullopt, and page may then be partly changed.
std::optional<std::size_t> DeskFile_DecodeDiff(const std::uint8_t* data, std::size_t size, std::uint8_t* page) {
  std::size_t p = 0;
  for (std::size_t at = 0; at + 2 <= size; at += 2) {
    const std::uint8_t skip = data[at];
    if (skip == kEndSkip) return at + 2;
    p += skip;
    if (p >= static_cast<std::size_t>(kPageSize)) return std::nullopt;
    page[p++] = data[at + 1];
  }
  return std::nullopt;
}

// ---- The system report ----

namespace {

// When set, these facts replace the real ones in DeskFile_MachineFacts, which gives a report
// independent of the machine.
std::optional<MachineFacts>& FactsForTests() {
  static std::optional<MachineFacts> facts;
  return facts;
}

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf answers the length the full text would have had, so it is cut to the 511 characters
  // the buffer can hold. A negative answer, an error, adds nothing.
  if (n > 0) out.append(line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

// The report prints with %lld, so a value above the signed range is held at its maximum instead of
// turning negative.
long long Signed(std::uint64_t v) { return static_cast<long long>(std::min<std::uint64_t>(v, INT64_MAX)); }

constexpr int kRacks = 6;
constexpr int kSlots = 10;
constexpr int kControlSlot = 8;
constexpr int kDspSlot = 9;
// From this value on, the second version number is printed as a letter, b2 - 31: 128 gives 'a' and
// 130 gives 'c'.
constexpr int kHighVersion = 128;

// Goes through every slot of every rack. The board line depends on the kind in the board table
// alone; the DSP and Dio lines also need a status other than kKaviNoSystem and a first version
// number other than 0.
void AppendRackLines(std::string& out, int status) {
  for (int rack = 0; rack < kRacks; ++rack) {
    const std::string name = IoName_EngineName(rack);
    const char* n = name.c_str();
    for (int slot = 0; slot < kSlots; ++slot) {
      const int kind = State_GetAt(StateKey::BoardTable, slot, rack, 0);
      const int b1 = Boards_GetVersion(slot, 0, rack);
      const int b2 = Boards_GetVersion(slot, 1, rack);
      const int b3 = Boards_GetVersion(slot, 2, rack);
      switch (kind) {
        case 0: Append(out, "RACK %s : NO BOARD \r\n", n); break;
        case 1: Append(out, "RACK %s : BOARD PW \r\n", n); break;
        case 2: Append(out, "RACK %s : BOARD GN \r\n", n); break;
        case 3:
        // b1 packs both numbers: 74 prints as 2.5, from 74 / 32 = 2 and 37 % 16 = 5. Its lowest
        // bit is not shown.
        case 4: Append(out, "RACK %s : BOARD QY %d.%d \r\n", n, b1 / 32, (b1 / 2) % 16); break;
        case 5:
          if (b2 >= kHighVersion) {
            Append(out, "RACK %s : BOARD KX %d.%c \r\n", n, b1, b2 - 31);
          } else {
            Append(out, "RACK %s : BOARD KX %d.%d \r\n", n, b1, b2);
          }
          break;
        default: break;
      }
      if (rack == 0 && slot == kControlSlot && b1 + b2 + b3 != 0) {
        if (b2 >= kHighVersion) {
          Append(out, "%s %s : %d.%c.%d \r\n", n, "WT", b1, b2 - 31, b3);
        } else {
          Append(out, "%s %s : %d.%d.%d \r\n", n, "WT", b1, b2, b3);
        }
      }
      if (status == kKaviNoSystem || b1 == 0) continue;
      if (rack == 0 && slot == kDspSlot) Append(out, "DSP %X.%X.%X", b1, b2, b3);
      // One slot per rack stands for the Dio unit, so its line is not repeated ten times: the DSP
      // slot in rack 0 and slot 8 in racks 2 to 5. Rack 1 has none.
      const bool dio_slot = (rack == 0 && slot == kDspSlot) || (rack >= 2 && slot == kControlSlot);
      const int major = EsLink_UnitVersion(rack, 0);
      const int minor = EsLink_UnitVersion(rack, 1);
      if (dio_slot && (major != 0 || minor != 0)) Append(out, "Dio %s: %d.%d", n, major, minor);
    }
  }
}

void AppendSynchroLines(std::string& out) {
  const SynchroControls& c = Synchro_Controls();
  Append(out, "SYNCHRO FREQ : %s \r\n", c.label7.c_str());
  if (c.signal_slave) out += "SYNCHRO SIGNAL : SLAVE \r\n";
  if (c.signal_dio) out += "SYNCHRO SIGNAL : DIO \r\n";
  if (c.signal_aes) out += "SYNCHRO SIGNAL : AES \r\n";
  if (c.signal_wc) out += "SYNCHRO SIGNAL : WORK CLOCK \r\n";
  // Several signal lines may appear above, but just one locked line: each test overrides the one
  // before it, so LOCAL wins over the rest.
  const char* locked = nullptr;
  if (c.locked_slave) locked = "SYNCHRO LOCKED : DISTANT \r\n";
  if (c.locked_dio) locked = "SYNCHRO LOCKED : DIO \r\n";
  if (c.locked_aes) locked = "SYNCHRO LOCKED : AES \r\n";
  if (c.locked_wc) locked = "SYNCHRO LOCKED : WORK CLOCK \r\n";
  if (c.locked_local) locked = "SYNCHRO LOCKED : LOCAL \r\n";
  if (locked != nullptr) out += locked;
}

}  // namespace

// A fact that cannot be had keeps its default: the error_code overload keeps current_path from
// throwing, and the disk sizes are taken only from a good answer.
MachineFacts DeskFile_MachineFacts() {
  if (FactsForTests()) return *FactsForTests();
  MachineFacts f;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  f.drive_kind = static_cast<int>(plat::sys::GetDriveKind(here));
  if (const auto space = plat::sys::GetDiskSpace(here); space.ok()) {
    f.disk_total = space.value().total;
    f.disk_free = space.value().free;
  }
  const plat::sys::MemoryStatus memory = plat::sys::GetMemoryStatus();
  f.ram_total = memory.total;
  f.ram_free = memory.available;
  f.processor = plat::sys::GetProcessorName();
  return f;
}

void DeskFile_SetMachineFactsForTests(std::optional<MachineFacts> facts) { FactsForTests() = std::move(facts); }

// Builds the text that stands at the head of an exported file. Numbers used as an index into a
// word table are range-checked or clamped first; an unknown desk or status simply leaves its line
// out.
std::string DeskFile_Report() {
  std::string out;
  static constexpr const char* kDesks[] = {"\r\nDESK : VR80 \r\n", "\r\nDESK : HS \r\n", "\r\nDESK : VR48 \r\n"};
  const int desk = SysCfg_Get(29);
  if (desk >= 0 && desk < 3) out += kDesks[desk];
  Append(out, "VERSION SOFT : %s \r\n", Show_VersionText().c_str());
  Append(out, "VERSION DLL : %s \r\n", VersionDLL().c_str());
  if (Screen_Port().is_console_pc()) {
    Append(out, "VERSION CORE : %s \r\n", Sys_GetKernelVersion().c_str());
  } else {
    out += "NOT EMBEDDED \r\n";
  }
  static constexpr const char* kStatus[] = {nullptr,
                                            "KAVI STATUS : LOCAL \r\n",
                                            "KAVI STATUS : MASTER \r\n",
                                            "KAVI STATUS : SLAVE \r\n",
                                            "KAVI STATUS : OFFLINE \r\n",
                                            "KAVI STATUS : NO RACK \r\n"};
  const int status = status_kavi();
  // Entry 0 of the table is null, so the range starts at 1.
  if (status >= 1 && status <= 5) out += kStatus[status];

  static constexpr const char* kCoreStates[] = {"NOT DETECTED", "NOT AN CALVORINE MODULE", "BLOCKED", "CONNECTED"};
  for (int core = 0; core < 4; ++core) {
    // Three zero words mean there is no core, and this takes precedence over whatever state is
    // reported.
    const bool none = Core_GetMacWord(core, 0) == 0 && Core_GetMacWord(core, 1) == 0 && Core_GetMacWord(core, 2) == 0;
    const int state = Core_GetState(core);
    if (none) {
      Append(out, "CORE %d STATUS : NO CORE \r\n", core + 1);
    } else if (state >= 0 && state < 4) {
      Append(out, "CORE %d STATUS : %s \r\n", core + 1, kCoreStates[state]);
    }
  }
  AppendRackLines(out, status);

  const MachineFacts m = DeskFile_MachineFacts();
  static constexpr const char* kDrives[] = {"DISK UNKNOW \r\n",          "DISK : NO ROOT \r\n",
                                            "DISK : REMOVABLE \r\n",     "DISK : HARD DISK \r\n",
                                            "DISK : NETWORK DRIVE \r\n", "DISK : CD-ROM DRIVE \r\n",
                                            "DISK : RAM DRIVE \r\n"};
  out += kDrives[std::clamp(m.drive_kind, 0, 6)];
  Append(out, "DISK MEM GLOBAL %lld \r\n", Signed(m.disk_total));
  Append(out, "DISK MEM FREE %lld \r\n", Signed(m.disk_free));
  Append(out, "RAM MEM GLOBAL %lld \r\n", Signed(m.ram_total));
  Append(out, "RAM MEM FREE %lld \r\n", Signed(m.ram_free));
  if (m.processor) Append(out, "PROCESSOR : %s \r\n", m.processor->c_str());
  AppendSynchroLines(out);
  out += "FIN INFO \r\n";
  return out;
}

// ---- Export ----

namespace {

// A block and its sum in one write.
bool WriteSummed(fileio::AtomicFile& file, const std::uint8_t* bytes, std::size_t n) {
  // The sum covers the n bytes and follows them directly, where SummedBlock looks for it.
  std::uint8_t sum[kSumSize];
  dk::StoreU32(sum, SumFile_ByteSum(bytes, n));
  return file.Write(bytes, n) && file.Write(sum, kSumSize);
}

// Held to at least 1, so page 0 counts as present even when the state says 0.
int ExportPageCount() { return std::clamp(State_Get(StateKey::PageCount), 1, kMaxPages); }

}  // namespace

bool DeskFile_WriteHeader(fileio::AtomicFile& file, const std::string&) {
  const std::string report = DeskFile_Report();
  std::uint8_t offset[4];
  // The data starts right after the report. The reader jumps there by this word, so the report can
  // change in length or wording without affecting import.
  dk::StoreU32(offset, static_cast<std::uint32_t>(kReport + report.size()));
  return file.Write(offset, sizeof offset) && file.Write(report.data(), report.size());
}

bool DeskFile_WritePages(fileio::AtomicFile& file, const std::string& progress) {
  // Each page as recalled: a running fade only mixes from the page it leaves, and the outputs
  // lock only plays over the page on stage.
  const auto stored = [](int page) { return PageBuf_Get(PageBuf_StoredBuffer(page)); };
  // Page 0 has no page before it, so it is written whole and becomes the base for the differences.
  const PageRecord* first = stored(0);
  if (first == nullptr || !WriteSummed(file, first->bytes.data(), kPageSize)) return false;
  const int count = ExportPageCount();
  // One record, sized for the worst case, is reused for all pages.
  std::vector<std::uint8_t> record(kMaxDiffSize + kSumSize);
  for (int i = 1; i < count; ++i) {
    const PageRecord* before = stored(i - 1);
    const PageRecord* page = stored(i);
    if (before == nullptr || page == nullptr) return false;
    const std::size_t n = DeskFile_EncodeDiff(before->bytes.data(), page->bytes.data(), record.data());
    // The sum is taken over the full page and not over the differences, so it also proves that the
    // reader rebuilt the page correctly.
    dk::StoreU32(record.data() + n, SumFile_ByteSum(page->bytes.data(), kPageSize));
    if (!file.Write(record.data(), n + kSumSize)) return false;
    Operator_Progress(progress, 0, (i + 1) * 100 / count);
  }
  return true;
}

// Returns 1 on success and 0 after reporting a write error. Each step runs only if the one before
// succeeded, and the order of the writes is the layout of the file.
int DeskFile_Export(const std::string& path) {
  fileio::Operation op(fileio::Op::Export);
  static const std::string kProgress = "FILE EXPORTING..";
  fileio::AtomicFile file;
  bool ok = !path.empty() && file.Open(path) && DeskFile_WriteHeader(file, path);
  if (ok) {
    Operator_Progress(kProgress, 0, 0);
    const PageRecord* live = PageBuf_Get(PageBuf_Live());
    // The live page is written beside the stored pages because it can differ from the stored copy
    // of the page on stage. Commit comes last, after every block has been written.
    ok = live != nullptr && WriteSummed(file, State_Block().bytes.data(), kStateSize) &&
         WriteSummed(file, live->bytes.data(), kPageSize) && DeskFile_WritePages(file, kProgress) && file.Commit();
    // Ends the progress display begun above, on failure as well as success.
    Operator_Progress(kProgress, 0, -1);
  }
  if (!ok) {
    file.Abort();
    Files_ReportWriteError(path);
    return 0;
  }
  return 1;
}

// ---- Import ----

namespace {

// The longest data part a file can have: every page written byte by byte.
constexpr std::uint64_t kMaxData = static_cast<std::uint64_t>(kStateSize + kSumSize) + 2ull * (kPageSize + kSumSize) +
                                   (kMaxPages - 1ull) * (kMaxDiffSize + kSumSize);

// A block and its sum at `at`; false when the data ends first or the sum is wrong.
bool SummedBlock(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t n) {
  // The length is tested first, because the sum word after the block is read too.
  if (at + n + kSumSize > data.size()) return false;
  return SumFile_ByteSum(data.data() + at, n) == dk::LoadU32(data.data() + at + n);
}

bool NameIsUsable(const std::string& name) { return Files_IsSafeName(name); }

std::string PageNameOf(const std::uint8_t* record) {
  const char* p = reinterpret_cast<const char*>(record + page::kHdrName);
  // A name that fills its field has no terminator, so the search stops after kNameChars.
  return std::string(p, strnlen(p, kNameChars));
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A character no file name of a page may hold.
bool IsRefusedCharacter(char c) {
  // The character is put to the test as a one-letter name, so the rules for names stay in one
  // place.
  const std::string one(1, c);
  return IsControl(static_cast<unsigned char>(c)) || !Files_IsSafeName(one) || !Files_IsTypedName(one);
}

// The name as a box can show it.
std::string Shown(std::string name) {
  for (char& c : name)
    if (IsControl(static_cast<unsigned char>(c))) c = '?';
  return name;
}

// Each page is saved as a file of its name: what would stop that save part way, or lose a
// page to another of the same file name (names are resolved without regard to case, and
// the play list compares them so).
std::optional<std::string> PageNamesFault(const std::vector<std::string>& names) {
  // Returns the first fault as text for the message box, with pages numbered from 1. The first
  // loop judges each name alone, the second looks for names that clash.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string page = "page " + std::to_string(i + 1);
    if (name.empty()) return page + " has no name";
    const auto bad = std::find_if(name.begin(), name.end(), IsRefusedCharacter);
    if (bad != name.end()) {
      const std::string what = IsControl(static_cast<unsigned char>(*bad)) ? "control characters" : std::string(1, *bad);
      return page + " is named " + Shown(name) + ": a file name must not contain " + what;
    }
    // Names that get here contain no refused character, control characters included, so they are
    // shown as they are.
    if (!Files_IsSafeName(name) || !Files_IsTypedName(name)) return page + " is named " + name + ": not a file name";
    if (Files_IsReservedName(name)) return page + " is named " + name + ", a reserved device name";
  }
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // emplace keeps the first page that used a name and hands it back for a later one. "Intro" on
    // page 2 and "INTRO" on page 5 share a key and are reported as pages 2 and 5.
    const auto [at, fresh] = first.emplace(plat::sys::LowerAscii(names[i]), i);
    if (fresh) continue;
    const std::size_t j = at->second;
    const std::string pages = "pages " + std::to_string(j + 1) + " and " + std::to_string(i + 1);
    if (names[j] == names[i]) return pages + " are both named " + names[i];
    return pages + " are named " + names[j] + " and " + names[i] + ", one file name";
  }
  return std::nullopt;
}

// Every check of the data part but the page names, decoding each page into scratch: the
// page count, or nullopt for a malformed file. names: each page's name.
std::optional<int> CheckData(const ExportImage& image, std::uint8_t* scratch, std::vector<std::string>& names) {
  // Walks the data in file order, with at standing on the next unread block. Nothing but scratch
  // and names is written, so a malformed file can be turned down without touching the show.
  const std::vector<std::uint8_t>& d = image.data;
  if (!NameIsUsable(DeskFile_ShowName(image))) return std::nullopt;
  std::size_t at = 0;
  if (!SummedBlock(d, at, kStateSize)) return std::nullopt;
  // These two fields are read after the sum of the block has been found right. With 4 pages the
  // current page may be 0 to 3.
  const int count = dk::LoadU16(d.data() + kPageCountAt);
  const int current = dk::LoadU16(d.data() + kCurrentPageAt);
  if (count < 1 || count > kMaxPages || current >= count) return std::nullopt;
  at += kStateSize + kSumSize;
  // The live page has its sum checked only; names are collected from page 0 on.
  if (!SummedBlock(d, at, kPageSize)) return std::nullopt;
  at += kPageSize + kSumSize;
  if (!SummedBlock(d, at, kPageSize)) return std::nullopt;
  std::memcpy(scratch, d.data() + at, kPageSize);
  names.assign(1, PageNameOf(scratch));
  at += kPageSize + kSumSize;
  for (int i = 1; i < count; ++i) {
    // scratch holds page i - 1 before this call and page i after it, ready as the base for the
    // next round.
    const std::optional<std::size_t> used = DeskFile_DecodeDiff(d.data() + at, d.size() - at, scratch);
    if (!used) return std::nullopt;
    at += *used;
    if (at + kSumSize > d.size() || SumFile_ByteSum(scratch, kPageSize) != dk::LoadU32(d.data() + at)) {
      return std::nullopt;
    }
    names.push_back(PageNameOf(scratch));
    at += kSumSize;
  }
  return count;
}

}  // namespace

void DeskFile_ReadSumError(const std::string& path) {
  plat::ui::MessageBox("File read error :\n" + path, "Error", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Error);
}

// State_BlockFromShowFile takes a whole show file record, so the state block is placed at its
// offset in a temporary one. The other parts of the record are not filled from the import.
void DeskFile_ApplyShowBlock(ImportBuffer& buffer) {
  auto record = std::make_unique<ShowFileRecord>();
  std::memcpy(record->bytes.data() + showfile::kState, buffer.state(), kStateSize);
  State_BlockFromShowFile(*record);
}

void DeskFile_ApplyPageBlock(ImportBuffer& buffer, int n) { PageBuf_Import(buffer.page(), n); }

// Reads the offset word and the data part, skipping the report. Any failure shows the read error
// and gives nullopt; what the data means is checked later by CheckData.
std::optional<ExportImage> DeskFile_ReadImage(const std::string& path) {
  const int fd = fileio::OpenForReading(path);
  if (fd < 0) {
    DeskFile_ReadSumError(path);
    return std::nullopt;
  }
  ExportImage image;
  struct stat st {};
  std::uint8_t word[4];
  bool ok = ::fstat(fd, &st) == 0 && fileio::ReadFd(fd, word, sizeof word) == sizeof word;
  if (ok) {
    image.data_offset = dk::LoadU32(word);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // B lies after the offset word and leaves room for at least the show name.
    ok = image.data_offset >= kReport && image.data_offset + std::uint64_t{kNameChars} <= size;
    if (ok) {
      // The offset is known to be within the file, so the difference cannot wrap. The cap keeps an
      // oversized file from being loaded beyond the longest data a valid one can have.
      const std::uint64_t n = std::min(size - image.data_offset, kMaxData);
      image.data.resize(static_cast<std::size_t>(n));
      ok = ::lseek(fd, image.data_offset, SEEK_SET) == static_cast<off_t>(image.data_offset) &&
           fileio::ReadFd(fd, image.data.data(), image.data.size()) == image.data.size();
    }
  }
  // Closed before the result is looked at, so both outcomes release it.
  fileio::CloseFd(fd);
  if (!ok) {
    DeskFile_ReadSumError(path);
    return std::nullopt;
  }
  return image;
}

std::string DeskFile_ShowName(const ExportImage& image) {
  // Limited by the data as well as by the field, so a short image is not read past its end.
  const std::size_t n = std::min<std::size_t>(image.data.size(), kNameChars);
  const char* p = reinterpret_cast<const char*>(image.data.data() + kStateName);
  return std::string(p, strnlen(p, n));
}

// Works in two passes over the same bytes: the first checks sums, sizes and page names, the second
// applies them. A refusal in the first returns 0 with a message and leaves the state and pages
// alone. The Go argument is not read; it obliges the caller to have obtained one from
// ShowReplacement.
int DeskFile_ReadBody(const ShowReplacement::Go&, ImportBuffer& buffer, const ExportImage& image,
                      const std::string& path, const std::string& progress) {
  std::vector<std::string> names;
  const std::optional<int> count = CheckData(image, buffer.page(), names);
  if (!count) {
    DeskFile_ReadSumError(path);
    return 0;
  }
  if (const std::optional<std::string> fault = PageNamesFault(names)) {
    plat::ui::MessageBox("Import refused :\n" + path + "\n" + *fault, "Error", plat::ui::MsgButtons::Ok,
                         plat::ui::MsgIcon::Error);
    return 0;
  }
  // Everything passed: the same bytes are applied.
  const std::uint8_t* d = image.data.data();
  std::size_t at = 0;
  std::memcpy(buffer.state(), d + at, kStateSize);
  at += kStateSize + kSumSize;
  std::memcpy(buffer.page(), d + at, kPageSize);
  at += kPageSize + kSumSize;
  // The live page must be applied before page 0 is copied in, since both go through buffer.page().
  DeskFile_ApplyPageBlock(buffer, PageBuf_Live());
  DeskFile_ApplyShowBlock(buffer);
  // Page 0 stays in the buffer after being applied: the first difference is decoded over it.
  std::memcpy(buffer.page(), d + at, kPageSize);
  at += kPageSize + kSumSize;
  DeskFile_ApplyPageBlock(buffer, 0);
  for (int i = 1; i < *count; ++i) {
    // The result can be used without a test because CheckData has decoded the same bytes from the
    // same base. buffer.page() must still hold page i - 1 here.
    at += *DeskFile_DecodeDiff(d + at, image.data.size() - at, buffer.page()) + kSumSize;
    DeskFile_ApplyPageBlock(buffer, i);
    Operator_Progress(progress, 0, (i + 1) * 100 / *count);
  }
  return 1;
}

bool DeskFile_IsShowExtension(const std::string& extension) {
  const std::string own = "." + Show_FileExtension();
  // The sizes are compared first because std::equal reads as many characters from extension as own
  // has. Case is ignored.
  return extension.size() == own.size() &&
         std::equal(own.begin(), own.end(), extension.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

// The file is read and its name settled before replacement is asked for, so a wrong extension, an
// unreadable file or a refused name ends the import with the show as it was.
void DeskFile_Import(ShowReplacement& replacement, const std::string& path, const std::string& extension) {
  fileio::Operation op(fileio::Op::Import);
  // The data part of a file of another version is never read.
  if (!DeskFile_IsShowExtension(extension)) {
    Operator_Ok("You can only import version 12 files", 0);
    return;
  }
  const std::optional<ExportImage> image = DeskFile_ReadImage(path);
  if (!image) return;
  // The name becomes the show's folder: it must be one a typed name could be.
  const std::string name = DeskFile_ShowName(*image);
  // An empty name skips the typed-name checks and is left to NameIsUsable below.
  if (!name.empty() && (Files_CheckTypedName(name) == 0 || Files_CheckReservedName(name) == 0)) return;
  if (!NameIsUsable(name)) {
    DeskFile_ReadSumError(path);
    return;
  }
  // The overwrite question is not asked when the lock check has already said no.
  if (Lock_CheckFile(name) == 0 || Show_ConfirmOverwrite(name) == 0) return;
  const std::optional<ShowReplacement::Go> go = replacement.Replace();
  if (!go) return;

  static const std::string kProgress = "FILE IMPORTING..";
  auto buffer = std::make_unique<ImportBuffer>();
  // The imported pages replace those a running fade mixes.
  Xfade_Cancel();
  Operator_Progress(kProgress, 0, 0);
  const int read = DeskFile_ReadBody(*go, *buffer, *image, path, kProgress);
  // Ends the progress display before the result is tested, so a refused file does not leave it
  // standing.
  Operator_Progress(kProgress, 0, -1);
  if (read == 0) return;

  Boards_ReadConfiguration();
  PageBuf_Allocate();
  // The show is saved whole before the move to page 0, after the page buffers have been allocated
  // for the imported content.
  Show_SaveWhole(kRootProgram, "FILE SAVING..");
  Sel_GotoPage(0);
  // Read a second time, now that page 0 is the current page.
  Boards_ReadConfiguration();
  Util_Beep();
  HwSync_RequestCheck();
  Screen_RefreshAfterPageChange();
  Playlist_Refresh();
}
