/*
 * Edits which fader carries which kind of strip, and which mixes its buses use, as a map of strips
 * by rows of cell codes. Entry reads the page's layout into the map; grid clicks change the map,
 * and a scan then settles the codes, mirrors them to the grid and counts mixes. Leaving asks the
 * operator and applies the map: too few mixes refuse it before anything is written, then strip
 * kinds are stored, unneeded mixes freed and wanted ones created. The model reaches the same map
 * through its screen port without the screen, so grid drawing depends on a shared flag.
 */
#include "deskora/screens/console_builder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/assign.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/screens/app_port.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/ui/message_box.h"

using S = PageSection;
using F = PageField;

// Order matters: a column's assignment is its first set row from the top, so a bus row must stand
// above the rows of its sides. A column with AUX (row 4) and LEFT (row 5) set reads as kind 3, not
// 6. Kind -1 marks a separator; member 0 is left, 1 right, 2 centre, 3 mono, and 255 means no
// side. The free-fader check in the screen's pass relies on rows 0, 1 and 17 staying input, Brsk
// and VCA.
const BuilderRow BuilderRowTable[kBuilderRows] = {
    {0, 255, "INPUT"},       {1, 255, "    Brsk"},   {-1, 255, ""},           {4, 255, "GROUP"},
    {3, 255, "AUX"},         {6, 0, "    LEFT"},     {6, 2, "    CENTER"},    {6, 1, "    RIGHT"},
    {6, 3, "    MONO"},      {-1, 255, ""},          {2, 255, "MASTER"},      {7, 0, "    LEFT"},
    {7, 2, "    CENTER"},    {7, 1, "    RIGHT"},    {7, 3, "    MONO"},      {-1, 255, ""},
    {5, 255, "MATRIX"},      {15, 255, "VCA"},       {9, 255, "MONITORING"},  {8, 255, "CROSSFADE"},
};

namespace {

// Strips 0 to 79 are the faders in the grid. The hidden columns behind them are in the map too,
// but the grid, the row counts and the mix count stop at 80.
constexpr int kFaders = 80;
constexpr int kMonitorFollowerLeft = 80;
constexpr int kMonitorFollowerRight = 81;
constexpr int kHiddenMonitor = 82;
constexpr int kHiddenMaster = 83;
// The gauge counts against 48, while searches for a mix run over 50 slots. A monitoring mix in
// slot 48 or 49 is not taken as part of the external meters' pair.
constexpr int kMixTotal = 48;
constexpr int kMixLimit = 50;
constexpr int kNone = 255;

BuilderState st;
// Keeps the grid and the gauge undrawn when the model uses the map functions without the screen.
bool on_screen = false;
bool map_ready = false;

bool IsFollowerKind(int kind) { return kind == 1 || kind == 6 || kind == 7; }
bool IsFollowerRow(int r) { return IsFollowerKind(BuilderRowTable[r].kind); }
bool IsSeparator(int r) { return BuilderRowTable[r].kind < 0; }
bool IsMemberRow(int r) { return BuilderRowTable[r].kind == 6 || BuilderRowTable[r].kind == 7; }
std::uint8_t EmptyCode(int r) { return IsFollowerRow(r) ? kCellEmptyFollower : kCellEmpty; }

// Only the deployment kinds have a row per member; any other kind's member is not looked at.
int RowOf(int kind, int member) {
  if (kind != 6 && kind != 7) member = 255;
  // RowOf(6, 1) gives row 7; RowOf(3, 1) drops the member and gives row 4. Kind 255 matches no row
  // and gives -1, which leaves a fader unassigned.
  for (int r = 0; r < kBuilderRows; ++r)
    if (BuilderRowTable[r].kind == kind && BuilderRowTable[r].member == member) return r;
  return -1;
}

int PageGroupsInUse() { return ShowCfg_Get(ShowCfgKey::FaderFreeGroups) != 0 ? 1 : 0; }
int PageCount() { return State_Get(StateKey::PageCount); }
int PageGroupOf(int page) { return PageObj_Get(page, objgroup::kPageGroupNumber, 0, 0); }
int PageKind(int s) { return PageObj_Get(-2, objgroup::kStrips, s, objfield::kStripKind); }
int PageMember(int s) { return PageObj_Get(-2, objgroup::kStrips, s, objfield::kStereoMember); }
int KindOf(int s) {
  int k, m;
  Builder_GetFaderAssignment(s, k, m);
  return k;
}

void ClearColumn(int s) {
  for (int r = 0; r < kBuilderRows; ++r) st.map[s][r] = EmptyCode(r);
}

void EnsureMap() {
  // Functions that can be called before the screen was ever entered come here first, to turn the
  // zeroed map into proper empty codes. Later calls leave the map alone.
  if (map_ready) return;
  map_ready = true;
  for (int s = 0; s < kBuilderStrips; ++s) ClearColumn(s);
}

// The grid mirrors faders 0..79 while the screen shows.
void Mirror() {
  if (!on_screen) return;
  for (int s = 0; s < kFaders; ++s)
    for (int r = 0; r < kBuilderRows; ++r) Grid_SetCell(s, r, st.map[s][r]);
}

bool AnyFaderOfKind(int kind) {
  for (int s = 0; s < kFaders; ++s)
    if (KindOf(s) == kind) return true;
  return false;
}

bool HasMemberCell(int s) {
  for (int r = 0; r < kBuilderRows; ++r)
    if (IsMemberRow(r) && Builder_IsSet(st.map[s][r])) return true;
  return false;
}

void PlainMessage(const std::string& text) {
  plat::ui::MessageBox(text, "Deskora", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Warning);
}

constexpr const char* kNotEnoughMixes = "NOT ENOUGH MIX RESOURCES FOR THIS CONFIGURATION";

// A layout refused for want of mixes, whether the gauge or the apply's count found it: the
// operator learns how many are short and that nothing was applied.
void RefuseForMixes(int missing) {
  char text[160];
  std::snprintf(text, sizeof text, "%s\n%d more mix%s needed than free: the fader configuration was not applied",
                kNotEnoughMixes, missing, missing == 1 ? " is" : "es are");
  PlainMessage(text);
}

// A mix's owner and sub-index, on the current page and the live page.
void SetMixOwner(int n, int owner, int sub) {
  // When the current page is also the live one, the same values are simply written twice.
  for (int p : {Sel_GetPage(), static_cast<int>(PageBuf_Live())}) {
    Page_Set(p, S::Mixes, n, F::Owner, 0, 0, owner);
    Page_Set(p, S::Mixes, n, F::SubIndex, 0, 0, sub);
  }
}

void CountMixes();

// A fader-free entry to store in console-state key 80.
int FreeValue(int s) { return st.fader_free[s] == kNone ? 0 : st.fader_free[s]; }

}  // namespace

