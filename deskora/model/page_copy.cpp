#include "deskora/model/page_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "deskora/model/inserts.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"

using namespace dk;
using namespace page;
using namespace copyflag;

namespace {

constexpr int kNone = 255;
constexpr int kUsableBuses = 104;  // record 104 is not a bus of its own
constexpr int kFirstCore = 144;

uint8_t* Rec(int p) {
  PageRecord* r = PageBuf_Get(p);
  return r != nullptr ? r->bytes.data() : nullptr;
}
bool Pages(int from, int to) { return Rec(from) != nullptr && Rec(to) != nullptr; }

// The records of one copy, looked up once; from and to may be the same record.
struct Pair {
  const uint8_t* from;
  uint8_t* to;

  void Bytes(int src, int dst, int n) const { std::memmove(to + dst, from + src, n); }
  void Bits(int src, int dst, uint8_t mask) const {
    to[dst] = static_cast<uint8_t>((to[dst] & ~mask) | (from[src] & mask));
  }
  // Names go through the text primitives, which flag the labels for a refresh but do not
  // mark the page modified.
  void Name(int src, int dst, int width) const {
    char text[16];
    const std::size_t n = strnlen(reinterpret_cast<const char*>(from + src), width);
    std::memcpy(text, from + src, n);  // the destination, cleared first, may be the source
    PageText_Var(AccessMode::Init, std::string_view(text, n), to + dst, width);
  }
};

inline int PatchOf(const uint8_t* r, int offset) { return LoadU16(r + offset) & 0x7FFF; }
inline int ProcPatch(const uint8_t* r, int ch) { return PatchOf(r, ProcChannelOffset(ch) + kPcPatch); }
inline int ProcKind(const uint8_t* r, int ch) { return r[ProcChannelOffset(ch) + kPcPatchKind]; }
// Bits 0..14 of a patch word, the flag bit kept.
void SetPatch(uint8_t* r, int offset, int value) { Param_Level(AccessMode::Init, value, r + offset, 0x7FFF); }

inline int DirectOut(const uint8_t* r, int ch) {
  if (ProcKind(r, ch) != 6) return kNone;
  const int dio = ProcPatch(r, ch);
  if (!InRange(dio, 64)) return kNone;
  return ProcKind(r, 80 + dio) == 14 ? std::min(ProcPatch(r, 80 + dio), kNone) : kNone;
}

// The mix carried by channel ch: by patch below the core channels, as a direct out above.
inline int MixOf(const uint8_t* r, int ch) {
  if (ch >= kFirstCore) return DirectOut(r, ch);
  return ProcKind(r, ch) == 14 ? ProcPatch(r, ch) : -1;
}

// A processing object's patch with a dio input replaced by the core input patched to it.
int ResolvedChannel(int p, const uint8_t* r, int object) {
  const int c = PatchOf(r, ProcObjectOffset(object) + kPoPatch);
  if (c < 80 || c >= 144) return c;
  const int group = PageObj_Get(p, 6, c - 80, objfield::kPatchKind);
  const int index = PageObj_Get(p, 6, c - 80, objfield::kPatch);
  if (group == kNone) return c;
  const ChannelRef ref = Topology_ProcChannel(group, index);
  return ref.section == 3 ? ref.channel : c;
}

// A run of n bytes of cells of kPeriod bytes, each byte taking the source's bits where its
// cell mask has them, eight bytes at a time. Runs are whole rows: source and destination
// are the same run or apart.
template <int kPeriod>
void MergeCells(const Pair& r, int src, int dst, int n, const uint8_t (&cell)[kPeriod]) {
  static_assert(24 % kPeriod == 0);
  uint8_t pattern[24];
  for (int i = 0; i < 24; ++i) pattern[i] = cell[i % kPeriod];
  uint64_t words[3];
  std::memcpy(words, pattern, sizeof words);
  const uint8_t* from = r.from + src;
  uint8_t* to = r.to + dst;
  int i = 0;
  for (int w = 0; i + 8 <= n; i += 8, w = w == 2 ? 0 : w + 1) {
    uint64_t a, b;
    std::memcpy(&a, from + i, 8);
    std::memcpy(&b, to + i, 8);
    b = (b & ~words[w]) | (a & words[w]);
    std::memcpy(to + i, &b, 8);
  }
  for (; i < n; ++i) to[i] = static_cast<uint8_t>((to[i] & ~pattern[i % 24]) | (from[i] & pattern[i % 24]));
}

// The routing cells of a bus or mix to the 84 strips (3 bytes each: send, flags, pan) are
// one run per object.
void CopyObjectRow(const Pair& r, int src, int dst, const CopyOptions& o) {
  const uint8_t flags = (o[kRouting] ? 0x80 : 0) | (o[kSends] ? 0x40 : 0) | (o[kPan] ? 0x20 : 0);
  if (flags == 0) return;
  const uint8_t cell[3] = {static_cast<uint8_t>(o[kSends] ? 0xFF : 0), flags, static_cast<uint8_t>(o[kPan] ? 0xFF : 0)};
  MergeCells(r, src, dst, 3 * kStripCount, cell);
}

// A strip's row of the strip matrix (2 bytes a cell: send, then the on bit and the pan)
// is one run too.
void CopyStripRow(const Pair& r, int src, int dst, uint8_t send, uint8_t flags) {
  const uint8_t cell[2] = {send, flags};
  MergeCells(r, src, dst, 2 * kStripCount, cell);
}

// The processing parts of a process block (33 bytes).
void CopyBlock(const Pair& r, int src, int dst, const CopyOptions& o) {
  if (o[kDelay]) {
    r.Bits(src + kPbFlags, dst + kPbFlags, 0x08);
    r.Bytes(src + kPbDelay, dst + kPbDelay, 4);
  }
  if (o[kPhase]) r.Bits(src + kPbFlags, dst + kPbFlags, 0x01);
  if (o[kGate]) r.Bytes(src + kPbGate, dst + kPbGate, 6);
  if (o[kCompressor]) r.Bytes(src + kPbCompressor, dst + kPbCompressor, 6);
  if (o[kEq]) r.Bytes(src + kPbEq4, dst + kPbEq4, 13);
  if (o[kLowCut]) {
    r.Bits(src + kPbFlags, dst + kPbFlags, 0x10);
    r.Bytes(src + kPbLowCut, dst + kPbLowCut, 1);
  }
}

bool AnyOf(const CopyOptions& o, std::initializer_list<int> flags) {
  return std::any_of(flags.begin(), flags.end(), [&](int f) { return o[f]; });
}

// Which mix each processing channel of a page carries, with the channels of each mix as a
// set, read from the page's bytes once.
class ChannelMixes {
 public:
  using Set = std::array<uint64_t, (kProcChannelCount + 63) / 64>;

