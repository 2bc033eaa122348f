/*
 * Maps channel numbers to page groups and back, answers questions about a strip from its kind, and
 * keeps the links between strips, buses, mixes, inserts and output channels consistent. Ownership
 * is stored twice, as the Owner field of a bus or mix and as the BackLink of a strip; the Owner
 * field decides, and a back-link that disagrees with it counts as nothing. A follower strip finds
 * its object through the strip it follows. 255 stands for no object, kind or group, and 400 for no
 * channel.
 */
#include "deskora/model/topology.h"

#include <algorithm>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"

namespace {
// The channel table: rows of channel numbers with their input and output group.
struct ChannelRow {
  int first;
  int capacity;
  int input_group;
  int output_group;
};
constexpr ChannelRow kRows[] = {
    {0, 64, 4, 0},     {64, 16, 5, 1},    {80, 64, 6, 2},    {144, 64, 56, 58},
    {208, 64, 57, 59}, {272, 64, 60, 62}, {336, 64, 61, 63},
};
}  // namespace

// Side 3 marks an input group and side 4 an output group. The index is added unchecked, so it has
// to lie within the group: group 58, index 5 gives side 4, channel 144 + 5 = 149.
ChannelRef Topology_ProcChannel(int group, int index) {
  for (const ChannelRow& row : kRows) {
    if (group == row.input_group) return {3, row.first + index};
    if (group == row.output_group) return {4, row.first + index};
  }
  return {};
}

GroupIndex Topology_MapOutput(int side, int channel) {
  const bool input = side == 3;
  if (channel < 0) return {};
  if (channel >= 64 && channel < 80) return {input ? 5 : 1, channel - 64};
  int row = 0;
  int index = channel;
  // Channels 64..79 break the run of blocks of 64, so those 16 are taken out before dividing: 149
  // becomes 133, row 2, index 5, which is output group 58. Channel 400 and up lands in row 6 or
  // later and gets group 255.
  if (channel >= 80) {
    row = (channel - 16) / 64;
    index = (channel - 16) % 64;
  }
  static constexpr int kInputGroups[6] = {4, 6, 56, 57, 60, 61};
  static constexpr int kOutputGroups[6] = {0, 2, 58, 59, 62, 63};
  if (row >= 6) return {255, index};
  return {input ? kInputGroups[row] : kOutputGroups[row], index};
}

// ---- Strip kinds and the objects strips own ----

using namespace dk;
using namespace stripkind;

namespace {

constexpr int kNoChannel = 400;
constexpr int kBuses = 104;  // usable buses; record 104 is not an object
constexpr int kMixes = 50;
constexpr int kStrips = 84;

int Kind(int page, int strip) { return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind); }

int Owner(int page, PageSection section, int object) { return Page_Get(page, section, object, PageField::Owner); }

// The follower kinds are not among these, so Topology_FindObject finds nothing when a follower is
// passed as owner; the followed strip has to be passed instead.
bool IsMixKind(int kind) {
  return kind == kMaster || kind == kAux || kind == kGroup || kind == kMatrix || kind == kMonitor;
}

int Followed(StateKey key) { return State_Get(key); }

// Answers of one kind's column of the query table that do not depend on the page.
struct KindRow {
  int kind;
  // Section numbers are 1 for buses, 2 for mixes and 255 for neither. A level_section of 0 means
  // the level is kept in the strip itself; the followers' 1 or 2 points at the object they act on.
  int cls, follower_kind, section, capacity, level_section, sends, acts_on_mix, follower, own_level,
      input_follower, mix_follower, input_type;
};
constexpr KindRow kKindRows[] = {
    // kind             cls fk   sec  cap  ls snd mix fol own inf mxf inp
    {kInput,            0,  1,   1,   104, 0, 0,  0,  0,  1,  0,  0,  1},
    {kInputFollower,    0,  1,   1,   104, 1, 0,  0,  1,  0,  1,  0,  1},
    {kMaster,           2,  7,   2,   50,  0, 0,  1,  0,  1,  0,  0,  0},
    {kAux,              1,  6,   2,   50,  0, 1,  1,  0,  1,  0,  0,  0},
    {kGroup,            1,  6,   2,   50,  0, 0,  1,  0,  1,  0,  0,  0},
    {kMatrix,           3,  255, 2,   50,  0, 1,  1,  0,  1,  0,  0,  0},
    {kAuxGroupFollower, 1,  6,   2,   50,  2, 0,  1,  1,  0,  0,  1,  0},
    {kMasterFollower,   2,  7,   2,   50,  2, 0,  1,  1,  0,  0,  1,  0},
    {kSpeed,            0,  255, 255, 0,   0, 0,  0,  0,  1,  0,  0,  0},
    {kMonitor,          5,  10,  2,   50,  0, 0,  1,  0,  1,  0,  0,  0},
    {kMonitorFollower,  5,  10,  2,   50,  2, 0,  1,  1,  0,  0,  1,  0},
    {kVca,              4,  255, 255, 0,   0, 0,  0,  0,  1,  0,  0,  0},
};

