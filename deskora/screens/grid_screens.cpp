/*
 * Runs the link, MIDI mute, relax and fader start screens on one shared grid whose columns are
 * mainly the current page's strips. Entering a screen builds its strip-to-column map and sets up
 * the grid; this has to come first, because fills and clicks look columns up in that map. Each run
 * pass repaints the cells from stored state and then takes one grid event: a move selects a strip,
 * a click writes state or page data that the next fill shows. The maps and the last cursor rows
 * live in s_, so a screen reopens on its old row.
 */
#include "deskora/screens/grid_screens.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/relax_edit.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/patch_window.h"

namespace {

// These index columns and remembered_row in s_, so they have to stay within 0 to 3.
constexpr int kLink = 0, kMute = 1, kRelax = 2, kStart = 3;
constexpr int kLinkFirstStripColumn = 7;
constexpr int kLinkGroups = 77;
constexpr int kLinkX0 = 20, kLinkY0 = 150;
constexpr int kRelaxItems = 17;
constexpr int kEntries = 80;
// The last code written to a cell is the one that shows. The fills therefore paint grounds first,
// then kThroughOwner for strips reached through an object they own, and the strips' own kMember
// marks after those.
constexpr std::uint8_t kEmpty = 22, kUnused = 254, kUnavailable = 255, kMember = 31, kThroughOwner = 60,
                       kNotLinkable = 2;

// In both column maps 255 stands for none. relax_x0 and relax_first_pass are set on entry to the
// relax screen; link_last_destination lets the link fill notice a change between passes.
struct Screens {
  GridColumns columns[4];
  std::int32_t remembered_row[4] = {};
  int link_last_destination = 0;
  int relax_x0 = 0;
  int relax_first_pass = 0;
};
Screens s_;

int Page() { return Sel_GetPage(); }
int Kind(int strip) { return PageObj_Get(Page(), objgroup::kStrips, strip, objfield::kStripKind); }
int Query(int strip, int q) { return Topology_Query(Page(), strip, q); }
int Field(PageSection section, int index, PageField field) { return Page_Get(Page(), section, index, field); }

// Strips 0..79 with a kind take consecutive columns from `first`; 80..83 none.
void BuildColumns(int screen, int first) {
  GridColumns& t = s_.columns[screen];
  t.count = 0;
  t.column_of.fill(255);
  t.strip_of.fill(255);
  for (int s = 0; s < 80; ++s) {
    if (Kind(s) == stripkind::kNone) continue;
    // The old count is used before it is raised: with first 7 and kinds on strips 0, 1 and 3 only,
    // those get columns 7, 8 and 9. A column beyond the grid is still counted and kept in
    // column_of, but gets no entry in strip_of.
    const int c = first + t.count++;
    t.column_of[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(c);
    if (c < kGridColumns) t.strip_of[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(s);
  }
}

std::uint8_t ColumnOf(int screen, int strip) {
  if (strip < 0 || strip >= 84) return 255;
  return s_.columns[screen].column_of[static_cast<std::size_t>(strip)];
}
int StripOf(int screen, int column) {
  if (column < 0 || column >= kGridColumns) return 255;
  return s_.columns[screen].strip_of[static_cast<std::size_t>(column)];
}

// Positions out of range are dropped silently, and the fills rely on it: an element in no link
// group holds 255, which is past the 77 link rows and so paints nothing.
void Cell(int column, int row, std::uint8_t code, int rows) {
  if (column < 0 || column >= kGridColumns || row < 0 || row >= rows) return;
  Grid_SetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), code);
}

std::uint8_t CurrentColumn(int screen) { return ColumnOf(screen, Sel_GetStrip()); }

// Strip columns' kinds, names and the strips' columns.
void LabelColumns(int screen, int last_strip) {
  const GridColumns& t = s_.columns[screen];
  for (int s = 0; s < 80; ++s) {
    const int c = t.column_of[static_cast<std::size_t>(s)];
    if (c == 255 || c >= kGridColumns) continue;
    Grid_SetColumnKind(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(Kind(s)));
    Grid_SetColumnLabel(static_cast<std::uint8_t>(c), Page_GetText(Page(), PageSection::Strips, s, PageField::ShortName));
  }
  // Strips 80 to 83 have no column, so a last_strip of 83 registers those four with 255.
  for (int s = 0; s <= last_strip; ++s) Grid_SetStripColumn(static_cast<std::uint8_t>(s), ColumnOf(screen, s));
}

// ---- Cursor moves, all four screens ----

void CursorMoved(int screen) {
  // During a move the pointed column is the new position and the cursor column the old one. A move
  // up or down within a column therefore leaves the selection alone.
  const int pointed = Grid_GetPointedColumn();
  if (pointed == Grid_GetCursorColumn()) return;
  const int strip = StripOf(screen, pointed);
  if (strip != 255) {
    Strip_SelectChannel(strip, 0);
    Grid_MarkSelectedChannel();
  } else {
    // Columns without a strip, such as the link options or SOLO, only drop the marker; the
    // selected channel stays selected.
    Grid_ClearMarker();
  }
}

// ---- MIDI mute and fader start: the shared fill and click ----

bool EntryInUse(StateKey key, int r) {
  return key == StateKey::MidiMuteMatrix ? MidiMute_IsUsed(r) != 0 : FaderStart_IsValid(r) != 0;
}

// Paints one assignment matrix, whose entries are keyed by row, class and index: class 0 is a
// strip, 1 a bus and 2 a mix. Buses and mixes have no column of their own, so they show on the
// strip that owns them and, depending on the selection, on a partner strip.
void AssignmentFill(int screen, StateKey key) {
  const int n = s_.columns[screen].count;
  const int width = screen == kStart ? n + 1 : n;
  const auto member = [key](int r, int cls, int index) { return State_GetAt(key, r, cls, index) == 1; };
  for (int r = 0; r < kEntries; ++r)
    if (EntryInUse(key, r))
      for (int c = 0; c < width; ++c) Cell(c, r, kEmpty, kEntries);
  const int buses = std::min(SysCfg_Get(19), 105);
  for (int b = 0; b < buses; ++b) {
    const int o = Field(PageSection::Buses, b, PageField::Owner);
    if (o >= 84) continue;
    const int partner = Field(PageSection::Buses, b, PageField::SubIndex);
    for (int r = 0; r < kEntries; ++r) {
      if (!EntryInUse(key, r) || !member(r, 1, b)) continue;
      // If bus 5 is owned by strip 12 with strip 40 as partner, a row holding the bus marks strip
      // 12 as through owner. Strip 40 is marked as a member only while strip 12 is the selected
      // input strip.
      Cell(ColumnOf(screen, o), r, kThroughOwner, kEntries);
      if (o == Sel_GetInputStrip()) Cell(ColumnOf(screen, partner), r, kMember, kEntries);
    }
  }
  for (int m = 0; m < 50; ++m) {
    const int o = Field(PageSection::Mixes, m, PageField::Owner);
    if (o >= 84) continue;
    const int p = Field(PageSection::Mixes, m, PageField::SubIndex);
    const int pk = p < 84 ? Kind(p) : 255;
    // A follower's column is marked only for the mix whose owner is the selected aux group or
    // master strip, so the marks change with that selection.
    const bool partner = (pk == stripkind::kAuxGroupFollower && Sel_GetAuxGroupStrip() == o) ||
                         (pk == stripkind::kMasterFollower && Sel_GetMasterStrip() == o);
    for (int r = 0; r < kEntries; ++r) {
      if (!EntryInUse(key, r) || !member(r, 2, m)) continue;
      if (o < 80) Cell(ColumnOf(screen, o), r, kThroughOwner, kEntries);
      if (partner) Cell(ColumnOf(screen, p), r, kMember, kEntries);
    }
  }
  for (int s = 0; s < 80; ++s)
    for (int r = 0; r < kEntries; ++r)
      if (EntryInUse(key, r) && member(r, 0, s)) Cell(ColumnOf(screen, s), r, kMember, kEntries);
  // SOLO has no strip. Column n, just after the last strip, shows mix 49, the same entry that
  // AssignmentClick writes for it.
  if (screen == kStart)
    for (int r = 0; r < kEntries; ++r)
      if (EntryInUse(key, r) && member(r, 2, 49)) Cell(n, r, kMember, kEntries);
  // Rows not in use are painted last, so that assignments still stored in them are covered.
  for (int r = 0; r < kEntries; ++r)
    if (!EntryInUse(key, r))
      for (int c = 0; c < width; ++c) Cell(c, r, kUnused, kEntries);
}

// Turns the clicked column into the class and index under which the matrix stores it, then flips
// that entry. A strip with its own level is stored as itself, any other as the bus or mix it
// stands for, so one click can also change the mark on the owner's column.
void AssignmentClick(int screen, StateKey key) {
  const int c = Grid_GetCursorColumn(), r = Grid_GetCursorRow();
  if (r >= kEntries) return;
  int cls = 0, index = 255;
  if (screen == kStart && c == s_.columns[screen].count) {
    cls = 2;
    index = 49;
  } else {
    const int s = StripOf(screen, c);
    if (s == 255) return;
    if (Query(s, stripq::kOwnLevel) != 0) {
      index = s;
    } else {
      cls = Query(s, stripq::kSection);
      index = Query(s, stripq::kObject);
    }
  }
  // Index 255 means there is no object to assign, and a class outside 0 to 2 has no place in the
  // matrix. Both are refused before anything is written.
  if (index == 255 || cls < 0 || cls > 2) {
    MsgBox_Ok("No possible patch here", 0);
    return;
  }
  State_SetAt(key, r, cls, index, State_GetAt(key, r, cls, index) == 0 ? 1 : 0);
}

// MIDI mute and fader start register no leave step, so their run calls this on each pass; link and
// relax call it as they close.
void RememberRow(int screen) { s_.remembered_row[screen] = Grid_GetCursorRow(); }

// ---- Link screen ----

constexpr const char* kLinkParams[6] = {"Delay", "Gate", "Compressor", "Equalizer", "Fader", "Mute"};

// Judges option k for the selected strip, k being an index into kLinkParams, so 4 and 5 are fader
// and mute. A follower without an object can link nothing. A strip with its own level can link
// only fader and mute when it has no object or owns more than one. In the remaining cases all six
// are linkable.
bool Linkable(int k) {
  const int c = Sel_GetStrip();
  const int object = Topology_StripObject(Page(), c);
  if (Query(c, stripq::kFollower) != 0 && object == 255) return false;
  const bool fader_or_mute = k == 4 || k == 5;
  if (Query(c, stripq::kOwnLevel) != 0 && object == 255 && !fader_or_mute) return false;
  if (Query(c, stripq::kOwnLevel) != 0 && Query(c, stripq::kObjectsOwned) > 1 && !fader_or_mute) return false;
  return true;
}

// The labels form a staircase: each is 8 pixels right of and 10 below the one before, with a line
// down to its own column. For k 2 the box starts at x 36, y 89, and the line runs between y 147
// and 103. Passing -1 highlights none.
void DrawLinkLabels(int highlighted) {
  for (int k = 0; k < 6; ++k) {
    const int w = Draw_TextWidth(1, kLinkParams[k]);
    const bool hi = k == highlighted;
    const int colour = hi ? 112 : (Linkable(k) ? 226 : 2);
    const int x = kLinkX0 + 8 * k, y = kLinkY0;
    Draw_FillRect(x, y - 81 + 10 * k, x + w + 2, y - 71 + 10 * k, 0, hi ? 25 : 0);
    Draw_Text(x + 2, y - 80 + 10 * k, kAlignLeft, 1, colour, kTransparent, kLinkParams[k]);
    Draw_Line(x + 4, y - 3, x + 4, y - 67 + 10 * k, colour);
  }
}

void LendHint(bool visible) {
  PatchWindow_LendHint(Window_Port().main_form(), 470, 90, 310, 40, "Go to linkio grid to link output processing", visible);
}

void LinkFill() {
  // Only strips that act on the same destination as the selected strip are open for linking. The
  // value also decides whether the marks below come from the buses (0) or the mixes.
  const int d = Query(Sel_GetStrip(), stripq::kActsOnMix);
  for (int k = 0; k < 6; ++k)
    for (int r = 0; r < kLinkGroups; ++r) Cell(k, r, kEmpty, kLinkGroups);
  for (int s = 0; s < 80; ++s) {
    const int c = ColumnOf(kLink, s);
    if (c == 255) continue;
    const int kind = Kind(s);
    const bool open = Query(s, stripq::kActsOnMix) == d && kind != stripkind::kSpeed && kind != stripkind::kMonitor;
    for (int r = 0; r < kLinkGroups; ++r) Cell(c, r, open ? kEmpty : kUnavailable, kLinkGroups);
  }
  for (int k = 0; k < 6; ++k) {
    const bool linkable = Linkable(k);
    for (int r = 0; r < kLinkGroups; ++r) {
      // The option marks are painted over this ground, so an option that is set stays visible even
      // for a strip that can't link it.
      if (!linkable) Cell(k, r, kNotLinkable, kLinkGroups);
      if (State_GetAt(StateKey::StripLinkOptions, k, 20, r) == 1) Cell(k, r, kMember, kLinkGroups);
    }
  }
  if (d == 0) {
    const int buses = std::min(SysCfg_Get(19), 105);
    for (int b = 0; b < buses; ++b) {
      const int o = Field(PageSection::Buses, b, PageField::Owner);
      if (o >= 84) continue;
      const int group = Field(PageSection::Buses, b, PageField::LinkGroup);
      // The link group is the row itself: group 4 lands in row 4, which is labelled 05.
      Cell(ColumnOf(kLink, o), group, kThroughOwner, kLinkGroups);
      if (o == Sel_GetInputStrip())
        Cell(ColumnOf(kLink, Field(PageSection::Buses, b, PageField::SubIndex)), group, kMember, kLinkGroups);
    }
  } else {
    for (int m = 0; m < 50; ++m) {
      const int o = Field(PageSection::Mixes, m, PageField::Owner);
      if (o >= 84) continue;
      const int group = Field(PageSection::Mixes, m, PageField::LinkGroup);
      if (o < 80) Cell(ColumnOf(kLink, o), group, kThroughOwner, kLinkGroups);
      const int p = Field(PageSection::Mixes, m, PageField::SubIndex);
      const int pk = p < 84 ? Kind(p) : 255;
      if ((pk == stripkind::kAuxGroupFollower && Sel_GetAuxGroupStrip() == o) ||
          (pk == stripkind::kMasterFollower && Sel_GetMasterStrip() == o))
        Cell(ColumnOf(kLink, p), group, kMember, kLinkGroups);
    }
  }
  // Painted last, so a strip's own group shows over a mark that came through an object it owns.
  for (int s = 0; s < 80; ++s)
    if (Query(s, stripq::kActsOnMix) == d)
      Cell(ColumnOf(kLink, s), Field(PageSection::Strips, s, PageField::LinkGroup), kMember, kLinkGroups);
  // Title and hint are touched only when the destination differs from the last pass. Going back to
  // 0 has to copy the skin over the title, because the fill itself repaints only grid cells.
  if (d != s_.link_last_destination) {
    s_.link_last_destination = d;
    if (d != 0) {
      Draw_Text(400, 60, kAlignCentreX, 132, 25, kTransparent, "Link Internal Bus Processing");
    } else {
      const skin::Region& g = skin::kLinkTitleGround;
      Draw_Blit(g.x1, g.y1, g.x2, g.y2, 255, 60, kImageSkin);
    }
    LendHint(d != 0);
  }
}

// ---- Relax screen ----

constexpr const char* kRelaxLabels[kRelaxItems] = {"All",    "",     "I/O",        "Oscillator", "Insert", "Delay",
                                                   "Phase",  "LowCut", "Gate",     "Compressor", "Equalizer",
                                                   "Mute",   "Faderlevel", "Link", "Pan",        "Routing",
                                                   "AuxSend"};

void DrawRelaxLabel(int r, bool highlighted) {
  // Callers hand grid rows straight in, so the range is checked here. The offsets below match a
  // grid at y 200 with rows 10 high, as RelaxScreen_Enter sets it up.
  if (r < 0 || r >= kRelaxItems) return;
  const int x0 = s_.relax_x0;
  const int w = Draw_TextWidth(1, kRelaxLabels[r]);
  Draw_FillRect(x0 - 12 - w, 199 + 10 * r, x0 - 8, 209 + 10 * r, 0, highlighted ? 25 : 0);
  Draw_Text(x0 - 10, 200 + 10 * r, kAlignRight, 1, highlighted ? 112 : 226, kTransparent, kRelaxLabels[r]);
}

enum class MaskOp { Read, Toggle, Set };

// Where the relax mask of strip s (object 255) or of the object s owns with side o is kept.
struct MaskPlace {
  StateKey key = StateKey::RelaxStripsWork;
  int index = 0;
};
// A strip and each object it owns have separate masks. A strip's mask is found by strip number; an
// object's by looking up the object between owner s and side o, in the bus or mix table according
// to the section of s.
MaskPlace RelaxPlace(int s, int o) {
  if (o == 255) return {StateKey::RelaxStripsWork, s};
  return {Query(s, stripq::kSection) == 1 ? StateKey::RelaxBusesWork : StateKey::RelaxMixesWork,
          Topology_FindObject(Page(), s, o)};
}
// Item i of a relax mask as read: item 1 reads as clear.
int RelaxRead(const MaskPlace& place, int item) {
  // Item 1 is the blank, disabled row. A click on All writes it too, and reading it as clear keeps
  // that from being drawn.
  return item == 1 ? 0 : State_GetAt(place.key, place.index, item, 0);
}

// Item i of the relax mask of strip s (object 255) or of the object s owns with side o.
int RelaxMask(int s, int o, int item, MaskOp op, int v = 0) {
  const MaskPlace place = RelaxPlace(s, o);
  if (op == MaskOp::Read) return RelaxRead(place, item);
  const int w = State_GetAt(place.key, place.index, item, 0);
  // A stored 255 is neither set nor clear and is left as it is. It is returned so that the caller
  // can tell that there is no new value to pass on.
  if (w == 255) return w;
  const int value = op == MaskOp::Set ? v : 1 - w;
  State_SetAt(place.key, place.index, item, 0, value);
  return value;
}

// Each pass: the owner, side and mask of an object are looked up once for all its items.
void RelaxFill() {
  const int n = s_.columns[kRelax].count;
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < kRelaxItems; ++r) Cell(c, r, kEmpty, kRelaxItems);
  for (int b = 0; b < 105; ++b) {
    const int o = Field(PageSection::Buses, b, PageField::Owner);
    const int p = Field(PageSection::Buses, b, PageField::SubIndex);
    if (o == 255 || p == 255 || o >= 84 || p >= 84) continue;
    const MaskPlace place = RelaxPlace(o, p);
    for (int r = 0; r < kRelaxItems; ++r) {
      if (RelaxRead(place, r) != 1) continue;
      Cell(ColumnOf(kRelax, o), r, kThroughOwner, kRelaxItems);
      if (o == Sel_GetInputStrip()) Cell(ColumnOf(kRelax, p), r, kMember, kRelaxItems);
    }
  }
  for (int m = 0; m < 50; ++m) {
    const int o = Field(PageSection::Mixes, m, PageField::Owner);
    const int p = Field(PageSection::Mixes, m, PageField::SubIndex);
    if (o == 255 || p == 255 || o >= 84 || p >= 84 || Kind(o) == stripkind::kMonitor) continue;
    const MaskPlace place = RelaxPlace(o, p);
    // The side strip of a mix is marked only while the strip it controls is the owner of this mix.
    // The answer is the same for all items, so it is asked once.
    const bool controlled = Query(p, stripq::kControlled) == o;
    for (int r = 0; r < kRelaxItems; ++r) {
      if (RelaxRead(place, r) != 1) continue;
      Cell(ColumnOf(kRelax, o), r, kThroughOwner, kRelaxItems);
      if (controlled) Cell(ColumnOf(kRelax, p), r, kMember, kRelaxItems);
    }
  }
  // A strip's own mask comes last and covers the through-owner mark that one of its objects may
  // have left in the same cell.
  for (int s = 0; s < 84; ++s) {
    const MaskPlace place = RelaxPlace(s, 255);
    for (int r = 0; r < kRelaxItems; ++r)
      if (RelaxRead(place, r) == 1) Cell(ColumnOf(kRelax, s), r, kMember, kRelaxItems);
  }
}

