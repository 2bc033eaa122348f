// Hardware synchronisation: every pass compares the show with what the DSP last got and
// sends only the difference, or everything after a resend request.
#include "deskora/engine/hw_sync.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/timing.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/gain_senders.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kNone = 255;
// One past the last of the 400 processing channels, so it can't be mistaken for a real one.
constexpr int kNoChannel = 400;
constexpr int kMixes = 50;
constexpr int kStrips = 84;
constexpr int kBusRecords = 105;
constexpr int kDelayLines = 48;
constexpr int kLines = 16;
constexpr int kOutputs = 80;
constexpr int kTalkbackBytes = 269;
constexpr int kMonitorBytes = 500;
// 239 lamps in one run: indices 0 to 104 are buses, 105 to 154 mixes and 155 to 238 strips.
// MarkCues depends on this order.
constexpr int kCueLamps = 105 + 50 + 84;  // buses, mixes, strips, as the console state holds them
constexpr auto kSettle = std::chrono::milliseconds(300);

struct DelayShadow {
  int group = 0, index = 0, on = 0, delay = 0;
  bool operator==(const DelayShadow&) const = default;
};
struct BusOut {
  int source = 0, gain = 0;
  bool operator==(const BusOut&) const = default;
};

// Holds the requests, the tables each pass works out, and shadows of what was last sent or seen. A
// sender compares the current value with its shadow, overwrites the shadow and sends on a
// difference. Page records have no shadow here; theirs is the DSP work page.
struct Engine {
  // Requests: a pass resends when it finds a request it has not served yet, and marks as
  // served only what it found at its start.
  unsigned requested = 0;
  unsigned served = 0;
  // Raised by an unserved request, and also inside SendGains when the class counts or a global
  // setting changed. The senders that run after SendGains then send everything as well, which is
  // why the gains go first.
  bool resend = false;  // for the rest of this pass
  // The narrower form of resend: it reaches the mix and bus blocks only, and SendGains clears it
  // at its end.
  bool gain_resend = false;
  // A pass doesn't clear this; it stands until HwSync_ClearEffectsResync is called.
  int effects_resync = 0;
  int check_requested = 0;
  int error = 0;
  bool clock_sent = false;
  // Stays 0 until the class counts first change, then 1. It tells the first fill of the counts
  // from a later change, which needs a full resend.
  int class_changes = 0;
  bool in_pass = false;
  std::optional<plat::sys::SteadyTime> settle_until;

  std::array<uint8_t, kMixes> order{};
  // The inverse of order: order[position[m]] is m for every mix that has a place, and kNone marks
  // a mix without one.
  std::array<uint8_t, kMixes> position{};
  std::array<uint8_t, 4> class_counts{};
  std::array<std::array<uint8_t, 104>, 3> delay_of{};  // groups 22, 23, 24
  std::array<int, 400> out_proc{};
  std::array<int, 400> out_proc_shadow{};
  std::array<int, 8> meter_sources{};

  std::vector<uint8_t> strip_map;
  // Starts at -1, a value the setting is not expected to have, so that the first comparison finds
  // a difference.
  int strip_map_setting = -1;
  std::array<int, 8> meter_shadow{};
  std::array<int, 3> key79_shadow{};
  std::array<std::array<int, 6>, kOutputs> output_shadow{};
  std::array<std::array<BusOut, 2>, 32> bus_shadow{};
  std::array<std::array<int, 4>, kLines> line_shadow{};
  std::array<DelayShadow, kDelayLines> delay_shadow{};
  std::array<int, 104> object_delay_shadow{};
  std::array<uint8_t, 84> table23{}, table24{};
  int setting27 = 0, key41 = 0, solo_in_place = 0;
  std::array<uint8_t, kMixes> mix40{}, mix29{};
  std::array<uint8_t, kBusRecords> bus40{}, bus29{};
  std::array<uint8_t, 84 + 105> cue42{}, cue62{};
  // The cue lamps of buses, mixes and strips, and the settings that shape every cue, as the
  // gain blocks last saw them.
  std::array<uint8_t, kCueLamps> cue_lamps{};
  std::array<int, 8> cue_settings{};
  std::array<uint8_t, kTalkbackBytes> talkback{};
  int talkback_row = 0;
  std::array<uint8_t, kMonitorBytes> monitor_bytes{};
  int pan_destination = 0;
  int last_l = 0, last_r = 0;
  std::array<int, kMixes> mix_source_seen{};
  // The rows of each monitor mix as last sent.
  std::array<BusBlockCodes, kMixes> monitor_rows{};
  int neutral_source = 0;
  int l_channel = kNoChannel, r_channel = kNoChannel;
  std::array<uint8_t, page::kProcChannelSize> l_record{}, r_record{};
  std::array<int, 3> monitor_sent{};
  std::array<int, 2> monitor_register_sent{};
  std::vector<std::string> limit_lines;

  Engine() {
    position.fill(kNone);
    order.fill(kNone);
    for (auto& m : delay_of) m.fill(kNone);
    for (int i = 0; i < 400; ++i) out_proc[static_cast<std::size_t>(i)] = i;
    // The shadow starts as the same identity table, so a first pass in which no output borrows
    // another's processing doesn't see the table as changed.
    out_proc_shadow = out_proc;
  }
};

Engine g;

int Page() { return Sel_GetPage(); }
PageRecord& Live() { return *PageBuf_Get(Page()); }
// The work page is the shadow for whole page records: it holds what the senders have already dealt
// with, and a record that matches the live page needs no sending.
PageRecord& Work() { return *PageBuf_Get(PageBuf_DspWork()); }
int Show(int key, int a = 0, int b = 0) { return ShowCfg_Get(static_cast<ShowCfgKey>(key), a, b); }
int MixField(int m, PageField f, int sub1 = 0) { return Page_Get(Page(), PageSection::Mixes, m, f, sub1); }
int StripKind(int s) { return PageObj_Get(-2, objgroup::kStrips, s, objfield::kStripKind); }
int StereoMember(int s) { return PageObj_Get(-2, objgroup::kStrips, s, objfield::kStereoMember); }
bool NoHardware(int status) { return status == kKaviOffLine || status == kKaviNoSystem; }
int MonitorLevelCode(StateKey key) { return Gain_LinearToDspCode(Gain_StepToLinear(State_Get(key))); }

// Byte-for-byte comparison of a record of the live page with the DSP work page.
bool Differs(int offset, int size) { return std::memcmp(Live().at(offset), Work().at(offset), static_cast<std::size_t>(size)) != 0; }
void Copy(int offset, int size) { std::memcpy(Work().at(offset), Live().at(offset), static_cast<std::size_t>(size)); }
// The copy removes the difference, so a second test of the same record in one pass finds nothing.
// A record that several senders depend on must be tested with Differs and copied after the last of
// them.
bool CopyIfDiffers(int offset, int size) {
  if (!Differs(offset, size)) return false;
  Copy(offset, size);
  return true;
}
// Returns true when the value changed and updates the shadow at the same time. Callers combine it
// with |= or put it to the left of ||, because a skipped call would leave the shadow stale and
// cause a needless send in a later pass.
template <class T, class U>
bool Store(T& shadow, const U& value) {
  if (shadow == value) return false;
  shadow = value;
  return true;
}
bool StoreBytes(uint8_t* shadow, const uint8_t* value, std::size_t n) {
  if (std::memcmp(shadow, value, n) == 0) return false;
  std::memcpy(shadow, value, n);
  return true;
}

