/*
 * Lays out the channel strips, draws them, answers the mouse on them, and runs the dynamics, delay
 * and low cut panels. Strip_SetLayout fills g_table with positions and marks the strips dirty, so
 * it has to run before Strip_DrawAll. Strip_DrawAll compares the selection with what it last saw,
 * marks the strips affected, then sends each through StripPass, which handles clicks and drags and
 * repaints what differs from the strip's record. Strip_SelectChannel changes the current strip,
 * and the next pass picks that up by comparison. DynPanel_Run works the same way on g_dyn. Two
 * initialisers at the end hook the strips into the model and the engine.
 */
#include "deskora/screens/strips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/dynamics_tables.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/lock.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/toolkit/palette.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/eq_curve.h"

namespace {
constexpr int kCurrentPage = -2;
// A slot with this kind holds no strip: it gets no share of the spacing, is passed over when
// stepping the selection, and draws nothing.
constexpr int kNoKind = 255;
constexpr int kConsoleTypeSetting = 29;

// Holds the layout, the layout stack and, for each strip, the values last drawn. A repaint happens
// where a fresh value differs from this record or the strip's dirty flag is set.
StripTable g_table;

// The members go in the order x0, bottom, count, view, right, which is not the argument order of
// Strip_SetLayout.
StripLayout Current() {
  return StripLayout{g_table.x0, g_table.bottom, g_table.count, g_table.view, g_table.right};
}

// Gives the number printed on a strip, or 0 for none; odd slots have none. Type 2 numbers two
// ranges as one run: slots 20 to 46 give 1 to 27, and slot 60 continues with 60 - 31 = 29.
int Number(int strip, int console_type) {
  switch (console_type) {
    case 0:
      return strip % 2 == 0 && strip <= 78 ? strip + 1 : 0;
    case 1:
      return strip % 2 == 0 && strip <= 70 ? strip + 1 : 0;
    case 2:
      if (strip % 2 != 0) return 0;
      if (strip >= 20 && strip <= 46) return strip - 19;
      if (strip >= 60 && strip <= 78) return strip - 31;
      return 0;
    default:
      return 0;
  }
}
}  // namespace

const StripTable& Strip_Table() { return g_table; }

// Starts the strips afresh: all in the count become dirty and selectable again, so
// Strip_SetNoSelect has to be called after this, not before.
void Strip_SetLayout(int x0, int y, int view, int count, int right) {
  g_table.cap_height = 14;
  g_table.strip_width = 7;
  g_table.x0 = x0;
  g_table.bottom = static_cast<std::int16_t>(y);
  g_table.right = right;
  // The loops index the strip array up to this count, so it must not exceed the number of slots.
  g_table.count = static_cast<std::uint8_t>(std::clamp(count, 0, kStripSlots));
  g_table.view = static_cast<std::uint8_t>(view);
  const int console_type = SysCfg_Get(kConsoleTypeSetting);
  int existing = 0;
  for (int i = 0; i < g_table.count; ++i) {
    StripRecord& s = g_table.strips[static_cast<std::size_t>(i)];
    s.dirty = 1;
    s.no_select = 0;
    // Matches neither 0 nor 1, so the first pass over a kind 0 strip sees a change of routing.
    s.routing = -1;
    s.number = static_cast<std::uint8_t>(Number(i, console_type));
    if (PageObj_Get(kCurrentPage, objgroup::kStrips, i, objfield::kStripKind) != kNoKind) ++existing;
  }
  // Spreads the existing strips with equal gaps between x0 and right - x0. With x0 = 10, right =
  // 640 and 9 strips the spacing is 620 / 10 = 62.
  const double spacing = existing > 0 ? static_cast<double>(right - 2 * x0) / (existing + 1) : 0.0;
  int k = 0;
  for (int i = 0; i < g_table.count; ++i) {
    // An empty slot keeps whatever x it had; k counts existing strips only, so empty slots leave
    // no gap in the row.
    if (PageObj_Get(kCurrentPage, objgroup::kStrips, i, objfield::kStripKind) == kNoKind) continue;
    ++k;
    // The 3 puts the middle of a 7 pixel strip on its grid point: with spacing 62 and x0 = 10 the
    // first strip starts at 69 and is centred on 72.
    g_table.strips[static_cast<std::size_t>(i)].x = static_cast<std::int16_t>(std::lround(k * spacing + x0 - 3));
  }
  // In the tall view everything is measured upwards from y: level fader y - 71 to y, then the
  // three lamps and the number, the meter y - 183 to y - 110, and the send fader ending at y -
  // 186.
  if (view == 1) {
    g_table.travel = 71;
    g_table.cue_y = static_cast<std::int16_t>(y - 80);
    g_table.assign_y = static_cast<std::int16_t>(y - 88);
    g_table.number_y = static_cast<std::int16_t>(y - 101);
    g_table.on_y = static_cast<std::int16_t>(y - 107);
    g_table.meter_y = static_cast<std::int16_t>(y - 110);
    g_table.send_bottom = static_cast<std::int16_t>(y - 186);
  } else {
    // The short view's travel is just the height of a cap, so the fader has no room to move there;
    // it serves as the strip's click area.
    g_table.travel = 14;
    g_table.caption_y = static_cast<std::int16_t>(y - 16);
    g_table.marker_y = static_cast<std::int16_t>(y - 56);
  }
}

// Once the stack is full, a further push replaces the top entry instead of growing the stack.
void Strip_PushLayout() {
  if (g_table.top < kStripLayoutDepth) ++g_table.top;
  g_table.stack[static_cast<std::size_t>(g_table.top - 1)] = Current();
}

// Restores through Strip_SetLayout, so the strips are repainted, their no-select flags are
// cleared, and positions are worked out again from the strip kinds in force now, not those at the
// time of the push.
void Strip_PopLayout() {
  const std::size_t entry = g_table.top > 0 ? static_cast<std::size_t>(g_table.top - 1) : 0;
  if (g_table.top > 0) --g_table.top;
  const StripLayout l = g_table.stack[entry];
  Strip_SetLayout(l.x0, l.bottom, l.view, l.count, l.right);
}

