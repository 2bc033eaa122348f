/*
 * Turns real-time values into held levels, the holds into pixel counts, and those into meters
 * painted straight onto windows. A fresh value can only push a hold outwards, peaks up and gain
 * down; a decay step brings it back. PeakMeterBars runs that whole cycle in one call, whereas
 * FxDynamicsHolds leaves the drawing between Take and Decay to its caller. FxViewPainter repeats a
 * shape on each surface it touches.
 */
#include "plugins/framework/fxplug_meters.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"

namespace ui = plat::ui;
using plat::gfx::Rect;

double FXPLUG_LevelDb(double x) {
  // The negated test catches NaN as well as zero and negatives, so log10 never sees them.
  if (!(x >= 0.00001)) return -100.0;
  return 20.0 * std::log10(x);
}

int FXPLUG_Pixels(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  // The limits are tested while the value is still a double, since casting one outside int's range
  // is undefined.
  const double t = std::trunc(v);
  if (t <= lo) return lo;
  if (t >= hi) return hi;
  return static_cast<int>(t);
}

int FXPLUG_PeakPixels(double db, double offset, double scale, double floor_db, int floor_pixels, int full) {
  const double n = std::trunc((db + offset) * scale);
  // A NaN db lands here as well, then fails the floor test and gives 0.
  if (!(n >= 0.0)) return db > floor_db ? std::min(floor_pixels, full) : 0;
  return n >= full ? full : static_cast<int>(n);
}

float FXPLUG_ReturnGain(float hold, float return_factor) {
  // Raised first, because a hold of 0 would stay 0 however often it is multiplied.
  const float raised = std::max(hold, 0.00001f) * return_factor;
  return std::min(raised, 1.0f);
}

float FXPLUG_PeakLevel(const FxObject& o, float value) {
  return static_cast<float>(static_cast<double>(value) * o.full_scale_inverse);
}

void FXPLUG_SetOverLamp(FxObject& o, bool over) {
  if (over == o.overload) return;
  // Kept up to date even with no mini view; only the repaint needs the window.
  o.overload = over;
  if (o.mini_view == ui::kNoWindow) return;
  int w = 0, h = 0;
  const FxPlugDefinition& d = FXPLUG_Definition();
  ZR2CTL_GetBitmapSize(FXPLUG_Bitmap(d.lamp_bitmaps[0]), &w, &h);
  const plat::gfx::Point at = d.mini_lamp;
  const Rect lamp{at.x, at.y, at.x + w, at.y + h};
  ui::Invalidate(o.mini_view, &lamp, false);
}

// The hold is the first argument of std::max and std::min, so a NaN value compares false and
// leaves it unchanged.
void FxDynamicsHolds::Take(const FxObject& o, const float* values, const std::uint8_t* fresh) {
  constexpr double kDetectorScale = 3.814712e-6;  // 1 / 262143
  for (int c = 0; c < 2; ++c)
    if (fresh[c]) output[c] = std::max(output[c], FXPLUG_PeakLevel(o, values[c]));
  if (fresh[2]) detector = std::max(detector, static_cast<float>(double(values[2]) * kDetectorScale));
  if (fresh[3]) gain = std::min(gain, values[3]);
}

void FxDynamicsHolds::Decay(const FxObject& o) {
  output[0] *= o.release;
  output[1] *= o.release;
  detector *= o.release;
  gain = FXPLUG_ReturnGain(gain, o.return_factor);
}

FxViewPainter::FxViewPainter(ZR2CTL_Window view) {
  // Leaves surfaces_ empty, which makes open() false and gives Fill and Blit nothing to loop over.
  if (view == ui::kNoWindow || !ui::IsWindow(view)) return;
  surfaces_.push_back({view, ui::GetClientRect(view)});
  for (ZR2CTL_Window child : ui::GetChildren(view))
    if (ui::IsWindowVisible(child)) surfaces_.push_back({child, ui::GetWindowPlacement(child)});
}

void FxViewPainter::Fill(const Rect& r, plat::gfx::Rgb colour) {
  for (const Surface& s : surfaces_) {
    const Rect part = r.Intersect(s.rect);
    if (part.Empty()) continue;
    // The part is in view coordinates; subtracting the surface's origin gives the window's own.
    ui::WindowCanvas(s.window).FillRect(part.Offset(-s.rect.left, -s.rect.top), colour);
  }
}

