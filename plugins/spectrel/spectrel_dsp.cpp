/*
 * Turns the equaliser's stored settings into filter coefficients and into response terms for
 * drawing. Both paths read a cell through CellOf and design it with DesignCell, so the curve
 * follows the same limits and formulas as the sound. ComputeBlock normalises the result into the
 * processing block; ParametricResponseTerms reduces it to terms that CellMagnitudeSquared and
 * ChannelLevelDb evaluate at each frequency. Bypass affects only the block, so the curves keep
 * showing the settings.
 */
#include "plugins/spectrel/spectrel_dsp.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace spectrel {

const fx::PlugInInfo kInfo = {
    "Spectrel", "8 Bands full Parametric EQ", "Spectr",
    fx::TypeIdFromWords(0x9DC61AA1, 0x49A0FC83, 0x490F94AC, 0xF93F5011),
    {0x00, 0x01, 0x00, 0x01}, "1.0.1.0", {1, 2, 3}, 631, 300,
    fx::SettingsRoot::kQandor, 2136, kContextSize, kBlockSize,
    8, 2, 26};

namespace {

constexpr float kDefaultFrequency[kCells] = {80, 500, 2000, 12000, 80, 500, 2000, 12000};
constexpr float kDefaultQuality = 3.0f;
constexpr double kTwoPi11 = 6.28318530718;  // 2 pi written with 11 decimals

}  // namespace

Cell CellOf(const Context& c, int ch, int k, double fs) {
  // Staying under half the sample rate keeps the angle in DesignCell below pi, where the tangent
  // of its half is finite. At 32000 Hz the limit is 15680 Hz; at 44100 Hz the 20000 Hz limit
  // applies.
  const float top = float(std::min(20000.0, 0.49 * fs));
  Cell cell;
  cell.type_word = c.U32(ctx::Type(ch, k));
  cell.frequency = fx::Clamp(c.F32(ctx::Frequency(ch, k)), 20.0f, top, kDefaultFrequency[k]);
  cell.quality = fx::Clamp(c.F32(ctx::Quality(ch, k)), 1.0f, 100.0f, kDefaultQuality);
  cell.gain = fx::Clamp(c.F32(ctx::Gain(ch, k)), -18.0f, 18.0f, 0.0f);
  return cell;
}

float OutputOf(const Context& c, int ch) { return fx::Clamp(c.F32(ctx::Output(ch)), -18.0f, 18.0f, 0.0f); }

namespace {

// Relies on types 4 to 7 being consecutive. Types 0 and 3 have no design and come out flat.
bool HasDesign(std::uint32_t t) {
  return t == type::kLowPass || t == type::kHighPass || (t >= type::kPeaking && t <= type::kNotch);
}

}  // namespace

Context DefaultContext() {
  Context c;
  for (int ch = 0; ch < 2; ++ch) {
    for (int k = 0; k < kCells; ++k) {
      c.SetU32(ctx::Type(ch, k), type::kOn | type::kPeaking);
      c.SetF32(ctx::Frequency(ch, k), kDefaultFrequency[k]);
      c.SetF32(ctx::Quality(ch, k), kDefaultQuality);
      c.SetF32(ctx::Gain(ch, k), 0.0f);
    }
    c.SetF32(ctx::Output(ch), 0.0f);
  }
  return c;
}

