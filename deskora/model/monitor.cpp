/*
 * Decides what the monitoring listens to. A cue press works on the element whose level the strip
 * moves: it is tested against the priority, may assign a circuit instead, may drop other cues,
 * then flips the flag and picks the monitor selection. The flags live in the console state, and
 * the hooks at the end keep an owner strip and its buses or mixes in step. Monitor_ValidateCues
 * drops flags that no longer fit the page and derives InputCued and MixCued from the strip flags;
 * the priority tests and the master fallback read those two keys, so they depend on it.
 */
#include "deskora/model/monitor.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

namespace {

MonitorState g_state;

// Stands for no owner, no strip kind, no circuit and no source alike, so one comparison serves for
// each of these.
constexpr int kNone = 255;
constexpr int kStrips = 84;
constexpr int kBusRecords = 105;
constexpr int kMixes = 50;
constexpr int kClassStrip = 0;
constexpr int kClassBus = 1;
constexpr int kClassMix = 2;
constexpr int kLastMaster = 83;
// Monitor selections remembered to return to: after the inputs' cues, the outputs' cues, and
// when "Master if no cue" takes over.
constexpr StateKey kReturnAfterInputs = StateKey{46};
constexpr StateKey kReturnAfterOutputs = StateKey{47};
constexpr StateKey kReturnToMaster = StateKey{48};

int Key(StateKey key) { return State_Get(key); }
void SetKey(StateKey key, int value) { State_Set(key, value); }
int KeyAt(StateKey key, int cls, int index) { return State_GetAt(key, 0, cls, index); }

int Cue(int cls, int index) { return KeyAt(StateKey::CueFlags, cls, index); }
// With side effects: the hooks carry the flag to owners and owned objects.
void SetCue(int cls, int index, int value) { State_SetAt(StateKey::CueFlags, 0, cls, index, value); }
// Without side effects; only written when it changes anything.
void ClearFlag(StateKey key, int cls, int index) {
  if (KeyAt(key, cls, index) != 0) State_Access(AccessMode::Init, key, 0, cls, index, 0);
}
// Writes even an unchanged value. The hooks store the counterpart flag through this, so that
// carrying a flag from owner to element does not set off the opposite hook.
void StoreFlag(StateKey key, int cls, int index, int value) {
  State_Access(AccessMode::Init, key, 0, cls, index, value);
}

int Page() { return Sel_GetPage(); }
int Query(int page, int strip, int question) { return Topology_Query(page, strip, question); }
bool IsInputType(int page, int strip) { return Query(page, strip, stripq::kInputType) == 1; }
bool DrivesMix(int page, int strip) { return Query(page, strip, stripq::kActsOnMix) == 1; }
int Kind(int page, int strip) { return Query(page, strip, stripq::kKind); }

// Strips have no owner of their own, so class 0 answers 255, as does a class of 255.
int Owner(int page, int cls, int index) {
  if (cls == kClassBus) return Page_Get(page, PageSection::Buses, index, PageField::Owner);
  if (cls == kClassMix) return Page_Get(page, PageSection::Mixes, index, PageField::Owner);
  return kNone;
}
int MixSide(int page, int mix) { return Page_Get(page, PageSection::Mixes, mix, PageField::SubIndex); }
// The stereo member code of a strip: 0 left, 1 right, 2 centre, 3 mono.
int SideCode(int page, int strip) { return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStereoMember); }
bool LeftOrRight(int code) { return code == 0 || code == 1; }

// One strip can be left out of the search through except; the level control uses this to disregard
// strip 82.
bool AnyStripOfKind(int page, int kind, int except) {
  for (int s = 0; s < kStrips; ++s)
    if (s != except && Kind(page, s) == kind) return true;
  return false;
}

