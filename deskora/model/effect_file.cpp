#include "deskora/model/effect_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/damaged_files.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/sum_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

using namespace fxfile;
using fxblock::kSize;

namespace {

constexpr std::size_t kSumSize = 4;
// A box of a few lines: the rest of a long list is counted.
constexpr std::size_t kListedFiles = 40;

int g_report_depth = 0;
std::vector<std::string> g_positional;

struct NamedSlot {
  int rack;
  int slot;
  std::uint32_t code;
  bool operator==(const NamedSlot&) const = default;
};

std::vector<NamedSlot> NamedSlots() {
  std::vector<NamedSlot> out;
  for (int rack = 0; rack < fxblock::kRacks; ++rack)
    for (int slot = 0; slot < fxblock::kSlots; ++slot)
      if (FxSlot_HasName(rack, slot)) out.push_back({rack, slot, EffectFile_NameCode(FxSlot_GetName(rack, slot))});
  return out;
}

// The marking pass of the open show: the slots its unmarked files were written for, taken
// before its first change of slots, and whether every file is marked.
struct MarkPass {
  std::string show;
  std::vector<NamedSlot> slots;
  bool done = false;
};
MarkPass g_pass;

// The page-independent slots whose block the show's own file did not hold when it was read
// (a show saved before the slot was made page free): the first page file that holds one
// gives it to the show. Any other page-independent block is the show's, and no page's
// file writes it.
std::array<std::array<bool, fxblock::kSlots>, fxblock::kRacks> g_show_lacks{};

bool& ShowLacks(const NamedSlot& s) {
  return g_show_lacks[static_cast<std::size_t>(s.rack)][static_cast<std::size_t>(s.slot)];
}
void SetShowLacks(const NamedSlot& s, bool lacks) { ShowLacks(s) = lacks; }

bool PassIsOfOpenShow() { return !g_pass.show.empty() && g_pass.show == State_GetName(StateKey::ShowName, 0); }

// The open show's slots differ from those its unmarked files were written for.
bool SlotsChangedSincePass() { return PassIsOfOpenShow() && NamedSlots() != g_pass.slots; }

// A file of the open show's folder, after its first change of slots.
bool PassCovers(const std::string& path) {
  if (!PassIsOfOpenShow()) return false;
  const std::string folder = Files_ShowFolderPath(kRootProgram, g_pass.show);
  std::error_code ec;
  return !folder.empty() && std::filesystem::equivalent(std::filesystem::path(path).parent_path(), folder, ec);
}

void Mark(std::uint8_t* block, const NamedSlot& s) {
  block[kMark] = kMarkTag;
  block[kMarkRack] = static_cast<std::uint8_t>(s.rack);
  block[kMarkSlot] = static_cast<std::uint8_t>(s.slot);
  block[kMarkZero] = 0;
  dk::StoreU32(block + kMarkCode, s.code);
}

// Block i of an unmarked file marked for slot i of the table, the blocks past the table
// dropped and the sum made again; the count of blocks kept.
std::size_t MarkForSlots(std::vector<std::uint8_t>& bytes, std::size_t count, const std::vector<NamedSlot>& slots) {
  const std::size_t kept = std::min(count, slots.size());
  for (std::size_t i = 0; i < kept; ++i) Mark(bytes.data() + i * kSize, slots[i]);
  const std::size_t held = kept * kSize;
  bytes.resize(held + kSumSize);
  dk::StoreU32(bytes.data() + held, SumFile_ByteSum(bytes.data(), held));
  return kept;
}

bool IsZero(const std::uint8_t* p, int n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

enum class Layout { Unmarked, Marked, Damaged };

bool IsMarked(const std::uint8_t* b) { return b[kMark] == kMarkTag; }

// Every block unmarked, or every block marked for a slot of the table.
Layout LayoutOf(const std::uint8_t* blocks, std::size_t count) {
  if (count == 0) return Layout::Marked;
  const bool marked = IsMarked(blocks);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* b = blocks + i * kSize;
    if (!marked) {
      if (!IsZero(b, kMarkSize)) return Layout::Damaged;
      continue;
    }
    if (!IsMarked(b) || b[kMarkRack] >= fxblock::kRacks || b[kMarkSlot] >= fxblock::kSlots || b[kMarkZero] != 0)
      return Layout::Damaged;
  }
  return marked ? Layout::Marked : Layout::Unmarked;
}

bool MarkNames(const std::uint8_t* b, const NamedSlot& s) {
  return b[kMarkRack] == s.rack && b[kMarkSlot] == s.slot && dk::LoadU32(b + kMarkCode) == s.code;
}

// The whole file when its length and sum hold, with its count of blocks and its layout.
struct FxContent {
  std::vector<std::uint8_t> bytes;
  std::size_t count = 0;
  Layout layout = Layout::Damaged;
};

std::optional<FxContent> ReadContent(const std::string& path) {
  const std::size_t limit = kMaxBlocks * static_cast<std::size_t>(kSize) + kSumSize;
  auto file = fileio::ReadUpTo(path, limit + 1);
  if (!file) return std::nullopt;
  FxContent c;
  c.count = file->size() >= kSumSize ? (file->size() - kSumSize) / kSize : 0;
  const std::size_t held = c.count * kSize;
  if (file->size() == held + kSumSize && file->size() <= limit &&
      dk::LoadU32(file->data() + held) == SumFile_ByteSum(file->data(), held))
    c.layout = LayoutOf(file->data(), c.count);
  c.bytes = std::move(*file);
  return c;
}

// How the operator knows the file in the box: the page's name, or the show's.
std::string FileLabel(const std::string& path, int page) {
  const std::string stem = std::filesystem::path(path).stem().string();
  return page == PageBuf_Live() ? "show " + stem : stem;
}

// The same for a file of the show's folder: its .CFX is the show's.
std::string FileLabel(const std::string& path, const std::string& show) {
  const std::filesystem::path p(path);
  return plat::sys::EqualNoCase(p.extension().string(), ".CFX") ? "show " + show : p.stem().string();
}

void ShowPositional(const std::vector<std::string>& labels) {
  std::string names;
  for (std::size_t i = 0; i < labels.size() && i < kListedFiles; ++i) names += (i == 0 ? "" : " ") + labels[i];
  if (labels.size() > kListedFiles) names += " and " + std::to_string(labels.size() - kListedFiles) + " more";
  Operator_PlainError("Effects stored before plug-ins were added or taken out, read in slot order :\n" + names +
                      "\nPlease check the effects of these pages and save them");
}

void NotePositional(const std::string& label) {
  if (g_report_depth == 0) {
    ShowPositional({label});
    return;
  }
  if (std::find(g_positional.begin(), g_positional.end(), label) == g_positional.end()) g_positional.push_back(label);
}

}  // namespace

