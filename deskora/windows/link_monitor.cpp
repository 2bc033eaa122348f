/*
 * Shows a grid with one column per strip in use and one row per channel of a chosen device, and
 * lets the user tie a channel to a strip or a mix. Enter packs the strips into columns and sets up
 * the grid, and the column maps it leaves in the shared state are what later calls use to turn
 * cells into strips. Run then repaints the cells from the stored links, passes control to the grid
 * and handles a move or a press. The links live in the console state, not here, so a pass shows
 * changes made elsewhere.
 */
#include "deskora/windows/link_monitor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"

namespace {

constexpr int kPage = -2;  // the current page
// Means no link in the console state, no column in column_of and no level element in a topology
// answer.
constexpr int kNone = 255;
// Act also compares kMixTable with the level section of a strip, so its value has to match that
// numbering.
constexpr int kStripTable = 0, kMixTable = 2;
constexpr int kLeft = 200;
constexpr int kEmpty = 22, kStripLink = 31, kMixLink = 60;
// Same order as the tab labels in the constructor and the tab picked in Enter.
constexpr int kDevices[3] = {4, 5, 6};

std::unique_ptr<TFLinkMonitor> g_window;

plat::ui::Rect Box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

int Kind(int strip) { return PageObj_Get(kPage, objgroup::kStrips, strip, objfield::kStripKind); }
int Query(int strip, int question) { return Topology_Query(Sel_GetPage(), strip, question); }
int Link(int table, int index) { return State_GetAt(StateKey::ObjectSource, 0, table, index); }
void SetLink(int table, int index, int channel) { State_SetAt(StateKey::ObjectSource, 0, table, index, channel); }
// The cap of 50 bounds the mix loops; a setting of 0 makes them do nothing.
int Mixes() { return std::min(SysCfg_Get(17), 50); }
int MixOwner(int mix) { return Page_Get(Sel_GetPage(), PageSection::Mixes, mix, PageField::Owner); }

// The section-3 channel of row r of the device, and back (-1: not a row of the device).
int ChannelOfRow(int row) { return Topology_ProcChannel(LinkMonitor_S().device, row).channel; }
// Gives -1 for a channel of another device too, so links made under one tab don't show under
// another.
int RowOfChannel(int channel) {
  if (channel == kNone) return -1;
  const GroupIndex g = Topology_MapOutput(3, channel);
  const LinkMonitorState& s = LinkMonitor_S();
  return g.group == s.device && g.index >= 0 && g.index < s.channels ? g.index : -1;
}

// The range test comes before the narrowing casts. It also drops the 255 that ColumnOf gives for a
// strip without a column, since there are at most 80 columns.
void Cell(int column, int row, int code) {
  const LinkMonitorState& s = LinkMonitor_S();
  if (column < 0 || column >= s.columns || row < 0 || row >= s.channels) return;
  Grid_SetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(code));
}

// Strips 80 to 83 have an entry, but Enter fills columns only for strips below 80, so they give
// 255.
int ColumnOf(int strip) {
  return strip >= 0 && strip < 84 ? LinkMonitor_S().column_of[static_cast<std::size_t>(strip)] : kNone;
}