int StripRecord(int s) { return page::StripOffset(s); }
int StripCells(int s) { return page::StripCellOffset(s, 0); }
constexpr int kStripCellBytes = kStrips * 2;
constexpr int kCellBytes = kStrips * 3;
// Only tests, since one strip can own several mixes or buses and each has to see the change;
// CopyOwner follows after the loop. An owner of 255 (none) fails the bound and counts as
// unchanged.
bool OwnerDiffers(int s) { return s < kStrips && (Differs(StripRecord(s), page::kStripSize) || Differs(StripCells(s), kStripCellBytes)); }
void CopyOwner(int s) {
  if (s >= kStrips) return;
  Copy(StripRecord(s), page::kStripSize);
  Copy(StripCells(s), kStripCellBytes);
}

std::array<uint8_t, 104>& DelayMap(int group) { return g.delay_of[static_cast<std::size_t>(group - objgroup::kProcObjects)]; }
// The checked way into the delay maps: DelayMap itself subtracts the first group without a test,
// so it needs a group from 22 to 24. Anything out of range reads as no line.
int DelayLineOf(int group, int index) {
  if (group < objgroup::kProcObjects || group > objgroup::kMixProcB || index < 0 || index >= 104) return kNone;
  return DelayMap(group)[static_cast<std::size_t>(index)];
}

// Translates an entry of a unit's table into a DSP source number, or -1 when the index is out of
// range or the kind has no source. The kind sets the offset: a kind 6 entry with base 10 gives 78,
// a kind 5 entry with base 10 gives 142.
int UnitSource(int unit, int index) {
  if (index < 0 || index >= Show(86, unit)) return -1;
  const int base = Show(unit, index, 18);
  switch (Show(unit, index, 17)) {
    case 4: return base;
    case 5: return base + 132;
    case 6: return base + 68;
    default: return -1;
  }
}

// ---- gains ----

void BuildMixOrder() {
  // Places the owned mixes class by class, and by number within a class. If mix 0 is of class 5
  // and mixes 1 and 2 of class 1, the order is 1, 2, 0, the position of mix 0 is 2 and the counts
  // are 2, 0, 0, 1. Mixes without an owner, or of another class, get no place.
  g.order.fill(kNone);
  g.position.fill(kNone);
  g.class_counts = {};
  static constexpr int kClasses[4] = {1, 2, 3, 5};
  std::size_t n = 0;
  for (int c = 0; c < 4; ++c) {
    for (int m = 0; m < kMixes; ++m) {
      const int owner = MixField(m, PageField::Owner);
      if (owner == kNone || Topology_Query(Page(), owner, 2) != kClasses[c]) continue;
      g.position[static_cast<std::size_t>(m)] = static_cast<uint8_t>(n);
      g.order[n++] = static_cast<uint8_t>(m);
      ++g.class_counts[static_cast<std::size_t>(c)];
    }
  }
}

void WatchGlobals() {
  const uint8_t* state = State_Block().bytes.data();
  // These values affect rows all over the matrix and no single record shows their change, so a
  // difference in one of them turns the pass into a full resend. The |= form makes sure each
  // shadow is refreshed, even once a change has been found.
  bool changed = StoreBytes(g.table23.data(), state + cs::kTable23, 84);
  changed |= StoreBytes(g.table24.data(), state + cs::kTable24, 84);
  changed |= Store(g.setting27, SysCfg_Get(27));
  changed |= Store(g.key41, State_Get(StateKey::VcaCombination));
  for (int m = 0; m < kMixes; ++m) {
    changed |= Store(g.mix40[static_cast<std::size_t>(m)], static_cast<uint8_t>(MixField(m, PageField::SubIndex)));
    changed |= Store(g.mix29[static_cast<std::size_t>(m)], static_cast<uint8_t>(MixField(m, PageField::Owner)));
  }
  const int sip = Monitor_IsSoloInPlace() ? 1 : 0;
  changed |= Store(g.solo_in_place, sip);
  if (changed) g.resend = true;
  // The cue tables are followed at all times but force the gain blocks out only in solo in place,
  // where a cue alters the rows of other strips too.
  bool cues = StoreBytes(g.cue42.data(), State_PtrTable42(), 84);
  cues |= StoreBytes(g.cue42.data() + 84, State_PtrTable42Bus(), 105);
  cues |= StoreBytes(g.cue62.data(), State_PtrTable62(), 84);
  cues |= StoreBytes(g.cue62.data() + 84, State_PtrTable62Bus(), 105);
  if (sip && cues) g.gain_resend = true;
}

// A bus row and a mix's row carry the cue of their owner strip into the monitor mixes, so
// they follow the cue lamps: the owner of every bus, mix or strip whose cue changed is
// marked, and so is the owner of everything cued when a setting that shapes every cue
// changed. Without it a row sent while a lamp was on (a mute, a touch) kept feeding the
// monitors after the lamp went out.
void MarkCues(std::array<bool, kStrips>& marked) {
  const uint8_t* lamps = State_Block().at(cs::kCueFlags);
  const std::array<int, 8> settings{State_Get(StateKey::PflAfl),          State_Get(StateKey::MonitorMode),
                                    State_Get(StateKey::MonoMonitoring),  State_Get(StateKey::CueLevelByState),
                                    State_Get(StateKey::CueLevelByMode),  State_Get(StateKey::InputCued),
                                    State_Get(StateKey::MixCued),         Pan_GetDestination()};
  // When one of these settings changed, each lit lamp marks its owner even if the lamp itself did
  // not change, because the cue it stands for now has another effect.
  const bool every_cue = Store(g.cue_settings, settings);
  for (int at = 0; at < kCueLamps; ++at) {
    const bool changed = Store(g.cue_lamps[static_cast<std::size_t>(at)], lamps[at]);
    if (!changed && !(every_cue && lamps[at] == 1)) continue;
    // Right for strip lamps only: lamp 160 is strip 5. For buses and mixes the owner is looked up
    // instead, so lamp 110 gives the owner of mix 5. An owner of 255 fails the range test below
    // and marks nothing.
    int owner = at - 155;
    if (at < 105) owner = Page_Get(Page(), PageSection::Buses, at, PageField::Owner);
    else if (at < 155) owner = MixField(at - 105, PageField::Owner);
    if (owner >= 0 && owner < kStrips) marked[static_cast<std::size_t>(owner)] = true;
  }
}