// Slots outside the table read as 0. An empty slot gives its leftover x, so check the kind before
// relying on it.
int Strip_GetX(int strip) {
  if (strip < 0 || strip >= kStripSlots) return 0;
  return g_table.strips[static_cast<std::size_t>(strip)].x;
}

int Strip_GetNumber(int strip) {
  if (strip < 0 || strip >= 80) return 0;
  return g_table.strips[static_cast<std::size_t>(strip)].number;
}

// Kinds 9 and 10 share a colour; kinds without a case, such as 11 to 14 and 255, get palette index
// 2.
int Strip_KindColour(int kind) {
  switch (kind) {
    case 0: return 15;
    case 1: return 4;
    case 2: return 187;
    case 3: return 7;
    case 4: return 64;
    case 5: return 151;
    case 6: return 13;
    case 7: return 12;
    case 8: return 180;
    case 9:
    case 10: return 53;
    case 15: return 193;
    default: return 2;
  }
}

void Strip_DrawBadge(int x, int y, int width, int kind, int lit) {
  // Three is the least width at which the lit bar, x + 1 to x + w - 2, still has one column.
  const int w = std::max(width, 3);
  Draw_FillRect(x, y, x + w - 1, y + 9, 0, Strip_KindColour(kind));
  Draw_Rect(x, y, x + w, y + 10, 0);
  // A lit badge carries a bar across its middle.
  if (lit != 0) Draw_FillRect(x + 1, y + 4, x + w - 2, y + 5, 0, 25);
}


// ---- Drawing and mouse pass ----