bool Builder_IsSet(std::uint8_t code) { return code != kCellEmpty && code != kCellEmptyFollower && code != 0; }

const BuilderState& Builder_State() { return st; }
BuilderState& Builder_StateForTests() {
  EnsureMap();
  return st;
}
void Builder_ResetForTests() {
  st = BuilderState{};
  on_screen = false;
  map_ready = false;
  EnsureMap();
}

// ---- The map ----

void Builder_AssignFader(int strip, int kind, int member) {
  if (strip < 0 || strip >= kBuilderStrips) return;
  EnsureMap();
  // Kinds 2 to 9 cannot be fader free, so their flag becomes 255. The other kinds and an
  // unassigned fader can: coming from 255 they take the stored flag back, while a 0 or 1 already
  // being edited is kept.
  if (kind >= 2 && kind <= 9) {
    st.fader_free[strip] = kNone;
  } else if (st.fader_free[strip] == kNone) {
    st.fader_free[strip] = static_cast<std::uint8_t>(State_GetAt(StateKey::FaderFree, strip, 0, 0));
  }
  Button_Invalidate(60 + strip);
  // A fader has one kind, so the whole column is emptied first, including the mix cells of its
  // sides. Callers clear a fader by passing kNone, which finds no row below.
  ClearColumn(strip);
  const int r = RowOf(kind, member);
  if (r >= 0) st.map[strip][r] = IsFollowerKind(kind) ? kCellDeployment : kCellKind;
}

void Builder_GetFaderAssignment(int strip, int& kind, int& member) {
  // Both results stay 255 for an empty column or a strip out of range.
  kind = member = kNone;
  if (strip < 0 || strip >= kBuilderStrips) return;
  EnsureMap();
  for (int r = 0; r < kBuilderRows; ++r) {
    if (IsSeparator(r) || !Builder_IsSet(st.map[strip][r])) continue;
    kind = BuilderRowTable[r].kind;
    member = BuilderRowTable[r].member;
    return;
  }
}

void Builder_SetRowCell(int strip, int kind, int member, std::uint8_t code) {
  const int r = RowOf(kind, member);
  if (r < 0 || strip < 0 || strip >= kBuilderStrips) return;
  EnsureMap();
  // Changes this one cell and keeps the rest of the column, unlike Builder_AssignFader.
  st.map[strip][r] = code;
}

int Builder_GetRowCell(int strip, int kind, int member) {
  const int r = RowOf(kind, member);
  if (r < 0 || strip < 0 || strip >= kBuilderStrips) return kNone;
  EnsureMap();
  return st.map[strip][r];
}

int Builder_CountRow(int row) {
  if (row < 0 || row >= kBuilderRows) return 0;
  int n = 0;
  for (int s = 0; s < kFaders; ++s) n += Builder_IsSet(st.map[s][row]);
  return n;
}

// ---- Default layouts ----

void Builder_InitFaderMap(int console_type) {
  EnsureMap();
  // 255 asks for the page's own layout: entering the screen again reads it back and drops
  // unapplied edits. Types 0 to 3 fill a fixed layout; another number leaves the map alone except
  // for the hidden master. Type 0, once scanned, needs 14 aux, 16 matrix and 2 master side mixes,
  // 32 of 48, so the gauge shows 16 free.
  if (console_type == 255) {
    Screen_ForceReenter();
  } else if (console_type >= 0 && console_type <= 3) {
    // Every column is cleared first: no code of an earlier fill survives as a kind.
    for (int s = 0; s < kBuilderStrips; ++s) Builder_AssignFader(s, kNone, kNone);
    auto range = [](int a, int b, int kind) {
      for (int s = a; s <= b; ++s) Builder_AssignFader(s, kind, kNone);
    };
    switch (console_type) {
      case 0:
        range(0, 43, stripkind::kInput);
        range(44, 47, stripkind::kVca);
        Builder_AssignFader(48, stripkind::kMasterFollower, 0);
        Builder_AssignFader(49, stripkind::kMasterFollower, 1);
        range(50, 63, stripkind::kAux);
        range(64, 79, stripkind::kMatrix);
        break;
      case 1:
        range(0, 47, stripkind::kInput);
        Builder_AssignFader(48, stripkind::kVca, kNone);
        Builder_AssignFader(49, stripkind::kMasterFollower, 0);
        Builder_AssignFader(50, stripkind::kMasterFollower, 1);
        Builder_AssignFader(51, stripkind::kMasterFollower, 2);
        range(52, 71, stripkind::kAux);
        break;
      default:
        // Types 2 and 3 share one layout, with strips 0 to 15 and 48 to 59 unassigned; type 3 only
        // adds the followers on 16 to 19.
        if (console_type == 3) {
          Builder_AssignFader(16, stripkind::kAuxGroupFollower, 0);
          Builder_AssignFader(17, stripkind::kAuxGroupFollower, 1);
          range(18, 19, stripkind::kInputFollower);
        }
        range(20, 47, stripkind::kInput);
        range(60, 63, stripkind::kInput);
        Builder_AssignFader(64, stripkind::kSpeed, kNone);
        Builder_AssignFader(65, stripkind::kMasterFollower, 0);
        Builder_AssignFader(66, stripkind::kMasterFollower, 1);
        Builder_AssignFader(67, stripkind::kMasterFollower, 2);
        range(68, 79, stripkind::kAux);
        break;
    }
  }
  Builder_AssignFader(kHiddenMaster, stripkind::kMaster, kNone);
  Mirror();
}

