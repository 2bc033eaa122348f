// The commands of the PATCH window: what each event does on each page, the direct patch
// and inserts, and the confirmations and releases the patch allocation calls back.
#include <algorithm>
#include <cstdio>
#include <string>

#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/interface_port.h"
#include "deskora/model/console_state.h"
#include "deskora/model/inserts.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/patch.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_state.h"
#include "deskora/windows/patch_window.h"

using namespace patchwin;

namespace {

constexpr int kMixes = 50;
// Assign compares these values with the stored patch flag, so they have to match what the model
// stores.
constexpr int kDown = 0, kUp = 1;

int Page() { return Sel_GetPage(); }
int Kind(int strip) { return PageObj_Get(kCurrentPage, objgroup::kStrips, strip, objfield::kStripKind); }
int Query(int strip, int q) { return Topology_Query(Page(), strip, q); }
int Obj(int group, int index, int field) { return PageObj_Get(kCurrentPage, group, index, field); }
std::string Name(int group, int index) { return PageObj_GetText(kCurrentPage, group, index, objfield::kShortName); }
int Io(int device, int index, int item) { return ShowCfg_Get(static_cast<ShowCfgKey>(device), index, item); }

// The format takes two string arguments, in order. A result longer than 255 characters is cut.
std::string Format(const char* format, const std::string& a, const std::string& b) {
  char text[256];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

bool FaderPage() { return S().type != kDirectPage && !S().core_page; }

// Numbers outside 0 to 83 answer kNone, so a strip number read from the model can be passed
// without a check.
int ColumnOfStrip(int strip) {
  if (strip < 0 || strip >= 84) return kNone;
  return S().column_of[static_cast<std::size_t>(strip)];
}

// The mix a strip drives, found through the strip it follows.
int MixOfStrip(int strip) {
  // The strip has to act on a mix itself, but the object is looked up for the strip named by
  // kControlled. Object numbers from 50 up are not mixes and answer kNone.
  if (strip == kNone || Query(strip, stripq::kActsOnMix) == 0) return kNone;
  const int mix = Topology_StripObject(Page(), Query(strip, stripq::kControlled));
  return mix < kMixes ? mix : kNone;
}

// One board entry covers eight outputs: output 19 reads entry 2, outputs 0 to 7 read entry 0.
bool DistantSlot(int output) { return State_GetAt(StateKey::BoardTable, output / 8, 1, 0) == 2; }

// Both fields are needed: patch number 5 means mix 5 only when the kind is kMixFeed, otherwise it
// is number 5 of some other group.
bool FedByMix(int page, int output, int mix) {
  return Page_Get(page, PageSection::ProcChannels, output, PageField::PatchKind) == kMixFeed &&
         Page_Get(page, PageSection::ProcChannels, output, PageField::Patch) == mix;
}

// ---- Assignment ----

void AfterAssign(int row) {
  const int group = RowGroup();
  EsRemote_QueueRead(group, &row, 1);
  HwSync_Pass();
  DrawRowLabel(row, true);
}

// A key on a cell shown patched with the other direction patches it again with the key's
// direction; otherwise the cell toggles.
void Assign(int strip, int column, int row, int direction, bool space) {
  const State& s = S();
  const bool shown = Grid_GetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)) != kNone;
  const int flag = Obj(RowGroup(), row, objfield::kPatchFlag) == 1 ? 1 : 0;
  // Take a cell shown patched with flag 0: the up key (direction 1) gives mode 1, the down key or
  // the space command gives mode 2. An unpatched cell gives mode 2 for each of them.
  const int mode = !space && shown && flag != direction ? 1 : 2;
  if (s.core_page) {
    Patch_SetItem(s.tab, row, kDioIn, column, direction, mode);
  } else if (s.type == kInputPage) {
    if (strip == kNone || Query(strip, stripq::kInputType) == 0) return;
    Patch_AssignProcess(strip, row, s.device, direction, mode);
  } else {
    if (strip == kNone || Query(strip, stripq::kActsOnMix) == 0) return;
    Patch_AssignBus(strip, s.device, row, 0, direction, mode);
  }
  // The space command skips this follow-up on fader pages unless the rows are DIO rows. The
  // returns above skip it too, as nothing was assigned.
  if (!space || s.core_page || DioRows()) AfterAssign(row);
}

// ---- Resource row ----