// Step 3 of the cue toggle: a cue that the priorities or the strip's kind refuse.
bool CueRefused(int page, int s, int cls) {
  const int priority = Key(StateKey::MonitorPriority);
  // At priority 1 the outputs win: an input cannot be cued over a cued mix. With "Master if no
  // cue" on, cued mixes that belong to MASTER strips do not count, because that cue may be just
  // the automatic one.
  if (IsInputType(page, s) && priority == 1 && Key(StateKey::MixCued) != 0) {
    if (Key(StateKey::MasterIfNoCue) == 0) return true;
    for (int m = 0; m < kMixes; ++m)
      if (Cue(kClassMix, m) != 0 && Kind(page, Owner(page, kClassMix, m)) != stripkind::kMaster) return true;
  }
  // The mirror case at priority 0: a cued input keeps outputs from being cued. Other priorities
  // refuse neither side.
  if (DrivesMix(page, s) && priority == 0 && Key(StateKey::InputCued) != 0) return true;
  // Monitor_ToggleCue(255) ends here, which makes it a way to run the master fallback without
  // touching a cue.
  if (cls == kNone) return true;
  const int kind = Kind(page, s);
  return kind == stripkind::kMonitor || kind == stripkind::kMonitorFollower || kind == stripkind::kVca;
}

// Step 7 of the cue toggle: APL keeps one cue on the outputs, except the left and right
// sides of the last master strip.
void AplExclusion(int page, int s, int index) {
  const int owner = Owner(page, kClassMix, index);
  const int side = SideCode(page, s);
  int last_owner = kNone;
  int last_side = kNone;
  // The mix with the highest index counts as the last one, whatever the order in which the cues
  // were pressed.
  if (Key(StateKey::MixCued) != 0) {
    int last = kNone;
    for (int m = 0; m < kMixes; ++m)
      if (Cue(kClassMix, m) != 0) last = m;
    // A stale key 45 with no mix cued leaves the last mix unknown.
    if (last != kNone) {
      last_owner = Owner(page, kClassMix, last);
      last_side = SideCode(page, MixSide(page, last));
    }
  }
  // With strip 83 owning both mixes, a cued left side (0) and a new right side (1) may sound
  // together. Left with left, or any centre or mono side, is no pair, and the older cue goes.
  const bool stereo_pair = owner == kLastMaster && last_owner == kLastMaster && LeftOrRight(side) &&
                           LeftOrRight(last_side) && side != last_side;
  const int priority = Key(StateKey::MonitorPriority);
  if (!stereo_pair && (DrivesMix(page, s) || priority != 0)) Monitor_ClearMixCues();
  // Priority 1 keeps the input cues, since they are to be heard again once the output cue ends.
  if (DrivesMix(page, s) && Key(StateKey::InputCued) != 0 && priority != 1) Monitor_ClearBusCues();
}

// Step 11: with "Master if no cue", a console left without cue listens to the first
// MASTER strip.
void MasterIfNoCue(int page, bool turned_off) {
  if (Key(StateKey::MasterIfNoCue) == 0) return;
  // The two keys read next may be stale after a toggle, so they are derived afresh from the strip
  // flags first.
  Monitor_ValidateCues();
  if (Key(StateKey::InputCued) == 0 && Key(StateKey::MixCued) == 0) {
    // The search stops at the first MASTER strip; further ones stay uncued.
    for (int s = 0; s < kStrips; ++s) {
      if (Kind(page, s) != stripkind::kMaster) continue;
      SetCue(kClassStrip, s, 1);
      break;
    }
    if (turned_off) {
      // Monitor_SwitchSource turns a selection that is already active into 3, hence the comparison
      // before the call.
      const int back = Key(kReturnToMaster);
      if (back != Key(StateKey::MonitorSelection)) Monitor_SwitchSource(back);
      SetKey(StateKey::MonitorSelection, back);
    }
  }
  // Run again because the automatic master cue has changed the strip flags since the first pass.
  Monitor_ValidateCues();
}

}  // namespace

const MonitorState& Monitor_State() { return g_state; }
void Monitor_ResetState() { g_state = MonitorState{}; }

