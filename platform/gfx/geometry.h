#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace plat::gfx {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(Size, Size) = default;
};

// A rectangle holds the pixels left <= x < right, top <= y < bottom: right and bottom are
// outside it, as in every drawing call of the platform.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Intersect(const Rect& o) const {
    return Rect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
  }
  // Corners put in order.
  Rect Normalized() const {
    return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
  }
  Rect Offset(int dx, int dy) const { return Rect{left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle that holds both; an empty one adds nothing.
inline Rect Bound(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// An area kept as a few rectangles that cover it, beside their bound: drawing spread over a
// picture (meters at both sides, a clock at the top) is shown again part by part, not as the
// one rectangle that holds it all. A rectangle joins a part when that costs next to nothing;
// past kMax parts, the part it grows least.
class AreaParts {
 public:
  static constexpr int kMax = 32;

  void Add(const Rect& r) {
    if (r.Empty()) return;
    bound_ = Bound(bound_, r);
    if (count_ > 0 && Joins(parts_[last_], r)) {  // runs of rows and spans come one after another
      parts_[last_] = Bound(parts_[last_], r);
      return;
    }
    // Most writes land inside a part already there (a picture drawn over its background):
    // looked for first, as it costs a few compares.
    for (int i = 0; i < count_; ++i) {
      if (!Holds(parts_[i], r)) continue;
      last_ = i;
      return;
    }
    for (int i = 0; i < count_; ++i) {
      if (!Joins(parts_[i], r)) continue;
      parts_[i] = Bound(parts_[i], r);
      last_ = i;
      return;
    }
    if (count_ < kMax) {
      parts_[count_] = r;
      last_ = count_++;
      return;
    }
    int best = 0;
    std::int64_t least = -1;
    for (int i = 0; i < count_; ++i) {
      const std::int64_t growth = Area(Bound(parts_[i], r)) - Area(parts_[i]);
      if (least < 0 || growth < least) least = growth, best = i;
    }
    parts_[best] = Bound(parts_[best], r);
    last_ = best;
  }
  void Clear() {
    count_ = 0;
    last_ = 0;
    bound_ = Rect{};
  }
  bool Empty() const { return count_ == 0; }
  const Rect& bound() const { return bound_; }
  // The parts inside `clip`, none of them empty.
  std::vector<Rect> Parts(const Rect& clip) const {
    std::vector<Rect> out;
    for (int i = 0; i < count_; ++i)
      if (const Rect p = parts_[i].Intersect(clip); !p.Empty()) out.push_back(p);
    return out;
  }

 private:
  // A little more than the two cover is cheaper to show as one than as two.
  static constexpr std::int64_t kSlack = 256;
  static std::int64_t Area(const Rect& r) { return std::int64_t{r.Width()} * r.Height(); }
  static bool Holds(const Rect& part, const Rect& r) {
    return r.left >= part.left && r.top >= part.top && r.right <= part.right && r.bottom <= part.bottom;
  }
  static bool Joins(const Rect& part, const Rect& r) { return Area(Bound(part, r)) <= Area(part) + Area(r) + kSlack; }

  std::array<Rect, kMax> parts_{};
  int count_ = 0;
  int last_ = 0;
  Rect bound_;
};

}  // namespace plat::gfx
