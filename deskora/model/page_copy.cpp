#include "deskora/model/page_copy.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "deskora/model/crossfade.h"
#include "deskora/model/inserts.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace page;
using namespace copyflag;

namespace {

constexpr int kNone = 255;
constexpr int kUsableBuses = 104;  // record 104 is not a bus of its own
constexpr int kFirstCore = 144;

uint8_t* At(int p, int offset) { return PageBuf_Get(p)->at(offset); }
bool Pages(int from, int to) { return PageBuf_Get(from) != nullptr && PageBuf_Get(to) != nullptr; }

void CopyBytes(int from, int to, int src, int dst, int n) { std::memmove(At(to, dst), At(from, src), n); }
void CopyBits(int from, int to, int src, int dst, uint8_t mask) {
  uint8_t* d = At(to, dst);
  *d = static_cast<uint8_t>((*d & ~mask) | (*At(from, src) & mask));
}

// Names go through the text primitives, which flag the labels for a refresh but do not mark
// the page modified.
void CopyName(int from, int to, int src, int dst, int width) {
  const char* s = reinterpret_cast<const char*>(At(from, src));
  const std::string text(s, strnlen(s, width));
  PageText_Var(AccessMode::Init, text, At(to, dst), width);
}

int PatchOf(int p, int offset) { return LoadU16(At(p, offset)) & 0x7FFF; }
int ProcPatch(int p, int ch) { return PatchOf(p, ProcChannelOffset(ch) + kPcPatch); }
int ProcKind(int p, int ch) { return *At(p, ProcChannelOffset(ch) + kPcPatchKind); }
// Bits 0..14 of a patch word, the flag bit kept.
void SetPatch(int p, int offset, int value) { Param_Level(AccessMode::Init, value, At(p, offset), 0x7FFF); }

bool FedBy(int p, int ch, int mix) { return ProcKind(p, ch) == 14 && ProcPatch(p, ch) == mix; }

// A processing object's patch with a dio input replaced by the core input patched to it.
int ResolvedChannel(int p, int object) {
  const int c = PatchOf(p, ProcObjectOffset(object) + kPoPatch);
  if (c < 80 || c >= 144) return c;
  const int group = PageObj_Get(p, 6, c - 80, objfield::kPatchKind);
  const int index = PageObj_Get(p, 6, c - 80, objfield::kPatch);
  if (group == kNone) return c;
  const ChannelRef ref = Topology_ProcChannel(group, index);
  return ref.section == 3 ? ref.channel : c;
}

// The routing-cell parts of a bus or mix cell (3 bytes: send, flags, pan).
void CopyObjectCell(int from, int to, int src, int dst, const CopyOptions& o) {
  if (o[kRouting]) CopyBits(from, to, src + 1, dst + 1, 0x80);
  if (o[kSends]) {
    CopyBits(from, to, src + 1, dst + 1, 0x40);
    CopyBytes(from, to, src, dst, 1);
  }
  if (o[kPan]) {
    CopyBytes(from, to, src + 2, dst + 2, 1);
    CopyBits(from, to, src + 1, dst + 1, 0x20);
  }
}

// The processing parts of a process block (33 bytes).
void CopyBlock(int from, int to, int src, int dst, const CopyOptions& o) {
  if (o[kDelay]) {
    CopyBits(from, to, src + kPbFlags, dst + kPbFlags, 0x08);
    CopyBytes(from, to, src + kPbDelay, dst + kPbDelay, 4);
  }
  if (o[kPhase]) CopyBits(from, to, src + kPbFlags, dst + kPbFlags, 0x01);
  if (o[kGate]) CopyBytes(from, to, src + kPbGate, dst + kPbGate, 6);
  if (o[kCompressor]) CopyBytes(from, to, src + kPbCompressor, dst + kPbCompressor, 6);
  if (o[kEq]) CopyBytes(from, to, src + kPbEq4, dst + kPbEq4, 13);
  if (o[kLowCut]) {
    CopyBits(from, to, src + kPbFlags, dst + kPbFlags, 0x10);
    CopyBytes(from, to, src + kPbLowCut, dst + kPbLowCut, 1);
  }
}

bool AnyOf(const CopyOptions& o, std::initializer_list<int> flags) {
  return std::any_of(flags.begin(), flags.end(), [&](int f) { return o[f]; });
}

}  // namespace

