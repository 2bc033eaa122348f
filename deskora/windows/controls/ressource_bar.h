#pragma once
// A resource gauge: the free part in the progress colour, the used part grey, and
// "<caption> free/max" over it, red when more is used than there is.
#include "platform/ui/form.h"

class TRessourceBar : public plat::ui::GraphicControl {
 public:
  explicit TRessourceBar(plat::ui::WinControl* parent);
  int GetProgress() const { return progress_; }
  int GetMax() const { return max_; }
  plat::gfx::Rgb GetColor() const { return progress_color_; }
  // Each repaints at once when the value changes; a negative maximum is stored as 0.
  void SetProgress(int used);
  void SetColor(plat::gfx::Rgb c) override;
  void SetMax(int max);
  void Paint(plat::gfx::Canvas& c) override;

 private:
  plat::gfx::Rgb progress_color_{255, 255, 0};
  int max_ = 100;
  int progress_ = 0;
};