void RelaxClick() {
  const int c = Grid_GetCursorColumn(), r = Grid_GetCursorRow();
  const int s = StripOf(kRelax, c);
  if (s == 255 || r >= kRelaxItems) return;
  if (Kind(s) == stripkind::kMonitor) {
    MsgBox_Ok("NO RELAX POSSIBLE HERE", 0);
    return;
  }
  if (State_GetAt(StateKey::FaderFree, s, 0, 0) != 0) {
    MsgBox_Ok("Selected Channel is a Fader FREE, no relax is possible on fader FREE", 0);
    return;
  }
  const bool all = r == 0;
  // This has to be read before the loop, because item 0 is itself the first one written. If All is
  // set, a click on it clears items 0 to 16, otherwise it sets them. A click on another row, say
  // 5, toggles item 5 alone.
  const int set_to = RelaxMask(s, 255, 0, MaskOp::Read) == 1 ? 0 : 1;
  const int first = all ? 0 : r, last = all ? kRelaxItems - 1 : r;
  const MaskOp op = all ? MaskOp::Set : MaskOp::Toggle;
  for (int i = first; i <= last; ++i) {
    // A strip that is no follower also passes its new value to its objects on the side of each
    // follower of the same kind that has a column. They are set, not toggled, so that differing
    // ones fall in line: when the strip goes from 0 to 1, an object already at 1 stays at 1.
    if (Query(s, stripq::kFollower) == 0) {
      const int result = RelaxMask(s, 255, i, op, set_to);
      if (result == 255) continue;
      for (int t = 0; t < 84; ++t) {
        if (ColumnOf(kRelax, t) == 255 || Query(t, stripq::kFollower) == 0) continue;
        if (Query(t, stripq::kFollowerKind) != Query(s, stripq::kFollowerKind)) continue;
        RelaxMask(s, t, i, MaskOp::Set, result);
      }
    } else {
      if (Topology_StripObject(Page(), s) == 255) {
        MsgBox_Ok("NO RELAX POSSIBLE HERE", 0);
        return;
      }
      // A follower stands for an object of the strip it controls, so the mask of that object
      // changes and not the follower's own.
      RelaxMask(Query(s, stripq::kControlled), s, i, op, set_to);
    }
  }
}

}  // namespace

