/*
 * Works out which page, strip and channel the operator's controls act on, and changes that choice.
 * The toggles start at ComputeTarget, which turns the current screen and strip into a page section
 * and an index; the delay functions go through ComputeDelayTarget, which adds whether the target
 * has a delay line. Both are computed anew on each call from the console state, so a change of
 * page or strip needs no invalidation here. Only the preview page and two panel modes are kept in
 * this code. Some of the getters also write: they repair or update the remembered strips.
 */
#include "deskora/model/selection.h"

#include <cstdint>
#include <cstdio>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/held_page.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/timecode.h"
#include "deskora/model/topology.h"

namespace {
constexpr int kLines = 48;
}  // namespace

// A stored page at or beyond the page count reads as page 0; the stored value itself is left as it
// is.
int Sel_GetPage() {
  const int page = State_Get(StateKey::CurrentPage);
  return page < State_Get(StateKey::PageCount) ? page : 0;
}

// With get non-zero this returns the first line owned by group and index, or 255, and ignores
// line. With get 0 it writes the owner into line without looking whether another owns it, so the
// caller checks that first. As 255 is above the 48 lines, callers test the result against kLines.
int Delay_FindOrAssign(int page, int get, int group, int index, int line) {
  using namespace objgroup;
  using namespace objfield;
  if (get != 0) {
    for (int l = 0; l < kLines; ++l)
      if (PageObj_Get(page, kDelayLines, l, kPatchKind) == group && PageObj_Get(page, kDelayLines, l, kPatch) == index)
        return l;
    return 255;
  }
  if (line < 0 || line >= kLines) return 255;
  PageObj_Access(AccessMode::Set, page, kDelayLines, line, kPatchKind, group, 0, 0);
  PageObj_Access(AccessMode::Set, page, kDelayLines, line, kPatch, index, 0, 0);
  return line;
}

// ---- Pages ----

namespace {
// The page on air while OFF LINE: held by what it is, so that pages inserted, removed or
// moved meanwhile leave it on its page.
PageId g_preview = kNoPageId;
}  // namespace

void Sel_GotoPage(int page) {
  if (Screen_Port().is_current(kScreenBuilder)) {
    Operator_Ok("You can't change page in this screen", 0);
    return;
  }
  if (page < 0 || page >= State_Get(StateKey::PageCount)) return;
  // A recall during a fade starts from a page as recalled: the fade ends on its target first
  // (its own page change comes here when it no longer runs), and that may be the page asked.
  if (Xfade_IsRunning() != 0) {
    Xfade_EndAtTarget();
    if (page == Sel_GetPage()) return;
  }
  Timecode_LearnCue(page);
  // The live buffers go back into the page being left while Sel_GetPage still names it; after the
  // change of CurrentPage they would land in the new page. The new page is read into the live
  // buffers only after that.
  PageBuf_Recall(Sel_GetPage(), PageBuf_Live());
  PageFx_ChangePage([page] { State_Set(StateKey::CurrentPage, page); });
  Hardware_Port().send_program_changes();
  if (Screen_Port().startup_done()) Screen_Port().draw_page_names(1);
  PageBuf_Recall(PageBuf_Live(), page);
  Hardware_Port().request_full_refresh();
}

int Sel_GetPreviewPage() {
  const int row = PageBuf_RowOf(g_preview);
  // Gone with the show it was on: the console goes on with the page it shows.
  return row >= 0 ? row : Sel_GetPage();
}

void Sel_SetPreviewPage(int page) {
  if (page >= 0 && page < State_Get(StateKey::PageCount)) g_preview = PageBuf_IdOf(page);
}

// ---- Strips ----

