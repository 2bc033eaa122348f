/*
 * Draws a push button from three flags: on, enabled and pressed. The setters and mouse handlers
 * change a flag and repaint, and Paint derives the whole look from the flags. Its steps build on
 * each other's pixels: face, caption, tint, then the shift of a pressed button. Mouse events go on
 * to the base class after the flag has changed.
 */
#include "deskora/windows/controls/deskora_button.h"

#include <algorithm>

#include "deskora/windows/controls/control_pictures.h"

namespace {
constexpr plat::gfx::Rgb kDisabledTint{150, 150, 150};
constexpr plat::gfx::Rgb kLitTint{249, 211, 106};

// Every pixel but the last row and column, combined with `tint` by a bitwise AND.
void Tint(plat::gfx::Canvas& c, int width, int height, plat::gfx::Rgb tint) {
  if (width <= 1 || height <= 1) return;
  const plat::gfx::Image solid(width - 1, height - 1, tint.ToPixel());
  // With AND, white takes the tint's colour while the black caption stays black.
  c.Copy(plat::gfx::Point{0, 0}, solid, solid.bounds(), plat::gfx::CopyMode::And);
}
}  // namespace

DeskoraButton::DeskoraButton(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {
  ControlPicture("BOUTTON");  // loaded once, at the first button
}

void DeskoraButton::SetOn(bool on) {
  if (on == on_) return;
  on_ = on;
  Repaint();
}

void DeskoraButton::SetEnabled(bool on) {
  // Only the look: the base stays enabled so that the button keeps its mouse.
  if (on == enabled_flag_) return;
  enabled_flag_ = on;
  Repaint();
}

void DeskoraButton::SetBounds(const plat::ui::Rect& r) {
  const plat::ui::Rect n = r.Normalized();
  // Paint draws two halves of width / 2, which cover an even width exactly. Limiting comes first,
  // then clearing the lowest bit: 200 becomes 150, and 37 becomes 36.
  const int width = std::clamp(n.Width(), 0, kMaxWidth) & ~1;
  const int height = std::clamp(n.Height(), 0, kMaxHeight) & ~1;
  plat::ui::GraphicControl::SetBounds(plat::ui::Rect{n.left, n.top, n.left + width, n.top + height});
}

void DeskoraButton::MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) {
  // Set before the base call, so whatever that runs already sees Pressed() as true.
  pressed_flag_ = true;
  Repaint();
  plat::ui::GraphicControl::MouseDown(b, shift, p);
}

void DeskoraButton::MouseUp(plat::ui::Button b, unsigned shift, plat::ui::Point p) {
  pressed_flag_ = false;
  Repaint();
  plat::ui::GraphicControl::MouseUp(b, shift, p);
}

void DeskoraButton::CancelMode() {
  plat::ui::GraphicControl::CancelMode();
  // A press can end without a MouseUp; unless the flag is cleared here, the button would stay
  // drawn as pressed.
  if (!pressed_flag_) return;
  pressed_flag_ = false;
  Repaint();
}

void DeskoraButton::Paint(plat::gfx::Canvas& c) {
  const int width = Width(), height = Height();
  const int a = width / 2, b = height / 2;
  const plat::gfx::Image& face = ControlPicture("BOUTTON");
  if (!face.empty()) {
    const int bw = face.width(), bh = face.height();
    // The face's bottom left pixel supplies the colour that counts as transparent.
    const plat::gfx::Rgb key = plat::gfx::Rgb::FromPixel(face.At(0, bh - 1));
    // Each quarter comes unscaled from its own corner of the face, so the borders keep their
    // thickness. For a 100 x 30 button and a 150 x 40 face, the right quarters start at x 100 in
    // the face and the lower ones at y 25.
    c.CopyKeyed(plat::gfx::Rect{0, 0, a, b}, face, plat::gfx::Rect{0, 0, a, b}, key);
    c.CopyKeyed(plat::gfx::Rect{a, 0, 2 * a, b}, face, plat::gfx::Rect{bw - a, 0, bw, b}, key);
    c.CopyKeyed(plat::gfx::Rect{0, b, a, 2 * b}, face, plat::gfx::Rect{0, bh - b, a, bh}, key);
    c.CopyKeyed(plat::gfx::Rect{a, b, 2 * a, 2 * b}, face, plat::gfx::Rect{bw - a, bh - b, bw, bh}, key);
  }

  c.SetFont(font());
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(plat::gfx::kBlack);
  const plat::gfx::Size text = c.TextExtent(caption());
  c.TextOut((width - text.width) / 2, (height - text.height) / 2, caption());

  // Disabled wins over On: a button that is both gets only the grey tint.
  if (!enabled_flag_) {
    Tint(c, width, height, kDisabledTint);
  } else if (on_) {
    Tint(c, width, height, kLitTint);
  }

  if (pressed_flag_ && width > 1 && height > 1) {
    // The face moves one pixel right and down, shrinking by one.
    const plat::gfx::Point origin = c.ToDevice(plat::gfx::Point{0, 0});
    // Last, so that face, caption and tint move together. The source is the canvas's own image,
    // addressed in device pixels, hence the converted origin; the target is in the button's
    // coordinates. At width 100, 99 columns are squeezed into 98.
    c.StretchCopy(plat::gfx::Rect{1, 1, width - 1, height - 1}, c.image(),
                  plat::gfx::Rect{origin.x, origin.y, origin.x + width - 1, origin.y + height - 1});
  }
}