void Builder_ScanFaderKinds() {
  EnsureMap();
  // Everything here is derived from faders 0 to 79, so the scan has to follow a change of the map.
  // When no visible fader has the monitoring or master kind, strip 82 or 83 carries it, and gives
  // it up once one does.
  const bool monitoring = AnyFaderOfKind(stripkind::kMonitor);
  Builder_AssignFader(kHiddenMonitor, monitoring ? kNone : stripkind::kMonitor, kNone);
  const bool master = AnyFaderOfKind(stripkind::kMaster);
  Builder_AssignFader(kHiddenMaster, master ? kNone : stripkind::kMaster, kNone);
  // The hidden master drives all four sides, but its column lies past the 80 counted faders. The
  // cost is counted at the side faders instead, through kCellHiddenMaster below: two master side
  // faders cost two mixes.
  for (int m = 0; m < 4; ++m)
    Builder_SetRowCell(kHiddenMaster, stripkind::kMasterFollower, m, master ? kCellEmpty : kCellMix);
  for (int s = 0; s < kBuilderStrips; ++s) {
    int k, m;
    Builder_GetFaderAssignment(s, k, m);
    if (s < kFaders) Desk_SetFaderLabel(s, PageInit_StripKindName(s, k, m));
    if (on_screen) Grid_SetColumnKind(s, k);
    const bool members = HasMemberCell(s);
    for (int r = 0; r < kBuilderRows; ++r) {
      const int rk = BuilderRowTable[r].kind;
      std::uint8_t& c = st.map[s][r];
      // A bus without sides needs one mix of its own; once a side is set, only the sides cost. An
      // aux alone uses 1 mix, with LEFT and RIGHT set it uses 2, not 3. The test works both ways,
      // so clearing the last side brings the bus's own mix back.
      if (rk >= 2 && rk <= 5 && (c == kCellKind || c == kCellMix)) c = members ? kCellKind : kCellMix;
      if (k == stripkind::kMasterFollower && rk == 7 && Builder_IsSet(c))
        c = master ? kCellDeployment : kCellHiddenMaster;
    }
  }
  Mirror();
  CountMixes();
  // On a first start the map and the counts are still brought up to date, but the check boxes and
  // the gauge are left alone.
  if (!App_Port().first_start()) {
    CheckBox_InvalidateAll();
    Builder_DrawMixGauge();
  }
}

void Builder_DrawMixGauge() {
  CountMixes();
  // The first count after entry replaces -1 and is what leaving compares with, so a layout already
  // over the total when opened is judged by whether it grew.
  if (st.used_at_entry == -1 && on_screen) st.used_at_entry = st.mix_used;
  char text[40];
  std::snprintf(text, sizeof text, "Free mix %02d/%02d ", st.mix_free, st.mix_total);
  if (on_screen) Patch_DrawResourceGauge(629, 575, st.mix_total, st.mix_used, text, 253, 22);
}

namespace {
void CountMixes() {
  // The free count may go below zero: 47 mix cells and the two for the external meters make 49
  // used and -1 free. Leaving reads that as the shortage.
  int used = 0;
  for (int s = 0; s < kFaders; ++s)
    for (int r = 0; r < kBuilderRows; ++r) used += st.map[s][r] == kCellMix || st.map[s][r] == kCellHiddenMaster;
  if (st.two_external_meters) used += 2;
  st.mix_total = kMixTotal;
  st.mix_used = used;
  st.mix_free = kMixTotal - used;
}
}  // namespace

void Builder_RequestApply() { st.apply_request = 1; }

// ---- Apply ----

void Builder_ReleaseFreeFader(int, int, int, int) {}

void Builder_FreeObjects(int strip, int field, int section, int count) {
  const S sec = section == 1 ? S::Buses : S::Mixes;
  const F f = static_cast<F>(field);
  for (int n = 0; n < count; ++n) {
    bool owned = false;
    // One page naming the strip is enough: the object is then reset on all pages, so none keeps a
    // reference to the strip's former kind.
    for (int p = 0; p < PageCount() && !owned; ++p) owned = Page_Get(p, sec, n, f) == strip;
    if (!owned) continue;
    if (section == 1)
      PageInit_ResetBusAllPages(n);
    else
      PageInit_ResetMixAllPages(n);
  }
}

