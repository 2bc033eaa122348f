/*
 * Turns the stored reverb parameters into the block of sample counts, gains and filter
 * coefficients for two channels, and converts between decay factor and decay time. Parameters pass
 * through ComputingCopy, which limits them, and are then merged over the chosen preset.
 * ComputeBlock, ComputeDecayTime and DecayFactorForTime each work from that merged preset, so they
 * agree on what the user's settings mean. No state is kept between calls.
 */
#include "plugins/cathedra/cathedra_dsp.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace cathedra {

const fx::PlugInInfo kInfo = {
    "Cathedra", "Reverb And Room Effect", "Cathedra",
    fx::TypeIdFromWords(0xD4975B34, 0x4CD2A74A, 0xE93DB4A5, 0xD030368E),
    {0x04, 0x02, 0x00, 0x01}, "1.0.2.4", {1, 2, 3}, 580, 345,
    fx::SettingsRoot::kHalvicor, 2848, kContextSize, kBlockSize,
    8, 1, 20};

namespace {

// As 20 log10 of the gain, these limits are -512 dB and +6 dB; the lower one is tiny but not zero.
constexpr float kGainMin = 2.5118864e-26f;
constexpr float kGainMax = 1.9952623f;
constexpr float kCellFrequency[3] = {50.0f, 500.0f, 10000.0f};
const double kLn001 = std::log(0.01);

}  // namespace

// The last argument of each fx::Clamp equals what DefaultContext stores for that field; change the
// two together.
Settings ComputingCopy(const Context& c) {
  Settings s;
  s.bypassed = c.U32(ctx::kBypass) & 1u;
  // Limited before use, because Merge looks up the preset by this number.
  s.preset = std::clamp(c.I32(ctx::kPreset), 0, kPresets - 1);
  s.pre_delay = fx::Clamp(c.F32(ctx::kPreDelay), 0.0f, 1.0f, 0.02f);
  s.dry = fx::Clamp(c.F32(ctx::kDry), kGainMin, kGainMax, kGainMin);
  s.wet = fx::Clamp(c.F32(ctx::kWet), kGainMin, kGainMax, 1.0f);
  s.decay = fx::Clamp(c.F32(ctx::kDecay), 0.5f, 2.0f, 1.0f);
  s.early = fx::Clamp(c.F32(ctx::kEarly), 0.0f, 100.0f, 0.0f);
  s.eq_bypass = c.U32(ctx::kEqBypass) != 0;
  for (int k = 0; k < 3; ++k) {
    s.cell_on[k] = c.U32(ctx::CellOn(k)) != 0;
    s.cell_frequency[k] = fx::Clamp(c.F32(ctx::CellFrequency(k)), 30.0f, 18000.0f, kCellFrequency[k]);
    s.cell_gain[k] = fx::Clamp(c.F32(ctx::CellGain(k)), -18.0f, 18.0f, 0.0f);
    s.cell_quality[k] = fx::Clamp(c.F32(ctx::CellQuality(k)), 1.0f, 40.0f, 2.0f);
  }
  return s;
}

