// Pictures of the plug-ins' control library: check boxes, control marks, the note picture
// of the time-entry dialog, the background tile and the menu icons. Every plug-in module
// carries them (its generator calls MakeControlLibraryArt), as does each test module that
// runs the library.
#include "art/picture_set.h"

namespace art {
namespace {

constexpr std::uint32_t kInk = 0xFF000000u;
constexpr std::uint32_t kPaper = 0xFFFFFFFFu;

Raster CheckBox(bool on) {
  Raster r(13, 13, Rgb(0x808080));
  r.FillRect(1, 1, 12, 12, kPaper);
  if (on) {
    for (int i = 0; i < 3; ++i) {
      r.Set(3 + i, 6 + i, kInk);
      r.Set(3 + i, 7 + i, kInk);
    }
    for (int i = 0; i < 5; ++i) {
      r.Set(6 + i, 7 - i, kInk);
      r.Set(6 + i, 8 - i, kInk);
    }
  }
  return r;
}

// A small mark for knobs and sliders: a triangle pointing in one of four directions.
Raster Mark(int direction, std::uint32_t colour) {
  Raster r(16, 16, Rgb(0x404040));
  switch (direction & 3) {
    case 0: r.Triangle(8, 2, 14, 13, 2, 13, colour); break;
    case 1: r.Triangle(14, 8, 3, 2, 3, 14, colour); break;
    case 2: r.Triangle(8, 14, 2, 3, 14, 3, colour); break;
    default: r.Triangle(2, 8, 13, 2, 13, 14, colour); break;
  }
  return r;
}

// Five columns by three rows of 32 x 32 cells: plain, triplet and dotted notes, from the
// whole note down to the sixteenth.
Raster Notes() {
  Raster r(160, 96, kPaper);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) {
      const int x0 = col * 32, y0 = row * 32;
      // Cell edges.
      r.FillRect(x0, y0, x0 + 32, y0 + 1, Rgb(0xB4B4B4));
      r.FillRect(x0, y0, x0 + 1, y0 + 32, Rgb(0xB4B4B4));
      const bool hollow = col < 2;
      r.Disc(x0 + 12, y0 + 23, 4.5, kInk);
      if (hollow) r.Disc(x0 + 12, y0 + 23, 2.5, kPaper);
      if (col > 0) r.FillRect(x0 + 16, y0 + 6, x0 + 17, y0 + 23, kInk);  // stem
      for (int flag = 0; flag < col - 2; ++flag)
        r.FillRect(x0 + 17, y0 + 6 + 4 * flag, x0 + 23, y0 + 8 + 4 * flag, kInk);
      if (row == 1) {  // triplet: a small bracket with three dots
        r.FillRect(x0 + 21, y0 + 3, x0 + 29, y0 + 4, kInk);
        for (int d = 0; d < 3; ++d) r.Set(x0 + 22 + 3 * d, y0 + 6, kInk);
      }
      if (row == 2) r.Disc(x0 + 21, y0 + 24, 1.6, kInk);  // dotted
    }
  }
  return r;
}

Raster Tile() {
  Raster r(64, 64, Rgb(0x3A3A3A));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (((x * 7 + y * 13) % 17) == 0) r.Set(x, y, Rgb(0x444444));
  return r;
}