namespace {

// A mix the applied map finds, creates (wanted) or frees: a bus's own (sub 255) or one side's.
struct MixUse {
  int owner, sub;
  bool wanted;
};

std::vector<MixUse> MixUses() {
  std::vector<MixUse> uses;
  const bool master_hidden = KindOf(kHiddenMaster) == stripkind::kMaster;
  for (int s = 0; s < kBuilderStrips; ++s) {
    const int k = KindOf(s);
    if (k < 2 || k > 5) continue;
    // The kind cell becomes a mix cell only in the scan, so a scan must come between editing the
    // map and applying it, or the bus's own mix is not wanted.
    uses.push_back({s, kNone, Builder_GetRowCell(s, k, kNone) == kCellMix});
    const int member_kind = k == stripkind::kMaster ? 7 : (k == stripkind::kMatrix ? -1 : 6);
    if (member_kind < 0) continue;
    for (int r = 0; r < kBuilderRows; ++r) {
      if (BuilderRowTable[r].kind != member_kind) continue;
      for (int l = 0; l < kBuilderStrips; ++l) {
        // A side's mix is known by the bus strip and the strip of the side's deployment fader. An
        // aux on 20 with LEFT set, and the LEFT deployment fader on 16, gives {20, 255, false} and
        // {20, 16, true}. Unwanted entries are listed so that the apply can free what it finds.
        // Under a hidden master the side faders hold kCellHiddenMaster instead, hence the second
        // test, where l != s skips the master's own cells.
        if (st.map[l][r] == kCellDeployment)
          uses.push_back({s, l, st.map[s][r] == kCellMix});
        else if (member_kind == 7 && s == kHiddenMaster && master_hidden && Builder_IsSet(st.map[l][r]) && l != s)
          uses.push_back({s, l, st.map[l][r] == kCellHiddenMaster});
      }
    }
  }
  return uses;
}

bool Wanted(const std::vector<MixUse>& uses, int owner, int sub) {
  for (const MixUse& u : uses)
    if (u.wanted && u.owner == owner && u.sub == sub) return true;
  return false;
}

// Whether mix n keeps its owner through the apply: free, wanted by the map, or the
// monitoring's (the external meters' pair only while they stay on).
bool KeptMix(int page, int n, const std::vector<MixUse>& uses) {
  const int owner = Page_Get(page, S::Mixes, n, F::Owner);
  if (owner == kNone) return true;
  if (owner < 0 || owner >= kBuilderStrips) return true;
  // The monitoring's: its strip's, or a side of the monitor followers, which the monitor
  // mixes' set-up gives to the monitoring strip.
  const int sub = Page_Get(page, S::Mixes, n, F::SubIndex);
  // Below slot 48 a monitoring mix is dropped only when the page had the meters' pair and the
  // meters are now off; slots 48 and 49 are kept regardless.
  if (KindOf(owner) == stripkind::kMonitor || sub == kMonitorFollowerLeft || sub == kMonitorFollowerRight)
    return n >= kMixTotal || !st.monitor_pair_present || st.two_external_meters;
  // Of two mixes of one bus side the apply keeps the last, as it finds the last.
  for (int later = n + 1; later < kMixLimit; ++later)
    if (Page_Get(page, S::Mixes, later, F::Owner) == owner && Page_Get(page, S::Mixes, later, F::SubIndex) == sub)
      return false;
  return Wanted(uses, owner, sub);
}

// Mixes the map wants that the page cannot give after the apply's frees.
int MissingMixes(int page) {
  // Reads the page before the apply changes it. Owned mixes that survive are taken, wanted mixes
  // not yet there are missing, and 50 minus taken can still be filled. With 47 taken and 5
  // missing, 3 fit and the result is 2.
  const std::vector<MixUse> uses = MixUses();
  int taken = 0, missing = 0;
  for (int n = 0; n < kMixLimit; ++n)
    taken += Page_Get(page, S::Mixes, n, F::Owner) != kNone && KeptMix(page, n, uses);
  for (const MixUse& u : uses) {
    if (!u.wanted) continue;
    bool found = false;
    for (int n = 0; n < kMixLimit && !found; ++n)
      found = Page_Get(page, S::Mixes, n, F::Owner) == u.owner && Page_Get(page, S::Mixes, n, F::SubIndex) == u.sub;
    missing += !found;
  }
  // A pair already present was counted among the taken mixes, so the two are added only when the
  // meters are newly switched on.
  if (!st.monitor_pair_present && st.two_external_meters) missing += 2;
  return std::max(0, missing - (kMixLimit - taken));
}

}  // namespace

bool Builder_EnsureMix(int owner, int sub, bool wanted) {
  const int page = Sel_GetPage();
  int found = -1;
  for (int n = 0; n < kMixLimit; ++n)
    if (Page_Get(page, S::Mixes, n, F::Owner) == owner && Page_Get(page, S::Mixes, n, F::SubIndex) == sub) found = n;
  if (wanted && found < 0) {
    for (int n = 0; n < kMixLimit; ++n) {
      if (Page_Get(page, S::Mixes, n, F::Owner) != kNone) continue;
      int pan = 48;
      if (sub != kNone) {
        // The side is read from the strip objects, not from the map, so the apply must have stored
        // the new kinds and members before this runs. Left pans to 0 and right to 95; centre, mono
        // and a bus's own mix keep 48.
        const int member = PageObj_Get(-2, objgroup::kStrips, sub, objfield::kStereoMember);
        if (member == 0) pan = 0;
        if (member == 1) pan = 95;
      }
      SetMixOwner(n, owner, sub);
      for (int p : {page, static_cast<int>(PageBuf_Live())})
        Page_Set(p, S::Mixes, n, F::Route, kHiddenMaster, route::kPan, pan);
      return true;
    }
    return false;
  }
  // A mix neither wanted nor present needs nothing and counts as success; only a wanted mix
  // without a free slot gives false.
  if (!wanted && found >= 0) PageInit_ResetMixAllPages(found);
  return true;
}