void CopyOptions_Fill(CopyOptions* options, int value) {
  std::fill(options->flags.begin(), options->flags.begin() + 19, static_cast<uint8_t>(value));
}

void Page_SaveUndoCopies() {
  PageRecord* current = PageBuf_Get(Sel_GetPage());
  PageRecord* source = PageBuf_Get(PageBuf_XfadeSource());
  PageRecord* live = PageBuf_Get(PageBuf_Live());
  PageRecord* clipboard = PageBuf_Get(PageBuf_PageClipboard());
  // A running crossfade reads its source buffer on every step.
  if (current && source && current != source && Xfade_IsRunning() == 0) source->bytes = current->bytes;
  if (live && clipboard) clipboard->bytes = live->bytes;
}

void Page_CopyIoChannel(int from, int to, int c1, int c2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(c1, kIoChannelCount) || !InRange(c2, kIoChannelCount)) return;
  const int s = IoChannelOffset(c1);
  const int d = IoChannelOffset(c2);
  if (o[kPhantom]) CopyBits(from, to, s + kIoFlags, d + kIoFlags, 0x01);
  if (o[kLink]) CopyBytes(from, to, s + kIoLink, d + kIoLink, 1);
  if (o[kGain]) CopyBytes(from, to, s + kIoGain, d + kIoGain, 1);
  if (o[kNames]) {
    CopyName(from, to, s + kIoShortName, d + kIoShortName, 4);
    CopyName(from, to, s + kIoLongName, d + kIoLongName, 16);
  }
}

void Page_CopyProcChannel(int from, int to, int c1, int c2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(c1, kProcChannelCount) || !InRange(c2, kProcChannelCount)) return;
  const int s = ProcChannelOffset(c1);
  const int d = ProcChannelOffset(c2);
  if (o[kLink]) CopyBytes(from, to, s + kPcLink, d + kPcLink, 1);
  if (o[kGain]) CopyBytes(from, to, s + kPcGain, d + kPcGain, 1);
  if (o[kNames]) {
    CopyName(from, to, s + kPcShortName, d + kPcShortName, 4);
    CopyName(from, to, s + kPcLongName, d + kPcLongName, 16);
  }
  if (o[kDelay]) {
    CopyBits(from, to, s + kPcFlags, d + kPcFlags, 0x04);
    CopyBytes(from, to, s + kPcDelay, d + kPcDelay, 4);
  }
  if (o[kPhase]) CopyBits(from, to, s + kPcFlags, d + kPcFlags, 0x02);
  if (o[kGate]) CopyBytes(from, to, s + kPcGate, d + kPcGate, 6);
  if (o[kCompressor]) CopyBytes(from, to, s + kPcCompressor, d + kPcCompressor, 6);
  if (o[kEq]) CopyBytes(from, to, s + kPcEq + kEqOn, d + kPcEq + kEqOn, kEqGraphic1);
  if (o[kGraphicEq]) CopyBytes(from, to, s + kPcEq + kEqGraphic1, d + kPcEq + kEqGraphic1, 90 - kEqGraphic1);
}

