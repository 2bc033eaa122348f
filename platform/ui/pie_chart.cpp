/*
 * Draws values as slices of a circle and finds the slice under a point. Paint and SliceAt both
 * walk the slices in order, adding up shares of the same total in turns from twelve o'clock, so
 * what is hit matches what is drawn. A change to the angles or to the treatment of negative values
 * must be made for both.
 */
#include "platform/ui/pie_chart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat::ui {

PieChart::PieChart(WinControl* parent) : GraphicControl(parent) { bounds_ = Rect{0, 0, 100, 100}; }

void PieChart::SetSlices(std::vector<Slice> slices) {
  slices_ = std::move(slices);
  Invalidate();
}

// The largest centred square, one pixel short of the smaller side: a control of 100 x 60 gives d =
// 59 and the square 20, 0, 79, 59.
Rect PieChart::PieRect() const {
  const int d = std::max(0, std::min(Width(), Height()) - 1);
  const int x = (Width() - d) / 2, y = (Height() - d) / 2;
  return Rect{x, y, x + d, y + d};
}

namespace {

double Total(const std::vector<PieChart::Slice>& slices) {
  double t = 0;
  for (const auto& s : slices) t += std::max(0.0, s.value);
  return t;
}

// Angle 0 at twelve o'clock, growing clockwise, in turns.
Point OnCircle(const Rect& r, double turns) {
  // Sine goes to x and minus cosine to y because y grows downwards: a quarter turn lands to the
  // right of the centre.
  const double a = turns * 2 * std::numbers::pi;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double radius = r.Width() * 2.0;  // any point on the ray will do
  return Point{static_cast<int>(std::lround(cx + radius * std::sin(a))),
               static_cast<int>(std::lround(cy - radius * std::cos(a)))};
}

}  // namespace

void PieChart::Paint(gfx::Canvas& c) {
  const Rect r = PieRect();
  const double total = Total(slices_);
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
  if (total <= 0) {
    c.SetBrush(gfx::Brush::Hollow());
    c.Ellipse(r);
    return;
  }
  double at = 0;
  for (const auto& s : slices_) {
    const double part = std::max(0.0, s.value) / total;
    if (part <= 0) continue;
    c.SetBrush(gfx::Brush::Solid(s.color));
    // A full circle would start and end on the same ray, so it is drawn as an ellipse.
    if (part >= 1.0) {
      c.Ellipse(r);
      break;
    }
    // The canvas draws counter-clockwise from start to end: go from the slice's end back.
    c.Pie(r, OnCircle(r, at + part), OnCircle(r, at));
    at += part;
  }
}

int PieChart::SliceAt(Point p) const {
  const Rect r = PieRect();
  const double total = Total(slices_);
  if (total <= 0 || r.Width() <= 0) return -1;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, radius = r.Width() / 2.0;
  const double dx = p.x - cx, dy = p.y - cy;
  if (dx * dx + dy * dy > radius * radius) return -1;
  // The inverse of OnCircle: atan2 gives -0.5 to 0.5 turns, and the left half is moved up by one,
  // so nine o'clock is 0.75. With values 1, 1, 2 the slices end at 0.25, 0.5 and 1, which makes
  // that index 2.
  double turns = std::atan2(dx, -dy) / (2 * std::numbers::pi);
  if (turns < 0) turns += 1;
  double at = 0;
  for (std::size_t i = 0; i < slices_.size(); ++i) {
    at += std::max(0.0, slices_[i].value) / total;
    if (turns < at) return static_cast<int>(i);
  }
  // Rounding can leave the sum just under 1; a point in that gap counts as the last slice.
  return static_cast<int>(slices_.size()) - 1;
}

}  // namespace plat::ui