namespace {

Settings Read(const Context& c) { return ComputingCopy(c); }

RoomPreset Merge(const Settings& s) {
  RoomPreset m = Preset(s.preset);
  for (auto& set : m.set) {
    set[set::kDry] = s.dry;
    set[set::kWet] = s.wet;
    set[set::kDecay] = set[set::kDecay2] = s.decay;
    // The user's 0.02 is the neutral point: it leaves the preset's own pre-delay as it is, while
    // 0.05 adds 0.03 seconds to it.
    set[set::kPreDelay] = float(double(s.pre_delay) + double(set[set::kPreDelay]) - 0.02);
  }
  return m;
}

// A line's length in seconds; group 2 lines are always scaled by the decay factor, group 1
// lines only when longer than 5 ms (the estimate scales every line that way).
double LineSeconds(const std::array<float, kSetSize>& m, int j, double d, bool always_scale) {
  // With d = 2, a 4 ms line of group 1 stays at 4 ms and a 6 ms line becomes 12 ms. The cap comes
  // after the scaling, so a long decay cannot exceed it.
  double t = m[set::Length(j)];
  if (always_scale || t > 0.005) t *= d;
  if (t > double(kLineCap[j])) t = kLineCap[j];
  return t;
}

std::int32_t Samples(double seconds, double rate) { return fx::TruncToI32(seconds * rate); }

void StoreCell(Block& out, int k, const Settings& s, double rate) {
  const CellCoefficients c =
      DesignCell(CellGainOf(s, k, true), s.cell_frequency[k], s.cell_quality[k], rate);
  // The order differs from CellCoefficients: b2 comes last, and a1 and a2 are negated so that the
  // recursion can add all five products.
  const double words[5] = {c.b0, c.b1, -c.a1, -c.a2, c.b2};
  for (int i = 0; i < 5; ++i)
    out.SetPairF32(blk::Cell(k) + 8 * std::size_t(i), FXPLUG_FlushDenormal(float(words[i])));
}

// Time for a line's echo to fall to 1 percent: ln 0.01 / ln |feedback| round trips plus the first
// pass. With t = 0.05 and feedback 0.1 that is 2 + 1 passes, 0.15 s. Without feedback there is
// just the one pass, and the logarithm of 0 is avoided.
double DecayOfLine(double t, float feedback) {
  if (feedback == 0.0f) return t;
  return t * (kLn001 / std::log(std::fabs(double(feedback))) + 1.0);
}

}  // namespace

Context DefaultContext() {
  Context c;
  c.SetI32(ctx::kPreset, 0);
  c.SetF32(ctx::kPreDelay, 0.02f);
  c.SetF32(ctx::kDry, kGainMin);
  c.SetF32(ctx::kWet, 1.0f);
  c.SetF32(ctx::kDecay, 1.0f);
  c.SetF32(ctx::kEarly, 0.0f);
  for (int k = 0; k < 3; ++k) {
    c.SetU32(ctx::CellOn(k), 1);
    c.SetF32(ctx::CellFrequency(k), kCellFrequency[k]);
    c.SetF32(ctx::CellGain(k), 0.0f);
    c.SetF32(ctx::CellQuality(k), 2.0f);
  }
  return c;
}

RoomPreset MergePreset(const Context& c) { return Merge(Read(c)); }

// The flag separates sound from picture: the block passes true, so the equaliser bypass flattens
// it, while the display passes false and keeps showing the curve.
double CellGainOf(const Settings& s, int k, bool eq_bypass_flattens) {
  if (!s.cell_on[k] || (eq_bypass_flattens && s.eq_bypass)) return 1.0;
  return fx::DbToGain(s.cell_gain[k]);
}