void SendGains() {
  // The order must be rebuilt before anything else, as every DSP position used in this pass comes
  // from it.
  BuildMixOrder();
  static std::array<uint8_t, 4> counts_seen{};
  const bool counts_changed = g.class_counts != counts_seen;
  if (counts_changed || g.resend) {
    if (counts_changed) {
      // The first change is normally the fill from all zeros and is only counted. A later one
      // moves mixes to other DSP positions, so everything is sent again and a settling time
      // starts, which HwSync_Pass waits out before the outputs.
      if (g.class_changes == 1) {
        Dsp_ResendAll();
        g.settle_until = plat::sys::SteadyNow() + kSettle;
      } else {
        ++g.class_changes;
      }
      counts_seen = g.class_counts;
    }
    Dsp_SendFourBytes(g.class_counts);
    // New counts shift the positions, so the rows already sent no longer fit and this pass has to
    // send them all.
    g.resend = true;
  }
  // Comes after the counts and before the loops below, which act on the resend flags it raises.
  WatchGlobals();

  // Strips marked by the talkback flags and the VCAs.
  std::array<bool, kStrips> marked{};
  bool mix_block = false;
  const uint8_t* tb = State_Block().at(cs::kTalkbackFlags);
  const auto mark_row = [&](int row) {
    if (row < 0 || row >= 3) return;
    for (int i = 0; i < kStrips; ++i)
      if (tb[84 * row + i] == 1) marked[static_cast<std::size_t>(i)] = true;
  };
  // Byte 267 holds the active talkback row: 0 to 2, or 255 for none. The three rows of 84 strip
  // flags fill bytes 0 to 251, so strip 5 of row 1 is byte 89.
  const int row = tb[267];
  if (row != g.talkback_row) {
    // When talkback is switched off the new row is 255, so the old row's strips are marked
    // instead; otherwise their gains would keep the talkback state.
    mark_row(row != kNone ? row : g.talkback_row);
    g.talkback_row = row;
  } else if (row < 3) {
    for (int i = 0; i < kStrips; ++i) {
      const int at = 84 * row + i;
      if (tb[at] != g.talkback[static_cast<std::size_t>(at)]) {
        marked[static_cast<std::size_t>(i)] = true;
        g.talkback[static_cast<std::size_t>(at)] = tb[at];
        mix_block = true;
      }
    }
    if (Store(g.talkback[static_cast<std::size_t>(258 + row)], tb[258 + row])) mark_row(row);
    for (int at : {252 + row, 255 + row, 264 + row})
      if (Store(g.talkback[static_cast<std::size_t>(at)], tb[at])) mix_block = true;
  }
  for (int v = 0; v < kStrips; ++v) {
    // The kind is tested first, so only VCA strips are copied here. A changed record of another
    // kind has to stay different until the mix and bus loops have seen it.
    if (StripKind(v) != stripkind::kVca || !CopyIfDiffers(StripRecord(v), page::kStripSize)) continue;
    for (int i = 0; i < kStrips; ++i)
      if (Page_Get(Page(), PageSection::Strips, i, PageField::Route, v, 10) == 1) marked[static_cast<std::size_t>(i)] = true;
  }
  MarkCues(marked);
  // The VCA factors of the rows this pass works out, each worked out once (nothing below
  // changes the page).
  VcaFactors vca_table(Page());

  // Mixes.
  int l = kDspSourceNone;
  int r = kDspSourceNone;
  const bool cue_mode = State_Get(StateKey::MonitorMode) == 2 && State_Get(StateKey::MixCued) != 0;
  std::vector<int> changed_owners;
  // Sends the row of one monitor mix and keeps the codes that were sent, which the AFL check
  // further down compares with freshly computed ones. The mix whose SubIndex is 80 gets L, the
  // others R.
  const auto bus_block = [&](int m, int source) {
    g.monitor_rows[static_cast<std::size_t>(m)] =
        Gain_SendBusBlock(m, g.position, g.order, source, MixField(m, PageField::SubIndex) == 80 ? l : r, &vca_table);
  };
  // Class 5 stands last in the order, so L and R found among the mixes of earlier classes are
  // settled by the time the monitor rows use them.
  for (int pos = 0; pos < kMixes && g.order[static_cast<std::size_t>(pos)] != kNone; ++pos) {
    const int m = g.order[static_cast<std::size_t>(pos)];
    const int s = MixField(m, PageField::Owner);
    const int o = MixField(m, PageField::SubIndex);
    if (cue_mode) {
      const int v = HwSync_MixSource(m, objgroup::kMixProcB);
      // A mix without a SubIndex is cued by its owner strip and feeds both sides. The others have
      // a cue lamp of their own and feed the side their stereo member names: 0 left, 1 right, 2
      // and above both.
      if (o == kNone && State_GetAt(StateKey::CueFlags, 0, 0, s) == 1) {
        l = r = v;
      } else if (o != kNone && State_GetAt(StateKey::CueFlags, 0, 2, m) == 1) {
        const int member = StereoMember(o);
        if (member == 0 || member >= 2) l = v;
        if (member == 1 || member >= 2) r = v;
      }
    }
    const int source = HwSync_MixSource(m, objgroup::kMixProcA);
    bool changed = Store(g.mix_source_seen[static_cast<std::size_t>(m)], source);
    // A mix's record and cells belong to that mix alone, so they can be copied at once; its
    // owner's record may be shared and is only compared here.
    changed |= CopyIfDiffers(page::MixOffset(m), page::kMixSize);
    changed |= CopyIfDiffers(page::MixCellOffset(m, 0), kCellBytes);
    changed |= OwnerDiffers(s) || (s < kStrips && marked[static_cast<std::size_t>(s)]) || g.resend || g.gain_resend;
    if (!changed) continue;
    changed_owners.push_back(s);
    if (Topology_Query(Page(), s, 2) == 5) bus_block(m, source);
    else Gain_SendMatrixBlock(m, g.position, g.order, source, &vca_table);
  }
  // Copied only now, after the whole loop: done inside it, the first mix of a strip would hide the
  // strip's change from the next one.
  for (int s : changed_owners) CopyOwner(s);
  if (!changed_owners.empty()) mix_block = true;

  const uint8_t* monitor = State_Ptr0();
  bool monitor_changed = StoreBytes(g.monitor_bytes.data(), monitor, kMonitorBytes);
  monitor_changed |= Store(g.pan_destination, Pan_GetDestination());
  monitor_changed |= Store(g.last_l, l);
  monitor_changed |= Store(g.last_r, r);
  if (monitor_changed) {
    // The monitor settings or the cued sources changed, which no mix record shows, so the rows of
    // the monitor strip's mixes are sent again. Those without a place in the order are left out.
    const int ms = Sel_GetMonitorStrip();
    for (int m = 0; m < kMixes; ++m)
      if (MixField(m, PageField::Owner) == ms && g.position[static_cast<std::size_t>(m)] != kNone)
        bus_block(m, HwSync_MixSource(m, objgroup::kMixProcA));
  }
  // In AFL the monitor mixes' rows follow each cued bus's post-fader, post-mute gain (the
  // PFL/AFL button) and each cued mix's output gain (the AFL mode), which no mark above
  // follows (a mute, a level, a page recall): they are worked out each pass and the block
  // resent when they differ from those last sent.
  if (State_Get(StateKey::PflAfl) == 1 || State_Get(StateKey::MonitorMode) == 1) {
    for (int pos = 0; pos < kMixes && g.order[static_cast<std::size_t>(pos)] != kNone; ++pos) {
      const int m = g.order[static_cast<std::size_t>(pos)];
      if (Topology_Query(Page(), MixField(m, PageField::Owner), 2) != 5) continue;
      if (Gain_BusBlockCodes(m, g.order, &vca_table) != g.monitor_rows[static_cast<std::size_t>(m)])
        bus_block(m, HwSync_MixSource(m, objgroup::kMixProcA));
    }
  }

  // Buses.
  std::vector<int> bus_owners;
  for (int bus = 0; bus < kBusRecords; ++bus) {
    const int owner = Page_Get(Page(), PageSection::Buses, bus, PageField::Owner);
    // A bus is sent when its links, its record, its cells or its owner changed, or when its owner
    // was marked above. The stores and copies run on separate lines so that each shadow is updated
    // whichever one finds the change.
    bool changed = Store(g.bus40[static_cast<std::size_t>(bus)],
                         static_cast<uint8_t>(Page_Get(Page(), PageSection::Buses, bus, PageField::SubIndex)));
    changed |= Store(g.bus29[static_cast<std::size_t>(bus)], static_cast<uint8_t>(owner));
    changed |= CopyIfDiffers(page::BusOffset(bus), page::kBusSize);
    changed |= CopyIfDiffers(page::BusCellOffset(bus, 0), kCellBytes);
    changed |= OwnerDiffers(owner) || (owner < kStrips && marked[static_cast<std::size_t>(owner)]) || g.resend ||
               g.gain_resend;
    if (!changed) continue;
    bus_owners.push_back(owner);
    Gain_SendChannelBlock(bus, g.order, &vca_table);
  }
  // Here too the owners are copied after the loop, since several buses can belong to one strip.
  for (int s : bus_owners) CopyOwner(s);
  if (mix_block) Gain_SendMixBlock(g.order);
  if (Store(g.neutral_source, Show(83)) || g.resend) Dsp_SendMonitorProcessing();
  g.gain_resend = false;
}