namespace {
constexpr int kCodeLeftPress = 146;
constexpr int kCodeRightHeld = 152;
constexpr int kNewDesignSetting = 0;

int Page() { return Sel_GetPage(); }
int KindOf(int strip) { return PageObj_Get(kCurrentPage, objgroup::kStrips, strip, objfield::kStripKind); }
// The range test comes first, so KindOf is not asked about a slot outside the table.
bool Exists(int strip) { return strip >= 0 && strip < kStripSlots && KindOf(strip) != kNoKind; }
// These kinds take the narrower follower cap, and a narrower bar from another skin row.
bool IsFollowerKind(int kind) { return kind == 1 || kind == 6 || kind == 7 || kind == 10; }
StripRecord& Rec(int i) { return g_table.strips[static_cast<std::size_t>(i)]; }

// Relies on the four last-selected keys following one another in StateKey from LastInputStrip on;
// n is 0 to 3.
int LastSelected(int n) { return State_Get(static_cast<StateKey>(static_cast<int>(StateKey::LastInputStrip) + n)); }

int Crosspoint(AccessMode mode, int item, int a, int b, int value) {
  return Route_SetCrosspoint(mode, Page(), item, a, b, LastSelected(0), LastSelected(1), LastSelected(2),
                             LastSelected(3), value);
}

// The bus or mix a strip shows.
int StripObject(int strip) { return strip >= 0 && strip < kStripSlots ? Topology_StripObject(Page(), strip) : 255; }

// Both edges count as inside, so a test from x to x + 7 covers eight columns.
bool InRect(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

// The first match wins: 1 for the current strip, 2 for the follower it controls when both show the
// same object, 3 for one of the four last selected, else 0. DrawFader turns the mode into a skin
// column, 69 + 9 * mode, so mode 2 reads from column 87.
int ColourMode(int i) {
  const int page = Page();
  const int current = State_Get(StateKey::CurrentStrip);
  if (i == current) return 1;
  if (Topology_Query(page, i, stripq::kFollower) == 1 && Topology_Query(page, i, stripq::kControlled) == current &&
      Topology_StripObject(page, i) == Topology_Query(page, current, stripq::kObject))
    return 2;
  for (int n = 0; n < 4; ++n)
    if (LastSelected(n) == i) return 3;
  return 0;
}

// Skin column of the bar colour by kind; the follower kinds take the own kind's slot on the
// follower row.
int BarSlot(int kind) {
  switch (kind) {
    case 0: case 1: return 0;
    case 2: case 7: return 1;
    case 3: return 2;
    case 8: return 3;
    case 15: return 4;
    case 9: case 10: return 5;
    case 5: return 6;
    case 4: return 7;
    default: return 8;
  }
}

// Takes the colour from the skin so that a bar matches the cap it replaces. Kind 3 has slot 2 and
// samples column 158 + 16 = 174, the column CapColumn gives it. Index 2 serves when the skin is
// too small or the palette lacks the exact colour.
int BarColour(int kind) {
  if (kind == 6) return 2;
  const int row = IsFollowerKind(kind) ? 525 : 563;
  const auto& skin = Draw_Image(kImageSkin);
  const int x = 158 + 8 * BarSlot(kind);
  if (x >= skin.width() || row >= skin.height()) return 2;
  const int index = Palette_FindExact(plat::gfx::Rgb::FromPixel(skin.At(x, row)));
  return index >= 0 ? index : 2;
}

// Kind 0 has two caps: column 150 when its bus has a SubIndex, 158 when it has no bus or the
// SubIndex is 255.
int CapColumn(int strip, int kind) {
  switch (kind) {
    case 0: {
      const int bus = StripObject(strip);
      const bool patched = bus != 255 && Page_Get(Page(), PageSection::Buses, bus, PageField::SubIndex) != 255;
      return patched ? 150 : 158;
    }
    case 2: return 166;
    case 3: return 174;
    case 4: return 214;
    case 5: return 206;
    case 8: return 182;
    case 9: return 198;
    case 15: return 190;
    default: return 222;
  }
}

int FollowerCapColumn(int kind) {
  switch (kind) {
    case 1: return 158;
    case 6: return 174;
    case 7: return 166;
    default: return 198;
  }
}

// Draws one fader, track first and then the cap or bar over it. A position p of 255 means there is
// nothing to show, so only the track is painted. The track blit also erases the old cap, which is
// why it has to come first.
void DrawFader(int i, int kind, int mode, int p, int bottom, bool send) {
  const int x = Rec(i).x;
  const int travel = g_table.travel;
  if (g_table.view == 1) {
    Draw_Blit(69 + 9 * mode, 533 - travel, 69 + 9 * mode + 6, 533, x, bottom - travel, kImageSkin);
    if (p == 255) return;
  } else {
    const int line = g_table.caption_y;
    if (mode == 0) Draw_Blit(10, 30, 12, 40, x + 2, line - 8, kImageSkin);
    else if (mode == 1) Draw_FillRect(x + 2, line - 8, x + 4, line, 0, 60);
    else if (mode == 3) Draw_FillRect(x + 2, line - 8, x + 4, line, 0, 2);
    if (p == 255) return;
  }
  p = std::clamp(p, 0, 127);
  // The cap takes 14 rows of the travel, leaving 57 of 71 for movement. Its top is at bottom - 14
  // for p = 0, bottom - 42 for p = 64 (64 * 57 / 127 = 28) and bottom - 71 for p = 127.
  const int top = g_table.view == 1 ? bottom - p * (travel - 14) / 127 - 14 : bottom - 14;
  const bool follower = IsFollowerKind(kind);
  const int current = State_Get(StateKey::CurrentStrip);
  if (g_table.view == 1 && SysCfg_Get(kNewDesignSetting) != 0 &&
      Strip_BarRule(KindOf(current), kind, send, Desk_IsMatrixStripSelected() != 0)) {
    // The foot of a bar is a fixed window row, not taken from bottom. The two rows fit a tall
    // layout whose y is 595, where the send fader ends at 595 - 186 = 409; moving that layout
    // means changing them too.
    const int end = send ? 409 : 595;
    if (follower) Draw_FillRect(x + 1, top + 3, x + 5, end, 0, BarColour(kind));
    else Draw_FillRect(x, top, x + 6, end, 0, BarColour(kind));
    return;
  }
  // Chooses the row of cap pictures: send faders and, in the short view, strips that cannot be
  // selected use the one at 535.
  const int centre = send || (g_table.view == 0 && Rec(i).no_select != 0) ? 535 : 553;
  if (follower) {
    const int c = FollowerCapColumn(kind);
    Draw_Blit(c, centre - 5, c + 5, centre + 5, x + 1, top + 3, kImageSkin);
  } else {
    const int c = CapColumn(i, kind);
    Draw_Blit(c, centre - 7, c + 6, centre + 7, x, top, kImageSkin);
  }
}

// The three lamps share the unlit picture at row 73; lit_row picks the lit one for the button
// concerned.
void DrawLamp(int x, int y, int lit_row, int lit) {
  Draw_Blit(80, lit != 0 ? lit_row : 73, 86, (lit != 0 ? lit_row : 73) + 5, x, y, kImageSkin);
}

// Both the strip that lost a role and the one that gained it change colour. Values that are not a
// slot are skipped.
void MarkSeenStrip(int old_value, int new_value) {
  if (old_value >= 0 && old_value < kStripSlots) Rec(old_value).dirty = 1;
  if (new_value >= 0 && new_value < kStripSlots) Rec(new_value).dirty = 1;
}

// Reads the model, handles the mouse, repaints what differs, then stores what was read. The on,
// cue and assign states are read before the clicks, so a toggled lamp shows at the next pass; a
// dragged send or level is read again and shows at once.
void StripPass(int i) {
  const int page = Page();
  const int kind = KindOf(i);
  StripRecord& r = Rec(i);
  const int current = State_Get(StateKey::CurrentStrip);
  const int section = Topology_Query(page, i, stripq::kLevelSection);
  const int object = Topology_Query(page, i, stripq::kLevelElement);
  // Kind 8 is the crossfade time, already a fader step; the other kinds hold a level that
  // Gain_DbToStep converts.
  const int stored = kind == 8 ? State_Get(StateKey::CrossfadeTime)
                               : Page_Get(page, static_cast<PageSection>(section), object, PageField::Level);
  int level = kind == 8 ? stored : Gain_DbToStep(stored);
  if (kind == kNoKind) level = 255;
  const int on = Desk_GetMuteLedState(page, section, object, i);
  const int cue = Desk_GetCueLedState(page, section, object, i);
  int send = Crosspoint(AccessMode::Get, route::kSend, i, current, 0);
  // A kind 6 strip has a send only while the current strip is kind 5; 255 makes DrawFader paint
  // the bare track.
  if (kind == 6 && KindOf(current) != 5) send = 255;
  const int assign = Crosspoint(AccessMode::Get, route::kOn, i, current, 0);
  if (kind == kNoKind) {
    r.dirty = 0;
    return;
  }
  const int code = InputEvent_GetCode();
  const int mx = Mouse_GetX(), my = Mouse_GetY();
  const int x = r.x;
  const int bottom = g_table.bottom;
  const int travel = g_table.travel;
  // A left press on the level fader selects the strip; moving the fader takes the right button.
  // The no-select flag blocks this selection only, not the drags or lamp buttons below.
  if (code == kCodeLeftPress && r.no_select == 0 && InRect(mx, my, x, bottom - travel, x + 7, bottom))
    Strip_SelectChannel(i, 0);
  if (kind == 0) {
    const int bus = StripObject(i);
    const int routing = bus != 255 && Page_Get(page, PageSection::Buses, bus, PageField::SubIndex) < 84 ? 1 : 0;
    // Whether the bus has a SubIndex below 84 is no part of the level, so a change there has to
    // mark the strip dirty to get its cap redrawn.
    if (routing != r.routing) {
      r.routing = routing;
      r.dirty = 1;
    }
  }
  if (g_table.view == 1) {
    const int sb = g_table.send_bottom;
    if (code == kCodeRightHeld && InRect(mx, my, x, sb - travel, x + 7, sb)) {
      // Held within the fader's range: the column is taller than the travel.
      const int step = my > sb - 7 ? 0 : std::clamp((sb - my - 7) * 127 / (travel - 14), 0, 127);
      // The step is read back after it is set, so the fader shows what the crosspoint holds and
      // not what the mouse asked for.
      Crosspoint(AccessMode::Set, route::kSend, i, current, step);
      send = Crosspoint(AccessMode::Get, route::kSend, i, current, 0);
    }
    if (code == kCodeRightHeld && InRect(mx, my, x, bottom - travel, x + 7, bottom) && kind != 8) {
      // Inverts the cap formula, with the cursor at the middle of the cap. At travel 71, 7 rows
      // above bottom gives 0, 35 rows gives 28 * 127 / 57 = 62, and 64 rows or more gives 127.
      const int step = my > bottom - 7 ? 0 : std::clamp((bottom - my - 7) * 127 / (travel - 14), 0, 127);
      const int db = Gain_StepToDb(step);
      // Has to come before the Page_Set below: at this point the page still holds the level the
      // strip had before the drag.
      Topology_ApplyLinkedLevel(page, i, db);
      Page_Set(page, static_cast<PageSection>(section), object, PageField::Level, 0, 0, db);
      level = Gain_DbToStep(Page_Get(page, static_cast<PageSection>(section), object, PageField::Level));
    }
    if (code == kCodeLeftPress && InRect(mx, my, x, g_table.on_y, x + 7, g_table.on_y + 6)) Mute_ToggleStrip(i);
    if (code == kCodeLeftPress && InRect(mx, my, x, g_table.cue_y, x + 7, g_table.cue_y + 6)) Monitor_ToggleCue(i);
    if (code == kCodeLeftPress && InRect(mx, my, x, g_table.assign_y, x + 7, g_table.assign_y + 6))
      Route_ToggleStrips(i, current);
    if (r.dirty != 0 || on != r.on) DrawLamp(x, g_table.on_y, 318, on);
    if (r.dirty != 0 || cue != r.cue) DrawLamp(x, g_table.cue_y, 296, cue);
    // A crosspoint of 255 is shown as an unlit lamp, but 255 is what the record keeps, so a later
    // change to 0 still counts as a change.
    if (r.dirty != 0 || assign != r.assign) DrawLamp(x, g_table.assign_y, 307, assign == 255 ? 0 : assign);
    if (r.dirty != 0 || send != r.send_step) DrawFader(i, kind, ColourMode(i), send, sb, true);
    // The bar stands on the meter line, between the send fader and the buttons.
    Meter_DrawBar(766, 545, 755, 545, 73, 6, x, g_table.meter_y - 73, kMeterTableStrips, i,
                  g_table.meter_mode != 0 ? 2 : 0);
    // The number does not change between layouts, so it is drawn only with the whole strip; 0
    // means the strip has none.
    if (r.dirty != 0 && r.number != 0) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", r.number);
      Draw_Text(x + 1, g_table.number_y, 0, 0, 226, kTransparent, text);
    }
  }
  // Stored in the short view too, where no lamps are drawn. That is harmless because going back to
  // the tall view through Strip_SetLayout marks the strips dirty.
  r.on = static_cast<std::uint8_t>(on);
  r.cue = static_cast<std::uint8_t>(cue);
  r.assign = static_cast<std::uint8_t>(assign);
  r.send_step = send;
  if (r.dirty != 0 || level != r.level_step) {
    // Asks for the current strip again, so a strip selected earlier in this same pass already gets
    // its new colour.
    const int mode = ColourMode(i);
    DrawFader(i, kind, mode, level, bottom, false);
    if (i == current && g_table.view == 1) ChannelInfo_DrawLevel();
    if (i == current && g_table.view == 0)
      Strip_DrawCaption(x, Page_GetText(page, PageSection::Strips, i, PageField::ShortName), i);
    r.level_step = level;
  } else if (stored != r.level_value && i == current && g_table.view == 1) {
    // A level that changes within one step (a crossfade's end, a typed value) moves no
    // cap, but the panel gives it in tenths of a dB.
    ChannelInfo_DrawLevel();
  }
  // Keeps the value read at the start of the pass. After a drag it is the old level, so the next
  // pass still sees a difference and refreshes the panel for the current strip.
  r.level_value = stored;
  r.dirty = 0;
}
}  // namespace