// Values are held to a byte: -1 becomes 0 and 300 becomes 255, which reads as no source.
void Monitor_SetSelectedSource(int object_class, int index, int second_index) {
  g_state.selected_source = {static_cast<std::uint8_t>(std::clamp(object_class, 0, 255)),
                             static_cast<std::uint8_t>(std::clamp(index, 0, 255)),
                             static_cast<std::uint8_t>(std::clamp(second_index, 0, 255))};
}

bool Monitor_IsSoloInPlace() { return g_state.solo_in_place != 0; }
void Monitor_SetSoloInPlaceForTests(bool on) { g_state.solo_in_place = on ? 1 : 0; }
void Monitor_ClearSoloInPlace() { g_state.solo_in_place = 0; }
int Monitor_GetSelectedCircuit() { return g_state.selected_circuit; }
void Monitor_SetSelectedCircuit(int circuit) {
  g_state.selected_circuit = static_cast<std::uint8_t>(std::clamp(circuit, 0, 255));
}

// ---- Clearing ----

void Monitor_ClearBusCues() {
  // Strips of both sides share one set of flags, so the page is asked for the type and output
  // strips keep their cues. The buses and strips are cleared separately because ClearFlag does not
  // run the hooks.
  const int page = Page();
  for (int b = 0; b < kBusRecords; ++b) ClearFlag(StateKey::CueFlags, kClassBus, b);
  for (int s = 0; s < kStrips; ++s)
    if (IsInputType(page, s)) ClearFlag(StateKey::CueFlags, kClassStrip, s);
  SetKey(StateKey::InputCued, 0);
}

void Monitor_ClearMixCues() {
  const int page = Page();
  for (int m = 0; m < kMixes; ++m) ClearFlag(StateKey::CueFlags, kClassMix, m);
  for (int s = 0; s < kStrips; ++s)
    if (DrivesMix(page, s)) ClearFlag(StateKey::CueFlags, kClassStrip, s);
  SetKey(StateKey::MixCued, 0);
}

// Needs no page: strips are cleared whatever their type, including those that are neither input
// nor output on the current page.
void Monitor_ClearAllCues() {
  for (int b = 0; b < kBusRecords; ++b) ClearFlag(StateKey::CueFlags, kClassBus, b);
  for (int m = 0; m < kMixes; ++m) ClearFlag(StateKey::CueFlags, kClassMix, m);
  for (int s = 0; s < kStrips; ++s) ClearFlag(StateKey::CueFlags, kClassStrip, s);
  SetKey(StateKey::InputCued, 0);
  SetKey(StateKey::MixCued, 0);
}

// ---- Cue toggle ----

