#include "platform/gfx/image.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

Image::Image(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

void Image::Fill(std::uint32_t p) { std::fill(pixels_.begin(), pixels_.end(), p); }

Image Image::Crop(const Rect& r) const {
  Rect c = r.Normalized().Intersect(bounds());
  if (c.Empty()) return Image();
  Image out(c.Width(), c.Height());
  for (int y = 0; y < c.Height(); ++y)
    std::memcpy(out.Row(y), Row(c.top + y) + c.left, sizeof(std::uint32_t) * c.Width());
  return out;
}

}  // namespace plat::gfx