// ---- Link screen ----

void LinkScreen_Enter() {
  LendHint(false);
  Screen_DrawFrame("LINK");
  Desk_SetLed(1, 1);
  BuildColumns(kLink, kLinkFirstStripColumn);
  const int n = s_.columns[kLink].count;
  // Six option columns and one gap come before the strips, so 40 strips ask for 47 columns. The
  // number is capped at the grid's width.
  Grid_Setup(static_cast<std::uint8_t>(std::min(n + kLinkFirstStripColumn, kGridColumns)), kLinkGroups, kLinkX0,
             kLinkY0, CurrentColumn(kLink), static_cast<std::uint8_t>(s_.remembered_row[kLink]), 8, 5, 1, 0,
             Grid_HitTopLabels);
  DrawLinkLabels(-1);
  // Column 6 is the gap between options and strips: the click code treats only columns below 6 as
  // options, and StripOf finds no strip here.
  Grid_DisableColumn(6, 0);
  Grid_SetRowLabelSide(1);
  for (int r = 0; r < kLinkGroups; ++r) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", r + 1);
    Grid_SetRowLabel(1, static_cast<std::uint8_t>(r), text);
  }
  for (int c = 0; c < kLinkFirstStripColumn; ++c) Grid_SetColumnKind(static_cast<std::uint8_t>(c), 254);
  LabelColumns(kLink, 79);
  Grid_MarkSelectedChannel();
  // The fresh frame carries no title and the hint is off, which is the state for destination 0.
  // Resetting the value before the first fill makes that fill add both when the selected strip
  // acts on a mix.
  s_.link_last_destination = 0;
  LinkFill();
}

