// Pictures of deskora's own controls: knob caps and plates, the button face, the fader's
// knob and track, and the tab pictures. The controls key some of them by a pixel: the
// caps by their bottom-left pixel, the button face by its bottom-left pixel, the tabs by
// the pixel at (0, 0).
#include <algorithm>
#include <cmath>

#include "art/picture_set.h"

namespace art {
namespace {

constexpr std::uint32_t kCapKey = Rgb(0x00FF00);  // the caps' transparent green
constexpr std::uint32_t kFaceKey = Rgb(0xFF00FF);
constexpr std::uint32_t kTabKey = Rgb(0xFF0000);  // the tabs' transparent red

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  auto ch = [&](int shift) {
    const double x = ((a >> shift) & 0xFF) * (1.0 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<std::uint32_t>(std::lround(x)) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// A knob cap of 41 x 34: the knob centred at (16, 14), where the control's pointer starts,
// with a shadow to the lower right. Dimmed: the colours pulled towards grey.
Raster Cap(std::uint32_t body, bool dimmed) {
  const std::uint32_t grey = Rgb(0x707070);
  auto tone = [&](std::uint32_t c) { return dimmed ? Mix(c, grey, 0.65) : c; };
  Raster r(41, 34, kCapKey);
  const double cx = 16.5, cy = 14.5;
  r.Disc(cx + 2.5, cy + 2.5, 13.5, tone(Rgb(0x202020)));
  r.Disc(cx, cy, 13.5, tone(Rgb(0x101010)));
  r.Disc(cx, cy, 12.5, tone(Mix(body, Rgb(0x000000), 0.35)));
  r.Disc(cx - 0.5, cy - 0.5, 11.0, tone(body));
  r.Disc(cx - 3.5, cy - 3.5, 4.0, tone(Mix(body, Rgb(0xFFFFFF), 0.45)));
  // Scale ticks at the ends of the sweep and at the top.
  for (double deg : {-225.0, -90.0, 45.0}) {
    const double a = deg * M_PI / 180.0;
    for (double d = 14.5; d <= 16.0; d += 0.5)
      r.Set(static_cast<int>(std::floor(cx + d * std::cos(a))), static_cast<int>(std::floor(cy + d * std::sin(a))),
            tone(Rgb(0xE0E0E0)));
  }
  // The key must stay where the control reads it.
  r.Set(0, r.height - 1, kCapKey);
  return r;
}

// The value plate under a knob: a dark display with a light rim.
Raster Plate(bool enabled) {
  Raster r(57, 16, Rgb(enabled ? 0x303848 : 0x3A3A3A));
  r.FillRect(0, 0, 57, 1, Rgb(0x101010));
  r.FillRect(0, 0, 1, 16, Rgb(0x101010));
  r.FillRect(0, 15, 57, 16, Rgb(enabled ? 0x8090A8 : 0x707070));
  r.FillRect(56, 0, 57, 16, Rgb(enabled ? 0x8090A8 : 0x707070));
  r.FillRect(2, 2, 55, 14, Rgb(enabled ? 0x1C2230 : 0x2C2C2C));
  return r;
}

// The button face: a white face in a dark rounded border with a bevel, on a keyed surround.
Raster ButtonFace() {
  const int w = 157, h = 50;
  Raster r(w, h, kFaceKey);
  // The rounded border: corners cut by 3 pixels.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
      if (dx + dy < 3) continue;
      r.Set(x, y, Rgb(0x202020));
    }
  r.FillRect(2, 2, w - 2, h - 2, Rgb(0xFFFFFF));
  // Bevel: a light grey top and left, a mid grey bottom and right, inside the border.
  r.FillRect(2, 2, w - 2, 3, Rgb(0xF0F0F0));
  r.FillRect(2, 2, 3, h - 2, Rgb(0xF0F0F0));
  r.FillRect(2, h - 4, w - 2, h - 2, Rgb(0x9A9A9A));
  r.FillRect(w - 4, 2, w - 2, h - 2, Rgb(0x9A9A9A));
  r.FillRect(3, h - 5, w - 4, h - 4, Rgb(0xC8C8C8));
  r.FillRect(w - 5, 3, w - 4, h - 4, Rgb(0xC8C8C8));
  return r;
}

// The fader knob: a dark cap with light grips and a white centre line.
Raster FaderKnob() {
  Raster r(8, 22, Rgb(0x303030));
  r.FillRect(0, 0, 8, 1, Rgb(0x909090));
  r.FillRect(0, 0, 1, 22, Rgb(0x909090));
  r.FillRect(0, 21, 8, 22, Rgb(0x101010));
  r.FillRect(7, 0, 8, 22, Rgb(0x101010));
  for (int y = 3; y < 20; y += 3) r.FillRect(1, y, 7, y + 1, Rgb(0x606060));
  r.FillRect(1, 10, 7, 12, Rgb(0xFFFFFF));
  return r;
}

// The fader track: a dark slot with scale marks, on the panel grey.
Raster FaderTrack() {
  Raster r(12, 128, Rgb(0x595959));
  r.FillRect(5, 2, 7, 126, Rgb(0x101010));
  r.FillRect(7, 2, 8, 126, Rgb(0x8A8A8A));
  for (int y = 4; y < 126; y += 12) {
    r.FillRect(0, y, 3, y + 1, Rgb(0xC0C0C0));
    r.FillRect(9, y, 12, y + 1, Rgb(0xC0C0C0));
  }
  return r;
}

// A horizontal tab of 140 x 26: narrow at the top, its slanted ends reaching the full
// length at row 22; the last 4 rows are the base, which only a selected tab shows and which
// the strip's band is made of.
Raster TabH(bool enabled) {
  const std::uint32_t body = Rgb(enabled ? 0x969696 : 0x6E6E6E);
  const std::uint32_t light = Rgb(enabled ? 0xD2D2D2 : 0x8C8C8C);
  const std::uint32_t edge = Rgb(enabled ? 0x282828 : 0x3C3C3C);
  Raster r(140, 26, kTabKey);
  for (int y = 0; y < 22; ++y) {
    const int left = 20 - y * 20 / 21;
    const int right = 119 + y * 20 / 21;
    r.FillRect(left, y, right + 1, y + 1, body);
    r.Set(left, y, edge);
    r.Set(right, y, edge);
    if (left + 1 < right) r.Set(left + 1, y, light);
  }
  r.FillRect(0, 22, 140, 26, body);
  r.FillRect(21, 0, 119, 1, edge);
  r.FillRect(21, 1, 119, 2, light);
  return r;
}

// The same turned upright: the narrow end on the left, the base on the right, the tab's
// far end at the top.
Raster TabV(bool enabled) {
  const Raster h = TabH(enabled);
  Raster r(26, 140, kTabKey);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 26; ++x) r.Set(x, y, h.At(139 - y, x));
  return r;
}


// The glyphs of the diagnostics window's "Remotes" button, 16 x 16 on the button face: two
// green arrows chasing round a circle while the remote test runs, a red "no" sign while not.
constexpr std::uint32_t kButtonFace = Rgb(0xD4D0C8);

Raster RetryGlyph() {
  Raster r(16, 16, kButtonFace);
  const std::uint32_t green = Rgb(0x008000);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
      const double d = std::hypot(dx, dy);
      const double a = std::atan2(dy, dx) * 180.0 / M_PI;  // -180..180, 0 to the right
      // Two arcs with a gap after each, where the arrow heads sit.
      const bool gap = (a > -10 && a < 30) || (a > 170 || a < -150);
      if (d >= 4.5 && d <= 6.8 && !gap) r.Set(x, y, green);
    }
  r.Triangle(11.0, 9.0, 16.0, 9.0, 13.5, 12.5, green);
  r.Triangle(0.0, 7.0, 5.0, 7.0, 2.5, 3.5, green);
  return r;
}

Raster NoGlyph() {
  Raster r(16, 16, kButtonFace);
  const std::uint32_t red = Rgb(0xC00000);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
      const double d = std::hypot(dx, dy);
      const bool ring = d >= 5.0 && d <= 7.2;
      const bool bar = d < 5.0 && std::fabs(dx - dy) <= 1.6;  // top-left to bottom-right
      if (ring || bar) r.Set(x, y, red);
    }
  return r;
}

