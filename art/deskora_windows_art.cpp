// Pictures of the input panel, the rack stereo dialog, the clock-source lamps and the
// effects board pictures of the PATCH window.
#include "art/picture_set.h"

namespace art {
namespace {

constexpr std::uint32_t kKeyColour = Rgb(0xFF00FF);

void Frame(Raster& r, std::uint32_t light, std::uint32_t dark) {
  r.FillRect(0, 0, r.width, 1, light);
  r.FillRect(0, 0, 1, r.height, light);
  r.FillRect(0, r.height - 1, r.width, r.height, dark);
  r.FillRect(r.width - 1, 0, r.width, r.height, dark);
}

// A dark brushed plate with a lighter band along its top.
Raster Plate(int w, int h, std::uint32_t base) {
  Raster r(w, h, base);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 11 == 0) r.Set(x, y, base + 0x0A0A0Au);
  r.FillRect(1, 1, w - 1, 3, base + 0x202020u);
  Frame(r, Rgb(0xA0A0A0), Rgb(0x202020));
  return r;
}

// A board with its chips and edge connector.
Raster Board(int w, int h) {
  Raster r(w, h, Rgb(0x1E5A32));
  for (int k = 0; k < 3; ++k) r.FillRect(5 + k * 11, 8, 13 + k * 11, 20, Rgb(0x202020));
  r.FillRect(4, h - 6, w - 4, h - 2, Rgb(0xC8A040));
  for (int x = 5; x < w - 4; x += 3) r.FillRect(x, h - 6, x + 1, h - 2, Rgb(0x806020));
  Frame(r, Rgb(0x50A070), Rgb(0x0A2A14));
  return r;
}

// An effects board stood on its edge connector, narrow enough to sit between a legend and
// the channel names beside it.
Raster Card(int w, int h) {
  Raster r(w, h, Rgb(0x1E5A32));
  for (int k = 0; k < 3; ++k) r.FillRect(4, 4 + k * 9, w - 4, 10 + k * 9, Rgb(0x202020));
  r.FillRect(3, h - 6, w - 3, h - 2, Rgb(0xC8A040));
  for (int x = 4; x < w - 3; x += 3) r.FillRect(x, h - 6, x + 1, h - 2, Rgb(0x806020));
  Frame(r, Rgb(0x50A070), Rgb(0x0A2A14));
  return r;
}

// A cable joining two racks, on the colour-key background.
Raster Link(int w, int h) {
  Raster r(w, h, kKeyColour);
  r.FillRect(0, h / 2 - 3, w, h / 2 + 3, Rgb(0xE0B030));
  // The bottom-left pixel stays the key colour.
  r.FillRect(0, 0, 6, h - 1, Rgb(0xE0B030));
  r.FillRect(w - 6, 0, w, h - 1, Rgb(0xE0B030));
  r.Disc(w / 2.0, h / 2.0, 12, Rgb(0xF0D060));
  return r;
}

Raster StereoBack(int w, int h) {
  Raster r = Plate(w, h, Rgb(0x3C3C44));
  for (int k = 0; k < 4; ++k) {
    const int top = 20 + k * 100;
    Raster rack = Plate(w - 80, 70, Rgb(0x505058));
    for (int y = 0; y < rack.height; ++y)
      for (int x = 0; x < rack.width; ++x) r.Set(60 + x, top + y, rack.At(x, y));
  }
  return r;
}

Raster Lamp(bool lit) {
  Raster r(9, 9, Rgb(0x404040));
  r.Disc(4.5, 4.5, 3.6, lit ? Rgb(0x20E020) : Rgb(0x1C3A1C));
  return r;
}

}  // namespace

void MakeDeskoraWindowArt(PictureSet& out) {
  out.push_back({Kind::Bitmap, -1, "TINPUT", Plate(153, 89, Rgb(0x303038))});
  out.push_back({Kind::Bitmap, -1, "LOGOPCB", Board(470, 145)});
  out.push_back({Kind::Bitmap, -1, "STEREOBACK", StereoBack(339, 431)});
  out.push_back({Kind::Bitmap, -1, "STEREOLINK", Link(197, 82)});
  out.push_back({Kind::Bitmap, -1, "LAMPON", Lamp(true)});
  out.push_back({Kind::Bitmap, -1, "LAMPOFF", Lamp(false)});
  out.push_back({Kind::Bitmap, -1, "RKBOARD", Card(18, 40)});
}

}  // namespace art