void LinkScreen_Run() {
  LinkFill();
  const int event = Grid_Run();
  if (event == kGridMoved) {
    CursorMoved(kLink);
    // A pointed column of 6 or more matches no label, so moving onto the strips puts the highlight
    // out.
    DrawLinkLabels(Grid_GetPointedColumn());
  } else if (event == kGridAct) {
    const int c = Grid_GetCursorColumn(), r = Grid_GetCursorRow();
    if (r >= kLinkGroups) return;
    if (c < 6) {
      State_SetAt(StateKey::StripLinkOptions, c, 20, r,
                  State_GetAt(StateKey::StripLinkOptions, c, 20, r) == 1 ? 0 : 1);
      LinkFill();
      return;
    }
    const int s = StripOf(kLink, c);
    if (s == 255) return;
    const int kind = Kind(s);
    if (kind == stripkind::kSpeed || kind == stripkind::kMonitor) {
      MsgBox_Ok("NO LINK POSSIBLE HERE", 0);
      return;
    }
    // The link group is kept with the element that holds the strip's level. For a strip that
    // stands for a bus or mix, the click therefore changes the group of that object.
    const int a = Query(s, stripq::kLevelSection), b = Query(s, stripq::kLevelElement);
    if (b == 255 || a < 0 || a > 2) {
      MsgBox_Ok("NO LINK POSSIBLE HERE", 0);
      return;
    }
    const auto section = static_cast<PageSection>(a);
    const int now = Page_Get(Page(), section, b, PageField::LinkGroup);
    // An element has a single link group. With 4 stored, a click in row 9 moves it to 9, while a
    // click in row 4 takes it out of its group by writing 255.
    Page_Set(Page(), section, b, PageField::LinkGroup, 0, 0, now == r ? 255 : r);
  }
}