// The effect bay's ground, 409 x 289: a dark plate lit from the top, a rule under the
// button row and four sunken wells for the plug-ins' mini views.
Raster BayGround() {
  Raster r(409, 289);
  for (int y = 0; y < 289; ++y) r.FillRect(0, y, 409, y + 1, Mix(Rgb(0x4A4D55), Rgb(0x2E3036), y / 288.0));
  r.FillRect(0, 0, 409, 1, Rgb(0x6A6E78));
  r.FillRect(0, 28, 409, 29, Rgb(0x1C1D21));
  for (int i = 0; i < 4; ++i) {
    const int top = 29 + 62 * i;
    r.FillRect(104, top, 403, top + 61, Rgb(0x17181B));
    r.FillRect(104, top + 61, 403, top + 62, Rgb(0x5A5E66));
  }
  return r;
}

// The plug-in choice: a drop arrow on a dark key, 20 x 20.
Raster BayChoice() {
  Raster r(20, 20, Rgb(0x1E1F22));
  r.FillRect(0, 0, 20, 1, Rgb(0x5A5E66));
  r.Triangle(5, 7, 15, 7, 10, 13, Rgb(0xDCDCDC));
  return r;
}

// The insert's page-free lamp, lit or not, 20 x 20.
Raster BayLamp(bool lit) {
  Raster r(20, 20, Rgb(0x1E1F22));
  r.FillRect(4, 4, 16, 16, lit ? Rgb(0xF0AA28) : Rgb(0x606268));
  if (lit) r.FillRect(5, 5, 15, 7, Rgb(0xFFD890));
  return r;
}

}  // namespace