  explicit ChannelMixes(const uint8_t* bytes) {
    mix_of_.fill(-1);
    Read(bytes, 0, kProcChannelCount);
  }
  // Reads channels lo..hi-1 again.
  void Read(const uint8_t* bytes, int lo, int hi) {
    for (int ch = lo; ch < hi; ++ch) Put(ch, MixOf(bytes, ch));
  }
  // Channel ch now carries mix (any other value: none); true when that changed.
  bool Put(int ch, int mix) {
    if (mix == mix_of_[ch]) return false;
    if (InRange(mix_of_[ch], kMixCount)) channels_[mix_of_[ch]][ch / 64] &= ~(uint64_t{1} << (ch % 64));
    mix_of_[ch] = static_cast<int16_t>(mix);
    if (InRange(mix, kMixCount)) channels_[mix][ch / 64] |= uint64_t{1} << (ch % 64);
    return true;
  }
  bool Carries(int ch, int m) const { return mix_of_[ch] == m; }
  const Set& ChannelsOf(int m) const { return channels_[m]; }

 private:
  std::array<int16_t, kProcChannelCount> mix_of_;
  Set channels_[kMixCount] = {};
};

// Calls fn for every channel lo..hi-1 in a or b, in ascending order. fn may change the sets
// for its own channel only.
template <class Fn>
void EachChannel(const ChannelMixes::Set& a, const ChannelMixes::Set& b, int lo, int hi, Fn fn) {
  for (int w = lo / 64; w * 64 < hi; ++w) {
    uint64_t bits = a[w] | b[w];
    while (bits != 0) {
      const int ch = w * 64 + std::countr_zero(bits);
      bits &= bits - 1;
      if (ch >= lo && ch < hi) fn(ch);
    }
  }
}

// What the copies from one page need to know of it besides its bytes, asked of the model
// when first needed. The copies change none of it, so one reading serves a whole recall.
class Source {
 public:
  explicit Source(int page) : page_(page), bytes_(Rec(page)) {}
  int page() const { return page_; }
  const uint8_t* bytes() const { return bytes_; }

