/*
 * Draws lines, shapes, fills and image copies in software into the 32-bit pixels of an Image.
 * Drawing calls take logical coordinates, turn them into device pixels with ToDevice, and then
 * paint row by row through ForVisible, which cuts each row to the image, the clip rectangle and
 * the gaps between excluded parts and records the changed area. Shapes whose fill and outline
 * could overlap are first collected in a Mask or a sorted point list, so that a raster operation
 * such as XOR hits a pixel once per call. Pen, brush, raster operation, mapping, clip, current
 * position and dash phase are state kept between calls.
 */
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <cmath>
#include <cstring>
#include <numbers>

namespace plat::gfx {
namespace {

// The top byte of a pixel is its alpha, as DrawAlpha reads it. Painting forces it to full, so an
// operation on the colour bits can't leave a transparent pixel behind.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Combines the low 24 bits and then sets the alpha again; without that, XOR of two opaque pixels
// would give alpha 0. Xor undoes itself: 0xFF00FF00 with 0xFFFF0000 gives 0xFFFFFF00, and the same
// colour once more gives 0xFF00FF00 back.
inline std::uint32_t ApplyRop(RasterOp op, std::uint32_t d, std::uint32_t c) {
  switch (op) {
    case RasterOp::Copy: return c | kOpaque;
    case RasterOp::Xor: return ((d ^ c) & 0xFFFFFFu) | kOpaque;
    case RasterOp::Not: return (~d & 0xFFFFFFu) | kOpaque;
    case RasterOp::MergePenNot: return ((c | ~d) & 0xFFFFFFu) | kOpaque;
  }
  return c;
}

// Unlike ApplyRop, the And and Or modes combine all 32 bits, so the alpha of the result follows
// from both pixels. InvertDest ignores the source.
inline std::uint32_t ApplyCopy(CopyMode mode, std::uint32_t d, std::uint32_t s) {
  switch (mode) {
    case CopyMode::Copy: return s;
    case CopyMode::And: return s & d;
    case CopyMode::Or: return s | d;
    case CopyMode::InvertDest: return (~d & 0xFFFFFFu) | kOpaque;
  }
  return s;
}

// On/off runs of the dash styles, in pixels along the line.
std::span<const int> DashRuns(PenStyle s) {
  static constexpr int kDash[] = {6, 3};
  static constexpr int kDot[] = {1, 2};
  static constexpr int kDashDot[] = {6, 3, 1, 3};
  switch (s) {
    case PenStyle::Dash: return kDash;
    case PenStyle::Dot: return kDot;
    case PenStyle::DashDot: return kDashDot;
    default: return {};
  }
}

// Runs at even positions are drawn and those at odd positions are gaps. For DashDot the period is
// 13: phase 8 falls in the first gap (8 - 6 = 2, below 3), phase 9 is the single dot, and phase 10
// is in the gap after it. Styles without runs count as on throughout.
bool DashOn(PenStyle s, int phase) {
  auto runs = DashRuns(s);
  if (runs.empty()) return true;
  int period = 0;
  for (int r : runs) period += r;
  int at = phase % period;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (at < runs[i]) return i % 2 == 0;
    at -= runs[i];
  }
  return true;
}

// Every pixel of the line from a to b, b included.
template <class F>
void Bresenham(Point a, Point b, F&& plot) {
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  for (;;) {
    plot(x, y);
    if (x == b.x && y == b.y) break;
    // The doubled error is taken once and tested against both axes, so both steps can happen in
    // one turn and make a diagonal move. From (0,0) to (3,1) the pixels are (0,0), (1,0), (2,1),
    // (3,1).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The pixels of Bresenham(a, b) that lie inside `within`, in the same order; plot(x, y, k)
// gets each one with its index k along the whole line (dash phases count from a). A line
// far longer than the target costs only the part that crosses it.
template <class F>
void BresenhamWithin(Point a, Point b, const Rect& within, F&& plot) {
  // The differences are taken in 64 bits because those of two int coordinates may not fit in an
  // int. Here dy is positive, while Bresenham above keeps it negative, so the signs in the error
  // term differ.
  const std::int64_t dx = std::abs(std::int64_t{b.x} - a.x), dy = std::abs(std::int64_t{b.y} - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  const bool x_major = dx >= dy;
  const std::int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  // After k steps along the major axis the walk above has moved this far along the other
  // (in 128 bits: the product outgrows 64 for lines across the whole int range).
  const auto minor_at = [&](std::int64_t k) {
    using Wide = __int128;
    // This is minor * k / major rounded to nearest, halves upward, which gives the same pixels as
    // the stepping walk. For (0,0) to (3,1), k = 1 gives 5 / 6 = 0 and k = 2 gives 7 / 6 = 1. A
    // line of a single point has major 0 and must not divide.
    return major == 0 ? std::int64_t{0} : static_cast<std::int64_t>((Wide{2} * minor * k + major) / (Wide{2} * major));
  };
  const auto x_at = [&](std::int64_t k) { return a.x + sx * (x_major ? k : minor_at(k)); };
  const auto y_at = [&](std::int64_t k) { return a.y + sy * (x_major ? minor_at(k) : k); };
  // Both coordinates move one way only, so the pixels inside are one run [k0, k1).
  const auto first = [&](auto&& reached) {
    std::int64_t lo = 0, hi = major + 1;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (reached(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  // Tells whether the walk has passed the edge it meets first: the low one when moving up, the
  // high one when moving down. On an axis that does not move, the answer is the same for every k,
  // so a line wholly beside the rectangle ends up with an empty run.
  const auto enters = [](std::int64_t c, int s, int low, int high) { return s > 0 ? c >= low : c < high; };
  const auto leaves = [](std::int64_t c, int s, int low, int high) { return s > 0 ? c >= high : c < low; };
  // A pixel is inside once both axes have entered and until the first of them leaves, hence the
  // larger of the two entries and the smaller of the two exits.
  const std::int64_t k0 =
      std::max(first([&](std::int64_t k) { return enters(x_at(k), sx, within.left, within.right); }),
               first([&](std::int64_t k) { return enters(y_at(k), sy, within.top, within.bottom); }));
  const std::int64_t k1 =
      std::min(first([&](std::int64_t k) { return leaves(x_at(k), sx, within.left, within.right); }),
               first([&](std::int64_t k) { return leaves(y_at(k), sy, within.top, within.bottom); }));
  if (k0 >= k1) return;
  const std::int64_t nx = x_major ? k0 : minor_at(k0), ny = x_major ? minor_at(k0) : k0;
  std::int64_t x = a.x + sx * nx, y = a.y + sy * ny;
  // The walk's error term after nx and ny steps (small, though its two products are not).
  std::int64_t err = static_cast<std::int64_t>(static_cast<__int128>(dx) * (1 + ny) - static_cast<__int128>(dy) * (1 + nx));
  for (std::int64_t k = k0; k < k1; ++k) {
    plot(static_cast<int>(x), static_cast<int>(y), k);
    const std::int64_t e2 = 2 * err;
    if (e2 >= -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Pixels [first, last] whose centres lie within [xl, xr] of a row.
inline void CentreSpan(double xl, double xr, int& first, int& last) {
  // Pixel i has its centre at i + 0.5, so the span 2.0 to 5.0 gives pixels 2 to 4. Both results
  // are inclusive. A span that misses every centre, such as 2.6 to 2.9, gives first 3 and last 2,
  // which callers must take as empty.
  first = static_cast<int>(std::ceil(xl - 0.5));
  last = static_cast<int>(std::floor(xr - 0.5));
}

// Row span of a box with rounded corners (radii rx, ry; an ellipse when they are half the
// box). Returns false when the row's centre is outside.
bool RoundRow(double L, double T, double R, double B, double rx, double ry, int y, int& first,
              int& last) {
  // A row is judged by its centre line. Within a corner band dy is the distance from the corner's
  // centre as a fraction of ry, and the circle equation turns it into an inset from both sides.
  // For a 10 by 10 box with radii 5, row 0 has dy = 0.9 and an inset of about 2.82, leaving pixels
  // 3 to 6. On the early false returns first and last are not written, so callers must not read
  // them.
  double yc = y + 0.5;
  if (yc < T || yc > B || R <= L) return false;
  double inset = 0;
  if (ry > 0 && rx > 0) {
    double dy = 0;
    if (yc < T + ry) dy = (T + ry - yc) / ry;
    else if (yc > B - ry) dy = (yc - (B - ry)) / ry;
    if (dy > 1) return false;
    // The max keeps rounding from handing a tiny negative number to sqrt, which would make the
    // inset NaN.
    inset = rx * (1 - std::sqrt(std::max(0.0, 1 - dy * dy)));
  }
  CentreSpan(L + inset, R - inset, first, last);
  return first <= last;
}

}  // namespace

// A painted area worked out before painting, so that every pixel is touched once (which
// matters under XOR): 1 brush, 2 pen. Only the part that can be painted is kept, so that a
// huge shape costs no more memory than the image.
struct Canvas::Mask {
  // Codes are stored row by row, box.Width() to a row, and 0 means untouched. A later mark
  // replaces an earlier one, so callers mark the fill first and the pen after it to get the
  // outline on top.
  Rect box;
  // Small shapes (a knob's pointer, a line) keep their codes on the stack.
  std::array<std::uint8_t, 1024> local;
  std::vector<std::uint8_t> heap;
  std::uint8_t* code = local.data();
  Mask(Rect b, Rect area) : box(b.Normalized().Intersect(area)) {
    // An intersection that misses could have negative sides; replacing it with a zero rectangle
    // makes n zero and every mark a no-op.
    if (box.Empty()) box = Rect{};
    const std::size_t n = static_cast<std::size_t>(box.Width()) * box.Height();
    if (n > local.size()) {
      heap.assign(n, 0);
      code = heap.data();
    } else {
      std::fill_n(code, n, std::uint8_t{0});
    }
  }
  // The pointer code may aim at this object's own local array, so a copied mask would go on using
  // the storage of the one it came from.
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;
  void Mark(int x, int y, std::uint8_t c) {
    if (!box.Contains({x, y})) return;
    code[static_cast<std::size_t>(y - box.top) * box.Width() + (x - box.left)] = c;
  }
  // Marks [x0, x1) of row y, clipped to the box.
  void MarkSpan(int x0, int x1, int y, std::uint8_t c) {
    if (y < box.top || y >= box.bottom) return;
    x0 = std::max(x0, box.left);
    x1 = std::min(x1, box.right);
    if (x0 >= x1) return;
    std::uint8_t* row = code + static_cast<std::size_t>(y - box.top) * box.Width();
    std::fill(row + (x0 - box.left), row + (x1 - box.left), c);
  }
  std::uint8_t At(int x, int y) const {
    return code[static_cast<std::size_t>(y - box.top) * box.Width() + (x - box.left)];
  }
};

Brush Brush::Pattern(const Image& picture) {
  Brush b;
  b.style = BrushStyle::Pattern;
  // Takes the top left 8 by 8 pixels of the picture. Cells a smaller picture does not reach become
  // opaque black.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b.pattern[y * 8 + x] = picture.Inside(x, y) ? (picture.At(x, y) | kOpaque) : kOpaque;
  return b;
}

Brush Brush::Pattern(const std::array<std::uint8_t, 8>& rows, Rgb one, Rgb zero) {
  Brush b;
  b.style = BrushStyle::Pattern;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b.pattern[y * 8 + x] = ((rows[y] >> (7 - x)) & 1) ? one.ToPixel() : zero.ToPixel();
  return b;
}

// The canvas keeps just the address, so the image has to outlive all drawing through it.
Canvas::Canvas(Image& image) : image_(&image) {}
Canvas::~Canvas() = default;

// ---- Mapping ----

void Canvas::SetMapping(Point window_origin, Size window_extent, Point viewport_origin,
                        Size viewport_extent) {
  // ToDevice divides by the window extent. A zero extent is ignored and the mapping already in
  // force stays.
  if (window_extent.width == 0 || window_extent.height == 0) return;
  mapped_ = true;
  window_origin_ = window_origin;
  window_extent_ = window_extent;
  viewport_origin_ = viewport_origin;
  viewport_extent_ = viewport_extent;
  face_.reset();  // text sizes follow the mapping
}

void Canvas::ResetMapping() {
  mapped_ = false;
  window_origin_ = viewport_origin_ = Point{};
  window_extent_ = viewport_extent_ = Size{1, 1};
  face_.reset();
}

Point Canvas::ToDevice(Point p) const {
  if (!mapped_) return p;
  auto map = [](int v, int wo, int we, int vo, int ve) {
    // Scales about the window origin, rounds, then adds the viewport origin. With window 0 and
    // extent 100 onto viewport 10 and extent 200, 7 becomes 14 + 10 = 24. Extents of opposite sign
    // mirror the axis.
    return static_cast<int>(std::lround(static_cast<double>(v - wo) * ve / we)) + vo;
  };
  return Point{map(p.x, window_origin_.x, window_extent_.width, viewport_origin_.x,
                   viewport_extent_.width),
               map(p.y, window_origin_.y, window_extent_.height, viewport_origin_.y,
                   viewport_extent_.height)};
}

Rect Canvas::ToDevice(const Rect& r) const {
  // The edges are mapped as points rather than as origin plus size, so rectangles sharing a
  // logical edge also share the device edge and leave no gap. A mirrored mapping swaps the edges,
  // which Normalized puts back in order.
  Point a = ToDevice(Point{r.left, r.top}), b = ToDevice(Point{r.right, r.bottom});
  return Rect{a.x, a.y, b.x, b.y}.Normalized();
}

// A length without direction, so mirroring does not make it negative. It may round to 0: a width
// of 1 at a scale of one quarter does. Pen code therefore raises it to at least 1, and takes pen
// widths from the horizontal scale alone.
int Canvas::DeviceWidth(int logical) const {
  if (!mapped_) return logical;
  return static_cast<int>(std::lround(std::abs(static_cast<double>(logical) *
                                               viewport_extent_.width / window_extent_.width)));
}

int Canvas::DeviceHeight(int logical) const {
  if (!mapped_) return logical;
  return static_cast<int>(std::lround(std::abs(static_cast<double>(logical) *
                                               viewport_extent_.height / window_extent_.height)));
}

// ---- Clip ----

void Canvas::SetClipRect(const Rect& r) {
  // The clip is stored in device pixels, so a later change of mapping does not move it. Setting it
  // also drops the excluded parts, so exclusions have to be made after this call.
  clip_ = ToDevice(r);
  has_clip_ = true;
  excluded_.clear();
}

// Exclusions add up until the clip is set or reset, and they work without a clip rectangle too.
void Canvas::ExcludeClipRect(const Rect& r) {
  Rect d = ToDevice(r);
  if (!d.Empty()) excluded_.push_back(d);
}

void Canvas::ResetClip() {
  has_clip_ = false;
  excluded_.clear();
}

// Excluded parts are not taken out here, as they would not leave a rectangle. Code that limits its
// work to this area still has to test Visible or paint through ForVisible.
Rect Canvas::PaintArea() const {
  Rect c = image_->bounds();
  return has_clip_ ? c.Intersect(clip_) : c;
}

bool Canvas::Visible(int x, int y) const {
  if (!image_->Inside(x, y)) return false;
  if (has_clip_ && !clip_.Contains({x, y})) return false;
  for (const Rect& e : excluded_)
    if (e.Contains({x, y})) return false;
  return true;
}

// Calls f(a, b) from left to right for each visible piece [a, b) of row y. The change is recorded
// here, which is why callbacks write through RowUnmarked. With the row 0 to 10 and 3 to 5
// excluded, f gets (0, 3) and then (5, 10).
template <class F>
void Canvas::ForVisible(int y, int x0, int x1, F&& f) const {
  Rect c = image_->bounds();
  if (has_clip_) c = c.Intersect(clip_);
  if (y < c.top || y >= c.bottom) return;
  x0 = std::max(x0, c.left);
  x1 = std::min(x1, c.right);
  if (x0 >= x1) return;
  // The pieces between excluded parts are marked as one: a little more shown again is harmless.
  image_->changed_.Add(Rect{x0, y, x1, y + 1});
  if (excluded_.empty()) {
    f(x0, x1);
    return;
  }
  // Walk the row, skipping the excluded pieces that cover it.
  int x = x0;
  while (x < x1) {
    int next_cut = x1;
    bool inside_excluded = false;
    for (const Rect& e : excluded_) {
      // Parts that miss this row or end at or before x can't affect what remains. Skipping those
      // already passed is also what keeps the walk moving forward.
      if (y < e.top || y >= e.bottom || e.right <= x) continue;
      if (e.left <= x) {
        inside_excluded = true;
        x = std::max(x, e.right);
        break;
      }
      next_cut = std::min(next_cut, e.left);
    }
    // After jumping over one excluded part the scan starts afresh, because another may cover the
    // new x. The jump may also land beyond x1, which ends the loop without a call.
    if (inside_excluded) continue;
    f(x, next_cut);
    x = next_cut;
  }
}

// ---- Pixels ----

Rgb Canvas::GetPixel(int x, int y) const {
  // Reading heeds the image bounds but not the clip; a point outside the image reads as black.
  Point d = ToDevice(Point{x, y});
  if (!image_->Inside(d.x, d.y)) return kBlack;
  return Rgb::FromPixel(image_->At(d.x, d.y));
}

void Canvas::SetPixel(int x, int y, Rgb c) {
  Point d = ToDevice(Point{x, y});
  // Stores the colour as it is, whatever raster operation is set; PaintPixel is the one that
  // applies it.
  if (Visible(d.x, d.y)) image_->Set(d.x, d.y, c.ToPixel());
}

void Canvas::PaintPixel(int x, int y, std::uint32_t c) {
  if (!Visible(x, y)) return;
  image_->changed_.Add(Rect{x, y, x + 1, y + 1});
  PaintPixelUnmarked(x, y, c);
}

// Does no bounds, clip or change handling. The caller must have tested Visible for this pixel and
// must record the change itself, as StrokeLine does with one rectangle for the whole line.
void Canvas::PaintPixelUnmarked(int x, int y, std::uint32_t c) {
  std::uint32_t* p = image_->RowUnmarked(y) + x;
  *p = ApplyRop(rop_, *p, c);
}

void Canvas::PaintSpan(int y, int x0, int x1, std::uint32_t c) {
  ForVisible(y, x0, x1, [&](int a, int b) {
    std::uint32_t* row = image_->RowUnmarked(y);
    if (rop_ == RasterOp::Copy) {
      SolidSpan(row, a, b, c | kOpaque);
      return;
    }
    for (int x = a; x < b; ++x) row[x] = ApplyRop(rop_, row[x], c);
  });
}

// Long spans are copied from solid_row_, a row kept between calls in which every element equals
// solid_color_. That pair must be updated together, or a later span would come out in the wrong
// colour.
void Canvas::SolidSpan(std::uint32_t* row, int a, int b, std::uint32_t pixel) {
  const int n = b - a;
  if (n < 32) {
    std::fill(row + a, row + b, pixel);
    return;
  }
  if (solid_color_ != pixel || static_cast<int>(solid_row_.size()) < n) {
    // Clearing on a new colour lets the row shrink to what is needed now: after 1000 red pixels, a
    // blue span of 40 writes 40 elements, not 1000. With the same colour the row just grows.
    if (solid_color_ != pixel) solid_row_.clear();
    solid_row_.assign(std::max<std::size_t>(static_cast<std::size_t>(n), solid_row_.size()), pixel);
    solid_color_ = pixel;
  }
  std::memcpy(row + a, solid_row_.data(), sizeof(std::uint32_t) * static_cast<std::size_t>(n));
}

// Writes the pixel value unchanged, alpha included, and ignores the raster operation.
void Canvas::RawSpan(int y, int x0, int x1, std::uint32_t pixel) {
  ForVisible(y, x0, x1, [&](int a, int b) { SolidSpan(image_->RowUnmarked(y), a, b, pixel); });
}

void Canvas::BrushSpan(int y, int x0, int x1, const Brush& b, bool use_rop) {
  if (b.style == BrushStyle::Hollow) return;
  // Outline shapes fill with the canvas's raster operation, while FillRect passes false and gets a
  // plain copy.
  RasterOp op = use_rop ? rop_ : RasterOp::Copy;
  ForVisible(y, x0, x1, [&](int a, int e) {
    std::uint32_t* row = image_->RowUnmarked(y);
    if (b.style == BrushStyle::Solid) {
      std::uint32_t c = b.color.ToPixel();
      if (op == RasterOp::Copy) {
        SolidSpan(row, a, e, c);
        return;
      }
      for (int x = a; x < e; ++x) row[x] = ApplyRop(op, row[x], c);
      return;
    }
    // The pattern is anchored to the image's origin, not to the shape, so neighbouring shapes join
    // without a seam. Pixel (10, 9) takes column 2 of row 1, that is element 10.
    const std::uint32_t* pat = b.pattern.data() + (y & 7) * 8;
    for (int x = a; x < e; ++x) row[x] = ApplyRop(op, row[x], pat[x & 7]);
  });
}

void Canvas::PaintMask(const Mask& m) {
  std::uint32_t pen = pen_.color.ToPixel();
  const int width = m.box.Width();
  // The direct route ignores excluded parts, raster operations and patterns, so each of them has
  // to be ruled out here. A new brush style or clip feature would need the same check.
  if (excluded_.empty() && rop_ == RasterOp::Copy && brush_.style != BrushStyle::Pattern) {
    // Plain colours straight into the rows: the same pixels as the spans below, without a
    // call per run (small shapes are mostly runs of a pixel or two).
    Rect c = image_->bounds();
    if (has_clip_) c = c.Intersect(clip_);
    c = c.Intersect(m.box);
    // The whole clipped box is reported as changed, including pixels whose code is 0.
    image_->changed_.Add(c);
    const std::uint32_t pen_pixel = pen | kOpaque, brush_pixel = brush_.color.ToPixel();
    // With a hollow brush, code 1 leaves the pixel as it was.
    const bool fill = brush_.style == BrushStyle::Solid;
    for (int y = c.top; y < c.bottom; ++y) {
      std::uint32_t* row = image_->RowUnmarked(y);
      const std::uint8_t* codes = m.code + static_cast<std::size_t>(y - m.box.top) * width;
      for (int x = c.left; x < c.right; ++x) {
        const std::uint8_t code = codes[x - m.box.left];
        if (code == 2) row[x] = pen_pixel;
        else if (code == 1 && fill) row[x] = brush_pixel;
      }
    }
    return;
  }
  for (int y = m.box.top; y < m.box.bottom; ++y) {
    const std::uint8_t* codes = m.code + static_cast<std::size_t>(y - m.box.top) * width;
    int x = 0;
    // Neighbouring pixels of equal code are joined into one run, so clipping is worked out once
    // per run. Runs of code 0 are stepped over.
    while (x < width) {
      std::uint8_t c = codes[x];
      int e = x + 1;
      while (e < width && codes[e] == c) ++e;
      if (c == 2) PaintSpan(y, m.box.left + x, m.box.left + e, pen);
      else if (c == 1) BrushSpan(y, m.box.left + x, m.box.left + e, brush_, true);
      x = e;
    }
  }
}

// ---- Lines ----

void Canvas::MoveTo(int x, int y) {
  // The position is kept in logical units and mapped when LineTo uses it. Restarting the dash
  // phase here lets a chain of LineTo calls carry its dashes on from one line to the next.
  position_ = Point{x, y};
  dash_phase_ = 0;
}

void Canvas::StrokeLine(Point a, Point b, bool paint_end) {
  if (pen_.style == PenStyle::Null) return;
  int w = std::max(1, DeviceWidth(pen_.width));
  if (w == 1) {
    std::uint32_t c = pen_.color.ToPixel();
    const int phase = dash_phase_;
    // The index of the end pixel, equal to the longer of the two distances. From (0,0) to (5,0) it
    // is 5; without the end, x = 0 to 4 are painted and the next line starts at (5,0) with the
    // phase advanced by 5. Were the joint painted by both lines, XOR would erase it.
    const std::int64_t last = std::max(std::abs(std::int64_t{b.x} - a.x), std::abs(std::int64_t{b.y} - a.y));
    // The line's pixels are reported as the one rectangle that bounds them: one change
    // recorded per line, not per pixel.
    Rect painted;
    BresenhamWithin(a, b, PaintArea(), [&](int x, int y, std::int64_t k) {
      if (!paint_end && k == last) return;
      if (!DashOn(pen_.style, static_cast<int>(phase + k)) || !Visible(x, y)) return;
      PaintPixelUnmarked(x, y, c);
      painted = Bound(painted, Rect{x, y, x + 1, y + 1});
    });
    image_->changed_.Add(painted);
    // The phase moves on by the full length even if part of the line was clipped away, so clipping
    // does not shift the dashes that follow.
    dash_phase_ = static_cast<int>(phase + last + (paint_end ? 1 : 0));
    return;
  }
  Point pts[2] = {a, b};
  // The pen reaches less than w beyond the end points, and the extra 1 is there because right and
  // bottom are exclusive.
  Rect box{std::min(a.x, b.x) - w, std::min(a.y, b.y) - w, std::max(a.x, b.x) + w + 1,
           std::max(a.y, b.y) + w + 1};
  Mask m(box, PaintArea());
  // A wide pen's round end covers the end point either way.
  StrokePath(pts, false, [&](int x, int y) { m.Mark(x, y, 2); });
  PaintMask(m);
}

// Marks the pen's pixels along a path of device points; segments leave their end point
// to the next one, and an open path leaves its last point unpainted.
template <class Mark>
void Canvas::StrokePath(std::span<const Point> pts, bool closed, Mark&& mark) {
  if (pen_.style == PenStyle::Null || pts.empty()) return;
  int w = std::max(1, DeviceWidth(pen_.width));
  // Dashes apply to pens one pixel wide; wider pens are drawn solid.
  PenStyle style = w == 1 ? pen_.style : PenStyle::Solid;
  // The pen covers offsets -lo to hi, and an even width has its extra pixel to the right and
  // below. Width 4 gives lo = 1 and hi = 2, with the centre c at 0.5.
  int lo = (w - 1) / 2, hi = w / 2;
  double c = (hi - lo) / 2.0, r2 = (w / 2.0) * (w / 2.0) + 0.25;
  // The pen's pixels row by row: row j (from -lo to hi) covers [first[j + lo], last[j + lo]].
  std::vector<int> first(static_cast<std::size_t>(w)), last(static_cast<std::size_t>(w));
  for (int j = -lo; j <= hi; ++j) {
    int a = -lo;
    if (w > 2) {
      const auto inside = [&](int i) { return (i - c) * (i - c) + (j - c) * (j - c) <= r2; };
      // The square root gives a close first guess, and the two loops below settle the exact edge
      // with the inside test. For width 4, r2 is 4.25: row -1 covers 0 to 1 and row 0 covers -1 to
      // 2, so the pen is a 4 by 4 square without its corners.
      a = std::clamp(static_cast<int>(std::ceil(c - std::sqrt(std::max(0.0, r2 - (j - c) * (j - c))))), -lo, hi);
      while (a > -lo && inside(a - 1)) --a;
      while (a < hi && !inside(a)) ++a;
    }
    first[static_cast<std::size_t>(j + lo)] = a;
    last[static_cast<std::size_t>(j + lo)] = (hi - lo) - a;  // the pen is symmetric about c
  }
  // Only pen positions that reach the paint area matter.
  const Rect area = PaintArea();
  // A pen at x covers x - lo to x + hi, so the margins are crosswise: hi on the left and top, lo
  // on the right and bottom.
  const Rect reach{area.left - hi, area.top - hi, area.right + lo, area.bottom + lo};
  // Each position marks only what the one before it did not (the union is the same): a wide
  // pen then costs its width per step, not its area.
  bool have_previous = false;
  Point previous{};
  auto stamp = [&](int x, int y) {
    for (int j = -lo; j <= hi; ++j) {
      const int row = y + j;
      const int a = x + first[static_cast<std::size_t>(j + lo)], b = x + last[static_cast<std::size_t>(j + lo)];
      const int pj = row - previous.y;
      // On rows the previous stamp also covered, just the pixels left of pa and right of pb are
      // new. This holds for any earlier stamp, since all of its pixels are already marked, so
      // positions skipped for being out of reach do no harm.
      if (have_previous && pj >= -lo && pj <= hi) {
        const int pa = previous.x + first[static_cast<std::size_t>(pj + lo)];
        const int pb = previous.x + last[static_cast<std::size_t>(pj + lo)];
        for (int i = a; i <= std::min(b, pa - 1); ++i) mark(i, row);
        for (int i = std::max(a, pb + 1); i <= b; ++i) mark(i, row);
        continue;
      }
      for (int i = a; i <= b; ++i) mark(i, row);
    }
    have_previous = true;
    previous = Point{x, y};
  };
  auto plot = [&](int x, int y, std::int64_t phase) {
    if (style != PenStyle::Solid && !DashOn(style, static_cast<int>(phase))) return;
    if (w == 1) {
      mark(x, y);
      return;
    }
    if (reach.Contains({x, y})) stamp(x, y);
  };
  std::int64_t phase = 0;
  std::size_t n = pts.size();
  std::size_t segments = closed ? n : n - 1;
  for (std::size_t s = 0; s < segments; ++s) {
    Point a = pts[s], b = pts[(s + 1) % n];
    const std::int64_t length = std::max(std::abs(std::int64_t{b.x} - a.x), std::abs(std::int64_t{b.y} - a.y));
    BresenhamWithin(a, b, reach, [&](int x, int y, std::int64_t k) {
      // The end pixel belongs to the next segment, so corners are plotted once and a segment of
      // zero length plots nothing. The phase runs on across segments, which carries dashes round
      // corners.
      if (k == length) return;
      plot(x, y, phase + k);
    });
    phase += length;
  }
  // A path of one point has no segment that plots anything, so its dot is made here.
  if (n == 1) plot(pts[0].x, pts[0].y, phase);
  // A wide pen rounds the last end too.
  if (!closed && w > 1 && n > 1) plot(pts[n - 1].x, pts[n - 1].y, phase);
}

void Canvas::LineTo(int x, int y) {
  // Both ends go through the mapping in force now, even if the position was set under another. The
  // end pixel is left for the next line.
  Point a = ToDevice(position_), b = ToDevice(Point{x, y});
  StrokeLine(a, b, false);
  position_ = Point{x, y};
}

void Canvas::Polyline(std::span<const Point> points) {
  if (points.size() < 2 || pen_.style == PenStyle::Null) return;
  std::vector<Point> d;
  d.reserve(points.size());
  // Starts inside out, so the first point sets all four sides.
  Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (Point p : points) {
    Point q = ToDevice(p);
    d.push_back(q);
    box.left = std::min(box.left, q.x);
    box.top = std::min(box.top, q.y);
    box.right = std::max(box.right, q.x);
    box.bottom = std::max(box.bottom, q.y);
  }
  int w = std::max(1, DeviceWidth(pen_.width));
  if (w == 1) {
    // A thin line that crosses itself yields the same pixel more than once. The points are
    // collected and handed to PaintPoints, which removes the repeats; wide pens get the same
    // effect from the mask.
    std::vector<Point> marked;
    StrokePath(d, false, [&](int x, int y) {
      if (Visible(x, y)) marked.push_back(Point{x, y});
    });
    PaintPoints(marked);
    return;
  }
  Mask m(Rect{box.left - w, box.top - w, box.right + w + 1, box.bottom + w + 1}, PaintArea());
  StrokePath(d, false, [&](int x, int y) { m.Mark(x, y, 2); });
  PaintMask(m);
}

// Sorts and thins out the caller's vector in place. Sorting is needed because unique drops just
// neighbouring duplicates.
void Canvas::PaintPoints(std::vector<Point>& points) {
  std::sort(points.begin(), points.end(),
            [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::uint32_t c = pen_.color.ToPixel();
  for (Point p : points) PaintPixel(p.x, p.y, c);
}

void Canvas::PolyBezier(std::span<const Point> points) {
  // Each curve takes three more points and starts where the one before ended, so valid counts are
  // 4, 7, 10 and so on. Any other count draws nothing.
  if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
  std::vector<Point> flat{points[0]};
  for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
    Point p0 = points[i], p1 = points[i + 1], p2 = points[i + 2], p3 = points[i + 3];
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y);
    // The control polygon is at least as long as the curve, so this aims at steps of no more than
    // about three units: a length of 90 gives 30 steps. The limits keep tiny curves from
    // collapsing and huge ones from costing too much. Lengths are logical, as Polyline does the
    // mapping later.
    int steps = std::clamp(static_cast<int>(len / 3), 2, 256);
    for (int s = 1; s <= steps; ++s) {
      double t = static_cast<double>(s) / steps, u = 1 - t;
      double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
      double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
      Point q{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
      // Steps that round to the same point are dropped; a curve that collapses to a single point
      // draws nothing.
      if (!(q == flat.back())) flat.push_back(q);
    }
  }
  if (flat.size() < 2) return;
  Polyline(flat);
}

// ---- Shapes ----

void Canvas::Rectangle(const Rect& logical) {
  Rect r = ToDevice(logical);
  if (pen_.style == PenStyle::Null) {
    // Without a pen the last row and column stay unpainted, so the fill is one pixel smaller each
    // way than the rectangle.
    for (int y = r.top; y < r.bottom - 1; ++y) BrushSpan(y, r.left, r.right - 1, brush_, true);
    return;
  }
  int w = std::max(1, DeviceWidth(pen_.width));
  // Dashed borders can't be painted as spans, so the inside is filled first and the border pixels
  // are gathered separately. The two sets don't overlap.
  if (w == 1 && pen_.style != PenStyle::Solid) {
    if (r.Width() < 1 || r.Height() < 1) return;
    Point corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                        {r.left, r.bottom - 1}};
    for (int y = r.top + 1; y < r.bottom - 1; ++y) BrushSpan(y, r.left + 1, r.right - 1, brush_, true);
    std::vector<Point> marked;
    auto mark = [&](int x, int y) { marked.push_back(Point{x, y}); };
    // A rectangle one pixel thick has its opposite corners on one straight line, which is drawn
    // solid with both ends included.
    if (r.Width() == 1 || r.Height() == 1) {
      Bresenham(corners[0], corners[2], mark);
    } else {
      StrokePath(corners, true, mark);
    }
    PaintPoints(marked);
    return;
  }
  // The border is centred on the edge pixels, with the odd pixel of an even width going right and
  // down as in StrokePath. For width 3 the left border runs from r.left - 1 to r.left + 1, so
  // inner starts at r.left + 2. Each row is then cut into pen, brush and pen pieces that touch
  // without overlapping.
  Rect outer{r.left - (w - 1) / 2, r.top - (w - 1) / 2, r.right + w / 2, r.bottom + w / 2};
  Rect inner{r.left + w / 2 + 1, r.top + w / 2 + 1, r.right - 1 - (w - 1) / 2,
             r.bottom - 1 - (w - 1) / 2};
  if (outer.Empty()) return;
  std::uint32_t pen = pen_.color.ToPixel();
  for (int y = outer.top; y < outer.bottom; ++y) {
    if (inner.Empty() || y < inner.top || y >= inner.bottom) {
      PaintSpan(y, outer.left, outer.right, pen);
      continue;
    }
    PaintSpan(y, outer.left, inner.left, pen);
    BrushSpan(y, inner.left, inner.right, brush_, true);
    PaintSpan(y, inner.right, outer.right, pen);
  }
}

void Canvas::RoundShape(Rect r, int ew, int eh) {
  int w = pen_.style == PenStyle::Null ? 0 : std::max(1, DeviceWidth(pen_.width));
  // The outer outline grows by the pen's overhang, as in Rectangle, and the inner one lies w
  // inside it. Each row's span between the two is pen and the rest is brush. The values ew and eh
  // are full corner diameters, hence the halving.
  double L = r.left - (w > 0 ? (w - 1) / 2 : 0), T = r.top - (w > 0 ? (w - 1) / 2 : 0);
  double R = r.right + w / 2, B = r.bottom + w / 2;
  double rx = std::min(ew / 2.0, (R - L) / 2), ry = std::min(eh / 2.0, (B - T) / 2);
  double iL = L + w, iT = T + w, iR = R - w, iB = B - w;
  double irx = std::max(0.0, rx - w), iry = std::max(0.0, ry - w);
  std::uint32_t pen = pen_.color.ToPixel();
  for (int y = static_cast<int>(std::floor(T)); y < static_cast<int>(std::ceil(B)); ++y) {
    int a, b;
    if (!RoundRow(L, T, R, B, rx, ry, y, a, b)) continue;
    int ia, ib;
    // Without a pen the inner span is simply the outer one, so the brush fills the whole row.
    bool in = w > 0 ? RoundRow(iL, iT, iR, iB, irx, iry, y, ia, ib) : (ia = a, ib = b, true);
    if (!in) {
      PaintSpan(y, a, b + 1, pen);
      continue;
    }
    // Keeps the inner span within the outer one, so the three pieces drawn below can't spill
    // outside the shape.
    ia = std::max(ia, a);
    ib = std::min(ib, b);
    if (w > 0) PaintSpan(y, a, ia, pen);
    BrushSpan(y, ia, ib + 1, brush_, true);
    if (w > 0) PaintSpan(y, ib + 1, b + 1, pen);
  }
}

void Canvas::RoundRect(const Rect& r, int corner_width, int corner_height) {
  RoundShape(ToDevice(r), DeviceWidth(corner_width), DeviceHeight(corner_height));
}

void Canvas::Ellipse(const Rect& r) {
  Rect d = ToDevice(r);
  // Corners as wide and high as the box itself leave no straight sides, which makes an ellipse.
  RoundShape(d, d.Width(), d.Height());
}

void Canvas::Pie(const Rect& logical, Point start, Point end) {
  Rect r = ToDevice(logical);
  Point s = ToDevice(start), e = ToDevice(end);
  int w = pen_.style == PenStyle::Null ? 0 : std::max(1, DeviceWidth(pen_.width));
  double L = r.left - (w > 0 ? (w - 1) / 2 : 0), T = r.top - (w > 0 ? (w - 1) / 2 : 0);
  double R = r.right + w / 2, B = r.bottom + w / 2;
  double cx = (L + R) / 2, cy = (T + B) / 2;
  double rx = (R - L) / 2, ry = (B - T) / 2;
  if (rx <= 0 || ry <= 0) return;
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Device y grows downward, so it is flipped to make angles grow counterclockwise on screen. The
  // two points give directions from the centre and need not lie on the ellipse.
  double a0 = std::atan2(cy - s.y, s.x - cx), a1 = std::atan2(cy - e.y, e.x - cx);
  // The pie runs counterclockwise from start to end. The difference can be as low as about minus
  // one turn, and adding two turns keeps fmod's argument positive. Start at the right and end at
  // the top gives a quarter turn; swapped, it gives three quarters.
  double sweep = std::fmod(a1 - a0 + 2 * kTwoPi, kTwoPi);
  // Start and end in the same direction mean the whole ellipse, not an empty slice.
  if (sweep == 0) sweep = kTwoPi;
  auto in_sweep = [&](double px, double py) {
    double a = std::atan2(cy - py, px - cx);
    return std::fmod(a - a0 + 2 * kTwoPi, kTwoPi) <= sweep;
  };
  Mask m(Rect{static_cast<int>(std::floor(L)), static_cast<int>(std::floor(T)),
              static_cast<int>(std::ceil(R)), static_cast<int>(std::ceil(B))},
         PaintArea());
  for (int y = m.box.top; y < m.box.bottom; ++y) {
    int a, b, ia = 1, ib = 0;
    if (!RoundRow(L, T, R, B, rx, ry, y, a, b)) continue;
    bool inner = w > 0 && RoundRow(L + w, T + w, R - w, B - w, std::max(0.0, rx - w),
                                   std::max(0.0, ry - w), y, ia, ib);
    for (int x = std::max(a, m.box.left); x <= std::min(b, m.box.right - 1); ++x) {
      if (!in_sweep(x + 0.5, y + 0.5)) continue;
      // A pixel belongs to the ring if its row misses the inner ellipse or if it lies beside the
      // inner span. ia and ib are meaningful just when inner is true, so that test has to come
      // first.
      bool ring = w > 0 && (!inner || x < ia || x > ib);
      m.Mark(x, y, ring ? 2 : 1);
    }
  }
  if (w > 0) {
    Point centre{static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy))};
    auto arc_end = [&](double a) {
      double ex = cx + (rx - 0.5) * std::cos(a), ey = cy - (ry - 0.5) * std::sin(a);
      return Point{static_cast<int>(std::floor(ex)), static_cast<int>(std::floor(ey))};
    };
    Point spokes[3] = {arc_end(a0), centre, arc_end(a0 + sweep)};
    // A full turn gets no lines to the centre. For a slice they are marked after the fill, so they
    // replace its codes.
    if (sweep < kTwoPi) StrokePath(spokes, false, [&](int x, int y) { m.Mark(x, y, 2); });
    // StrokePath leaves the last point of an open path unpainted when the pen is one pixel wide,
    // so the end of the second spoke is marked here.
    m.Mark(spokes[2].x, spokes[2].y, 2);
  }
  PaintMask(m);
}

void Canvas::Polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  // Small polygons (a knob's pointer) work from the stack.
  std::array<std::byte, 1024> scratch;
  // The pool hands out memory from scratch and turns to the heap when that runs out. It does not
  // reuse what a growing vector gives up, which is why the vectors below reserve their size first.
  // Scratch and pool must be declared before those vectors, so that they are destroyed after them.
  std::pmr::monotonic_buffer_resource pool(scratch.data(), scratch.size());
  std::pmr::vector<Point> d(&pool);
  d.reserve(points.size());
  Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (Point p : points) {
    Point q = ToDevice(p);
    d.push_back(q);
    box.left = std::min(box.left, q.x);
    box.top = std::min(box.top, q.y);
    box.right = std::max(box.right, q.x);
    box.bottom = std::max(box.bottom, q.y);
  }
  int w = std::max(1, DeviceWidth(pen_.width));
  Mask m(Rect{box.left - w, box.top - w, box.right + w + 1, box.bottom + w + 1}, PaintArea());
  if (brush_.style != BrushStyle::Hollow) {
    // Each edge crosses a row's centre at x = a.x + (y + 0.5 - a.y)(b.x - a.x) / (b.y - a.y);
    // its first covered pixel is ceil(x - 0.5). Worked out exactly in integers:
    // ceil((2 a.x q + 2 (2y + 1 - 2 a.y)(b.x - a.x) - q) / (2 q)) with q = 2 (b.y - a.y).
    struct Edge {
      std::int64_t ax, ay, dx, dy;
      int low, high;
    };
    std::pmr::vector<Edge> edges(&pool);
    edges.reserve(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
      const Point a = d[i], b = d[(i + 1) % d.size()];
      // A level edge crosses no row centre and would divide by zero, so it is left out.
      if (a.y != b.y) edges.push_back(Edge{a.x, a.y, b.x - a.x, b.y - a.y, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    // Integer division rounds toward zero, which is already upward for a negative quotient: -7 / 2
    // gives -3, while 7 / 2 has to be raised to 4. Edges that run upward bring a negative divisor,
    // so the signs are turned first.
    const auto ceil_div = [](std::int64_t p, std::int64_t q) {
      if (q < 0) {
        p = -p;
        q = -q;
      }
      return p >= 0 ? (p + q - 1) / q : -((-p) / q);
    };
    std::pmr::vector<int> xs(&pool);
    xs.reserve(edges.size());
    for (int y = std::max(box.top, m.box.top); y < std::min(box.bottom, m.box.bottom); ++y) {
      xs.clear();
      for (const Edge& e : edges) {
        // The half-open range counts a corner shared by two edges once, so every row of the closed
        // outline has an even number of crossings.
        if (y < e.low || y >= e.high) continue;  // the row's centre y + 0.5 lies in [low, high)
        const std::int64_t q = 2 * e.dy;
        // For an edge from (0,0) to (4,8), row 3 has its centre at 3.5 and crosses at x = 1.75.
        // Here q = 16, the numerator is 56 - 16 = 40, and 40 / 32 rounded up gives 2 as the first
        // covered pixel.
        xs.push_back(static_cast<int>(ceil_div(2 * e.ax * q + 2 * (2 * y + 1 - 2 * e.ay) * e.dx - q, 2 * q)));
      }
      // Two crossings are the usual case for a convex shape, and a swap spares it the sort.
      if (xs.size() == 2) {
        if (xs[1] < xs[0]) std::swap(xs[0], xs[1]);
      } else {
        std::sort(xs.begin(), xs.end());
      }
      // Crossings are taken in pairs, inside between the first and second, outside up to the
      // third, so overlapping parts of a polygon can leave holes. The right end is exclusive, so
      // fills on either side of a common edge don't overlap.
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) m.MarkSpan(xs[i], xs[i + 1], y, 1);
    }
  }
  // Marked after the fill so that the outline replaces code 1. A null pen marks nothing here and
  // leaves just the fill.
  StrokePath(std::span<const Point>(d.data(), d.size()), true, [&](int x, int y) { m.Mark(x, y, 2); });
  PaintMask(m);
}

// Uses the brush it is given rather than the canvas's own, and overwrites whatever raster
// operation is set.
void Canvas::FillRect(const Rect& logical, const Brush& brush) {
  Rect r = ToDevice(logical);
  for (int y = r.top; y < r.bottom; ++y) BrushSpan(y, r.left, r.right, brush, false);
}

// Inverting the same rectangle twice brings the colours back, as long as the mapping and clip are
// unchanged.
void Canvas::InvertRect(const Rect& logical) {
  Rect r = ToDevice(logical);
  for (int y = r.top; y < r.bottom; ++y)
    ForVisible(y, r.left, r.right, [&](int a, int b) {
      std::uint32_t* row = image_->RowUnmarked(y);
      for (int x = a; x < b; ++x) row[x] = (~row[x] & 0xFFFFFFu) | kOpaque;
    });
}

// ---- Copies ----
namespace {

// A source that may be the destination itself is read from a copy.
const Image& StableSource(const Image& src, const Image* dest, const Rect& part, Image& holder,
                          Point& shift) {
  // Copying within one image row by row would read rows already overwritten: moving a picture down
  // by one row would repeat its first row all the way. The result may refer to holder, so the
  // caller has to keep holder alive while reading. Source coordinates become coordinates of the
  // returned image by subtracting shift, which is zero when no copy was made.
  shift = Point{};
  if (&src != dest) return src;
  holder = src.Crop(part);
  Rect c = part.Intersect(src.bounds());
  shift = Point{c.left, c.top};
  return holder;
}

}  // namespace

void Canvas::Copy(Point dest, const Image& src, const Rect& src_rect, CopyMode mode) {
  Point d = ToDevice(dest);
  Rect s = src_rect.Normalized();
  // Clip the source to its image and move the destination with it.
  Rect sc = s.Intersect(src.bounds());
  if (sc.Empty()) return;
  // Cutting pixels off the left or top of the source must move the destination equally. A source
  // starting at -3 is cut to 0, and d.x moves right by 3.
  d.x += sc.left - s.left;
  d.y += sc.top - s.top;
  Image holder;
  Point shift;
  const Image& from = StableSource(src, image_, sc, holder, shift);
  for (int row = 0; row < sc.Height(); ++row) {
    int y = d.y + row;
    const std::uint32_t* srow = from.Row(sc.top + row - shift.y) + (sc.left - shift.x);
    ForVisible(y, d.x, d.x + sc.Width(), [&](int a, int b) {
      std::uint32_t* drow = image_->RowUnmarked(y);
      // When clipping makes the piece start at a rather than d.x, the source has to skip as many
      // pixels.
      const std::uint32_t* sp = srow + (a - d.x);
      if (mode == CopyMode::Copy) {
        std::memcpy(drow + a, sp, sizeof(std::uint32_t) * (b - a));
        return;
      }
      for (int x = a; x < b; ++x) drow[x] = ApplyCopy(mode, drow[x], sp[x - a]);
    });
  }
}

void Canvas::StretchCopy(const Rect& dest, const Image& src, const Rect& src_rect, CopyMode mode) {
  Rect d = ToDevice(dest), s = src_rect.Normalized();
  if (d.Empty() || s.Empty()) return;
  // At equal sizes no scaling is needed, so Copy does the work. It maps its destination itself,
  // hence the logical corner and not the device one.
  if (d.Width() == s.Width() && d.Height() == s.Height()) {
    Copy(Point{dest.left < dest.right ? dest.left : dest.right,
               dest.top < dest.bottom ? dest.top : dest.bottom},
         src, s, mode);
    return;
  }
  Image holder;
  Point shift;
  const Image& from = StableSource(src, image_, src.bounds(), holder, shift);
  for (int y = d.top; y < d.bottom; ++y) {
    // Picks the nearest source row at or above the scaled position, without blending. With 2
    // source rows on 6 device rows, rows 0 to 2 show the first and 3 to 5 the second. The product
    // is taken in 64 bits because two large sizes could overflow an int.
    int sy = s.top + static_cast<int>(static_cast<std::int64_t>(y - d.top) * s.Height() / d.Height());
    // The source rectangle is not cut to its image, as that would change the scale. Destination
    // pixels whose source falls outside are left as they were.
    if (sy < 0 || sy >= src.height()) continue;
    ForVisible(y, d.left, d.right, [&](int a, int b) {
      std::uint32_t* drow = image_->RowUnmarked(y);
      for (int x = a; x < b; ++x) {
        int sx = s.left + static_cast<int>(static_cast<std::int64_t>(x - d.left) * s.Width() / d.Width());
        if (sx < 0 || sx >= src.width()) continue;
        drow[x] = ApplyCopy(mode, drow[x], from.At(sx - shift.x, sy - shift.y));
      }
    });
  }
}

void Canvas::CopyKeyed(const Rect& dest, const Image& src, const Rect& src_rect, Rgb key) {
  Rect d = ToDevice(dest), s = src_rect.Normalized();
  if (d.Empty() || s.Empty()) return;
  Image holder;
  Point shift;
  const Image& from = StableSource(src, image_, src.bounds(), holder, shift);
  const std::uint32_t k = key.ToHex();
  for (int y = d.top; y < d.bottom; ++y) {
    int sy = s.top + static_cast<int>(static_cast<std::int64_t>(y - d.top) * s.Height() / d.Height());
    if (sy < 0 || sy >= src.height()) continue;
    ForVisible(y, d.left, d.right, [&](int a, int b) {
      std::uint32_t* drow = image_->RowUnmarked(y);
      for (int x = a; x < b; ++x) {
        int sx = s.left + static_cast<int>(static_cast<std::int64_t>(x - d.left) * s.Width() / d.Width());
        if (sx < 0 || sx >= src.width()) continue;
        std::uint32_t p = from.At(sx - shift.x, sy - shift.y);
        // The key is compared by colour alone, ignoring the source's alpha. Pixels that match
        // leave the destination showing through, and the others are stored as opaque.
        if ((p & 0xFFFFFFu) != k) drow[x] = p | kOpaque;
      }
    });
  }
}

void Canvas::CopyMasked(Point dest, const Image& src, const Image& mask, const Rect& src_rect) {
  Point d = ToDevice(dest);
  Rect s = src_rect.Normalized();
  Rect sc = s.Intersect(src.bounds());
  if (sc.Empty()) return;
  d.x += sc.left - s.left;
  d.y += sc.top - s.top;
  Image holder;
  Point shift;
  const Image& from = StableSource(src, image_, sc, holder, shift);
  for (int row = 0; row < sc.Height(); ++row) {
    int y = d.y + row, sy = sc.top + row;
    ForVisible(y, d.x, d.x + sc.Width(), [&](int a, int b) {
      std::uint32_t* drow = image_->RowUnmarked(y);
      for (int x = a; x < b; ++x) {
        int sx = sc.left + (x - d.x);
        // The mask shares the source's coordinates, so shift does not apply to it. Any mask colour
        // other than black keeps the destination pixel, while places beyond the mask's edge are
        // copied.
        if (mask.Inside(sx, sy) && (mask.At(sx, sy) & 0xFFFFFFu) != 0) continue;
        drow[x] = from.At(sx - shift.x, sy - shift.y);
      }
    });
  }
}

void Canvas::DrawAlpha(Point dest, const Image& src) {
  Point d = ToDevice(dest);
  for (int sy = 0; sy < src.height(); ++sy) {
    int y = d.y + sy;
    ForVisible(y, d.x, d.x + src.width(), [&](int a, int b) {
      std::uint32_t* drow = image_->RowUnmarked(y);
      const std::uint32_t* srow = src.Row(sy);
      for (int x = a; x < b; ++x) {
        std::uint32_t p = srow[x - d.x];
        std::uint32_t al = p >> 24;
        if (al == 0) continue;
        // Full and zero alpha need no blending and are settled early, so the arithmetic runs just
        // for partly transparent pixels.
        if (al == 255) {
          drow[x] = p;
          continue;
        }
        std::uint32_t q = drow[x], out = kOpaque;
        for (int sh = 0; sh < 24; sh += 8) {
          std::uint32_t sc = (p >> sh) & 0xFF, dc = (q >> sh) & 0xFF;
          // Mixes each channel in proportion to the source's alpha, with 127 added so that the
          // division rounds to nearest. Source 200 at alpha 128 over 100 gives (25600 + 12700 +
          // 127) / 255 = 150. The source colours must not already be multiplied by alpha, and the
          // result is opaque whatever the destination's alpha was.
          out |= ((sc * al + dc * (255 - al) + 127) / 255) << sh;
        }
        drow[x] = out;
      }
    });
  }
}

}  // namespace plat::gfx