const KindRow* RowOf(int kind) {
  for (const KindRow& r : kKindRows)
    if (r.kind == kind) return &r;
  return nullptr;
}

// The strip a follower acts for (console-state keys 30..33), else the strip itself.
int Controlled(int kind, int strip) {
  switch (kind) {
    case kInputFollower: return Followed(StateKey::LastInputStrip);
    case kAuxGroupFollower: return Followed(StateKey::LastAuxGroupStrip);
    case kMasterFollower: return Followed(StateKey::LastMasterStrip);
    case kMonitorFollower: return Followed(StateKey::LastMonitorStrip);
    default: return strip;
  }
}

int QueryKind(int page, int s, int kind, int q) {
  const KindRow* row = RowOf(kind);
  if (row == nullptr) return kNone;
  const bool follower = row->follower != 0;
  switch (q) {
    case stripq::kKind: return kind;
    case stripq::kControlled: return Controlled(kind, s);
    case stripq::kClass: return row->cls;
    case stripq::kObject:
      if (row->section == kNone) return kNone;
      // A follower's object belongs to the strip it follows and carries the follower's number as
      // its side; a strip's own object has side 255.
      return follower ? Topology_FindObject(page, Controlled(kind, s), s) : Topology_FindObject(page, s, kNone);
    case stripq::kFollowerKind: return row->follower_kind;
    case stripq::kSection: return row->section;
    case stripq::kCapacity: return row->capacity;
    case stripq::kLevelSection: return row->level_section;
    case stripq::kLevelElement: return follower ? Topology_FindObject(page, Controlled(kind, s), s) : s;
    case stripq::kSendsByLevel:
      // The table cannot answer for this follower: the strip it follows may be an aux, which sends
      // by level, or a group, which does not.
      if (kind == kAuxGroupFollower) return Kind(page, Followed(StateKey::LastAuxGroupStrip)) == kAux ? 1 : 0;
      return row->sends;
    case stripq::kActsOnMix: return row->acts_on_mix;
    case stripq::kFollower: return row->follower;
    case stripq::kOwnLevel: return row->own_level;
    case stripq::kInputFollower: return row->input_follower;
    case stripq::kMixFollower: return row->mix_follower;
    case stripq::kInputType: return row->input_type;
    case stripq::kObjectsOwned:
      if (kind == kVca) return kNone;
      if (kind == kSpeed) return 0;
      if (follower || kind == kMatrix) return 1;
      return kind == kInput ? Topology_CountObjectUsers(page, s, 1, kBuses)
                            : Topology_CountObjectUsers(page, s, 2, kMixes);
    default: return kNone;
  }
}

}  // namespace

int Topology_Query(int page, int strip, int question) {
  return QueryKind(page, strip, Kind(page, strip), question);
}

// Takes the first bus (input strips) or mix (mix strips) whose owner and SubIndex both match. The
// side lets one owner have several objects, one for each follower strip number and one under 255.
int Topology_FindObject(int page, int owner, int side) {
  const int kind = Kind(page, owner);
  PageSection section;
  int count;
  if (kind == kInput) {
    section = PageSection::Buses;
    count = kBuses;
  } else if (IsMixKind(kind)) {
    section = PageSection::Mixes;
    count = kMixes;
  } else {
    return kNone;
  }
  for (int i = 0; i < count; ++i)
    if (Owner(page, section, i) == owner && Page_Get(page, section, i, PageField::SubIndex) == side) return i;
  return kNone;
}