int LinkScreen_Leave() {
  // Gives back the hint that LendHint took from the patch window on entry and in the fill.
  PatchWindow_ReturnHint();
  Desk_SetLed(1, 0);
  RememberRow(kLink);
  return 1;
}

// ---- MIDI mute screen ----

void MuteMidiScreen_Enter() {
  Screen_DrawFrame("MUTE MIDI MESSAGE");
  BuildColumns(kMute, 0);
  const int n = s_.columns[kMute].count;
  Grid_Setup(static_cast<std::uint8_t>(n), kEntries, 100, 75, CurrentColumn(kMute),
             static_cast<std::uint8_t>(s_.remembered_row[kMute]), 8, 6, 1, 0, Grid_HitSideLabels);
  LabelColumns(kMute, 83);
  for (int r = 0; r < kEntries; ++r) Grid_SetRowLabel(0, static_cast<std::uint8_t>(r), MidiMute_GetName(r));
  Draw_Text(10, 53, kAlignLeft, 2, 226, kTransparent, "CONTROL CHANGE");
  Grid_MarkSelectedChannel();
  AssignmentFill(kMute, StateKey::MidiMuteMatrix);
}

namespace {
// A 1..16 channel step box; an increase also takes the pass's event.
void ChannelStep(int id, int x, StateKey key) {
  char text[8];
  // The key only picks between the receive and the send channel here; the new number is written to
  // that same key below.
  const int now = MidiMute_Channel(key == StateKey::MidiMuteInChannel);
  std::snprintf(text, sizeof text, "%2d", now);
  const int step = StepBox_Run(id, x, 53, 40, 15, text, 130, 226);
  int next = now;
  // The number stops at its limits and doesn't wrap: a step down at 1 or up at 16 writes nothing
  // and leaves the box as drawn.
  if (step < 0 && now > 1) next = now - 1;
  if (step > 0 && now < 16) {
    next = now + 1;
    InputEvent_Clear();
  }
  if (next != now) {
    State_Set(key, next);
    Button_Invalidate(id);
  }
}
void ToggleBox(int slot, int x, StateKey key, const char* text) {
  // Any non-zero state counts as on, so the value written back is always 0 or 1.
  const int now = State_Get(key) != 0 ? 1 : 0;
  if (CheckBox_Run(slot, x, 53, now, text, 3, 0, 0, 0) != 0) {
    State_Set(key, 1 - now);
    CheckBox_InvalidateAll();
  }
}
}  // namespace

