/*
 * Draws a response display's frequency grid, curves and numbered handles with canvas calls. The
 * grid sets its own pens from the palette and leaves the last one selected, while lines, curves
 * and handles use whatever pen the caller has chosen, so select one again after drawing the grid.
 */
#include "plugins/framework/fxplug_eq_display.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

void FXPLUG_Line(plat::gfx::Canvas& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

void FXPLUG_DrawCurve(plat::gfx::Canvas& dc, int x0, const std::vector<int>& rows) {
  std::vector<plat::gfx::Point> points(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) points[i] = {x0 + static_cast<int>(i), rows[i]};
  dc.Polyline(points);
}

void FXPLUG_DrawFrequencyGrid(plat::gfx::Canvas& dc, const FxLogAxis& axis, int top, int bottom, unsigned decade_pen,
                              bool texts) {
  // Written as negated comparisons so that NaN is refused too; a per_pixel of 0 would make offset
  // divide by zero.
  if (!(axis.top >= 10.0) || !(axis.per_pixel > 0.0)) return;
  const double log20 = std::log10(20.0);
  auto offset = [&](double f) { return fx::TruncToI32((std::log10(f) - log20) / axis.per_pixel); };
  // Far left of the axis, so the first visible multiple passes the spacing test and gets its
  // label.
  int last_label = -1000000;
  // Starts a decade below the visible range for the sake of its multiples: with per_pixel 0.01, 10
  // Hz gives -30 and is skipped, while 2 x 10 gives 0, the line at x0.
  for (double d = 10.0; d <= axis.top; d *= 10.0) {
    if (const int dx = offset(d); dx >= 0) {
      const int x = axis.x0 + dx;
      dc.SetPen(ZR2CTL_GetPen(decade_pen));
      FXPLUG_Line(dc, x, top, x, bottom);
      if (texts) ZR2CTL_DrawText(dc, 0x200, x - 5, bottom + 6, FXPLUG_Format("%.0f", d).c_str());
    }
    dc.SetPen(ZR2CTL_GetPen(13));
    for (int m = 2; m <= 8 && m * d <= axis.top; ++m) {
      const int mx = offset(m * d);
      if (mx < 0) continue;
      const int x = axis.x0 + mx;
      FXPLUG_Line(dc, x, top, x, bottom);
      if (texts && x > last_label + 15) {
        ZR2CTL_DrawText(dc, 0x20D, x - 1, bottom + 2, FXPLUG_Format("%.0f", m).c_str());
        last_label = x;
      }
    }
  }
}

void FXPLUG_DrawCellHandle(plat::gfx::Canvas& dc, int x0, const FxCellHandle& h, int number, unsigned text_colour) {
  namespace tf = plat::gfx::text_flags;
  const int x = x0 + h.x, bx = x0 - 20 + h.box_x;
  if (h.square) dc.Rectangle(plat::gfx::Rect{x - 2, h.square_y - 2, x + 3, h.square_y + 3});
  FXPLUG_Line(dc, x, h.point_y, x, h.label_y);
  // Continues from (x, label_y), where the call above left the canvas position.
  if (bx != x) dc.LineTo(bx, h.label_y);
  const plat::gfx::Rect box{bx - 9, h.label_y - 9, bx + 10, h.label_y + 10};
  dc.Rectangle(box);
  FXPLUG_DrawTextIn(dc, box, 9, text_colour, FXPLUG_Format("%.0f", number), tf::kCenter | tf::kVCenter | tf::kSingleLine);
}
