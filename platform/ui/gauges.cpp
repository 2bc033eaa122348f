/*
 * Paints a position between min and max as a filled bar, in blocks or in one piece, or with a
 * percentage on top. SetPosition keeps the value in range and repaints on a change; the painting
 * scales it to pixels.
 */
#include "platform/ui/gauges.h"

#include <algorithm>
#include <string>

#include "platform/ui/component_paint.h"

namespace plat::ui {

// ---- Progress bar ----

void ProgressBar::SetPosition(int p) {
  // The inner max keeps the upper bound from falling below min, which std::clamp does not allow.
  p = std::clamp(p, min, std::max(min, max));
  if (p == position_) return;
  position_ = p;
  Invalidate();
}

void ProgressBar::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  Edge(c, r, false);
  const int span = std::max(1, max - min);
  const int inner = r.Width() - 4;
  const int filled = inner * (position_ - min) / span;
  if (smooth) {
    c.FillRect(Rect{2, 2, 2 + filled, r.bottom - 2}, kHighlight);
    return;
  }
  // Blocks, as the classic bar shows them.
  const int block = std::max(4, (r.Height() - 4) * 2 / 3);
  // A height of 20 gives blocks of 10 with gaps of 2; the last block is cut off at filled.
  for (int x = 0; x < filled; x += block + 2)
    c.FillRect(Rect{2 + x, 2, 2 + std::min(filled, x + block), r.bottom - 2}, kHighlight);
}

// ---- Gauge ----

void Gauge::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, gfx::kWhite);
  Edge(c, r, false);
  const int span = std::max(1, max - min);
  const int filled = (r.Width() - 2) * (position() - min) / span;
  c.FillRect(Rect{1, 1, 1 + filled, r.bottom - 1}, kHighlight);
  const std::string text = std::to_string(100 * (position() - min) / span) + "%";
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  // The text in white over the bar and black beside it.
  Rect t = r;
  // The two clips meet at 1 + filled, so a digit lying across the bar's end changes colour there.
  c.SetClipRect(Rect{1 + filled, 0, r.right, r.bottom});
  c.SetTextColor(gfx::kBlack);
  c.DrawText(t, text, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  c.SetClipRect(Rect{0, 0, 1 + filled, r.bottom});
  c.SetTextColor(gfx::kWhite);
  t = r;
  c.DrawText(t, text, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  c.ResetClip();
}

}  // namespace plat::ui
