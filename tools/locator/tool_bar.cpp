/*
 * Lays out a row of flat buttons and paints each with its icon above its caption. The bar owns the
 * buttons and keeps a second list of them in the order they were added, with the gap wanted before
 * each. Adding a button or resizing the bar lays out the whole row again.
 */
#include "tools/locator/tool_bar.h"

#include <algorithm>

#include "platform/gfx/font.h"

namespace locator {
namespace {

constexpr plat::gfx::Rgb kGrayText{128, 128, 128};
constexpr int kIcon = 16;

}  // namespace

void IconToolButton::SetIcon(const plat::gfx::Image& icon) {
  icon_ = icon;
  // Disabled: the icon's shape in a light grey.
  grey_ = icon;
  for (int y = 0; y < grey_.height(); ++y)
    for (int x = 0; x < grey_.width(); ++x) {
      const std::uint32_t p = grey_.At(x, y);
      const std::uint32_t a = p & 0xFF000000u;
      // A mean of the three colour bytes weighted 3, 6 and 1, then halved and raised by 128: black
      // becomes 128 and white stays 255. The alpha is kept, so the shape does not change.
      const std::uint32_t lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
      const std::uint32_t g = 128 + lum / 2;
      grey_.Set(x, y, a | g << 16 | g << 8 | g);
    }
  Invalidate();
}

void IconToolButton::Paint(plat::gfx::Canvas& c) {
  const plat::ui::Rect r = ClientRect();
  c.FillRect(r, parent() ? parent()->color() : color());
  const bool in = down;
  if (in) {
    c.FillRect(plat::ui::Rect{r.left, r.top, r.right, r.top + 1}, plat::gfx::Rgb{128, 128, 128});
    c.FillRect(plat::ui::Rect{r.left, r.top, r.left + 1, r.bottom}, plat::gfx::Rgb{128, 128, 128});
  }
  // A pressed button's icon and caption move one pixel right and down.
  const int shift = in ? 1 : 0;
  if (!icon_.empty()) c.DrawAlpha(plat::ui::Point{(r.Width() - kIcon) / 2 + shift, 3 + shift}, enabled() ? icon_ : grey_);
  c.SetFont(font());
  c.SetTextColor(enabled() ? plat::gfx::kBlack : kGrayText);
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  plat::ui::Rect t{r.left + shift, 3 + kIcon + 1 + shift, r.right + shift, r.bottom};
  c.DrawText(t, caption(), plat::gfx::text_flags::kCenter | plat::gfx::text_flags::kSingleLine);
}

IconToolBar::IconToolBar(plat::ui::WinControl* parent) : plat::ui::ToolBar(parent) {
  SetBounds(plat::ui::Rect{0, 0, 400, 40});
  SetAlign(plat::ui::Align::Top);
  on_resize = [this] { Arrange(); };
}

// Our buttons go before the toolbar's own (it has none).
IconToolBar::~IconToolBar() { buttons_.clear(); }

IconToolButton& IconToolBar::Add(std::string caption, std::string hint, const plat::gfx::Image& icon) {
  auto b = std::make_unique<IconToolButton>(this);
  b->SetCaption(std::move(caption));
  b->hint = std::move(hint);
  b->SetIcon(icon);
  order_.push_back(b.get());
  // Runs parallel to order_; a spacer added after the last button has no effect until another
  // button follows.
  gaps_.push_back(pending_gap_);
  pending_gap_ = 0;
  buttons_.push_back(std::move(b));
  Arrange();
  return *order_.back();
}

void IconToolBar::AddSpacer(int width) { pending_gap_ += width; }

void IconToolBar::Arrange() {
  int x = 2;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    IconToolButton* b = order_[i];
    // A hidden button takes no room, and its gap goes with it.
    if (!b->visible()) continue;
    x += gaps_[i];
    // At least 28 pixels; a caption of 40 pixels gives a button of 54.
    const int w = std::max(kIcon + 12, plat::gfx::TextWidth(b->font(), b->caption()) + 14);
    b->SetBounds(plat::ui::Rect{x, 1, x + w, std::max(2, Height() - 1)});
    x += w + 1;
  }
}

}  // namespace locator