namespace {

// Buses or mixes by section number; count 0 for any other section.
int ObjectCount(int section) { return section == 1 ? kBuses : section == 2 ? kMixes : 0; }

bool Owns(int page, int section, int object, int strip) {
  return InRange(object, ObjectCount(section)) && Owner(page, static_cast<PageSection>(section), object) == strip;
}

}  // namespace

int Topology_StripObject(int page, int strip) {
  const int kind = Kind(page, strip);
  if (QueryKind(page, strip, kind, stripq::kFollower) == 1)
    return Topology_FindObject(page, Controlled(kind, strip), strip);
  // The stored link may be stale after the object was freed or changed hands, so it counts only
  // while the object still names this strip as its owner.
  const int o = Page_Get(page, PageSection::Strips, strip, PageField::BackLink);
  return Owns(page, QueryKind(page, strip, kind, stripq::kSection), o, strip) ? o : kNone;
}

// ---- Patch maps ----

namespace {

struct MapEntry {
  uint8_t group = kNone;
  uint8_t channel = kNone;
  uint8_t flag = kNone;
};
MapEntry g_map_a[64];
MapEntry g_map_b[64];

constexpr int kCoreInputs[4] = {56, 57, 60, 61};
constexpr int kCoreOutputs[4] = {58, 59, 62, 63};

int MapField(const MapEntry* map, int index, int field) {
  if (!InRange(index, 64)) return kNone;
  return field == 9 ? map[index].group : map[index].channel;
}

bool IsCoreOutputGroup(int group) {
  return std::find(std::begin(kCoreOutputs), std::end(kCoreOutputs), group) != std::end(kCoreOutputs);
}

}  // namespace

// Turns the patches of the selected page around, so that a patch number 0..63 leads to the core
// channel using it: map A for inputs, map B for outputs. Both are cleared first because group 255
// is what marks a slot as free.
void Topology_RebuildPatchMaps() {
  using namespace objfield;
  std::fill(std::begin(g_map_a), std::end(g_map_a), MapEntry{});
  std::fill(std::begin(g_map_b), std::end(g_map_b), MapEntry{});
  const int page = Sel_GetPage();
  for (int pair = 0; pair < 4; ++pair) {
    const int in = kCoreInputs[pair];
    const int out = kCoreOutputs[pair];
    for (int c = 0; c < 64; ++c) {
      if (PageObj_Get(page, in, c, kPatchKind) == 6) {
        const int p = PageObj_Get(page, in, c, kPatch);
        if (InRange(p, 64)) {
          MapEntry& a = g_map_a[p];
          const int flag = PageObj_Get(page, in, c, kPatchFlag);
          const auto take = [&] { a = {static_cast<uint8_t>(in), static_cast<uint8_t>(c), static_cast<uint8_t>(flag)}; };
          // When inputs share a patch number, an entry with a flag other than 0 stays, while one
          // with flag 0 gives way to a flagged input or a higher channel. With both flags 0, group
          // 56 index 10 (channel 154) is replaced by group 60 index 2 (channel 274).
          if (a.group == kNone)
            take();
          else if (a.flag == 0 && (flag == 1 || Topology_ProcChannel(in, c).channel >
                                                    Topology_ProcChannel(a.group, a.channel).channel))
            take();
        }
      }
      if (PageObj_Get(page, out, c, kPatchKind) == 6) {
        const int p = PageObj_Get(page, out, c, kPatch);
        if (InRange(p, 64) && g_map_b[p].group == kNone)
          g_map_b[p] = {static_cast<uint8_t>(out), static_cast<uint8_t>(c), kNone};
      }
    }
  }
}

int Topology_GetPatchMapA(int, int index, int field) { return MapField(g_map_a, index, field); }
int Topology_GetPatchMapB(int, int index, int field) { return MapField(g_map_b, index, field); }