void DeleteBus(int mix, int part, const char* question) {
  // Part 0 is the local bus and part 1 the distant one. A bus that is not allocated raises no
  // question.
  if (Page_Get(Page(), PageSection::Mixes, mix, PageField::Resource, part) == kNone) return;
  if (MsgBox_OkCancel(question, 1) != 1) return;
  // Read after the question, because the main loop runs while it is open and the number of pages
  // may change.
  const int pages = State_Get(StateKey::PageCount);
  for (int p = 0; p < pages; ++p)
    for (int o = 0; o < 64; ++o) {
      // An output is skipped when it lies on the other side, local or distant, than the bus being
      // deleted, or when this mix does not feed it.
      if (DistantSlot(o) != (part == 1) || !FedByMix(p, o, mix)) continue;
      // Both halves of the patch go, as an unpatch leaves them.
      Page_Set(p, PageSection::ProcChannels, o, PageField::Patch, 0, 0, kNone);
      Page_Set(p, PageSection::ProcChannels, o, PageField::PatchKind, 0, 0, kNone);
    }
  Page_Set(PageBuf_Live(), PageSection::Mixes, mix, PageField::Resource, part, 0, kNone);
}

void ResourceRow(int strip) {
  if (strip == kNone) return;
  const int mix = MixOfStrip(strip);
  if (mix == kNone) {
    Patch_FreeFader(strip);
    return;
  }
  // The two questions are independent: refusing the local one still leads to the distant one.
  DeleteBus(mix, 0, "DELETE LOCAL BUS AND ALL LOCAL PATCH IN ALL PAGE");
  DeleteBus(mix, 1, "DELETE DISTANT BUS AND ALL DISTANT PATCH IN ALL PAGE");
}

// ---- Range ----

void Range() {
  const State& s = S();
  std::int32_t sel[6] = {};
  Grid_SaveCursorState(sel);
  // The loops below run from 0 to count inclusive, so count is one less than the number of cells.
  // Start column 3, row 5, count 2 and steps of 1 cover (3,5), (4,6) and (5,7).
  const int c0 = sel[0], r0 = sel[1], count = sel[2], sc = sel[3], sr = sel[4];
  if (s.core_page) {
    // The first cell is called in mode 0, and its answer steers the whole range: kNone clears each
    // row, anything else is the direction the cells get in mode 1. An answer of 0 from a cell ends
    // the range.
    const int first = Patch_SetItem(s.tab, r0, kDioIn, c0, kDown, 0);
    for (int k = 0; k <= count; ++k) {
      const int row = r0 + k * sr;
      if (row < 0 || row >= s.rows) break;
      const int patch = first == kNone ? kNone : c0 + k * sc;
      if (Patch_SetItem(s.tab, row, kDioIn, patch, first, 1) == 0) break;
    }
  } else if (s.type == kInputPage) {
    const int saved = State_Get(StateKey::LastInputStrip);
    const int strip0 = StripOfColumn(c0);
    if (strip0 == kNone) return;
    // Holds the range's first strip while the cells are assigned. Each exit from the loop is a
    // break, so the restore below is reached; the return above comes before the value is changed.
    State_Set(StateKey::LastInputStrip, strip0);
    const int first = Patch_AssignProcess(strip0, r0, s.device, kUp, 0);
    for (int k = 0; k <= count; ++k) {
      const int strip = StripOfColumn(c0 + k * sc);
      if (strip == kNone) break;
      // When the first answer is kNoChannel the range clears: the strips still advance, but the
      // row stays kNoChannel and the bounds test is passed over.
      const int row = first == kNoChannel ? kNoChannel : r0 + k * sr;
      if (row != kNoChannel && (row < 0 || row >= s.rows)) break;
      if (Patch_AssignProcess(strip, row, s.device, first == kNoChannel ? kUp : first, 1) == 0) break;
    }
    State_Set(StateKey::LastInputStrip, saved);
  } else {
    const int strip0 = StripOfColumn(c0);
    if (strip0 == kNone) return;
    const int first = Patch_AssignBus(strip0, s.device, r0, 0, kDown, 0);
    for (int k = 0; k <= count; ++k) {
      const int strip = StripOfColumn(c0 + k * sc);
      const int row = r0 + k * sr;
      if (strip == kNone || row < 0 || row >= s.rows) break;
      if (Patch_AssignBus(strip, s.device, row, 0, first, 1) == 0) break;
    }
  }
}