bool Builder_ApplyConfiguration() {
  EnsureMap();
  // Read before the kinds change, because this strip owns the pair that may be removed. It is read
  // again further down, as monitoring may have moved to another fader by then.
  const int monitor = Sel_GetMonitorStrip();
  const int live = PageBuf_Live();
  const int page = Sel_GetPage();
  // A layout whose mixes cannot all be had is not applied at all.
  const int missing = MissingMixes(page);
  if (missing > 0) {
    RefuseForMixes(missing);
    return false;
  }
  if (st.monitor_pair_present && !st.two_external_meters) {
    for (int n = 0; n < kMixTotal; ++n)
      if (Page_Get(page, S::Mixes, n, F::Owner) == monitor) PageInit_ResetMixAllPages(n);
  }
  const int group = PageGroupOf(page);
  for (int s = 0; s < kBuilderStrips; ++s) {
    int k, m;
    Builder_GetFaderAssignment(s, k, m);
    const int old_kind = PageKind(s);
    const int old_member = PageMember(s);
    const int old_free = State_GetAt(StateKey::FaderFree, s, 0, 0);
    // Only kinds 6 and 7 have sides. For the others the map gives member 255, so a different
    // stored member must not make the strip look changed and cost it its objects.
    const bool same_member = m == old_member || (k != 6 && k != 7);
    if (k == old_kind && same_member) {
      if (st.fader_free[s] != kNone && st.fader_free[s] != old_free) {
        Builder_ReleaseFreeFader(s, static_cast<int>(F::Owner), 1, SysCfg_Get(19));
        State_SetAt(StateKey::FaderFree, s, 0, 0, FreeValue(s));
        PageObj_Set(-2, objgroup::kStrips, s, objfield::kStereoMember, m);
        PageObj_Set(-2, objgroup::kStrips, s, objfield::kStripKind, k);
      }
    } else {
      // The old kind decides where the strip is named: kind 0 is the Owner of buses and 2 to 5 of
      // mixes, while followers 1, 6 and 7 stand in the SubIndex of a bus or mix. With the wrong
      // field, objects would keep naming a strip that has changed its role.
      switch (old_kind) {
        case 0: Builder_FreeObjects(s, static_cast<int>(F::Owner), 1, SysCfg_Get(19)); break;
        case 1: Builder_FreeObjects(s, static_cast<int>(F::SubIndex), 1, SysCfg_Get(19)); break;
        case 2: case 3: case 4: case 5: Builder_FreeObjects(s, static_cast<int>(F::Owner), 2, kMixLimit); break;
        case 6: case 7: Builder_FreeObjects(s, static_cast<int>(F::SubIndex), 2, kMixLimit); break;
        default: break;
      }
      State_SetAt(StateKey::FaderFree, s, 0, 0, FreeValue(s));
      PageObj_Set(-2, objgroup::kStrips, s, objfield::kStereoMember, m);
      PageObj_Set(-2, objgroup::kStrips, s, objfield::kStripKind, k);
      Assign_ClearChannel(s);
      State_SetAt(StateKey::CueFlags, s, 0, 0, 0);
      // A free fader may differ between page groups, so its defaults go only to pages of the
      // current group; any other fader gets them on all pages.
      if (st.fader_free[s] == 1) {
        for (int p = 0; p < PageCount(); ++p)
          if (PageGroupOf(p) == group) PageInit_ChannelDefaults(p, s);
        const int live_kind = PageObj_Get(live, objgroup::kStrips, s, objfield::kStripKind);
        // A fader that has just become free passes the live page's kind and member on to the pages
        // of the other configured groups. Only kinds 0, 1 and 15 are passed on, the ones a free
        // fader may have.
        if (old_free == 0 && (live_kind == 0 || live_kind == 1 || live_kind == 15)) {
          const int live_member = PageObj_Get(live, objgroup::kStrips, s, objfield::kStereoMember);
          for (int p = 0; p < PageCount(); ++p) {
            const int g = PageGroupOf(p);
            if (g == group || ShowCfg_Get(ShowCfgKey::PageGroups, g, pgitem::kConfigured) != 1) continue;
            PageObj_Set(p, objgroup::kStrips, s, objfield::kStripKind, live_kind);
            PageObj_Set(p, objgroup::kStrips, s, objfield::kStereoMember, live_member);
          }
        }
      } else {
        for (int p = 0; p < PageCount(); ++p) PageInit_ChannelDefaults(p, s);
      }
      if (k == stripkind::kSpeed) State_Set(StateKey::CrossfadeTime, 64);
    }
    // Done for unchanged strips too: a flag of 255 is stored as 0, so a fader that cannot be free
    // does not keep an old 1.
    State_SetAt(StateKey::FaderFree, s, 0, 0, FreeValue(s));
  }
  // Mixes: first those nothing in the new layout carries (an owner that is no longer a bus
  // keeps its mix otherwise, and the gauge does not count it), then the wanted ones.
  const std::vector<MixUse> uses = MixUses();
  for (int n = 0; n < kMixLimit; ++n)
    if (!KeptMix(page, n, uses)) PageInit_ResetMixAllPages(n);
  bool short_of_mixes = false;
  // The |= does not short-circuit, so each use is handled even after one has failed. New mixes go
  // into slots the pass above has freed, so that pass has to come first.
  for (const MixUse& u : uses) short_of_mixes |= !Builder_EnsureMix(u.owner, u.sub, u.wanted);
  for (int s = 0; s < kBuilderStrips; ++s) PageInit_CentreSendPansAllPages(s);
  State_Set(StateKey::LastInputStrip, kNone);
  State_Set(StateKey::LastAuxGroupStrip, kNone);
  State_Set(StateKey::LastMasterStrip, kNone);
  // Counts down so that the last strip passed on is 0.
  for (int s = kBuilderStrips - 1; s >= 0; --s) Sel_SetStrip(s, 1);
  if (!st.monitor_pair_present && st.two_external_meters) {
    const int owner = Sel_GetMonitorStrip();
    for (int sub : {80, 81}) {
      // SetMixOwner marks the first slot as owned before the second search, so the two sides get
      // different mixes. Their sub-indexes 80 and 81 are what KeptMix later recognises.
      const int n = Topology_FirstFreeObject(page, 2);
      if (n == kNone || n >= kMixLimit) {
        short_of_mixes = true;
        break;
      }
      SetMixOwner(n, owner, sub);
    }
  }
  // The page now has the pair exactly when the meters are on: a second apply (a new show
  // after leaving) neither frees nor doubles it.
  if (!short_of_mixes) st.monitor_pair_present = st.two_external_meters;
  // With a visible master, column 83 of the map is empty and the loop above stored no kind there.
  // The strip is made master again, since new mixes have their pan set on the route to it.
  PageObj_Set(-2, objgroup::kStrips, kHiddenMaster, objfield::kStripKind, stripkind::kMaster);
  PageObj_Set(-2, objgroup::kStrips, kHiddenMaster, objfield::kStereoMember, kNone);
  Show_CreateMonitorMixes();
  // Counted beforehand: a shortage here is a fault of the count.
  if (short_of_mixes) PlainMessage(kNotEnoughMixes);
  return !short_of_mixes;
}

// ---- The cell action ----

