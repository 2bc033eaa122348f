#pragma once

// A pie chart: slices of a circle in proportion to their values, drawn from twelve o'clock
// clockwise in the order given.

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/form.h"

namespace plat::ui {

class PLAT_API PieChart : public GraphicControl {
 public:
  explicit PieChart(WinControl* parent);
  struct Slice {
    double value = 0;  // negative values count as 0
    gfx::Rgb color;
  };
  void SetSlices(std::vector<Slice> slices);
  const std::vector<Slice>& slices() const { return slices_; }
  // The slice under a point in the control's pixels, -1 for none.
  int SliceAt(Point p) const;
  void Paint(gfx::Canvas& c) override;

 private:
  Rect PieRect() const;
  std::vector<Slice> slices_;
};

}  // namespace plat::ui
