// The zoomable object canvas ("Vgrid"): a canvas of its own units shown through a viewport
// at 50 to 200 percent, its objects drawn by the owner; value objects are dragged with the
// mouse, toggles flipped, empty canvas panned.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_control.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_lists.h"
#include "plugins/framework/zr2ctl_lists_common.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using plat::gfx::Rect;
using Grid = ZR2CTL_VgridRecord;
using Object = ZR2CTL_VgridObject;

namespace {

// Percent added or taken by one Ctrl click on inert canvas, so going from 100 to 200 takes ten
// clicks.
constexpr float kZoomStep = 10.0f;

// Holds the records of the live grids by window. A failed Find is how the code below notices that
// a grid was destroyed while a dialog or a focus change was running.
zr2ctl::LiveRecords<Grid>& Grids() {
  static zr2ctl::LiveRecords<Grid> grids;
  return grids;
}

// Indices count from 1, and 0 stands for no object. Callers that can hold a stale index must test
// the result for null.
Object* ObjectAt(Grid& g, int index) { return static_cast<Object*>(ZR2CTL_ArrayGet(&g.objects, index)); }

// Scroll calls are made only for bars the window was created with, so a grid may have one, both or
// neither.
bool HasBar(const Grid& g, unsigned bar) { return (ui::GetWindowStyle(g.self) & bar) != 0; }

// ---- Viewport ----

int Zoomed(int canvas, float zoom) { return std::max(1, static_cast<int>(std::lround(canvas * zoom / 100.0f))); }

// Equal canvas and zoomed sizes mean 100 percent; the origin and the two ratios start from the
// record's own defaults.
void InitViewport(ZR2CTL_Viewport& v, ZR2CTL_Window w, int width, int height) {
  v = ZR2CTL_Viewport{};
  v.window = w;
  v.canvas_width = v.zoomed_width = width;
  v.canvas_height = v.zoomed_height = height;
}

// Lets owners draw in canvas units at any zoom. A canvas 400 wide at 150 percent maps onto 600
// pixels, so x = 100 lands at 150 minus the origin. Each user resets the mapping afterwards.
void MapGrid(const Grid& g, plat::gfx::Canvas& dc) {
  const ZR2CTL_Viewport& v = g.viewport;
  dc.SetMapping(Point{0, 0}, plat::gfx::Size{v.canvas_width, v.canvas_height}, Point{-v.origin_x, -v.origin_y},
                plat::gfx::Size{v.zoomed_width, v.zoomed_height});
}

// The scroll bars count canvas units.
void UpdateBars(const Grid& g) {
  const ZR2CTL_Viewport& v = g.viewport;
  // The origin is kept in zoomed pixels and must be converted: origin 200 at 200 percent puts the
  // bar at 100.
  if (HasBar(g, ui::style::kHScroll))
    ui::SetScrollPos(g.self, ui::ScrollBarKind::Horizontal, static_cast<int>(std::lround(v.origin_x * v.canvas_per_pixel)));
  if (HasBar(g, ui::style::kVScroll))
    ui::SetScrollPos(g.self, ui::ScrollBarKind::Vertical, static_cast<int>(std::lround(v.origin_y * v.canvas_per_pixel)));
}

struct Area {
  double left, top, right, bottom;
};

// The part of the canvas on view, in canvas units.
Area VisibleCanvas(const Grid& g) {
  const ZR2CTL_Viewport& v = g.viewport;
  const Rect client = ui::GetClientRect(g.self);
  const double f = v.canvas_per_pixel;
  return Area{v.origin_x * f, v.origin_y * f, (v.origin_x + client.Width()) * f, (v.origin_y + client.Height()) * f};
}

// Edges that only touch do not count: an object whose right is 100 is not drawn when the view
// starts at 100.
bool Meets(const Object& o, const Area& a) {
  return o.left < a.right && o.right > a.left && o.top < a.bottom && o.bottom > a.top;
}

struct CanvasPoint {
  double x, y;
};

CanvasPoint ToCanvas(const Grid& g, Point p) {
  const ZR2CTL_Viewport& v = g.viewport;
  return CanvasPoint{(p.x + v.origin_x) * static_cast<double>(v.canvas_per_pixel),
                     (p.y + v.origin_y) * static_cast<double>(v.canvas_per_pixel)};
}

// A point on the border misses, so an object without width or height can never be hit.
bool StrictlyInside(const Object& o, CanvasPoint c) { return c.x > o.left && c.x < o.right && c.y > o.top && c.y < o.bottom; }

// The topmost object (drawn last) under a client point; 0 for none.
int Under(Grid& g, Point p) {
  const CanvasPoint c = ToCanvas(g, p);
  // Runs backwards because Paint draws upwards from 1; the two orders must stay opposite for a
  // click to reach the object seen on top.
  for (int i = ZR2CTL_ArrayCount(&g.objects); i >= 1; --i)
    if (StrictlyInside(*ObjectAt(g, i), c)) return i;
  return 0;
}

// The origin within 0..zoomed size; the content moves with it.
void MoveOrigin(Grid& g, long long x, long long y) {
  ZR2CTL_Viewport& v = g.viewport;
  // The upper limit is the whole zoomed size, so the far edge can be brought up to the top left of
  // the window. The wide parameters keep a step past either end from overflowing before the clamp.
  const int nx = static_cast<int>(std::clamp<long long>(x, 0, v.zoomed_width));
  const int ny = static_cast<int>(std::clamp<long long>(y, 0, v.zoomed_height));
  // The shift of the content is opposite to that of the origin: going from 100 to 130 gives dx =
  // -30, which moves the picture left.
  const int dx = v.origin_x - nx, dy = v.origin_y - ny;
  if (dx == 0 && dy == 0) return;
  v.origin_x = nx;
  v.origin_y = ny;
  UpdateBars(g);
  ui::ScrollWindow(g.self, dx, dy);
}

// Keeps the canvas point at the top left corner in place. With origin 100 at 100 percent, a change
// to 200 percent gives origin 200. The zoom must be above 0, as it is divided by.
void SetZoom(Grid& g, float zoom) {
  ZR2CTL_Viewport& v = g.viewport;
  if (zoom == v.zoom) return;
  // Must be read before the ratios change below, since the old origin only means something with
  // the old ratio.
  const double cx = v.origin_x * static_cast<double>(v.canvas_per_pixel);
  const double cy = v.origin_y * static_cast<double>(v.canvas_per_pixel);
  v.zoom = g.zoom = zoom;
  v.pixel_per_canvas = zoom / 100.0f;
  v.canvas_per_pixel = 100.0f / zoom;
  v.zoomed_width = Zoomed(v.canvas_width, zoom);
  v.zoomed_height = Zoomed(v.canvas_height, zoom);
  v.origin_x = std::clamp(static_cast<int>(std::lround(cx * v.pixel_per_canvas)), 0, v.zoomed_width);
  v.origin_y = std::clamp(static_cast<int>(std::lround(cy * v.pixel_per_canvas)), 0, v.zoomed_height);
  // The bar ranges are in canvas units and so hold at every zoom; only the positions need setting
  // again.
  UpdateBars(g);
  ui::Invalidate(g.self, nullptr, true);
}

void Scrolled(Grid& g, bool vertical, ui::WParam wp) {
  const ZR2CTL_Viewport& v = g.viewport;
  // The low word is the scroll code, the next 16 bits the thumb position.
  const int code = static_cast<int>(wp & 0xFFFF), pos = static_cast<int>((wp >> 16) & 0xFFFF);
  const Rect client = ui::GetClientRect(g.self);
  const long long at = vertical ? v.origin_y : v.origin_x;
  // Lines and pages are steps in zoomed pixels, so a page is one window's worth of content at any
  // zoom.
  const long long line = vertical ? v.line_y : v.line_x, page = vertical ? client.Height() : client.Width();
  long long to = at;
  switch (code) {
    case ui::scroll::kLineUp: to = at - line; break;
    case ui::scroll::kLineDown: to = at + line; break;
    case ui::scroll::kPageUp: to = at - page; break;
    case ui::scroll::kPageDown: to = at + page; break;
    case ui::scroll::kTop: to = 0; break;
    case ui::scroll::kBottom: to = vertical ? v.zoomed_height : v.zoomed_width; break;
    case ui::scroll::kThumbTrack:
    // The thumb reports canvas units, unlike the other cases: position 300 at 50 percent becomes
    // origin 150.
    case ui::scroll::kThumbPosition: to = std::lround(pos * v.pixel_per_canvas); break;
    default: return;
  }
  if (vertical) MoveOrigin(g, v.origin_x, to);
  else MoveOrigin(g, to, v.origin_y);
}

// ---- Objects ----

ZR2CTL_VgridInfo& Info(Grid& g, int index, plat::gfx::Canvas* dc) {
  // One record per grid is filled again for each call, so a callback must not keep the pointer.
  // The index must be valid here, as the object is not checked.
  ZR2CTL_VgridInfo& i = g.info;
  Object* o = ObjectAt(g, index);
  i.window = g.self;
  i.index = index;
  i.object_id = o->id;
  i.grid_id = g.id & 0xFFFF;
  i.data = o->data;
  i.dc = dc;
  i.left = o->left;
  i.top = o->top;
  i.right = o->right;
  i.bottom = o->bottom;
  // Points at the object's own value, not at a copy.
  i.value = &o->value;
  return i;
}

// Expects MapGrid to have been applied to dc. The grid's callback stands in for an object without
// its own; Create refuses a grid that has none.
void DrawObject(Grid& g, plat::gfx::Canvas& dc, int index) {
  const Object* o = ObjectAt(g, index);
  const ZR2CTL_VgridCallback draw = o->callback ? o->callback : g.callback;
  draw(&Info(g, index, &dc), ZR2CTL_VG_DRAW);
}

void Paint(Grid& g, plat::gfx::Canvas& dc) {
  dc.ResetMapping();
  ZR2CTL_VgridInfo& i = g.info;
  // Clears what the last object call left behind, so the background call carries no object data.
  i = ZR2CTL_VgridInfo{};
  i.window = g.self;
  i.grid_id = g.id & 0xFFFF;
  i.dc = &dc;
  const Rect client = ui::GetClientRect(g.self);
  i.right = client.right;
  i.bottom = client.bottom;
  g.callback(&i, ZR2CTL_VG_BACKGROUND);
  // The background is drawn in client pixels, the objects in canvas units, so the mapping may only
  // be set between the two.
  MapGrid(g, dc);
  const Area on_view = VisibleCanvas(g);
  for (int n = 1; n <= ZR2CTL_ArrayCount(&g.objects); ++n)
    if (Meets(*ObjectAt(g, n), on_view)) DrawObject(g, dc, n);
  dc.ResetMapping();
}

// Limited to the object's range; a value that is not a number leaves it as it was.
void SetValue(Grid& g, int index, float value) {
  Object* o = ObjectAt(g, index);
  if (!o || !std::isfinite(value)) return;
  // The limits may be given in either order: with minimum 10 and maximum -10, a value of 12 is
  // still held at 10.
  const float low = std::min(o->minimum, o->maximum), high = std::max(o->minimum, o->maximum);
  value = std::max(low, std::min(value, high));
  // Dragging on against a limit ends here, with no callback and no redraw.
  if (value == o->value) return;
  o->value = value;
  // The new value is stored first, so the callback sees it. Only the object's own callback is told
  // of changes; the grid's serves for drawing alone.
  if (o->callback) o->callback(&Info(g, index, nullptr), ZR2CTL_VG_CHANGED);
  // An object out of view is left to Paint, which draws it once it is scrolled in.
  if (!Meets(*o, VisibleCanvas(g))) return;
  plat::gfx::Canvas& dc = ui::WindowCanvas(g.self);
  MapGrid(g, dc);
  DrawObject(g, dc, index);
  dc.ResetMapping();
}

// Two focus rectangles around the pressed object, in XOR: drawn again, they are gone.
void DrawFocus(Grid& g, int index) {
  const Object* o = ObjectAt(g, index);
  if (!o) return;
  plat::gfx::Canvas& dc = ui::WindowCanvas(g.self);
  zr2ctl::SavedCanvas saved(dc);
  MapGrid(g, dc);
  dc.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Dot, 1, plat::gfx::kWhite});
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.SetRasterOp(plat::gfx::RasterOp::Xor);
  // The frames lie 2 and 4 canvas units outside the object, so redrawing it within its bounds
  // during a drag leaves them whole for the second XOR.
  dc.Rectangle(Rect{o->left - 2, o->top - 2, o->right + 3, o->bottom + 3});
  dc.Rectangle(Rect{o->left - 4, o->top - 4, o->right + 5, o->bottom + 5});
  dc.ResetMapping();
}

