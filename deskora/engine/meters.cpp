// Meters: acquisition, ballistics, strip levels, meter sources and the meter bars.
#include "deskora/engine/meters.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/dynamics_tables.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/engine/timing.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

namespace {

MeterTables g;
// Channels the automatic gain reduction lowered in its current round.
std::array<std::uint8_t, 400> g_lowered{};
// Whether the last acquisition read the link meters.
bool g_link_read = false;
// Tests of the acquisition's arithmetic read every table whatever the screen.
bool g_read_all = false;

bool Shown(int screen) { return g_read_all || Screen_Port().is_current(screen); }

constexpr int kObjects = 104;
constexpr int kMixes = 50;
constexpr int kNoObject = 255;
// The shortest time between two acquisitions of the main loop.
constexpr int kMeterIntervalMs = 40;

int Page() { return Sel_GetPage(); }
int Show(int key, int a = 0, int b = 0) { return ShowCfg_Get(static_cast<ShowCfgKey>(key), a, b); }
int ClampCode(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); }
MeterRecord& Panel(int n) { return g.meters[static_cast<std::size_t>(kMeterFirstPanel + n)]; }
MeterRecord& StripMeter(int s) { return g.meters[static_cast<std::size_t>(kMeterFirstStrip + s)]; }
bool Hardware() {
  const int s = status_kavi();
  return s >= kKaviLocal && s <= kKaviSlave && Boards_HasDspBoard();
}

// One DSP request into a buffer of its full count; nothing when it did not arrive.
template <int N>
std::optional<std::array<std::int32_t, N>> Request(int kind, int start) {
  std::array<std::int32_t, N> values{};
  if (RequeteInfoDSP(kind, values.data(), start, N) != 1) return std::nullopt;
  return values;
}

// Requests kind from each start, count 56, converting each kept entry into `table`.
template <std::size_t M, class Convert>
void RequestObjects(int kind, std::array<std::uint8_t, M>& table, Convert convert) {
  for (int start : {0, 56}) {
    const auto values = Request<56>(kind, start);
    if (!values) continue;
    for (int i = 0; i < 56 && start + i < static_cast<int>(M); ++i)
      table[static_cast<std::size_t>(start + i)] = static_cast<std::uint8_t>(convert((*values)[static_cast<std::size_t>(i)]));
  }
}

// The objects a reading needs, as a set.
using ObjectSet = std::bitset<kObjects>;

// Requests kind for the blocks of eight objects that hold a member of `wanted`, each run of
// such blocks in one request of at most 56 values, as the full reading asks.
template <std::size_t M, class Convert>
void RequestWanted(int kind, std::array<std::uint8_t, M>& table, const ObjectSet& wanted, Convert convert) {
  constexpr int kBlock = 8, kBlocks = (kObjects + kBlock - 1) / kBlock, kMost = 56;
  const auto block_wanted = [&](int b) {
    for (int i = b * kBlock; i < std::min((b + 1) * kBlock, kObjects); ++i)
      if (wanted[static_cast<std::size_t>(i)]) return true;
    return false;
  };
  for (int b = 0; b < kBlocks;) {
    if (!block_wanted(b)) {
      ++b;
      continue;
    }
    int end = b + 1;
    while (end < kBlocks && (end - b + 1) * kBlock <= kMost && block_wanted(end)) ++end;
    const int start = b * kBlock, count = (end - b) * kBlock;
    std::array<std::int32_t, kMost> values{};
    if (RequeteInfoDSP(kind, values.data(), start, count) == 1)
      for (int i = 0; i < count && start + i < static_cast<int>(M); ++i)
        table[static_cast<std::size_t>(start + i)] = static_cast<std::uint8_t>(convert(values[static_cast<std::size_t>(i)]));
    b = end;
  }
}