void MuteMidiScreen_Run() {
  // Saved before the grid runs, so a move made in this pass is remembered on the next one.
  RememberRow(kMute);
  AssignmentFill(kMute, StateKey::MidiMuteMatrix);
  Draw_Text(150, 53, kAlignLeft, 3, 25, kTransparent, "Send channel");
  ChannelStep(0, 250, StateKey::MidiMuteChannel);
  ToggleBox(0, 300, StateKey::MidiMuteOn, "Enable");
  Draw_Text(450, 53, kAlignLeft, 3, 25, kTransparent, "Receive channel");
  ChannelStep(1, 570, StateKey::MidiMuteInChannel);
  ToggleBox(1, 620, StateKey::MidiMuteIn, "Enable");
  const int event = Grid_Run();
  if (event == kGridMoved) CursorMoved(kMute);
  if (event == kGridAct) AssignmentClick(kMute, StateKey::MidiMuteMatrix);
}

// ---- Relax screen ----

void RelaxScreen_Enter() {
  // Clicks on this screen change only the working masks. This call opens the edit that
  // RelaxScreen_Leave applies or drops, so it comes before the first fill reads those masks.
  Relax_BeginEdit();
  Screen_DrawFrame("RELAX");
  Desk_SetLed(16, 1);
  BuildColumns(kRelax, 0);
  const int n = s_.columns[kRelax].count;
  // Centres the grid on 800 pixels at 7 per column: 60 strips give 190. It has to be set before
  // the labels are drawn, because they are placed to the left of it.
  s_.relax_x0 = (800 - 7 * n) / 2;
  Grid_Setup(static_cast<std::uint8_t>(n), kRelaxItems, s_.relax_x0, 200, CurrentColumn(kRelax),
             static_cast<std::uint8_t>(s_.remembered_row[kRelax]), 7, 10, 1, 0, Grid_HitLeftLabels);
  Grid_DisableRow(1);
  for (int r = 0; r < kRelaxItems; ++r) DrawRelaxLabel(r, false);
  const GridColumns& t = s_.columns[kRelax];
  for (int s = 0; s < 80; ++s) {
    const int c = t.column_of[static_cast<std::size_t>(s)];
    if (c == 255) continue;
    Grid_SetColumnLabel(static_cast<std::uint8_t>(c), Page_GetText(Page(), PageSection::Strips, s, PageField::ShortName));
    Grid_SetColumnKind(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(Kind(s)));
    // The column carries its strip's fader-free flag; RelaxClick refuses clicks on strips that
    // have it set.
    Grid_SetColumnSubKind(static_cast<std::uint8_t>(c),
                          static_cast<std::uint8_t>(State_GetAt(StateKey::FaderFree, s, 0, 0)));
  }
  for (int s = 0; s < 84; ++s) Grid_SetStripColumn(static_cast<std::uint8_t>(s), ColumnOf(kRelax, s));
  Grid_MarkSelectedChannel();
  s_.relax_first_pass = 0;
}