// The frame drawn here must be matched by exactly one DrawFocus in Release. The capture brings the
// button-up here even when the mouse has left the window.
void Press(Grid& g, int index, bool left, Point p) {
  g.pressed = 1;
  g.pressed_button = left ? 1 : 0;
  g.pressed_object = index;
  g.last_x = p.x;
  g.last_y = p.y;
  DrawFocus(g, index);
  ui::SetCapture(g.self);
}

void Drag(Grid& g, Point p) {
  // Measured from the last move, not from the press, so after running into a limit the value turns
  // back as soon as the mouse does.
  const int dy = p.y - g.last_y;
  g.last_x = p.x;
  g.last_y = p.y;
  const Object* o = ObjectAt(g, g.pressed_object);
  if (!o || dy == 0) return;
  const float factor = g.pressed_button == 1 ? o->left_factor : o->right_factor;
  switch (o->kind) {
    case ZR2CTL_VG_LINEAR:
    // Upward movement is negative dy and raises the value: 3 pixels up with factor 0.5 adds 1.5.
    case ZR2CTL_VG_TIME: SetValue(g, g.pressed_object, o->value - static_cast<float>(dy) * factor); break;
    case ZR2CTL_VG_MULTIPLY:
      // Equal distances give equal ratios: with factor 1.1, 2 pixels up multiply by 1.21 and 2
      // down divide by it. A value of 0 stays 0, and an infinite result is dropped by SetValue.
      SetValue(g, g.pressed_object, o->value * std::pow(factor, static_cast<float>(-dy)));
      break;
    default: break;
  }
}