bool Builder_CheckXBus(int column) {
  // A side's deployment fader cannot go while buses still mix to that side, as their cells would
  // ask for mixes towards a missing strip. A yes clears those cells; a no returns false and the
  // caller leaves the map as it is.
  const int k = KindOf(column);
  if (k != stripkind::kAuxGroupFollower && k != stripkind::kMasterFollower) return true;
  int row = -1;
  for (int r = 0; r < kBuilderRows && row < 0; ++r)
    if (!IsSeparator(r) && Builder_IsSet(st.map[column][r])) row = r;
  if (row < 0) return true;
  bool used = false;
  for (int s = 0; s < kFaders; ++s) used |= st.map[s][row] == kCellMix;
  if (!used) return true;
  if (!MsgBox_OkCancel("REMOVE MIX RESSOURCES AFFECTED ON THIS XBUS", 1)) return false;
  st.resources_changed = 1;
  for (int s = 0; s < kFaders; ++s)
    if (st.map[s][row] == kCellMix) st.map[s][row] = kCellEmptyFollower;
  return true;
}

void Builder_ActOnCell(int c, int r) {
  if (c < 0 || c >= kFaders || r < 0 || r >= kBuilderRows) return;
  st.modified = 1;
  if (!Builder_CheckXBus(c)) return;
  // Tested before the edit, which may clear the column and with it the evidence that mixes were in
  // use.
  for (int i = 0; i < kBuilderRows; ++i)
    if (st.map[c][i] == kCellMix) st.resources_changed = 1;
  const int kind = BuilderRowTable[r].kind;
  const int member = BuilderRowTable[r].member;
  if (Builder_IsSet(st.map[c][r])) {
    // Clearing a side leaves the bus in place; clearing a kind row empties the column with all its
    // sides.
    if (IsMemberRow(r))
      st.map[c][r] = kCellEmptyFollower;
    else
      Builder_AssignFader(c, kNone, kNone);
    return;
  }
  if ((kind >= 0 && kind <= 5) || kind == stripkind::kVca) {
    Builder_AssignFader(c, kind, kNone);
  } else if (kind == stripkind::kSpeed || kind == stripkind::kMonitor) {
    // One crossfade and one monitoring fader at most.
    for (int s = 0; s < kBuilderStrips; ++s)
      if (Builder_IsSet(st.map[s][r])) Builder_AssignFader(s, kNone, kNone);
    // The search above took in the hidden columns, so strip 82 has already given monitoring up
    // when a visible fader takes it.
    Builder_AssignFader(c, kind, kNone);
  } else if (kind == 6 || kind == 7) {
    int others = 0;
    // Removing a deployment fader by a click also clears the mix cells in its row, so no other set
    // cell means the side has no deployment fader yet and this fader can become it.
    for (int s = 0; s < kFaders; ++s) others += s != c && Builder_IsSet(st.map[s][r]);
    if (others == 0) {
      // Indexed by member, so RIGHT comes before CENTER, unlike in the row table.
      static const char* const kSides[4] = {"LEFT", "RIGHT", "CENTER", "MONO"};
      const std::string text = std::string("CREATE DEPLOYMENT FADER ") + kSides[member & 3] + " HERE";
      if (MsgBox_OkCancel(text, 1)) Builder_AssignFader(c, kind, member);
      return;
    }
    // With the master hidden there is no visible bus column to put a mix cell in, so the click
    // moves the side's deployment fader here and unassigns the old one.
    if (kind == 7 && KindOf(kHiddenMaster) == stripkind::kMaster) {
      for (int s = 0; s < kFaders; ++s)
        if (s != c && Builder_IsSet(st.map[s][r])) Builder_AssignFader(s, kNone, kNone);
      Builder_AssignFader(c, kind, member);
      return;
    }
    const int own = KindOf(c);
    if (kind == 7 && own != stripkind::kMaster) {
      MsgBox_Ok("THIS IS NOT MASTER FADER, PLEASE AFFECT THIS FADER TO THE RIGHT TYPE BEFORE", 0);
      return;
    }
    if (kind == 6 && own != stripkind::kAux && own != stripkind::kGroup) {
      MsgBox_Ok("THIS IS NOT GROUP OR AUX FADER, PLEASE AFFECT THIS FADER TO THE RIGHT TYPE BEFORE", 0);
      return;
    }
    // Only a bus of the matching type gets here. The cell asks for a mix from this bus to the
    // side, and the next scan turns the bus's own mix cell into a plain kind cell.
    st.map[c][r] = kCellMix;
  }
}

// ---- Drawing ----

void Builder_DrawRowHeader(int r, int background, int text_colour) {
  if (r < 0 || r >= kBuilderRows || IsSeparator(r)) return;
  // Rows are 8 pixels high, in step with the grid: row 4 spans 370 to 378.
  Draw_FillRect(30, 338 + 8 * r, 116, 346 + 8 * r, 0, background);
  char count[8];
  std::snprintf(count, sizeof count, "%02d", Builder_CountRow(r) % 100);
  Draw_Text(31, 337 + 8 * r, kAlignLeft, 0, text_colour, kTransparent, count);
  Draw_Text(51, 337 + 8 * r, kAlignLeft, 0, text_colour, kTransparent, BuilderRowTable[r].label);
}

void Builder_DrawRowHeaders(int highlighted) {
  for (int r = 0; r < kBuilderRows; ++r) Builder_DrawRowHeader(r, 0, IsFollowerRow(r) ? 4 : 226);
  // Drawn after the plain headers, which wipe the previous highlight. A separator or a row out of
  // range gets none.
  Builder_DrawRowHeader(highlighted, 25, 112);
}

// ---- The screen ----

