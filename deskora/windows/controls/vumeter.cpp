/*
 * Draws a level as a column of segments by scaling it to a segment count, and repaints only when
 * the stored level changes.
 */
#include "deskora/windows/controls/vumeter.h"

namespace {
constexpr int kPitch = 4;

struct Zone {
  plat::gfx::Rgb lit, dark;
};
constexpr Zone kGreen{{0, 255, 0}, {0, 100, 0}};
constexpr Zone kYellow{{255, 255, 0}, {100, 100, 0}};
constexpr Zone kRed{{255, 0, 0}, {100, 0, 0}};
}  // namespace

TVumeter::TVumeter(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {
  bounds_ = plat::ui::Rect{0, 0, 50, 100};
}

void TVumeter::SetVal(int level) {
  if (level == level_) return;
  level_ = level;
  Repaint();
}

void TVumeter::Paint(plat::gfx::Canvas& c) {
  const int width = Width(), height = Height();
  const int n = height / kPitch;
  if (width == 0 || height == 0 || n == 0) return;
  // With height 100, n is 25 and level 128 gives 128 * 25 / 255 = 12 lit segments; at 255 all 24
  // drawn are lit.
  const int lit_below = level_ * n / 255;
  c.SetRasterOp(plat::gfx::RasterOp::Copy);
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kBlack});
  for (int i = 0; i < n - 1; ++i) {
    // For n = 25 the limits are 18 and 23: segments 0 to 17 are green, 18 to 22 yellow and 23 red.
    const Zone& zone = i < n * 75 / 100 ? kGreen : i < n * 95 / 100 ? kYellow : kRed;
    c.SetBrush(plat::gfx::Brush::Solid(i < lit_below ? zone.lit : zone.dark));
    c.Rectangle(plat::gfx::Rect{1, height - (i + 1) * kPitch - 2, width - 1, height - i * kPitch - 1});
  }
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kWhite});
  // Hollow, so that the frame leaves the segments visible.
  c.SetBrush(plat::gfx::Brush::Hollow());
  c.Rectangle(plat::gfx::Rect{0, height - (n - 1) * kPitch - 3, width, height});
}
