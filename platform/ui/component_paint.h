/*
 * Gives self-painting components one set of colours, a one pixel edge that looks raised or sunken,
 * and the mapping from alignment to text flags.
 */
#pragma once

// Colours and edges that the components share when they paint themselves (not exported).

#include "platform/gfx/canvas.h"
#include "platform/ui/text.h"

namespace plat::ui {

inline constexpr gfx::Rgb kShadow{128, 128, 128};
inline constexpr gfx::Rgb kDark{64, 64, 64};
inline constexpr gfx::Rgb kGrayText{128, 128, 128};
inline constexpr gfx::Rgb kHighlight{10, 36, 106};

// The bottom and right lines are drawn last and take the shared corners: a raised edge has a
// shadow pixel at top right and bottom left.
inline void Edge(gfx::Canvas& c, const Rect& r, bool raised) {
  const gfx::Rgb tl = raised ? gfx::kWhite : kShadow, br = raised ? kShadow : gfx::kWhite;
  c.FillRect(Rect{r.left, r.top, r.right, r.top + 1}, tl);
  c.FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, tl);
  c.FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, br);
  c.FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, br);
}

inline unsigned AlignFlags(TextAlign a) {
  switch (a) {
    case TextAlign::Center: return gfx::text_flags::kCenter;
    case TextAlign::Right: return gfx::text_flags::kRight;
    default: return gfx::text_flags::kLeft;
  }
}

}  // namespace plat::ui