namespace {

constexpr int kNoChannel = 400;
constexpr int kMonitorApl = 2;

// A yes of Topology_Query: 255 answers a strip without a kind.
bool Answers(int v) { return v != 0 && v != 255; }

int CurrentKind(int strip) { return Topology_Query(Sel_GetPage(), strip, stripq::kKind); }

int g_eq_graphic = 0;
uint8_t g_dyn_block = 0;

// valid is 1 for a usable target, else 255. section and index say where to write; the panel pair
// holds the same place but survives when ChannelTarget clears the first three.
struct Target {
  int section = 255, index = 255, valid = 255, panel_index = kNoChannel, panel_section = 255, capacity = 0;
};

bool OutputIsProcessed(int channel) {
  const int kind = IoName_OutputKindOfOutput(channel);
  return kind == boardkind::kKx8d || kind == boardkind::kQb8;
}

// A processing channel as target; cleared in APL monitoring when it carries the monitor.
Target ChannelTarget(int channel) {
  Target t;
  if (!OutputIsProcessed(channel)) return t;
  t = {4, channel, 1, channel, 4, 64};
  if (State_Get(StateKey::MonitorMode) == kMonitorApl &&
      Page_Get(Sel_GetPage(), PageSection::ProcChannels, channel, PageField::Engine) ==
          State_Get(StateKey::MonitorSelection)) {
    // The panel pair stays set, so ComputeDelayTarget, which tests panel_index, still reaches the
    // delay of this channel, while ToggleOnTarget refuses it.
    t.section = t.index = t.valid = 255;
    t.capacity = 0;
  }
  return t;
}

// The Kavi screen comes first and uses its own column. Elsewhere the current strip decides: one
// with an input type leads through its bus to the patched object in section 5, one that acts on a
// mix leads to section 4, 8 or 9 by the mode of the mix panel. Anything else gives the empty
// target.
Target ComputeTarget() {
  if (Screen_Port().is_current(kScreenKavi)) return ChannelTarget(Sel_GetProcChannel());
  const int page = Sel_GetPage();
  const int strip = State_Get(StateKey::CurrentStrip);
  const int object = Topology_StripObject(page, strip);
  if (Answers(Topology_Query(page, strip, stripq::kInputType))) {
    const int b = Page_Get(page, PageSection::Buses, object, PageField::Patch);
    if (dk::InRange(object, page::kBusCount) && b != 255) return {5, b, 1, b, 5, 104};
    return {};
  }
  if (Answers(Topology_Query(page, strip, stripq::kActsOnMix)) && dk::InRange(object, page::kMixCount)) {
    switch (Screen_Port().mix_panel_mode()) {
      case 0: return ChannelTarget(Page_Get(page, PageSection::Mixes, object, PageField::MixChannel));
      case 1: return {8, object, 1, object, 8, 50};
      case 2: return {9, object, 1, object, 9, 50};
      default: break;
    }
  }
  return {};
}

// group is the owner kind written into a delay line. It stays 255 for section 4 channels, which
// use no line of the 48, so Delay_AllocateLine leaves at once for them.
struct DelayTarget {
  int section = 255, group = 255, index = 255, valid = 255, has_line = 0;
};

// The one caller passes 5, 8 or 9; whatever is neither 5 nor 8 counts as 9.
int GroupOfSection(int section) {
  return section == 5 ? objgroup::kProcObjects : section == 8 ? objgroup::kMixProcA : objgroup::kMixProcB;
}

DelayTarget ComputeDelayTarget() {
  DelayTarget d;
  if (Screen_Port().is_current(kScreenKavi)) {
    // Section and index are filled in even for an output without processing, so callers must look
    // at valid before they write.
    d.section = 4;
    d.index = Sel_GetProcChannel();
    if (OutputIsProcessed(d.index)) d.valid = d.has_line = 1;
    return d;
  }
  const Target t = ComputeTarget();
  if (t.panel_index == kNoChannel) return d;
  switch (t.panel_section) {
    case 4:
      d = {4, 255, t.panel_index, 1, 1};
      break;
    case 5: case 8: case 9: {
      d = {t.panel_section, GroupOfSection(t.panel_section), t.index, 1, 0};
      // A lookup only: a target without a line answers 255, which fails the test against kLines
      // and leaves has_line at 0. The target is valid all the same, so its delay value can be
      // adjusted before a line is taken.
      d.has_line = Delay_FindOrAssign(Sel_GetPage(), 1, d.group, d.index, 0) < kLines ? 1 : 0;
      break;
    }
    default: break;
  }
  return d;
}

// Flips a 0/1 field of the target on the current page.
void ToggleOnTarget(PageField field, int sub2) {
  const Target t = ComputeTarget();
  if (t.valid != 1) return;
  const int page = Sel_GetPage();
  const auto section = static_cast<PageSection>(t.section);
  const int value = Page_Get(page, section, t.index, field, 0, sub2);
  Page_Set(page, section, t.index, field, 0, sub2, value == 0 ? 1 : 0);
}

}  // namespace