void AutomaticGainReduction() {
  g_lowered.fill(0);
  Timer_Set(kTimerMeterHold, Timer_MeterHoldMs(State_GetAt(StateKey::MeterTimes, 0, 0, 0)) * 3 / 2);
  const int page = Page();
  for (int start : {0, 56}) {
    const auto values = Request<56>(1, start);
    if (!values) continue;
    for (int i = 0; i < 56; ++i) {
      const int j = start + i;
      if (j >= kObjects) break;
      const int v = std::clamp((*values)[static_cast<std::size_t>(i)], 0, 255);
      if (Page_Get(page, PageSection::ProcObjects, j, PageField::TestSignal) != 0 || v <= g.signal_threshold) continue;
      int c = Page_Get(page, PageSection::ProcObjects, j, PageField::Patch);
      if (c >= 80 && c < 144) {
        const int group = PageObj_Get(-2, 6, c - 80, objfield::kPatchKind);
        const int index = PageObj_Get(-2, 6, c - 80, objfield::kPatch);
        if (index < 64 && (group == 56 || group == 57 || group == 60 || group == 61))
          c = Topology_ProcChannel(group, index).channel;
      }
      if (c < 0 || c >= 400 || g_lowered[static_cast<std::size_t>(c)] != 0) continue;
      Page_Add(page, PageSection::IoChannels, c, PageField::Gain, 0, 0, -2);
      g_lowered[static_cast<std::size_t>(c)] = 1;
    }
  }
}

// The processing line whose gain reduction the mix screen's panel shows: the line of the
// selected mix strip's insert side; -1 when it shows none.
int ShownLine(int page) {
  const int s = Sel_GetStrip();
  const int obj = Topology_StripObject(page, s);
  if (obj == kNoObject || Topology_Query(page, s, stripq::kInputType) != 0 ||
      Topology_Query(page, s, stripq::kActsOnMix) == 0)
    return -1;
  const int group = Screen_Port().mix_panel_mode() == 1 ? objgroup::kMixProcA : objgroup::kMixProcB;
  const int line = PageObj_Get(-2, group, obj, objfield::kInternalProcess);
  if (line < 0 || line >= 16 || PageObj_Get(-2, group, obj, objfield::kInsertOn) != 1) return -1;
  return line;
}

// The kind 3 requests of this pass: with the strips' meter mode the reductions of the
// objects in `shown` (all of them when the tests read every table), else the last shown
// object's; the lines' reductions only while the mix screen shows one.
void RequestReductions(const ObjectSet& shown) {
  if (EngineUi_MeterModeFlag() != 0) {
    if (g_read_all) RequestObjects(3, g.object_reduction, Meter_DspReductionToCode);
    else RequestWanted(3, g.object_reduction, shown, Meter_DspReductionToCode);
  } else if (g.last_shown_object >= 0 && g.last_shown_object < kObjects) {
    const int object = g.last_shown_object;
    const int start = object / 8 * 8;
    if (const auto values = Request<8>(3, start))
      g.object_reduction[static_cast<std::size_t>(object)] =
          static_cast<std::uint8_t>(Meter_DspReductionToCode((*values)[static_cast<std::size_t>(object - start)]));
  }
  if (!g_read_all && (!Screen_Port().is_current(kScreenMix) || ShownLine(Page()) < 0)) return;
  if (const auto values = Request<24>(3, 120))
    for (int i = 8; i < 16; ++i)
      g.line_reduction[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Meter_DspReductionToCode((*values)[static_cast<std::size_t>(i)]));
}

int MixLevel(int mix) {
  const int p = HwSync_GetMixPosition(mix);
  return p >= 0 && p < kMixes ? g.mix_levels[static_cast<std::size_t>(p)] : 0;
}

int Selector(int n) { return g.selector[static_cast<std::size_t>(n)]; }

// The owners of the buses and mixes, read once for all the strips of a pass.
struct Owners {
  std::array<int, kObjects> bus{};
  std::array<int, kMixes> mix{};
};

Owners ReadOwners(int page) {
  Owners o;
  for (int i = 0; i < kObjects; ++i) o.bus[static_cast<std::size_t>(i)] = Page_Get(page, PageSection::Buses, i, PageField::Owner);
  for (int m = 0; m < kMixes; ++m) o.mix[static_cast<std::size_t>(m)] = Page_Get(page, PageSection::Mixes, m, PageField::Owner);
  return o;
}