// ---- processing ----

void BuildDelayMaps() {
  // Rebuilt from nothing in each pass, so a line that was unpatched or switched off drops out. If
  // two lines are patched to the same object, the higher line number wins.
  for (auto& m : g.delay_of) m.fill(kNone);
  for (int line = 0; line < kDelayLines; ++line) {
    const int index = PageObj_Get(-2, objgroup::kDelayLines, line, objfield::kPatch);
    const int group = PageObj_Get(-2, objgroup::kDelayLines, line, objfield::kPatchKind);
    if (group < objgroup::kProcObjects || group > objgroup::kMixProcB) continue;
    // The maps hold 104 entries, whatever larger count the configuration gives for the group.
    if (index < 0 || index >= std::min(104, Show(86, group))) continue;
    if (PageObj_Get(Page(), group, index, objfield::kDelayOn) != 1) continue;
    DelayMap(group)[static_cast<std::size_t>(index)] = static_cast<uint8_t>(line);
  }
}

void SendLineProcessing() {
  std::array<std::array<int, 4>, kLines> lines;
  for (auto& l : lines) l = {kNone, kNone, kNone, kNone};
  for (int m = 0; m < kMixes; ++m) {
    for (int group : {objgroup::kMixProcA, objgroup::kMixProcB}) {
      const int line = PageObj_Get(-2, group, m, objfield::kInternalProcess);
      if (line < 0 || line >= kLines) continue;
      // Takes the mix from its own path unless a running delay line carries it; then the line's
      // output is the source, so the processing comes after the delay. A mix at position 3 without
      // delay is read from kDspMixPathA + 3 for its A side.
      int source = g.position[static_cast<std::size_t>(m)] + (group == objgroup::kMixProcA ? kDspMixPathA : kDspMixPathB);
      const int d = DelayLineOf(group, m);
      if (d < kDelayLines && PageObj_Get(-2, group, m, objfield::kDelayOn) == 1) source = Show(15, 16, d);
      lines[static_cast<std::size_t>(line)] = {source, m, group, 0};
    }
  }
  for (int line = 0; line < kLines; ++line) {
    const auto& item = lines[static_cast<std::size_t>(line)];
    // The routing is kept apart from the processing record: a mix that only moved to another
    // position changes the item, an edited parameter changes the record, and either one sends the
    // line.
    bool changed = Store(g.line_shadow[static_cast<std::size_t>(line)], item);
    if (item[1] < kMixes) {
      const PageSection section = item[2] == objgroup::kMixProcA ? PageSection::MixProcA : PageSection::MixProcB;
      changed |= CopyIfDiffers(page::MixProcOffset(section, item[1]), page::kMixProcSize);
    }
    if ((changed || g.resend) && item[1] != kNone) Dsp_SendLineProcessing(line, item[2], item[1], item[0]);
  }
}

void SendObjectProcessing() {
  // Capped at 104, the size of the delay map and of the shadow.
  const int count = std::min(104, SysCfg_Get(18));
  for (int object = 0; object < count; ++object) {
    const int line = DelayLineOf(objgroup::kProcObjects, object);
    bool changed = CopyIfDiffers(page::ProcObjectOffset(object), page::kProcObjectSize);
    // The delay line is part of the comparison because it is sent with the object: an object that
    // gains or loses its line is sent even when its own record is unchanged.
    changed |= Store(g.object_delay_shadow[static_cast<std::size_t>(object)], line);
    if (!changed && !g.resend) continue;
    Dsp_SendObjectProcessing(object, line);
    if (line < kDelayLines) Dsp_SendDelayLine(line, objgroup::kProcObjects, object, g.position);
  }
}

void SendDelayLines() {
  for (int line = 0; line < kDelayLines; ++line) {
    DelayShadow d;
    d.index = PageObj_Get(-2, objgroup::kDelayLines, line, objfield::kPatch);
    d.group = PageObj_Get(-2, objgroup::kDelayLines, line, objfield::kPatchKind);
    d.on = PageObj_Get(Page(), d.group, d.index, objfield::kDelayOn);
    d.delay = PageObj_Get(Page(), d.group, d.index, objfield::kDelay);
    // The state of a delay that is off is stored too, so switching it on later shows as a change
    // and sends it.
    if (!Store(g.delay_shadow[static_cast<std::size_t>(line)], d) && !g.resend) continue;
    if (d.on == 1) Dsp_SendDelayLine(line, d.group, d.index, g.position);
  }
}

