/*
 * Places the screen image in a window at an integer scale, converts points both ways, and draws
 * the scaled image with black around it. Drawing and pointer conversion work from the same Layout,
 * so a click lands on the pixel shown there. The pacer at the end stands apart: Changed marks a
 * showing as pending, WaitMs tells how long to sleep, and Due grants it and starts the next
 * interval.
 */
#include "platform/present/layout.h"

#include <algorithm>
#include <cstring>

namespace plat::ui::present {
namespace {

// Rounds down for negative a, where plain division rounds toward zero: at scale 2, window pixel -1
// gives -1, not 0, and so stays outside the screen. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The tighter direction decides: 640x480 in 1920x1080 gives min(3, 2) = 2. An empty screen gives
// 1, which avoids dividing by zero.
int FitScale(Size screen, Size room) {
  if (screen.width <= 0 || screen.height <= 0) return 1;
  return std::max(1, std::min(room.width / screen.width, room.height / screen.height));
}

}  // namespace

Layout WindowLayout(Size screen, Size usable) {
  const int scale = FitScale(screen, usable);
  return Layout{screen, Size{screen.width * scale, screen.height * scale}, scale, Point{0, 0}};
}

Layout FullScreenLayout(Size screen, Size display) {
  const int scale = FitScale(screen, display);
  const int w = screen.width * scale, h = screen.height * scale;
  // For 640x480 on 1920x1080 the image is 1280x960 at offset (320, 60).
  return Layout{screen, display, scale, Point{std::max(0, (display.width - w) / 2), std::max(0, (display.height - h) / 2)}};
}

Point WindowToScreen(const Layout& l, Point p) {
  return Point{FloorDiv(p.x - l.offset.x, l.scale), FloorDiv(p.y - l.offset.y, l.scale)};
}

Point ScreenToWindow(const Layout& l, Point p) {
  // Half a scale leads to the middle of the block: at scale 3 without offset, pixel 5 covers 15 to
  // 17 and gives 16, which WindowToScreen turns back into 5.
  return Point{l.offset.x + p.x * l.scale + l.scale / 2, l.offset.y + p.y * l.scale + l.scale / 2};
}

void ScaleInto(const gfx::Image& src, const Layout& l, std::uint32_t* dst, int pitch, int first_row, int end_row,
               int first_col, int end_col) {
  constexpr std::uint32_t kBlack = 0xFF000000u;
  const int s = l.scale;
  // Bounded by both sizes, so an image smaller than the layout is not read past its end; the
  // remainder turns black.
  const int w = std::min(src.width(), l.screen.width), h = std::min(src.height(), l.screen.height);
  // What of the image lands inside the window.
  const int x0 = std::max(0, FloorDiv(-l.offset.x, s)), y0 = std::max(0, FloorDiv(-l.offset.y, s));
  auto row = [&](int y) { return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(dst) + static_cast<std::ptrdiff_t>(y) * pitch); };
  const int c0 = std::max(first_col, 0), c1 = std::min(end_col, l.window.width);
  if (c0 > 0 || c1 < l.window.width) {
    // A part of the rows: each window pixel from the screen pixel under it.
    if (c0 >= c1) return;
    for (int wy = std::max(first_row, 0); wy < std::min(end_row, l.window.height); ++wy) {
      std::uint32_t* out = row(wy);
      const int sy = FloorDiv(wy - l.offset.y, s);
      if (sy < y0 || sy >= h) {
        std::fill(out + c0, out + c1, kBlack);
        continue;
      }
      const std::uint32_t* in = src.Row(sy);
      // The columns that show the image: from the first whole or part pixel to past the last.
      const int a = std::clamp(l.offset.x, c0, c1), b = std::clamp(l.offset.x + w * s, c0, c1);
      std::fill(out + c0, out + a, kBlack);
      if (s == 1) {
        for (int wx = a; wx < b; ++wx) out[wx] = in[wx - l.offset.x] | kBlack;
      } else {
        for (int wx = a; wx < b; ++wx) out[wx] = in[FloorDiv(wx - l.offset.x, s)] | kBlack;
      }
      std::fill(out + b, out + c1, kBlack);
    }
    return;
  }
  for (int wy = std::max(first_row, 0); wy < std::min(end_row, l.window.height); ++wy) {
    std::uint32_t* out = row(wy);
    const int sy = FloorDiv(wy - l.offset.y, s);
    if (sy < y0 || sy >= h) {
      std::fill(out, out + l.window.width, kBlack);
      continue;
    }
    // At scale 3 a source row is scaled once and then copied for its other two window rows. The
    // row at first_row is scaled afresh, since this call did not write the one above it.
    if (wy > first_row && FloorDiv(wy - 1 - l.offset.y, s) == sy) {  // the same source row again
      std::memcpy(out, row(wy - 1), static_cast<std::size_t>(l.window.width) * 4);
      continue;
    }
    const std::uint32_t* in = src.Row(sy);
    int wx = 0;
    const int left = std::clamp(l.offset.x + x0 * s, 0, l.window.width);
    for (; wx < left; ++wx) out[wx] = kBlack;
    int sx = x0;
    // The columns whose pixels land wholly inside the window, as plain copies (most of a row).
    if (l.offset.x + sx * s == wx) {
      const int whole_end = std::min(w, FloorDiv(l.window.width - l.offset.x, s));
      if (s == 1) {
        for (; sx < whole_end; ++sx) out[wx++] = in[sx] | kBlack;
      } else {
        for (; sx < whole_end; ++sx, wx += s) std::fill_n(out + wx, s, in[sx] | kBlack);
      }
    }
    for (; sx < w && wx < l.window.width; ++sx) {
      const std::uint32_t p = in[sx] | kBlack;
      const int end = std::min(l.window.width, l.offset.x + (sx + 1) * s);
      for (; wx < end; ++wx) out[wx] = p;
    }
    for (; wx < l.window.width; ++wx) out[wx] = kBlack;
  }
}

PresentPacer::PresentPacer(int refresh_hz) { SetRefresh(refresh_hz); }

void PresentPacer::SetRefresh(int hz) {
  if (hz <= 0) hz = 60;
  interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

bool PresentPacer::Due(Clock::time_point now) {
  if (!pending_) return false;
  if (shown_ && now - last_ < interval_) return false;
  pending_ = false;
  shown_ = true;
  // Counted from now, not from the time it fell due, so a late showing is not followed by a quick
  // one to catch up.
  last_ = now;
  return true;
}

int PresentPacer::WaitMs(Clock::time_point now) const {
  if (!pending_) return -1;
  if (!shown_) return 0;
  const auto left = last_ + interval_ - now;
  if (left <= Clock::duration::zero()) return 0;
  // 16200 microseconds give 17; a wait of 16 would end while Due still says no.
  return static_cast<int>((std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 999) / 1000);
}

}  // namespace plat::ui::present
