// The geometry of bastion's displays as pure functions of the computing copy: the transfer
// curve (3 pixels per dB; input 0 dB at x 148 and -45 dB at x 13, output 0 dB at y 18 and
// -45 dB at y 153), the side-chain response (the two filter sections' magnitude over a log
// frequency axis) and the mini view's small curve.
#pragma once

#include "plugins/bastion/bastion_dsp.h"

namespace bastion {

struct Pixel {
  int x = 0, y = 0;
  friend bool operator==(Pixel, Pixel) = default;
};

// The transfer curve: the threshold point P and the end point Q; with a ratio above 1.1
// the knee start S (on the line from (13, 153) to P), the knee end N (one pixel under the
// line from P to Q) and the Bezier S, P, B, N between them; else two straight lines.
struct TransferCurve {
  static constexpr Pixel kOrigin = {13, 153};
  double ratio;  // 16 in limiter mode
  Pixel p, q;
  bool knee;
  Pixel s, n, b;
};
TransferCurve TransferCurveOf(const Settings& s);

// The mini view's curve: from (24, 42) to the threshold point, then to the end point.
struct MiniCurve {
  static constexpr Pixel kOrigin = {24, 42};
  Pixel threshold, end;
};
MiniCurve MiniCurveOf(const Settings& s);

// The side-chain response plot in a display of the given client size.
struct ResponsePlot {
  int width, height;  // W = client width - 30, H = client height - 30
  int zero_y;         // y0 = client height / 2 - 5
  double scale;       // k = H / 24 pixels per dB
  int bottom;         // yb = y0 + H / 2
  double top_frequency;  // fmax: SR / 2, at most 20000
};
ResponsePlot ResponsePlotOf(int client_width, int client_height, int sample_rate);
// The frequency of column x (0 .. W - 1), from 20 Hz up.
double ResponseFrequency(const ResponsePlot& plot, int x);
// The column of a frequency (may fall outside 0 .. W - 1).
int ResponseColumn(const ResponsePlot& plot, double frequency);
// The two side-chain sections as the block carries them (single precision): b0, b1, a1,
// a2, b2 over a0.
struct SideChainSections {
  double c[2][5];
};
SideChainSections SideChainSectionsOf(const Settings& s, int sample_rate);
// 10 log10 of the product of both sections' squared magnitudes at f, each factor at least
// 1e-20 (a section whose denominator is 0 counts as 1), clamped to -12..12 dB.
double SideChainResponseDb(const SideChainSections& sections, int sample_rate, double frequency);
inline double SideChainResponseDb(const Settings& s, int sample_rate, double frequency) {
  return SideChainResponseDb(SideChainSectionsOf(s, sample_rate), sample_rate, frequency);
}
// The row of a level in dB: y0 - trunc(dB x k).
int ResponseRow(const ResponsePlot& plot, double db);

}  // namespace bastion
