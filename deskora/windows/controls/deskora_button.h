#pragma once
// The console's push button: a face cut from the four corners of "BOUTTON", the caption
// centred, lit amber while On, dimmed grey while disabled, moved one pixel while pressed.
// At most 150 x 40, each side rounded down to even. Enabled changes only the look: a
// disabled button still clicks. Clicks and double clicks come in the platform's order.
#include "platform/ui/form.h"

class DeskoraButton : public plat::ui::GraphicControl {
 public:
  static constexpr int kMaxWidth = 150;
  static constexpr int kMaxHeight = 40;

  explicit DeskoraButton(plat::ui::WinControl* parent);

  bool On() const { return on_; }
  bool Enabled() const { return enabled_flag_; }
  bool Pressed() const { return pressed_flag_; }
  // Both repaint at once when the value changes.
  void SetOn(bool on);
  void SetEnabled(bool on) override;

  void SetBounds(const plat::ui::Rect& r) override;
  void MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void MouseUp(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void CancelMode() override;
  void Paint(plat::gfx::Canvas& c) override;

 private:
  bool on_ = false;
  bool enabled_flag_ = true;
  bool pressed_flag_ = false;
};