namespace {
// When the tall view draws a bar in place of a cap: by the current strip's kind (rows) and
// the fader's kind 0..15 (columns). N never, A always, S send fader only, L level fader
// only, M the send fader while the matrix view is on, else the level fader.
enum BarWhen : std::uint8_t { N, A, S, L, M };
// Column 10 is N in every row, so a kind 10 fader keeps its cap whatever strip is current.
constexpr BarWhen kBarRows[5][16] = {
    // 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
    {A, A, A, S, A, L, S, A, A, A, N, A, A, A, A, A},  // current 0, 1
    {A, A, A, A, A, L, A, A, A, A, N, A, A, A, A, A},  // current 2, 4, 7, 8, 15
    {S, S, A, A, A, L, A, A, A, A, N, A, A, A, A, A},  // current 3, 6
    {M, M, M, M, M, M, M, M, A, M, N, M, M, M, M, A},  // current 5
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},  // current 9 to 14
};
// Turns the current strip's kind into a row above: kind 7 uses row 1, while kinds 9 to 14 use row
// 4 and so show no bars.
constexpr int kBarRowOfKind[16] = {0, 0, 1, 2, 1, 3, 2, 1, 1, 4, 4, 4, 4, 4, 4, 1};
}  // namespace

// With current kind 0, a kind 3 fader is S: its send is a bar and its level a cap. With current
// kind 5, a kind 2 fader is M, so the bar moves from level to send when the matrix view comes on.
// A kind outside 0 to 15, such as 255 for an empty slot, gives a cap.
bool Strip_BarRule(int current_kind, int k, bool send, bool matrix_view) {
  if (current_kind < 0 || current_kind > 15 || k < 0 || k > 15) return false;
  switch (kBarRows[kBarRowOfKind[current_kind]][k]) {
    case A: return true;
    case S: return send;
    case L: return !send;
    case M: return matrix_view ? send : !send;
    default: return false;
  }
}

// Clears the whole caption line, then centres the name on x unless it comes near an edge. The test
// uses the full text width, not half: with x0 = 10, x = 60 and a width of 50, 60 - 50 is below 15,
// so the name is left-aligned at 15.
void Strip_DrawCaption(int x, const std::string& name, int colour_key) {
  const int line = g_table.caption_y;
  Draw_Blit(2, 30, g_table.right - 2 * g_table.x0 - 4, 45, g_table.x0 + 2, line - 22, kImageSkin);
  const int w = Draw_TextWidth(2, name);
  const int colour = State_GetAt(StateKey::FaderFree, colour_key, 0, 0) == 1 ? 31 : 60;
  if (x - w < g_table.x0 + 5) Draw_Text(g_table.x0 + 5, line - 22, 0, 131, colour, kTransparent, name);
  else if (x + w > g_table.right - g_table.x0 - 5) Draw_Text(g_table.right - g_table.x0 - 5, line - 22, kAlignRight, 131, colour, kTransparent, name);
  else Draw_Text(x, line - 22, kAlignCentreX, 131, colour, kTransparent, name);
}