// ---- Direct patch and insert ----

// What a question asked about; a change while it was open ends the command.
struct Snapshot {
  int source = 0, kind = 0, insert = 0, insert_device = 0, return_of = 0, return_device = 0;
  bool operator==(const Snapshot&) const = default;
};
// The values fill Snapshot in the order its fields are declared, so the two have to change
// together. Items 18 and 17 give the output's insert and its device; 34 and 35 give the output
// whose insert returns on this input.
Snapshot Take(int column, int row) {
  const State& s = S();
  return {Obj(s.out_device, column, objfield::kPatch), Obj(s.out_device, column, objfield::kPatchKind),
          Io(s.out_device, column, 18),                Io(s.out_device, column, 17),
          Io(s.device, row, 34),                        Io(s.device, row, 35)};
}

void ClearMonitorSelection(int column) {
  const ChannelRef ref = Topology_ProcChannel(S().out_device, column);
  if (ref.section != 4) return;
  // Without an engine nothing is written, so the output's mute is left as it is.
  if (Page_Get(Page(), PageSection::ProcChannels, ref.channel, PageField::Engine) == kNone) return;
  Page_Set(Page(), PageSection::ProcChannels, ref.channel, PageField::Engine, 0, 0, kNone);
  Page_Set(Page(), PageSection::ProcChannels, ref.channel, PageField::Mute, 0, 0, 0);
}

void FreeProcessEntries(int column, int row) {
  const State& s = S();
  // The input's insert owner is read before the output's insert goes.
  const int owner_device = Io(s.device, row, 35), owner = Io(s.device, row, 34);
  Insert_AllocProcessSlot(s.out_device, column);
  if (owner_device != kNone && owner != kNone) Insert_AllocProcessSlot(owner_device, owner);
}

bool IsInputGroup(int g) { return (g >= 4 && g <= 6) || g == 56 || g == 57 || g == 60 || g == 61; }

void DirectPatch(int column, int row) {
  const State& s = S();
  if (s.out_device == kKaviOut && s.device != kKaviIn) {
    MsgBox_Ok("DIO Patch impossible in this screen", 2);
    return;
  }
  // All questions come before the first write. After each accepted one the snapshot is taken
  // again, and if the patch changed from input 3 to 7 meanwhile, the command ends with nothing
  // altered.
  const Snapshot before = Take(column, row);
  const std::string out_name = Name(s.out_device, column), in_name = Name(s.device, row);
  const bool from_mix = before.kind == kMixFeed && before.source < kMixes;
  const auto still = [&] { return Take(column, row) == before; };
  if (from_mix) {
    const int owner = Page_Get(Page(), PageSection::Mixes, before.source, PageField::Owner);
    const std::string owner_name = owner < 84 ? Page_GetText(Page(), PageSection::Strips, owner, PageField::ShortName) : "";
    if (MsgBox_OkCancel(Format("Replace %s %s patch", "mix", owner_name), 1) != 1 || !still()) return;
  }
  if (Patch_ConfirmDeleteInsert(s.out_device, column, out_name) != 1 || !still()) return;
  // Asks only when the output is fed from a different input group and has no insert; an insert was
  // already covered by the question before this one.
  if (IsInputGroup(before.kind) && before.kind != s.device && before.source != kNone && before.insert == kNone) {
    if (MsgBox_OkCancel(Format("Replace %s %s patch", "input", Name(before.kind, before.source)), 1) != 1 || !still())
      return;
  }
  if (before.return_device != kNone && before.return_of != kNone) {
    if (Patch_ConfirmDeleteInsert(before.return_device, before.return_of, in_name) != 1 || !still()) return;
  }
  ClearMonitorSelection(column);
  // Picking the pair that is already patched removes the patch, so both fields are set to kNone.
  // This is judged on the snapshot, not on what is stored after the entries are freed.
  const bool same = before.source == row && before.kind == s.device;
  FreeProcessEntries(column, row);
  PageObj_Set(kCurrentPage, s.out_device, column, objfield::kPatch, same ? kNone : row);
  PageObj_Set(kCurrentPage, s.out_device, column, objfield::kPatchKind, same ? kNone : s.device);
  // Has to follow the writes above: the recheck looks for outputs still fed by the mix, and this
  // one would otherwise count.
  if (from_mix) Patch_RecheckMixBuses(before.source);
}

