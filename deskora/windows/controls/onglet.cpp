/*
 * Draws a row or column of overlapping tabs and turns a left click into a change of the selected
 * one. The setters for a tab's state change its entry and repaint, while a change of number, pitch
 * or direction goes through CreateOnglet, which fetches the pictures, resizes the strip and puts
 * the labels back to numbers. MouseDown keeps the press position for Click, which is given none.
 * Painting goes from the last tab to the first and then paints the selected one again, on top.
 */
#include "deskora/windows/controls/onglet.h"

#include <algorithm>
#include <string>

#include "deskora/windows/controls/control_pictures.h"

namespace {
constexpr int kDepth = 26;          // the strip's height, a selected tab's depth
constexpr int kShallow = 22;        // a tab that is not selected
constexpr int kPictureLength = 140;  // the tab pictures' long side
constexpr plat::gfx::Rgb kSilver{192, 192, 192};
constexpr plat::gfx::Rgb kYellow{255, 255, 0};

// Where the last left press on any tab strip was.
plat::ui::Point g_press{};

// Lowers each channel by a fixed amount and stops at 0; without that floor, 30 less 40 would wrap
// to 246 in a byte.
void Darken(plat::gfx::Canvas& c, int x, int y, int by) {
  const plat::gfx::Rgb p = c.GetPixel(x, y);
  auto down = [by](std::uint8_t v) { return static_cast<std::uint8_t>(std::max(0, v - by)); };
  c.SetPixel(x, y, plat::gfx::Rgb{down(p.r), down(p.g), down(p.b)});
}

plat::gfx::Font UprightFont() {
  plat::gfx::Font f;
  f.face = "Arial";
  f.height = 12;
  f.width = 5;
  f.escapement = 900;
  return f;
}
}  // namespace

TOnglet::TOnglet(plat::ui::WinControl* parent) : plat::ui::CustomControl(parent) {
  double_buffered = true;
  tab_stop = false;
  SetHeight(kDepth);
  CreateOnglet(count_);
}

void TOnglet::SetNbOnglet(int n) {
  n = std::clamp(n, kMinTabs, kMaxTabs);
  if (n == count_) return;
  count_ = n;
  CreateOnglet(n);
}

void TOnglet::SetLarg(int w) {
  if (w >= kMinPitch && w <= kMaxPitch) pitch_ = w;
  CreateOnglet(count_);
}

void TOnglet::SetVertical(bool on) {
  vertical_ = on;
  CreateOnglet(count_);
}

void TOnglet::SetOngletSelect(int i) {
  if (i < 0 || i >= count_ || i == selected_) return;
  selected_ = i;
  Repaint();
}

// The index is checked against the 20 entries, not the number shown, so a tab not yet shown can be
// prepared; CreateOnglet overwrites the labels it numbers.
void TOnglet::SetOngletLabel(int i, std::string text) {
  if (!InRange(i)) return;
  tabs_[static_cast<std::size_t>(i)].label = std::move(text);
  Repaint();
}

void TOnglet::SetColorLabelEnabled(int i, bool on) {
  if (!InRange(i) || tabs_[static_cast<std::size_t>(i)].color_enabled == on) return;
  tabs_[static_cast<std::size_t>(i)].color_enabled = on;
  Repaint();
}

void TOnglet::SetColorLabel(int i, plat::gfx::Rgb c) {
  if (!InRange(i) || tabs_[static_cast<std::size_t>(i)].color == c) return;
  tabs_[static_cast<std::size_t>(i)].color = c;
  Repaint();
}

void TOnglet::SetOngletEnabled(int i, bool on) {
  if (!InRange(i) || tabs_[static_cast<std::size_t>(i)].enabled == on) return;
  tabs_[static_cast<std::size_t>(i)].enabled = on;
  Repaint();
}

void TOnglet::SetAllume(int i, bool on) {
  if (!InRange(i) || tabs_[static_cast<std::size_t>(i)].lit == on) return;
  tabs_[static_cast<std::size_t>(i)].lit = on;
  Repaint();
}

std::string TOnglet::OngletLabel(int i) const { return InRange(i) ? tabs_[static_cast<std::size_t>(i)].label : ""; }
bool TOnglet::ColorLabelEnabled(int i) const { return InRange(i) && tabs_[static_cast<std::size_t>(i)].color_enabled; }
std::optional<plat::gfx::Rgb> TOnglet::ColorLabel(int i) const {
  if (!InRange(i)) return std::nullopt;
  return tabs_[static_cast<std::size_t>(i)].color;
}
bool TOnglet::OngletEnabled(int i) const { return InRange(i) && tabs_[static_cast<std::size_t>(i)].enabled; }
bool TOnglet::OngletAllume(int i) const { return InRange(i) && tabs_[static_cast<std::size_t>(i)].lit; }