void Monitor_ToggleCue(int s) {
  const int page = Page();
  // A strip of 255 answers 255 to every question.
  const int cls = Query(page, s, stripq::kLevelSection);
  // Class and index name the element behind the fader, so the flags read below may be those of a
  // bus or a mix and not of the strip itself.
  const int index = Query(page, s, stripq::kLevelElement);
  const int cue = Cue(cls, index);
  const int solo = KeyAt(StateKey::SoloInPlace, cls, index);

  if (Monitor_IsSoloInPlace()) {
    if (IsInputType(page, s)) {
      // Pressing cue on a soloed input takes its solo away and adds no cue. Without a solo the cue
      // is flipped, and with the Solo key on a new cue replaces the earlier ones.
      if (solo == 0) {
        if (Key(StateKey::Solo) != 0 && cue == 0) Monitor_ClearAllCues();
        SetCue(cls, index, cue == 0 ? 1 : 0);
      } else {
        Monitor_ToggleSoloInPlace(s);
      }
    }
    Monitor_ValidateCues();
    return;
  }

  // With the Solo key on, a new cue replaces those on its own side; priority 2 treats inputs and
  // outputs as one side and clears both. Turning a cue off clears nothing else.
  if (Key(StateKey::Solo) != 0 && cue == 0) {
    if (IsInputType(page, s)) Monitor_ClearBusCues();
    if (DrivesMix(page, s)) Monitor_ClearMixCues();
    if (Key(StateKey::MonitorPriority) == 2) Monitor_ClearAllCues();
  }
  if (CueRefused(page, s, cls)) {
    MasterIfNoCue(page, false);
    return;
  }
  // While a circuit is selected, the press assigns it instead of cueing. With circuit 4 selected,
  // 255 becomes 4 and the next press gives 255 again; an element that holds 6 also goes to 255
  // first, not to 4.
  if (g_state.selected_circuit != kNone) {
    const int circuit = KeyAt(StateKey::MonitorCircuit, cls, index);
    State_SetAt(StateKey::MonitorCircuit, 0, cls, index, circuit == kNone ? g_state.selected_circuit : kNone);
    MasterIfNoCue(page, false);
    return;
  }
  const int kind = Kind(page, s);
  // The master cue may be the automatic one, so it has to give way before another strip is cued. A
  // MASTER strip or its follower is exempt, as the press is about that cue itself.
  if (Key(StateKey::MasterIfNoCue) != 0 && kind != stripkind::kMaster && kind != stripkind::kMasterFollower) {
    for (int t = 0; t < kStrips; ++t)
      if (Kind(page, t) == stripkind::kMaster) SetCue(kClassStrip, t, 0);
  }
  const int priority = Key(StateKey::MonitorPriority);
  if (cue == 0) {
    // An output is about to take over from cued inputs, so the selection they were heard on is
    // kept for the way back.
    if (DrivesMix(page, s) && priority == 1 && Key(StateKey::InputCued) != 0)
      SetKey(kReturnAfterInputs, Key(StateKey::MonitorSelection));
    if (IsInputType(page, s) && priority == 0 && Key(StateKey::MixCued) != 0)
      SetKey(kReturnAfterOutputs, Key(StateKey::MonitorSelection));
    // The exclusion has to come before the new flag is set, or it would clear the new cue together
    // with the old ones.
    if (Key(StateKey::MonitorMode) == 2) AplExclusion(page, s, index);
  }

  SetCue(cls, index, cue == 0 ? 1 : 0);

  const bool turned_off = cue != 0;
  if (turned_off) {
    // Brings InputCued and MixCued up to date, as the returns below depend on whether the other
    // side still has a cue.
    Monitor_ValidateCues();
    const int selection = Key(StateKey::MonitorSelection);
    // Say priority is 1 and inputs are heard on selection 5. Cueing an output with circuit 7
    // stores 5 and switches to 7; once the last output cue is off and inputs are still cued, 5
    // differs from 7 and the monitor goes back to 5.
    if (DrivesMix(page, s) && priority == 1 && Key(StateKey::MixCued) == 0 && Key(StateKey::InputCued) != 0 &&
        Key(kReturnAfterInputs) != selection)
      Monitor_SwitchSource(Key(kReturnAfterInputs));
    // The selection is read again here because the switch above may just have changed it.
    if (IsInputType(page, s) && priority == 0 && Key(StateKey::InputCued) == 0 && Key(StateKey::MixCued) != 0 &&
        Key(kReturnAfterOutputs) != Key(StateKey::MonitorSelection))
      Monitor_SwitchSource(Key(kReturnAfterOutputs));
  } else {
    const int circuit = KeyAt(StateKey::MonitorCircuit, cls, index);
    // An element with its own circuit brings the monitor to it. The second test matters: switching
    // to the active selection would turn it into 3.
    if (circuit != kNone && circuit != Key(StateKey::MonitorSelection)) Monitor_SwitchSource(circuit);
  }
  MasterIfNoCue(page, turned_off);
}

// ---- Validation ----