// The objects whose meters the mix screen's strip bars show (the tall view draws them, the
// compact view none): levels of each laid-out bus strip's own object and of the buses it
// owns; gain reductions of its own object and of the selected strip's, which the panel
// shows.
struct ShownObjects {
  ObjectSet levels, reductions;
};

ShownObjects ObjectsShown(int page, const Owners& owners) {
  ShownObjects shown;
  const auto own_object = [&](int s) {
    const int obj = Topology_StripObject(page, s);
    return obj >= 0 && obj < kObjects && Topology_Query(page, s, stripq::kInputType) != 0 ? obj : -1;
  };
  if (const int obj = own_object(Sel_GetStrip()); obj >= 0) shown.reductions.set(static_cast<std::size_t>(obj));
  const int with_bars = EngineUi_StripsWithBars();
  std::bitset<kMeterStrips> strips;
  for (int s = 0; s < with_bars && s < kMeterStrips; ++s) {
    const int obj = own_object(s);
    if (obj < 0) continue;
    strips.set(static_cast<std::size_t>(s));
    shown.levels.set(static_cast<std::size_t>(obj));
    shown.reductions.set(static_cast<std::size_t>(obj));
  }
  for (int i = 0; i < kObjects; ++i) {
    const int owner = owners.bus[static_cast<std::size_t>(i)];
    if (owner >= 0 && owner < kMeterStrips && strips[static_cast<std::size_t>(owner)]) shown.levels.set(static_cast<std::size_t>(i));
  }
  return shown;
}

void ComputeStrip(int s, const Owners& owners) {
  const int page = Page();
  const int obj = Topology_StripObject(page, s);
  if (obj == kNoObject || s < 0 || s >= kMeterStrips) return;
  int h = 0, r = 0;
  if (Topology_Query(page, s, stripq::kInputType) != 0) {
    if (obj >= 0 && obj < kObjects) {
      h = g.object_levels[static_cast<std::size_t>(obj)];
      r = g.object_reduction[static_cast<std::size_t>(obj)];
    }
    for (int i = 0; i < kObjects; ++i)
      if (owners.bus[static_cast<std::size_t>(i)] == s) h = std::max<int>(h, g.object_levels[static_cast<std::size_t>(i)]);
  } else if (Topology_Query(page, s, stripq::kActsOnMix) != 0) {
    h = MixLevel(obj);
    for (int m = 0; m < kMixes; ++m)
      if (owners.mix[static_cast<std::size_t>(m)] == s) h = std::max(h, MixLevel(m));
    if (Topology_Query(page, s, stripq::kClass) == 5) {
      const StateKey key = State_Get(StateKey::MonitorSelection) == 3 ? StateKey::MonitorLevelNone : StateKey::MonitorLevel;
      const double gain = Gain_StepToDb(State_Get(key));
      const double db = h < 1 ? -96.0 : Meter_CodeToDb(h);
      h = Meter_DbToCode(20 * std::log10(std::pow(10.0, db / 20) * std::pow(10.0, gain / 200)));
    }
    if (PageObj_Get(-2, objgroup::kStrips, s, objfield::kStripKind) == 7) {
      const int member = PageObj_Get(-2, objgroup::kStrips, s, objfield::kStereoMember);
      if (member == 0) Panel(kPanelLeft).level = static_cast<float>(h);
      if (member == 1) Panel(kPanelRight).level = static_cast<float>(h);
    }
  }
  StripMeter(s).level = static_cast<float>(h);
  StripMeter(s).reduction = static_cast<float>(r);
}

}  // namespace

const MeterTables& Meter_Tables() { return g; }
MeterTables& Meter_TablesForTest() { return g; }
void Meter_ResetForTest() {
  g = MeterTables{};
  g_lowered.fill(0);
  g_link_read = false;
  g_read_all = false;
}
void Meter_ReadAllTablesForTest(bool all) { g_read_all = all; }

