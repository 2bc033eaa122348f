// Pictures of the graphics tests: known pixels to look up by number and by name.
#include "art/picture_set.h"

namespace art {

void MakeGfxTestArt(PictureSet& out) {
  {
    // 16 x 8: columns of grey steps, so every pixel is known: grey = 16 x column.
    Raster r(16, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) r.Set(x, y, Rgb(0x010101u * static_cast<std::uint32_t>(16 * x)));
    out.push_back({Kind::Bitmap, 101, "", std::move(r)});
  }
  {
    // A named swatch sheet: left half red, right half green, pixel (1, 1) blue.
    Raster r(20, 10, Rgb(0xFF0000));
    r.FillRect(10, 0, 20, 10, Rgb(0x00FF00));
    r.Set(1, 1, Rgb(0x0000FF));
    out.push_back({Kind::Bitmap, -1, "SWATCH", std::move(r)});
  }
  {
    Raster r(32, 32, kClear);
    r.Disc(16, 16, 10, Rgb(0x00A000));
    r.Set(0, 0, 0x80FFFFFFu);  // half-transparent corner
    out.push_back({Kind::Icon, 7, "DOT", std::move(r)});
  }
}

}  // namespace art