void Page_CopyBusSet(int from, int to, int b1, int b2, const CopyOptions& o, int with_processing) {
  if (!Pages(from, to) || !InRange(b1, kUsableBuses) || !InRange(b2, kUsableBuses)) return;
  const int s = BusOffset(b1);
  const int d = BusOffset(b2);
  if (AnyOf(o, {kLevel, kMute, kRouting, kSends})) *At(to, d + 9) = 1;
  if (o[kLevel]) CopyBytes(from, to, s + kBuLevel, d + kBuLevel, 2);
  if (o[kMute]) CopyBits(from, to, s + kBuFlags, d + kBuFlags, 0x01);
  if (o[kLink] && Page_Get(from, PageSection::Buses, b1, PageField::Owner) ==
                      Page_Get(to, PageSection::Buses, b2, PageField::Owner))
    CopyBytes(from, to, s + kBuLink, d + kBuLink, 1);
  for (int strip = 0; strip < kStripCount; ++strip)
    CopyObjectCell(from, to, BusCellOffset(b1, strip), BusCellOffset(b2, strip), o);

  const int o1 = *At(from, s + kBuProcObject);
  const int o2 = *At(to, d + kBuProcObject);
  if (o1 >= kUsableBuses || o2 >= kUsableBuses) return;
  const int c1 = ResolvedChannel(from, o1);
  const int src_object = ProcObjectOffset(o1);
  const int dst_object = ProcObjectOffset(o2);
  if (o[kPatches]) {
    const int patch = PatchOf(from, src_object + kPoPatch);
    CopyBytes(from, to, src_object + kPoPatch, dst_object + kPoPatch, 2);
    CopyBytes(from, PageBuf_Live(), src_object + kPoPatch, dst_object + kPoPatch, 2);
    if (InRange(patch, kIoChannelCount))
      CopyBytes(from, to, IoChannelOffset(patch) + kIoPatch, IoChannelOffset(patch) + kIoPatch, 2);
    if (c1 != patch) {
      // The core inputs patched to the dio input follow the source.
      for (int ch = kFirstCore; ch < kIoChannelCount; ++ch) {
        const int io = IoChannelOffset(ch);
        const auto patched = [&](int p) {
          return *At(p, io + kIoPatchKind) == 6 && PatchOf(p, io + kIoPatch) == patch - 80;
        };
        if (patched(from)) {
          CopyBytes(from, to, io + kIoPatch, io + kIoPatch, 2);
          *At(to, io + kIoPatchKind) = 6;
        } else if (patched(to)) {
          SetPatch(to, io + kIoPatch, 400);
          *At(to, io + kIoPatchKind) = kNone;
        }
      }
    }
  }
  const int c2 = ResolvedChannel(to, o2);
  if (c1 == c2 || with_processing != 0) {
    Page_CopyIoChannel(from, to, c1, c2, o);
    CopyBlock(from, to, src_object + kPoBlock, dst_object + kPoBlock, o);
  }
  if (o[kInsert]) {
    const uint8_t* block = At(from, src_object + kPoBlock);
    Insert_Assign(to, objgroup::kProcObjects, o2, block[0], block[1], 0);
    CopyBits(from, to, src_object + kPoBlock + kPbFlags, dst_object + kPoBlock + kPbFlags, 0x02);
  }
  if (o[kTestSignal]) CopyBits(from, to, src_object + kPoBlock + kPbFlags, dst_object + kPoBlock + kPbFlags, 0x04);
}

int Page_DirectOutSource(int p, int channel) {
  if (PageBuf_Get(p) == nullptr || !InRange(channel, kProcChannelCount)) return kNone;
  if (ProcKind(p, channel) != 6) return kNone;
  const int dio = ProcPatch(p, channel);
  if (!InRange(dio, 64)) return kNone;
  return ProcKind(p, 80 + dio) == 14 ? std::min(ProcPatch(p, 80 + dio), 255) : kNone;
}

