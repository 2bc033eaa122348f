// The geometry of meridel's phase displays as pure functions of the computing copy: a
// logarithmic frequency axis from 20 Hz to 20 kHz (the views always work at 48 kHz), 360
// degrees over the plot's height, the curve and the four cells' handles.
#pragma once

#include <vector>

#include "plugins/meridel/meridel_dsp.h"

namespace meridel {

struct PhaseAxes {
  int plot_width;    // W
  int zero_y;        // y0
  int x0;            // the curve's first column
  double per_pixel;  // s: decades per pixel
  double per_degree;  // k: pixels per degree
};
// The main display: W = width - 40, k = (height - 30) / 360, y0 = height / 2 - 5, from x 20.
PhaseAxes MainPhaseAxes(int width, int height);
// The mini display: W = width - 30, k = (height - 6) / 360, y0 = height / 2, from x 14.
PhaseAxes MiniPhaseAxes(int width, int height);

double PhasePixelFrequency(const PhaseAxes& a, int i);
// y0 - trunc(degrees x k).
int PhaseRow(const PhaseAxes& a, double degrees);
// One row per pixel 0 .. W - 1: the response clamped to -180..180.
std::vector<int> PhaseCurveRows(const PhaseAxes& a, const Context& c);

// Cell c's handle (whether on or not): its square only while the response at its frequency
// lies within -180..180, the label row 30 + 12 c from the centre.
struct PhaseHandle {
  int x;  // floor((log10 f - log10 20) / s)
  double response;
  bool square;
  int square_y, point_y, label_y, box_x;
};
PhaseHandle PhaseHandleOf(const PhaseAxes& a, const Context& c, int cell);

}  // namespace meridel
