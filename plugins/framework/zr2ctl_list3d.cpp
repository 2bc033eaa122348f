// The panel stack ("3DList"): panels of rows fanned out over a background, the front one
// whole, the ones behind showing where the front ones leave room, composed into a picture
// of the control after every change.
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_lists.h"
#include "plugins/framework/zr2ctl_lists_common.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using plat::gfx::Rect;
using List = ZR2CTL_3DListRecord;

namespace {

// The registry that turns a window id into its record for the window procedure, the popup menu and
// ZR2CTL_3DListGet. Create adds to it and kDestroy removes, so an id whose control is gone yields
// null.
zr2ctl::LiveRecords<List>& Lists() {
  static zr2ctl::LiveRecords<List> lists;
  return lists;
}

// ---- Bounded rectangle drag ----

// The dash-dot pen inverts what lies under its dashes: its black, XORed, would leave no
// mark. Drawn again, the outline is gone.
void DrawOutline(const ZR2CTL_RectDrag& d) {
  plat::gfx::Canvas& dc = ui::WindowCanvas(d.window);
  zr2ctl::SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetDashDotPen());
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.SetRasterOp(plat::gfx::RasterOp::Not);
  dc.Rectangle(Rect{d.left, d.top, d.left + d.width, d.top + d.height});
}

// The drag keeps the distance from the outline's corner to the mouse, so the outline does not jump
// to the pointer on the first move. The capture goes to the control so that moves and the button
// release reach it from outside the window too.
void DragStart(ZR2CTL_RectDrag& d, ZR2CTL_Window w, const Rect& outline, Point mouse, const Rect& bounds) {
  d = ZR2CTL_RectDrag{};
  d.window = w;
  d.active = 1;
  d.left = d.final_left = outline.left;
  d.top = d.final_top = outline.top;
  d.width = outline.Width();
  d.height = outline.Height();
  d.grab_x = mouse.x - outline.left;
  d.grab_y = mouse.y - outline.top;
  d.min_left = bounds.left;
  d.min_top = bounds.top;
  d.max_right = bounds.right;
  d.max_bottom = bounds.bottom;
  ui::SetCapture(w);
  DrawOutline(d);
  d.drawn = 1;
}

// Within the bounds; an outline wider than them stays at their left or top.
int Bounded(int v, int low, int high_end, int size) { return std::max(low, std::min(v, high_end - size)); }

void DragMove(ZR2CTL_RectDrag& d, Point mouse) {
  if (!d.active) return;
  // With bounds from 60 to 500, a width of 260 and a grab 10 pixels in, a mouse at x 400 asks for
  // left 390 and gets 240, where the right edge touches 500.
  const int left = Bounded(mouse.x - d.grab_x, d.min_left, d.max_right, d.width);
  const int top = Bounded(mouse.y - d.grab_y, d.min_top, d.max_bottom, d.height);
  if (d.drawn && left == d.left && top == d.top) return;
  // The old outline is inverted away while left and top still hold its place; with the new
  // position stored first, the old one would stay on the screen.
  if (d.drawn) DrawOutline(d);
  d.left = left;
  d.top = top;
  DrawOutline(d);
  d.drawn = 1;
}

void DragEnd(ZR2CTL_RectDrag& d) {
  if (!d.active) return;
  if (d.drawn) DrawOutline(d);
  d.drawn = 0;
  // Cleared before the capture is released, so a DragEnd entered again from there returns at its
  // first line.
  d.active = 0;
  d.final_left = d.left;
  d.final_top = d.top;
  if (ui::GetCapture() == d.window) ui::ReleaseCapture();
}

// ---- Layout ----

int Front(const List& r) { return r.panel_count - 1; }

// Spreads the panels evenly from the label column to the right edge, the highest number at the
// back and panel 1 in front. With width 500, panel width 260, label width 60 and 4 panels, the
// spread is 180 and the step 60: offsets 0, 60, 120, 180 for panels 4, 3, 2, 1. A single panel
// gets offset 0, and its branch avoids dividing by zero.
void DefaultPositions(List& r) {
  const int spread = r.width - r.panel_width - r.label_width;
  const int step = r.panel_count > 1 ? spread / (r.panel_count - 1) : spread;
  for (int i = 0; i < r.panel_count; ++i) r.panels[i] = ZR2CTL_3DPanel{i * step, r.panel_count - i};
}

