/*
 * Shows a picture on a form and keeps lists of equal-sized cells: a list cuts or pads what it is
 * given to its cell size, and CopyTo hands one cell to an Image through SetPicture, which also
 * asks for a repaint.
 */
#include "platform/ui/pictures.h"

#include <algorithm>

namespace plat::ui {

// ---- Image and image list ----

void Image::SetPicture(gfx::Image picture) {
  // The canvas was built on the old picture, so canvas() must make a new one; a reference it
  // returned earlier is dead after this.
  canvas_.reset();
  picture_ = std::move(picture);
  Invalidate();
}

gfx::Canvas& Image::canvas() {
  if (picture_.empty()) picture_ = gfx::Image(std::max(1, Width()), std::max(1, Height()), gfx::kWhite.ToPixel());
  if (!canvas_) canvas_ = std::make_unique<gfx::Canvas>(picture_);
  return *canvas_;
}

void Image::Paint(gfx::Canvas& c) {
  if (picture_.empty()) return;
  const Rect src = picture_.bounds();
  const Rect dest = stretch ? ClientRect() : Rect{0, 0, picture_.width(), picture_.height()};
  if (transparent) {
    const gfx::Rgb key = gfx::Rgb::FromPixel(picture_.At(0, picture_.height() - 1));
    // `dest` already allows for `stretch`, so a keyed picture can be stretched too.
    c.CopyKeyed(dest, picture_, src, key);
  } else if (stretch) {
    c.StretchCopy(dest, picture_, src);
  } else {
    c.Copy(Point{0, 0}, picture_, src);
  }
}

int ImageList::Add(const gfx::Image& picture) {
  gfx::Image cell(width_, height_, gfx::kWhite.ToPixel());
  gfx::Canvas c(cell);
  c.Copy(Point{0, 0}, picture, picture.bounds());
  images_.push_back(std::move(cell));
  return Count() - 1;
}

// A remainder narrower than a cell is dropped: with cells 16 wide, a strip of 50 gives cells at 0,
// 16 and 32.
void ImageList::AddStrip(const gfx::Image& strip) {
  for (int x = 0; x + width_ <= strip.width(); x += width_) {
    gfx::Image cell(width_, height_);
    gfx::Canvas c(cell);
    c.Copy(Point{0, 0}, strip, Rect{x, 0, x + width_, std::min(height_, strip.height())});
    images_.push_back(std::move(cell));
  }
}

bool ImageList::Draw(gfx::Canvas& c, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return false;
  const gfx::Image& i = images_[static_cast<std::size_t>(index)];
  c.Copy(Point{x, y}, i, i.bounds());
  return true;
}

bool ImageList::GetImage(int index, gfx::Image& out) const {
  if (index < 0 || index >= Count()) return false;
  out = images_[static_cast<std::size_t>(index)];
  return true;
}

// A bad index leaves `image` with the picture it had.
bool ImageList::CopyTo(int index, Image& image) const {
  gfx::Image picture;
  if (!GetImage(index, picture)) return false;
  image.SetPicture(std::move(picture));
  return true;
}

}  // namespace plat::ui
