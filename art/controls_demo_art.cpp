// Pictures of the controls demo (a test module): the view's background with its knob
// faces, the fader tracks and thumbs, and the small skin every plug-in module carries.
// Also the plain pictures the control library's own tests and benchmark probe.
#include "art/picture_set.h"

namespace art {
namespace {

constexpr std::uint32_t kPanel = Rgb(0x2C3440);
constexpr std::uint32_t kSlot = Rgb(0x101010);

// The demo's layout: knob centres and fader tracks, in view pixels.
constexpr int kKnobSize = 40, kKnobRow = 30, kKnobPitch = 60, kKnobs = 7;
constexpr int kViewWidth = 460, kViewHeight = 250;

Raster Background() {
  Raster r(kViewWidth, kViewHeight, kPanel);
  r.FillRect(0, 0, kViewWidth, 18, Rgb(0x1C222A));
  r.FillRect(400, 2, 456, 16, Rgb(0x3A6EA5));  // the logo
  r.FillRect(8, 88, 452, 90, Rgb(0x45505C));   // a rule between knobs and faders
  for (int i = 0; i < kKnobs; ++i) {
    const double cx = 20 + i * kKnobPitch + kKnobSize / 2.0, cy = kKnobRow + kKnobSize / 2.0;
    r.Disc(cx, cy, 18.5, Rgb(0x8090A0));
    r.Disc(cx, cy, 16.5, Rgb(0x56606C));
  }
  return r;
}

Raster Track(int w, int h, bool vertical) {
  Raster r(w, h, Rgb(0x343C48));
  if (vertical) {
    r.FillRect(w / 2 - 2, 4, w / 2 + 2, h - 4, kSlot);
    for (int y = 8; y < h - 6; y += 12) r.FillRect(1, y, 4, y + 1, Rgb(0x8090A0));
  } else {
    r.FillRect(4, h / 2 - 2, w - 4, h / 2 + 2, kSlot);
    for (int x = 8; x < w - 6; x += 12) r.FillRect(x, 1, x + 1, 4, Rgb(0x8090A0));
  }
  return r;
}

Raster Thumb(int w, int h, std::uint32_t face, bool vertical) {
  Raster r(w, h, Rgb(0x202020));
  r.FillRect(1, 1, w - 1, h - 1, face);
  if (vertical) r.FillRect(1, h / 2, w - 1, h / 2 + 1, kSlot);
  else r.FillRect(w / 2, 1, w / 2 + 1, h - 1, kSlot);
  return r;
}

}  // namespace

void MakeControlsDemoArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  out.push_back({Kind::Bitmap, 498, "", Raster(64, 32, Rgb(0x303060))});
  out.push_back({Kind::Bitmap, 499, "", Raster(304, 370, Rgb(0x202020))});
  out.push_back({Kind::Bitmap, 500, "", Background()});
  out.push_back({Kind::Bitmap, 501, "", Raster(297, 59, Rgb(0x608040))});
  out.push_back({Kind::Bitmap, 510, "", Raster(20, 12, Rgb(0x505050))});
  out.push_back({Kind::Bitmap, 511, "", Raster(20, 12, Rgb(0xF0C020))});
  out.push_back({Kind::Bitmap, 530, "", Raster(8, 8, Rgb(0xFF0000))});
  out.push_back({Kind::Bitmap, 531, "", Raster(8, 8, Rgb(0x400000))});
  out.push_back({Kind::Bitmap, 540, "", Track(24, 130, true)});
  out.push_back({Kind::Bitmap, 541, "", Thumb(20, 12, Rgb(0xD8D8D8), true)});
  out.push_back({Kind::Bitmap, 542, "", Track(200, 24, false)});
  out.push_back({Kind::Bitmap, 543, "", Thumb(12, 20, Rgb(0xD8D8D8), false)});
  out.push_back({Kind::Bitmap, 544, "", Track(16, 130, true)});
  out.push_back({Kind::Bitmap, 545, "", Thumb(14, 8, Rgb(0xE8E8E8), true)});
  out.push_back({Kind::Bitmap, 546, "", Thumb(14, 8, Rgb(0xF08020), true)});
}

void AddControlTestPictures(PictureSet& out) {
  // Knob background, vertical and horizontal tracks with their thumbs, a second thumb.
  out.push_back({Kind::Bitmap, 920, "", Raster(200, 120, Rgb(0x406080))});
  out.push_back({Kind::Bitmap, 930, "", Raster(20, 100, Rgb(0x202020))});
  out.push_back({Kind::Bitmap, 931, "", Raster(16, 10, Rgb(0xE0E0E0))});
  out.push_back({Kind::Bitmap, 932, "", Raster(100, 20, Rgb(0x202020))});
  out.push_back({Kind::Bitmap, 933, "", Raster(10, 16, Rgb(0xE0E0E0))});
  out.push_back({Kind::Bitmap, 934, "", Raster(16, 10, Rgb(0xF08000))});
}

}  // namespace art