// ---- Meter scale ----

int Meter_DbToCode(double db) {
  const double half_steps = std::trunc((db + 89.5) * 2 + 1);
  return ClampCode(std::trunc((half_steps - 88) * 2.78));
}

double Meter_CodeToDb(double code) {
  if (code == 0) return -96;
  return ((code * 4 / 11 + 88) - 1) * 0.5 - 89.5;
}

int Meter_DspLevelToCode(int value) { return ClampCode(std::trunc((value - 88) * 2.78)); }
int Meter_DspReductionToCode(int value) { return ClampCode(std::trunc((180 - value) * 2.78)); }
int Meter_LinkToCode(int byte) {
  const int b = std::clamp(byte, 0, 255);
  return ClampCode(std::trunc(std::log(b + 1.0) / std::log(255.0) * 255));
}

// ---- Acquisition ----

void Meter_PeakHold(MeterRecord& r) {
  if (r.level > r.peak) {
    r.peak = r.level;
    r.hold = 0;
    return;
  }
  const int before = r.hold;
  r.hold = static_cast<std::uint8_t>(std::min(before + 1, 255));
  if (before >= 21) {
    r.peak = r.level;
    r.hold = 0;
  }
}

namespace {
// The link meters, shown by the Kavi screen's columns alone: read only while it is current.
// The first reading after a gap stands as it is read, without the decay from a stale level
// or a stale peak.
void ReadLinkMeters(double k) {
  const bool shown = Shown(kScreenKavi);
  const bool fresh = !g_link_read;
  g_link_read = shown;
  if (!shown) return;
  if (fresh) k = 1.0;
  for (int i = 0; i < kMeterLinkInputs; ++i) {
    const int b = Meter_LinkToCode(LecRap(i));
    g.link_inputs[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b);
    MeterRecord& r = g.meters[static_cast<std::size_t>(i)];
    if (fresh) r.peak = 0;
    const double c = b > r.level ? 1.0 : k;
    r.level = static_cast<float>((1 - c) * r.level + b * c);
    Meter_PeakHold(r);
  }
  const int first_output = SysCfg_Get(23);
  for (int i = 0; i < kMeterLinkOutputs; ++i) {
    const int b = Meter_LinkToCode(LecRap(first_output + i));
    g.link_outputs[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b);
    MeterRecord& r = g.meters[static_cast<std::size_t>(kMeterFirstOutput + i)];
    if (fresh) r.peak = 0;
    r.level = static_cast<float>((1 - k) * r.level + b * k);
    Meter_PeakHold(r);
  }
}
}  // namespace

bool Meter_Due() {
  // Passes also come between the beats, on the surface's answers and other input: the meters
  // need no reading more often than the beat, whose 45 ms a pass woken in between would halve.
  static std::optional<plat::sys::SteadyTime> last;
  const auto now = plat::sys::SteadyNow();
  if (last && now - *last < std::chrono::milliseconds(kMeterIntervalMs)) return false;
  last = now;
  return true;
}

