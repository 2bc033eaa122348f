// Pictures of the locator: the toolbar's icons (16 x 16 on a transparent ground), the device
// list's images (the same icons on white; image 4 marks a board that does not answer), the
// warning picture of the upgrade confirmation and the about box's picture.
#include <cmath>

#include "art/picture_set.h"

namespace art {
namespace {

constexpr std::uint32_t kInk = Rgb(0x202428);
constexpr std::uint32_t kBoard = Rgb(0x2E6B3A);
constexpr std::uint32_t kBoardHi = Rgb(0x5FA86A);
constexpr std::uint32_t kBlue = Rgb(0x2F6BC4);
constexpr std::uint32_t kBlueHi = Rgb(0x9DC0EE);
constexpr std::uint32_t kRed = Rgb(0xD02020);
constexpr std::uint32_t kAmber = Rgb(0xF2B61C);
constexpr std::uint32_t kGrey = Rgb(0x8C9096);
constexpr std::uint32_t kWhite = Rgb(0xFFFFFF);

// A line of width `w` between two points (pixel centres within w/2 of the segment).
void Line(Raster& r, double x0, double y0, double x1, double y1, double w, std::uint32_t c) {
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      if (std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= w / 2) r.Set(x, y, c);
    }
}

// A ring between radii r0 and r1.
void Ring(Raster& r, double cx, double cy, double r0, double r1, std::uint32_t c) {
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d >= r0 && d <= r1) r.Set(x, y, c);
    }
}

// A small circuit board with its connector pins, the locator's picture of a device.
void SmallBoard(Raster& r, int x, int y) {
  r.FillRect(x, y + 3, x + 12, y + 11, kBoard);
  r.FillRect(x + 1, y + 4, x + 11, y + 5, kBoardHi);
  r.FillRect(x + 3, y + 6, x + 7, y + 9, kInk);
  for (int p = 0; p < 5; ++p) r.FillRect(x + 1 + 2 * p, y + 11, x + 2 + 2 * p, y + 13, kAmber);
}

// Icon `i` of the strip: 0 scan, 1 configure, 2 upgrade, 3 web, 4 unreachable, 5 auto IP,
// 6 website.
void Icon(Raster& r, int i) {
  switch (i) {
    case 0:  // a magnifier over a board
      SmallBoard(r, 0, 2);
      Ring(r, 10, 6, 3.2, 4.8, kBlue);
      Line(r, 13, 9, 15.5, 12.5, 2.2, kInk);
      break;
    case 1:  // a board and a spanner
      SmallBoard(r, 0, 2);
      Line(r, 8, 14, 14, 6, 2.2, kGrey);
      Ring(r, 13.5, 4.5, 1.5, 3.2, kGrey);
      break;
    case 2:  // an arrow going up into a chip
      r.FillRect(3, 1, 13, 6, kInk);
      for (int p = 0; p < 5; ++p) r.FillRect(4 + 2 * p, 6, 5 + 2 * p, 8, kAmber);
      r.Triangle(3, 12, 13, 12, 8, 7, kBoard);
      r.FillRect(6, 12, 10, 16, kBoard);
      break;
    case 3:  // a globe
      r.Disc(8, 8, 7, kBlue);
      Ring(r, 8, 8, 6.2, 7.2, kInk);
      Line(r, 1.5, 8, 14.5, 8, 1, kBlueHi);
      Line(r, 8, 1.5, 8, 14.5, 1, kBlueHi);
      Ring(r, 8, 8, 3.6, 4.4, kBlueHi);
      break;
    case 4:  // a board crossed out: it does not answer
      SmallBoard(r, 2, 1);
      Line(r, 2, 2, 14, 14, 2.4, kRed);
      Line(r, 14, 2, 2, 14, 2.4, kRed);
      break;
    case 5:  // a board with an automatic spark
      SmallBoard(r, 0, 3);
      r.Triangle(10, 0, 15, 0, 11, 6, kAmber);
      r.Triangle(12, 4, 15, 4, 11, 10, kAmber);
      break;
    case 6:  // a house on a globe
      r.Disc(8, 9, 6.5, kBlueHi);
      r.Triangle(2, 8, 14, 8, 8, 2, kRed);
      r.FillRect(4, 8, 12, 14, kWhite);
      r.FillRect(7, 10, 9, 14, kInk);
      break;
  }
}

Raster Strip(int count, std::uint32_t ground) {
  Raster strip(16 * count, 16, ground);
  for (int i = 0; i < count; ++i) {
    Raster one(16, 16, ground);
    Icon(one, i);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) strip.Set(16 * i + x, y, one.At(x, y));
  }
  return strip;
}

Raster WarningPicture() {
  Raster r(64, 64, kWhite);
  r.Triangle(32, 3, 61, 58, 3, 58, kInk);
  r.Triangle(32, 9, 56, 54, 8, 54, kAmber);
  r.FillRect(29, 21, 35, 42, kInk);
  r.Disc(32, 48.5, 3.4, kInk);
  return r;
}

Raster AboutPicture() {
  Raster r(64, 64, Rgb(0xE8EEF6));
  // A board sending its announcement into the network.
  r.FillRect(8, 30, 40, 52, kBoard);
  r.FillRect(10, 32, 38, 34, kBoardHi);
  r.FillRect(14, 38, 24, 46, kInk);
  r.FillRect(28, 38, 34, 42, kAmber);
  for (int p = 0; p < 8; ++p) r.FillRect(10 + 4 * p, 52, 12 + 4 * p, 57, kAmber);
  for (int k = 0; k < 3; ++k) {
    const double radius = 8 + 7 * k;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double dx = x + 0.5 - 40, dy = y + 0.5 - 28, d = std::hypot(dx, dy);
        if (dx > 0 && dy < 0 && d >= radius && d <= radius + 2.5) r.Set(x, y, kBlue);
      }
  }
  return r;
}

}  // namespace

void MakeLocatorArt(PictureSet& out) {
  out.push_back({Kind::Bitmap, 1, "TOOLICONS", Strip(7, kClear)});
  out.push_back({Kind::Bitmap, 2, "LISTIMAGES", Strip(5, kWhite)});
  out.push_back({Kind::Bitmap, 3, "WARNING", WarningPicture()});
  out.push_back({Kind::Bitmap, 4, "ABOUT", AboutPicture()});
}

}  // namespace art