// Repairs the remembered strip when the current page has no input there: the lowest input among
// strips 0..79 is stored instead. With none on the page the old number comes back, so the result
// need not be an input.
int Sel_GetInputStrip() {
  const int strip = State_Get(StateKey::LastInputStrip);
  if (CurrentKind(strip) != stripkind::kInput) {
    for (int s = 0; s < 80; ++s) {
      if (CurrentKind(s) == stripkind::kInput) {
        State_Set(StateKey::LastInputStrip, s);
        break;
      }
    }
  }
  return State_Get(StateKey::LastInputStrip);
}
int Sel_GetAuxGroupStrip() { return State_Get(StateKey::LastAuxGroupStrip); }
int Sel_GetMasterStrip() { return State_Get(StateKey::LastMasterStrip); }
int Sel_GetMonitorStrip() { return State_Get(StateKey::LastMonitorStrip); }

// Reading writes too. A current input strip becomes the last input strip, and a current strip
// without a kind on this page gives way to the last input strip: with strip 30 empty and 12
// remembered, CurrentStrip and the answer both become 12.
int Sel_GetStrip() {
  const int strip = State_Get(StateKey::CurrentStrip);
  const int kind = CurrentKind(strip);
  if (kind == stripkind::kInput && strip != State_Get(StateKey::LastInputStrip))
    State_Set(StateKey::LastInputStrip, strip);
  if (kind == stripkind::kNone) State_Set(StateKey::CurrentStrip, State_Get(StateKey::LastInputStrip));
  return State_Get(StateKey::CurrentStrip);
}

// The strip is remembered for its kind even when make_current is 0; aux and group strips share one
// memory. A strip out of range or without a kind on the current page changes nothing.
void Sel_SetStrip(int strip, int make_current) {
  if (!dk::InRange(strip, page::kStripCount)) return;
  const int kind = CurrentKind(strip);
  switch (kind) {
    case stripkind::kNone: return;
    case stripkind::kInput: State_Set(StateKey::LastInputStrip, strip); break;
    case stripkind::kMaster: State_Set(StateKey::LastMasterStrip, strip); break;
    case stripkind::kAux: case stripkind::kGroup: State_Set(StateKey::LastAuxGroupStrip, strip); break;
    case stripkind::kMonitor: State_Set(StateKey::LastMonitorStrip, strip); break;
    default: break;
  }
  if (make_current == 0) return;
  if (SysCfg_Get(37) != 0) {
    // This call is given the strip being left, so it has to come before CurrentStrip is written
    // below.
    Pan_StartPairOnSelect(State_Get(StateKey::CurrentStrip));
    Pan_TrackPairOnSelect(strip);
  }
  if (SysCfg_Get(39) != 0) {
    State_Set(StateKey::PanStripA, 83);
    State_Set(StateKey::PanStripB, 83);
  }
  State_Set(StateKey::CurrentStrip, strip);
}

int Sel_CountStrips() {
  int count = 0;
  for (int s = 0; s < page::kStripCount; ++s)
    if (CurrentKind(s) != stripkind::kNone) ++count;
  return count;
}