// `over`: the point of the release, or none when the press was cancelled.
void Release(Grid& g, const Point* over) {
  if (!g.pressed) return;
  // The frame goes first, while the pixels under it are still those it was drawn on; a toggle
  // repaints below.
  DrawFocus(g, g.pressed_object);
  g.pressed = 0;
  if (ui::GetCapture() == g.self) ui::ReleaseCapture();
  const Object* o = ObjectAt(g, g.pressed_object);
  // Letting go outside the object leaves the toggle alone. SetValue still applies the range, so a
  // toggle needs one that holds both 0 and 1.
  if (o && over && o->kind == ZR2CTL_VG_TOGGLE && StrictlyInside(*o, ToCanvas(g, *over)))
    SetValue(g, g.pressed_object, o->value != 0.0f ? 0.0f : 1.0f);
}

void StartPan(Grid& g, Point p) {
  g.viewport.panning = 1;
  g.viewport.pan_x = p.x;
  g.viewport.pan_y = p.y;
  ui::SetCapture(g.self);
}

void Pan(Grid& g, Point p) {
  ZR2CTL_Viewport& v = g.viewport;
  const int dx = p.x - v.pan_x, dy = p.y - v.pan_y;
  v.pan_x = p.x;
  v.pan_y = p.y;
  // Subtracting makes the canvas follow the mouse: 12 pixels to the right lower the origin by 12.
  MoveOrigin(g, static_cast<long long>(v.origin_x) - dx, static_cast<long long>(v.origin_y) - dy);
}