// Order matters: cells are emptied first, then mix links are marked, then strip links, and a later
// mark replaces an earlier one in the same cell.
void Fill() {
  const LinkMonitorState& s = LinkMonitor_S();
  for (int r = 0; r < s.channels; ++r) {
    const auto row = static_cast<std::uint8_t>(r);
    if (s.device == 6) {
      // A DIO row shows the core channel mapped to it.
      const int group = PageObj_Get(kPage, 6, r, objfield::kPatch);
      const int index = PageObj_Get(kPage, 6, r, 9);
      const bool mapped = group >= 56 && group <= 63;
      // An unmapped row is given an empty name and no colour, which wipes what an earlier mapping
      // left there.
      Grid_SetRowLabel(0, row, mapped ? PageObj_GetText(kPage, group, index, objfield::kShortName) : std::string());
      Grid_SetRowColour(row, mapped ? static_cast<std::int32_t>(Draw_KindSwatchColour(group)) : kGridNoColour);
    } else {
      Grid_SetRowLabel(0, row, PageObj_GetText(kPage, s.device, r, objfield::kShortName));
    }
  }
  for (int c = 0; c < s.columns; ++c)
    for (int r = 0; r < s.channels; ++r) Cell(c, r, kEmpty);
  for (int m = 0; m < Mixes(); ++m) {
    const int row = RowOfChannel(Link(kMixTable, m));
    const int owner = MixOwner(m);
    if (row < 0 || owner < 0 || owner >= 84) continue;
    Cell(ColumnOf(owner), row, kMixLink);
    // The second strip of a mix is marked only while the topology says the mix's owner controls
    // it.
    const int second = Page_Get(Sel_GetPage(), PageSection::Mixes, m, PageField::SubIndex);
    if (second >= 0 && second < 84 && Query(second, stripq::kControlled) == owner) Cell(ColumnOf(second), row, kStripLink);
  }
  for (int strip = 0; strip < 84; ++strip) {
    const int row = RowOfChannel(Link(kStripTable, strip));
    if (row >= 0) Cell(ColumnOf(strip), row, kStripLink);
  }
}

// Links, moves or removes a link for the pressed cell. The conflict question comes before the
// first write that sets a link, so a refusal leaves the old links as they were.
void Act(int column, int row) {
  const LinkMonitorState& s = LinkMonitor_S();
  if (column < 0 || column >= s.columns || row < 0 || row >= s.channels) return;
  const int strip = s.strip_of[static_cast<std::size_t>(column)];
  if (Query(strip, stripq::kActsOnMix) == 0 || Kind(strip) == stripkind::kMonitor) return;
  // The strip's level section decides the table, and index is then an element of that table: a mix
  // number for kMixTable.
  const int table = Query(strip, stripq::kLevelSection) == kMixTable ? kMixTable : kStripTable;
  const int index = Query(strip, stripq::kLevelElement);
  if (index == kNone) {
    MsgBox_Ok("NO LINK POSSIBLE HERE", 2);
    return;
  }
  const int channel = ChannelOfRow(row);
  // Pressing the cell that is already linked removes the link. With channel 12 stored and a row
  // that maps to 12, the entry becomes 255.
  if (Link(table, index) == channel) {
    SetLink(table, index, kNone);
    return;
  }
  const int owner = table == kMixTable ? MixOwner(index) : strip;
  bool conflict = false;
  if (table == kMixTable) {
    conflict = owner >= 0 && owner < 84 && Link(kStripTable, owner) != kNone;
  } else {
    // One linked mix is enough to ask, so the search stops at the first.
    for (int m = 0; m < Mixes() && !conflict; ++m) conflict = MixOwner(m) == strip && Link(kMixTable, m) != kNone;
  }
  if (conflict &&
      MsgBox_OkCancel(table == kMixTable ? "REMOVE LINK ON CHANNEL" : "REMOVE LINK ON DEPLOYMENT", 1) != 1)
    return;
  SetLink(table, index, channel);
  // A strip's link and the links of its mixes exclude each other.
  if (table == kMixTable) {
    if (owner >= 0 && owner < 84) SetLink(kStripTable, owner, kNone);
  } else {
    for (int m = 0; m < Mixes(); ++m)
      if (MixOwner(m) == strip) SetLink(kMixTable, m, kNone);
  }
}

}  // namespace

TFLinkMonitor::TFLinkMonitor() {
  SetCaption("FLinkMonitor");
  OngletLink = std::make_unique<TOnglet>(this);
  OngletLink->name = "OngletLink";
  OngletLink->SetNbOnglet(3);
  OngletLink->SetLarg(135);
  OngletLink->SetBounds(Box(70, 0, OngletLink->Width(), OngletLink->Height()));
  const char* labels[3] = {"KAVI", "DSP LINE", "DIO1"};
  for (int k = 0; k < 3; ++k) OngletLink->SetOngletLabel(k, labels[k]);
  OngletLink->SetOngletSelect(0);
  OngletLink->on_onglet_click = [this](TOnglet&, int tab) { OngletLinkOngletClick(tab); };
}