// One pass over the strips. It first marks strips whose look depends on something outside their
// own record, such as the selection or the matrix view, because StripPass would not notice those
// changes by itself.
void Strip_DrawAll() {
  const int current = State_Get(StateKey::CurrentStrip);
  const std::array<int, 6> now{current, LastSelected(0), LastSelected(1), LastSelected(2), LastSelected(3),
                               StripObject(current)};
  if (now != g_table.seen) {
    // Only the first five entries are strips; the sixth is the object the current strip shows and
    // must not be used as a slot.
    for (std::size_t n = 0; n < 5; ++n)
      if (now[n] != g_table.seen[n]) MarkSeenStrip(g_table.seen[n], now[n]);
    for (int i = 0; i < g_table.count; ++i) {
      const int kind = KindOf(i);
      // These kinds depend on the current strip for their colour mode or send, so they are
      // repainted on each change of selection.
      if (kind == 1 || kind == 6 || kind == 7) Rec(i).dirty = 1;
    }
    g_table.seen = now;
  }
  // The monitoring panel follows what is sent to monitoring, except under its own popup.
  const auto& source = Monitor_State().selected_source;
  const std::array<int, 3> monitored{source[0], source[1], source[2]};
  if (monitored != g_table.monitored) {
    // Noted even while the popup is on top, so the change is not reported again here once the
    // popup closes.
    g_table.monitored = monitored;
    if (!Popup_IsOnTop(kPopupMonitoring)) MixScreen_RefreshMonitoring();
  }
  const int matrix = Desk_IsMatrixStripSelected();
  if (matrix != g_table.matrix_view) {
    // A value of -1 means no pass has run yet, when there is nothing to correct. Later changes can
    // swap bars and caps on many strips at once through the M entries of kBarRows.
    if (g_table.matrix_view != -1 && SysCfg_Get(kNewDesignSetting) != 0)
      for (auto& r : g_table.strips) r.dirty = 1;
    g_table.matrix_view = matrix;
  }
  // A pass with no input changes nothing but pixels: the LED states may share one read of
  // the strip kinds instead of reading them all for every strip.
  const bool read_only = InputEvent_GetCode() == 0;
  // The cache must be closed again after the loop, so nothing may return between the two calls.
  if (read_only) Desk_BeginKindCache(Page());
  for (int i = 0; i < g_table.count; ++i) StripPass(i);
  if (read_only) Desk_EndKindCache();
}

void Strip_SetDirty(int strip, int flag) {
  if (strip >= 0 && strip < kStripSlots) Rec(strip).dirty = static_cast<std::uint8_t>(flag);
}
// Keeps a left press on the fader from selecting the strip, and in the short view gives it the
// other cap picture. It lasts until the next Strip_SetLayout.
void Strip_SetNoSelect(int strip, int flag) {
  if (strip >= 0 && strip < kStripSlots) Rec(strip).no_select = static_cast<std::uint8_t>(flag);
}
int Strip_GetMeterModeFlag() { return g_table.meter_mode; }
int Strip_ToggleMeterMode() {
  g_table.meter_mode = g_table.meter_mode != 0 ? 0 : 1;
  return g_table.meter_mode;
}

// ---- Selection ----

void Strip_SelectChannel(int n, int code) {
  const int page = Page();
  for (int m = 0; m < 7; ++m) Meter_Reset(m);
  const int old = State_Get(StateKey::CurrentStrip);
  if (code == 121 || code == 122) {
    const int from = old >= 0 && old < 80 ? old : 0;
    int s = from;
    // Steps at least once, wrapping between 0 and 79, over slots without a strip. Coming back to
    // the start ends the loop, so it stops even when no other strip exists.
    do {
      s = code == 121 ? (s == 0 ? 79 : s - 1) : (s == 79 ? 0 : s + 1);
    } while (!Exists(s) && s != from);
    Sel_SetStrip(s, 1);
  } else if (code == 0 && n >= 0 && n < 80) {
    Sel_SetStrip(n, 1);
  }
  const int now = State_Get(StateKey::CurrentStrip);
  if (now < 0 || now >= kStripSlots) return;
  const int object = Topology_StripObject(page, now);
  const bool follower = Topology_Query(page, now, stripq::kFollower) == 1;
  // The controlled strip records which object its follower was last selected for.
  if (follower && object != 255)
    Page_Set(page, PageSection::Strips, Topology_Query(page, now, stripq::kControlled), PageField::BackLink, 0, 0,
             object);
  // True when the strip was already the selected one, so a second press acts on it. Kind 0 is
  // relinked. A strip acting on a mix is a follower or a mix whose SubIndex is 255, which checks
  // the mix engine unless the Overram screen is up, or a mix with a SubIndex, which moves to its
  // next channel for kind 9 and is relinked otherwise.
  if (now == g_table.selected) {
    const bool overram = Screen_IsCurrent(kScreenOverram);
    if (KindOf(now) == 0) {
      Topology_RelinkStrip(page, now);
    } else if (Topology_Query(page, now, stripq::kActsOnMix) == 1) {
      if (follower) {
        if (!overram) Topology_CheckMixEngine(page, object);
      } else if (object != 255 && Page_Get(page, PageSection::Mixes, object, PageField::SubIndex) != 255) {
        if (KindOf(now) == 9) Topology_NextMixChannel(page, now);
        else Topology_RelinkStrip(page, now);
      } else if (!overram) {
        Topology_CheckMixEngine(page, object);
      }
    }
  }
  if (Topology_Query(page, old, stripq::kClass) != Topology_Query(page, now, stripq::kClass))
    Desk_InvalidateFaderCache();
  // Must follow the comparison above, or each selection would look like a repeated one.
  g_table.selected = now;
  Desk_MarkFaderStripsDirty();
  if (SysCfg_Get(kNewDesignSetting) != 0)
    for (auto& r : g_table.strips) r.dirty = 1;
  // This is a toggle run on each selection, so selecting the same strip again switches its cue the
  // other way.
  if (State_Get(StateKey::Solo) != 0 && State_Get(StateKey::SoloFollowSelect) != 0) Monitor_ToggleCue(now);
  Desk_RequestFullRefresh();
}