void EndPan(Grid& g) {
  if (!g.viewport.panning) return;
  g.viewport.panning = 0;
  if (ui::GetCapture() == g.self) ui::ReleaseCapture();
}

// Ctrl + left click: the value typed in the editor, or the time-entry dialog.
void Edit(ZR2CTL_Window self, int index, Point p) {
  // Works from the window handle because the dialogs below can outlive the grid; neither g nor o
  // may be used after them without a new Find.
  Grid* g = Grids().Find(self);
  const Object* o = g ? ObjectAt(*g, index) : nullptr;
  if (!o) return;
  const Point at = ui::ClientToScreen(self, p);
  float value = 0.0f;
  if (o->kind == ZR2CTL_VG_TIME) {
    value = ZR2CTL_EnterTime(self, zr2ctl::kEditorTextStyle, at.x, at.y, o->value);
    if (value == ZR2CTL_kTimeCancelled) return;
  } else {
    // Large enough for any finite float: at most 39 digits, the point, 5 decimals, a sign and the
    // terminator make 47 characters.
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.5f", static_cast<double>(o->value));
    const std::string typed = ZR2CTL_EditText(self, zr2ctl::kEditorTextStyle, at.x, at.y, 150, 20, shown);
    if (!ZR2CTL_ReadTyped(typed.c_str(), NAN, &value)) return;
  }
  // The grid may have gone while the dialog was open.
  if ((g = Grids().Find(self)) != nullptr) SetValue(*g, index, value);
}

