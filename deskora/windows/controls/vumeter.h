#pragma once
// A segmented level meter: height / 4 segments less one, green, yellow and red from the
// bottom, lit up to the level (0..255), in a white frame.
#include "platform/ui/form.h"

class TVumeter : public plat::ui::GraphicControl {
 public:
  explicit TVumeter(plat::ui::WinControl* parent);
  int GetVal() const { return level_; }
  // Repaints at once when the level changes.
  void SetVal(int level);
  void Paint(plat::gfx::Canvas& c) override;

 private:
  int level_ = 0;
};