// Changes only the device and asks for a new entry, because the row count, labels, legends and top
// edge are all worked out in Enter.
void TFLinkMonitor::OngletLinkOngletClick(int tab) {
  if (tab < 0 || tab >= 3) return;
  LinkMonitor_S().device = kDevices[tab];
  Screen_ForceReenter();
}

LinkMonitorState& LinkMonitor_S() {
  static LinkMonitorState s;
  return s;
}

void LinkMonitor_Create() {
  if (!g_window) {
    g_window = std::make_unique<TFLinkMonitor>();
    g_window->SetVisible(false);
  }
}

// The state goes back to its defaults as well, so the next entry starts on device 4 at row 0.
void LinkMonitor_Destroy() {
  g_window.reset();
  LinkMonitor_S() = LinkMonitorState{};
}

// Creates the window when needed; the reference holds until LinkMonitor_Destroy.
TFLinkMonitor& FLinkMonitor() {
  LinkMonitor_Create();
  return *g_window;
}

void LinkMonitor_Register() {
  Screen_Register(kScreenLinkMonitor, {LinkMonitor_Enter, LinkMonitor_Run, LinkMonitor_Leave});
}

// The column maps must be complete before Grid_Setup, which needs the column count and the cursor
// column found through them.
void LinkMonitor_Enter() {
  LinkMonitorState& s = LinkMonitor_S();
  TFLinkMonitor& w = FLinkMonitor();
  s.top = s.device == 5 ? 378 : 90;
  s.channels = std::clamp(ShowCfg_Get(ShowCfgKey::Capacity, s.device), 0, 64);
  Screen_DrawPatchFrame("LINK SELECT ON MONITORING");
  w.OngletLink->SetOngletSelect(s.device == 5 ? 1 : s.device == 6 ? 2 : 0);
  s.columns = 0;
  s.column_of.fill(kNone);
  s.strip_of.fill(kNone);
  // Strips without a kind are skipped and leave no gap. If only strips 0, 2 and 5 are in use, they
  // get columns 0, 1 and 2, so column_of[5] is 2 and strip_of[2] is 5.
  for (int strip = 0; strip < 80; ++strip) {
    if (Kind(strip) == stripkind::kNone) continue;
    s.column_of[static_cast<std::size_t>(strip)] = static_cast<std::uint8_t>(s.columns);
    s.strip_of[static_cast<std::size_t>(s.columns++)] = static_cast<std::uint8_t>(strip);
  }
  int cursor = ColumnOf(Sel_GetStrip());
  if (cursor == kNone || cursor >= s.columns) cursor = 0;
  // The row is kept from the last visit unless this device has too few rows for it.
  if (s.cursor_row >= s.channels) s.cursor_row = 0;
  Grid_Setup(static_cast<std::uint8_t>(s.columns), static_cast<std::uint8_t>(s.channels), kLeft, s.top,
             static_cast<std::uint8_t>(cursor), static_cast<std::uint8_t>(s.cursor_row), 7, 6, 0, 8, Grid_HitSideLabels);
  // Starting from the cursor's own column keeps a purely vertical move from selecting the strip
  // again.
  s.last_column = cursor;
  Fill();
  if (s.device != 6)
    for (int g = 0; g < s.channels / 8; ++g) Grid_DrawLegend(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(s.device));
  const int page = Sel_GetPage();
  for (int strip = 0; strip < 84; ++strip) Grid_SetStripColumn(static_cast<std::uint8_t>(strip), static_cast<std::uint8_t>(ColumnOf(strip)));
  for (int c = 0; c < s.columns; ++c) {
    const int strip = s.strip_of[static_cast<std::size_t>(c)];
    const auto column = static_cast<std::uint8_t>(c);
    Grid_SetColumnKind(column, static_cast<std::uint8_t>(Kind(strip)));
    // Same test as in Act, which refuses these columns.
    if (Query(strip, stripq::kActsOnMix) == 0) Grid_DisableColumn(column, 1);
    Grid_SetColumnLabel(column, Page_GetText(page, PageSection::Strips, strip, PageField::ShortName));
  }
  Grid_SetRowLabelSide(0);
  Grid_MarkSelectedChannel();
  w.OpenWindow();
  // The columns stand 7 pixels apart, too close for a kind label each: one label over each run
  // of columns of one kind. A column without a text of its own (an output strip's, whose
  // member code is 4 or more) ends the run before it, except the second column of a stereo
  // pair (a follower), which stays in its strip's run.
  const auto label_of = [&](int c) -> std::optional<std::string> {
    const int strip = s.strip_of[static_cast<std::size_t>(c)];
    if (PageObj_Get(kPage, objgroup::kStrips, strip, objfield::kStereoMember) >= 4) return std::nullopt;
    std::string text = Page_GetText(page, PageSection::Strips, strip, PageField::KindText);
    if (text.empty()) return std::nullopt;
    return text;
  };
  const auto pair_member = [&](int c) {
    return Query(s.strip_of[static_cast<std::size_t>(c)], stripq::kFollower) == 1;
  };
  int clear_from = 0;  // a label never runs into the one before it
  for (int c = 0; c < s.columns;) {
    const std::optional<std::string> text = label_of(c);
    int end = c + 1;
    // With texts A, A, none on a follower, then B, the run from column 0 ends at 3. Its centre is
    // 200 + (0 + 3) * 7 / 2 = 210. A column that starts without a text forms a run of its own when
    // the next has none either.
    while (end < s.columns) {
      const std::optional<std::string> next = label_of(end);
      if (next ? next != text : !text || !pair_member(end)) break;
      ++end;
    }
    const int centre = kLeft + (c + end) * 7 / 2;
    const int half = text ? Draw_TextWidth(0, *text) / 2 : 0;
    if (text && centre - half >= clear_from) {
      // A label 30 wide centred on 210 covers 195 to 225, so the next one must start at 228 or
      // later or it is left out.
      Draw_Text(centre, s.top - 10, kAlignCentreX, 0, 226, kTransparent, *text);
      clear_from = centre + half + 3;
    }
    c = end;
  }
}

