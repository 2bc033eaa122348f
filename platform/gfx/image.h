#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace plat::gfx {

namespace detail {
// Leaves new pixels as they come from the heap: an image filled whole right after it is
// made would otherwise be written twice.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// The area of an image written since it was last taken. A copied or assigned image has
// new pixels everywhere, so its area is the whole image whatever the source's was.
struct ChangedArea {
  static constexpr Rect kWhole{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  AreaParts parts = Whole();

  ChangedArea() = default;
  ChangedArea(const ChangedArea&) noexcept {}
  ChangedArea& operator=(const ChangedArea&) noexcept {
    parts = Whole();
    return *this;
  }
  void Add(const Rect& r) { parts.Add(r); }
  static AreaParts Whole() {
    AreaParts a;
    a.Add(kWhole);
    return a;
  }
  // Not part of what an image shows.
  friend bool operator==(const ChangedArea&, const ChangedArea&) { return true; }
};
}  // namespace detail

// A 32-bit image, rows top to bottom, each pixel 0xAARRGGBB. Drawing keeps pixels opaque;
// alpha matters only for icons and for files that carry it.
class PLAT_API Image {
 public:
  Image() = default;
  // A new image is opaque black, as a fresh bitmap is.
  Image(int width, int height, std::uint32_t fill = 0xFF000000u);
  // An image whose pixels are left undefined: only for a caller that writes every one of them
  // before anything reads it.
  static Image Uninitialized(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return Size{width_, height_}; }
  Rect bounds() const { return Rect{0, 0, width_, height_}; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // A writable row counts as written whole.
  std::uint32_t* Row(int y) {
    changed_.Add(Rect{0, y, width_, y + 1});
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  // The row, of which only left <= x < right counts as written.
  std::uint32_t* RowPart(int y, int left, int right) {
    changed_.Add(Rect{left, y, right, y + 1});
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  const std::uint32_t* Row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  std::uint32_t* data() {
    changed_.Add(bounds());
    return pixels_.data();
  }
  const std::uint32_t* data() const { return pixels_.data(); }

  // Out-of-range reads give 0 and writes do nothing.
  std::uint32_t At(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<std::size_t>(y) * width_ + x] : 0;
  }
  void Set(int x, int y, std::uint32_t p) {
    if (!Inside(x, y)) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = p;
    changed_.Add(Rect{x, y, x + 1, y + 1});
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void Fill(std::uint32_t p);
  // The part of this image inside `r` (clipped), as a new image.
  Image Crop(const Rect& r) const;

  // The part written since the last TakeChanged, so that only that part need be shown again:
  // Set, Fill, a canvas and a writable Row widen it; a new, copied or assigned image has
  // changed whole. A writer that bypasses all of these reports with MarkChanged.
  Rect changed() const { return changed_.parts.bound().Intersect(bounds()); }
  Rect TakeChanged() {
    const Rect r = changed();
    changed_.parts.Clear();
    return r;
  }
  // The same, as the few rectangles that cover it: writes far apart stay apart.
  std::vector<Rect> TakeChangedParts() {
    std::vector<Rect> r = changed_.parts.Parts(bounds());
    changed_.parts.Clear();
    return r;
  }
  void MarkChanged(const Rect& r) { changed_.Add(r.Normalized().Intersect(bounds())); }
  // The row written without a record, for a writer that reports a run of writes at once with
  // MarkChanged.
  std::uint32_t* RowUnmarked(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

  friend bool operator==(const Image&, const Image&) = default;

 private:
  friend class Canvas;  // marks the spans it paints

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t, detail::UninitializedAllocator<std::uint32_t>> pixels_;
  detail::ChangedArea changed_;
};

// The smallest rectangle that holds every pixel in which two images differ: empty when they
// are equal, all of `a` when their sizes differ. For showing only what changed.
PLAT_API Rect DifferingArea(const Image& a, const Image& b);

}  // namespace plat::gfx