  int Class(int strip) { return strips_read_ ? class_[strip] : Topology_Query(page_, strip, stripq::kClass); }
  int Kind(int strip) { return strips_read_ ? query_kind_[strip] : Topology_Query(page_, strip, stripq::kKind); }

  // The strips, buses and mixes whose column cells a non-input strip's copy carries: a lower
  // class than the copied strip and another kind.
  struct Column {
    bool strip[kStripCount] = {};
    bool bus[kUsableBuses] = {};
    bool mix[kMixCount] = {};
  };
  Column ColumnOf(int cls, int kind) {
    ReadStrips();
    Column c;
    for (int i = 0; i < kStripCount; ++i) c.strip[i] = class_[i] < cls && stored_kind_[i] != kind;
    const auto lower = [&](int owner) { return InRange(owner, kStripCount) && c.strip[owner]; };
    for (int b = 0; b < kUsableBuses; ++b) c.bus[b] = lower(bus_owner_[b]);
    for (int m = 0; m < kMixCount; ++m) c.mix[m] = lower(mix_owner_[m]);
    return c;
  }

  // Topology_FindObject(page, strip, 255), asked only of a strip that owns an object
  // without a side strip.
  int OwnObject(int strip) {
    ReadStrips();
    return may_own_[strip] ? Topology_FindObject(page_, strip, kNone) : kNone;
  }

  // The mixes of the page's channels, read when first asked.
  const ChannelMixes& Mixes() {
    if (!mixes_) mixes_.emplace(bytes_);
    return *mixes_;
  }

 private:
  void ReadStrips() {
    if (strips_read_) return;
    std::fill(std::begin(may_own_), std::end(may_own_), false);
    for (int i = 0; i < kStripCount; ++i) {
      class_[i] = Topology_Query(page_, i, stripq::kClass);
      query_kind_[i] = Topology_Query(page_, i, stripq::kKind);
      stored_kind_[i] = PageObj_Get(page_, objgroup::kStrips, i, objfield::kStripKind);
    }
    const auto read = [&](PageSection section, int count, int* owners) {
      for (int n = 0; n < count; ++n) {
        owners[n] = Page_Get(page_, section, n, PageField::Owner);
        if (InRange(owners[n], kStripCount) && Page_Get(page_, section, n, PageField::SubIndex) == kNone)
          may_own_[owners[n]] = true;
      }
    };
    read(PageSection::Buses, kUsableBuses, bus_owner_);
    read(PageSection::Mixes, kMixCount, mix_owner_);
    strips_read_ = true;
  }

  int page_;
  const uint8_t* bytes_;
  // Filled when first read: a recall with nothing isolated reads none of it.
  bool strips_read_ = false;
  int class_[kStripCount];
  int query_kind_[kStripCount];
  int stored_kind_[kStripCount];
  int bus_owner_[kUsableBuses];
  int mix_owner_[kMixCount];
  bool may_own_[kStripCount];
  std::optional<ChannelMixes> mixes_;
};

// The mixes of the channels of a recall's destination page, read once and kept in step
// with the copies' writes to the channels' patches.
class Target {
 public:
  explicit Target(const uint8_t* bytes) : bytes_(bytes) {}

  // Current as of now; writes reported through Written keep it so.
  const ChannelMixes& Mixes() {
    if (!mixes_) {
      mixes_.emplace(bytes_);
    } else if (outs_stale_) {
      mixes_->Read(bytes_, kFirstCore, kProcChannelCount);
    }
    outs_stale_ = false;
    return *mixes_;
  }

  // After a write to channel ch's patch or patch kind. A dio output channel (80..143) that
  // changes its mix changes the direct outs patched to it: those are read again by the
  // next Mixes.
  void Written(int ch) {
    if (mixes_ && mixes_->Put(ch, MixOf(bytes_, ch)) && ch >= 80 && ch < kFirstCore) outs_stale_ = true;
  }

