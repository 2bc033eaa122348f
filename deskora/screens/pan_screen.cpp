/*
 * Shows and edits the pans between one focus strip and the strips opposite it, one table row per
 * route. PanScreen_Enter picks the face from the current strip (0 lists destinations for an input,
 * 1 lists sources for a destination) and builds the rows, so it must come before PanScreen_Run and
 * again when the face has to change. A pass refreshes the focus, compares the model with the
 * values cached in the rows, redraws what differs, runs the buttons and handles the input event
 * last. The state is shared through s_, where 255 as a strip, object or route value means none.
 */
#include "deskora/screens/pan_screen.h"

#include <algorithm>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"

namespace {

// Outlives a visit to the page: entering rebuilds the rows but keeps the route mode, and keeps the
// selected row while it still exists.
PanScreenState s_;

constexpr int kRowsPerColumn = 27;
// Indexed by route_mode, in the order of kHeads: on, prefader, independent.
constexpr int kRouteKinds[3] = {10, 14, 13};
constexpr int kOn = 10, kIndependent = 13;

int Page() { return Sel_GetPage(); }
// Strip numbers such as 255 reach this from other lookups; the range test turns them into kNone
// without a page read.
int Kind(int strip) {
  if (strip < 0 || strip >= 84) return stripkind::kNone;
  return PageObj_Get(Page(), objgroup::kStrips, strip, objfield::kStripKind);
}
int Query(int strip, int q) { return Topology_Query(Page(), strip, q); }
int Clamp83(int v) { return std::clamp(v, 0, 83); }
std::string Name(int strip) { return Page_GetText(Page(), PageSection::Strips, strip, PageField::ShortName).substr(0, 15); }
int XOf(const PanRow& r) { return r.x + s_.x_offset; }

// Centres the table, at least 10 pixels from the left. With 30 rows the division gives 1, so the
// offset is (540 - 192) / 2 = 174. It needs the final row count, hence the call after the
// builders.
void SetXOffset() { s_.x_offset = std::max(10, (540 - 192 * (s_.row_count / kRowsPerColumn)) / 2); }

// Does not test for room: callers must make sure that row_count is below kPanRows. Row 30 lands in
// the second column at x 195, y 134 + 3 * 15 = 179; x_offset is added only when drawing.
PanRow& AddRow() {
  const int n = s_.row_count++;
  PanRow& r = s_.rows[static_cast<std::size_t>(n)];
  r = PanRow{};
  r.x = (n / kRowsPerColumn) * 195;
  r.y = 134 + (n % kRowsPerColumn) * 15;
  r.row_dirty = 1;
  r.pan_dirty = 1;
  return r;
}

void BuildDestinationRows() {
  bool master_row = false;
  for (int s = 0; s <= 81 && s_.row_count < kPanRows; ++s) {
    const int kind = Kind(s);
    if (kind != 2 && kind != 3 && kind != 4 && kind != 7) continue;
    int strip = s;
    if (kind == 7) {
      // All strips of kind 7 share one row. The first one settles whether it exists, and the row
      // then stands for strip 83, not for the strip found.
      if (master_row) continue;
      master_row = true;
      if (Sel_GetMasterStrip() != 83) continue;
      strip = 83;
    }
    PanRow& r = AddRow();
    r.name = Name(strip);
    r.top_line = r.bottom_line = 1;
    r.badge_kind = (kind == 2 || kind == 7) ? 7 : 6;
    // A destination is its own object, so one number fills all three fields.
    r.source_strip = r.route_strip = r.object = static_cast<std::uint8_t>(strip);
  }
}

// Gives each input strip one row when it has a bus object of its own, otherwise one row for each
// follower strip that has a bus with it. An input with neither gets no row.
void BuildSourceRows() {
  const int page = Page();
  for (int s = 0; s < 84 && s_.row_count < kPanRows; ++s) {
    if (Kind(s) != stripkind::kInput) continue;
    const int first = s_.row_count;
    const auto add = [&](int route, int object) {
      // The outer loop tests for room once per input, but one input can add many rows, so the
      // limit is tested again here.
      if (s_.row_count >= kPanRows) return;
      PanRow& r = AddRow();
      r.badge_kind = 1;
      r.source_strip = static_cast<std::uint8_t>(s);
      r.route_strip = static_cast<std::uint8_t>(route);
      r.object = static_cast<std::uint8_t>(object);
    };
    const int own = Topology_FindObject(page, s, 255);
    if (own != 255) {
      add(s, own);
    } else {
      for (int k = 0; k < 84; ++k) {
        if (Kind(k) != stripkind::kInputFollower) continue;
        const int bus = Topology_FindObject(page, s, k);
        if (bus != 255) add(k, bus);
      }
    }
    // Without this test an input that added nothing would change the frame of the row before it,
    // or index below 0.
    if (s_.row_count == first) continue;
    PanRow& head = s_.rows[static_cast<std::size_t>(first)];
    // Only the first row of an input carries the name and top line and only the last the bottom
    // line, so that its rows look like one block.
    head.name = Name(s);
    head.top_line = 1;
    s_.rows[static_cast<std::size_t>(s_.row_count - 1)].bottom_line = 1;
  }
  // Fills up with free rows to the count that PanScreen_IsAvailable uses for its buses, limited by
  // the row array.
  const int capacity = std::min(SysCfg_Get(18), kPanRows);
  while (s_.row_count < capacity) {
    PanRow& r = AddRow();
    r.name = "Free";
    r.top_line = r.bottom_line = 1;
    r.badge_kind = 1;
  }
}

// The bus and destination of a row's bus route.
int RowBus(const PanRow& r) { return s_.face == 0 ? s_.focus_object : r.object; }
// Face 0 has a fixed bus and takes the destination from the row, face 1 the reverse. Code that
// goes through these two helpers needs no face test for bus routes.
int RowDestination(const PanRow& r) { return s_.face == 0 ? r.object : s_.focus_object; }

// If either end is missing the answer is 255 and the page is not read.
int BusRoute(int b, int d, int code) {
  if (b == 255 || d == 255) return 255;
  return Page_Get(Page(), PageSection::Buses, b, PageField::Route, d, code);
}

// Follows the patch from bus to processing object to input channel and returns that channel's
// short name.
std::string SourceName(const PanRow& r) {
  const int bus = RowBus(r);
  if (bus == 255) return "No";
  const int page = Page();
  const int p = Page_Get(page, PageSection::Buses, bus, PageField::Patch);
  int ch = Page_Get(page, PageSection::ProcObjects, p, PageField::Patch);
  // Channels 80 to 143 refer to entries 0 to 63, so 100 reads entry 20. Only the four device
  // numbers tested lead on to another channel; otherwise the name of the channel itself is used.
  if (ch >= 80 && ch <= 143) {
    const int remote = PageObj_Get(page, 6, ch - 80, 8);
    const int device = PageObj_Get(page, 6, ch - 80, 9);
    if (remote < 64 && (device == 56 || device == 57 || device == 60 || device == 61))
      ch = Topology_ProcChannel(device, remote).channel;
  }
  return Page_GetText(page, PageSection::IoChannels, ch, PageField::ShortName).substr(0, 15);
}

std::string KindWord(int strip) {
  switch (Kind(strip)) {
    case 2:
    case 7: return "MASTER ";
    case 3:
    case 6: return "AUX ";
    case 4: return "GROUP ";
    default: return "";
  }
}

struct Context {
  int input, aux_group, master, monitor;
};
// Puts the row's own strip in place of the selected one on the side that the rows list, so a row's
// button acts on that row and not on the selection.
Context RowContext(const PanRow& r) {
  if (s_.face == 0) return {Sel_GetInputStrip(), r.source_strip, Sel_GetMasterStrip(), Sel_GetMonitorStrip()};
  return {r.source_strip, Sel_GetAuxGroupStrip(), Sel_GetMasterStrip(), Sel_GetMonitorStrip()};
}
Context SelectionContext() {
  return {Sel_GetInputStrip(), Sel_GetAuxGroupStrip(), Sel_GetMasterStrip(), Sel_GetMonitorStrip()};
}
int Crosspoint(AccessMode mode, int kind, int a, int b, const Context& c, int value = 0) {
  return Route_SetCrosspoint(mode, Page(), kind, a, b, c.input, c.aux_group, c.master, c.monitor, value);
}

// Runs on each pass because the selection can change without the page being entered again. A strip
// kind that does not fit the face leaves the focus as it was.
void UpdateFocus() {
  const int cur = Sel_GetStrip();
  const int kc = Kind(cur);
  if (s_.face == 0) {
    if (kc == 0) {
      s_.focus_object = static_cast<std::uint8_t>(Topology_StripObject(Page(), Sel_GetInputStrip()));
      s_.focus_strip = static_cast<std::uint8_t>(cur);
    } else if (kc == 1) {
      // A follower strip has no object of its own here: its bus is looked up together with the
      // selected input.
      s_.focus_object = static_cast<std::uint8_t>(Topology_FindObject(Page(), Sel_GetInputStrip(), cur));
      s_.focus_strip = static_cast<std::uint8_t>(cur);
    }
  } else {
    int f = -1;
    if (kc == 2 || kc == 3 || kc == 4) f = cur;
    if (kc == 6) f = Sel_GetAuxGroupStrip();
    if (kc == 7) f = Sel_GetMasterStrip();
    if (f >= 0) s_.focus_object = s_.focus_strip = static_cast<std::uint8_t>(f);
  }
}

void UpdateRowStates() {
  for (int n = 0; n < s_.row_count; ++n) {
    PanRow& r = s_.rows[static_cast<std::size_t>(n)];
    const std::uint8_t selected = n == s_.selected_row ? 1 : 0;
    if (selected != r.selected) {
      r.selected = selected;
      // Selection changes the ground of the whole row, while a new name or pan below needs only
      // the cheaper DrawPanPart.
      r.row_dirty = 1;
    }
    const std::string name = SourceName(r);
    if (name != r.source_name) {
      r.source_name = name;
      r.pan_dirty = 1;
    }
    const int pan = BusRoute(RowBus(r), RowDestination(r), route::kPan);
    if (pan != r.bus_pan) {
      r.bus_pan = static_cast<std::uint8_t>(pan);
      r.pan_dirty = 1;
    }
  }
}

// The strip route's pan of a row, 47 when there is none.
int StripPan(const PanRow& r) {
  // Reads the strip's route, not the bus route: the bar shows the strip's pan, and the position of
  // the source name inside it shows the bus pan.
  const int s = s_.face == 0 ? Sel_GetInputStrip() : r.source_strip;
  const int d = s_.face == 0 ? r.source_strip : s_.focus_object;
  if (s == 255 || d == 255) return 47;
  return Page_Get(Page(), PageSection::Strips, s, PageField::Route, d, route::kPan);
}

void DrawPanPart(PanRow& r) {
  const int x = XOf(r), y = r.y;
  const int c = r.selected != 0 ? (r.on == 1 ? 60 : 44) : (r.on == 1 ? 226 : 2);
  const int ground = r.selected != 0 ? 25 : 22;
  // Clears only the name and bar areas, leaving the badge and the three buttons between them
  // untouched.
  Draw_FillRectLines(x + 1, y + 1, x + 41, y + 15, ground);
  Draw_FillRectLines(x + 94, y + 1, x + 192, y + 15, ground);
  const PanBar bar = PanScreen_Bar(x, StripPan(r));
  // Starts one pixel lower in a row with a top line, so as not to paint over it.
  if (bar.line >= 0) Draw_Line(bar.line, r.top_line != 0 ? y + 1 : y, bar.line, y + 15, c);
  Draw_Text(x + 10, y + 1, kAlignLeft, 2, c, kTransparent, r.name);
  if (r.bus_pan == 255) {
    Draw_Text(x + 156, y, kAlignLeft, 3, c, kTransparent, r.source_name);
  } else {
    // Maps pan 0 to 95 onto the bar less 21 pixels at each end, which keeps the name's centre
    // inside. On a full bar, x + 95 to x + 188, pan 47 gives 47 * 51 / 95 = 25, so x + 141.
    Draw_Text(r.bus_pan * (bar.right - bar.left - 42) / 95 + bar.left + 21, y - 1, kAlignCentreX, 3, c, kTransparent,
              r.source_name);
  }
  r.pan_dirty = 0;
}

void DrawRow(int n) {
  PanRow& r = s_.rows[static_cast<std::size_t>(n)];
  const int x = XOf(r), y = r.y;
  Draw_FillRectLines(x, y, x + 192, y + 15, r.selected != 0 ? 25 : 22);
  for (int lx : {x, x + 192, x + 90}) Draw_Line(lx, y, lx, y + 15, 2);
  if (r.top_line != 0) Draw_Line(x, y, x + 192, y, 2);
  if (r.bottom_line != 0) Draw_Line(x, y + 15, x + 192, y + 15, 2);
  Strip_DrawBadge(x + 40, y, 7, r.badge_kind, 0);
  DrawPanPart(r);
  r.row_dirty = 0;
  // The fill above covered the buttons. Their ids lie in three blocks of kPanRows: on, prefader
  // and independent.
  for (int id : {n, n + kPanRows, n + 2 * kPanRows}) Button_Invalidate(id);
}

int ButtonStyle(int state) { return state == 255 ? kButtonInactive : (state == 1 ? 1 : 0); }

void RunRouteButtons() {
  for (int n = 0; n < s_.row_count; ++n) {
    PanRow& r = s_.rows[static_cast<std::size_t>(n)];
    const int x = XOf(r), y = r.y;
    const Context ctx = RowContext(r);
    const int b = RowBus(r), d = RowDestination(r);
    const int on = Crosspoint(AccessMode::Get, kOn, r.route_strip, s_.focus_strip, ctx);
    if (on != r.on) {
      // Cached here rather than in UpdateRowStates; the text colour depends on it, so the pan part
      // is redrawn at the end of this loop step.
      r.on = static_cast<std::uint8_t>(on);
      r.pan_dirty = 1;
      Button_Invalidate(n);
    }
    const int ag_kind = Kind(ctx.aux_group);
    int pre = 255, ind = 255;
    // Master destinations (kinds 2 and 7) have neither setting, groups (kind 4) only the
    // independent pan. The value 255 makes the button inactive and blocks the write below.
    if (ag_kind != 2 && ag_kind != 7) {
      ind = BusRoute(b, d, route::kIndependentPan);
      pre = ag_kind == 4 ? 255 : BusRoute(b, d, route::kPreFader);
    }
    if (pre != r.prefader) Button_Invalidate(n + kPanRows);
    if (ind != r.independent) Button_Invalidate(n + 2 * kPanRows);
    r.prefader = static_cast<std::uint8_t>(pre);
    r.independent = static_cast<std::uint8_t>(ind);
    // A click writes the opposite of the value just read; the button shows it on the next pass,
    // when the model is read again.
    if (Button_Run(n, x + 50, y + 2, 10, 10, ButtonStyle(on), "", 0, 0, 0) != 0 && on != 255)
      Crosspoint(AccessMode::Set, kOn, r.route_strip, s_.focus_strip, ctx, on == 1 ? 0 : 1);
    if (Button_Run(n + kPanRows, x + 62, y + 2, 10, 10, ButtonStyle(pre), "", 0, 0, 0) != 0 && pre != 255)
      Page_Set(Page(), PageSection::Buses, b, PageField::Route, d, route::kPreFader, pre == 1 ? 0 : 1);
    if (Button_Run(n + 2 * kPanRows, x + 74, y + 2, 10, 10, ButtonStyle(ind), "", 0, 0, 0) != 0 && ind != 255)
      Page_Set(Page(), PageSection::Buses, b, PageField::Route, d, route::kIndependentPan, ind == 1 ? 0 : 1);
    if (r.pan_dirty != 0 && r.row_dirty == 0) DrawPanPart(r);
  }
  // The fader LEDs show the chosen route mode for the strips opposite the focus. These are strips
  // and not rows, so the plain selection serves as context.
  const Context sel = SelectionContext();
  for (int s = 0; s < 80; ++s) {
    const bool shown = s_.face == 0 ? Query(s, stripq::kActsOnMix) != 0 && Query(s, stripq::kActsOnMix) != 255
                                    : Query(s, stripq::kInputType) != 0 && Query(s, stripq::kInputType) != 255;
    if (!shown) continue;
    const int v = Crosspoint(AccessMode::Get, kRouteKinds[s_.route_mode], s, s_.focus_strip, sel);
    Desk_SetFaderLed(s, v == 1 ? 1 : 0);
  }
}

constexpr const char* kHeads[3] = {"&ON", "&PREFADER", "&INDEPENDENT"};
constexpr int kHeadY[3] = {119, 104, 89};
// The middles of the 10 pixel wide row buttons, which start at 50, 62 and 74, so each lead line
// ends above its button.
constexpr int kHeadButtonX[3] = {55, 67, 79};

void RunColumnHeads() {
  const int columns = s_.row_count / kRowsPerColumn;
  if (InputEvent_GetCode() == 146) {
    const int mx = Mouse_GetX(), my = Mouse_GetY();
    for (int k = 0; k <= columns; ++k) {
      const int x = k * 195 + s_.x_offset;
      for (int m = 0; m < 3; ++m) {
        // The width is measured from the second character, which leaves out the leading ampersand.
        const int w = Draw_TextWidth(130, kHeads[m] + 1);
        if (mx > x && mx < x + w && my > kHeadY[m] && my < kHeadY[m] + 10) s_.route_mode = m;
      }
    }
  }
  // PanScreen_Enter sets the drawn mode to 3, which no route mode equals, and so forces the heads
  // to be drawn once.
  if (s_.route_mode == s_.drawn_route_mode) return;
  for (int k = 0; k <= columns; ++k) {
    const int x = k * 195 + s_.x_offset;
    const skin::Region& s = skin::kPanHeadGroundShort;
    const skin::Region& l = skin::kPanHeadGroundLong;
    Draw_Blit(s.x1, s.y1, s.x2, s.y2, x, 119, kImageSkin);
    Draw_Blit(l.x1, l.y1, l.x2, l.y2, x, 104, kImageSkin);
    Draw_Blit(l.x1, l.y1, l.x2, l.y2, x, 89, kImageSkin);
    for (int m = 0; m < 3; ++m) {
      const int colour = m == s_.route_mode ? 60 : 226;
      const int y = kHeadY[m];
      Draw_Text(x, y, kAlignLeft, 130, colour, kTransparent, kHeads[m]);
      const int end = x + Draw_TextWidth(130, kHeads[m] + 1) + 2;
      const int cx = x + kHeadButtonX[m];
      Draw_Line(end, y + 5, cx, y + 5, colour);
      Draw_Line(cx, y + 5, cx, 132, colour);
    }
  }
  s_.drawn_route_mode = static_cast<std::uint8_t>(s_.route_mode);
}

void DrawHeader() {
  const skin::Region& band = skin::kPanHeaderBand;
  // The texts vary in length, so the band is restored first to remove the old ones.
  Draw_Blit(band.x1, band.y1, band.x2, band.y2, 10, 60, kImageSkin);
  std::string source, kind, destination;
  if (s_.selected_row < s_.row_count) {
    const PanRow& r = s_.rows[s_.selected_row];
    source = r.source_name;
    const int d = RowDestination(r);
    if (d != 255) {
      kind = KindWord(d);
      destination = Name(d);
    }
  }
  int x = 160;
  const std::pair<const std::string, int> pieces[] = {
      {"FROM INPUT", 226}, {source, 60}, {"TO", 226}, {kind, 226}, {destination, 60}};
  for (const auto& [text, colour] : pieces) {
    Draw_Text(x, 60, kAlignLeft, 4, colour, kTransparent, text);
    x += Draw_TextWidth(4, text) + 10;
  }
}

// The row of strip t, -1 when none.
int RowOf(int t) {
  int target = t;
  // Face 1 rows hold bus objects, so a strip must be turned into one first: a follower through the
  // selected input, another strip directly.
  if (s_.face == 1)
    target = Query(t, stripq::kFollower) != 0 ? Topology_FindObject(Page(), Sel_GetInputStrip(), t)
                                              : Topology_StripObject(Page(), t);
  if (target == 255) return -1;
  for (int n = 0; n < s_.row_count; ++n) {
    const int object = s_.rows[static_cast<std::size_t>(n)].object;
    if (object == target || (s_.face == 0 && Kind(target) == 7 && object == 83)) return n;
  }
  return -1;
}

// Moves the selected row only if the new strip is on the side that the rows list. A strip on the
// focus side is left to UpdateFocus.
void FollowSelection() {
  const int cur = Sel_GetStrip();
  const bool destination = Query(cur, stripq::kActsOnMix) != 0;
  int row = -1;
  if (s_.face == 0 && destination) row = RowOf(Query(cur, stripq::kControlled));
  if (s_.face == 1 && !destination) row = RowOf(cur);
  if (row >= 0) s_.selected_row = static_cast<std::uint8_t>(row);
}

void ToggleRoute(int a, int b, int kind) {
  const Context ctx = SelectionContext();
  const int v = Crosspoint(AccessMode::Get, kind, a, b, ctx);
  // Values other than 0 and 1, such as 255 for no route, are left alone.
  if (v == 0 || v == 1) Crosspoint(AccessMode::Set, kind, a, b, ctx, 1 - v);
  if (kind != kIndependent) return;
  const int i = Sel_GetInputStrip();
  if (a != i && b != i) return;
  // The independent setting is carried over to the other strips that have a bus of this input. e
  // is the far end of the route, whichever way round the caller passed the pair.
  const int e = a == i ? b : a;
  for (int bus = 0; bus < 105; ++bus) {
    if (Page_Get(Page(), PageSection::Buses, bus, PageField::Owner) != i) continue;
    const int partner = Page_Get(Page(), PageSection::Buses, bus, PageField::SubIndex);
    if (partner == 255) continue;
    const int w = Crosspoint(AccessMode::Get, kIndependent, partner, e, ctx);
    // Each partner is inverted from its own value, so partners that differed before still differ
    // afterwards.
    if (w == 0 || w == 1) Crosspoint(AccessMode::Set, kIndependent, partner, e, ctx, 1 - w);
  }
}

// A key on the side of the rows selects a row; one on the focus side rebuilds the page around that
// strip. Other combinations do nothing.
void StripKey(int s) {
  const int ks = Kind(s), kc = Kind(Sel_GetStrip());
  const bool src_k = kc == 0 || kc == 1;
  const bool dst_k = kc == 2 || kc == 3 || kc == 6 || kc == 7;
  const bool s_src = ks == 0 || ks == 1;
  const bool s_dst = ks >= 2 && ks <= 5;
  const bool row_side = s_.face == 0 ? (src_k && s_dst) : (dst_k && s_src);
  const bool focus_side = s_.face == 0 ? (dst_k && s_src) : (src_k && s_dst);
  if (row_side) {
    // Pressing the strip of the row already selected toggles its independent pan. This must
    // precede Sel_SetStrip, since the current strip is the other end of the route.
    if (s_.selected_row < s_.row_count && s_.rows[s_.selected_row].source_strip == s)
      ToggleRoute(s, Sel_GetStrip(), kIndependent);
    Sel_SetStrip(s, 0);
    const int row = RowOf(Query(s, stripq::kControlled));
    if (row >= 0) s_.selected_row = static_cast<std::uint8_t>(row);
    Desk_MarkFaderStripsDirty();
  } else if (focus_side) {
    Sel_SetStrip(s, 0);
    Desk_MarkFaderStripsDirty();
    // The face and the rows depend on the current strip, so both are built anew.
    PanScreen_Enter();
  }
}

void RunEvent() {
  const int code = InputEvent_GetCode();
  const int v1 = InputEvent_GetValue1(), v2 = InputEvent_GetValue2();
  int delta = 0;
  switch (code) {
    case 128: delta = 1; break;
    case 129: delta = -1; break;
    case 227: delta = v2; break;
    case 105:
    case 109: {
      const int next = s_.selected_row + (code == 105 ? -1 : 1);
      // Stops at the first and last row instead of wrapping round.
      if (next >= 0 && next < s_.row_count) {
        s_.selected_row = static_cast<std::uint8_t>(next);
        const int strip = s_.rows[static_cast<std::size_t>(next)].source_strip;
        if (strip != 255) Sel_SetStrip(strip, 0);
        s_.header_dirty = 1;
      }
      break;
    }
    case 121:
    case 122:
      Strip_SelectChannel(0, code);
      FollowSelection();
      s_.header_dirty = 1;
      break;
    case 192:
      Strip_SelectChannel(Clamp83(v1), 0);
      FollowSelection();
      s_.header_dirty = 1;
      break;
    case 193: ToggleRoute(Sel_GetStrip(), Clamp83(v1), kRouteKinds[s_.route_mode]); break;
    case 194: {
      const int a = Clamp83(v1), b = Clamp83(v2);
      // Leaves out the first strip and includes the second, in either direction: 5 and 8 give 6 to
      // 8, 8 and 5 give 5 to 7, and equal values give an empty range.
      const int from = a < b ? a + 1 : b, to = a < b ? b : a - 1;
      for (int s = from; s <= to; ++s) ToggleRoute(Sel_GetStrip(), s, kRouteKinds[s_.route_mode]);
      break;
    }
    case 195: StripKey(Clamp83(v1)); break;
    case 125: s_.route_mode = s_.route_mode >= 2 ? 0 : s_.route_mode + 1; break;
    case 15: s_.route_mode = 0; break;
    case 16: s_.route_mode = 1; break;
    case 9: s_.route_mode = 2; break;
    default: break;
  }
  // Applied after the switch to the selected row's bus pan, and only when the row has both a bus
  // and a destination.
  if (delta != 0 && s_.selected_row < s_.row_count) {
    const PanRow& r = s_.rows[s_.selected_row];
    const int b = RowBus(r), d = RowDestination(r);
    if (b != 255 && d != 255) Page_Add(Page(), PageSection::Buses, b, PageField::Route, d, route::kPan, delta);
  }
}

}  // namespace