// Codes 121 and 122 step back and forward and wrap around the 64 columns. Codes 109 and 105 jump
// between the halves 0..31 and 32..63, so column 5 goes to 37 and back; a jump from the half it
// leads to does nothing. column counts for code 0 only.
void Sel_MoveProcColumn(int column, int code) {
  const int c = State_Get(StateKey::ProcColumn);
  int next = c;
  switch (code) {
    case 0: if (dk::InRange(column, 64)) next = column; break;
    case 121: next = c == 0 ? 63 : c - 1; break;
    case 122: next = c >= 63 ? 0 : c + 1; break;
    case 109: if (c < 32) next = c + 32; break;
    case 105: if (c >= 32) next = c - 32; break;
    default: break;
  }
  if (next != c) State_Set(StateKey::ProcColumn, next);
}

// Off the Kavi screen the answer is the channel of the mix that the current strip acts on; 400
// means that there is no such mix.
int Sel_GetProcChannel() {
  if (Screen_Port().is_current(kScreenKavi)) return State_Get(StateKey::ProcColumn);
  const int page = Sel_GetPage();
  const int strip = State_Get(StateKey::CurrentStrip);
  if (!Answers(Topology_Query(page, strip, stripq::kActsOnMix))) return kNoChannel;
  const int mix = Topology_StripObject(page, strip);
  if (!dk::InRange(mix, page::kMixCount)) return kNoChannel;
  return Page_Get(page, PageSection::Mixes, mix, PageField::MixChannel);
}

int Sel_GetOutput() {
  const int page = Sel_GetPage();
  if (Screen_Port().is_current(kScreenKavi)) {
    const int column = State_Get(StateKey::ProcColumn);
    const ChannelRef ref = Topology_ProcChannel(Page_Get(page, PageSection::ProcChannels, column, PageField::PatchKind),
                                                Page_Get(page, PageSection::ProcChannels, column, PageField::Patch));
    // Channels of other sections have no output number here, so they answer 400 like a missing
    // one.
    return ref.section == 3 && ref.channel < 80 ? ref.channel : kNoChannel;
  }
  const int strip = State_Get(StateKey::CurrentStrip);
  if (!Answers(Topology_Query(page, strip, stripq::kInputType))) return kNoChannel;
  const int bus = Topology_StripObject(page, strip);
  if (!dk::InRange(bus, page::kBusCount)) return kNoChannel;
  const int object = Page_Get(page, PageSection::Buses, bus, PageField::Patch);
  const int patch = Page_Get(page, PageSection::ProcObjects, object, PageField::Patch);
  // Patches 80..143 stand for the 64 entries of a patch map: patch 85 reads entry 5 for a group
  // and an index. Four groups lead on to a channel; with any other group, or an index of 64 and
  // up, the patch number itself is the answer.
  if (patch >= 80 && patch < 144) {
    const int group = Topology_GetPatchMapA(0, patch - 80, 9);
    const int index = Topology_GetPatchMapA(0, patch - 80, 8);
    if ((group == 56 || group == 57 || group == 60 || group == 61) && index < 64)
      return Topology_ProcChannel(group, index).channel;
  }
  return dk::InRange(patch, 400) ? patch : kNoChannel;
}

// Each call computes the whole target again, so parts fetched one by one belong together only
// while screen, page and strip stay the same. Sel_GetDelayTarget works the same way.
int Sel_GetTarget(int part) {
  const Target t = ComputeTarget();
  switch (part) {
    case 0: return t.section;
    case 1: return t.index;
    case 2: return t.valid;
    case 3: return t.panel_index;
    case 4: return t.panel_section;
    case 5: return t.capacity;
    default: return 255;
  }
}

// Follows the current strip to its bus and the object patched there. A link that is missing on the
// way gives 0, as does any screen but the mix screen, so 0 does not tell an unset flag from an
// absent object.
int Sel_GetProcObjectFlag17() {
  if (!Screen_Port().is_current(kScreenMix)) return 0;
  const int page = Sel_GetPage();
  const int strip = State_Get(StateKey::CurrentStrip);
  if (!Answers(Topology_Query(page, strip, stripq::kInputType))) return 0;
  const int bus = Topology_StripObject(page, strip);
  if (!dk::InRange(bus, page::kBusCount)) return 0;
  const int object = Page_Get(page, PageSection::Buses, bus, PageField::Patch);
  return dk::InRange(object, page::kProcObjectCount) ? Page_Get(page, PageSection::ProcObjects, object, PageField::TestSignal)
                                                     : 0;
}