void Page_CopyMixSet(int from, int to, int m1, int m2, const CopyOptions& o, int single) {
  if (!Pages(from, to) || !InRange(m1, kMixCount) || !InRange(m2, kMixCount)) return;
  const int live = PageBuf_Live();
  const int s = MixOffset(m1);
  const int d = MixOffset(m2);
  if (AnyOf(o, {kLevel, kMute, kRouting, kSends})) *At(to, d + 9) = 1;
  if (o[kLevel]) CopyBytes(from, to, s + kMxLevel, d + kMxLevel, 2);
  if (o[kMute]) CopyBits(from, to, s + kMxFlags, d + kMxFlags, 0x01);
  if (o[kLink] && *At(live, s + kMxOwner) == *At(live, d + kMxOwner)) CopyBytes(from, to, s + kMxLink, d + kMxLink, 1);
  for (int strip = 0; strip < kStripCount; ++strip)
    CopyObjectCell(from, to, MixCellOffset(m1, strip), MixCellOffset(m2, strip), o);

  const bool processing = AnyOf(o, {kPhase, kGate, kCompressor, kEq, kLowCut});
  for (PageSection section : {PageSection::MixProcA, PageSection::MixProcB}) {
    const int src = MixProcOffset(section, m1);
    const int dst = MixProcOffset(section, m2);
    CopyBlock(from, to, src + kMpBlock, dst + kMpBlock, o);
    const int src_flags = src + kMpBlock + kPbFlags;
    const int dst_flags = dst + kMpBlock + kPbFlags;
    if (processing && Page_Get(from, section, m1, PageField::InternalProcess) < 16 &&
        (single == 0 || Page_Get(to, section, m2, PageField::InternalProcess) < 16))
      CopyBits(from, to, src_flags, dst_flags, 0x02);
    if (o[kInsert]) {
      const uint8_t* sb = At(from, src + kMpBlock);
      const uint8_t* db = At(to, dst + kMpBlock);
      if (sb[0] != kNone || db[0] != kNone) {
        const int group = section == PageSection::MixProcA ? objgroup::kMixProcA : objgroup::kMixProcB;
        const int table = sb[0];
        const int entry = sb[1];
        Insert_Assign(to, group, m2, table, entry, 0);
        if (entry < ShowCfg_Get(ShowCfgKey::Capacity, table)) CopyBits(from, to, src_flags, dst_flags, 0x02);
      }
    }
  }

  if (o[kPatches]) {
    for (int ch = 0; ch < kFirstCore; ++ch) {
      const int pc = ProcChannelOffset(ch);
      if (FedBy(from, ch, m1)) {
        const int flag = LoadU16(At(from, pc + kPcPatch)) & 0x8000;
        for (int p : {to, live}) {
          StoreU16(At(p, pc + kPcPatch), static_cast<uint16_t>(flag | m2));
          *At(p, pc + kPcPatchKind) = 14;
        }
        CopyBits(from, to, pc + kPcFlags, pc + kPcFlags, 0x01);
        CopyBytes(from, to, pc + kPcEngine, pc + kPcEngine, 1);
      } else if (FedBy(to, ch, m2)) {
        // The live buffer keeps its patch when it is the source of the copy.
        const auto clear = [&](int p) {
          *At(p, pc + kPcPatchKind) = kNone;
          SetPatch(p, pc + kPcPatch, kNone);
        };
        clear(to);
        if (from != live) clear(live);
        *At(to, pc + kPcEngine) = kNone;
      }
    }
    for (int ch = kFirstCore; ch < kProcChannelCount; ++ch) {
      const int pc = ProcChannelOffset(ch);
      if (Page_DirectOutSource(from, ch) == m1) {
        CopyBytes(from, to, pc + kPcPatch, pc + kPcPatch, 3);
        CopyBits(from, to, pc + kPcFlags, pc + kPcFlags, 0x01);
        CopyBytes(from, to, pc + kPcEngine, pc + kPcEngine, 1);
      } else if (Page_DirectOutSource(to, ch) == m2) {
        *At(to, pc + kPcPatchKind) = kNone;
        SetPatch(to, pc + kPcPatch, 400);
        *At(to, pc + kPcEngine) = kNone;
      }
    }
  }

  if (single != 0) {
    Page_CopyProcChannel(from, to, Topology_MixChannel(from, m1), Topology_MixChannel(to, m2), o);
    return;
  }
  for (int ch = 0; ch < kProcChannelCount; ++ch) {
    const bool carried = ch < kFirstCore ? FedBy(to, ch, m2) && FedBy(from, ch, m1)
                                         : Page_DirectOutSource(to, ch) == m2 && Page_DirectOutSource(from, ch) == m1;
    if (carried) Page_CopyProcChannel(from, to, ch, ch, o);
  }
}

namespace {

// The strips, buses and mixes whose column cells a non-input strip's copy carries: a lower
// class than the copied strip and another kind.
struct Column {
  bool strip[kStripCount] = {};
  bool bus[kUsableBuses] = {};
  bool mix[kMixCount] = {};
};

Column ColumnOf(int p, int cls, int kind) {
  Column c;
  bool lower[kStripCount];
  for (int i = 0; i < kStripCount; ++i) {
    const int k = PageObj_Get(p, objgroup::kStrips, i, objfield::kStripKind);
    lower[i] = Topology_Query(p, i, stripq::kClass) < cls && k != kind;
    c.strip[i] = lower[i];
  }
  const auto owned_by_lower = [&](PageSection section, int object) {
    const int owner = Page_Get(p, section, object, PageField::Owner);
    return InRange(owner, kStripCount) && lower[owner];
  };
  for (int b = 0; b < kUsableBuses; ++b) c.bus[b] = owned_by_lower(PageSection::Buses, b);
  for (int m = 0; m < kMixCount; ++m) c.mix[m] = owned_by_lower(PageSection::Mixes, m);
  return c;
}

}  // namespace