std::uint32_t EffectFile_NameCode(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

int PageFile_WriteFx(const std::string& path, int page) {
  // A refused path: the caller's own write has reported it.
  if (path.empty()) return 0;
  SumStream_OpenWrite(path);
  std::array<std::uint8_t, kSize> out{};
  for (const NamedSlot& s : NamedSlots()) {
    PageFx_Store(s.rack, s.slot);
    // A slot without a block still takes its place in the stream, so that the file
    // stays readable.
    const std::uint8_t* block = EffectBlock_Get(EffectBlock_BufferFor(s.rack, s.slot, page), s.rack, s.slot);
    if (block != nullptr) {
      std::memcpy(out.data(), block, kSize);
    } else {
      out.fill(0);
    }
    Mark(out.data(), s);
    SumStream_Write(out.data(), kSize);
  }
  if (SumStream_CloseWrite() == 1) {
    if (page == PageBuf_Live())
      for (const NamedSlot& s : NamedSlots()) SetShowLacks(s, false);
    return 1;
  }
  Files_ReportWriteError(path);
  return 0;
}

int PageFile_ReadFx(const std::string& path, int page) {
  const bool of_show = page == PageBuf_Live();
  auto file = ReadContent(path);
  // A show's file that is missing or damaged holds no block: its pages may give theirs.
  if (of_show && (!file || file->layout == Layout::Damaged))
    for (const NamedSlot& s : NamedSlots()) SetShowLacks(s, true);
  if (!file) return 0;
  const bool damaged = file->layout == Layout::Damaged;
  if (damaged) {
    // Read as a file that holds no block: every slot comes up with its plug-in's defaults,
    // never with what another page left in the buffer, which a save would write as this
    // page's.
    DamagedFile_Found(of_show ? DamagedKind::ShowEffects : DamagedKind::PageEffects, path);
    file->bytes.clear();
    file->count = 0;
    file->layout = Layout::Marked;
  }
  const std::size_t count = file->count;
  auto block_at = [&file](std::size_t i) { return file->bytes.data() + i * kSize; };

  // The file's block for each slot named now, or none.
  const std::vector<NamedSlot> named = NamedSlots();
  std::vector<const std::uint8_t*> source(named.size(), nullptr);
  bool by_position_in_doubt = false;
  const bool of_pass = file->layout == Layout::Unmarked && PassCovers(path);
  if (file->layout == Layout::Unmarked && !of_pass) {
    for (std::size_t i = 0; i < count && i < named.size(); ++i) source[i] = block_at(i);
    by_position_in_doubt = count != named.size() || SlotsChangedSincePass();
  } else {
    // Since the open show's first change of slots, a file of its own that the pass could
    // not mark is read as the pass would have marked it: never by position onto slots
    // placed since.
    if (of_pass) {
      file->count = MarkForSlots(file->bytes, count, g_pass.slots);
      by_position_in_doubt = count != g_pass.slots.size();
    }
    const std::size_t marked = file->count;
    std::vector<bool> placed(marked, false);
    auto place = [&](std::size_t i, std::size_t n) {
      source[n] = block_at(i);
      placed[i] = true;
    };
    // A block at its own slot's place; then on the slot its mark names, first come.
    for (std::size_t i = 0; i < marked && i < named.size(); ++i)
      if (MarkNames(block_at(i), named[i])) place(i, i);
    for (std::size_t i = 0; i < marked; ++i) {
      if (placed[i]) continue;
      for (std::size_t n = 0; n < named.size(); ++n)
        if (source[n] == nullptr && MarkNames(block_at(i), named[n])) {
          place(i, n);
          break;
        }
    }
    // A block moved whole onto another insert: by its place, when the slot there holds its
    // plug-in and has no block of its own.
    for (std::size_t i = 0; i < marked && i < named.size(); ++i) {
      if (placed[i] || source[i] != nullptr || dk::LoadU32(block_at(i) + kMarkCode) != named[i].code) continue;
      place(i, i);
      by_position_in_doubt = true;
    }
  }

  for (std::size_t i = 0; i < named.size(); ++i) {
    const NamedSlot& s = named[i];
    if (of_show) {
      SetShowLacks(s, source[i] == nullptr);
    } else if (FxSlot_IsPageIndependent(s.rack, s.slot)) {
      // A page-independent block is the show's: a page's copy is taken only while the show
      // has none.
      if (!ShowLacks(s) || source[i] == nullptr) continue;
      SetShowLacks(s, false);
    }
    PageFx_Store(s.rack, s.slot);
    if (std::uint8_t* block = EffectBlock_Get(EffectBlock_BufferFor(s.rack, s.slot, page), s.rack, s.slot)) {
      // An empty block holds no context: the plug-in is reset to its defaults.
      if (source[i] != nullptr) {
        std::memcpy(block, source[i], kSize);
        std::memset(block, 0, kMarkSize);
      } else {
        std::memset(block, 0, kSize);
      }
    }
    PageFx_Apply(s.rack, s.slot);
    if (source[i] == nullptr) PageFx_Store(s.rack, s.slot);
  }
  if (by_position_in_doubt) NotePositional(FileLabel(path, page));
  return damaged ? 0 : 1;
}

void EffectFile_BeginReport() {
  if (g_report_depth++ == 0) g_positional.clear();
}

void EffectFile_EndReport() {
  if (g_report_depth == 0 || --g_report_depth > 0) return;
  if (!g_positional.empty()) ShowPositional(std::exchange(g_positional, {}));
}

// ---- Marking the open show's files ----

namespace {

enum class MarkResult { Kept, Marked, ReadOnly, Failed };

// An unmarked file of the show: whole, with blocks.
std::optional<FxContent> UnmarkedContent(const std::string& path) {
  auto file = ReadContent(path);
  if (!file || file->layout != Layout::Unmarked || file->count == 0) return std::nullopt;
  return file;
}

// The file again, whole, block i marked for slot i of the table (MarkForSlots), when it is
// unmarked; anything else is left as it is.
MarkResult MarkFile(const std::string& path, const std::vector<NamedSlot>& slots) {
  auto file = UnmarkedContent(path);
  if (!file) return MarkResult::Kept;
  std::vector<std::uint8_t>& bytes = file->bytes;
  MarkForSlots(bytes, file->count, slots);
  fileio::AtomicFile out;
  if (!out.Open(path)) {
    if (errno == EACCES || errno == EPERM || errno == EROFS) return MarkResult::ReadOnly;
    Files_ReportWriteError(path);
    return MarkResult::Failed;
  }
  if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) {
    Files_ReportWriteError(path);
    return MarkResult::Failed;
  }
  return MarkResult::Marked;
}

// The page files' effect files of the folder and the show's own, in name order.
std::vector<std::string> EffectFilesOf(const std::string& folder, const std::string& show) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec) || entry.is_symlink(type_ec)) continue;
    const std::string name = entry.path().filename().string();
    if (fileio::IsTemporaryName(name)) continue;
    const std::string ext = entry.path().extension().string();
    const bool page_fx = plat::sys::EqualNoCase(ext, ".FX");
    const bool show_fx = plat::sys::EqualNoCase(ext, ".CFX") && plat::sys::EqualNoCase(entry.path().stem().string(), show);
    if (page_fx || show_fx) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void FxSlot_Change(int rack, int slot, std::string_view name) {
  if (FxSlot_GetName(rack, slot) == name.substr(0, fxslot::kNameMax)) return;
  EffectFile_MarkShow();
  FxSlot_SetName(rack, slot, name);
}

