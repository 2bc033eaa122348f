#pragma once
// An etched frame with its caption in a gap of the top edge. Windowless: the controls it
// holds are placed on the same parent, over it.
#include "platform/ui/form.h"

class TGroupBox1 : public plat::ui::GraphicControl {
 public:
  explicit TGroupBox1(plat::ui::WinControl* parent);
  void Paint(plat::gfx::Canvas& c) override;
  plat::gfx::Rgb font_color = plat::gfx::kBlack;  // the caption's
};