void Monitor_ValidateCues() {
  const int page = Page();
  const int group = PageObj_Get(page, objgroup::kPageGroupNumber, 0, 0);
  // The first call takes the current group as already seen, so that starting up does not count as
  // a page change and wipe the cues of free faders.
  if (!g_state.page_group_known) {
    g_state.page_group_seen = group;
    g_state.page_group_known = true;
  }
  const bool free_faders_moved =
      ShowCfg_Get(ShowCfgKey::FaderFreeGroups) != 0 && group != g_state.page_group_seen;

  const int buses = SysCfg_Get(18);
  for (int b = 0; b < buses; ++b) {
    const int owner = Owner(page, kClassBus, b);
    // An owner without a kind is not on this page, so both flags go. A bus of a free fader loses
    // just its cue after a group change and keeps its solo in place.
    if (Kind(page, owner) == kNone) {
      ClearFlag(StateKey::CueFlags, kClassBus, b);
      ClearFlag(StateKey::SoloInPlace, kClassBus, b);
    } else if (free_faders_moved && owner < kStrips && State_GetAt(StateKey::FaderFree, owner, 0, 0) != 0) {
      ClearFlag(StateKey::CueFlags, kClassBus, b);
    }
  }
  if (free_faders_moved) {
    for (int s = 0; s < kStrips; ++s)
      if (State_GetAt(StateKey::FaderFree, s, 0, 0) != 0) ClearFlag(StateKey::CueFlags, kClassStrip, s);
  }
  g_state.page_group_seen = group;

  for (int m = 0; m < kMixes; ++m) {
    // A mix without its owner loses cue and source; if just the strip for its side is missing, the
    // cue stays and the source is reset to 255.
    if (Kind(page, Owner(page, kClassMix, m)) == kNone) {
      ClearFlag(StateKey::CueFlags, kClassMix, m);
      StoreFlag(StateKey::ObjectSource, kClassMix, m, kNone);
    } else if (Kind(page, MixSide(page, m)) == kNone) {
      StoreFlag(StateKey::ObjectSource, kClassMix, m, kNone);
    }
  }

  bool input_cued = false;
  bool output_cued = false;
  for (int s = 0; s < kStrips; ++s) {
    // Followers hold no flags of their own, since their cue belongs to the element they follow.
    if (Kind(page, s) == kNone || Query(page, s, stripq::kFollower) == 1) {
      ClearFlag(StateKey::CueFlags, kClassStrip, s);
      ClearFlag(StateKey::SoloInPlace, kClassStrip, s);
      StoreFlag(StateKey::ObjectSource, kClassStrip, s, kNone);
      continue;
    }
    if (Cue(kClassStrip, s) == 0) continue;
    if (IsInputType(page, s)) input_cued = true;
    if (DrivesMix(page, s)) output_cued = true;
  }
  // Both keys come from the strip flags alone. A bus or mix cue counts here just through its owner
  // strip, which is why the hooks must carry it there.
  SetKey(StateKey::InputCued, input_cued ? 1 : 0);
  SetKey(StateKey::MixCued, output_cued ? 1 : 0);
  Screen_Port().update_cue_source();

  bool any_cue = false;
  for (int b = 0; b < kBusRecords && !any_cue; ++b) any_cue = Cue(kClassBus, b) != 0;
  for (int m = 0; m < kMixes && !any_cue; ++m) any_cue = Cue(kClassMix, m) != 0;
  for (int s = 0; s < kStrips && !any_cue; ++s) any_cue = Cue(kClassStrip, s) != 0;
  // The chosen source survives when nothing is cued, input is sent to monitoring and solo in place
  // is off. In other cases it is reset to 255 before the pair goes to the hardware.
  if (!(!any_cue && Key(StateKey::SendInputToMonitoring) != 0 && !Monitor_IsSoloInPlace()))
    g_state.selected_source = {kNone, kNone, kNone};

  const auto& src = g_state.selected_source;
  Hardware_Port().set_source_pair(KeyAt(StateKey::ObjectSource, src[0], src[1]), KeyAt(StateKey::ObjectSource, src[0], src[2]));

  // The priority masks the losing side in its key but leaves its flags set. At priority 1 with
  // both sides cued, InputCued becomes 0, and the next validation after the output cue has gone
  // makes it 1 again.
  if (!Monitor_IsSoloInPlace()) {
    const int priority = Key(StateKey::MonitorPriority);
    if (priority == 1 && output_cued) SetKey(StateKey::InputCued, 0);
    if (priority == 0 && input_cued) SetKey(StateKey::MixCued, 0);
  }
}