// The vertical place follows from the layer alone, the horizontal one from the panel's own offset.
// A panel brought forward therefore moves down but keeps its x.
Rect LayerRect(const List& r, int layer) {
  const int left = r.label_width + r.panels[layer].x_offset, top = layer * r.panel_offset;
  return Rect{left, top, left + r.panel_width, top + r.header_height + r.visible_rows * r.row_height};
}

struct Hit {
  int layer = -1;  // none
  int row = -1;    // 0 the header; -1 a slot past the last row
};

// Walks from front to back, so where panels overlap the one that is seen takes the hit.
Hit HitTest(const List& r, Point p) {
  for (int n = Front(r); n >= 0; --n) {
    const Rect layer = LayerRect(r, n);
    if (!layer.Contains(p)) continue;
    if (p.y < layer.top + r.header_height) return Hit{n, 0};
    // With first_row 5, a 20 pixel header and 16 pixel rows, a point 55 pixels below the panel's
    // top gives 5 + 35 / 16 = 7.
    const int row = r.first_row + (p.y - layer.top - r.header_height) / r.row_height;
    return Hit{n, row <= r.row_count ? row : -1};
  }
  return Hit{};
}

// The layers in front of it move one position back; their order stays.
void BringToFront(List& r, int layer) {
  // Offsets travel with their numbers: numbers 4, 3, 2, 1 from back to front become 4, 2, 1, 3
  // when layer 1 is brought forward.
  const ZR2CTL_3DPanel moved = r.panels[layer];
  for (int n = layer; n < Front(r); ++n) r.panels[n] = r.panels[n + 1];
  r.panels[Front(r)] = moved;
}

// ---- Owner ----

int Call(List& r, unsigned code, int row) {
  ZR2CTL_ListItemInfo& i = r.info;
  i.id = r.id & 0xFFFF;
  i.window = r.self;
  i.row = row;
  i.panel = r.panels[Front(r)].number;
  i.layer = Front(r) + 1;
  i.current_row = r.current_row;
  return r.callback(r.user, code, &i);
}

// Asks the owner to paint one cell. Row 0 is a header; panel 0 with layer 0 is the label column.
void DrawCell(List& r, plat::gfx::Canvas& dc, int row, int panel, int layer, const Rect& cell) {
  ZR2CTL_ListItemInfo& i = r.info;
  i.id = r.id & 0xFFFF;
  i.window = r.self;
  i.row = row;
  i.panel = panel;
  i.left = cell.left;
  i.top = cell.top;
  i.right = cell.right;
  i.bottom = cell.bottom;
  i.dc = &dc;
  i.layer = layer;
  i.current_row = r.current_row;
  r.callback(r.user, ZR2CTL_3D_DRAW, &i);
}

// ---- Picture ----

void Compose(List& r) {
  plat::gfx::Canvas dc(*r.view);
  dc.Copy(Point{0, 0}, *r.background, r.background->bounds());
  // Only rows that exist are drawn: 10 visible rows from row 20 of 25 give 6, and an empty list
  // gives 0.
  const int rows = std::max(0, std::min(r.visible_rows, r.row_count - r.first_row + 1));
  if (r.label_width > 0)
    for (int k = 0; k < rows; ++k) {
      // The labels line up with the rows of the back panel, the one layer with no vertical offset.
      const int top = r.header_height + k * r.row_height;
      DrawCell(r, dc, r.first_row + k, 0, 0, Rect{0, top, r.label_width, top + r.row_height});
    }
  // Painted front to back: each finished panel is cut out of the clip, so those behind it reach
  // only what it leaves free. Turning the loop round would hide the front panels' cells.
  for (int n = Front(r); n >= 0; --n) {
    const Rect layer = LayerRect(r, n);
    const int number = r.panels[n].number;
    DrawCell(r, dc, 0, number, n + 1, Rect{layer.left, layer.top, layer.right, layer.top + r.header_height});
    for (int k = 0; k < rows; ++k) {
      const int top = layer.top + r.header_height + k * r.row_height;
      DrawCell(r, dc, r.first_row + k, number, n + 1, Rect{layer.left, top, layer.right, top + r.row_height});
    }
    dc.ExcludeClipRect(layer);
  }
  // The owner's finishing touches for ZR2CTL_3D_PAINTED may go over the whole picture, so the
  // cut-outs are lifted first.
  dc.ResetClip();
  r.info.dc = &dc;
  Call(r, ZR2CTL_3D_PAINTED, r.current_row);
  // The canvas is a local of this function; later click and key calls must not hand the owner a
  // pointer to it.
  r.info.dc = nullptr;
}

