#pragma once

// Bars that show an amount: the progress bar and the gauge.

#include "platform/api.h"
#include "platform/ui/form.h"

namespace plat::ui {

class PLAT_API ProgressBar : public CustomControl {
 public:
  explicit ProgressBar(WinControl* parent) : CustomControl(parent) { tab_stop = false; }
  int min = 0, max = 100;
  bool smooth = false;  // one continuous bar instead of blocks
  int position() const { return position_; }
  void SetPosition(int p);
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int position_ = 0;
};

// A bar with its percentage written over it.
class PLAT_API Gauge : public ProgressBar {
 public:
  explicit Gauge(WinControl* parent) : ProgressBar(parent) {}

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

}  // namespace plat::ui