int Sel_GetDelayTarget(int part) {
  const DelayTarget d = ComputeDelayTarget();
  switch (part) {
    case 0: return d.section;
    case 1: return d.group;
    case 2: return d.index;
    case 3: return d.valid;
    case 4: return d.has_line;
    default: return 255;
  }
}

// ---- Toggles ----

void Sel_TogglePhantom(int io_channel) {
  const int page = Sel_GetPage();
  const int v = Page_Get(page, PageSection::IoChannels, io_channel, PageField::Phantom);
  Page_Set(page, PageSection::IoChannels, io_channel, PageField::Phantom, 0, 0, v == 0 ? 1 : 0);
}
void Sel_ToggleEqOn() { ToggleOnTarget(PageField::Eq, eqcode::kOn); }
void Sel_ToggleEqFlag20() { ToggleOnTarget(PageField::Eq, eqcode::kGraphicOn); }
void Sel_TogglePhase() { ToggleOnTarget(PageField::Phase, 0); }
void Sel_ToggleBlockOn(int field) {
  // The number is cast straight to a PageField, so the test keeps other fields of the page from
  // being flipped.
  if (field == 20 || field == 21) ToggleOnTarget(static_cast<PageField>(field), 9);
}

void EqPanel_SetGraphic(int on) { g_eq_graphic = on != 0 ? 1 : 0; }
int EqPanel_IsGraphic() { return g_eq_graphic; }
// The mode belongs to the panel and not to a strip, so it outlasts a change of selection. A toggle
// on section 5 ends at 0 whatever the mode was before.
void EqPanel_ToggleGraphic() {
  const Target t = ComputeTarget();
  if (t.valid == 1) g_eq_graphic = g_eq_graphic == 0 ? 1 : 0;
  // Processing objects have no graphic equaliser.
  if (t.section == 5) g_eq_graphic = 0;
}
int DynPanel_IsGateShown() { return g_dyn_block == 0 ? 1 : 0; }
void DynPanel_ToggleBlock() { g_dyn_block = g_dyn_block == 0 ? 1 : 0; }

// ---- Delays ----

void Delay_Adjust(int step, int unit) {
  const DelayTarget d = ComputeDelayTarget();
  if (d.valid != 1) return;
  const int page = Sel_GetPage();
  const auto section = static_cast<PageSection>(d.section);
  // Each rounding point is a 32-bit float, as the panels have always shown it.
  float value = static_cast<float>(Page_Get(page, section, d.index, PageField::Delay));
  switch (unit) {
    case 0: value = value + static_cast<float>(step); break;
    case 1: {
      const float ms = value * (1.0f / 48.0f);
      const float back = ms * 48.0f;
      value = back + static_cast<float>(step * 48);
      break;
    }
    case 2: {
      const float metres = value * 34.0f * (1.0f / 4800.0f);
      const float back = metres * 4800.0f * (1.0f / 34.0f);
      value = back + static_cast<float>(step * 141);
      break;
    }
    default: return;
  }
  // The limit depends on the channel and section. A step past either end stops at that end instead
  // of being refused, and the cast below drops any fraction.
  const float max = static_cast<float>(Hardware_Port().max_delay(0, d.index, d.section));
  if (value < 0.0f) value = 0.0f;
  if (value > max) value = max;
  Page_Set(page, section, d.index, PageField::Delay, 0, 0, static_cast<int>(value));
}

void Delay_Toggle() {
  // Validity, not the stored value: a real delay of 255 samples must toggle too.
  const DelayTarget d = ComputeDelayTarget();
  if (d.valid != 1) return;
  const int page = Sel_GetPage();
  const auto section = static_cast<PageSection>(d.section);
  const int on = Page_Get(page, section, d.index, PageField::DelayOn);
  Page_Set(page, section, d.index, PageField::DelayOn, 0, 0, on == 0 ? 1 : 0);
}