// The size follows count_, while n only limits how many labels are renumbered. The enabled, lit
// and colour states survive.
void TOnglet::CreateOnglet(int n) {
  enabled_picture_ = ControlPicture(vertical_ ? "ENABLE_V" : "ENABLE_H");
  disabled_picture_ = ControlPicture(vertical_ ? "DISABLE_V" : "DISABLE_H");
  // The top left pixel of the enabled picture is the see-through colour for both pictures.
  key_ = plat::gfx::Rgb::FromPixel(enabled_picture_.At(0, 0));
  // Each tab reaches 30 pixels past its pitch, so the last one needs that much more: 2 tabs at 135
  // give 300.
  const int length = count_ * pitch_ + 30;
  if (vertical_) {
    SetBounds(plat::ui::Rect{Left(), Top(), Left() + kDepth, Top() + length});
  } else {
    SetBounds(plat::ui::Rect{Left(), Top(), Left() + length, Top() + kDepth});
  }
  for (int i = 0; i < n && i < kTabs; ++i) tabs_[static_cast<std::size_t>(i)].label = std::to_string(i + 1);
  Repaint();
}

void TOnglet::MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) {
  if (b == plat::ui::Button::Left) g_press = p;
  plat::ui::CustomControl::MouseDown(b, shift, p);
}

void TOnglet::Click() {
  const int h = Height();
  // Both ends of a tab count as inside and the loop goes on after a hit. At pitch 135 a press at x
  // 150 is in tab 0 (15..150) and in tab 1 (150..285); with tab 1 selected, tab 0 takes over first
  // and tab 1 is then hit as well, so both are reported. Vertical strips count from the bottom.
  for (int i = 0; i < count_; ++i) {
    if (!tabs_[static_cast<std::size_t>(i)].enabled || i == selected_) continue;
    const bool hit = vertical_ ? h - (i + 1) * pitch_ - 15 <= g_press.y && g_press.y <= h - i * pitch_ - 15
                               : i * pitch_ + 15 <= g_press.x && g_press.x <= (i + 1) * pitch_ + 15;
    if (!hit) continue;
    selected_ = i;
    Repaint();
    if (on_onglet_click) on_onglet_click(*this, i);
  }
}

void TOnglet::PaintBackground(plat::gfx::Canvas& c) {
  const int w = Width(), h = Height();
  c.FillRect(ClientRect(), color_);
  const int pw = enabled_picture_.width(), ph = enabled_picture_.height();
  if (vertical_) {
    c.CopyKeyed(plat::gfx::Rect{0, 0, w, h}, enabled_picture_, plat::gfx::Rect{0, 0, w, 4}, key_);
  } else {
    c.CopyKeyed(plat::gfx::Rect{0, h - 4, w, h}, enabled_picture_, plat::gfx::Rect{pw - 2, ph - 4, pw, ph}, key_);
  }
  c.SetFont(plat::gfx::MakeFont("Terminal", 9));
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // From high to low, so that the 30 pixels a tab runs past its pitch lie over its right (or
  // upper) neighbour.
  for (int k = count_ - 1; k >= 0; --k) PaintTab(c, k);
  PaintTab(c, selected_);
}

void TOnglet::PaintTab(plat::gfx::Canvas& c, int k) const {
  const Tab& tab = tabs_[static_cast<std::size_t>(k)];
  const plat::gfx::Image& picture = tab.enabled ? enabled_picture_ : disabled_picture_;
  const int l = pitch_, h = Height();
  // The picture is drawn as two end pieces to fit the pitch: at 110 they are 0..65 and 65..140,
  // the whole picture; at 80 they are 0..50 and 80..140, leaving out the middle.
  const int half = l / 2 + 10;
  const int x0 = k * l;
  const int y0 = h - k * l - l - 30;
  const int d = k == selected_ ? kDepth : kShallow;
  c.SetTextColor(tab.lit ? kYellow : k == selected_ ? kSilver : plat::gfx::kBlack);
  if (!vertical_) {
    c.CopyKeyed(plat::gfx::Rect{x0, 0, x0 + half, d}, picture, plat::gfx::Rect{0, 0, half, d}, key_);
    c.CopyKeyed(plat::gfx::Rect{x0 + half, 0, x0 + l + 30, d}, picture,
                plat::gfx::Rect{120 - l / 2, 0, kPictureLength, d}, key_);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 20; ++j) Darken(c, x0 + l + i + j, j + 2, 40 - 4 * i);
    c.TextOut((l - 10 - c.TextWidth(tab.label)) / 2 + x0 + 17, 5, tab.label);
    if (tab.color_enabled && tab.enabled) {
      c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, tab.color});
      c.SetBrush(plat::gfx::Brush::Solid(tab.color));
      c.Ellipse(plat::gfx::Rect{x0 + 27, 17, x0 + 31, 21});
      c.Rectangle(plat::gfx::Rect{x0 + 29, 17, x0 + 105, 21});
      c.Ellipse(plat::gfx::Rect{x0 + 103, 17, x0 + 107, 21});
    }
    return;
  }
  c.CopyKeyed(plat::gfx::Rect{0, y0, d, y0 + half}, picture, plat::gfx::Rect{0, 0, d, half}, key_);
  c.CopyKeyed(plat::gfx::Rect{0, y0 + half, d, y0 + l + 30}, picture,
              plat::gfx::Rect{0, 120 - l / 2, d, kPictureLength}, key_);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 20; ++j) Darken(c, j + 2, y0 + 21 + i - j, 10 + 5 * i);
  const plat::gfx::Font saved = c.font();
  c.SetFont(UprightFont());
  // The text runs upwards from its start, so the start lies half the text's width below the middle
  // of the tab.
  c.TextOut(8, y0 + l / 2 + c.TextWidth(tab.label) / 2 + 17, tab.label);
  c.SetFont(saved);
}