 private:
  const uint8_t* bytes_;
  std::optional<ChannelMixes> mixes_;
  bool outs_stale_ = false;
};

void CopyIo(const Pair& r, int c1, int c2, const CopyOptions& o) {
  const int s = IoChannelOffset(c1);
  const int d = IoChannelOffset(c2);
  if (o[kPhantom]) r.Bits(s + kIoFlags, d + kIoFlags, 0x01);
  if (o[kLink]) r.Bytes(s + kIoLink, d + kIoLink, 1);
  if (o[kGain]) r.Bytes(s + kIoGain, d + kIoGain, 1);
  if (o[kNames]) {
    r.Name(s + kIoShortName, d + kIoShortName, 4);
    r.Name(s + kIoLongName, d + kIoLongName, 16);
  }
}

void CopyProc(const Pair& r, int c1, int c2, const CopyOptions& o) {
  const int s = ProcChannelOffset(c1);
  const int d = ProcChannelOffset(c2);
  if (o[kLink]) r.Bytes(s + kPcLink, d + kPcLink, 1);
  if (o[kGain]) r.Bytes(s + kPcGain, d + kPcGain, 1);
  if (o[kNames]) {
    r.Name(s + kPcShortName, d + kPcShortName, 4);
    r.Name(s + kPcLongName, d + kPcLongName, 16);
  }
  if (o[kDelay]) {
    r.Bits(s + kPcFlags, d + kPcFlags, 0x04);
    r.Bytes(s + kPcDelay, d + kPcDelay, 4);
  }
  if (o[kPhase]) r.Bits(s + kPcFlags, d + kPcFlags, 0x02);
  if (o[kGate]) r.Bytes(s + kPcGate, d + kPcGate, 6);
  if (o[kCompressor]) r.Bytes(s + kPcCompressor, d + kPcCompressor, 6);
  if (o[kEq]) r.Bytes(s + kPcEq + kEqOn, d + kPcEq + kEqOn, kEqGraphic1);
  if (o[kGraphicEq]) r.Bytes(s + kPcEq + kEqGraphic1, d + kPcEq + kEqGraphic1, 90 - kEqGraphic1);
}

// The parts of a processing channel any option copies.
bool CopiesProcessing(const CopyOptions& o) {
  return AnyOf(o, {kLink, kGain, kNames, kDelay, kPhase, kGate, kCompressor, kEq, kGraphicEq});
}

}  // namespace

void CopyOptions_Fill(CopyOptions* options, int value) {
  std::fill(options->flags.begin(), options->flags.begin() + 19, static_cast<uint8_t>(value));
}

void Page_CopyIoChannel(int from, int to, int c1, int c2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(c1, kIoChannelCount) || !InRange(c2, kIoChannelCount)) return;
  CopyIo({Rec(from), Rec(to)}, c1, c2, o);
}

void Page_CopyProcChannel(int from, int to, int c1, int c2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(c1, kProcChannelCount) || !InRange(c2, kProcChannelCount)) return;
  CopyProc({Rec(from), Rec(to)}, c1, c2, o);
}