// ---- Insert claims ----

namespace {

void ReleaseInsert(int page, int group, int index) {
  using namespace objfield;
  PageObj_Set(page, group, index, kInsertEntry, 255);
  PageObj_Set(page, group, index, kInsertTable, 255);
  PageObj_Set(page, group, index, kInsertOn, 0);
}

struct Claim {
  bool taken = false;
  int group = kNone;
  int index = kNone;
};

}  // namespace

// Settles who uses each entry of insert table g and writes the result to page group g. The first
// object to claim an entry keeps it; a later one, or one on an unpatched entry, has its insert
// released. Processing objects are visited before mixes, so they win a clash.
void Topology_CheckInputPatch(int g) {
  using namespace objfield;
  if (g < 0 || g > 2) return;
  const PageTrackingSuspended untracked;
  const int page = Sel_GetPage();
  const ShowCfgKey table = static_cast<ShowCfgKey>(g);
  // The claims array has 64 slots, so a larger configured capacity is cut to that.
  const int capacity = std::min(ShowCfg_Get(ShowCfgKey::Capacity, g), 64);
  Claim claims[64];
  const auto unpatched = [&](int e) { return ShowCfg_Get(table, e, 18) == kNone; };
  const auto visit = [&](int group, int index, auto claim_of) {
    if (PageObj_Get(page, group, index, kInsertTable) != g) return;
    const int e = PageObj_Get(page, group, index, kInsertEntry);
    if (!InRange(e, capacity)) return;
    if (claims[e].taken || unpatched(e)) {
      ReleaseInsert(page, group, index);
      return;
    }
    claims[e] = claim_of();
  };
  for (int i = 0; i < std::min(SysCfg_Get(18), page::kProcObjectCount); ++i) {
    visit(objgroup::kProcObjects, i, [&] {
      // The I/O channel that feeds the object; an object with no input patch keeps the
      // entry but names no channel.
      const int v = PageObj_Get(page, objgroup::kProcObjects, i, kPatch);
      if (InRange(v, 64)) return Claim{true, 4, v};
      if (v >= 64 && v < 80) return Claim{true, 5, v - 64};
      if (v >= 80 && v < 144) return Claim{true, 6, v - 80};
      return Claim{true, kNone, kNone};
    });
  }
  for (int group : {objgroup::kMixProcA, objgroup::kMixProcB})
    for (int i = 0; i < kMixes; ++i) visit(group, i, [&] { return Claim{true, group, i}; });
  for (int e = 0; e < capacity; ++e) {
    if (unpatched(e)) continue;
    // A patched entry that nobody claimed gets 255 in both fields, which wipes an earlier user.
    PageObj_Set(page, g, e, kPatchKind, claims[e].group);
    PageObj_Set(page, g, e, kPatch, claims[e].index);
  }
}

void Topology_CheckInputPatches() {
  for (int g = 0; g < 3; ++g) Topology_CheckInputPatch(g);
}

// ---- Back-links ----

void Topology_RepairBackLinks() {
  const PageTrackingSuspended untracked;
  const int page = Sel_GetPage();
  // Wrong links have to be emptied before the second pass, because adopt fills only links that are
  // 255. It runs upward, so a strip with several objects gets the first one met.
  for (int s = 0; s < kStrips; ++s) {
    const int kind = Kind(page, s);
    if (QueryKind(page, s, kind, stripq::kFollower) == 1) continue;
    const int o = Page_Get(page, PageSection::Strips, s, PageField::BackLink);
    if (o != kNone && !Owns(page, QueryKind(page, s, kind, stripq::kSection), o, s))
      Page_Set(page, PageSection::Strips, s, PageField::BackLink, 0, 0, kNone);
  }
  const auto adopt = [&](PageSection section, int object) {
    const int owner = Owner(page, section, object);
    if (InRange(owner, kStrips) && Page_Get(page, PageSection::Strips, owner, PageField::BackLink) == kNone)
      Page_Set(page, PageSection::Strips, owner, PageField::BackLink, 0, 0, object);
  };
  for (int b = 0; b < kBuses; ++b) adopt(PageSection::Buses, b);
  for (int m = 0; m < kMixes; ++m) adopt(PageSection::Mixes, m);
}

