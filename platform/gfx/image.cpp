/*
 * Makes, fills, compares and crops 32-bit images. The pixels lie in one vector, row after row, so
 * filling, comparing and copying work on whole runs of memory. Crop makes its result without
 * filling it first and then writes all of it; DifferingArea only reads, and its rectangle tells a
 * caller which part to show again.
 */
#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

Image::Image(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  // One zero side makes both zero, so a 0 x 5 image equals any other empty one; a negative side
  // counts as zero.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

Image Image::Uninitialized(int width, int height) {
  Image out;
  out.width_ = std::max(width, 0);
  out.height_ = std::max(height, 0);
  if (out.width_ == 0 || out.height_ == 0) out.width_ = out.height_ = 0;
  out.pixels_.resize(static_cast<std::size_t>(out.width_) * out.height_);
  return out;
}

void Image::Fill(std::uint32_t p) {
  std::fill(pixels_.begin(), pixels_.end(), p);
  changed_.Add(bounds());
}

Rect DifferingArea(const Image& a, const Image& b) {
  if (a.size() != b.size()) return a.bounds();
  const int w = a.width();
  const std::size_t row_bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(w);
  const auto same = [&](int y) { return std::memcmp(a.Row(y), b.Row(y), row_bytes) == 0; };
  int top = 0, bottom = a.height();
  while (top < bottom && same(top)) ++top;
  if (top == bottom) return Rect{};
  while (same(bottom - 1)) --bottom;
  // Each row widens the bounds only where the part outside them differs (compared whole
  // first, which is fast), so that a band of rows costs little more than comparing it.
  const auto same_span = [](const std::uint32_t* p, const std::uint32_t* q, int from, int to) {
    return from >= to || std::memcmp(p + from, q + from, sizeof(std::uint32_t) * (to - from)) == 0;
  };
  int left = w, right = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* p = a.Row(y);
    const std::uint32_t* q = b.Row(y);
    // The scans inside need no bound, as the span is known to differ. In a 10 wide image,
    // differences at 3 and 6 give left 3 and right 7; later rows are compared only in 0 to 2 and 7
    // to 9.
    if (!same_span(p, q, 0, left)) {
      int x = 0;
      while (p[x] == q[x]) ++x;
      left = x;
    }
    if (!same_span(p, q, std::max(right, left), w)) {
      int r = w;
      while (p[r - 1] == q[r - 1]) --r;
      right = r;
    }
  }
  return Rect{left, top, right, bottom};
}

Image Image::Crop(const Rect& r) const {
  Rect c = r.Normalized().Intersect(bounds());
  if (c.Empty()) return Image();
  Image out = Uninitialized(c.Width(), c.Height());
  for (int y = 0; y < c.Height(); ++y)
    std::memcpy(out.RowUnmarked(y), Row(c.top + y) + c.left, sizeof(std::uint32_t) * c.Width());
  return out;
}

}  // namespace plat::gfx