void InsertCommand(int column, int row) {
  const State& s = S();
  const Snapshot before = Take(column, row);
  const std::string out_name = Name(s.out_device, column), in_name = Name(s.device, row);
  const auto still = [&] { return Take(column, row) == before; };
  // The cell already holds this output's insert, so the command deletes it instead of creating
  // one.
  if (before.insert == row && before.insert_device == s.device) {
    const std::string insert = ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(s.out_device), column, 12, "");
    char text[128];
    std::snprintf(text, sizeof text, "Delete Insert %s", insert.c_str());
    if (MsgBox_OkCancel(text, 1) == 1) {
      if (still()) Insert_AllocProcessSlot(s.out_device, column);
    } else {
      Screen_ForceReenter();
    }
    return;
  }
  if (Patch_ConfirmDeleteInsert(s.out_device, column, out_name) != 1 || !still()) return;
  if (before.return_device != kNone && before.return_of != kNone &&
      (Patch_ConfirmDeleteInsert(before.return_device, before.return_of, in_name) != 1 || !still()))
    return;
  // The lines belong to the message box and are reused, so they are emptied before filling and
  // again after the answer.
  std::vector<std::string>& lines = MsgBox_ListOkCancelLines();
  lines.clear();
  char text[128];
  std::snprintf(text, sizeof text, "Replace %s's patchs in pages:", out_name.c_str());
  lines.push_back(text);
  int count = 0;
  std::string single;
  // Page patches are looked up only for an output without an insert; one with an insert has
  // already been confirmed above.
  if (Io(s.out_device, column, 18) == kNone) {
    const int pages = State_Get(StateKey::PageCount);
    for (int p = 0; p < pages; ++p) {
      if (PageObj_Get(p, s.out_device, column, objfield::kPatch) == kNone ||
          PageObj_Get(p, s.out_device, column, objfield::kPatchKind) == kNone)
        continue;
      ++count;
      std::snprintf(text, sizeof text, "Replace %s's patch in page ", out_name.c_str());
      const std::string line = text + PageObj_GetText(p, objgroup::kHeaderText, 0, 0);
      if (count == 1) single = line;
      if (count <= 2) lines.push_back(line);
      // The list stays short: with five patched pages it shows the heading, the first two pages
      // and the dots. A single page uses the plain question instead.
      if (count == 3) lines.push_back("...");
    }
  }
  // Starts as accepted, so an output that no page patches goes on without a question.
  int answer = 1;
  if (count == 1) answer = MsgBox_OkCancel(single, 1);
  if (count > 1) answer = MsgBox_ListOkCancel(lines, 1);
  lines.clear();
  if (answer != 1 || !still()) return;
  ClearMonitorSelection(column);
  // Old inserts on both the output and the input are released before the new one is created
  // between them.
  FreeProcessEntries(column, row);
  Insert_Create(s.out_device, column, s.device, row);
}

// ---- Labels ----

void EditLabels(int row, int column, bool repeat) {
  State& s = S();
  for (;;) {
    const int channel = RowProcChannel(row);
    if (channel != kNoChannel) ChannelInfo_EditLabel(s.type == kOutputPage ? 1 : 0, channel, repeat ? 1 : 0, s.tab == kPatchTab ? 1 : 0);
    if (s.type == kDirectPage) {
      const ChannelRef out = Topology_ProcChannel(s.out_device, column);
      if (out.section == 4) ChannelInfo_EditLabel(1, out.channel, repeat ? 1 : 0, 0);
    }
    if (!repeat) return;
    // Continues at the top after the last row: with 64 rows, row 63 is followed by row 0. The
    // chain ends when no label is being edited any more.
    row = row + 1 >= s.rows ? 0 : row + 1;
    Grid_SetPointedRow(row);
    if (!(s.tab == kPatchTab && DioRows())) DrawRowLabel(row, true);
    Fill();
    Grid_Run();
    if (ChannelInfo_IsLabelEditing() == 0) return;
  }
}

// ---- Cursor and devices ----