// Moves a strip's back-link on to its next object, in order of side rather than record number.
// From side 82 it tries 83, 0, 1 and so on up to 81, then gives up.
void Topology_RelinkStrip(int page, int s) {
  const int kind = Kind(page, s);
  const int capacity = QueryKind(page, s, kind, stripq::kCapacity);
  // Kinds that own nothing (capacity 0) or no kind at all (255) have nothing to step to.
  if (capacity == 0 || capacity == kNone) return;
  const PageSection section = static_cast<PageSection>(QueryKind(page, s, kind, stripq::kSection));
  int o = Page_Get(page, PageSection::Strips, s, PageField::BackLink);
  int d = Page_Get(page, section, o, PageField::SubIndex);
  if (!InRange(d, kStrips)) d = 0;
  const int start = d;
  int remembered = kNone;
  do {
    o = o == kNone ? 0 : o + 1;
    if (o >= capacity) o = 0;
    // The first owned record after the current one is remembered as a fallback. An object of side
    // 255 matches none of the sides 0..83, so it can be reached only this way.
    if (remembered == kNone && Owner(page, section, o) == s) remembered = o;
    d = d + 1 >= kStrips ? 0 : d + 1;
    if (d == start) break;
    const int found = Topology_FindObject(page, s, d);
    if (found != kNone) {
      Page_Set(page, PageSection::Strips, s, PageField::BackLink, 0, 0, found);
      return;
    }
  } while (true);
  if (remembered != kNone) Page_Set(page, PageSection::Strips, s, PageField::BackLink, 0, 0, remembered);
}

// ---- Resources and free objects ----

int Topology_CountBuses(int page) {
  int n = 0;
  for (int b = 0; b < kBuses; ++b) n += Owner(page, PageSection::Buses, b) != kNone;
  return n;
}

namespace {
const uint8_t* ResourceTable() { return State_Block().at(cs::kInsertResources); }
}  // namespace

int Topology_CountMixResources(int page, int set) {
  int n = 0;
  for (int m = 0; m < kMixes; ++m) n += Page_Get(page, PageSection::Mixes, m, PageField::Resource, set) != kNone;
  // Set 0 is shared with the insert resources in the state block, so their table counts too;
  // Topology_FirstFreeResource marks both as taken.
  if (set == 0)
    for (int i = 0; i < 64; ++i) n += ResourceTable()[i] != kNone;
  return n;
}

int Topology_FirstFreeResource(int page, int set) {
  const int count = set == 0 ? SysCfg_Get(16) : 64 - Hardware_Port().io_count();
  if (count <= 0) return kNone;
  std::vector<bool> taken(count, false);
  const auto mark = [&](int v) {
    if (InRange(v, count)) taken[v] = true;
  };
  for (int m = 0; m < kMixes; ++m) mark(Page_Get(page, PageSection::Mixes, m, PageField::Resource, set));
  if (set == 0)
    for (int i = 0; i < 64; ++i) mark(ResourceTable()[i]);
  // 255 means none free, so it is not handed out as a number even when count is larger.
  for (int v = 0; v < count && v < kNone; ++v)
    if (!taken[v]) return v;
  return kNone;
}

int Topology_MixOfProcChannel(int page, int channel) {
  // A channel carries a mix only with patch kind 14; its patch is then the mix number, and 50 or
  // more answers 255.
  if (Page_Get(page, PageSection::ProcChannels, channel, PageField::PatchKind) != 14) return kNone;
  const int m = std::min(Page_Get(page, PageSection::ProcChannels, channel, PageField::Patch), 255);
  return m < kMixes ? m : kNone;
}

int Topology_FreeBus(int page, int prefer) {
  int lowest = kNone;
  // Scanning downward gives two answers in one loop: the highest free flagged bus is returned at
  // once when prefer is set, and lowest ends as the lowest free unflagged one. With 5, 90 and 100
  // free and 90 flagged, prefer 1 answers 90 and prefer 0 answers 5.
  for (int b = kBuses - 1; b >= 0; --b) {
    if (Owner(page, PageSection::Buses, b) != kNone) continue;
    if (State_GetAt(StateKey::BusFlag, b, 0, 0) != 0) {
      if (prefer != 0) return b;
      continue;
    }
    lowest = b;
  }
  return lowest;
}