// Shortens the bar on the side away from the pan and returns the moved edge as the line to draw,
// or -1 in the middle. With v 24 the right edge is 188 - 93 * 23 / 47 = 143 from x.
PanBar PanScreen_Bar(int x, int v) {
  if (v == 255) {
    v = 47;
  } else {
    int doubled = 2 * v;
    Pan_ClampPosition(&doubled, nullptr);
    v = doubled / 2;
    // 47 and 48 both count as the middle, so neither shortens the bar.
    if (v == 48) v = 47;
  }
  PanBar bar{x + 95, x + 188, -1};
  const int span = bar.right - bar.left;
  if (v < 47) {
    // At least 42 pixels remain, the width that DrawPanPart sets aside for the source name.
    bar.right = std::max(bar.right - span * (47 - v) / 47, bar.left + 42);
    bar.line = bar.right;
  } else if (v > 47) {
    bar.left = std::min(bar.left + (v - 47) * span / 47, bar.right - 42);
    bar.line = bar.left;
  }
  return bar;
}

// Needs a current strip that is neither matrix nor VCA, at least one master or aux destination and
// at least one bus with an owner.
std::uint8_t PanScreen_IsAvailable() {
  const int kc = Kind(Sel_GetStrip());
  if (kc == stripkind::kMatrix || kc == stripkind::kVca) return 0;
  bool destination = false;
  for (int s = 0; s < 80 && !destination; ++s) {
    const int k = Kind(s);
    destination = k == 2 || k == 3 || k == 7;
  }
  if (!destination) return 0;
  const int buses = std::min(SysCfg_Get(18), kPanRows);
  for (int b = 0; b < buses; ++b)
    if (Page_Get(Page(), PageSection::Buses, b, PageField::Owner) != 255) return 1;
  return 0;
}

