// Pictures of the board firmware loader: "WARNING", 44 x 43, a yellow warning triangle with
// an exclamation mark on the forms' white.
#include "art/picture_set.h"

namespace art {

void MakeFirmwareArt(PictureSet& set) {
  Raster r(44, 43, Rgb(0xFFFFFF));
  // Black edge, then the yellow face inset by two pixels.
  r.Triangle(22, 1, 1, 41, 43, 41, Rgb(0x000000));
  r.Triangle(22, 6.5, 4.5, 39, 39.5, 39, Rgb(0xFFCC00));
  // The mark: a bar and a dot.
  r.FillRect(20, 14, 24, 30, Rgb(0x000000));
  r.FillRect(20, 32, 24, 36, Rgb(0x000000));
  set.push_back({Kind::Bitmap, -1, "WARNING", std::move(r)});
}

}  // namespace art