// ---- Monitor selection and level ----

void Monitor_SwitchSource(int n) {
  // Read before the selection changes, so that it can be compared with the level in force
  // afterwards.
  const int before = Key(StateKey::MonitorLevel);
  // Choosing the active selection again deselects it: with 5 active, 5 gives 3, the value for
  // which a separate level is kept.
  SetKey(StateKey::MonitorSelection, Key(StateKey::MonitorSelection) == n ? 3 : n);
  Hardware_Port().update_page_leds();
  Hardware_Port().send_leds();

  const int page = Page();
  const int selection = Key(StateKey::MonitorSelection);
  const int first_monitor_mix = SysCfg_Get(17) - 2;
  constexpr int kOutputs = 144;
  for (int c = 0; c < kOutputs; ++c) {
    if (Page_Get(page, PageSection::ProcChannels, c, PageField::PatchKind) != 14) continue;
    const int mix = Page_Get(page, PageSection::ProcChannels, c, PageField::Patch);
    if (mix < first_monitor_mix || mix >= kMixes) continue;
    if (Kind(page, Owner(page, kClassMix, mix)) != stripkind::kMonitor) continue;
    const int circuit = Page_Get(page, PageSection::ProcChannels, c, PageField::Engine);
    // Of the outputs patched to a monitor mix, those of the selected circuit are opened and the
    // others muted: with selection 5, engine 5 gets 0 and engine 6 gets 1.
    Page_Set(page, PageSection::ProcChannels, c, PageField::Mute, 0, 0, circuit != selection ? 1 : 0);
  }
  // The patches of muted outputs go out ahead of the bus outputs, so the circuits being left are
  // silenced first.
  for (int c = 0; c < kOutputs; ++c) {
    if (Page_Get(page, PageSection::ProcChannels, c, PageField::Engine) != kNone &&
        Page_Get(page, PageSection::ProcChannels, c, PageField::Mute) == 1)
      Hardware_Port().send_output_patch(c);
  }

  // A rising level reaches the outputs after the switch has settled, a falling one before.
  const int after = Key(StateKey::MonitorLevel);
  constexpr auto kSettle = std::chrono::milliseconds(100);
  // From 40 to 90 the wait comes before the send, from 90 to 40 after it, and an equal level does
  // not wait. The caller is blocked for those 100 ms.
  if (before < after) plat::sys::Sleep(kSettle);
  Hardware_Port().send_bus_outputs();
  if (after < before) plat::sys::Sleep(kSettle);
  Hardware_Port().request_full_refresh();
}

void Monitor_TogglePflAfl() {
  Hardware_Port().flash_led(31);
  SetKey(StateKey::PflAfl, Key(StateKey::PflAfl) == 0 ? 1 : 0);
}

void Monitor_CycleMode() {
  Hardware_Port().flash_led(32);
  switch (Key(StateKey::MonitorMode)) {
    case 0:
      SetKey(StateKey::MonitorMode, 1);
      break;
    case 1:
      // Declining does not stay in mode 1 but goes on to mode 0, so the key still cycles without
      // entering mode 2.
      if (Operator_OkCancel("Switch APL mode and clear all cue", 1) != 1) {
        SetKey(StateKey::MonitorMode, 0);
        break;
      }
      Monitor_ClearAllCues();
      SetKey(StateKey::MonitorMode, 2);
      // With the cues gone, this lets the master fallback choose what is heard.
      Monitor_ToggleCue(kNone);
      if (Key(StateKey::MonoMonitoring) != 0) {
        Operator_Ok("Mono monitoring for outputs impossible in this mode", 0);
        SetKey(StateKey::MonoMonitoring, 0);
      }
      break;
    default:
      SetKey(StateKey::MonitorMode, 0);
      break;
  }
}