Biquad DesignCell(const Cell& cell, double fs, bool flat) {
  std::uint32_t t = cell.type_word & 0xFFFFu;
  double V = fx::DbToGain(cell.gain);
  double Qf = cell.quality * 0.5;
  // The pass filters ignore the quality setting and use a fixed Q of 1/sqrt(2). For peaking and
  // notch cells the default quality of 3 means a Q of 1.5.
  if (t == type::kLowPass || t == type::kHighPass) Qf = 0.7071067811865476;
  // With V = 1 the peaking numerator equals its denominator, so the cell passes the signal
  // unchanged whatever its frequency and Q.
  if (flat || !(cell.type_word & type::kOn) || !HasDesign(t)) {
    t = type::kPeaking;
    V = 1.0;
  }
  const double w = cell.frequency * kTwoPi11 * (1.0 / fs);
  const double A = std::sqrt(V);
  const double sn = std::sin(w), cs = std::cos(w);
  const double alpha = sn / (2.0 * Qf);
  // The root's content reduces to 2A, so the shelves' slope is fixed and quality has no effect on
  // them.
  const double beta = std::sqrt(A * A + 1.0 - (A - 1.0) * (A - 1.0)) * sn;
  const double K = std::tan(w / 2.0);
  const double KQ = K / Qf;
  const double K2 = K * K;
  Biquad q{};
  switch (t) {
    case type::kLowPass:
      q = {(1.0 - cs) * 0.5, 1.0 - cs, (1.0 - cs) * 0.5, 1.0 + alpha, -2.0 * cs, 1.0 - alpha};
      break;
    case type::kHighPass:
      q = {(1.0 + cs) * 0.5, -1.0 - cs, (1.0 + cs) * 0.5, 1.0 + alpha, -2.0 * cs, 1.0 - alpha};
      break;
    case type::kLowShelf:
      q = {A * ((A + 1.0) - (A - 1.0) * cs + beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * cs),
           A * ((A + 1.0) - (A - 1.0) * cs - beta), (A + 1.0) + (A - 1.0) * cs + beta,
           -2.0 * ((A - 1.0) + (A + 1.0) * cs), (A + 1.0) + (A - 1.0) * cs - beta};
      break;
    case type::kHighShelf:
      q = {A * ((A + 1.0) + (A - 1.0) * cs + beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * cs),
           A * ((A + 1.0) + (A - 1.0) * cs - beta), (A + 1.0) - (A - 1.0) * cs + beta,
           2.0 * ((A - 1.0) - (A + 1.0) * cs), (A + 1.0) - (A - 1.0) * cs - beta};
      break;
    case type::kNotch:
      q = {1.0, -2.0 * cs, 1.0, 1.0 + alpha, -2.0 * cs, 1.0 - alpha};
      break;
    default:  // peaking, symmetric boost and cut
      // A cut swaps the roles of numerator and denominator and uses 1/V, which makes it the exact
      // inverse of the equal boost: V = 2 and V = 0.5 both put a factor of 2 on KQ, one above and
      // one below.
      if (V >= 1.0) {
        q = {1.0 + V * KQ + K2, 2.0 * (K2 - 1.0), 1.0 - V * KQ + K2,
             1.0 + KQ + K2,     2.0 * (K2 - 1.0), 1.0 - KQ + K2};
      } else {
        const double W = 1.0 / V;
        q = {1.0 + KQ + K2,     2.0 * (K2 - 1.0), 1.0 - KQ + K2,
             1.0 + W * KQ + K2, 2.0 * (K2 - 1.0), 1.0 - W * KQ + K2};
      }
      break;
  }
  return q;
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const double fs = double(sample_rate);
  const bool bypassed = c.U32(ctx::kBypass) & 1u;
  for (int ch = 0; ch < 2; ++ch) {
    for (int k = 0; k < kCells; ++k) {
      const Biquad q = DesignCell(CellOf(c, ch, k, fs), fs, bypassed);
      const double inv = 1.0 / q.a0;
      // Dividing by a0 makes the leading denominator term 1, so it needs no slot. The order must
      // match blk::Word: the feedback terms are stored negated, and b2 comes last.
      const double words[5] = {inv * q.b0, inv * q.b1, -(inv * q.a1), -(inv * q.a2), inv * q.b2};
      for (int i = 0; i < 5; ++i)
        out.SetF32(blk::Word(k, i, ch), FXPLUG_FlushDenormal(float(words[i])));
    }
    float gain = 1.0f;
    if (!bypassed) {
      // Only the top is limited here, unlike OutputOf, so a stored -40 dB is applied as it is.
      // Below -100 dB the gain becomes exactly 0.
      const float g = fx::ClampTop(c.F32(ctx::Output(ch)), 18.0f, 0.0f);
      gain = g >= -100.0f ? float(fx::DbToGain(g)) : 0.0f;
    }
    out.SetF32(blk::Output(ch), gain);
  }
}

std::array<ChannelTerms, 2> ParametricResponseTerms(const Context& c, int sample_rate) {
  const double fs = double(sample_rate);
  std::array<ChannelTerms, 2> all{};
  for (int ch = 0; ch < 2; ++ch) {
    for (int k = 0; k < kCells; ++k) {
      const Cell cell = CellOf(c, ch, k, fs);
      if (!(cell.type_word & type::kOn)) {
        // These terms give a magnitude of exactly 1 at any frequency, so a cell that is off leaves
        // the channel's product alone.
        all[ch][k] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0};
        continue;
      }
      const Biquad q = DesignCell(cell, fs, false);
      const double h = q.b0 / q.a0, m = q.b1 / q.b0, o = q.b2 / q.b0;
      const double l = q.a1 / q.a0, r = q.a2 / q.a0;
      // The squared magnitude of 1 + m/z + o/z^2 is (1 + m^2 + o^2) + 2m(1 + o) cos w + 2o cos 2w.
      // P holds these for the numerator and Q for the denominator, with the squared leading gain
      // in P0, so drawing needs only two cosines per cell and frequency.
      all[ch][k] = {h * h,          2.0 * (o + 1.0) * m, 2.0 * o, o * o + m * m + 1.0,
                    2.0 * (r + 1.0) * l, 2.0 * r,        r * r + l * l + 1.0};
    }
  }
  return all;
}

double CellMagnitudeSquared(const ResponseTerms& t, double F, double fs) {
  const double c1 = std::cos(F * kTwoPi11 / fs);
  const double c2 = std::cos(2.0 * F * kTwoPi11 / fs);
  const double D = t.Q3 + t.Q1 * c1 + t.Q2 * c2;
  if (D == 0.0) return 1.0;
  const double v = t.P0 * (t.P3 + t.P1 * c1 + t.P2 * c2) / D;
  // The floor keeps a notch's centre from giving zero or a slightly negative rounding result,
  // which the logarithm could not take.
  return v < 1e-20 ? 1e-20 : v;
}

double ChannelLevelDb(const ChannelTerms& terms, double F, double fs) {
  double product = 1.0;
  for (const ResponseTerms& t : terms) product *= CellMagnitudeSquared(t, F, fs);
  // Two cells at their floor multiply to 1e-40, so the product is tested again. The values are
  // already squared, hence 10 and not 20 times the logarithm: a product of 4 is about 6 dB.
  if (product < 1e-20) return -18.0;
  const double db = 10.0 * std::log10(product);
  return std::clamp(db, -18.0, 18.0);
}

}  // namespace spectrel
