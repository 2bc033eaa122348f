/*
 * Turns filter settings into pixel positions for the two response displays. MainAxes or MiniAxes
 * fixes the scales once, and the other functions take that result and map frequency to columns and
 * level to rows. Curves use the clamped channel level, while handles start from the unclamped one
 * so they can tell when a cell lies off the scale.
 */
#include "plugins/spectrel/spectrel_display.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/eq_handles.h"
#include "plugins/common/fx_dsp_math.h"

namespace spectrel {

namespace {

const double kLog20 = std::log10(20.0);

ResponseAxes Axes(int width, int height, int plot_width, int plot_height, int zero_y, int x0, int sample_rate) {
  ResponseAxes a{};
  a.width = width;
  a.height = height;
  // At least one column, so the division below and the vector size in CurveRows stay valid for a
  // tiny window.
  a.plot_width = std::max(plot_width, 1);
  a.zero_y = zero_y;
  a.x0 = x0;
  a.top_frequency = std::min(double(sample_rate) / 2.0, 20000.0);
  // A rate under 40 Hz leaves no axis: one decade keeps the arithmetic finite.
  const double top = a.top_frequency > 20.0 ? a.top_frequency : 200.0;
  a.per_pixel = (std::log10(top) - kLog20) / double(a.plot_width);
  // The factor is 1/36: a plot 167 pixels high gets about 4.64 pixels per dB.
  a.per_db = double(plot_height) * 0.027777778;
  return a;
}

}  // namespace

ResponseAxes MainAxes(int width, int height, int sample_rate) {
  width = std::max(width, 80);
  height = std::max(height, 60);
  return Axes(width, height, width - 30, height - 30, height / 2 - 5, 20, sample_rate);
}

ResponseAxes MiniAxes(int width, int height, int sample_rate) {
  return Axes(width, height, width - 4, height - 4, height / 2, 2, sample_rate);
}

double PixelFrequency(const ResponseAxes& a, int i) { return std::pow(10.0, kLog20 + double(i) * a.per_pixel); }

int FrequencyOffset(const ResponseAxes& a, double f) {
  if (!(f > 0.0)) return -2147483647 - 1;
  // Floor, not truncation, so a frequency just under 20 Hz lands at -1 and not on column 0.
  return fx::TruncToI32(std::floor((std::log10(f) - kLog20) / a.per_pixel));
}

int LevelRow(const ResponseAxes& a, double level) { return a.zero_y - fx::TruncToI32(level * a.per_db); }

std::vector<int> CurveRows(const ResponseAxes& a, const ChannelTerms& terms, double fs) {
  std::vector<int> rows(static_cast<std::size_t>(a.plot_width));
  for (int i = 0; i < a.plot_width; ++i)
    rows[std::size_t(i)] = LevelRow(a, ChannelLevelDb(terms, PixelFrequency(a, i), fs));
  return rows;
}

double ChannelLevelUnclamped(const ChannelTerms& terms, double f, double fs) {
  double product = 1.0;
  for (const ResponseTerms& t : terms) product *= CellMagnitudeSquared(t, f, fs);
  if (!(product >= 1e-20)) return -18.0;
  return 10.0 * std::log10(product);
}

Handle HandleOf(const ResponseAxes& a, const ChannelTerms& terms, const Cell& cell, double fs, int j, bool shown_page) {
  Handle h{};
  h.x = FrequencyOffset(a, cell.frequency);
  // A notch has almost no output at its own frequency, so its handle is put at the bottom of the
  // scale directly.
  h.level = (cell.type_word & 0xFFFFu) == type::kNotch ? -18.0 : ChannelLevelUnclamped(terms, cell.frequency, fs);
  // The limit is 1 dB wider than the clamp: at 18.5 dB the square is shown at its own row while
  // the connector starts at 18 dB; at 25 dB only the square is dropped.
  h.square = h.level > -19.0 && h.level < 19.0;
  h.square_y = LevelRow(a, h.level);
  const double clamped = std::clamp(h.level, -18.0, 18.0);
  h.point_y = LevelRow(a, clamped);
  h.label_y = fx::HandleLabelRow(a.zero_y, fx::TruncToI32(clamped * a.per_db), (shown_page ? 30 : 38) + 12 * j);
  h.box_x = fx::HandleBoxX(h.x);
  return h;
}

}  // namespace spectrel
