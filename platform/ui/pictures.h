#pragma once

// Pictures on a form, and lists of pictures of one size.

#include <memory>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/ui/form.h"

namespace plat::ui {

// A picture; transparent: the colour of its bottom-left pixel is not drawn.
class PLAT_API Image : public GraphicControl {
 public:
  explicit Image(WinControl* parent) : GraphicControl(parent) {}
  void SetPicture(gfx::Image picture);
  const gfx::Image& picture() const { return picture_; }
  // Drawing on the picture (sized to the control when empty); repaint afterwards.
  gfx::Canvas& canvas();
  bool transparent = false;
  bool stretch = false;
  void Paint(gfx::Canvas& c) override;

 private:
  gfx::Image picture_;
  std::unique_ptr<gfx::Canvas> canvas_;
};

// Pictures of one size.
class PLAT_API ImageList {
 public:
  ImageList(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a picture (cut or padded to the list's size); returns its index.
  int Add(const gfx::Image& picture);
  // Cuts a strip of pictures side by side into the list.
  void AddStrip(const gfx::Image& strip);
  void Clear() { images_.clear(); }
  // False for a bad index.
  bool Draw(gfx::Canvas& c, int x, int y, int index) const;
  bool GetImage(int index, gfx::Image& out) const;
  // Copies picture `index` into an image component.
  bool CopyTo(int index, Image& image) const;

 private:
  int width_, height_;
  std::vector<gfx::Image> images_;
};

}  // namespace plat::ui
