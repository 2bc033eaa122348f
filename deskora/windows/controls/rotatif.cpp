/*
 * Runs a knob whose value is stepped by mouse presses and drawn as the angle of a pointer.
 * MouseDown steps the value, starts the timer and hands the press to the base; each tick goes
 * through MouseDown again with the stored button and shift, until MouseUp, or a tick that finds
 * the button released, stops the timer. Button and shift are shared by all knobs, so they describe
 * the latest press on any of them.
 */
#include "deskora/windows/controls/rotatif.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "deskora/windows/controls/control_pictures.h"
#include "platform/ui/window.h"

namespace {
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 30;
constexpr plat::gfx::Point kCentre{29, 26};
constexpr int kPointerLength = 10;
constexpr plat::gfx::Rgb kYellow{255, 255, 0};

// One button and shift state for every knob: the press being repeated.
plat::ui::Button g_button = plat::ui::Button::Left;
unsigned g_shift = 0;

// Only exact colours match: {0, 128, 0} is green, while {0, 255, 0} falls through to grey.
const char* CapName(plat::gfx::Rgb c) {
  if (c == plat::gfx::Rgb{255, 0, 0}) return "RED";
  if (c == plat::gfx::Rgb{0, 128, 0}) return "GREEN";
  if (c == plat::gfx::Rgb{0, 0, 255}) return "BLUE";
  if (c == plat::gfx::Rgb{255, 255, 0}) return "YELLOW";
  return "GRAY";
}

plat::gfx::Font SmallArial() { return plat::gfx::MakeFont("Arial", 8); }

void CentredText(plat::gfx::Canvas& c, int y, const std::string& text) {
  c.TextOut((TRotatif::kWidth - c.TextWidth(text)) / 2, y, text);
}
}  // namespace

TRotatif::TRotatif(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {
  color_ = plat::gfx::Rgb{128, 128, 128};
  bounds_ = plat::ui::Rect{0, 0, kWidth, kHeight};
  timer_.SetEnabled(false);
  timer_.on_timer = [this] { RepeatTimer(); };
}

void TRotatif::SetValue(int v) {
  v = std::clamp(v, 0, max_value_);
  if (v == value_) return;
  value_ = v;
  Invalidate();
}

void TRotatif::SetMax(int m) {
  m = std::clamp(m, 0, kMaxValue);
  if (m == max_value_) return;
  max_value_ = m;
  SetValue(value_);
}

void TRotatif::SetTitle(std::string text) {
  if (text == title_) return;
  title_ = std::move(text);
  Invalidate();
}

void TRotatif::SetEnabled(bool on) {
  // Only the look: the base stays enabled so that the knob keeps its mouse.
  if (on == enabled_flag_) return;
  enabled_flag_ = on;
  Invalidate();
}

void TRotatif::SetColor(plat::gfx::Rgb c) {
  if (c == color_) return;
  plat::ui::GraphicControl::SetColor(c);
}

void TRotatif::SetBounds(const plat::ui::Rect& r) {
  plat::ui::GraphicControl::SetBounds(plat::ui::Rect{r.left, r.top, r.left + kWidth, r.top + kHeight});
}

void TRotatif::MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) {
  g_button = b;
  g_shift = shift;
  // The step comes first, so that a handler fired by the base call below reads the new value. At 0
  // or at the maximum the clamp leaves the value as it is, but the press is still passed on.
  if (b == plat::ui::Button::Left) SetValue(value_ - 1);
  if (b == plat::ui::Button::Right) SetValue(value_ + 1);
  timer_.SetInterval(kFirstRepeatMs);
  timer_.SetEnabled(true);
  plat::ui::GraphicControl::MouseDown(b, shift, p);
}

void TRotatif::MouseUp(plat::ui::Button b, unsigned shift, plat::ui::Point p) {
  timer_.SetEnabled(false);
  plat::ui::GraphicControl::MouseUp(b, shift, p);
}

void TRotatif::RepeatTimer() {
  // Asks the mouse itself, so a release that never reached MouseUp also ends the repeat. A button
  // other than left or right matches neither side and stops at the first tick.
  const plat::ui::WParam held = plat::ui::MouseButtonsDown();
  const bool still = (g_button == plat::ui::Button::Left && (held & plat::ui::mouse_flags::kLeft) != 0) ||
                     (g_button == plat::ui::Button::Right && (held & plat::ui::mouse_flags::kRight) != 0);
  if (!still) {
    timer_.SetEnabled(false);
    return;
  }
  MouseDown(g_button, g_shift, plat::ui::Point{-1, -1});
  // This must follow MouseDown, which sets the first delay of 400 ms again; the other way round
  // every repeat would wait that long.
  timer_.SetInterval(kRepeatMs);
}

void TRotatif::Paint(plat::gfx::Canvas& c) {
  const char* suffix = enabled_flag_ ? "1" : "2";
  const plat::gfx::Image& plate = ControlPicture(enabled_flag_ ? "LABEL1" : "LABEL2");
  const plat::gfx::Image& cap = ControlPicture(std::string(CapName(color_)) + suffix);
  if (!cap.empty()) {
    // The cap's bottom left pixel is its see-through colour; an empty picture has no such pixel to
    // read.
    const plat::gfx::Rgb key = plat::gfx::Rgb::FromPixel(cap.At(0, cap.height() - 1));
    c.CopyKeyed(plat::gfx::Rect{13, 12, 13 + cap.width(), 12 + cap.height()}, cap, cap.bounds(), key);
  }
  c.Copy(plat::gfx::Point{0, 46}, plate, plate.bounds());

  // Without a range there is no angle to point at.
  if (enabled_flag_ && max_value_ > 0) {
    // The sweep starts at -225 degrees, with y growing downwards: value 0 gives (-7, 7), so the
    // line runs from (29, 26) to (22, 33), lower left; the maximum gives (7, 7), lower right.
    const double angle = 4.712385 / max_value_ * value_ - 3.9269875;
    const int dx = static_cast<int>(kPointerLength * std::cos(angle));
    const int dy = static_cast<int>(kPointerLength * std::sin(angle));
    c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kWhite});
    c.MoveTo(kCentre.x, kCentre.y);
    c.LineTo(kCentre.x + dx, kCentre.y + dy);
  }

  c.SetFont(SmallArial());
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(plat::gfx::kBlack);
  CentredText(c, 0, caption());
  c.SetTextColor(kYellow);
  CentredText(c, 46, title_.empty() ? std::to_string(value_) : title_);
}