// Chooses the source sent to monitoring from the current strip. When input is not sent there, or
// solo is in place, the source is left alone; otherwise it is set each time, to 255, 255, 255 if
// the strip offers nothing.
void Strip_UpdateCueSource() {
  if (State_Get(StateKey::SendInputToMonitoring) == 0 || Monitor_IsSoloInPlace()) return;
  const int page = Page();
  const int current = State_Get(StateKey::CurrentStrip);
  int a = 255, b = 255, c = 255;
  if (Topology_Query(page, current, stripq::kActsOnMix) == 1) {
    const int s = Topology_Query(page, current, stripq::kLevelSection);
    const int o = Topology_Query(page, current, stripq::kLevelElement);
    // An object with a source of its own serves both sides, so b and c are equal.
    if (State_GetAt(StateKey::ObjectSource, 0, s, o) != 255) {
      Monitor_ClearAllCues();
      a = s;
      b = o;
      c = o;
    } else if (s == 0) {
      // Otherwise the mixes owned by the object are searched and placed by the stereo member of
      // their strip. If mix 4 is member 0 and mix 5 is member 1, the source becomes 2, 4, 5; if
      // only one of them qualifies, the other side stays 255.
      for (int m = 0; m < SysCfg_Get(17) && m < 50; ++m) {
        if (Page_Get(page, PageSection::Mixes, m, PageField::Owner) != o) continue;
        const int t = Page_Get(page, PageSection::Mixes, m, PageField::SubIndex);
        const int side = t >= 0 && t < kStripSlots ? PageObj_Get(kCurrentPage, objgroup::kStrips, t, objfield::kStereoMember) : 255;
        if ((side != 0 && side != 1) || State_GetAt(StateKey::ObjectSource, 0, 2, m) == 255) continue;
        Monitor_ClearAllCues();
        a = 2;
        if (side == 0) b = m;
        else c = m;
      }
    }
  }
  Monitor_SetSelectedSource(a, b, c);
}

// ---- Panels ----

namespace {
constexpr int kTitleFont = 1;

// A stored value moves three steps for each table entry: 7 gives entry 2, and 95 or more gives
// entry 31.
int DynamicsIndex(int value) { return std::clamp(value / 3, 0, 31); }

constexpr const char* kAttack[32] = {"0.5", "1",  "1.5", "2",  "2.5", "3",  "3.5", "4",  "4.5", "5",  "6",
                                     "7",   "8",  "9",   "10", "11",  "12", "13",  "14", "15",  "20", "25",
                                     "30",  "35", "40",  "45", "50",  "60", "80",  "100", "150", "200"};
// The entries carry no unit: up to entry 20 they are milliseconds and from "1" at entry 21 on
// seconds. DynPanel_ParamText adds the unit, so editing the table may move its limit; kHold
// changes at entry 24 in the same way.
constexpr const char* kRelease[32] = {"50",  "55",  "60",  "65",  "70",  "75",  "80",  "90",  "100", "110", "120",
                                      "140", "170", "200", "250", "300", "350", "450", "550", "700", "900", "1",
                                      "1.2", "1.6", "2",   "2.4", "3",   "4",   "5",   "7",   "8",   "10"};
constexpr const char* kHold[32] = {"0.5", "1",   "2",   "4",   "7",   "10",  "15",  "20",  "25",  "30", "40",
                                   "50",  "65",  "80",  "100", "120", "150", "200", "250", "300", "350", "400",
                                   "500", "700", "1",   "1.5", "2",   "3",   "4",   "6",   "8",   "10"};

// What the panel last showed. The parameters start at 0, a value they can really have, so primed
// is what forces the first run to paint everything.
struct DynState {
  int available = -1, section = -1, index = -1, valid = -1, gate_shown = -1;
  std::array<int, 2> on{-1, -1};
  std::array<std::array<int, 5>, 2> params{};
  std::array<bool, 5> knob_dirty{};
  bool primed = false;
};
DynState g_dyn;

PageField BlockField(int block) { return block == 0 ? PageField::Gate : PageField::Compressor; }
// Items 3 to 7 are the five knobs and 9 is the on switch. Without a valid target the answer is 0,
// so a block then counts as off.
int BlockParam(int block, int item) {
  if (Sel_GetTarget(2) != 1) return 0;
  return Page_Get(Sel_GetPage(), static_cast<PageSection>(Sel_GetTarget(0)), Sel_GetTarget(1), BlockField(block), 0,
                  item);
}
}  // namespace

std::string Dynamics_AttackText(int index) { return kAttack[std::clamp(index, 0, 31)]; }
std::string Dynamics_ReleaseText(int index) { return kRelease[std::clamp(index, 0, 31)]; }
std::string Dynamics_HoldText(int index) { return kHold[std::clamp(index, 0, 31)]; }
std::string Dynamics_RatioText(int index) { return kDynamicsRatio[std::clamp(index, 0, 31)]; }
// Covers -11 to 20 dB; entry 11 is 0 dB.
int Dynamics_CompressorGain(int index) { return std::clamp(index, 0, 31) - 11; }

std::string DynPanel_ParamName(int block, int item) {
  switch (item) {
    case 3: return "Attack";
    case 4: return "Threshold";
    case 5: return "Release";
    case 6: return block == 0 ? "Range" : "Gain";
    case 7: return block == 0 ? "Hold" : "Ratio";
    default: return "";
  }
}

