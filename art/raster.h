/*
 * Holds a picture as one row-major vector of pixels and draws by overwriting: a later shape hides
 * an earlier one, and a half-transparent colour is stored as it is, not blended. The shapes write
 * through Set, which drops pixels outside the picture, so they may overhang its edges. Disc and
 * Triangle test pixel centres, half a unit in from the corner, and so take fractional coordinates.
 */
#pragma once

// A small drawing surface for generating artwork at build time (pixels 0xAARRGGBB).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art {

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Raster(int w, int h, std::uint32_t fill = 0xFF000000u)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  void Set(int x, int y, std::uint32_t p) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = p;
  }
  // Unlike Set, this has no bounds check: x and y must lie inside the picture.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  // [x0, x1) x [y0, y1)
  void FillRect(int x0, int y0, int x1, int y1, std::uint32_t p) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Set(x, y, p);
  }
  // Pixels whose centres lie within radius r of (cx, cy).
  void Disc(double cx, double cy, double r, std::uint32_t p) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y, p);
  }
  // A filled triangle (pixel centres inside).
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, std::uint32_t p) {
    auto side = [](double x0, double y0, double x1, double y1, double x, double y) {
      return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py),
               d3 = side(cx, cy, ax, ay, px, py);
        // A centre is outside only when the signs disagree, so the corners may run either way
        // round and a centre on an edge counts as inside.
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) Set(x, y, p);
      }
  }
};

constexpr std::uint32_t Rgb(std::uint32_t hex) { return 0xFF000000u | hex; }
constexpr std::uint32_t kClear = 0x00000000u;

}  // namespace art