void CursorMoved() {
  State& s = S();
  TFWindowPATCH& w = FWindowPATCH();
  // Switching off and on again restarts the one-second delay, so it counts from the latest cursor
  // move.
  w.TimerMemo.SetEnabled(false);
  w.TimerMemo.SetInterval(1000);
  w.TimerMemo.SetEnabled(true);
  const int column = Grid_GetPointedColumn(), row = Grid_GetPointedRow();
  if (!s.numbered || s.core_page) {
    // last_row and last_column still hold the position before this event, since Patch_Dispatch
    // updates them at its end. The old label is redrawn plain and the new one marked.
    DrawRowLabel(s.last_row, false);
    DrawRowLabel(row, true);
  }
  if (s.type == kDirectPage && s.out_device != kDioOut) {
    if (s.last_column >= 0 && s.last_column < s.columns) Grid_DrawLabelText(static_cast<std::uint8_t>(s.last_column), 0);
    if (column >= 0 && column < s.columns) Grid_DrawLabelText(static_cast<std::uint8_t>(column), 1);
  }
  if (FaderPage() && column != s.last_column) {
    const int strip = StripOfColumn(column);
    // A monitor follower does not change the selected channel; the marker goes to the column of
    // the monitored strip, or is cleared when that number is above 79.
    if (strip != kNone && Kind(strip) == stripkind::kMonitorFollower) {
      const int monitor = Sel_GetMonitorStrip();
      if (monitor > 79) Grid_ClearMarker();
      else Grid_SetMarker(ColumnOfStrip(monitor));
    } else if (strip != kNone) {
      Strip_SelectChannel(strip, 0);
      Grid_MarkSelectedChannel();
      const int mix = s.type == kOutputPage ? MixOfStrip(strip) : kNone;
      const int second = mix != kNone ? Page_Get(Page(), PageSection::Mixes, mix, PageField::SubIndex) : kNone;
      // A mix may have a side strip. It is selected and marked as well, provided it is a real
      // strip and has a column on this page.
      if (second < 84 && ColumnOfStrip(second) != kNone) {
        Grid_Run();
        Strip_SelectChannel(second, 0);
        Grid_SetPointedColumn(ColumnOfStrip(second));
        Grid_MarkSelectedChannel();
      }
    }
  }
}

void CycleDevice(bool input) {
  const State& s = S();
  const ShowCfgKey device_key = input ? ShowCfgKey::PatchScreen39 : ShowCfgKey::PatchScreen41;
  const ShowCfgKey tab_key = input ? ShowCfgKey::PatchScreen40 : ShowCfgKey::PatchScreen42;
  const int first = input ? kKaviIn : kKaviOut, dio = input ? kDioIn : kDioOut;
  const int device = Key(device_key), tab = Key(tab_key);
  static constexpr int kCores[2][4] = {{56, 57, 60, 61}, {58, 59, 62, 63}};
  // Devices advance by one until the DIO device is reached; from there the tab decides. The
  // configuration tab stays put and the patch tab returns to the first device.
  if (device != dio) {
    ShowCfg_Set(device_key, device + 1);
  } else if (tab == kConfigTab) {
    return;
  } else if (tab == kPatchTab) {
    ShowCfg_Set(device_key, first);
  } else {
    const auto& cores = kCores[input ? 0 : 1];
    // The core tabs go round in table order: on the input side 57 leads to 60 and 61 back to 56. A
    // tab not in the table starts at the first entry.
    int next = cores[0];
    for (int k = 0; k < 4; ++k)
      if (cores[k] == tab) next = cores[(k + 1) % 4];
    ShowCfg_Set(tab_key, next);
  }
  (void)s;
  Screen_ForceReenter();
}

// ---- After the event ----

void AfterEvent() {
  State& s = S();
  Fill();
  const int row = Grid_GetCursorRow();
  int channel = kNoChannel;
  // On the output page, or with the cursor below the channel rows, the channel stays kNoChannel
  // and the input panel shows no input.
  if (s.type != kOutputPage && row < s.rows) channel = RowProcChannel(row);
  Objects_UpdateInput(FObjects(), channel, 1);
  if (s.numbered && !s.core_page)
    for (int n = 0; n < s.rows && n < 64; ++n) Grid_SetRowNumber(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n));
  // es_page remembers the page last queued, so the read is asked for once per page change and not
  // on each pass.
  if (s.type != kDirectPage && Page() != s.es_page && (s.core_page || DioRows())) {
    EsRemote_QueueRead(RowGroup(), nullptr, 64);
    HwSync_Pass();
    s.es_page = Page();
  }
  WriteHint();
  if (FWindowPATCH().Memo1->visible()) FillInfo();
}

}  // namespace