// Items 6 and 7 depend on the block: range and hold for the gate, gain and ratio for the
// compressor. For item 5, value 62 is entry 20 and reads "900 ms", while 63 is entry 21 and reads
// "1 s".
std::string DynPanel_ParamText(int block, int item, int value) {
  const int i = DynamicsIndex(value);
  char text[32];
  switch (item) {
    case 3: std::snprintf(text, sizeof text, "%s ms", kAttack[i]); break;
    case 4: std::snprintf(text, sizeof text, "%2d dB", kDynamicsThreshold[i]); break;
    case 5: std::snprintf(text, sizeof text, "%s%s", kRelease[i], i < 21 ? " ms" : " s"); break;
    case 6:
      if (block == 0) std::snprintf(text, sizeof text, "%2d dB", kDynamicsThreshold[i]);
      else std::snprintf(text, sizeof text, "%d dB", Dynamics_CompressorGain(i));
      break;
    case 7:
      if (block == 0) std::snprintf(text, sizeof text, "%s%s", kHold[i], i < 24 ? " ms" : " s");
      else std::snprintf(text, sizeof text, "%s", kDynamicsRatio[i]);
      break;
    default: text[0] = '\0';
  }
  return text;
}

// Bends a threshold onto the curve's scale: each doubling of the distance below 42 lowers the
// result by about 4.6. So 40.5 maps to about 37.4 and 39 to about 32.8. From 42 up the logarithm
// has no valid argument and x is returned as it is.
double DynPanel_CurveMap(double x) {
  const double a = (42 - x) * 2;
  if (a <= 0) return x;
  return (((180 - (std::log2(a / 3) + 1) * 51 * 0.3597122) - 1) * 0.5 - 89.5) * 0.5 + 42;
}

void DynPanel_DrawCurve() {
  Draw_Blit(234, 49, 363, 122, 234, 49, kImageBackground);
  if (Sel_GetTarget(2) != 1) return;
  const int q = BlockParam(1, 7) / 3;
  const int tc = BlockParam(1, 4) / 3;
  // Halved, where the compressor threshold is divided by 3 and multiplied by 1.5 below; both end
  // on the same scale, 60 giving 30 either way.
  const int tg = BlockParam(0, 4) / 2;
  const int rg = BlockParam(0, 6) / 3;
  const bool comp_on = BlockParam(1, 9) != 0;
  const bool gate_on = BlockParam(0, 9) != 0;
  double slope = 1;
  // The last ratio entry is drawn as 1000 to 1, practically flat. Holding the others at 1 or more
  // keeps the slope from exceeding 1.
  if (comp_on) slope = 1.0 / (q >= 31 ? 1000.0 : std::max(Dynamics_RatioTableValue(std::clamp(q, 0, 31)), 1.0));
  const double Tc = DynPanel_CurveMap(1.5 * tc);
  // With the gate off the threshold is 0, and as r never goes below 0 the gate then has no effect.
  const double Tg = gate_on ? DynPanel_CurveMap(tg) : 0;
  bool first = true;
  for (int r = 48; r >= 0; --r) {
    // Above the threshold the line goes on from the point Tc, Tc with the reduced slope: for Tc =
    // 20 and slope 0.5, an input of 40 gives 20 + 10 = 30.
    double out = r > Tc ? r * slope + Tc * (1 - slope) : r;
    if (r < Tg) out += (rg - 28) * 1.5;
    // Level 17 is the plot's origin, at 2.67 pixels a unit, and lower levels are held at the edge.
    // An input of 42 lands on pixel 67, the last that fits; 43 gives 69 and is skipped.
    const int dx = std::max(0, static_cast<int>(std::lround((r - 17) * 2.67)));
    const int dy = std::max(0, static_cast<int>(std::lround((out - 17) * 2.67)));
    if (dx >= 68 || dy >= 68) continue;
    if (first) Draw_MoveTo(234 + dx, 122 - dy);
    else Draw_LineTo(234 + dx, 122 - dy, 226);
    first = false;
  }
}

// Gives 0 in two cases: the selection is locked and the target is in section 4, or the current
// strip acts on a mix, the panel mode is 1 or 2, and the target's InternalProcess is 255.
int Dynamics_PanelAvailable() {
  if (Lock_IsSelectionLocked() != 0 && Sel_GetTarget(0) == 4) return 0;
  const int page = Sel_GetPage();
  const int current = State_Get(StateKey::CurrentStrip);
  const int mode = MixScreen_GetPanelMode();
  if (Topology_Query(page, current, stripq::kActsOnMix) == 1 && (mode == 1 || mode == 2) &&
      Page_Get(page, static_cast<PageSection>(Sel_GetTarget(0)), Sel_GetTarget(1), PageField::InternalProcess) == 255)
    return 0;
  return 1;
}