void Page_CopyBusSet(int from, int to, int b1, int b2, const CopyOptions& o, int with_processing) {
  if (!Pages(from, to) || !InRange(b1, kUsableBuses) || !InRange(b2, kUsableBuses)) return;
  const Pair r{Rec(from), Rec(to)};
  const int s = BusOffset(b1);
  const int d = BusOffset(b2);
  if (AnyOf(o, {kLevel, kMute, kRouting, kSends})) r.to[d + 9] = 1;
  if (o[kLevel]) r.Bytes(s + kBuLevel, d + kBuLevel, 2);
  if (o[kMute]) r.Bits(s + kBuFlags, d + kBuFlags, 0x01);
  if (o[kLink] && Page_Get(from, PageSection::Buses, b1, PageField::Owner) ==
                      Page_Get(to, PageSection::Buses, b2, PageField::Owner))
    r.Bytes(s + kBuLink, d + kBuLink, 1);
  CopyObjectRow(r, BusCellOffset(b1, 0), BusCellOffset(b2, 0), o);

  const int o1 = r.from[s + kBuProcObject];
  const int o2 = r.to[d + kBuProcObject];
  if (o1 >= kUsableBuses || o2 >= kUsableBuses) return;
  const int c1 = ResolvedChannel(from, r.from, o1);
  const int src_object = ProcObjectOffset(o1);
  const int dst_object = ProcObjectOffset(o2);
  if (o[kPatches]) {
    const int patch = PatchOf(r.from, src_object + kPoPatch);
    r.Bytes(src_object + kPoPatch, dst_object + kPoPatch, 2);
    Pair{r.from, Rec(PageBuf_Live())}.Bytes(src_object + kPoPatch, dst_object + kPoPatch, 2);
    if (InRange(patch, kIoChannelCount))
      r.Bytes(IoChannelOffset(patch) + kIoPatch, IoChannelOffset(patch) + kIoPatch, 2);
    if (c1 != patch) {
      // The core inputs patched to the dio input follow the source.
      for (int ch = kFirstCore; ch < kIoChannelCount; ++ch) {
        const int io = IoChannelOffset(ch);
        const auto patched = [&](const uint8_t* p) {
          return p[io + kIoPatchKind] == 6 && PatchOf(p, io + kIoPatch) == patch - 80;
        };
        if (patched(r.from)) {
          r.Bytes(io + kIoPatch, io + kIoPatch, 2);
          r.to[io + kIoPatchKind] = 6;
        } else if (patched(r.to)) {
          SetPatch(r.to, io + kIoPatch, 400);
          r.to[io + kIoPatchKind] = kNone;
        }
      }
    }
  }
  const int c2 = ResolvedChannel(to, r.to, o2);
  if (c1 == c2 || with_processing != 0) {
    Page_CopyIoChannel(from, to, c1, c2, o);
    CopyBlock(r, src_object + kPoBlock, dst_object + kPoBlock, o);
  }
  if (o[kInsert]) {
    const uint8_t* block = r.from + src_object + kPoBlock;
    Insert_Assign(to, objgroup::kProcObjects, o2, block[0], block[1], 0);
    r.Bits(src_object + kPoBlock + kPbFlags, dst_object + kPoBlock + kPbFlags, 0x02);
  }
  if (o[kTestSignal]) r.Bits(src_object + kPoBlock + kPbFlags, dst_object + kPoBlock + kPbFlags, 0x04);
}

int Page_DirectOutSource(int p, int channel) {
  const uint8_t* r = Rec(p);
  if (r == nullptr || !InRange(channel, kProcChannelCount)) return kNone;
  return DirectOut(r, channel);
}

