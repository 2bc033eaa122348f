#pragma once
// The rotary knob: a cap picture by colour, a white pointer over a 270-degree sweep, a
// caption above and a plate with its title or value below. Always 56 x 63.
//
// A press steps the value (left -1, right +1) and fires on_mouse_down with the new value
// in place; holding the button repeats the step after 400 ms, then every 30 ms (repeats
// come at x = y = -1). Enabled changes only the look: a disabled knob still steps and fires.
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/timer.h"

class TRotatif : public plat::ui::GraphicControl {
 public:
  static constexpr int kWidth = 56;
  static constexpr int kHeight = 63;
  static constexpr int kMaxValue = 240;

  explicit TRotatif(plat::ui::WinControl* parent);

  int Value() const { return value_; }
  int MaxValue() const { return max_value_; }
  const std::string& Title() const { return title_; }
  bool Enabled() const { return enabled_flag_; }

  // Clamped to 0..MaxValue; repaints later when it changed.
  void SetValue(int v);
  // Clamped to 0..240; the value is clamped again to the new maximum.
  void SetMax(int m);
  void SetTitle(std::string text);
  void SetEnabled(bool on) override;
  // The cap: red, green, blue and yellow have their own; every other colour is grey.
  void SetColor(plat::gfx::Rgb c) override;
  bool transparent = false;

  void SetBounds(const plat::ui::Rect& r) override;
  void MouseDown(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void MouseUp(plat::ui::Button b, unsigned shift, plat::ui::Point p) override;
  void Paint(plat::gfx::Canvas& c) override;

  // The repeat timer's routine.
  void RepeatTimer();
  const plat::ui::Timer& repeat_timer() const { return timer_; }

 private:
  int value_ = 0;
  int max_value_ = kMaxValue;
  std::string title_;
  bool enabled_flag_ = true;
  plat::ui::Timer timer_;
};