void Monitor_AdjustLevelFromEvent() {
  // A MONITOR fader sets the level itself.
  if (AnyStripOfKind(Page(), stripkind::kMonitor, 82)) return;
  // Selection 3 has its own level, so adjusting it leaves the normal monitor level alone. The sum
  // is held to the range: 120 plus 10 gives 127.
  const StateKey key = Key(StateKey::MonitorSelection) == 3 ? StateKey::MonitorLevelNone : StateKey::MonitorLevel;
  SetKey(key, std::clamp(Key(key) + Hardware_Port().input_event_value2(), 0, 127));
}

void Monitor_ClearCueKey() {
  Hardware_Port().flash_led(35);
  Monitor_ClearAllCues();
  Monitor_ToggleCue(kNone);
}

void Monitor_ToggleSoloInPlace(int s) {
  const int page = Page();
  // Does nothing unless solo in place is on and the strip is an input.
  if (!Monitor_IsSoloInPlace() || !IsInputType(page, s)) return;
  const int cls = Query(page, s, stripq::kLevelSection);
  const int index = Query(page, s, stripq::kLevelElement);
  const int solo = KeyAt(StateKey::SoloInPlace, cls, index) == 0 ? 1 : 0;
  State_SetAt(StateKey::SoloInPlace, 0, cls, index, solo);
  // An element is either soloed or cued: setting the solo removes its cue, but taking the solo off
  // does not bring the cue back.
  if (solo != 0) SetCue(cls, index, 0);
  Monitor_ValidateCues();
}

// ---- Hooks ----

void Monitor_OnCueKeyChanged(int cls, int count, int index, int value, int which) {
  const StateKey key = which == 0 ? StateKey::CueFlags : StateKey::SoloInPlace;
  const int page = Page();
  const int owner = Owner(page, cls, index);
  // The owner stays flagged while another of its elements is. If strip 12 owns buses 20 and 21,
  // both cued, clearing 20 leaves the strip as it is and clearing 21 then clears it.
  if (value == 0) {
    for (int o = 0; o < count; ++o)
      if (o != index && Owner(page, cls, o) == owner && KeyAt(key, cls, o) == 1) return;
  }
  StoreFlag(key, kClassStrip, owner, value);
}

void Monitor_OnSoloKeyChanged(int s, int value, int which) {
  const StateKey key = which == 0 ? StateKey::CueFlags : StateKey::SoloInPlace;
  const int page = Page();
  const int kind = Kind(page, s);
  if (kind == stripkind::kInput) {
    // One owned bus already at the new value means the change has reached the buses, so the others
    // are left as they are.
    for (int b = 0; b < kBusRecords; ++b)
      if (Owner(page, kClassBus, b) == s && KeyAt(key, kClassBus, b) == value) return;
    const int buses = SysCfg_Get(19);
    for (int b = 0; b < buses; ++b)
      if (Owner(page, kClassBus, b) == s) StoreFlag(key, kClassBus, b, value);
    return;
  }
  // The range test relies on the numeric order of the strip kinds: a kind placed between kMaster
  // and kMatrix would be treated as owning mixes.
  const bool owns_mixes = (kind >= stripkind::kMaster && kind <= stripkind::kMatrix) || kind == stripkind::kMonitor;
  if (!owns_mixes) return;
  for (int m = 0; m < kMixes; ++m) {
    if (Owner(page, kClassMix, m) != s) continue;
    StoreFlag(key, kClassMix, m, value);
    // Only the left and right sides of a strip are cued with it.
    if (which == 0 && !LeftOrRight(SideCode(page, MixSide(page, m)))) StoreFlag(key, kClassMix, m, 0);
  }
}

void Monitor_SetSoloInPlace(bool on) { g_state.solo_in_place = on ? 1 : 0; }
// Copies the flag as it stands now; later changes to solo in place do not alter the copy.
void Monitor_RememberSoloInPlaceAtClose() { g_state.solo_in_place_at_close = g_state.solo_in_place; }