void ButtonDown(Grid& g, bool left, Point p, ui::WParam flags) {
  // A second button pressed during a drag or pan is ignored, so the two modes never overlap.
  if (g.pressed || g.viewport.panning) return;
  const int index = Under(g, p);
  // Empty canvas counts as inert, so clicks on an inert object zoom and pan just as clicks beside
  // it do.
  const int kind = index ? ObjectAt(g, index)->kind : ZR2CTL_VG_INERT;
  if (flags & ui::mouse_flags::kControl) {
    if (left && (kind == ZR2CTL_VG_LINEAR || kind == ZR2CTL_VG_MULTIPLY || kind == ZR2CTL_VG_TIME)) {
      Edit(g.self, index, p);
    } else if (kind == ZR2CTL_VG_INERT && g.zoom_by_click) {
      SetZoom(g, left ? std::max(ZR2CTL_kVgridMinZoom, g.zoom - kZoomStep)
                      : std::min(ZR2CTL_kVgridMaxZoom, g.zoom + kZoomStep));
    }
    // Edit may return after the grid is gone, so g must not be touched past this point. Ctrl
    // clicks never start a press or a pan.
    return;
  }
  if (kind >= ZR2CTL_VG_LINEAR && kind <= ZR2CTL_VG_MULTIPLY) Press(g, index, left, p);
  else if (kind == ZR2CTL_VG_INERT && g.pan_by_drag) StartPan(g, p);
}

void ButtonUp(Grid& g, bool left, Point p) {
  EndPan(g);
  // Only the button that started the press ends it, whereas either button ends a pan.
  if (g.pressed && (g.pressed_button == 1) == left) Release(g, &p);
}