int Topology_FirstFreeObject(int page, int section) {
  const int count = ObjectCount(section);
  for (int i = 0; i < count; ++i)
    if (Owner(page, static_cast<PageSection>(section), i) == kNone) return i;
  return kNone;
}

int Topology_CountObjectUsers(int page, int strip, int section, int count) {
  if (section != 1 && section != 2) return 0;
  count = std::min(count, section == 1 ? page::kBusCount : kMixes);
  int n = 0;
  for (int i = 0; i < count; ++i) n += Owner(page, static_cast<PageSection>(section), i) == strip;
  return n;
}

// ---- Mix output channels ----

int Topology_MixChannel(int page, int mix) { return Page_Get(page, PageSection::Mixes, mix, PageField::MixChannel); }

namespace {

int Engine(int page, int channel) { return Page_Get(page, PageSection::ProcChannels, channel, PageField::Engine); }
int MonitorEngine() { return State_Get(StateKey::MonitorSelection); }

bool OwnedByMonitor(int page, int mix) {
  return Kind(page, Owner(page, PageSection::Mixes, mix)) == kMonitor;
}

// A core output channel patched with kind 6 to dio output p (0..63).
bool CoreOutputPatchedTo(int page, int p) {
  for (int group : kCoreOutputs)
    for (int c = 0; c < 64; ++c)
      if (PageObj_Get(page, group, c, objfield::kPatchKind) == 6 && PageObj_Get(page, group, c, objfield::kPatch) == p)
        return true;
  return false;
}

// The dio channel (80..143) that a core output channel n (144..399) carries, 400 when n is
// not a core output patched with kind 6 below 64.
int DioOfCoreOutput(int page, int n) {
  const GroupIndex gi = Topology_MapOutput(4, n);
  if (!IsCoreOutputGroup(gi.group) || PageObj_Get(page, gi.group, gi.index, objfield::kPatchKind) != 6)
    return kNoChannel;
  const int p = PageObj_Get(page, gi.group, gi.index, objfield::kPatch);
  return InRange(p, 64) ? 80 + p : kNoChannel;
}

// Searches the processing channels upward from after start, with wrap, start itself last.
// accepts(n) answers the mix that channel n carries, or 255 when n is not taken. Answers the
// channel and sets *mix, or 400.
template <typename Accept>
int SearchChannels(int page, int start, Accept accepts, int* mix) {
  // Steps start at 1, so start itself is tested last, and a start of 399 begins at channel 0.
  for (int step = 1; step <= page::kProcChannelCount; ++step) {
    const int n = (start + step) % page::kProcChannelCount;
    int carrier = n;
    // From 144 up, a channel is judged by the dio channel it is patched to, yet the core channel
    // is answered. With group 58 index 5 patched to dio output 12, channel 149 is tested as 92 and
    // answered as 149.
    if (n >= 144) {
      carrier = DioOfCoreOutput(page, n);
      if (carrier == kNoChannel) continue;
    } else if (n >= 80 && CoreOutputPatchedTo(page, n - 80)) {
      // The core output patched to this dio channel stands for it; otherwise both would turn up
      // for one mix.
      continue;
    }
    const int m = accepts(carrier);
    if (m != kNone) {
      *mix = m;
      return n;
    }
  }
  return kNoChannel;
}

int StartChannel(int page, int mix) {
  const int c = InRange(mix, kMixes) ? Topology_MixChannel(page, mix) : kNoChannel;
  return InRange(c, page::kProcChannelCount) ? c : 399;
}

}  // namespace