void MakeDeskoraControlArt(PictureSet& out) {
  const struct {
    const char* name;
    std::uint32_t colour;
  } caps[] = {{"RED", Rgb(0xD02020)}, {"GREEN", Rgb(0x20A040)}, {"BLUE", Rgb(0x2850D0)},
              {"YELLOW", Rgb(0xE0C020)}, {"GRAY", Rgb(0x9A9A9A)}};
  for (const auto& cap : caps) {
    out.push_back({Kind::Bitmap, -1, std::string(cap.name) + "1", Cap(cap.colour, false)});
    out.push_back({Kind::Bitmap, -1, std::string(cap.name) + "2", Cap(cap.colour, true)});
  }
  out.push_back({Kind::Bitmap, -1, "LABEL1", Plate(true)});
  out.push_back({Kind::Bitmap, -1, "LABEL2", Plate(false)});
  out.push_back({Kind::Bitmap, -1, "BOUTTON", ButtonFace()});
  out.push_back({Kind::Bitmap, -1, "REMRETRY", RetryGlyph()});
  out.push_back({Kind::Bitmap, -1, "REMNO", NoGlyph()});
  out.push_back({Kind::Bitmap, -1, "FADER", FaderKnob()});
  out.push_back({Kind::Bitmap, -1, "QUEUE", FaderTrack()});
  out.push_back({Kind::Bitmap, -1, "ENABLE_H", TabH(true)});
  out.push_back({Kind::Bitmap, -1, "DISABLE_H", TabH(false)});
  out.push_back({Kind::Bitmap, -1, "ENABLE_V", TabV(true)});
  out.push_back({Kind::Bitmap, -1, "DISABLE_V", TabV(false)});
  out.push_back({Kind::Bitmap, -1, "BAY_GROUND", BayGround()});
  out.push_back({Kind::Bitmap, -1, "BAY_CHOICE", BayChoice()});
  out.push_back({Kind::Bitmap, -1, "BAY_INSERT_ON", BayLamp(true)});
  out.push_back({Kind::Bitmap, -1, "BAY_INSERT_OFF", BayLamp(false)});
}

}  // namespace art
