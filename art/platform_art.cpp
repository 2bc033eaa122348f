// Pictures of libplatform: the icons of the plain message box.
#include "art/picture_set.h"

namespace art {
namespace {

Raster RoundIcon(std::uint32_t fill, std::uint32_t edge) {
  Raster r(32, 32, kClear);
  // The order matters: the edge disc of radius 15 goes first and the fill of radius 14 covers all
  // but a ring one pixel wide. Centre 16 falls between pixels 15 and 16, so the disc is
  // symmetrical in the 32 pixels.
  r.Disc(16, 16, 15, edge);
  r.Disc(16, 16, 14, fill);
  return r;
}

}  // namespace

void MakePlatformArt(PictureSet& out) {
  const std::uint32_t white = Rgb(0xFFFFFF);
  {
    Raster r = RoundIcon(Rgb(0xD02020), Rgb(0x801010));
    // Two strokes, three pixels wide, run down rows 10 to 21 as mirror images: columns 10 and 21
    // at i = 0, 15 and 16 at i = 5.
    for (int i = 0; i < 12; ++i) {  // a white cross
      for (int t = -1; t <= 1; ++t) {
        r.Set(10 + i + t, 10 + i, white);
        r.Set(21 - i + t, 10 + i, white);
      }
    }
    out.push_back({Kind::Icon, 1, "ERROR", std::move(r)});
  }
  {
    Raster r = RoundIcon(Rgb(0x2050C0), Rgb(0x103070));
    r.FillRect(13, 7, 19, 10, white);  // a question mark from blocks
    r.FillRect(17, 9, 20, 15, white);
    r.FillRect(15, 14, 18, 19, white);
    r.FillRect(15, 22, 18, 25, white);
    r.FillRect(12, 9, 15, 12, white);
    out.push_back({Kind::Icon, 2, "QUESTION", std::move(r)});
  }
  {
    Raster r(32, 32, kClear);
    // The dark triangle must come first; the smaller yellow one then leaves it showing as a
    // border.
    r.Triangle(16, 1, 31, 30, 1, 30, Rgb(0x806000));
    r.Triangle(16, 3.5, 29, 28.5, 3, 28.5, Rgb(0xF0C020));
    r.FillRect(15, 10, 18, 21, Rgb(0x000000));
    r.FillRect(15, 23, 18, 26, Rgb(0x000000));
    out.push_back({Kind::Icon, 3, "WARNING", std::move(r)});
  }
  {
    Raster r = RoundIcon(Rgb(0x2050C0), Rgb(0x103070));
    r.FillRect(15, 7, 18, 10, white);
    r.FillRect(15, 12, 18, 25, white);
    out.push_back({Kind::Icon, 4, "INFORMATION", std::move(r)});
  }
}

}  // namespace art