void Patch_Dispatch() {
  State& s = S();
  // Questions and the label editor run passes of the main loop: the window does not act
  // again inside its own command.
  if (s.in_dispatch) return;
  s.in_dispatch = true;
  // Grid_Run comes first and the cursor is read after it. The position is then kept in constants,
  // so a command works on the same cell even if the cursor moves while a question is open.
  const int event = Grid_Run();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  const int strip = FaderPage() ? StripOfColumn(column) : kNone;
  const bool channel_row = row < s.rows;
  switch (event) {
    case 4:
    case 21:
      if (s.type != kDirectPage && channel_row) Assign(strip, column, row, event == 4 ? kDown : kUp, false);
      break;
    case kGridAct:
      if (s.type == kDirectPage) {
        if (channel_row && column < s.columns) DirectPatch(column, row);
      } else if (channel_row) {
        Assign(strip, column, row, s.type == kInputPage ? kUp : kDown, true);
      } else if (FaderPage() && row == s.rows) {
        // The row just below the channel rows is the resource row, and only fader pages have it.
        ResourceRow(strip);
      }
      break;
    case kGridSelected:
      if (s.type != kDirectPage) Range();
      break;
    case 22:
      if (s.type == kOutputPage && FaderPage() && channel_row && strip != kNone && MixOfStrip(strip) != kNone &&
          Kind(strip) == stripkind::kMonitorFollower)
        Patch_AssignBus(strip, s.device, row, 1, kUp, 2);
      break;
    case 9:
      if (s.type == kDirectPage && channel_row && column < s.columns) InsertCommand(column, row);
      break;
    case 42:
    case 93:
      if (channel_row) EditLabels(row, column, event == 93);
      break;
    case 47:
      if (s.type == kOutputPage && channel_row)
        PageObj_Set(kCurrentPage, RowGroup(), row, objfield::kMute, Obj(RowGroup(), row, objfield::kMute) == 1 ? 0 : 1);
      break;
    case kGridMoved: CursorMoved(); break;
    case 165:
      if (s.type == kInputPage) CycleDevice(true);
      break;
    case 166:
      if (s.type == kOutputPage) CycleDevice(false);
      break;
    case 202:
      // Jumps between the last two columns: of 20, column 19 leads to 18 and any other to 19. A
      // single column stays at 0.
      if (s.columns > 0) Grid_SetPointedColumn(column == s.columns - 1 ? std::max(s.columns - 2, 0) : s.columns - 1);
      break;
    default: break;
  }
  AfterEvent();
  // Read again instead of using the constants above, since commands such as label editing move the
  // cursor.
  s.last_column = Grid_GetCursorColumn();
  s.last_row = Grid_GetCursorRow();
  s.in_dispatch = false;
}

// ---- Routines the patch allocation calls ----

int Patch_ConfirmReplaceInput(int group, int index, const std::string&) {
  if (group == 58 || group == 59) return 1;
  const int kind = Obj(group, index, objfield::kPatchKind);
  const int source = Obj(group, index, objfield::kPatch);
  const bool insert = group >= 0 && group <= 2 && Io(group, index, 18) != kNone;
  // Answers 1, meaning go on, without asking when the output has no input patch or has an insert,
  // whose removal has its own question.
  if (!(kind == 4 || kind == 5 || kind == 6 || kind == 56 || kind == 57) || source == kNone || insert) return 1;
  return MsgBox_OkCancel(Format("Replace %s %s patch", "input", Name(kind, source)), 1) == 1 ? 1 : 0;
}

int Patch_ConfirmDeleteInsert(int group, int index, const std::string& name) {
  // Only groups 0 to 2 are checked for inserts. With none to delete the answer is 1; otherwise
  // this only asks, and the caller does the deleting.
  if (group < 0 || group > 2 || Io(group, index, 18) == kNone) return 1;
  const std::string insert = ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(group), index, 12, "");
  return MsgBox_OkCancel(Format("Delete insert %s which use %s", insert, name), 1) == 1 ? 1 : 0;
}