void Meter_Acquire() {
  if (!Hardware()) {
    // Nothing is read: every meter stands empty, with no peak held from before, so that no
    // meter shows a level (or a clip) that is not there.
    g_link_read = false;
    Timing_Task(0, 1);
    Timing_Task(0, 0);
    for (MeterRecord& r : g.meters) r = MeterRecord{};
    return;
  }
  Timing_Task(0, 1);
  // A pass longer than a second (a start-up or file wait) settles the meter, no further; so
  // does the first pass, which has no time before it.
  const double k = std::clamp(Timing_SlotElapsedMs(0).value_or(1000) * 0.001, 0.0, 1.0);
  ReadLinkMeters(k);
  if (const auto values = Request<24>(6, 0))
    for (int i = 0; i < 24; ++i)
      g.selector[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Meter_DspLevelToCode((*values)[static_cast<std::size_t>(i)]));
  if (EngineUi_PreMeterState() != 0 && Timer_Get(kTimerMeterHold) == 0) AutomaticGainReduction();
  // The strips' tables only where strips or the stereo panels are drawn, and of the objects
  // only those the strips on screen show.
  const Owners owners = ReadOwners(Page());
  const bool mix = Shown(kScreenMix);
  if (mix) {
    const ShownObjects shown = ObjectsShown(Page(), owners);
    if (g_read_all) RequestObjects(0, g.object_levels, Meter_DspLevelToCode);
    else RequestWanted(0, g.object_levels, shown.levels, Meter_DspLevelToCode);
    RequestReductions(shown.reductions);
  }
  if (mix || Shown(kScreenKavi))
    if (const auto values = Request<56>(4, 0))
      for (int i = 0; i < kMixes; ++i)
        g.mix_levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Meter_DspLevelToCode((*values)[static_cast<std::size_t>(i)]));
  Timing_Task(0, 0);

  for (int n = 0; n < kMeterPanels; ++n) {
    Panel(n).level = 0;
    Panel(n).reduction = 0;
  }
  for (int s = 0; s < kMeterStrips; ++s) {
    ComputeStrip(s, owners);
    Meter_PeakHold(StripMeter(s));
  }
  if (Screen_Port().is_current(kScreenMix)) {
    Meter_SelectSourcesMix();
  } else if (Screen_Port().is_current(kScreenKavi)) {
    Meter_SelectSourcesKavi();
  }
  Meter_PeakHold(Panel(kPanelLeft));
  Meter_PeakHold(Panel(kPanelRight));
}

void Meter_Reset(int index) {
  // Only the seven panel meters exist; an index past them is ignored.
  if (index < 0 || index >= kMeterPanels) return;
  MeterRecord& r = Panel(index);
  r.level = r.peak = r.reduction = 0;
}

int Meter_GetLevel(int type, int index) {
  MeterRecord& r = Panel(kPanelSelected);
  if (index >= 0 && index < ShowCfg_Get(ShowCfgKey::Capacity, type)) {
    int source = index;
    if (type == 5) source += 132;
    if (type == 6) source += 68;
    if (type == 21) source = HwSync_GetMixPosition(index) + kDspMixPathB;
    Meter_SetSource(0, source);
    r.level = Selector(0);
  } else {
    r.level = 0;
  }
  Meter_PeakHold(r);
  return static_cast<int>(r.level);
}

void Meter_UpdateSignalThreshold() {
  const int t = static_cast<int>(std::trunc((State_Get(StateKey::SignalThreshold) + 89.5) * 2 + 1));
  g.signal_threshold = std::min(t, 240);
}

void Meter_RequestRedraw() { g.redraw = 1; }
void Meter_RedrawDone() { g.redraw = 0; }

void Meter_ComputeStrip(int s) { ComputeStrip(s, ReadOwners(Page())); }

void Meter_SelectedDynamics(int channel) {
  const int page = Page();
  auto part = [&](int code) { return Page_Get(page, PageSection::ProcChannels, channel, PageField::Compressor, 0, code); };
  const double level = std::min(Meter_CodeToDb(Panel(kPanelSelected3).level), 0.0);
  const int step = part(7) / 3 + 3;
  const double ratio = step > 31 ? 1.0 : Dynamics_RatioTableValue(step);
  const double c = ratio > 0 ? 1.0 / ratio : 1.0;
  const double threshold = part(9) != 0 ? Dynamics_ThresholdTableValue(part(4) / 3) : 10.0;
  const double a = std::clamp(threshold < level ? (level - threshold) * (1 - c) : 0.0, 0.0, 48.0);
  Panel(kPanelDynamicsB).level = static_cast<float>(Meter_DbToCode(std::max(level - a, -48.0)));
  Panel(kPanelDynamicsA).reduction = static_cast<float>((180 - ((std::max(-a, -48.0) + 89.5) * 2 + 1)) * 2.78);
}

