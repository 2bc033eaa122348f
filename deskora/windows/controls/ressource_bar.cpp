/*
 * Paints a bar split between what is left and what is used, with the figures over it; the setters
 * store a value and repaint, and Paint works out the split from the use and the maximum.
 */
#include "deskora/windows/controls/ressource_bar.h"

#include <cstdio>

namespace {
constexpr plat::gfx::Rgb kUsed{128, 128, 128};
constexpr plat::gfx::Rgb kOver{255, 0, 0};
}  // namespace

TRessourceBar::TRessourceBar(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {
  caption_ = "Free";
}

void TRessourceBar::SetProgress(int used) {
  if (used == progress_) return;
  progress_ = used;
  Repaint();
}

void TRessourceBar::SetColor(plat::gfx::Rgb c) {
  if (c == progress_color_) return;
  progress_color_ = c;
  Repaint();
}

void TRessourceBar::SetMax(int max) {
  if (max == max_) return;
  max_ = max < 0 ? 0 : max;
  Repaint();
}

void TRessourceBar::Paint(plat::gfx::Canvas& c) {
  const int width = Width(), height = Height();
  const bool over = progress_ > max_;
  // A negative use gives more than the width: painting stops at the control's edge.
  const int free = over || max_ == 0 ? 0 : static_cast<int>(width - static_cast<long long>(progress_) * width / max_);
  // With 30 used of 100 on a width of 200, 60 pixels are used and the free part ends at 140. A
  // maximum of 0 is kept out of the division and gives no free part.
  c.FillRect(plat::gfx::Rect{0, 0, free, height}, progress_color_);
  c.FillRect(plat::gfx::Rect{free, 0, width, height}, kUsed);
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kBlack});
  c.SetBrush(plat::gfx::Brush::Hollow());
  c.Rectangle(plat::gfx::Rect{0, 0, width, height});

  char text[96];
  // The free figure goes below zero when too much is used: 130 of 100 shows -30/100.
  std::snprintf(text, sizeof text, "%s %02d/%02d", caption().c_str(), max_ - progress_, max_);
  c.SetFont(font());
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(over ? kOver : plat::gfx::kBlack);
  plat::gfx::Rect r{0, 0, width, height};
  c.DrawText(r, text,
             plat::gfx::text_flags::kCenter | plat::gfx::text_flags::kVCenter | plat::gfx::text_flags::kSingleLine |
                 plat::gfx::text_flags::kNoPrefix);
}