// Every change of row, order or position ends here. kPaint merely copies the view, so invalidating
// without composing would show the old picture.
void Changed(List& r) {
  Compose(r);
  ui::Invalidate(r.self, nullptr, false);
}

// The background: the part of the given picture, or what the screen shows under the
// control now (it is not shown yet).
void TakeBackground(List& r) {
  plat::gfx::Canvas dc(*r.background);
  if (r.background_picture) {
    dc.Copy(Point{0, 0}, *r.background_picture,
            Rect{r.source_x, r.source_y, r.source_x + r.width, r.source_y + r.height});
    return;
  }
  const Rect at = ui::GetWindowRect(r.self);
  const plat::gfx::Image& screen = ui::ComposeScreen();
  const Rect shown = at.Intersect(screen.bounds());
  // Only the part on the screen is copied, shifted to its place: a control starting at x -30 gets
  // the screen's first column at x 30.
  if (!shown.Empty()) dc.Copy(Point{shown.left - at.left, shown.top - at.top}, screen, shown);
}

// ---- Rows ----

void MoveTo(List& r, int row) {
  if (r.row_count < 1) return;
  row = std::clamp(row, 1, r.row_count);
  const int visible = std::max(1, r.visible_rows);
  int first = r.first_row;
  if (row < first) first = row;
  else if (row > first + visible - 1) first = row - visible + 1;
  if (row == r.current_row && first == r.first_row) return;
  r.current_row = row;
  r.first_row = first;
  Changed(r);
}

void MoveBy(List& r, int n) { MoveTo(r, r.current_row + n); }

void ClickCurrent(List& r) {
  // The current row is 0 after a click beside the panels, and then there is nothing to click.
  if (r.current_row < 1) return;
  if (Call(r, ZR2CTL_3D_CLICK, r.current_row) == 1) Changed(r);
}

// A back panel comes forward; a row other than the current one becomes current.
Hit Select(List& r, Point p) {
  // The hit keeps the layer from before the reordering. Setting the row and repainting are left to
  // the callers.
  const Hit h = HitTest(r, p);
  if (h.layer < 0) {
    r.current_row = 0;
    return h;
  }
  if (h.layer != Front(r)) BringToFront(r, h.layer);
  return h;
}

void LeftClick(List& r, Point p) {
  // Panel numbers are distinct, so comparing the front number before and after tells whether
  // Select changed the order.
  const int front_before = r.panels[Front(r)].number;
  const Hit h = Select(r, p);
  const bool moved = r.panels[Front(r)].number != front_before;
  if (h.layer < 0) {
    Changed(r);
  } else if (h.row == 0) {
    if (moved) Changed(r);
    // The outline goes over what the window shows, so that shows first.
    ui::UpdateWindow(r.self);
    // The panel is looked up as the front one, because h.layer may name the place it has just
    // left.
    const int top = Front(r) * r.panel_offset;
    const int left = r.label_width + r.panels[Front(r)].x_offset;
    DragStart(r.drag, r.self, Rect{left, top, left + r.panel_width, r.height}, p,
              Rect{r.label_width, 0, r.width, r.height});
  } else if (h.row > 0 && h.row == r.current_row) {
    if (moved) Changed(r);
    ClickCurrent(r);
  } else {
    // A slot past the last row keeps the current row, yet the panel may have come forward, so the
    // picture is composed either way.
    if (h.row > 0) r.current_row = h.row;
    Changed(r);
  }
}

void HeaderDropped(List& r) {
  // The outline goes first, while the window still shows the picture it was inverted over. Only
  // the horizontal position is taken over; the layer fixes the vertical one.
  DragEnd(r.drag);
  r.panels[Front(r)].x_offset = r.drag.final_left - r.label_width;
  Changed(r);
}

void Menu(ZR2CTL_Window self, Point at) {
  List* r = Lists().Find(self);
  if (!r || !r->menu) return;
  // A copy, because kDestroy frees the record's menu and the tracking call still uses it.
  const plat::ui::PopupMenu menu = *r->menu;
  const unsigned command = ui::TrackPopupMenu(menu, ui::ClientToScreen(self, at), self);
  // The list may have gone while the menu was open.
  if (command != 0 && Lists().Find(self)) ui::SendMessage(self, ui::msg::kCommand, command, 0);
}