void Topology_NextMixChannel(int page, int strip) {
  int shown = Topology_StripObject(page, strip);
  // Steps the strip to the next channel that carries mix 48 or 49 on the selected monitor engine.
  // shown changes only on a match, so when nothing fits, the present mix is given channel 400;
  // with no present mix either, nothing is written.
  const int found = SearchChannels(
      page, StartChannel(page, shown),
      [&](int ch) {
        const int m = Topology_MixOfProcChannel(page, ch);
        return (m == 48 || m == 49) && Engine(page, ch) == MonitorEngine() ? m : kNone;
      },
      &shown);
  if (!InRange(shown, kMixes)) return;
  Page_Set(page, PageSection::Mixes, shown, PageField::MixChannel, 0, 0, found);
  Page_Set(page, PageSection::Strips, strip, PageField::BackLink, 0, 0, shown);
}

// Chooses the mix's output channel afresh. The search begins after the present channel, so a mix
// carried by several channels moves on to the next one. A mix owned by a monitor strip also needs
// the selected engine; without a match the channel becomes 400.
void Topology_CheckMixEngine(int page, int mix) {
  if (!InRange(mix, kMixes)) return;
  const bool monitor = OwnedByMonitor(page, mix);
  int unused = kNone;
  const int found = SearchChannels(
      page, StartChannel(page, mix),
      [&](int ch) {
        return Topology_MixOfProcChannel(page, ch) == mix && (!monitor || Engine(page, ch) == MonitorEngine()) ? mix
                                                                                                              : kNone;
      },
      &unused);
  Page_Set(page, PageSection::Mixes, mix, PageField::MixChannel, 0, 0, found);
}

void Topology_CheckMixChannels() {
  const PageTrackingSuspended untracked;
  const int page = Sel_GetPage();
  const int engine = MonitorEngine();
  // Three passes follow: drop channels that no longer carry their mix, give mixes at 400 the
  // lowest channel that does, then move from a dio channel to the core output patched to it. Each
  // pass relies on channel_of, so set_channel updates it together with the page.
  int channel_of[kMixes];
  bool monitor[kMixes];
  const auto set_channel = [&](int m, int ch) {
    Page_Set(page, PageSection::Mixes, m, PageField::MixChannel, 0, 0, ch);
    channel_of[m] = ch;
  };
  for (int m = 0; m < kMixes; ++m) {
    channel_of[m] = Topology_MixChannel(page, m);
    monitor[m] = OwnedByMonitor(page, m);
    const int ch = channel_of[m];
    if (!InRange(ch, page::kProcChannelCount)) continue;
    int carrier = ch;
    if (IsCoreOutputGroup(Topology_MapOutput(4, ch).group)) {
      const int p = Page_Get(page, PageSection::ProcChannels, ch, PageField::Patch);
      carrier = InRange(p, 64) ? 80 + p : kNoChannel;
    }
    if (!InRange(carrier, page::kProcChannelCount) || Topology_MixOfProcChannel(page, carrier) != m)
      set_channel(m, kNoChannel);
    else if (monitor[m] && Engine(page, carrier) != engine)
      set_channel(m, kNoChannel);
  }
  for (int j = 0; j < 144; ++j) {
    const int m = Topology_MixOfProcChannel(page, j);
    if (m == kNone || channel_of[m] != kNoChannel) continue;
    if (monitor[m] && Engine(page, j) != engine) continue;
    set_channel(m, j);
  }
  for (int group : kCoreOutputs) {
    for (int c = 0; c < 64; ++c) {
      if (PageObj_Get(page, group, c, objfield::kPatchKind) != 6) continue;
      const int p = PageObj_Get(page, group, c, objfield::kPatch);
      if (!InRange(p, 64)) continue;
      const int m = Topology_MixOfProcChannel(page, p + 80);
      // A mix moves only while it shows this very dio channel. Once moved it no longer matches, so
      // the first core output found keeps it.
      if (m == kNone || channel_of[m] != p + 80) continue;
      set_channel(m, Topology_ProcChannel(group, c).channel);
    }
  }
}

// ---- Linked levels ----