CellCoefficients DesignCell(double V, float frequency, float quality, double rate) {
  const double K = std::tan(double(frequency) * 6.28318530718 * (1.0 / rate) * 0.5);
  const double Qf = double(quality) * 0.5;
  const double KQ = K / Qf, K2 = K * K;
  double a0, b0, b2, a2;
  const double b1 = 2.0 * (K2 - 1.0), a1 = b1;
  // A boost widens the numerator by V, a cut widens the denominator by 1 / V, so a cut exactly
  // mirrors the boost of the same size. At V = 1 numerator and denominator are equal and the cell
  // changes nothing.
  if (V >= 1.0) {
    a0 = 1.0 + KQ + K2;
    b0 = 1.0 + V * KQ + K2;
    b2 = 1.0 - V * KQ + K2;
    a2 = 1.0 - KQ + K2;
  } else {
    const double W = 1.0 / V;
    a0 = 1.0 + W * KQ + K2;
    b0 = 1.0 + KQ + K2;
    b2 = 1.0 - KQ + K2;
    a2 = 1.0 - W * KQ + K2;
  }
  // Dividing by a0 makes the leading denominator term 1, which CellPower takes for granted.
  const double inv = 1.0 / a0;
  return {inv * b0, inv * b1, inv * b2, inv * a1, inv * a2};
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const Settings s = Read(c);
  const RoomPreset m = Merge(s);
  const double rate = double(sample_rate);
  const double d = s.decay;

  for (int ch = 0; ch < 2; ++ch) {
    const std::array<float, kSetSize>& M = m.set[ch];
    // Channel values lie side by side, 4 bytes apart, so successive fields of a line or section
    // are 8 bytes apart.
    const std::size_t at = 4 * std::size_t(ch);
    out.SetI32(blk::kPreDelay + at, Samples(M[set::kPreDelay], rate));
    // Bypass is done with gains alone: wet 0 and dry 1, with the lengths still computed as usual.
    out.SetF32(blk::kWet + at, s.bypassed ? 0.0f : float(double(s.wet) * double(M[set::kWetScale])));
    out.SetF32(blk::kDry + at, s.bypassed ? 1.0f : s.dry);
    out.SetF32(blk::kSpread + at, float(double(m.set[0][set::kSpread]) * 0.5));
    out.SetF32(blk::kUnchanged + at, M[set::kUnchanged]);

    for (int j = 0; j < kLines; ++j) {
      const double t = LineSeconds(M, j, d, j >= 3);
      // One more than the sample count, with a minimum: 480 samples are stored as 481, and
      // anything under 4 as 5.
      const std::int32_t length = std::max(Samples(t, rate), 4) + 1;
      const float coefficient = M[set::Coefficient(j)];
      const std::size_t o = blk::Line(j) + at;
      out.SetI32(o, length);
      out.SetF32(o + 8, float(1.0 - std::fabs(double(coefficient))));
      out.SetF32(o + 16, M[set::Feedback(j)]);
      out.SetF32(o + 24, coefficient);
    }

    // The early setting is a percentage taken away: a level of 0.8 with early at 25 gives 0.6.
    out.SetF32(blk::kEarly + at,
               float(double(M[set::kEarlyLevel]) * (1.0 - double(s.early) * double(0.01f))));

    for (int k = 0; k < 4; ++k) {
      const std::size_t o = blk::Section(k) + at;
      out.SetI32(o, std::max(Samples(M[set::SectionLength(k)], rate), 4));
      float gain = M[set::SectionGain(k)];
      float coefficient = M[set::SectionCoefficient(k)];
      float inverse = float(1.0 / (std::fabs(double(coefficient)) + 1.0));
      // A gain of 0 in the preset stands for a neutral section, stored as gain 1, coefficient 0
      // and inverse 1, and not for silence.
      if (gain == 0.0f) {
        gain = 1.0f;
        coefficient = 0.0f;
        inverse = 1.0f;
      }
      out.SetF32(o + 8, inverse);
      out.SetF32(o + 16, gain);
      out.SetF32(o + 24, coefficient);
    }
  }
  for (int k = 0; k < 3; ++k) StoreCell(out, k, s, rate);
}

// The longest decay among the lines of the first set, with the line it came from; on a tie the
// lower index stays. That index is what DecayFactorForTime takes as its line.
DecayTime ComputeDecayTime(const Context& c) {
  const Settings s = Read(c);
  const RoomPreset m = Merge(s);
  const std::array<float, kSetSize>& M1 = m.set[0];
  DecayTime result{0.0f, 0};
  for (int j = 0; j < kLines; ++j) {
    const float T = float(DecayOfLine(LineSeconds(M1, j, s.decay, false), M1[set::Feedback(j)]));
    if (T > result.seconds) result = {T, j};
  }
  return result;
}

float DecayFactorForTime(const Context& c, int line, float seconds) {
  const RoomPreset m = MergePreset(c);
  const std::array<float, kSetSize>& M1 = m.set[0];
  const int j = std::clamp(line, 0, kLines - 1);
  // Decay time at factor 1, from the unscaled length. If it is 1.5 s, asking for 2.4 s gives a
  // factor of 1.6, and asking for 4 s stops at the limit of 2.
  const double per_unit = DecayOfLine(M1[set::Length(j)], M1[set::Feedback(j)]);
  const double factor = fx::Clamp(float(double(seconds) / per_unit), 0.5f, 2.0f, 1.0f);
  return float(factor);
}

}  // namespace cathedra