void RightClick(List& r, Point p) {
  const Hit h = Select(r, p);
  if (h.row > 0) r.current_row = h.row;
  Changed(r);
  ui::UpdateWindow(r.self);
  Menu(r.self, p);
}

// The panel numbered one above (+1) or below (-1) the front one comes to the front.
void NextPanel(List& r, int direction) {
  // There is no wrapping: with panel 1 in front, -1 looks for panel 0, finds none and changes
  // nothing.
  const int wanted = r.panels[Front(r)].number + direction;
  for (int n = 0; n < Front(r); ++n)
    if (r.panels[n].number == wanted) {
      BringToFront(r, n);
      Changed(r);
      return;
    }
}

void KeyDown(List& r, int key) {
  // One row stays on view across a page: with 10 visible rows and row 10 current at the bottom,
  // Page Down goes to row 19 and shows 10 to 19.
  const int page = std::max(1, r.visible_rows) - 1;
  switch (key) {
    case ui::key::kBack: DefaultPositions(r); Changed(r); break;
    case ui::key::kHome: MoveTo(r, 1); break;
    case ui::key::kEnd: MoveTo(r, r.row_count); break;
    case ui::key::kPageUp: MoveBy(r, -page); break;
    case ui::key::kPageDown: MoveBy(r, page); break;
    case ui::key::kUp: MoveBy(r, -1); break;
    case ui::key::kDown: MoveBy(r, 1); break;
    case ui::key::kLeft: NextPanel(r, 1); break;
    case ui::key::kRight: NextPanel(r, -1); break;
    case ui::key::kReturn:
    case ui::key::kSpace: ClickCurrent(r); break;
    default: break;
  }
}

void CtrlChar(List& r, int c) {
  // Ctrl+C types 3, Ctrl+X 24 and Ctrl+V 22.
  const unsigned code = c == 3 ? ZR2CTL_3D_COPY : c == 24 ? ZR2CTL_3D_CUT : c == 22 ? ZR2CTL_3D_PASTE : ZR2CTL_3D_OTHER_CTRL;
  Call(r, code, r.current_row);
}

ui::LResult Command(List& r, unsigned id, ui::LParam lp) {
  switch (id) {
    // Passed on by the default branch, these ids would read to the owner as the draw, click, copy
    // and cut codes.
    case 1: case 2: case 3: case 4: return 0;
    case ZR2CTL_3D_CMD_ROW: {
      const float row = ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp));
      // The range is checked as a float before the conversion; a NaN fails the comparisons.
      // Fractions are cut off, so 7.9 means row 7.
      if (row >= 1.0f && row <= static_cast<float>(r.row_count) && static_cast<int>(row) != r.current_row)
        MoveTo(r, static_cast<int>(row));
      return 0;
    }
    case ZR2CTL_3D_CMD_DOWN: MoveBy(r, 1); return 0;
    case ZR2CTL_3D_CMD_UP: MoveBy(r, -1); return 0;
    case ZR2CTL_3D_CMD_DEFAULT_POSITIONS: DefaultPositions(r); Changed(r); return 0;
    case ZR2CTL_LIST_CMD_FIRST_LINE: MoveTo(r, 1); return 0;
    case ZR2CTL_LIST_CMD_LAST_LINE: MoveTo(r, r.row_count); return 0;
    default: return Call(r, id, r.current_row);
  }
}

// Also used on a half-built record: deleting a null pointer does nothing.
void Free(List* r) {
  delete r->view;
  delete r->background;
  delete r->menu;
  delete r;
}