void LinkMonitor_Run() {
  LinkMonitorState& s = LinkMonitor_S();
  // Read before Grid_Run moves the cursor, so that the header of the row being left can be
  // redrawn.
  const int previous_row = Grid_GetCursorRow();
  s.cursor_row = previous_row;
  Fill();
  const int event = Grid_Run();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  if (event == kGridMoved) {
    if (s.device != 6) {
      // The old row is drawn first: on a sideways move both rows are the same, and the header must
      // end up drawn with 1.
      if (previous_row < s.channels) Grid_DrawRowHeader(static_cast<std::uint8_t>(previous_row), 0);
      if (row < s.channels) Grid_DrawRowHeader(static_cast<std::uint8_t>(row), 1);
    }
    if (column != s.last_column && column < s.columns) {
      s.last_column = column;
      const int strip = s.strip_of[static_cast<std::size_t>(column)];
      // A monitor follower is not selected; the marker goes to the monitor strip's column instead,
      // or is cleared if that strip has none.
      if (Kind(strip) == stripkind::kMonitorFollower) {
        const int monitor = ColumnOf(Sel_GetMonitorStrip());
        if (Sel_GetMonitorStrip() > 79 || monitor == kNone)
          Grid_ClearMarker();
        else
          Grid_SetMarker(monitor);
      } else {
        Strip_SelectChannel(strip, 0);
        Grid_MarkSelectedChannel();
      }
    }
  } else if (event == kGridAct) {
    Act(column, row);
  }
  s.cursor_row = Grid_GetCursorRow();
}

int LinkMonitor_Leave() {
  LinkMonitor_S().cursor_row = Grid_GetCursorRow();
  if (g_window) g_window->CloseWindow();
  return 1;
}
