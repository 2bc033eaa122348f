/*
 * Follows one drag through Start, Move and End on a record the caller owns. The window stays put
 * until End; Move only shifts an XOR outline, so `drawn` and `last` must always describe what is
 * on the screen. Positions are turned into screen pixels on entry, and End uses the last one
 * tracked, not its own arguments.
 */
#include "plugins/framework/zr2ctl_window_drag.h"

#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using plat::gfx::Rect;

namespace {

// Where the window would go with the mouse at `mouse`.
Rect Placed(const ZR2CTL_WindowDrag& d, Point mouse) {
  // Keeps the grabbed spot under the mouse: mouse x 300 with a grab of 40 puts the left edge at
  // 260.
  const int left = mouse.x - d.grab.x, top = mouse.y - d.grab.y;
  return Rect{left, top, left + d.start.Width(), top + d.start.Height()};
}

// The outline and the cross through the mouse; drawn twice it is gone again.
void Outline(const ZR2CTL_WindowDrag& d, Point mouse) {
  plat::gfx::Canvas& dc = ui::ScreenCanvas();
  zr2ctl::SavedCanvas saved(dc);
  const Rect r = Placed(d, mouse);
  dc.SetRasterOp(plat::gfx::RasterOp::Xor);
  plat::gfx::Pen pen = ZR2CTL_GetDashDotPen();
  pen.color = plat::gfx::kWhite;  // XOR with white inverts whatever lies under it
  dc.SetPen(pen);
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.Rectangle(r);
  dc.MoveTo(r.left + 1, mouse.y);
  dc.LineTo(r.right - 1, mouse.y);
  dc.MoveTo(mouse.x, r.top + 1);
  dc.LineTo(mouse.x, r.bottom - 1);
}

}  // namespace

void ZR2CTL_WindowDragInit(ZR2CTL_WindowDrag* drag, ZR2CTL_Window window) {
  if (!drag) return;
  *drag = ZR2CTL_WindowDrag{};
  drag->window = window;
}

void ZR2CTL_WindowDragStart(ZR2CTL_WindowDrag* d, int x, int y) {
  if (!d || !ui::IsWindow(d->window)) return;
  d->last = ui::ClientToScreen(d->window, Point{x, y});
  d->start = ui::GetWindowRect(d->window);
  d->grab = Point{d->last.x - d->start.left, d->last.y - d->start.top};
  d->drawn = false;
  d->active = true;
  d->capture_before = ui::SetCapture(d->window);
  // A window that already held the capture is not noted, or End would hand it back and leave it
  // captured.
  if (d->capture_before == d->window) d->capture_before = ui::kNoWindow;
}

void ZR2CTL_WindowDragMove(ZR2CTL_WindowDrag* d, int x, int y) {
  if (!d || !d->active || !ui::IsWindow(d->window)) return;
  const Point mouse = ui::ClientToScreen(d->window, Point{x, y});
  // Erases the old outline at exactly the point where it was drawn.
  if (d->drawn) Outline(*d, d->last);
  Outline(*d, mouse);
  d->drawn = true;
  d->last = mouse;
}

void ZR2CTL_WindowDragEnd(ZR2CTL_WindowDrag* d, int, int) {
  if (!d || !d->active) return;
  d->active = false;
  // Erased before the window check, so no outline stays behind if the window has died.
  if (d->drawn) Outline(*d, d->last);
  d->drawn = false;
  if (!ui::IsWindow(d->window)) return;
  if (ui::GetCapture() == d->window) ui::ReleaseCapture();
  // Where the outline stood.
  const Rect to = Placed(*d, d->last);
  const Rect now = ui::GetWindowRect(d->window);
  // Only the difference of two screen positions is applied, so the placement may count from
  // another origin.
  ui::MoveWindow(d->window, ui::GetWindowPlacement(d->window).Offset(to.left - now.left, to.top - now.top));
  ui::ShowWindow(d->window, ui::Show::Show);
  if (d->capture_before != ui::kNoWindow && ui::IsWindow(d->capture_before)) ui::SetCapture(d->capture_before);
  d->capture_before = ui::kNoWindow;
}

int ZR2CTL_WindowDragIsDragging(const ZR2CTL_WindowDrag* d) { return d && d->active ? 1 : 0; }