void Meter_SelectSourcesKavi() {
  const int channel = Sel_GetProcChannel();
  const int kind = PageObj_Get(-2, 0, channel, objfield::kPatchKind);
  const int patch = PageObj_Get(-2, 0, channel, objfield::kPatch);
  const int source = kind == 4 ? patch : kind == 14 ? HwSync_MixSource(patch, objgroup::kMixProcB) : 255;
  Meter_SetSource(0, source);
  Panel(kPanelSelected).level = static_cast<float>(Selector(0));
  Panel(kPanelSelected2).level = static_cast<float>(Selector(16));
  Panel(kPanelSelected3).level = static_cast<float>(Selector(1));
  Panel(kPanelDynamicsA).reduction = 0;
  if (IoName_OutputBoardKind(channel, 0) == 5) {
    Meter_SetSource(1, source);
    Meter_SelectedDynamics(channel);
  }
}

void Meter_SelectSourcesMix() {
  const int page = Page();
  const int s = Sel_GetStrip();
  const int obj = Topology_StripObject(page, s);
  if (obj == kNoObject) return;
  if (Topology_Query(page, s, stripq::kInputType) != 0) {
    if (obj < 0 || obj >= kObjects) return;
    const int patch = Page_Get(page, PageSection::ProcObjects, obj, PageField::Patch);
    int source = patch;
    if (Page_Get(page, PageSection::ProcObjects, obj, PageField::TestSignal) != 0) source = kDspSourceAlternative;
    else if (patch >= 80 && patch < 144) source = patch - 12;
    else if (patch >= 64 && patch < 80) source = patch + 68;
    else if (patch == 255) source = kDspSourceNone;
    Meter_SetSource(0, source);
    if (PageObj_Get(-2, objgroup::kProcObjects, obj, objfield::kInsertOn) != 0) {
      const int unit = PageObj_Get(-2, objgroup::kProcObjects, obj, objfield::kInsertTable);
      const int entry = PageObj_Get(-2, objgroup::kProcObjects, obj, objfield::kInsertEntry);
      const int kind = Show(unit, entry, 17);
      const int base = Show(unit, entry, 18);
      if (kind == 4) Meter_SetSource(1, base);
      if (kind == 5) Meter_SetSource(1, base + 132);
      if (kind == 6) Meter_SetSource(1, base + 68);
    }
    Meter_SetSource(2, obj + 240);
    Panel(kPanelSelected).level = static_cast<float>(Selector(0));
    Panel(kPanelSelected).peak = static_cast<float>(Selector(8));
    Panel(kPanelSelected2).level = static_cast<float>(Selector(16));
    Panel(kPanelSelected3).level = static_cast<float>(Selector(1));
    Panel(kPanelSelected3).peak = static_cast<float>(Selector(9));
    Panel(kPanelDynamicsA).reduction = g.object_reduction[static_cast<std::size_t>(obj)];
    Panel(kPanelDynamicsB).level = static_cast<float>(Selector(2));
    Panel(kPanelDynamicsB).peak = static_cast<float>(Selector(10));
    g.last_shown_object = obj;
    return;
  }
  if (Topology_Query(page, s, stripq::kActsOnMix) == 0) return;
  const int position = HwSync_GetMixPosition(obj);
  Meter_SetSource(0, position + kDspMixPathB);
  const int side = Screen_Port().mix_panel_mode();
  if (side == 1) {
    Meter_SetSource(1, position + kDspMixPathA);
  } else if (side == 2) {
    Meter_SetSource(1, position + kDspMixPathB);
  } else {
    Meter_SetSource(1, HwSync_MixSource(obj, objgroup::kMixProcB));
    Meter_SelectedDynamics(Topology_MixChannel(page, obj));
  }
  if (const int line = ShownLine(page); line >= 0) {
    Meter_SetSource(2, line + kDspLineSources);
    // Only lines 0..7 have a reduction reading; the others stay at none.
    Panel(kPanelDynamicsA).reduction = g.line_reduction[static_cast<std::size_t>(8 + line)];
  }
}

namespace {
// The model has the signal lamps follow their setting through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.update_signal_threshold = Meter_UpdateSignalThreshold;
  return true;
}();
}  // namespace