void Patch_RecheckMixBuses(int mix) {
  if (mix < 0 || mix >= kMixes) return;
  const int page = Page();
  const int owner = Page_Get(page, PageSection::Mixes, mix, PageField::Owner);
  const int partner = Page_Get(page, PageSection::Mixes, mix, PageField::SubIndex);
  // A mix with a partner is judged by its own entry, one without by its owner strip's. When
  // isolated, only the current page is searched, for example page 7 alone; otherwise all pages
  // are.
  const bool isolated = partner == kNone ? State_GetAt(StateKey::RelaxStrips, owner, 2, 0) == 1
                                         : State_GetAt(StateKey::RelaxMixes, mix, 2, 0) == 1;
  const int pages = State_Get(StateKey::PageCount);
  for (int part = 0; part < 2; ++part) {
    if (Page_Get(page, PageSection::Mixes, mix, PageField::Resource, part) == kNone &&
        Page_Get(PageBuf_Live(), PageSection::Mixes, mix, PageField::Resource, part) == kNone)
      continue;
    bool fed = false;
    for (int p = isolated ? page : 0; p < (isolated ? page + 1 : pages) && !fed; ++p)
      for (int o = 0; o < 64 && !fed; ++o) fed = DistantSlot(o) == (part == 1) && FedByMix(p, o, mix);
    // The bus is released only when no output on its side, local or distant, is still fed by the
    // mix on the pages searched.
    if (!fed) Page_Set(PageBuf_Live(), PageSection::Mixes, mix, PageField::Resource, part, 0, kNone);
  }
}

namespace {
void ResetObject(int strip, int object) {
  if (object == kNone) return;
  // The strip decides how the object number is read: as a mix if the strip acts on one, otherwise
  // as a bus.
  if (Query(strip, stripq::kActsOnMix) != 0)
    PageInit_ResetMixAllPages(object);
  else
    PageInit_ResetBusAllPages(object);
}
}  // namespace

void Patch_ReleaseStripProcessing(int strip) { ResetObject(strip, Topology_FindObject(Page(), strip, kNone)); }

void Patch_ReleaseGroupProcessing(int strip) {
  const int page = Page();
  const int family = Query(strip, stripq::kFollowerKind);
  // Walks the shown strips of the kind this strip follows and resets the object it has with each.
  // The strip itself is passed on, because its type tells mix from bus.
  for (int t = 0; t < kShownStrips; ++t)
    if (Kind(t) != kNone && Kind(t) == family) ResetObject(strip, Topology_FindObject(page, strip, t));
  Page_SetText(page, PageSection::Strips, strip, PageField::KindText, 0, 0,
               PageInit_StripKindName(strip, Kind(strip), Obj(objgroup::kStrips, strip, objfield::kStereoMember)));
}

// ---- Form handlers that act on the insert box ----

void TFWindowPATCH::InsertEnter() {
  const State& s = S();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  // The box accepts the focus only on a cell that holds an insert: the output's insert has to
  // match both the cursor's row and the input device. Anywhere else the focus goes back to the
  // main form.
  const bool here = s.type == kDirectPage && column < s.columns && Io(s.out_device, column, 18) == row &&
                    Io(s.out_device, column, 17) == s.device;
  if (!here) {
    Form* main = plat::ui::Form::MainForm();
    if (main != nullptr) main->SetFocus();
    return;
  }
  Insert->SetMaxLength(8);
}

void TFWindowPATCH::InsertExit() {
  const State& s = S();
  const std::string text = Insert->Text();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  // Empty text leaves the stored insert name as it was.
  if (text.empty() || s.type != kDirectPage || column >= s.columns || Io(s.out_device, column, 18) != row) return;
  ShowCfg_AccessText(AccessMode::Set, static_cast<ShowCfgKey>(s.out_device), column, 12, text);
}

void TFWindowPATCH::InsertKeyDown(int& key, unsigned) {
  if (key != 13) return;
  // Enter only moves the focus away from the box; the name is written by InsertExit.
  if (Form* main = plat::ui::Form::MainForm(); main != nullptr) main->SetFocus();
  key = 0;
}

namespace {
// The model's patch allocation and the engine's mix check ask and release through the screen port.
const bool g_model_port_here = [] {
  // Runs while static objects are initialised, so the port is filled without a start-up call.
  // Screen_Port therefore has to work that early.
  ScreenPort& port = Screen_Port();
  port.confirm_delete_insert = Patch_ConfirmDeleteInsert;
  port.confirm_replace_input = Patch_ConfirmReplaceInput;
  port.recheck_mix_buses = Patch_RecheckMixBuses;
  port.release_group_processing = Patch_ReleaseGroupProcessing;
  port.release_strip_processing = Patch_ReleaseStripProcessing;
  return true;
}();
}  // namespace