// The record as the owner gave it, checked; -1 when it cannot stand.
ui::LResult Create(ZR2CTL_Window w, const List* given) {
  // Without rows or panels the layout divides by nothing; without a callback nothing draws.
  if (!given || !given->callback || given->row_height <= 0 || given->panel_count < 1 || given->width <= 0 ||
      given->height <= 0)
    return -1;
  List* r = new (std::nothrow) List(*given);
  if (!r) return -1;
  r->self = w;
  r->focus = 0;
  r->info = ZR2CTL_ListItemInfo{};
  r->drag = ZR2CTL_RectDrag{};
  // Cleared before the first allocation, since Free on the failure path would otherwise delete
  // pointers copied from the owner's record.
  r->view = r->background = nullptr;
  r->menu = nullptr;
  // The panels array has no more places than this, so the limit comes before anything loops over
  // the count.
  r->panel_count = std::min(r->panel_count, ZR2CTL_kMaxPanels);
  r->row_count = std::max(0, r->row_count);
  // A stack taller than the control leaves no row on view.
  const std::int64_t room = std::int64_t{r->height} - std::int64_t{r->panel_count - 1} * r->panel_offset - r->header_height;
  // Height 400, 4 panels offset by 20 and a header of 22 leave 400 - 60 - 22 = 318 pixels, or 19
  // rows of 16.
  r->visible_rows = static_cast<int>(std::clamp<std::int64_t>(room / r->row_height, 0, r->height));
  r->first_row = r->current_row = 1;
  DefaultPositions(*r);
  try {
    r->view = new plat::gfx::Image(r->width, r->height);
    r->background = new plat::gfx::Image(r->width, r->height);
    r->menu = new plat::ui::PopupMenu;
  } catch (const std::bad_alloc&) {
    Free(r);
    return -1;
  }
  r->menu->Add("Default Panel Position\t[BACKSPACE]", ZR2CTL_3D_CMD_DEFAULT_POSITIONS);
  r->menu->Add("First line\t[HOME]", ZR2CTL_LIST_CMD_FIRST_LINE);
  r->menu->Add("Last line\t[End]", ZR2CTL_LIST_CMD_LAST_LINE);
  // Listed before the first Compose, which already calls the owner: ZR2CTL_3DListGet works from
  // inside that callback. The background has to be taken earlier still, as Compose starts by
  // copying it.
  Lists().Add(w, r);
  TakeBackground(*r);
  Compose(*r);
  return 0;
}

}  // namespace

const ZR2CTL_3DListRecord* ZR2CTL_3DListGet(ZR2CTL_Window list) { return Lists().Find(list); }

ui::LResult ZR2CTL_3DListProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) return Create(w, reinterpret_cast<const List*>(lp));
  List* r = Lists().Find(w);
  // A window without a record gets the default handling; with one, the messages swallowed while
  // the library is inactive answer 0.
  if (!r || zr2ctl::InactiveMessage(w, m)) return r ? 0 : ui::DefaultWindowProc(w, m, wp, lp);
  if (zr2ctl::PostedToParent(r->parent, m, wp, lp)) return 0;
  switch (m) {
    case ui::msg::kDestroy:
      if (r->drag.active) DragEnd(r->drag);
      // Taken off the registry before it is freed, so no lookup can return a dead record.
      Lists().Remove(w);
      Free(r);
      return 0;
    case ui::msg::kClose: ui::DestroyWindow(w); return 0;
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        ps.canvas->Copy(Point{0, 0}, *r->view, r->view->bounds());
        // The focus mark is drawn over the copy and not into the view, which is why a focus change
        // invalidates without composing.
        if (r->focus) ZR2CTL_DrawCornerMark(*ps.canvas, 0, 0);
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      r->focus = m == ui::msg::kSetFocus ? 1 : 0;
      ui::Invalidate(w, nullptr, false);
      return 0;
    case ui::msg::kLButtonDown:
      ui::SetFocus(w);
      // Moving the focus runs other message handlers, so the record is looked up again before use.
      if ((r = Lists().Find(w)) != nullptr && !r->drag.active) LeftClick(*r, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kRButtonDown:
      ui::SetFocus(w);
      if ((r = Lists().Find(w)) != nullptr && !r->drag.active) RightClick(*r, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kMouseMove: DragMove(r->drag, ui::ParamPoint(lp)); return 0;
    case ui::msg::kLButtonUp:
      if (r->drag.active) HeaderDropped(*r);
      return 0;
    case ui::msg::kCancelMode:
      // The outline is removed but the panel's offset stays, so a cancelled drag moves nothing.
      DragEnd(r->drag);
      return 0;
    case ui::msg::kKeyDown: {
      const int key = static_cast<int>(wp);
      if (r->drag.active) return 0;  // the outline would be drawn over
      KeyDown(*r, key);
      // The key may have run the owner's click callback, hence the second lookup.
      if (const int c = zr2ctl::CtrlCharacter(key); c != 0 && (r = Lists().Find(w)) != nullptr) CtrlChar(*r, c);
      return 0;
    }
    case ui::msg::kChar:
      if (ui::IsKeyDown(ui::key::kControl)) CtrlChar(*r, static_cast<int>(wp & 0xFF));
      return 0;
    case ui::msg::kCommand: return Command(*r, static_cast<unsigned>(wp & 0xFFFF), lp);
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