int EffectFile_MarkShow() {
  fileio::Operation op(fileio::Op::EffectMarking);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  if (show.empty()) return 0;
  // The slots as they stand now are those of the show's files, until its first change.
  if (!PassIsOfOpenShow()) g_pass = {show, NamedSlots(), false};
  if (g_pass.done) return 1;
  if (Lock_IsCurrentShowLocked()) return 0;
  const std::string folder = Files_ShowFolderPath(kRootProgram, show);
  if (folder.empty()) return 0;
  if (!plat::sys::FolderExists(folder)) {
    g_pass.done = true;
    return 1;
  }
  if (plat::sys::IsReadOnly(folder)) return 0;
  const std::vector<std::string> files = EffectFilesOf(folder, show);
  // The files written for other slots are told before any is marked: a pass stopped part
  // way tells them again at the next change.
  std::vector<std::string> other_slots;
  for (const std::string& path : files)
    if (const auto file = UnmarkedContent(path); file && file->count != g_pass.slots.size())
      other_slots.push_back(FileLabel(path, show));
  if (!other_slots.empty()) ShowPositional(other_slots);
  for (const std::string& path : files) {
    const MarkResult result = MarkFile(path, g_pass.slots);
    if (result == MarkResult::ReadOnly || result == MarkResult::Failed) return 0;
  }
  g_pass.done = true;
  return 1;
}

bool EffectFile_BeforeShowSave() {
  if (!PassIsOfOpenShow() || g_pass.done) return true;
  return EffectFile_MarkShow() == 1;
}

void EffectFile_ResetForTests() {
  g_pass = {};
  g_show_lacks = {};
}