void RelaxScreen_Run() {
  RelaxFill();
  const int event = Grid_Run();
  if (event == kGridMoved) {
    if (Grid_GetPointedRow() != Grid_GetCursorRow()) {
      DrawRelaxLabel(Grid_GetCursorRow(), false);
      DrawRelaxLabel(Grid_GetPointedRow(), true);
    }
    CursorMoved(kRelax);
  } else if (event == kGridAct) {
    RelaxClick();
  }
  // Entry draws all labels plain, so the first pass highlights the cursor's row once. Later passes
  // change the highlight only when the pointer changes rows.
  if (s_.relax_first_pass == 0) {
    DrawRelaxLabel(Grid_GetCursorRow(), true);
    s_.relax_first_pass = 1;
  }
}

int RelaxScreen_Leave() {
  // The question appears only if the masks were changed. On cancel nothing is applied or recalled,
  // but the screen still closes.
  if (Relax_Changed() && MsgBox_OkCancel("Modify relax configuration", 1) == 1) {
    Relax_Apply();
    // The page recalled through the new masks is the one current at the answer, as
    // recalled: a page kept from the entry would undo a recall made while the grid stood
    // and write another page's values into this one.
    const Xfade_AsRecalled recalled;
    // The order matters: the page is first recalled into the live buffer, and the result is then
    // stored back into the page. Swapped, the old live values would overwrite the page first. The
    // object above lasts to the end of the block and so covers both calls.
    PageBuf_Recall(Page(), PageBuf_Live());
    PageBuf_Recall(PageBuf_Live(), Page());
  }
  Desk_SetLed(16, 0);
  RememberRow(kRelax);
  return 1;
}

