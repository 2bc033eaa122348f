// The geometry of cathedra's equaliser display (211 x 116) as pure functions of the
// computing copy: 0 dB on y 53 at 2.3888889 pixels per dB within +-18 dB (y 10 to 96), and
// a log frequency axis from 10 Hz at x 20 to the top frequency at x 201.
#pragma once

#include <string>
#include <vector>

#include "plugins/cathedra/cathedra_dsp.h"

namespace cathedra {

struct EqPlot {
  double rate;           // R: the sample rate, at most 128000
  double top_frequency;  // Ft: R / 2, at most 20000
  double step;           // decades per pixel: (log10 Ft - 1) / 181
};
EqPlot EqPlotOf(int sample_rate);

inline constexpr int kEqLeft = 20, kEqRight = 201, kEqZeroY = 53, kEqTopY = 10, kEqBottomY = 96;
inline constexpr int kEqPoints = 181;

// The column of a frequency: 20 + trunc((log10 F - 1) / step).
int EqColumn(const EqPlot& plot, double frequency);

// The vertical lines of the axis: decades in pen 0 with their labels, multiples 2 to 8 in
// pen 12, labelled when more than 15 pixels right of the last label.
struct EqTick {
  int x;
  bool decade;
  std::string label;  // empty: none
};
std::vector<EqTick> EqTicks(const EqPlot& plot);

// The three cells as the display designs them: at R, flat only when a cell is off.
struct EqCells {
  CellCoefficients cell[3];
};
EqCells EqCellsOf(const Settings& s, const EqPlot& plot);
// |H|^2 of one cell at w radians per sample: at least 1e-20, 1 when the denominator is 0.
double CellPower(const CellCoefficients& c, double w);
// The curve's row at point i (0 .. 180): the cells' product in dB, limited to +-18.
int EqCurveRow(const EqCells& cells, const EqPlot& plot, int i);

}  // namespace cathedra