// Compares target and parameters with g_dyn, repaints what changed, then takes clicks and knob
// moves. Input comes after the comparison, so a block switched here is drawn by the next run.
void DynPanel_Run(int force) {
  const int available = Dynamics_PanelAvailable();
  const int section = Sel_GetTarget(0), index = Sel_GetTarget(1), valid = Sel_GetTarget(2);
  const int gate_shown = DynPanel_IsGateShown();
  const int shown = gate_shown != 0 ? 0 : 1;
  const bool all = force != 0 || !g_dyn.primed;
  bool frame = all || available != g_dyn.available || section != g_dyn.section || index != g_dyn.index ||
               valid != g_dyn.valid || gate_shown != g_dyn.gate_shown;
  // Leaves out gate_shown on purpose: the curve combines both blocks, so changing which one has
  // the knobs does not alter it.
  bool curve = all || available != g_dyn.available || section != g_dyn.section || index != g_dyn.index ||
               valid != g_dyn.valid;
  bool band = false;
  for (int b = 0; b < 2; ++b) {
    const int on = BlockParam(b, 9);
    if (on != g_dyn.on[static_cast<std::size_t>(b)]) {
      curve = true;
      // Switching the shown block on or off repaints only the title band, not the whole frame with
      // its knobs.
      if (b == shown && valid == 1) band = true;
      g_dyn.on[static_cast<std::size_t>(b)] = on;
    }
    for (int item = 3; item <= 7; ++item) {
      const int v = BlockParam(b, item);
      int& last = g_dyn.params[static_cast<std::size_t>(b)][static_cast<std::size_t>(item - 3)];
      if (v == last && !all) continue;
      last = v;
      if (b == shown) g_dyn.knob_dirty[static_cast<std::size_t>(item - 3)] = true;
      // A block that is off does not shape the curve. Its on flag was brought up to date just
      // above, so this test uses the new state.
      if (g_dyn.on[static_cast<std::size_t>(b)] == 1) curve = true;
    }
  }
  g_dyn.available = available;
  g_dyn.section = section;
  g_dyn.index = index;
  g_dyn.valid = valid;
  g_dyn.gate_shown = gate_shown;
  g_dyn.primed = true;
  if (frame) g_dyn.knob_dirty.fill(true);
  if (frame || band) {
    Draw_PanelBox(234, 124, 363, frame ? 327 : 140, g_dyn.on[static_cast<std::size_t>(shown)] == 1 ? 1 : 0, 31);
    EqCurve_DrawLabel(284, shown == 0 ? "GATE" : "COMPRESSOR");
    EqCurve_DrawLabel(346, "GC");
  }
  if (curve && valid == 1) DynPanel_DrawCurve();
  else if (curve) Draw_Blit(234, 49, 363, 122, 234, 49, kImageBackground);

  const int code = InputEvent_GetCode();
  const int mx = Mouse_GetX(), my = Mouse_GetY();
  // The title band is split at column 334: a press to the right swaps the block shown, one to the
  // left switches the shown block on or off.
  if ((code == kCodeLeftPress && InRect(mx, my, 334, 123, 359, 138)) || code == 175) DynPanel_ToggleBlock();
  if (code == 168) Sel_ToggleBlockOn(20);
  if (code == 169) Sel_ToggleBlockOn(21);
  if (code == kCodeLeftPress && InRect(mx, my, 234, 123, 333, 138)) Sel_ToggleBlockOn(shown == 0 ? 20 : 21);

  static constexpr int kKnobs[5][2] = {{265, 168}, {331, 168}, {265, 230}, {331, 230}, {331, 292}};
  for (int item = 3; item <= 7; ++item) {
    const int v = g_dyn.params[static_cast<std::size_t>(shown)][static_cast<std::size_t>(item - 3)];
    bool dirty = g_dyn.knob_dirty[static_cast<std::size_t>(item - 3)];
    // The knob gets twice the stored value and returns a step in stored units. The new value goes
    // to the page only; the next run finds it changed and marks the knob dirty.
    const int step = Knob_Draw(kKnobs[item - 3][0], kKnobs[item - 3][1], 2 * v, DynPanel_ParamText(shown, item, v),
                               209 + item - 3, 22, available != 0, DynPanel_ParamName(shown, item), &dirty, 3);
    g_dyn.knob_dirty[static_cast<std::size_t>(item - 3)] = dirty;
    if (step != 0 && valid == 1)
      Page_Set(Sel_GetPage(), static_cast<PageSection>(section), index, BlockField(shown), 0, item, v + step);
  }
}

// State 255 stands for no delay to show, either for want of a target or because the target has no
// delay available, and brings up the right-click hint instead of a time.
void Panel_DrawDelay() {
  const int page = Sel_GetPage();
  int state = 255;
  char text[24] = "";
  if (Sel_GetDelayTarget(3) == 1) {
    const int section = Sel_GetDelayTarget(0), index = Sel_GetDelayTarget(2);
    if (Boards_GetMaxDelay(0, index, section) > 0 && Sel_GetDelayTarget(4) == 1) {
      // The stored delay counts 48 to the millisecond and the division drops the rest, so 480 and
      // 500 both read "10ms".
      std::snprintf(text, sizeof text, "%dms",
                    Page_Get(page, static_cast<PageSection>(section), index, PageField::Delay) / 48);
      state = Page_Get(page, static_cast<PageSection>(section), index, PageField::DelayOn);
    }
  }
  Draw_PanelBox(95, 51, 200, 122, state, 31);
  Draw_Text(102, 55, 0, kTitleFont, 25, kTransparent, "DELAY");
  if (state == 255) Draw_Text(145, 53, 0, 0, 25, kTransparent, "(Right click)");
  else Draw_Text(155, 52, 0, 2, 25, kTransparent, text);
}

void Panel_DrawLowCut() {
  // Without a valid target the state is 255, which leaves out the frequency text.
  const int s = Sel_GetTarget(2) == 1 ? Page_Get(Sel_GetPage(), static_cast<PageSection>(Sel_GetTarget(0)),
                                                 Sel_GetTarget(1), PageField::LowCutOn)
                                      : 255;
  Draw_PanelBox(96, 124, 201, 184, s, 31);
  Draw_Text(104, 128, 0, kTitleFont, 25, kTransparent, "LOWCUT");
  if (s != 255) Draw_Text(164, 125, 0, 2, 25, kTransparent, "571Hz");
}

void Panel_ToggleLowCut() {
  if (Sel_GetTarget(2) != 1) return;
  const int page = Sel_GetPage();
  const auto section = static_cast<PageSection>(Sel_GetTarget(0));
  const int index = Sel_GetTarget(1);
  const int on = Page_Get(page, section, index, PageField::LowCutOn);
  // Only switching off is confirmed, and only if setting 30 asks for it; a 0 from the box leaves
  // the low cut on.
  if (on == 1 && SysCfg_Get(30) != 0 && MsgBox_OkCancel("Remove lowcut", 1) == 0) return;
  // Passes run behind the question: the answer goes to the page and record asked about.
  Page_Set(page, section, index, PageField::LowCutOn, 0, 0, on == 1 ? 0 : 1);
}

// Forgets the layout, its stack and everything last drawn. The hooks installed below stay in
// place.
void Strip_ResetForTests() {
  g_table = StripTable{};
  g_dyn = DynState{};
}

namespace {
// The model has the strips follow the cues through its screen port.
const bool g_model_port_here = [] {
  // Runs during static initialisation for its side effect; the bool only gives it somewhere to
  // run. Screen_Port therefore has to be usable that early.
  ScreenPort& port = Screen_Port();
  port.update_cue_source = Strip_UpdateCueSource;
  return true;
}();
const bool g_engine_strips_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.meter_mode_flag = Strip_GetMeterModeFlag;
  // Only the tall view draws the strips' bars.
  h.strips_with_bars = [] { return Strip_Table().view == 1 ? Strip_Table().count : 0; };
  return true;
}();
}  // namespace