ui::LResult Create(ZR2CTL_Window w, Grid* given) {
  if (!given) return -1;
  // The object list is the grid's from here on, whatever comes of the creation.
  ZR2CTL_Array objects = given->objects;
  // Emptied so that the caller's record no longer refers to the list, which is now freed here or
  // with the grid.
  given->objects = ZR2CTL_Array{};
  const auto refuse = [&objects] {
    ZR2CTL_ArrayFree(&objects);
    return ui::LResult{-1};
  };
  // A canvas of no size has no mapping; elements of another size cannot be read as objects.
  if (!given->callback || given->canvas_width <= 0 || given->canvas_height <= 0 ||
      (objects.data && objects.element_size != sizeof(Object)))
    return refuse();
  if (!objects.data && !ZR2CTL_ArrayInit(&objects, sizeof(Object))) return refuse();
  Grid* g = new (std::nothrow) Grid(*given);
  if (!g) return refuse();
  g->self = w;
  g->focus = 0;
  g->info = ZR2CTL_VgridInfo{};
  g->objects = objects;
  InitViewport(g->viewport, w, g->canvas_width, g->canvas_height);
  g->zoom = 100.0f;
  g->pressed = g->pressed_button = g->pressed_object = 0;
  g->zoom_by_click = g->pan_by_drag = 1;
  if (HasBar(*g, ui::style::kHScroll)) ui::SetScrollRange(w, ui::ScrollBarKind::Horizontal, 0, g->canvas_width);
  if (HasBar(*g, ui::style::kVScroll)) ui::SetScrollRange(w, ui::ScrollBarKind::Vertical, 0, g->canvas_height);
  UpdateBars(*g);
  // Registered before the callback runs, so the owner can already look the grid up by its window.
  Grids().Add(w, g);
  g->info.window = w;
  g->info.grid_id = g->id & 0xFFFF;
  // The owner refuses the creation by returning 0. The record is then taken out and freed, and
  // later messages for the window go to the default procedure.
  if (g->callback(&g->info, ZR2CTL_VG_CREATED) == 0) {
    Grids().Remove(w);
    ZR2CTL_ArrayFree(&g->objects);
    delete g;
    return -1;
  }
  return 0;
}

}  // namespace

const ZR2CTL_VgridRecord* ZR2CTL_VgridGet(ZR2CTL_Window grid) { return Grids().Find(grid); }

// Null for an unknown grid. The index counts from 1.
const ZR2CTL_VgridObject* ZR2CTL_VgridGetObject(ZR2CTL_Window grid, int index) {
  Grid* g = Grids().Find(grid);
  return g ? ObjectAt(*g, index) : nullptr;
}

ui::LResult ZR2CTL_VgridProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  // Handled before the lookup, as no record exists for the window yet.
  if (m == ui::msg::kCreate) return Create(w, reinterpret_cast<Grid*>(lp));
  Grid* g = Grids().Find(w);
  // Messages for a window without a record get default handling; those InactiveMessage picks out
  // on a live grid are swallowed with 0.
  if (!g || zr2ctl::InactiveMessage(w, m)) return g ? 0 : ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kDestroy:
      if (ui::GetCapture() == w) ui::ReleaseCapture();
      // Taken off the list before anything is freed, so no lookup can return a record being torn
      // down.
      Grids().Remove(w);
      ZR2CTL_ArrayFree(&g->objects);
      delete g;
      return 0;
    case ui::msg::kClose: ui::DestroyWindow(w); return 0;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) Paint(*g, *ps.canvas);
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus: g->focus = m == ui::msg::kSetFocus ? 1 : 0; return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kRButtonDown:
      ui::SetFocus(w);
      // Looked up again because the focus change can run other handlers, and one of them may
      // destroy the grid.
      if ((g = Grids().Find(w)) != nullptr) ButtonDown(*g, m == ui::msg::kLButtonDown, ui::ParamPoint(lp), wp);
      return 0;
    case ui::msg::kLButtonUp:
    case ui::msg::kRButtonUp: ButtonUp(*g, m == ui::msg::kLButtonUp, ui::ParamPoint(lp)); return 0;
    case ui::msg::kMouseMove:
      if (g->viewport.panning) Pan(*g, ui::ParamPoint(lp));
      else if (g->pressed) Drag(*g, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kCancelMode:
      EndPan(*g);
      // No release point is passed, so the frame is removed but a toggle does not flip. A value
      // already dragged stays.
      Release(*g, nullptr);
      return 0;
    case ui::msg::kHScroll:
    case ui::msg::kVScroll: Scrolled(*g, m == ui::msg::kVScroll, wp); return 0;
    case ui::msg::kCommand: return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