namespace {

// source and target, when given, answer which channels carry which mix on the two pages;
// without them the records are read as the copy goes, for a copy that may change its own
// source (onto the same page or the live buffer, onto another mix).
void CopyMixSet(int from, int to, int m1, int m2, const CopyOptions& o, int single, Source* source, Target* target) {
  const int live = PageBuf_Live();
  const Pair r{Rec(from), Rec(to)};
  uint8_t* const live_bytes = Rec(live);
  const int s = MixOffset(m1);
  const int d = MixOffset(m2);
  if (AnyOf(o, {kLevel, kMute, kRouting, kSends})) r.to[d + 9] = 1;
  if (o[kLevel]) r.Bytes(s + kMxLevel, d + kMxLevel, 2);
  if (o[kMute]) r.Bits(s + kMxFlags, d + kMxFlags, 0x01);
  if (o[kLink] && live_bytes[s + kMxOwner] == live_bytes[d + kMxOwner]) r.Bytes(s + kMxLink, d + kMxLink, 1);
  CopyObjectRow(r, MixCellOffset(m1, 0), MixCellOffset(m2, 0), o);

  const bool processing = AnyOf(o, {kPhase, kGate, kCompressor, kEq, kLowCut});
  for (PageSection section : {PageSection::MixProcA, PageSection::MixProcB}) {
    const int src = MixProcOffset(section, m1);
    const int dst = MixProcOffset(section, m2);
    CopyBlock(r, src + kMpBlock, dst + kMpBlock, o);
    const int src_flags = src + kMpBlock + kPbFlags;
    const int dst_flags = dst + kMpBlock + kPbFlags;
    if (processing && Page_Get(from, section, m1, PageField::InternalProcess) < 16 &&
        (single == 0 || Page_Get(to, section, m2, PageField::InternalProcess) < 16))
      r.Bits(src_flags, dst_flags, 0x02);
    if (o[kInsert]) {
      const uint8_t* sb = r.from + src + kMpBlock;
      const uint8_t* db = r.to + dst + kMpBlock;
      if (sb[0] != kNone || db[0] != kNone) {
        const int group = section == PageSection::MixProcA ? objgroup::kMixProcA : objgroup::kMixProcB;
        const int table = sb[0];
        const int entry = sb[1];
        Insert_Assign(to, group, m2, table, entry, 0);
        if (entry < ShowCfg_Get(ShowCfgKey::Capacity, table)) r.Bits(src_flags, dst_flags, 0x02);
      }
    }
  }

  // A recall has both pages' channel mixes at hand and visits only the channels either mix
  // feeds; a lone copy reads the records as it goes.
  const ChannelMixes* const source_mixes = source != nullptr ? &source->Mixes() : nullptr;
  const ChannelMixes* target_mixes = nullptr;
  const auto source_carries = [&](int ch) {
    return source_mixes != nullptr ? source_mixes->Carries(ch, m1) : MixOf(r.from, ch) == m1;
  };
  const auto target_carries = [&](int ch) {
    return target_mixes != nullptr ? target_mixes->Carries(ch, m2) : MixOf(r.to, ch) == m2;
  };
  const auto written = [&](int ch) {
    if (target != nullptr) target->Written(ch);
  };
  // fn writes only its own channel, and nothing another fn of the same pass reads.
  const auto each_fed = [&](int lo, int hi, auto fn) {
    if (source_mixes == nullptr || target_mixes == nullptr) {
      for (int ch = lo; ch < hi; ++ch) fn(ch);
      return;
    }
    EachChannel(source_mixes->ChannelsOf(m1), target_mixes->ChannelsOf(m2), lo, hi, fn);
  };
  if (o[kPatches]) {
    if (target != nullptr) target_mixes = &target->Mixes();
    each_fed(0, kFirstCore, [&](int ch) {
      const int pc = ProcChannelOffset(ch);
      if (source_carries(ch)) {
        const int flag = LoadU16(r.from + pc + kPcPatch) & 0x8000;
        for (uint8_t* p : {r.to, live_bytes}) {
          StoreU16(p + pc + kPcPatch, static_cast<uint16_t>(flag | m2));
          p[pc + kPcPatchKind] = 14;
        }
        r.Bits(pc + kPcFlags, pc + kPcFlags, 0x01);
        r.Bytes(pc + kPcEngine, pc + kPcEngine, 1);
        written(ch);
      } else if (target_carries(ch)) {
        // The live buffer keeps its patch when it is the source of the copy.
        const auto clear = [&](uint8_t* p) {
          p[pc + kPcPatchKind] = kNone;
          SetPatch(p, pc + kPcPatch, kNone);
        };
        clear(r.to);
        if (from != live) clear(live_bytes);
        r.to[pc + kPcEngine] = kNone;
        written(ch);
      }
    });
    // The direct outs as the copies above left the dio outputs.
    if (target != nullptr) target_mixes = &target->Mixes();
    each_fed(kFirstCore, kProcChannelCount, [&](int ch) {
      const int pc = ProcChannelOffset(ch);
      if (source_carries(ch)) {
        r.Bytes(pc + kPcPatch, pc + kPcPatch, 3);
        r.Bits(pc + kPcFlags, pc + kPcFlags, 0x01);
        r.Bytes(pc + kPcEngine, pc + kPcEngine, 1);
        written(ch);
      } else if (target_carries(ch)) {
        r.to[pc + kPcPatchKind] = kNone;
        SetPatch(r.to, pc + kPcPatch, 400);
        r.to[pc + kPcEngine] = kNone;
        written(ch);
      }
    });
  }

  if (single != 0) {
    Page_CopyProcChannel(from, to, Topology_MixChannel(from, m1), Topology_MixChannel(to, m2), o);
    return;
  }
  if (!CopiesProcessing(o)) return;
  if (target != nullptr) target_mixes = &target->Mixes();
  each_fed(0, kProcChannelCount, [&](int ch) {
    if (source_carries(ch) && target_carries(ch)) CopyProc(r, ch, ch, o);
  });
}

void CopyStripSet(Source& source, int to, int s1, int s2, const CopyOptions& o) {
  const int from = source.page();
  const Pair r{source.bytes(), Rec(to)};
  const int s = StripOffset(s1);
  const int d = StripOffset(s2);
  if (o[kLevel]) r.Bytes(s + kStLevel, d + kStLevel, 2);
  if (o[kMute]) r.Bits(s + kStMute, d + kStMute, 0x01);
  if (o[kLink]) r.Bytes(s + kStLink, d + kStLink, 1);
  if (o[kNames]) r.Name(s + kStShortName, d + kStShortName, 4);
  if (!AnyOf(o, {kRouting, kPan, kSends})) return;

  // Each option copies bits of its own, so the three row copies make one run.
  CopyStripRow(r, StripCellOffset(s1, 0), StripCellOffset(s2, 0), o[kSends] ? 0xFF : 0,
               (o[kRouting] ? 0x80 : 0) | (o[kPan] ? 0x7F : 0));
  const int cls = source.Class(s1);
  const int kind = source.Kind(s1);
  const bool columns = cls != 0;
  std::optional<Source::Column> column;
  // Applies a cell copy to the column cells and the bus and mix cells of the column.
  const auto column_cells = [&](auto strip_cell, auto object_cell) {
    if (!column) column = source.ColumnOf(cls, kind);
    for (int i = 0; i < kStripCount; ++i)
      if (column->strip[i]) strip_cell(StripCellOffset(i, s1), StripCellOffset(i, s2));
    for (int b = 0; b < kUsableBuses; ++b)
      if (column->bus[b]) object_cell(BusCellOffset(b, s1), BusCellOffset(b, s2));
    for (int m = 0; m < kMixCount; ++m)
      if (column->mix[m]) object_cell(MixCellOffset(m, s1), MixCellOffset(m, s2));
  };
  if (o[kRouting] && columns)
    column_cells([&](int a, int b) { r.Bits(a + 1, b + 1, 0x80); }, [&](int a, int b) { r.Bits(a + 1, b + 1, 0x80); });
  if (o[kPan] && columns && Topology_Query(from, s1, stripq::kObjectsOwned) > 1)
    column_cells([&](int a, int b) { r.Bits(a + 1, b + 1, 0x7F); },
                 [&](int a, int b) {
                   r.Bytes(a + 2, b + 2, 1);
                   r.Bits(a + 1, b + 1, 0x20);
                 });
  if (o[kSends] && Topology_Query(from, s1, stripq::kSendsByLevel) == 1)
    column_cells([&](int a, int b) { r.Bytes(a, b, 1); },
                 [&](int a, int b) {
                   r.Bits(a + 1, b + 1, 0x40);
                   r.Bytes(a, b, 1);
                 });
}

}  // namespace

