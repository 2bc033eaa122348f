#include "deskora/model/effect_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "deskora/model/effect_blocks.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/sum_file.h"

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
};

std::vector<NamedSlot> NamedSlots() {
  std::vector<NamedSlot> out;
  for (int rack = 0; rack < fxblock::kRacks; ++rack)
    for (int slot = 0; slot < fxblock::kSlots; ++slot)
      if (FxSlot_HasName(rack, slot)) out.push_back({rack, slot, EffectFile_NameCode(FxSlot_GetName(rack, slot))});
  return out;
}

void Mark(std::uint8_t* block, const NamedSlot& s) {
  block[kMark] = kMarkTag;
  block[kMarkRack] = static_cast<std::uint8_t>(s.rack);
  block[kMarkSlot] = static_cast<std::uint8_t>(s.slot);
  block[kMarkZero] = 0;
  dk::StoreU32(block + kMarkCode, s.code);
}

bool IsZero(const std::uint8_t* p, int n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

enum class Layout { Unmarked, Marked, Damaged };

// Every block unmarked or every block marked for a distinct slot of the table.
Layout LayoutOf(const std::uint8_t* blocks, std::size_t count) {
  if (count == 0) return Layout::Marked;
  const bool marked = blocks[kMark] == kMarkTag;
  std::array<bool, kMaxBlocks> seen{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* b = blocks + i * kSize;
    if (!marked) {
      if (!IsZero(b, kMarkSize)) return Layout::Damaged;
      continue;
    }
    if (b[kMark] != kMarkTag || b[kMarkRack] >= fxblock::kRacks || b[kMarkSlot] >= fxblock::kSlots ||
        b[kMarkZero] != 0)
      return Layout::Damaged;
    bool& taken = seen[static_cast<std::size_t>(b[kMarkRack] * fxblock::kSlots + b[kMarkSlot])];
    if (taken) return Layout::Damaged;
    taken = true;
  }
  return marked ? Layout::Marked : Layout::Unmarked;
}

// How the operator knows the file in the box: the page's name, or the show's.
std::string FileLabel(const std::string& path, int page) {
  const std::string stem = std::filesystem::path(path).stem().string();
  return page == PageBuf_Live() ? "show " + stem : stem;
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
  if (SumStream_CloseWrite() == 1) return 1;
  Files_ReportWriteError(path);
  return 0;
}

int PageFile_ReadFx(const std::string& path, int page) {
  const std::size_t limit = kMaxBlocks * static_cast<std::size_t>(kSize) + kSumSize;
  const auto file = fileio::ReadUpTo(path, limit + 1);
  if (!file) return 0;
  const std::size_t count = file->size() >= kSumSize ? (file->size() - kSumSize) / kSize : 0;
  const std::size_t held = count * kSize;
  const Layout layout = file->size() == held + kSumSize && file->size() <= limit &&
                                dk::LoadU32(file->data() + held) == SumFile_ByteSum(file->data(), held)
                            ? LayoutOf(file->data(), count)
                            : Layout::Damaged;
  if (layout == Layout::Damaged) {
    Operator_PlainError("File read error :\n" + path);
    return 0;
  }

  // The file's block for each slot named now, or none.
  const std::vector<NamedSlot> named = NamedSlots();
  std::vector<const std::uint8_t*> source(named.size(), nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* b = file->data() + i * kSize;
    if (layout == Layout::Unmarked) {
      if (i < named.size()) source[i] = b;
      continue;
    }
    for (std::size_t n = 0; n < named.size(); ++n) {
      if (named[n].rack == b[kMarkRack] && named[n].slot == b[kMarkSlot] &&
          named[n].code == dk::LoadU32(b + kMarkCode))
        source[n] = b;
    }
  }

  for (std::size_t i = 0; i < named.size(); ++i) {
    const NamedSlot& s = named[i];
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
  if (layout == Layout::Unmarked && count != named.size()) NotePositional(FileLabel(path, page));
  return 1;
}

void EffectFile_BeginReport() {
  if (g_report_depth++ == 0) g_positional.clear();
}

void EffectFile_EndReport() {
  if (g_report_depth == 0 || --g_report_depth > 0) return;
  if (!g_positional.empty()) ShowPositional(std::exchange(g_positional, {}));
}