// ---- Fader start screen ----

void FaderStartScreen_Enter() {
  Screen_DrawFrame("FADER START");
  BuildColumns(kStart, 0);
  const int n = s_.columns[kStart].count;
  // One column more than there are strips makes room for SOLO at column n, within the grid's
  // width.
  Grid_Setup(static_cast<std::uint8_t>(std::min(n + 1, kGridColumns)), kEntries, 100, 75, CurrentColumn(kStart),
             static_cast<std::uint8_t>(s_.remembered_row[kStart]), 8, 6, 1, 0, Grid_HitSideLabels);
  LabelColumns(kStart, 83);
  Grid_SetColumnLabel(static_cast<std::uint8_t>(n), "SOLO");
  for (int r = 0; r < kEntries; ++r) Grid_SetRowLabel(0, static_cast<std::uint8_t>(r), FaderStart_GetLabel(r));
  Grid_MarkSelectedChannel();
  AssignmentFill(kStart, StateKey::FaderStartMatrix);
}

void FaderStartScreen_Run() {
  RememberRow(kStart);
  AssignmentFill(kStart, StateKey::FaderStartMatrix);
  const int event = Grid_Run();
  if (event == kGridMoved) CursorMoved(kStart);
  if (event == kGridAct) AssignmentClick(kStart, StateKey::FaderStartMatrix);
  ToggleBox(0, 300, StateKey::FaderStartOn, "Send Enable");
}

void GridScreens_Register() {
  Screen_Register(kScreenLink, {LinkScreen_Enter, LinkScreen_Run, LinkScreen_Leave});
  Screen_Register(kScreenMuteMidi, {MuteMidiScreen_Enter, MuteMidiScreen_Run, nullptr});
  Screen_Register(kScreenRelax, {RelaxScreen_Enter, RelaxScreen_Run, RelaxScreen_Leave});
  Screen_Register(kScreenFaderStart, {FaderStartScreen_Enter, FaderStartScreen_Run, nullptr});
}

// A number out of range gives the nearest screen's map: -1 the link screen's, 9 the fader start
// screen's.
const GridColumns& GridScreens_Columns(int screen) { return s_.columns[std::clamp(screen, 0, 3)]; }

void GridScreens_ResetForTests() { s_ = Screens{}; }
