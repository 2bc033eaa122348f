/*
 * Turns the compressor settings into pixel geometry and decibel values for a display; nothing here
 * draws or keeps state. One path maps threshold, ratio and knee to the points of a large and a
 * small transfer curve. The other lays out a frequency plot, converts between its columns and
 * frequencies, and evaluates the two side-chain filter sections at a frequency, giving decibels
 * that ResponseRow turns into a row.
 */
#include "plugins/bastion/bastion_display.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "plugins/common/fx_dsp_math.h"

namespace bastion {

namespace {

// Limiter mode overrides the ratio setting with 16, so both curves agree on it.
double RatioOf(const Settings& s) { return (s.mode & mode::kLimiter) ? 16.0 : double(s.ratio); }

int Trunc(double v) { return fx::TruncToI32(v); }

// The y of x on the line through a and b (a.x != b.x), truncated.
int LineY(Pixel a, Pixel b, int x) {
  return a.y + Trunc(double(x - a.x) * double(b.y - a.y) / double(b.x - a.x));
}

}  // namespace

TransferCurve TransferCurveOf(const Settings& s) {
  TransferCurve c{};
  c.ratio = RatioOf(s);
  const double t = s.threshold;
  const int d = Trunc(-3.0 * t);
  c.p = {148 - d, 18 + d};
  // At 3 pixels per dB, a threshold of -20 and ratio 4 put p at (88, 78) and q at (148, 63), since
  // 0 dB in gives -15 dB out.
  c.q = {148, 18 - Trunc(3.0 * (t - t / c.ratio))};
  c.knee = c.ratio > 1.1;
  if (c.knee) {
    const double knee = double(s.knee) * 0.01;
    const int sx = c.p.x - Trunc(double(c.p.x - TransferCurve::kOrigin.x) * knee);
    // LineY divides by the x distance, so coinciding points take p's row instead.
    c.s = {sx, c.p.x == TransferCurve::kOrigin.x ? c.p.y : LineY(TransferCurve::kOrigin, c.p, sx)};
    const int nx = c.p.x + Trunc(double(148 - c.p.x) * knee);
    c.n = {nx, (c.q.x == c.p.x ? c.p.y : LineY(c.p, c.q, nx)) + 1};
    c.b = {c.p.x, c.p.y + Trunc(double(s.knee) * 0.05)};
  }
  return c;
}

MiniCurve MiniCurveOf(const Settings& s) {
  const double t = s.threshold;
  const int c = Trunc(-0.775 * t);
  MiniCurve m;
  m.threshold = {58 - c, 8 + c};
  m.end = {58, 8 - Trunc((t - t / RatioOf(s)) * 0.775)};
  return m;
}

ResponsePlot ResponsePlotOf(int client_width, int client_height, int sample_rate) {
  ResponsePlot p;
  p.width = client_width - 30;
  p.height = client_height - 30;
  p.zero_y = client_height / 2 - 5;
  // The height spans 24 dB, matching the clamp to -12..12 in SideChainResponseDb.
  p.scale = double(p.height) / 24.0;
  p.bottom = p.zero_y + p.height / 2;
  p.top_frequency = std::min(double(sample_rate) / 2.0, 20000.0);
  return p;
}

double ResponseFrequency(const ResponsePlot& plot, int x) {
  const double lo = std::log10(20.0), hi = std::log10(plot.top_frequency);
  return std::pow(10.0, lo + double(x) * (hi - lo) / double(plot.width));
}

// Inverse of ResponseFrequency, up to truncation to a whole column.
int ResponseColumn(const ResponsePlot& plot, double frequency) {
  const double lo = std::log10(20.0), hi = std::log10(plot.top_frequency);
  return Trunc(double(plot.width) * (std::log10(frequency) - lo) / (hi - lo));
}

int ResponseRow(const ResponsePlot& plot, double db) { return plot.zero_y - Trunc(db * plot.scale); }

SideChainSections SideChainSectionsOf(const Settings& s, int sample_rate) {
  Block b;
  const double sr = double(sample_rate);
  StoreSideChainSection(b, blk::kSection1, s.mode & mode::kLowPass, true, s.low_pass, sr);
  StoreSideChainSection(b, blk::kSection2, s.mode & mode::kHighPass, false, s.high_pass, sr);
  SideChainSections out{};
  for (int i = 0; i < 2; ++i) {
    const std::size_t off = i == 0 ? blk::kSection1 : blk::kSection2;
    out.c[i][0] = b.F32(off);
    out.c[i][1] = b.F32(off + 8);
    // The sign flip suits the denominator 1 + c[2] z1 + c[3] z2 used in SideChainResponseDb.
    out.c[i][2] = -double(b.F32(off + 16));
    out.c[i][3] = -double(b.F32(off + 24));
    out.c[i][4] = b.F32(off + 32);
  }
  return out;
}

double SideChainResponseDb(const SideChainSections& sections, int sample_rate, double frequency) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / double(sample_rate));
  const std::complex<double> z2 = z1 * z1;
  double product = 1.0;
  for (const auto& c : sections.c) {
    const double den = std::norm(1.0 + c[2] * z1 + c[3] * z2);
    const double factor = den == 0.0 ? 1.0 : std::norm(c[0] + c[1] * z1 + c[4] * z2) / den;
    // The floor keeps log10 away from zero at a filter null.
    product *= std::max(factor, 1e-20);
  }
  return std::clamp(10.0 * std::log10(product), -12.0, 12.0);
}

}  // namespace bastion