void PanScreen_Enter() {
  // Drops the focus of the last visit, so that nothing refers to it before UpdateFocus finds the
  // new one.
  s_.focus_object = 255;
  Desk_SetCustomLeds(1);
  for (int i = 0; i < 80; ++i) Desk_SetFaderLed(i, 0);
  Button_InvalidateAll();
  s_.face = Query(Sel_GetStrip(), stripq::kActsOnMix) == 0 ? 0 : 1;
  s_.row_count = 0;
  if (s_.face == 0) {
    BuildDestinationRows();
  } else {
    BuildSourceRows();
  }
  SetXOffset();
  if (s_.selected_row >= s_.row_count) s_.selected_row = 0;
  Desk_SetLed(13, 1);
  Screen_DrawFrame("PAN");
  Strip_SetLayout(1, 580, 0, 80, 800);
  for (int s = 0; s < 80; ++s) {
    const int kind = Kind(s);
    if (kind == stripkind::kNone) continue;
    int flag = 0;
    if (kind == stripkind::kMatrix || kind == stripkind::kSpeed || kind == stripkind::kVca) {
      flag = 1;
    } else {
      const bool destination = Query(s, stripq::kActsOnMix) != 0;
      // Flags the strips on the side that the rows list; those on the focus side stay unflagged.
      flag = (s_.face == 0) == destination ? 1 : 0;
    }
    Strip_SetNoSelect(s, flag);
  }
  s_.header_dirty = 1;
  s_.drawn_route_mode = 3;
}

// Rows are drawn before their buttons because the row fill would cover them. The event comes last,
// so its changes show on the next pass.
void PanScreen_Run() {
  UpdateFocus();
  UpdateRowStates();
  for (int n = 0; n < s_.row_count; ++n) {
    PanRow& r = s_.rows[static_cast<std::size_t>(n)];
    if (r.row_dirty != 0) {
      // DrawRow includes the pan part and clears both flags, so a row is not drawn twice here.
      DrawRow(n);
    } else if (r.pan_dirty != 0) {
      DrawPanPart(r);
    }
  }
  RunRouteButtons();
  RunColumnHeads();
  if (s_.header_dirty != 0) {
    DrawHeader();
    s_.header_dirty = 0;
  }
  Strip_DrawAll();
  RunEvent();
}

// Takes back the custom LED mode and LED 13 set on entering; the page state is kept.
int PanScreen_Leave() {
  Desk_SetCustomLeds(0);
  Desk_SetLed(13, 0);
  return 1;
}

void PanScreen_Register() { Screen_Register(kScreenPan, {PanScreen_Enter, PanScreen_Run, PanScreen_Leave}); }

const PanScreenState& PanScreen_State() { return s_; }

void PanScreen_ResetForTests() { s_ = PanScreenState{}; }