std::vector<uint8_t> BuildStripMap() {
  std::vector<uint8_t> map;
  const int page = Page();
  const int type = SysCfg_Get(29);
  const auto mix_item = [&](int m) {
    // A mix's code is 0x90 plus its position. The highest position, 49, gives 0xC1, which stays
    // below the 0xED end mark and the 0xEF separator. A mix without a position adds nothing, but
    // its separator still follows, so the later entries keep their places.
    if (m >= 0 && m < kMixes && g.position[static_cast<std::size_t>(m)] != kNone)
      map.push_back(static_cast<uint8_t>(0x90 + g.position[static_cast<std::size_t>(m)]));
  };
  std::array<uint8_t, kBusRecords> bus_owner;
  // Owners are read once into tables, so that the strip loop doesn't query the page for each pair
  // of strip and bus or strip and mix.
  const int buses = std::min(kBusRecords, SysCfg_Get(19));
  for (int bus = 0; bus < buses; ++bus)
    bus_owner[static_cast<std::size_t>(bus)] = static_cast<uint8_t>(Page_Get(page, PageSection::Buses, bus, PageField::Owner));
  std::array<uint8_t, kMixes> mix_owner;
  for (int m = 0; m < kMixes; ++m) mix_owner[static_cast<std::size_t>(m)] = static_cast<uint8_t>(MixField(m, PageField::Owner));
  for (int strip = 0; strip < 80; ++strip) {
    // An excluded strip gets no separator either, so the strips after it move up in the map. Type
    // 1 leaves out strip 48 and strips 72 to 79, type 2 strips 0 to 19 and 48 to 59.
    const bool excluded = (type == 1 && (strip == 48 || strip > 71)) || (type == 2 && (strip < 20 || (strip >= 48 && strip < 60)));
    if (!excluded) {
      if (Topology_Query(page, strip, 13) == 1) {
        const int object = Topology_Query(page, strip, 3);
        if (object != kNone) map.push_back(static_cast<uint8_t>(object));
      } else if (Topology_Query(page, strip, 15) == 1) {
        for (int bus = 0; bus < buses; ++bus)
          if (bus_owner[static_cast<std::size_t>(bus)] == strip) map.push_back(static_cast<uint8_t>(bus));
      } else if (Topology_Query(page, strip, 14) == 1) {
        mix_item(Topology_Query(page, strip, 3));
      } else if (Topology_Query(page, strip, 10) == 1) {
        for (int m = 0; m < kMixes; ++m)
          if (mix_owner[static_cast<std::size_t>(m)] == strip) mix_item(m);
      }
      map.push_back(0xEF);
    }
    if (SysCfg_Get(12) == 1 && strip == 47) {
      // Adds four places after strip 47: an empty one, mix 48, mix 49 and another empty one.
      map.push_back(0xEF);
      mix_item(48);
      map.push_back(0xEF);
      mix_item(49);
      map.insert(map.end(), {0xEF, 0xEF});
    }
    if (SysCfg_Get(12) == 1 && strip == 63) map.insert(map.end(), {0xEF, 0xEF, 0xEF, 0xEF});
    if (type == 1 && strip == 72) {
      mix_item(48);
      map.push_back(0xEF);
      mix_item(49);
      map.push_back(0xEF);
    }
  }
  return map;
}

void SendStripMap() {
  auto map = BuildStripMap();
  const int setting5 = SysCfg_Get(5);
  // Compared before the map is moved into the shadow, because the moved-from map can't be relied
  // on afterwards.
  const bool changed = map != g.strip_map;
  if (changed || setting5 != g.strip_map_setting || g.resend) {
    g.strip_map = std::move(map);
    g.strip_map_setting = setting5;
    OutDsp(0xF6);
    OutDsp(0);
    OutDsp(setting5 & 0xFF);
    for (uint8_t b : g.strip_map) OutDsp(b);
    OutDsp(0xED);
  }
  for (int sel = 0; sel < 8; ++sel) {
    const int v = g.meter_sources[static_cast<std::size_t>(sel)];
    if (!Store(g.meter_shadow[static_cast<std::size_t>(sel)], v) && !g.resend) continue;
    // The source goes out as its low seven bits and then the rest: source 300 is sent as 44 and 2,
    // as 2 * 128 + 44 is 300.
    for (int b : {0xF7, kDspDelayOutputs + sel, v & 0x7F, (v / 128) & 0xFF}) OutDsp(b);
  }
  std::array<int, 3> key79{};
  for (int i = 0; i < 3; ++i) key79[static_cast<std::size_t>(i)] = State_GetAt(StateKey::MeterTimes, i, 0, 0);
  if (Store(g.key79_shadow, key79) || g.resend) Dsp_SendStateTriple(64, key79[0], key79[1], key79[2]);
}

void SendPreamps() {
  // The copy test stands before the resend flag so that the work page is brought up to date during
  // a full resend as well.
  for (int input = 0; input < kOutputs; ++input)
    if (CopyIfDiffers(page::IoChannelOffset(input), page::kIoChannelSize) || g.resend) Dsp_SendPreampGain(input);
}

// ---- outputs ----

bool RecordChanged(int channel, std::array<uint8_t, page::kProcChannelSize>& shadow) {
  // Without a channel there is no record to read, as 400 lies past the last one.
  if (channel == kNoChannel) return false;
  return StoreBytes(shadow.data(), Live().at(page::ProcChannelOffset(channel)), shadow.size());
}

void BuildOutputProcTable(bool& l_changed, bool& r_changed) {
  // Normally each channel uses its own processing. Only in monitor mode 2 with a cued mix do the
  // monitor outputs borrow that mix's processing, so leaving that state restores the identity
  // table.
  for (int i = 0; i < 400; ++i) g.out_proc[static_cast<std::size_t>(i)] = i;
  l_changed = r_changed = false;
  if (State_Get(StateKey::MonitorMode) != 2 || State_Get(StateKey::MixCued) == 0) return;
  const int page = Page();
  int l = kNoChannel;
  int r = kNoChannel;
  for (int m = 0; m < kMixes; ++m) {
    const int owner = MixField(m, PageField::Owner);
    if (owner >= kStrips) continue;
    const int c = Topology_MixChannel(page, m);
    const int o = MixField(m, PageField::SubIndex);
    // A stereo mix sets the side it belongs to, a mix without a SubIndex sets both. If several
    // mixes are cued, the highest numbered one wins for each side.
    if (o != kNone) {
      if (State_GetAt(StateKey::CueFlags, 0, 2, m) != 1) continue;
      const int member = StereoMember(o);
      if (member == 0) l = c;
      if (member == 1) r = c;
    } else if (State_GetAt(StateKey::CueFlags, 0, 0, owner) == 1) {
      l = r = c;
    }
  }
  // Outputs that borrow L's or R's processing resend when that processing changes.
  const bool l_stored = Store(g.l_channel, l);
  // The record is compared before the channel flag is tested, so its shadow is refreshed even when
  // the channel itself has just changed.
  l_changed = RecordChanged(l, g.l_record) || l_stored;
  const bool r_stored = Store(g.r_channel, r);
  r_changed = RecordChanged(r, g.r_record) || r_stored;
  static constexpr int kCoreGroups[4] = {58, 59, 62, 63};
  for (int c = 0; c < 144; ++c) {
    if (Page_Get(page, PageSection::ProcChannels, c, PageField::Engine) == kNone) continue;
    const int mix = Topology_MixOfProcChannel(page, c);
    if (mix == kNone) continue;
    const int member = StereoMember(MixField(mix, PageField::SubIndex));
    const int x = member == 0 ? l : member == 1 ? r : kNoChannel;
    if (x == kNoChannel) continue;
    // This channel feeds a left or right member of a stereo pair, so its table entry points to the
    // processing of the cued mix on that side.
    g.out_proc[static_cast<std::size_t>(c)] = x;
    if (c < 80) continue;
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 64; ++j)
        if (PageObj_Get(-2, kCoreGroups[k], j, objfield::kPatchKind) == 6 && PageObj_Get(-2, kCoreGroups[k], j, objfield::kPatch) == c - 80)
          g.out_proc[static_cast<std::size_t>(144 + 64 * k + j)] = x;
  }
}