void Page_CopyStripSet(int from, int to, int s1, int s2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(s1, kStripCount) || !InRange(s2, kStripCount)) return;
  const int cls = Topology_Query(from, s1, stripq::kClass);
  const int kind = Topology_Query(from, s1, stripq::kKind);
  const int s = StripOffset(s1);
  const int d = StripOffset(s2);
  if (o[kLevel]) CopyBytes(from, to, s + kStLevel, d + kStLevel, 2);
  if (o[kMute]) CopyBits(from, to, s + kStMute, d + kStMute, 0x01);
  if (o[kLink]) CopyBytes(from, to, s + kStLink, d + kStLink, 1);
  if (o[kNames]) CopyName(from, to, s + kStShortName, d + kStShortName, 4);
  if (!AnyOf(o, {kRouting, kPan, kSends})) return;

  const Column column = ColumnOf(from, cls, kind);
  const bool columns = cls != 0;
  // Applies a cell copy to the row, then to the column cells and the bus and mix cells of the
  // column when wanted.
  const auto matrix = [&](bool with_column, auto strip_cell, auto object_cell) {
    for (int j = 0; j < kStripCount; ++j) strip_cell(StripCellOffset(s1, j), StripCellOffset(s2, j));
    if (!with_column) return;
    for (int i = 0; i < kStripCount; ++i)
      if (column.strip[i]) strip_cell(StripCellOffset(i, s1), StripCellOffset(i, s2));
    for (int b = 0; b < kUsableBuses; ++b)
      if (column.bus[b]) object_cell(BusCellOffset(b, s1), BusCellOffset(b, s2));
    for (int m = 0; m < kMixCount; ++m)
      if (column.mix[m]) object_cell(MixCellOffset(m, s1), MixCellOffset(m, s2));
  };
  if (o[kRouting])
    matrix(
        columns, [&](int a, int b) { CopyBits(from, to, a + 1, b + 1, 0x80); },
        [&](int a, int b) { CopyBits(from, to, a + 1, b + 1, 0x80); });
  if (o[kPan])
    matrix(
        columns && Topology_Query(from, s1, stripq::kObjectsOwned) > 1,
        [&](int a, int b) { CopyBits(from, to, a + 1, b + 1, 0x7F); },
        [&](int a, int b) {
          CopyBytes(from, to, a + 2, b + 2, 1);
          CopyBits(from, to, a + 1, b + 1, 0x20);
        });
  if (o[kSends])
    matrix(
        Topology_Query(from, s1, stripq::kSendsByLevel) == 1,
        [&](int a, int b) { CopyBytes(from, to, a, b, 1); },
        [&](int a, int b) {
          CopyBits(from, to, a + 1, b + 1, 0x40);
          CopyBytes(from, to, a, b, 1);
        });
}

namespace {

int SectionCount(int section) {
  switch (section) {
    case 0: return kStripCount;
    case 1: return kUsableBuses;
    case 2: return kMixCount;
    default: return 0;
  }
}

// Level, mute, link and routing from one object onto another through the page accessors.
void CopyThroughAccessors(int from, int to, PageSection src, int i1, PageSection dst, int i2, const CopyOptions& o) {
  const auto copy = [&](PageField f, int sub1, int sub2) {
    Page_Set(to, dst, i2, f, sub1, sub2, Page_Get(from, src, i1, f, sub1, sub2));
  };
  if (o[kLevel]) copy(PageField::Level, 0, 0);
  if (o[kMute]) copy(PageField::Mute, 0, 0);
  if (o[kLink]) copy(PageField::LinkGroup, 0, 0);
  for (int j = 0; j < kStripCount; ++j) {
    if (o[kRouting]) copy(PageField::Route, j, route::kOn);
    if (o[kSends]) {
      copy(PageField::Route, j, route::kSend);
      copy(PageField::Route, j, route::kPreFader);
    }
  }
}

}  // namespace

void Page_CopyStripToStrip(int from, int to, int from_section, int from_index, int to_strip, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(from_index, SectionCount(from_section)) || !InRange(to_strip, kStripCount)) return;
  CopyThroughAccessors(from, to, static_cast<PageSection>(from_section), from_index, PageSection::Strips, to_strip, o);
}

void Page_CopyStripFields(int from, int to, int to_section, int from_strip, int to_index, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(from_strip, kStripCount) || !InRange(to_index, SectionCount(to_section))) return;
  CopyThroughAccessors(from, to, PageSection::Strips, from_strip, static_cast<PageSection>(to_section), to_index, o);
}