void BuilderScreen_Enter() {
  EnsureMap();
  // The current strip can lie past the grid, so 83, for example, becomes column 79.
  st.column = static_cast<std::uint8_t>(std::min(State_Get(StateKey::CurrentStrip), kFaders - 1));
  st.used_at_entry = -1;
  Screen_DrawFrame("PERSONAL CONSOLE BUILDER");
  Objects_LendPcbPanel(Window_Port().main_form(), (800 - Objects_PcbPanelWidth()) / 2, 100);
  on_screen = true;
  st.monitor_pair_present = st.two_external_meters = 0;
  Desk_SetCustomLabels(1);
  Desk_SetCustomLeds(1);
  for (int f = 0; f < kFaders; ++f) Desk_SetFaderLed(f, 0);
  const bool no_strips = Sel_CountStrips() == 0;
  if (no_strips) {
    Builder_InitFaderMap(SysCfg_Get(29));
    Builder_ScanFaderKinds();
  }
  Desk_SetFaderLed(st.column, 1);
  Grid_Setup(kFaders, kBuilderRows, 131, 340, st.column, 0, 8, 8, 1, 0, Grid_HitLeftLabels);
  Grid_ClearMarker();
  // The page's kinds and mixes; a page without strips keeps the default layout.
  if (!no_strips)
    for (int s = 0; s < kBuilderStrips; ++s) Builder_AssignFader(s, PageKind(s), PageMember(s));
  const int page = Sel_GetPage();
  const int monitor = Sel_GetMonitorStrip();
  for (int n = 0; n < kMixLimit && !no_strips; ++n) {
    const int o = Page_Get(page, S::Mixes, n, F::Owner);
    const int b = Page_Get(page, S::Mixes, n, F::SubIndex);
    if (o < 0 || o >= kBuilderStrips) continue;
    int r;
    // The mix is marked in its owner's column, on the row of the sub strip's side or, without a
    // sub strip, on the owner's own row. Owner 20 with sub 16, an aux LEFT follower, marks row 5
    // of column 20. All strips must have their kinds by now, or RowOf finds no row and the mix is
    // not shown.
    if (b != kNone && b >= 0 && b < kBuilderStrips) {
      int bk, bm;
      Builder_GetFaderAssignment(b, bk, bm);
      r = RowOf(bk, bm);
    } else {
      int ok, om;
      Builder_GetFaderAssignment(o, ok, om);
      r = RowOf(ok, kNone);
    }
    if (r >= 0) st.map[o][r] = kCellMix;
    // A monitoring mix below slot 48 shows that the page has the external meters' pair, so the
    // check box starts ticked.
    if (o == monitor && n < kMixTotal) st.monitor_pair_present = st.two_external_meters = 1;
  }
  for (int s = 0; s < kBuilderStrips; ++s) {
    const int k = KindOf(s);
    bool drives = false;
    for (int r = 0; r < kBuilderRows; ++r) drives |= st.map[s][r] == kCellMix;
    // The flags are read from the stored state again, so UNDO also drops toggles that were not
    // applied.
    st.fader_free[s] = (drives && k != kNone) || k == stripkind::kSpeed
                           ? kNone
                           : static_cast<std::uint8_t>(State_GetAt(StateKey::FaderFree, s, 0, 0));
  }
  for (int r = 0; r < kBuilderRows; ++r)
    if (IsSeparator(r)) Grid_DisableRow(r);
  Draw_Text(10, 510, kAlignLeft, 2, 25, kTransparent, "Desk Version : ");
  const std::string identity = Desk_IsConnected() ? Desk_GetInputState() : std::string("Not connected");
  Draw_Text(10, 525, kAlignLeft, 1, 25, kTransparent, identity);
  if (PageGroupsInUse()) Draw_Text(51, 545, kAlignLeft, 0, 226, kTransparent, "&FADER FREE");
  for (int n = 0; n < kFaders; ++n) {
    Grid_SetStripColumn(n, n);
    char label[12];
    std::snprintf(label, sizeof label, "Fader%02d", n + 1);
    Grid_SetColumnLabel(n, label);
  }
  const struct {
    int code, colour, y;
    const char* text;
  } legend[3] = {{kCellKind, 31, 555, "fader assignment"},
                 {kCellDeployment, 226, 568, "deployment fader"},
                 {kCellMix, 253, 581, "mix resources"}};
  for (const auto& l : legend) {
    Draw_FillRect(10, l.y, 17, l.y + 7, 0, l.colour);
    Draw_Text(25, l.y - 2, kAlignLeft, 2, 226, kTransparent, l.text);
  }
  // The grid was set up after any default fill, so this scan is what fills its cells. It also
  // settles the codes that the apply below depends on.
  Builder_ScanFaderKinds();
  Builder_DrawRowHeaders(0);
  // Filling the map is no edit by the operator; without this, leaving at once would ask and apply.
  st.modified = st.resources_changed = 0;
  // A requested apply waits until here because the map must first hold the layout. The request is
  // cleared afterwards, or each entry would reset the channels on all pages again.
  if (st.apply_request) {
    Builder_ApplyConfiguration();
    for (int p = 0; p < PageCount(); ++p)
      for (int s = 0; s < kBuilderStrips; ++s) PageInit_ChannelDefaults(p, s);
    Show_SaveState(2);
    st.apply_request = 0;
  }
  st.page_group_switch = static_cast<std::uint8_t>(PageGroupsInUse());
}

namespace {
bool running = false;  // a question asked inside a pass must not run the pass again
bool leaving = false;

void MoveColumn(int column) {
  // The old light must go out before st.column is overwritten.
  Desk_SetFaderLed(st.column, 0);
  Desk_SetFaderLed(column, 1);
  st.column = static_cast<std::uint8_t>(column);
}
}  // namespace