void SendOutputs() {
  bool l_changed = false;
  bool r_changed = false;
  BuildOutputProcTable(l_changed, r_changed);
  const int page = Page();
  for (int n = 0; n < kOutputs; ++n) {
    // The 80 outputs are processing channels 64 to 143.
    const int c = 64 + n;
    const int kind = Page_Get(page, PageSection::ProcChannels, c, PageField::PatchKind);
    const int patch = Page_Get(page, PageSection::ProcChannels, c, PageField::Patch);
    // A stored gain of 0 becomes code 158, 56 becomes 168 and -56 becomes 148: 28 stored units
    // make 5 code steps.
    int gain = static_cast<int>(std::trunc(Page_Get(page, PageSection::ProcChannels, c, PageField::Gain) * 5.0 / 28.0 + 158.0));
    int source = kDspSourceNone;
    // Uses the same offsets as UnitSource: kind 6 with patch 3 is source 71. A patch outside its
    // table keeps the source at none.
    if (kind == 4 && patch < Show(86, 4)) source = patch;
    else if (kind == 5 && patch < Show(86, 5)) source = patch + 132;
    else if (kind == 6 && patch < Show(86, 6)) source = patch + 68;
    else if ((kind == 23 || kind == 24) && patch < kMixes && g.position[static_cast<std::size_t>(patch)] != kNone)
      source = HwSync_DelaySource(kind, patch, g.position[static_cast<std::size_t>(patch)] + (kind == 23 ? kDspMixPathA : kDspMixPathB));
    else if (kind == 14 && patch < kMixes) {
      if (Topology_Query(page, MixField(patch, PageField::Owner), 2) == 5) {
        source = HwSync_MonitorMixSource(patch);
        // The last two mixes take their level from the monitor control instead of the gain stored
        // for the output.
        if (patch >= SysCfg_Get(17) - 2) gain = MonitorLevelCode(StateKey::MonitorLevel);
      } else {
        source = HwSync_MixSource(patch, objgroup::kMixProcB);
      }
    }
    const int off = Page_Get(page, PageSection::ProcChannels, c, PageField::Mute);
    const int remote = n >= 16 ? PageObj_Get(-2, 2, n - 16, objfield::kPatchFlag) : 0;
    // The remote flag is not passed to the sender below; it is in the record so that a change of
    // the flag alone sends the output again.
    const std::array<int, 6> record{kind, source, gain, off, remote, 0};
    if (Store(g.output_shadow[static_cast<std::size_t>(n)], record) || g.resend) Dsp_SendOutputRouting(n, source, gain, off);
  }
  for (int c = 0; c < 400; ++c) {
    const int entry = g.out_proc[static_cast<std::size_t>(c)];
    bool changed = CopyIfDiffers(page::ProcChannelOffset(c), page::kProcChannelSize);
    changed |= Store(g.out_proc_shadow[static_cast<std::size_t>(c)], entry);
    // An output that borrows processing has to be sent when the lender's record changes, though
    // its own record and its table entry stay the same.
    changed |= entry != c && ((entry == g.l_channel && l_changed) || (entry == g.r_channel && r_changed));
    if (changed || g.resend) Dsp_SendOutputPatch(c);
  }
}

void SendMonitor() {
  // A and B are the sources of the monitor pair, C and D those of the register. Each one that the
  // chosen headphone source doesn't set stays at none.
  int a = kDspSourceNone, b = kDspSourceNone, c = kDspSourceNone, d = kDspSourceNone;
  const int gain = MonitorLevelCode(StateKey::MonitorLevelNone);
  const int page = Page();
  switch (State_Get(StateKey::HeadphoneSource)) {
    case 0:
      // Looks only at the last two mixes: with 50 mixes these are 48 and 49. They count only when
      // a monitor strip owns them.
      for (int m = std::max(0, SysCfg_Get(17) - 2); m < std::min(kMixes, SysCfg_Get(17)); ++m) {
        const int owner = MixField(m, PageField::Owner);
        if (owner >= kStrips || StripKind(owner) != stripkind::kMonitor) continue;
        const int member = StereoMember(MixField(m, PageField::SubIndex));
        const int bus = MixField(m, PageField::Resource);
        if (member == 0) {
          a = HwSync_MixSource(m, objgroup::kMixProcB);
          if (bus != kNone) c = bus + 64;
        } else if (member == 1) {
          b = HwSync_MixSource(m, objgroup::kMixProcB);
          if (bus != kNone) d = bus + 64;
        }
      }
      break;
    case 1: {
      const int strip = State_Get(StateKey::CurrentStrip);
      const int o = Topology_StripObject(page, strip);
      if (o == kNone) break;
      if (Topology_Query(page, strip, 15) == 1) {
        // An input strip is heard at its patched source on both sides, with the same group offsets
        // as elsewhere. The register can follow only for group 4.
        const GroupIndex gi = Topology_MapOutput(3, Page_Get(page, PageSection::ProcObjects, o, PageField::Patch));
        const int s = gi.group == 4 ? gi.index : gi.group == 5 ? gi.index + 132 : gi.group == 6 ? gi.index + 68 : kDspSourceNone;
        a = b = s;
        if (gi.group == 4) c = d = s;
        const int option = Page_Get(page, PageSection::ProcObjects, o, static_cast<PageField>(17));
        if (option != 0 && option != kNone) {
          // With this option set the patch isn't used: the pair takes the alternative source and
          // the register takes the source from system setting 22.
          a = b = kDspSourceAlternative;
          c = d = SysCfg_Get(22);
        }
      } else if (o < kMixes) {
        a = b = HwSync_MixSource(o, objgroup::kMixProcB);
        const int bus = MixField(o, PageField::Resource);
        if (bus != kNone) c = d = bus + 64;
        // Both sides start on the strip's own mix; for a strip that isn't itself a mix, the
        // members with the same owner then replace the left and right side, which gives a stereo
        // strip its true pair.
        if (Topology_Query(page, strip, 14) != 1) {
          const int owner = Topology_Query(page, strip, 8);
          for (int m = 0; m < kMixes; ++m) {
            if (MixField(m, PageField::Owner) != owner) continue;
            const int member = StereoMember(MixField(m, PageField::SubIndex));
            if (member == 0) a = HwSync_MixSource(m, objgroup::kMixProcB);
            if (member == 1) b = HwSync_MixSource(m, objgroup::kMixProcB);
          }
        }
      }
      break;
    }
    case 2:
      a = State_GetAt(StateKey::MonitorSources, 0, 0, 0);
      b = State_GetAt(StateKey::MonitorSources, 0, 1, 0);
      break;
    default: break;
  }
  // A source set on either side replaces both A and B, so the side left unset becomes 255 and
  // doesn't keep the strip's source. C and D are not affected.
  if (Dsp_GetSourceA() != kNone || Dsp_GetSourceB() != kNone) {
    a = Dsp_GetSourceA();
    b = Dsp_GetSourceB();
  }
  // The pair's own register writes overwrite the register pair: it follows them, so that the
  // register holds C and D whatever changed, as after a resend of everything.
  const bool pair_sent = Store(g.monitor_sent, std::array<int, 3>{a, b, gain}) || g.resend;
  if (pair_sent) Dsp_SendMonitorPair(a, b, gain);
  if (Store(g.monitor_register_sent, std::array<int, 2>{c, d}) || g.resend || pair_sent) Dsp_SendMonitorRegister(c, d);
}

}  // namespace

