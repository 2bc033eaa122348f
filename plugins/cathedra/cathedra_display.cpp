/*
 * Turns equaliser settings into pixel positions for the axis and the response curve. EqPlotOf
 * fixes the frequency scale first, and the other steps need its result: EqTicks places the grid,
 * EqCellsOf designs the filters at the plot's rate, and EqCurveRow multiplies their power
 * responses point by point. Nothing is kept between calls.
 */
#include "plugins/cathedra/cathedra_display.h"

#include <cmath>
#include <cstdio>

namespace cathedra {

EqPlot EqPlotOf(int sample_rate) {
  EqPlot p;
  p.rate = sample_rate > 128000 ? 128000.0 : double(sample_rate);
  p.top_frequency = p.rate / 2.0 > 20000.0 ? 20000.0 : p.rate / 2.0;
  // For rates from 40000 up, the step is (4.30103 - 1) / 181, about 0.01824 decades.
  p.step = (std::log10(p.top_frequency) - 1.0) * 0.0055248618784530384;
  return p;
}

int EqColumn(const EqPlot& plot, double frequency) {
  return kEqLeft + static_cast<int>(std::trunc((std::log10(frequency) - 1.0) / plot.step));
}

std::vector<EqTick> EqTicks(const EqPlot& plot) {
  std::vector<EqTick> ticks;
  if (!(plot.top_frequency >= 10.0)) return ticks;
  char text[32];
  for (double d = 10.0; d <= plot.top_frequency; d *= 10.0) {
    int labelled = EqColumn(plot, d);
    std::snprintf(text, sizeof text, "%.0f", d);
    ticks.push_back({labelled, true, text});
    for (int m = 2; m <= 8; ++m) {
      if (m * d > plot.top_frequency) break;
      const int x = EqColumn(plot, m * d);
      std::string label;
      // With that step, 20 Hz falls on x 36, over 15 past the decade's 20, and gets "2"; 30 Hz on
      // x 46 gets none; 40 Hz on x 53 gets "4".
      if (x > labelled + 15) {
        std::snprintf(text, sizeof text, "%.0f", double(m));
        label = text;
        labelled = x;
      }
      ticks.push_back({x, false, label});
    }
  }
  return ticks;
}

EqCells EqCellsOf(const Settings& s, const EqPlot& plot) {
  EqCells cells;
  for (int k = 0; k < 3; ++k)
    cells.cell[k] = DesignCell(CellGainOf(s, k, false), s.cell_frequency[k], s.cell_quality[k], plot.rate);
  return cells;
}

double CellPower(const CellCoefficients& c, double w) {
  const double cw = std::cos(w), c2w = std::cos(2.0 * w);
  const double num = c.b0 * c.b0 + c.b1 * c.b1 + c.b2 * c.b2 + 2.0 * (c.b0 * c.b1 + c.b1 * c.b2) * cw +
                     2.0 * c.b0 * c.b2 * c2w;
  const double den = 1.0 + c.a1 * c.a1 + c.a2 * c.a2 + 2.0 * (c.a1 + c.a1 * c.a2) * cw + 2.0 * c.a2 * c2w;
  if (den == 0.0) return 1.0;
  const double p = num / den;
  // The floor keeps the logarithm in EqCurveRow finite.
  return p < 1e-20 ? 1e-20 : p;
}

int EqCurveRow(const EqCells& cells, const EqPlot& plot, int i) {
  const double f = std::pow(10.0, i * plot.step + 1.0);
  const double w = f * 6.28318530718 / plot.rate;
  double m = 1.0;
  for (const CellCoefficients& c : cells.cell) m *= CellPower(c, w);
  double db = 10.0 * std::log10(m);
  // NaN (never from the computing copy) counts as the floor, like a product below 1e-20.
  if (!(m >= 1e-20) || !(db >= -18.0)) db = -18.0;
  if (db > 18.0) db = 18.0;
  // For example, +6 dB gives trunc(14.33) = 14, so row 39.
  return kEqZeroY - static_cast<int>(std::trunc(db * 2.388888888888889));
}

}  // namespace cathedra
