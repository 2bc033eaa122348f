// The geometry of spectrel's response displays as pure functions of the computing copy: a
// logarithmic frequency axis from 20 Hz to half the sample rate (at most 20 kHz), 36 dB
// over the plot's height, both channels' curves and the cells' handles.
#pragma once

#include <vector>

#include "plugins/spectrel/spectrel_dsp.h"

namespace spectrel {

struct ResponseAxes {
  int width, height;    // the client size, at least 80 x 60 on the main display
  int plot_width;       // W: pixels of the curve
  int zero_y;           // y0
  int x0;               // the curve's first column (20 main, 2 mini)
  double top_frequency;  // Ft
  double per_pixel;     // s: log10 of frequency per pixel
  double per_db;        // k: pixels per dB
};
// The main display: W = width - 30, H = height - 30, y0 = height / 2 - 5.
ResponseAxes MainAxes(int width, int height, int sample_rate);
// The mini display: W = width - 4, H = height - 4, y0 = height / 2.
ResponseAxes MiniAxes(int width, int height, int sample_rate);

// Pixel i of the curve stands for this frequency.
double PixelFrequency(const ResponseAxes& a, int i);
// floor((log10 f - log10 20) / s), the offset of a frequency from the first column; a
// frequency that is not positive, or beyond the int range, saturates.
int FrequencyOffset(const ResponseAxes& a, double f);
// y0 - trunc(level x k).
int LevelRow(const ResponseAxes& a, double level);
// The rows of a channel's curve, one per pixel 0 .. W - 1 (levels within +-18 dB).
std::vector<int> CurveRows(const ResponseAxes& a, const ChannelTerms& terms, double fs);

// A channel's level at f before the +-18 dB clamp: 10 log10 of the cells' product, -18
// when the product is below 1e-20.
double ChannelLevelUnclamped(const ChannelTerms& terms, double f, double fs);

// One cell's handle: its square (only within -19..19 dB), the connector from the clamped
// level to the label row, and the label box turning right or left near the edges.
struct Handle {
  int x;  // the frequency's offset
  double level;  // unclamped
  bool square;
  int square_y;      // y0 - trunc(k level), the square's centre row
  int point_y;       // y0 - trunc(k clamped level), where the connector starts
  int label_y;       // the label row
  int box_x;         // the label box's centre x
};
// Cell j (0 to 3) of a pass; `shown_page` is true for the page the strips show (passes 3
// and 4, whose label rows lie 30 + 12 j from the centre instead of 38 + 12 j).
Handle HandleOf(const ResponseAxes& a, const ChannelTerms& terms, const Cell& cell, double fs, int j, bool shown_page);

}  // namespace spectrel