// ---- requests and flags ----

void HwSync_RequestResendAll() {
  // A counter and not a flag: a request that arrives while a pass is running raises it past the
  // value that pass took, so the next pass serves it.
  ++g.requested;
  g.effects_resync = 1;
  if (status_kavi() != kKaviNoSystem) EngineUi_SystemUpdating();
}
void HwSync_RequestCheck() { g.check_requested = 1; }
int HwSync_GetErrorFlag() { return g.error; }
int HwSync_GetMixPosition(int mix) { return mix >= 0 && mix < kMixes ? g.position[static_cast<std::size_t>(mix)] : 0; }
// A channel out of range comes back unchanged, as if it used its own processing.
int HwSync_OutputProc(int channel) { return channel >= 0 && channel < 400 ? g.out_proc[static_cast<std::size_t>(channel)] : channel; }
int HwSync_GetEffectsResync() { return g.effects_resync; }
void HwSync_ClearEffectsResync() { g.effects_resync = 0; }
void HwSync_SetEffectsResync() { g.effects_resync = 1; }
bool HwSync_IsCheckRequested() { return g.check_requested != 0; }
// Stays true while errors or absent hardware keep passes from sending, because served moves on
// only after a complete one.
bool HwSync_ResendPending() { return g.requested != g.served; }
const std::vector<std::string>& HwSync_LimitLines() { return g.limit_lines; }
void Meter_SetSource(int selector, int value) {
  if (selector >= 0 && selector < 8) g.meter_sources[static_cast<std::size_t>(selector)] = value;
}
int HwSync_MeterSource(int selector) {
  return selector >= 0 && selector < 8 ? g.meter_sources[static_cast<std::size_t>(selector)] : 0;
}
void HwSync_ResetForTest() { g = Engine{}; }

// ---- source rules ----

int HwSync_MixSource(int mix, int group) {
  if (mix < 0 || mix >= kMixes || g.position[static_cast<std::size_t>(mix)] == kNone) return kNone;
  int r = g.position[static_cast<std::size_t>(mix)] + (group == objgroup::kMixProcA ? kDspMixPathA : kDspMixPathB);
  // An insert takes priority over a delay: with the insert on, the source is the internal line or
  // the unit's return, and the delay line isn't looked at. A unit entry that gives no source falls
  // back to the mix's own path.
  if (PageObj_Get(-2, group, mix, objfield::kInsertOn) != 0) {
    const int line = PageObj_Get(-2, group, mix, objfield::kInternalProcess);
    if (line < kLines) return line + kDspLineSources;
    const int s = UnitSource(PageObj_Get(-2, group, mix, objfield::kInsertTable), PageObj_Get(-2, group, mix, objfield::kInsertEntry));
    return s >= 0 ? s : r;
  }
  return HwSync_DelaySource(group, mix, r);
}

int HwSync_DelaySource(int group, int mix, int fallback) {
  const int line = DelayLineOf(group, mix);
  // The delay switch is read again here, so a line whose delay was switched off after the maps
  // were built isn't used as a source.
  if (PageObj_Get(-2, group, mix, objfield::kDelayOn) == 1 && line < kDelayLines) return Show(15, 16, line);
  return fallback;
}

int HwSync_MonitorMixSource(int mix) {
  if (mix < 0 || mix >= kMixes || g.position[static_cast<std::size_t>(mix)] == kNone) return kNone;
  // Without a monitor override a monitor mix is heard on its own B path. With one, the left and
  // right members take the override's sources and the other mixes stay on their path.
  if (Dsp_GetSourceA() == kNone && Dsp_GetSourceB() == kNone) return g.position[static_cast<std::size_t>(mix)] + kDspMixPathB;
  const int member = StereoMember(MixField(mix, PageField::SubIndex));
  if (member == 0) return Dsp_GetSourceA();
  if (member == 1) return Dsp_GetSourceB();
  return g.position[static_cast<std::size_t>(mix)] + kDspMixPathB;
}

// ---- checks ----

void HwSync_CheckMixes() {
  for (int m = 0; m < std::min(kMixes, SysCfg_Get(17)); ++m)
    if (MixField(m, PageField::Resource, 0) != kNone || MixField(m, PageField::Resource, 1) != kNone)
      Screen_Port().recheck_mix_buses(m);
}

int HwSync_CheckMixCount() {
  int count = 0;
  for (int m = 0; m < kMixes; ++m)
    if (MixField(m, PageField::Owner) != kNone) ++count;
  // Console type 2's own limit is not settled; 50 mixes never pass it.
  return SysCfg_Get(29) == 2 && count > kMixes ? 1 : 0;
}

int HwSync_CheckBusCount() {
  int count = 0;
  for (int bus = 0; bus < kBusRecords; ++bus)
    if (Page_Get(Page(), PageSection::Buses, bus, PageField::Owner) != kNone) ++count;
  // There are 105 records, so this reports only when each of them has an owner, and only on
  // console type 2.
  return count > 104 && SysCfg_Get(29) == 2 ? 1 : 0;
}

int HwSync_TrimBusAllocation() {
  const int io = Boards_GetIoCount();
  const int pages = State_Get(StateKey::PageCount);
  for (int p = 0; p < pages; ++p) {
    for (int c = 0; c < 64; ++c) {
      const int mix = Topology_MixOfProcChannel(p, c);
      if (mix == kNone || mix >= SysCfg_Get(17)) continue;
      // Each board serves eight channels: channel 19 asks for entry 2 of the board table. The
      // answer decides which of the mix's two resources is meant and which limit applies.
      const int side = State_GetAt(StateKey::BoardTable, c / 8, 1, 0) == 2 ? 1 : 0;
      const int limit = side == 1 ? 64 - io : SysCfg_Get(16);
      // With 24 I/O channels the limit of side 1 is 64 - 24 = 40, so resource 39 is kept and 40 is
      // replaced by the first free one on that page.
      const int resource = Page_Get(p, PageSection::Mixes, mix, PageField::Resource, side);
      if (resource != kNone && resource >= limit)
        Page_Set(p, PageSection::Mixes, mix, PageField::Resource, side, 0, Topology_FirstFreeResource(p, side));
    }
  }
  const int page = Page();
  // All pages are trimmed, but the error result looks only at the current page, after the
  // trimming.
  return Topology_CountMixResources(page, 0) > SysCfg_Get(16) || Topology_CountMixResources(page, 1) > 64 - io ? 1 : 0;
}