int Delay_HasLine() { return ComputeDelayTarget().has_line; }

namespace {

bool LineIsFree(int page, int line) { return PageObj_Get(page, objgroup::kDelayLines, line, objfield::kPatch) == 255; }
// The owner of a line is stored per page, but this flag is one per line for all pages, so it can't
// be cleared by looking at a single page.
bool LineFlagged(int line) { return ShowCfg_Get(ShowCfgKey::DelayLines, line, 77) == 1; }

void TakeLine(const DelayTarget& d, int page, int line, int flag_mode) {
  ShowCfg_Set(ShowCfgKey::DelayLines, line, 77, flag_mode);
  Delay_FindOrAssign(page, 0, d.group, d.index, line);
  // The line is assigned on one page, yet the target's delay is switched off on every page, so it
  // stays silent until it is switched on.
  for (int p = 0; p < State_Get(StateKey::PageCount); ++p) PageObj_Set(p, d.group, d.index, objfield::kDelayOn, 0);
}

void FreeLine(int page, int line) {
  PageObj_Set(page, objgroup::kDelayLines, line, objfield::kPatch, 255);
  PageObj_Set(page, objgroup::kDelayLines, line, objfield::kPatchKind, 255);
  // The owner on this page is already cleared, so the search finds only claims of other pages. A
  // flagged line keeps its flag while one of them holds it; an unflagged line skips the search and
  // is written 0.
  bool still_owned = false;
  if (LineFlagged(line)) {
    for (int p = 0; p < State_Get(StateKey::PageCount) && !still_owned; ++p) still_owned = !LineIsFree(p, line);
  }
  ShowCfg_Set(ShowCfgKey::DelayLines, line, 77, still_owned ? 1 : 0);
}

}  // namespace

// Works both ways: a target that owns a line on this page is offered its removal, one without is
// offered a free line. The operator confirms either, and any answer but 1 changes nothing.
void Delay_AllocateLine() {
  const DelayTarget d = ComputeDelayTarget();
  if (d.valid != 1 || d.group == 255) return;
  // The boxes run the main loop: the line goes to, or from, the target of the page they were
  // asked on, wherever it stands then.
  const HeldPage held = HeldPage::Current();
  int page = Sel_GetPage();
  const int own = Delay_FindOrAssign(page, 1, d.group, d.index, 0);

  if (own < kLines) {
    if (Operator_OkCancel("Remove delay", 1) != 1) return;
    // Free only what the target still owns.
    page = held.Row("no delay is freed");
    if (page < 0 || Delay_FindOrAssign(page, 1, d.group, d.index, 0) != own) return;
    FreeLine(page, own);
    return;
  }

  int free_flagged = 0, free_plain = 0, last_flagged = -1, last_plain = -1;
  for (int line = 0; line < kLines; ++line) {
    if (!LineIsFree(page, line)) continue;
    if (LineFlagged(line)) {
      ++free_flagged;
      last_flagged = line;
    } else {
      ++free_plain;
      last_plain = line;
    }
  }
  int line = last_plain;
  int flag_mode = 0;
  // A section 5 target with its BusFlag set prefers a flagged line, falls back to a plain one and
  // leaves the line flagged. Other targets take plain lines only and are refused when none is
  // free.
  if (d.group == objgroup::kProcObjects && State_GetAt(StateKey::BusFlag, d.index, 0, 0) != 0) {
    line = last_flagged >= 0 ? last_flagged : last_plain;
    flag_mode = 1;
  }
  if (line < 0) {
    Operator_Ok("No delay available, click right on an active delay title bar to free it up", 2);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%02d delay free, set delay", free_flagged + free_plain);
  if (Operator_OkCancel(text, 1) != 1) return;
  page = held.Row("no delay is set");
  // The line was picked before the box opened, so it must still be free and the target still
  // without one; otherwise a second owner or a second line could result.
  if (page < 0 || !LineIsFree(page, line) || Delay_FindOrAssign(page, 1, d.group, d.index, 0) < kLines) return;
  TakeLine(d, page, line, flag_mode);
}