void Topology_ApplyLinkedLevel(int page, int strip, int level) {
  const int section = Topology_Query(page, strip, stripq::kLevelSection);
  const int element = Topology_Query(page, strip, stripq::kLevelElement);
  const int controlling = Kind(page, Topology_Query(page, strip, stripq::kControlled));
  int count;
  switch (section) {
    case 0: count = kStrips; break;
    case 1: count = kBuses; break;
    case 2: count = kMixes; break;
    default: return;
  }
  if (!InRange(element, count)) return;
  const PageSection s = static_cast<PageSection>(section);
  const int group = Page_Get(page, s, element, PageField::LinkGroup);
  if (State_GetAt(StateKey::StripLinkOptions, 4, 20, group) != 1) return;
  Hardware_Port().request_label_refresh();
  // The new level must not be stored yet: the change is measured against the level still on the
  // page and would otherwise be 0. Going from -1000 to -400 gives 600, which takes a linked member
  // at -2500 to -1900.
  const int delta = level - Page_Get(page, s, element, PageField::Level);
  for (int i = 0; i < count; ++i) {
    if (i == element || Page_Get(page, s, i, PageField::LinkGroup) != group) continue;
    // Members move only when their kind equals that of the controlling strip. A mix is judged by
    // its owner's kind, while buses are given the controlling kind and so pass.
    const int kind = section == 0 ? Kind(page, i) : section == 2 ? Kind(page, Owner(page, s, i)) : controlling;
    if (kind != controlling) continue;
    // In int, so that a linked group keeps its offsets; only the 16-bit word bounds it.
    const int moved = std::clamp(Page_Get(page, s, i, PageField::Level) + delta, -32768, 32767);
    Page_Set(page, s, i, PageField::Level, 0, 0, moved);
  }
}

// ---- Routing crosspoints ----

int Route_SetCrosspoint(AccessMode mode, int page, int f, int a, int b, int f30, int f31, int f32, int f33,
                        int value) {
  (void)f33;
  // The two strips are reduced to one Route cell, chosen by b and f, which Page_Access then
  // handles according to mode.
  const auto kind = [&](int s) { return Kind(page, s); };
  const auto cls = [&](int s) { return Topology_Query(page, s, stripq::kClass); };
  if (kind(a) == kNone || kind(b) == kNone || cls(a) == cls(b)) return kNone;
  // From here on a has the lower class, so the caller's order does not matter: an aux (1) and an
  // input (0) become input a and aux b.
  if (cls(b) < cls(a)) std::swap(a, b);
  if (f == route::kSend && Topology_Query(page, b, stripq::kSendsByLevel) != 1) return kNone;
  if (kind(a) == kSpeed) return kNone;
  if (kind(b) == kMonitor || kind(b) == kMonitorFollower) return kNone;
  const auto followed = [&](int s) {
    return kind(s) == kAuxGroupFollower ? f31 : kind(s) == kMasterFollower ? f32 : s;
  };
  b = followed(b);
  const int original_a = a;
  // For pan, and for routes to a matrix or VCA, a follower stays itself and uses the cell of its
  // mix further down; otherwise the followed strip takes its place.
  if (f != route::kPan && kind(b) != kMatrix && kind(b) != kVca) a = followed(a);
  const auto cell = [&](PageSection section, int index) {
    return Page_Access(mode, page, section, index, PageField::Route, b, f, value);
  };
  if (kind(a) == kInputFollower) return cell(PageSection::Buses, Topology_FindObject(page, f30, a));
  if (Topology_Query(page, a, stripq::kMixFollower) != 1) {
    if (Topology_Query(page, a, stripq::kOwnLevel) != 1) return kNone;
    if (f != route::kIndependentPan) return cell(PageSection::Strips, a);
    const int section = Topology_Query(page, a, stripq::kSection);
    const int o = Topology_StripObject(page, a);
    if (o == kNone || (section != 1 && section != 2)) return kNone;
    const PageSection s = static_cast<PageSection>(section);
    // Independent pan is kept in the strip's bus or mix. An object that has a side answers 1
    // whatever the mode, and its cell is neither read nor written.
    if (Page_Get(page, s, o, PageField::SubIndex) != kNone) return 1;
    return cell(s, o);
  }
  if (kind(a) == kAuxGroupFollower || kind(a) == kMasterFollower)
    return cell(PageSection::Mixes, Topology_FindObject(page, kind(a) == kAuxGroupFollower ? f31 : f32, original_a));
  return kNone;
}
