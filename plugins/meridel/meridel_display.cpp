/*
 * Turns a display's size into axes, then uses those axes to place the phase curve and the cells'
 * handles. Both the main and the mini display go through Axes and differ only in margins and
 * centre row. Curve and handles take their phase from AllPassPhaseResponse, so a handle's point
 * follows the curve apart from pixel rounding.
 */
#include "plugins/meridel/meridel_display.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/eq_handles.h"
#include "plugins/common/fx_dsp_math.h"

namespace meridel {

namespace {

const double kLog20 = std::log10(20.0);

PhaseAxes Axes(int plot_width, int usable_height, int zero_y, int x0) {
  PhaseAxes a{};
  a.plot_width = std::max(plot_width, 1);
  // The width is held to at least 1, which keeps the division below and the size of the curve's
  // vector valid for tiny windows.
  a.zero_y = zero_y;
  a.x0 = x0;
  a.per_pixel = (std::log10(20000.0) - kLog20) / double(a.plot_width);
  a.per_degree = double(usable_height) * 0.0027777778;
  return a;
}

}  // namespace

PhaseAxes MainPhaseAxes(int width, int height) { return Axes(width - 40, height - 30, height / 2 - 5, 20); }

PhaseAxes MiniPhaseAxes(int width, int height) { return Axes(width - 30, height - 6, height / 2, 14); }

double PhasePixelFrequency(const PhaseAxes& a, int i) { return std::pow(10.0, kLog20 + double(i) * a.per_pixel); }

int PhaseRow(const PhaseAxes& a, double degrees) { return a.zero_y - fx::TruncToI32(degrees * a.per_degree); }

std::vector<int> PhaseCurveRows(const PhaseAxes& a, const Context& c) {
  std::vector<int> rows(static_cast<std::size_t>(a.plot_width));
  for (int i = 0; i < a.plot_width; ++i)
    rows[std::size_t(i)] = PhaseRow(a, std::clamp(AllPassPhaseResponse(c, PhasePixelFrequency(a, i)), -180.0, 180.0));
  return rows;
}

PhaseHandle PhaseHandleOf(const PhaseAxes& a, const Context& c, int cell) {
  const double f = CellOf(c, cell).f;
  PhaseHandle h{};
  h.x = fx::TruncToI32(std::floor((std::log10(f) - kLog20) / a.per_pixel));
  h.response = AllPassPhaseResponse(c, f);
  // Outside -180..180 the square is not to be shown, while the point and label stay at the clamped
  // edge.
  h.square = h.response >= -180.0 && h.response <= 180.0;
  h.square_y = PhaseRow(a, h.response);
  const double clamped = std::clamp(h.response, -180.0, 180.0);
  h.point_y = PhaseRow(a, clamped);
  h.label_y = fx::HandleLabelRow(a.zero_y, fx::TruncToI32(clamped * a.per_degree), 30 + 12 * cell);
  h.box_x = fx::HandleBoxX(h.x);
  return h;
}

}  // namespace meridel