void FxViewPainter::Blit(int x, int y, ZR2CTL_Bitmap bitmap, int src_x, int src_y, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  const Rect r{x, y, x + w, y + h};
  for (const Surface& s : surfaces_) {
    const Rect part = r.Intersect(s.rect);
    if (part.Empty()) continue;
    // The source moves with the clipping: a picture at x 10 meeting a child whose left edge is 14
    // is read from src_x + 4 and lands in the child's column 0.
    ui::WindowCanvas(s.window).Copy(
        plat::gfx::Point{part.left - s.rect.left, part.top - s.rect.top}, *bitmap,
        Rect{src_x + part.left - x, src_y + part.top - y, src_x + part.right - x, src_y + part.bottom - y});
  }
}

void FxViewPainter::VerticalMeter(int x, int y, int w, int h, ZR2CTL_Bitmap lit_picture, ZR2CTL_Bitmap dark_picture,
                                  int lit, Grow grow) {
  lit = std::clamp(lit, 0, h);
  if (grow == Grow::FromBottom) {
    // With h 160 and lit 148, dark rows 0 to 11 come first and the lit picture is read from row
    // 12, so the two pictures stay aligned.
    Blit(x, y, dark_picture, 0, 0, w, h - lit);
    Blit(x, y + h - lit, lit_picture, 0, h - lit, w, lit);
  } else {
    Blit(x, y, lit_picture, 0, 0, w, lit);
    Blit(x, y + lit, dark_picture, 0, lit, w, h - lit);
  }
}

void FxViewPainter::BarFromTop(const Rect& r, int lit, plat::gfx::Rgb lit_colour, plat::gfx::Rgb dark_colour) {
  lit = std::clamp(lit, 0, r.Height());
  Fill(Rect{r.left, r.top, r.right, r.top + lit}, lit_colour);
  Fill(Rect{r.left, r.top + lit, r.right, r.bottom}, dark_colour);
}

int FXPLUG_PeakBarRows(float hold) {
  // A hold of 1.0 is 0 dB and lights (0 + 74) x 2 = 148 rows; -76 dB gives -4, which becomes 2
  // rows.
  return FXPLUG_PeakPixels(FXPLUG_LevelDb(hold), 74.0, 2.0, -80.0, 2, FXPLUG_kPeakBarHeight);
}

void PeakMeterBars(FxObject& o, const FxPeakBars& bars, FxPeakHolds& holds, const float* values,
                   const std::uint8_t* fresh, int count) {
  for (int c = 0; c < 2 && c < count; ++c)
    if (fresh[c]) holds.hold[c] = std::max(holds.hold[c], FXPLUG_PeakLevel(o, values[c]));
  FxViewPainter view(o.main_view);
  if (view.open()) {
    const int x[2] = {bars.left_x, bars.right_x};
    for (int c = 0; c < 2; ++c)
      view.VerticalMeter(x[c], bars.top_y, FXPLUG_kPeakBarWidth, FXPLUG_kPeakBarHeight, FXPLUG_Bitmap(bars.lit),
                         FXPLUG_Bitmap(bars.unlit), FXPLUG_PeakBarRows(holds.hold[c]), FxViewPainter::Grow::FromBottom);
  }
  if (o.mini_view != ui::kNoWindow) {
    const bool over = holds.hold[0] > 1.0f || holds.hold[1] > 1.0f;
    // Compared only with the mini view open, so a difference that arose while it was closed is
    // caught by the first call after it opens, if it still holds.
    if (over != o.overload) {
      o.overload = over;
      const FxPlugDefinition& d = FXPLUG_Definition();
      const ZR2CTL_Bitmap lamp = FXPLUG_Bitmap(d.lamp_bitmaps[over ? 0 : 1]);
      int w = 0, h = 0;
      ZR2CTL_GetBitmapSize(lamp, &w, &h);
      FxViewPainter(o.mini_view).Blit(d.mini_lamp.x, d.mini_lamp.y, lamp, 0, 0, w, h);
    }
  }
  // Decays after drawing, so a new peak is shown once at its full height; this runs with both
  // views closed too.
  holds.hold[0] *= o.release;
  holds.hold[1] *= o.release;
}
