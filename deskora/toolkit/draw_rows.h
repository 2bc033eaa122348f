#pragma once
// Drawing small rectangles straight into the rows of the drawing target. The canvas's work
// for each row of a fill or a copy (clip, excluded pieces, the raster operation) costs more
// than a row of a few pixels: meter bars and grid cells write their rows themselves. The
// drawing module's targets have neither a clip nor a mapping, so the pixels are the ones the
// canvas writes. Rows that already hold their pixels are left alone, so that a bar that did not
// move is not shown again. Nothing is reported to the play list's auto-hide: callers that
// paint where it may stand report their rectangles as Draw_FillRect does.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "deskora/toolkit/palette.h"
#include "platform/gfx/image.h"

class DrawRows {
 public:
  explicit DrawRows(plat::gfx::Image& target) : target_(target) {}

  // The pixel of a palette colour; none outside the palette, which Draw_FillRect leaves out.
  static std::optional<std::uint32_t> Pixel(int colour) {
    if (colour < 0 || colour >= kPaletteSize) return std::nullopt;
    return plat::gfx::Rgb::FromHex(kPaletteHex[static_cast<std::size_t>(colour)]).ToPixel();
  }

  // Inclusive corners in order, as Draw_FillRect takes them.
  void FillPixel(int x1, int y1, int x2, int y2, std::uint32_t pixel) {
    const plat::gfx::Rect r = plat::gfx::Rect{x1, y1, x2 + 1, y2 + 1}.Intersect(target_.bounds());
    if (r.Empty()) return;
    const int n = r.Width();
    for (int row = r.top; row < r.bottom; ++row) {
      const std::uint32_t* now = std::as_const(target_).Row(row) + r.left;
      if (std::all_of(now, now + n, [pixel](std::uint32_t p) { return p == pixel; })) continue;
      std::fill_n(target_.RowPart(row, r.left, r.right) + r.left, n, pixel);
    }
  }
  void Fill(int x1, int y1, int x2, int y2, int colour) {
    if (const auto pixel = Pixel(colour)) FillPixel(x1, y1, x2, y2, *pixel);
  }

  // The pixels of `part` of `from` to `to`, each clipped to its image as Canvas::Copy clips.
  void Copy(plat::gfx::Point to, const plat::gfx::Image& from, const plat::gfx::Rect& part) {
    const plat::gfx::Rect s = part.Intersect(from.bounds());
    if (s.Empty()) return;
    to.x += s.left - part.left;
    to.y += s.top - part.top;
    const plat::gfx::Rect d =
        plat::gfx::Rect{to.x, to.y, to.x + s.Width(), to.y + s.Height()}.Intersect(target_.bounds());
    if (d.Empty()) return;
    const int n = d.Width();
    for (int row = d.top; row < d.bottom; ++row) {
      const std::uint32_t* src = from.Row(s.top + row - to.y) + s.left + (d.left - to.x);
      if (Same(src, std::as_const(target_).Row(row) + d.left, n)) continue;
      std::uint32_t* dst = target_.RowPart(row, d.left, d.right) + d.left;
      // Pairs of pixels in fixed-size copies, which compile to moves: a library call for each
      // row costs more than the row.
      int i = 0;
      for (; i + 2 <= n; i += 2) std::memcpy(dst + i, src + i, 2 * sizeof *dst);
      if (i < n) dst[i] = src[i];
    }
  }

 private:
  // A plain loop: the rows are a few pixels, shorter than a library compare is worth.
  static bool Same(const std::uint32_t* a, const std::uint32_t* b, int n) {
    for (int i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  plat::gfx::Image& target_;
};