Raster Icon(std::uint32_t fill, int glyph) {
  Raster r(32, 32, kClear);
  r.Disc(16, 16, 14, Rgb(0x202020));
  r.Disc(16, 16, 12.5, fill);
  const std::uint32_t w = kPaper;
  switch (glyph) {
    case 0: r.Triangle(9, 8, 24, 16, 9, 24, w); break;          // turn by right
    case 1: r.FillRect(14, 8, 18, 24, w); break;               // up and down
    case 2: r.Disc(16, 16, 5, w); break;                        // angular
    case 3: r.FillRect(8, 8, 16, 16, w); break;                 // corners
    case 4: r.FillRect(16, 8, 24, 16, w); break;
    case 5: r.FillRect(16, 16, 24, 24, w); break;
    case 6: r.FillRect(8, 16, 16, 24, w); break;
    case 7: r.FillRect(8, 14, 24, 18, w); break;                // edit
    case 8: r.Triangle(8, 22, 24, 10, 24, 22, w); break;        // adjust
    case 9: r.Disc(16, 16, 4, Rgb(0x808080)); break;            // off
    case 10: r.Disc(16, 16, 5, Rgb(0x31A724)); break;           // on
    case 11: r.FillRect(15, 8, 17, 17, w); r.FillRect(15, 15, 23, 17, w); break;  // clock
    case 12:                                                    // exit: a cross
      for (int i = 0; i < 14; ++i)
        for (int t = -1; t <= 1; ++t) {
          r.Set(9 + i + t, 9 + i, w);
          r.Set(22 - i + t, 9 + i, w);
        }
      break;
    case 13: r.Triangle(16, 7, 24, 17, 8, 17, w); break;        // max
    case 14: r.FillRect(9, 14, 23, 18, w); break;               // default
    case 15: r.Triangle(16, 25, 8, 15, 24, 15, w); break;       // min
    case 16: r.Disc(16, 16, 3, w); r.Disc(9, 16, 2, w); r.Disc(23, 16, 2, w); break;
    case 17: r.Triangle(8, 10, 20, 16, 8, 22, w); r.FillRect(20, 10, 23, 22, w); break;  // sequential
    case 18: r.FillRect(8, 8, 24, 11, w); r.FillRect(14, 11, 18, 24, w); break;          // position
    case 19: r.Disc(16, 16, 6, w); r.Disc(16, 16, 3, fill); break;                       // grab
    case 20: r.FillRect(10, 10, 22, 22, w); r.FillRect(13, 13, 19, 19, fill); break;     // captured
    default: r.Triangle(10, 22, 22, 10, 22, 22, w); break;                               // direct
  }
  return r;
}

}  // namespace

void MakeControlLibraryArt(PictureSet& out) {
  out.push_back({Kind::Bitmap, 1500, "", CheckBox(false)});
  out.push_back({Kind::Bitmap, 1501, "", CheckBox(true)});
  out.push_back({Kind::Bitmap, 1502, "", Mark(0, Rgb(0xE6E6E6))});
  out.push_back({Kind::Bitmap, 1503, "", Notes()});
  for (int n = 1504; n <= 1511; ++n)
    out.push_back({Kind::Bitmap, n, "", Mark(n - 1504, n < 1508 ? Rgb(0xFCE31E) : Rgb(0x0F5FE2))});
  out.push_back({Kind::Bitmap, 1512, "", Tile()});
  for (int n = 1513; n <= 1518; ++n) out.push_back({Kind::Bitmap, n, "", Mark(n - 1513, Rgb(0x24A731))});

  static constexpr std::uint32_t kFill[] = {0x2050C0, 0x0F5FE2, 0x7A6B03};
  for (int n = 1600; n <= 1621; ++n) {
    const int k = n - 1600;
    const std::uint32_t fill = n == 1612 ? 0xCC2814 : kFill[k % 3];
    out.push_back({Kind::Icon, n, "", Icon(Rgb(fill), k)});
  }
}

void MakeControlLibraryTestArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  // A toggle's two faces and a three-state selector, in plain colours for pixel probes.
  out.push_back({Kind::Bitmap, 900, "", Raster(20, 16, Rgb(0x0000FF))});
  out.push_back({Kind::Bitmap, 901, "", Raster(20, 16, Rgb(0x00FF00))});
  for (int s = 0; s < 3; ++s)
    out.push_back({Kind::Bitmap, 910 + s, "", Raster(30, 30, Rgb(0x101010u * static_cast<std::uint32_t>(s + 1)))});
  AddControlTestPictures(out);
}

void MakeControlBenchArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  AddControlTestPictures(out);
}

void MakeTestPlugArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  out.push_back({Kind::Bitmap, 498, "", Raster(64, 32, Rgb(0x303060))});
  out.push_back({Kind::Bitmap, 499, "", Raster(304, 370, Rgb(0x202020))});
  out.push_back({Kind::Bitmap, 500, "", Raster(200, 120, Rgb(0x406080))});
  out.push_back({Kind::Bitmap, 501, "", Raster(297, 59, Rgb(0x608040))});
  out.push_back({Kind::Bitmap, 510, "", Raster(20, 12, Rgb(0x505050))});
  out.push_back({Kind::Bitmap, 511, "", Raster(20, 12, Rgb(0xF0C020))});
  out.push_back({Kind::Bitmap, 530, "", Raster(8, 8, Rgb(0xFF0000))});
  out.push_back({Kind::Bitmap, 531, "", Raster(8, 8, Rgb(0x400000))});
  out.push_back({Kind::Bitmap, 552, "", Raster(6, 160, Rgb(0x20E020))});  // peak bar lit
  out.push_back({Kind::Bitmap, 553, "", Raster(6, 160, Rgb(0x103010))});  // and unlit
}

}  // namespace art