void HwSync_ReportLimits(int mix_error, int bus_error, int es_error, int input_error, int control_error, int dsp_error) {
  std::vector<std::string> lines;
  const auto line = [&](const char* format, int a, int b) {
    char text[80];
    std::snprintf(text, sizeof text, format, a, b);
    lines.emplace_back(text);
  };
  if (control_error) line("Deskora %d only works with WT %d", 12, 7);
  if (dsp_error && status_kavi() != kKaviNoSystem) {
    line("Deskora %d only works with DSP %d", 12, kDspVersion);
    // The senders stand still meanwhile (the link watch asks the board again): say so.
    lines.emplace_back("Nothing is sent to the boards until the DSP answers version " + std::to_string(kDspVersion));
  }
  if (mix_error) lines.emplace_back("Too many mix used in HARDCONFIG screen");
  if (bus_error) lines.emplace_back("Too many bus used in PATCHOUT screen");
  if (input_error) lines.emplace_back("Too many input processing used in PATCHIN screen");
  (void)es_error;  // the pass flags no page
  // The box takes the focus: touch it only when its lines change.
  if (lines == g.limit_lines) return;
  // An empty list is passed on as well when the last limit has gone, so that the box doesn't keep
  // old lines.
  g.limit_lines = lines;
  EngineUi_List(lines, 3);
}

// ---- the pass ----

void HwSync_Pass() {
  // Keeps a pass from starting inside another one: the shadows would be changed under the outer
  // pass's loops.
  if (g.in_pass) return;
  g.in_pass = true;
  if (!g.clock_sent) {
    Dsp_SendClockSource();
    g.clock_sent = true;
  }
  int e0 = 0, e1 = 0, e2 = 0;
  if (g.check_requested) {
    HwSync_CheckMixes();
    e1 = HwSync_CheckMixCount();
    e2 = HwSync_CheckBusCount();
    e0 = HwSync_TrimBusAllocation();
  }
  const int status = status_kavi();
  const int control = Boards_GetVersion(KAVI_SLOT_CONTROL, 0, 0);
  // Control versions 7 and 5 both pass, and absent hardware is no version error.
  const int e3 = !NoHardware(status) && control != 7 && control != 5 ? 1 : 0;
  const int e4 = Boards_HasDspBoard() && Boards_GetVersion(KAVI_SLOT_DSP, 0, 0) != kDspVersion ? 1 : 0;
  // An error keeps the check requested, so the tests run again in each pass until they succeed;
  // the request is dropped only then.
  g.check_requested = g.error = e0 | e1 | e2 | e3 | e4;
  HwSync_ReportLimits(e1, e0, 0, e2, e3, e4);
  Timing_Task(1, 1);
  if (g.error == 0 && !NoHardware(status)) {
    // The count is taken before anything is sent and stored as served at the end, so a request
    // made in between stays pending.
    const unsigned taken = g.requested;
    g.resend = taken != g.served;
    g.settle_until.reset();
    // The maps come first because the mix sources used by the gains already depend on the delay
    // lines; the gains come next because they set the positions the other senders use.
    BuildDelayMaps();
    SendGains();
    SendLineProcessing();
    SendObjectProcessing();
    SendStripMap();
    SendDelayLines();
    if (g.settle_until) {
      const auto now = plat::sys::SteadyNow();
      // Sleeps only for what is left: if the senders since the resend took 120 of the 300 ms, the
      // wait is 180 ms. The outputs must not be routed before it is over.
      if (*g.settle_until > now) plat::sys::Sleep(*g.settle_until - now);
      g.settle_until.reset();
    }
    HwSync_SendBusOutputs();
    SendPreamps();
    SendOutputs();
    SendMonitor();
    EsRemote_Exchange();
    g.served = taken;
    g.resend = false;
  }
  Timing_Task(1, 0);
  g.in_pass = false;
}

// Works out the whole table of 32 buses with two sides, then sends the entries that differ from
// the shadow. It can also be called through the hardware port between passes; the resend flag is
// then down, so only changes go out.
void HwSync_SendBusOutputs() {
  std::array<std::array<BusOut, 2>, 32> table;
  for (auto& bus : table) bus = {BusOut{kDspSourceNone, 180}, BusOut{kDspSourceNone, 180}};
  const int page = Page();
  for (int m = 0; m < kMixes; ++m) {
    for (int h = 0; h < 2; ++h) {
      const int bus = MixField(m, PageField::Resource, h);
      if (bus < 0 || bus >= 32) continue;
      BusOut& e = table[static_cast<std::size_t>(bus)][static_cast<std::size_t>(h)];
      if (Topology_Query(page, MixField(m, PageField::Owner), 2) == 5) {
        e.source = HwSync_MonitorMixSource(m);
        if (m >= SysCfg_Get(17) - 2) e.gain = MonitorLevelCode(StateKey::MonitorLevel);
      } else {
        e.source = HwSync_MixSource(m, objgroup::kMixProcB);
      }
    }
  }
  const uint8_t* resources = State_Block().at(cs::kInsertResources);
  // Inserts are entered after the mixes and overwrite side 0, so an insert wins over a mix that
  // has the same bus.
  for (int c = 0; c < 64; ++c) {
    const int bus = resources[c];
    if (bus >= 32) continue;
    BusOut& e = table[static_cast<std::size_t>(bus)][0];
    const int kind = Page_Get(page, PageSection::ProcChannels, c, PageField::PatchKind);
    const int patch = Page_Get(page, PageSection::ProcChannels, c, PageField::Patch);
    if (kind == 4 || kind == 5 || kind == 6) {
      int last = kNone;
      for (int o = 0; o < std::min(104, SysCfg_Get(18)); ++o)
        if (PageObj_Get(-2, objgroup::kProcObjects, o, objfield::kInsertEntry) == c) last = o;
      // If several objects use this channel as their insert, the last one decides. If none does,
      // the option counts as set and the alternative source is sent.
      const int option = last == kNone ? 1 : Page_Get(page, PageSection::ProcObjects, last, static_cast<PageField>(17));
      e.source = option != 0 && option != kNone ? kDspSourceAlternative : patch + (kind == 5 ? 132 : kind == 6 ? 68 : 0);
    } else if ((kind == 23 || kind == 24) && patch < kMixes) {
      e.source = g.position[static_cast<std::size_t>(patch)] + (kind == 23 ? kDspMixPathA : kDspMixPathB);
    }
    e.gain = 180;
  }
  for (int bus = 0; bus < 32; ++bus)
    for (int h = 0; h < 2; ++h) {
      const BusOut& e = table[static_cast<std::size_t>(bus)][static_cast<std::size_t>(h)];
      if (Store(g.bus_shadow[static_cast<std::size_t>(bus)][static_cast<std::size_t>(h)], e) || g.resend)
        Dsp_SendRouting(bus, e.source, e.gain, h);
    }
}

namespace {
// The model asks for the hardware check through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.request_check = HwSync_RequestCheck;
  port.check_mixes = HwSync_CheckMixes;
  port.trim_bus_allocation = HwSync_TrimBusAllocation;
  port.send_bus_outputs = HwSync_SendBusOutputs;
  return true;
}();
}  // namespace
