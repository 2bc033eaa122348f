/*
 * Carries out patch clicks on the current page: sources into channels, processing buses for
 * strips, and mixes onto outputs. A strip is first turned into an owner and side strip pair, and
 * that pair finds the bus or mix to work on. Operator questions run the main loop, so the page is
 * captured before a question, and the page row and the objects on it are looked up again
 * afterwards. Assigning a process goes through the bus toggle when the strip has no bus yet, so it
 * can meet the same questions and refusals.
 */
#include "deskora/model/patch.h"

#include <algorithm>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/held_page.h"
#include "deskora/model/inserts.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"

namespace {

constexpr int kNone = 255;
constexpr int kNoChannel = 400;
constexpr int kMixFeed = 14;
constexpr int kMaxBuses = 104;
constexpr int kNoMonitorCircuit = 3;

int Query(int page, int strip, int question) { return Topology_Query(page, strip, question); }
int FaderFree(int strip) { return State_GetAt(StateKey::FaderFree, strip, 0, 0); }

bool IsCoreInputGroup(int group) { return group == 56 || group == 57 || group == 60 || group == 61; }

// The strip whose object a strip uses, and the side strip that object carries: a follower
// uses an object of the strip it follows, with itself as side strip.
struct ObjectKey {
  int owner = kNone;
  int side = kNone;
};
// If strip 5 follows strip 2 the key is {2, 5}; a strip that follows none gives {5, 255}. Lookups
// need both halves, since the owner alone would find the owner's own object.
ObjectKey KeyOf(int page, int strip) {
  if (Query(page, strip, stripq::kFollower) == 1) return {Query(page, strip, stripq::kControlled), strip};
  return {strip, kNone};
}

int Channel(int group, int index, int field) { return PageObj_Get(-2, group, index, field); }
void SetChannel(int group, int index, int field, int value) { PageObj_Set(-2, group, index, field, value); }

// Bus and processing object of `bus` to their defaults on the pages of page's page group.
void ResetBusOnGroupPages(int bus, int page) {
  const int group = PageObj_Get(page, objgroup::kPageGroupNumber, 0, 0);
  const int pages = State_Get(StateKey::PageCount);
  for (int p = 0; p < pages; ++p) {
    if (PageObj_Get(p, objgroup::kPageGroupNumber, 0, 0) != group) continue;
    // The object number is read before the bus defaults go in, because it is held in the bus
    // record that is about to be reset.
    const int object = Page_Get(p, PageSection::Buses, bus, PageField::Patch);
    PageInit_BusDefaults(p, bus);
    PageInit_ProcessDefaults(p, object);
  }
}

// Step 4 of the bus toggle: the strip's bus goes after a question, on every page or on the
// pages of its page group.
void RemoveBus(int strip) {
  // Captured before the question, so that the removal lands on the page the operator was asked
  // about even if another page is current by then.
  const HeldPage held = HeldPage::Current();
  ObjectKey key = KeyOf(Sel_GetPage(), strip);
  const int bus = Topology_FindObject(Sel_GetPage(), key.owner, key.side);
  if (bus == kNone) return;
  const bool per_group = State_GetAt(StateKey::BusFlag, bus, 0, 0) != 0;
  if (Operator_OkCancel(per_group ? "Remove processing and patch in this group page"
                                : "Remove processing and patch in all pages",
                      1) != 1)
    return;
  // The question ran the main loop: the bus is looked up again, on the page it was asked on.
  const int page = held.Row("nothing is removed");
  if (page < 0) return;
  key = KeyOf(page, strip);
  const int now = Topology_FindObject(page, key.owner, key.side);
  if (now == kNone) return;
  // The flag is read again for the bus found now; the value used for the wording of the question
  // may belong to another bus or be out of date.
  if (State_GetAt(StateKey::BusFlag, now, 0, 0) == 0)
    PageInit_ResetBusAllPages(now);
  else
    ResetBusOnGroupPages(now, page);
}

// Steps 3.1 and 3.2: a strip without side strip that still reaches an object through its
// back-link is asked first; then its old processing is released. False on Cancel.
bool ReleaseOldProcessing(int strip, int side) {
  // Only a strip without a side strip is asked. A follower's processing is released without a
  // question, and by a different call, so that the release concerns the strip and not the group.
  const int page = Sel_GetPage();
  if (side == kNone && Topology_StripObject(page, strip) != kNone) {
    const char* question = FaderFree(strip) != 0 ? "Remove processing and patch in this group page"
                                                 : "Remove processing and patch in all pages";
    if (Operator_OkCancel(question, 1) != 1) return false;
  }
  if (side == kNone)
    Screen_Port().release_group_processing(strip);
  else
    Screen_Port().release_strip_processing(strip);
  return true;
}

int NewBus(int owner, int side) {
  const int page = Sel_GetPage();
  const int bus = Topology_FreeBus(page, 0);
  if (bus == kNone || Topology_CountBuses(page) >= kMaxBuses) {
    Operator_Ok("NOT ENOUGH PROCESSING", 0);
    return kNone;
  }
  // The owner's fader-free state is copied to the bus here. RemoveBus later reads it to choose
  // between all pages and the pages of one page group.
  State_SetAt(StateKey::BusFlag, bus, 0, 0, FaderFree(owner));
  Page_Set(page, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
  Page_Set(page, PageSection::Buses, bus, PageField::SubIndex, 0, 0, side);
  if (SysCfg_Get(35) != 0) Page_Set(page, PageSection::Buses, bus, PageField::Level, 0, 0, 0);
  return bus;
}

// Takes the owner and not the clicked strip, so for a follower the send pans of the strip it
// follows are centred. It also runs when the operator kept the bus, since RemoveBus reports
// nothing back.
void AfterBusChange(int owner) {
  Screen_Port().redraw_routing_grid();
  PageInit_CentreSendPansAllPages(owner);
}

}  // namespace

int Patch_SetItem(int group, int index, int kind, int patch, int flag, int mode) {
  const bool same = Channel(group, index, objfield::kPatch) == patch && Channel(group, index, objfield::kPatchKind) == kind;
  // The direction flag plays no part in this comparison. In mode 1 the same source with another
  // flag therefore falls through and has its flag rewritten, and in mode 2 it is cleared whatever
  // the flag.
  if (same && mode == 2) {
    SetChannel(group, index, objfield::kPatch, kNone);
    SetChannel(group, index, objfield::kPatchKind, kNone);
    return 0;
  }
  if (mode == 0) return same ? Channel(group, index, objfield::kPatchFlag) : kNone;
  // A source feeds one channel of a core's inputs.
  if (IsCoreInputGroup(group)) {
    // If channel 3 holds the same kind, patch and flag as the source now going to channel 7,
    // channel 3 is set to 255 and 255. A channel that differs in the flag alone keeps its source.
    for (int c = 0; c < 64; ++c) {
      if (c == index) continue;
      if (Channel(group, c, objfield::kPatch) == patch && Channel(group, c, objfield::kPatchKind) == kind &&
          Channel(group, c, objfield::kPatchFlag) == flag) {
        SetChannel(group, c, objfield::kPatch, kNone);
        SetChannel(group, c, objfield::kPatchKind, kNone);
      }
    }
  }
  SetChannel(group, index, objfield::kPatch, patch);
  SetChannel(group, index, objfield::kPatchKind, kind);
  SetChannel(group, index, objfield::kPatchFlag, flag);
  return 1;
}

int Patch_ToggleStripBus(int strip) {
  const ObjectKey key = KeyOf(Sel_GetPage(), strip);
  // Tested before anything is released or created, because a new bus takes its flag from the owner
  // alone and a follower in another state would not match it.
  if (key.side != kNone && FaderFree(strip) != FaderFree(key.owner)) {
    Operator_Ok("Fader free error", 0);
    return kNone;
  }
  int result = kNone;
  // 255 is the answer for a refusal, a cancelled question and a removal alike, so a caller can
  // rely only on a returned bus number.
  if (Topology_FindObject(Sel_GetPage(), key.owner, key.side) == kNone) {
    if (!ReleaseOldProcessing(strip, key.side)) return kNone;
    result = NewBus(key.owner, key.side);
  } else {
    RemoveBus(strip);
  }
  AfterBusChange(key.owner);
  return result;
}

void Patch_FreeFader(int strip) {
  const int page = Sel_GetPage();
  const ObjectKey key = KeyOf(page, strip);
  if (Topology_FindObject(page, key.owner, key.side) != kNone) {
    RemoveBus(strip);
  } else if (Topology_StripObject(page, strip) != kNone) {
    if (!ReleaseOldProcessing(strip, key.side)) return;
  } else {
    // With neither a bus nor a back-link there is nothing to free, and the grid and the send pans
    // are left alone.
    return;
  }
  AfterBusChange(key.owner);
}

// The index comes before the group here, the reverse of Patch_SetItem and Patch_AssignBus.
int Patch_AssignProcess(int strip, int index, int group, int flag, int mode) {
  const HeldPage held = HeldPage::Current();
  int page = Sel_GetPage();
  const ObjectKey key = KeyOf(page, strip);
  const int channel = Topology_ProcChannel(group, index).channel;
  int bus = Topology_FindObject(page, key.owner, key.side);
  // Mode 0 must leave before the next step, which would create a bus.
  if (bus == kNone && mode == 0) return kNoChannel;
  if (bus == kNone) {
    bus = Patch_ToggleStripBus(strip);
    if (bus == kNone) return 0;
    // Creating the bus may have asked a question, so the page row is taken afresh before it is
    // used for the records below.
    page = held.Row("nothing is patched");
    if (page < 0) return 0;
  }
  const int object = Page_Get(page, PageSection::Buses, bus, PageField::Patch);
  const bool patched_here = Page_Get(page, PageSection::ProcObjects, object, PageField::Patch) == channel;
  if (mode == 0) return patched_here ? Channel(group, index, objfield::kPatchFlag) : kNoChannel;
  int result = 1;
  if (mode == 2 && patched_here) {
    Page_Set(page, PageSection::ProcObjects, object, PageField::Patch, 0, 0, kNoChannel);
    result = kNoChannel;
  } else {
    Page_Set(page, PageSection::ProcObjects, object, PageField::Patch, 0, 0, channel);
  }
  // Reached by a removal as well as by a patch, so the flag follows the call in both cases.
  SetChannel(group, index, objfield::kPatchFlag, flag);
  return result;
}

int Patch_AssignBus(int strip, int group, int index, int stereo, int flag, int mode) {
  const HeldPage held = HeldPage::Current();
  int page = Sel_GetPage();
  const ChannelRef ref = Topology_ProcChannel(group, index);
  if (ref.section != 4) return 0;
  const int c = ref.channel;
  const int controlled = Query(page, strip, stripq::kControlled);
  const bool monitor_owner = Query(page, controlled, stripq::kKind) == stripkind::kMonitor;
  // Outputs on a distant analog board draw on the second set of bus resources.
  const int set = State_GetAt(StateKey::BoardTable, c / 8, 1, 0) == 2 ? 1 : 0;
  // The limit depends on the set: the second one loses as many of its 64 resources as there are io
  // units counted by the hardware port.
  const int capacity = set == 1 ? 64 - Hardware_Port().io_count() : SysCfg_Get(16);

  const ObjectKey key = KeyOf(page, strip);
  int m = Topology_FindObject(page, controlled, key.side);
  if (controlled != kNone && controlled == Sel_GetMonitorStrip()) {
    // On the monitor strip, side strips 80 and 81 stand for mixes 48 and 49 when the first output
    // is asked for. A missing mix is 255, which is not below 48, so it stays missing.
    if (stereo == 0 && m < 48) {
      if (key.side == 80) m = 48;
      if (key.side == 81) m = 49;
    }
    if (stereo != 0 && m >= 48) m = kNone;
    if (State_Get(StateKey::MonitorSelection) == kNoMonitorCircuit) {
      Operator_Ok("no monitor circuit selected", 0);
      m = kNone;
    }
  } else if (m == kNone && stereo == 0) {
    Operator_Ok(key.side == kNone ? "mix is stereo" : "mix is mono", 0);
  }
  if (m == kNone) return 0;

  // Answered before the confirmations, so asking for the state never puts those questions to the
  // operator.
  if (mode == 0) {
    const int cur = Topology_MixOfProcChannel(page, c);
    if (m == cur) return Channel(group, index, objfield::kPatchFlag);
    return kNone;
  }

  const std::string name = PageObj_GetText(-2, group, index, objfield::kShortName);
  if (Screen_Port().confirm_delete_insert(group, index, name) != 1) return 0;
  if (Screen_Port().confirm_replace_input(group, index, name) != 1) return 0;
  // The questions ran the main loop: what the output carries is read again, on the page the
  // patch was asked on.
  page = held.Row("nothing is patched");
  if (page < 0) return 0;
  const int cur = Topology_MixOfProcChannel(page, c);
  // For groups 0 to 2 the group number itself serves as the show configuration key.
  if (group >= 0 && group <= 2 && ShowCfg_Get(static_cast<ShowCfgKey>(group), index, 18) != kNone)
    Insert_Delete(group, index);
  // Cleared ahead of the new patch, because a monitor owner writes its own engine value further
  // down and that one must remain.
  if (Page_Get(page, PageSection::ProcChannels, c, PageField::Engine) != kNone) {
    Page_Set(page, PageSection::ProcChannels, c, PageField::Engine, 0, 0, kNone);
    Page_Set(page, PageSection::ProcChannels, c, PageField::Mute, 0, 0, 0);
  }

  // When the output already carries this mix, mode 1 with a real flag changes only the flag; mode
  // 2 or flag 255 takes the mix off.
  if (m == cur) {
    if (mode == 2 || flag == kNone) Page_Set(page, PageSection::ProcChannels, c, PageField::Patch, 0, 0, kNone);
  } else if (!(mode == 1 && cur == kNone && flag == kNone) &&
             !(monitor_owner && State_Get(StateKey::MonitorSelection) == kNoMonitorCircuit && stereo == 0)) {
    // A mix that already holds a resource in this set passes even at full capacity, since another
    // output costs it nothing more.
    const bool needs_resource = c < 64 && Page_Get(page, PageSection::Mixes, m, PageField::Resource, set) == kNone;
    if (needs_resource && Topology_CountMixResources(page, set) >= capacity) {
      Operator_Ok("NOT ENOUGH BUS", 0);
      return 0;
    }
    Page_Set(page, PageSection::ProcChannels, c, PageField::Patch, 0, 0, flag == kNone ? kNone : m);
    Page_Set(page, PageSection::ProcChannels, c, PageField::PatchKind, 0, 0, flag == kNone ? kNone : kMixFeed);
    if (SysCfg_Get(36) != 0) Page_Set(page, PageSection::Mixes, m, PageField::Level, 0, 0, 0);
    if (needs_resource)
      Page_Set(page, PageSection::Mixes, m, PageField::Resource, set, 0, Topology_FirstFreeResource(page, set));
    if (monitor_owner)
      Page_Set(page, PageSection::ProcChannels, c, PageField::Engine, 0, 0, State_Get(StateKey::MonitorSelection));
  }
  SetChannel(group, index, objfield::kPatchFlag, flag);
  // cur still names the mix from before the write, so the mix that lost this output is rechecked
  // once the page shows the loss.
  if (cur != kNone && cur != m) Screen_Port().recheck_mix_buses(cur);
  return 1;
}