void Page_CopyMixSet(int from, int to, int m1, int m2, const CopyOptions& o, int single) {
  if (!Pages(from, to) || !InRange(m1, kMixCount) || !InRange(m2, kMixCount)) return;
  CopyMixSet(from, to, m1, m2, o, single, nullptr, nullptr);
}

void Page_CopyStripSet(int from, int to, int s1, int s2, const CopyOptions& o) {
  if (!Pages(from, to) || !InRange(s1, kStripCount) || !InRange(s2, kStripCount)) return;
  Source source(from);
  CopyStripSet(source, to, s1, s2, o);
}

void Page_CopyIsolated(int from, int to, const IsolationMasks& masks) {
  if (!Pages(from, to)) return;
  Source source(from);
  Target target(Rec(to));
  const auto empty = [](const CopyOptions& o) {
    return std::all_of(o.flags.begin(), o.flags.end(), [](uint8_t f) { return f == 0; });
  };
  for (int strip = 0; strip < kStripCount; ++strip) {
    const CopyOptions& o = masks.strips[strip];
    if (empty(o)) continue;
    CopyStripSet(source, to, strip, strip, o);
    const int object = source.OwnObject(strip);
    if (object == kNone) continue;
    if (Topology_Query(from, strip, stripq::kInputType) != 0) {
      Page_CopyBusSet(from, to, object, object, o, 1);
    } else if (InRange(object, kMixCount)) {
      CopyMixSet(from, to, object, object, o, 0, &source, &target);
    }
  }
  for (int bus = 0; bus < kBusCount; ++bus)
    if (!empty(masks.buses[bus])) Page_CopyBusSet(from, to, bus, bus, masks.buses[bus], 1);
  for (int mix = 0; mix < kMixCount; ++mix)
    if (!empty(masks.mixes[mix])) CopyMixSet(from, to, mix, mix, masks.mixes[mix], 0, &source, &target);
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