void BuilderScreen_Run() {
  if (running) return;
  // Nothing below may return early, or running would stay set and the screen would never run
  // another pass.
  running = true;
  const int event = Grid_Run();
  const int c = Grid_GetPointedColumn();
  const int r = Grid_GetPointedRow();
  switch (event) {
    case 6:
      // The toggle works on 0 and 1 only; 255 ^ 1 would give 254, which no test takes for none.
      if (PageGroupsInUse() && c >= 0 && c < kFaders && st.fader_free[c] != kNone) {
        st.fader_free[c] ^= 1;
        Button_Invalidate(60 + c);
        st.modified = 1;
      }
      break;
    case kGridMoved: {
      const int pc = Grid_GetPointedColumn();
      if (pc >= 0 && pc < kFaders) {
        MoveColumn(pc);
        if (State_Get(StateKey::CurrentStrip) != pc) Strip_SelectChannel(pc, 0);
      }
      Builder_DrawRowHeaders(Grid_GetPointedRow());
      break;
    }
    case kGridAct: {
      if (c < 0 || c >= kFaders || r < 0 || r >= kBuilderRows) break;
      const bool empty = !Builder_IsSet(st.map[c][r]);
      // A free fader accepts only an empty input, Brsk or VCA cell. Clicking its set cell to clear
      // it is refused too, until the flag is switched off.
      const bool allowed_free = empty && (r == 0 || r == 1 || r == 17);
      if (st.fader_free[c] == 1 && !allowed_free) {
        PlainMessage("Fader free must be INPUT, Brisko or VCA");
        break;
      }
      Builder_ActOnCell(c, r);
      // The question may have run passes: read the map again.
      Builder_ScanFaderKinds();
      // The scan may just have turned a new bus cell into a mix cell, which Builder_ActOnCell
      // could not see when it tested the column before the edit.
      if (st.map[c][r] == kCellMix) st.resources_changed = 1;
      Builder_DrawRowHeaders(r);
      break;
    }
    case 192: {
      const int f = InputEvent_GetValue1();
      // A fader that is already current is ignored, so repeated events do not select and scan
      // again.
      if (f >= 0 && f < kFaders && f != State_Get(StateKey::CurrentStrip)) {
        MoveColumn(f);
        Strip_SelectChannel(f, 0);
        Grid_SetPointedColumn(f);
        Builder_ScanFaderKinds();
      }
      break;
    }
    default: break;
  }
  if (Button_Run(0, 200, 565, 100, 25, 0, "&DEFAULT", 4, 0, 0)) {
    st.modified = st.resources_changed = 1;
    Builder_InitFaderMap(SysCfg_Get(29));
    Builder_ScanFaderKinds();
    Builder_DrawRowHeaders(r);
  }
  if (Button_Run(3, 340, 565, 100, 25, 0, "&UNDO", 21, 0, 0)) {
    // With the flags cleared, leaving neither asks nor applies.
    st.modified = st.resources_changed = 0;
    Builder_InitFaderMap(255);
    Builder_ScanFaderKinds();
    Builder_DrawRowHeaders(r);
  }
  if (PageGroupsInUse()) {
    for (int i = 0; i < kFaders; ++i) {
      const int state = st.fader_free[i];
      // The ids 60 to 139 must match the Button_Invalidate(60 + strip) calls. A flag of 255 shows
      // as inactive and its press is ignored.
      if (Button_Run(60 + i, 131 + 8 * i, 545, 8, 8, state == kNone ? kButtonInactive : state, "", 0, 0, 0) &&
          state != kNone) {
        st.fader_free[i] ^= 1;
        st.modified = 1;
      }
    }
  }
  // This only requests the change of screen; the mix check, the questions and the apply are in
  // BuilderScreen_Leave, which can refuse.
  if (Button_Run(1, 480, 565, 100, 25, 0, "OK", 125, 0, 0)) Screen_Request(kScreenMix);
  if (on_screen && CheckBox_Run(0, 629, 556, st.two_external_meters, "2 Externals &vumeters", 0, 22, 0, 0)) {
    st.modified = st.resources_changed = 1;
    st.two_external_meters ^= 1;
    Builder_DrawMixGauge();
    CheckBox_InvalidateAll();
  }
  if (on_screen && PageGroupsInUse() != st.page_group_switch) {
    st.page_group_switch = static_cast<std::uint8_t>(PageGroupsInUse());
    // The row of free-fader buttons goes by entering again; when page groups are switched on, the
    // next pass draws the buttons.
    if (st.page_group_switch == 0) Screen_ForceReenter();
  }
  running = false;
}

int BuilderScreen_Leave() {
  // A leave asked again from a pass inside its own question is refused; the passes inside
  // it do not run the screen either.
  if (leaving) return 0;
  struct Guard {
    // This initialiser runs before the constructor body, so it holds the value from before the
    // leave. A leave called from within a pass puts running back to true, whichever return it
    // takes, and that pass stays guarded.
    bool was_running = running;
    Guard() { leaving = running = true; }
    ~Guard() {
      leaving = false;
      running = was_running;
    }
  } guard;
  Builder_DrawMixGauge();
  const int used = st.mix_used;
  // Above 50 the leave is refused in any case; at 49 or 50 only when the layout grew since entry.
  // Entering and leaving at 49 gets past this test, while growing from 49 to 50 is refused with 2
  // missing.
  if (used > kMixLimit || (used > st.used_at_entry && st.mix_free < 0)) {
    // As many as the gauge shows below zero.
    RefuseForMixes(-st.mix_free);
    return 0;
  }
  if (st.resources_changed) {
    const int k = status_kavi();
    const char* text = k >= 1 && k <= 3 ? "If you modify the fader configuration, the sound could be muted few miliseconds"
                                        : "Modify fader's configuration";
    if (!MsgBox_OkCancel(text, 1)) return 0;
  } else if (st.modified) {
    if (!MsgBox_OkCancel("Modify fader's configuration", 1)) return 0;
  }
  // A refused apply keeps the screen; the page group is marked only once leaving is sure.
  if (st.modified && !Builder_ApplyConfiguration()) return 0;
  const int group = PageGroupOf(Sel_GetPage());
  ShowCfg_Set(ShowCfgKey::PageGroups, group, pgitem::kConfigured, 1);
  // The teardown starts after the last possible refusal, so a screen that stays keeps its panel,
  // labels and lights.
  Objects_ReturnPcbPanel();
  Desk_SetCustomLabels(0);
  Desk_SetCustomLeds(0);
  on_screen = false;
  return 1;
}

void BuilderScreen_Register() {
  Screen_Register(kScreenBuilder, {BuilderScreen_Enter, BuilderScreen_Run, BuilderScreen_Leave});
}

namespace {
// The model has the builder set the fader map up through its screen port.
const bool g_model_port_here = [] {
  // Filled during static initialisation, so the model can fill, scan and apply a layout without
  // the builder screen ever having been entered.
  ScreenPort& port = Screen_Port();
  port.init_fader_map = Builder_InitFaderMap;
  port.scan_fader_kinds = Builder_ScanFaderKinds;
  port.apply_configuration = Builder_ApplyConfiguration;
  return true;
}();
}  // namespace
