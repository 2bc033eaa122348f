#pragma once

// Pieces the effects' skins are made of: panels, sunken areas, knob faces, switches, meter
// strips, lamps, fader pictures and the about-box background with its two mode buttons.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "art/raster.h"
#include "art/tiny_font.h"

namespace art::skin {

inline constexpr std::uint32_t kPanel = Rgb(0x2B323B);
inline constexpr std::uint32_t kPanelLight = Rgb(0x3A434E);
inline constexpr std::uint32_t kEdgeLight = Rgb(0x56616E);
inline constexpr std::uint32_t kEdgeDark = Rgb(0x161A1F);
inline constexpr std::uint32_t kLabel = Rgb(0xC9D2DC);
inline constexpr std::uint32_t kReadout = Rgb(0xE4E0CC);  // readouts: black and red text
inline constexpr std::uint32_t kScreen = Rgb(0x0E151C);
inline constexpr std::uint32_t kGrid = Rgb(0x24313C);

// A vertical shade from `top` to `bottom` over the whole raster.
inline Raster Panel(int w, int h, std::uint32_t top, std::uint32_t bottom) {
  Raster r(w, h);
  auto channel = [](std::uint32_t c, int s) { return static_cast<int>((c >> s) & 0xFF); };
  for (int y = 0; y < h; ++y) {
    const double t = h > 1 ? double(y) / (h - 1) : 0.0;
    std::uint32_t p = 0xFF000000u;
    for (int s : {0, 8, 16}) {
      const int v = static_cast<int>(channel(top, s) + (channel(bottom, s) - channel(top, s)) * t + 0.5);
      p |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << s;
    }
    r.FillRect(0, y, w, y + 1, p);
  }
  return r;
}

// An outline of [x0, x1) x [y0, y1).
inline void Frame(Raster& r, int x0, int y0, int x1, int y1, std::uint32_t c) {
  r.FillRect(x0, y0, x1, y0 + 1, c);
  r.FillRect(x0, y1 - 1, x1, y1, c);
  r.FillRect(x0, y0, x0 + 1, y1, c);
  r.FillRect(x1 - 1, y0, x1, y1, c);
}

// A sunken area: `fill` inside a dark upper-left and light lower-right edge one pixel out.
inline void Sunken(Raster& r, int x0, int y0, int x1, int y1, std::uint32_t fill) {
  r.FillRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, kEdgeLight);
  r.FillRect(x0 - 1, y0 - 1, x1, y1, kEdgeDark);
  r.FillRect(x0, y0, x1, y1, fill);
}

// A raised plate.
inline void Plate(Raster& r, int x0, int y0, int x1, int y1, std::uint32_t fill) {
  r.FillRect(x0, y0, x1, y1, kEdgeDark);
  r.FillRect(x0, y0, x1 - 1, y1 - 1, kEdgeLight);
  r.FillRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill);
}

// A knob's face under a knob of `size` pixels whose pointer turns about (cx, cy).
inline void KnobFace(Raster& r, double cx, double cy, int size) {
  const double radius = size / 2.0;
  r.Disc(cx, cy, radius - 0.5, kEdgeDark);
  r.Disc(cx, cy, radius - 1.5, Rgb(0x8C96A2));
  r.Disc(cx, cy, radius - 3.5, Rgb(0xB7C0CA));
}

inline void Label(Raster& r, int cx, int y, std::string_view text) { TinyTextCentred(r, cx, y, text, kLabel); }

// A switch picture: a plate with a lamp strip lit in `lit` when on.
inline Raster Switch(int w, int h, bool on, std::uint32_t lit, std::string_view text = {}) {
  Raster r(w, h);
  Plate(r, 0, 0, w, h, on ? Rgb(0x4A545F) : Rgb(0x39414A));
  r.FillRect(3, 3, w - 3, 6, on ? lit : Rgb(0x20262C));
  if (!text.empty()) TinyTextCentred(r, w / 2, h - 9, text, on ? Rgb(0xFFFFFF) : Rgb(0x9AA4AE));
  return r;
}

// A bargraph picture: lit from green over yellow to red at the top, or its dark twin.
inline Raster MeterStrip(int w, int h, bool lit, bool horizontal = false) {
  Raster r(w, h, Rgb(0x101418));
  const int length = horizontal ? w : h;
  for (int i = 0; i < length; ++i) {
    const double t = length > 1 ? double(i) / (length - 1) : 0.0;  // 0 at the quiet end
    std::uint32_t c = t > 0.85 ? Rgb(0xE8402A) : t > 0.65 ? Rgb(0xE8C030) : Rgb(0x3CC850);
    if (!lit) c = t > 0.85 ? Rgb(0x3A1812) : t > 0.65 ? Rgb(0x3A3214) : Rgb(0x163A1E);
    // A one-pixel gap every third step reads as segments.
    const bool gap = i % 3 == 2;
    if (horizontal) r.FillRect(i, 0, i + 1, h, gap ? Rgb(0x101418) : c);
    else r.FillRect(0, h - 1 - i, w, h - i, gap ? Rgb(0x101418) : c);
  }
  return r;
}

// A gain-reduction strip of one colour in segments, lit or dark.
inline Raster ReductionStrip(int w, int h, bool lit) {
  Raster r(w, h, lit ? Rgb(0xF0A028) : Rgb(0x302410));
  for (int y = 2; y < h; y += 3) r.FillRect(0, y, w, y + 1, Rgb(0x101418));
  return r;
}

inline Raster Lamp(int size, bool on) {
  Raster r(size, size, kPanel);
  r.Disc(size / 2.0, size / 2.0, size / 2.0 - 0.5, kEdgeDark);
  r.Disc(size / 2.0, size / 2.0, size / 2.0 - 1.5, on ? Rgb(0xFF3020) : Rgb(0x4A1A16));
  if (on) r.Disc(size / 2.0 - 1.5, size / 2.0 - 1.5, 1.6, Rgb(0xFFB0A0));
  return r;
}

inline Raster FaderTrack(int w, int h) {
  Raster r(w, h, kPanel);
  r.FillRect(w / 2 - 2, 4, w / 2 + 2, h - 4, kEdgeDark);
  for (int y = 8; y < h - 6; y += 16) r.FillRect(2, y, 6, y + 1, kEdgeLight);
  return r;
}

inline Raster FaderThumb(int w, int h) {
  Raster r(w, h, kEdgeDark);
  r.FillRect(1, 1, w - 1, h - 1, Rgb(0xC8CED6));
  r.FillRect(1, h / 2, w - 1, h / 2 + 1, Rgb(0x202428));
  return r;
}

// The about box (304 x 370): the "on" look of a mode button at (3, 333), the "off" look
// at (155, 333), each 33 x 34.
inline Raster AboutBackground() {
  Raster r = Panel(304, 370, Rgb(0x1E242B), Rgb(0x2E3640));
  auto button = [&](int x, bool on) {
    Plate(r, x, 333, x + 33, 367, on ? Rgb(0x5C8E3C) : Rgb(0x3A424C));
    r.Disc(x + 16.5, 350, 5, on ? Rgb(0xC8F0A0) : Rgb(0x20262C));
  };
  button(3, true);
  button(155, false);
  TinyText(r, 40, 347, "CONSOLE", kLabel);
  TinyText(r, 192, 347, "PC", kLabel);
  return r;
}

}  // namespace art::skin
