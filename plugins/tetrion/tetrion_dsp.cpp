/*
 * Turns a stored context into the block of gains, coefficients and divisors. Values are limited as
 * they are read, by ReadBand and by matching clamps in ComputingCopy and ComputeBlock, so the
 * stored fields stay as they were. ComputeBlock looks through all the bands for a solo before it
 * stores the first one, because a solo silences the others. StoreBand then fills one band's
 * record.
 */
#include "plugins/tetrion/tetrion_dsp.h"

#include <cmath>

#include "plugins/common/compressor_cell.h"
#include "plugins/common/fx_dsp_math.h"

namespace tetrion {

const fx::PlugInInfo kInfo = {
    "Tetrion", "Multiband Compressor Limiter", "Tetrion",
    fx::TypeIdFromWords(0xE3B80D5E, 0x464D5394, 0x0B2D60B4, 0xEE7D9A23),
    {0x01, 0x00, 0x00, 0x01}, "1.0.0.1", {1, 2, 3}, 778, 518,
    fx::SettingsRoot::kHalvicor, 2688, kContextSize, kBlockSize,
    48, 2, 63};

namespace {

// A larger divisor means a lower frequency, so these fall from crossover 1 to 3: at 48000 Hz, SR /
// (2 d) gives 93.75, 375 and 1500 Hz.
constexpr float kDefaultDivisor[3] = {256.0f, 64.0f, 16.0f};

using Band = BandSettings;

constexpr Band kDefaultBand = {flag::kLinked | flag::kLimiter | flag::kCompressor,
                               0.0f, 10.0f, 60.0f, 50.0f, 1.5f, -6.0f, 0.0f, 5.0f};

Band ReadBand(const Context& c, int b) {
  const std::size_t o = ctx::Band(b);
  const Band& d = kDefaultBand;
  Band s;
  s.flags = c.U32(o + ctx::kFlags);
  s.gain = fx::Clamp(c.F32(o + ctx::kGain), -24.0f, 24.0f, d.gain);
  s.attack = fx::Clamp(c.F32(o + ctx::kAttack), 0.0f, 100.0f, d.attack);
  s.release = fx::Clamp(c.F32(o + ctx::kRelease), 0.0f, 500.0f, d.release);
  s.knee = fx::Clamp(c.F32(o + ctx::kKnee), 0.0f, 100.0f, d.knee);
  // Band 3 falls back to 1.6 instead of the shared 1.5. DefaultContext makes the same exception,
  // so change both together.
  s.ratio = fx::Clamp(c.F32(o + ctx::kRatio), 1.0f, 8.0f, b == 3 ? 1.6f : d.ratio);
  s.threshold = fx::Clamp(c.F32(o + ctx::kThreshold), -30.0f, -3.0f, d.threshold);
  s.limit = fx::Clamp(c.F32(o + ctx::kLimit), -12.0f, 0.0f, d.limit);
  s.distortion = fx::Clamp(c.F32(o + ctx::kDistortion), 0.1f, 100.0f, d.distortion);
  return s;
}

std::uint32_t BandCount(std::uint32_t layout) {
  const std::uint32_t n = layout & 0xFFu;
  return (n < 2 || n > 4) ? 4u : n;
}

void StoreBand(Block& out, std::size_t o, const Band& s, bool silenced, double sr) {
  // Times become sample counts, release first. The attack's factor of 0.0005 halves its count: at
  // 48000 Hz a 60 ms release gives 2880 and a 10 ms attack gives 240, not 480.
  const fx::EnvelopeWords env =
      fx::CompressorEnvelope(sr * double(s.release) * 0.001, sr * double(s.attack) * 0.0005);
  out.SetPairF32(o + blk::kGain, float(fx::DbToGain(s.gain)));
  out.SetF32(o + blk::kAttackCoefficient, env.attack_coefficient);
  out.SetF32(o + blk::kReleaseCoefficient, env.release_coefficient);

  const bool compressor = s.flags & flag::kCompressor;
  const double R = compressor ? double(s.ratio) : 1.0;
  const double T = s.threshold;
  const float G = float(fx::CompressorFullScaleOutput(T, R));
  const float I = float(fx::DbToGain(T));
  const float J = float((double(G) - double(I)) / (1.0 - double(I)));
  // Knee 0 gives E 1 and takes the hard branch; knee 50 gives 0.5, so the curve begins at half the
  // linear threshold.
  const double E = 1.0 - double(s.knee) * 0.01;
  if (E < 1.0) {
    const double L = E * double(I);
    const double M = 1.0 / double(J);
    const fx::KneeWords k = fx::CompressorSoftKnee(L, M, I, J);
    out.SetI32(o + blk::kKneeEndFixed, k.knee_end_fixed);
    out.SetI32(o + blk::kKneeStartFixed, k.knee_start_fixed);
    out.SetRoundedF32(o + blk::kKneeStart, L);
    out.SetRoundedF32(o + blk::kCurvature, k.curvature);
    out.SetRoundedF32(o + blk::kInverseSlope, M);
  } else {
    // Hard knee: written as the compressor writes it (I, E and 1 / J), so that the block
    // never keeps words of an earlier computation.
    const std::int32_t at = fx::TruncToI32(double(I) * fx::kFixedFullScale);
    // Both ends get the threshold itself, which leaves the knee no width.
    out.SetI32(o + blk::kKneeEndFixed, at);
    out.SetI32(o + blk::kKneeStartFixed, at);
    out.SetF32(o + blk::kKneeStart, I);
    out.SetRoundedF32(o + blk::kCurvature, E);
    out.SetRoundedF32(o + blk::kInverseSlope, 1.0 / double(J));
  }
  out.SetF32(o + blk::kThreshold, I);
  out.SetF32(o + blk::kSlope, J);
  out.SetI32(o + blk::kZero, 0);

  const bool make_up = compressor && (s.flags & flag::kAutoMakeUp);
  out.SetPairF32(o + blk::kMakeUp, float(make_up ? fx::CompressorMakeUp(G) : 1.0));

  // Limiter cell: 4.41 as the single-precision constant, the rest in double precision.
  const double v = double(s.distortion) * double(4.41f) * (1.0 / sr) + 1.0;
  // v lies slightly above 1: distortion 5 at 48000 Hz gives about 1.00046. Its inverse is written
  // even with the limiter off, when the velocity word is 0.
  out.SetPairF32(o + blk::kInverseVelocity, float(1.0 / v));
  float L = 1.0f;
  if (s.flags & flag::kLimiter) {
    // The input is scaled by 1 / L and the band output by L, so the two cancel: at -6 dB they are
    // about 1.995 and 0.501.
    L = float(fx::DbToGain(s.limit));
    out.SetPairF32(o + blk::kInputScale, float(1.0 / double(L)));
    out.SetPairF32(o + blk::kVelocity, float(v));
  } else {
    out.SetPairF32(o + blk::kInputScale, 1.0f);
    out.SetPairF32(o + blk::kVelocity, 0.0f);
  }
  // Mute and solo act only on this last factor; the rest of the record is computed as usual.
  out.SetPairF32(o + blk::kBandOutput, silenced ? 0.0f : L);
}

}  // namespace

Settings ComputingCopy(const Context& c) {
  Settings s;
  s.bypass = c.U32(ctx::kBypass);
  const std::uint32_t layout = c.U32(ctx::kLayout);
  s.band_count = int(BandCount(layout));
  const int mode = int((layout >> 24) & 0xFu);
  s.link_mode = mode <= 2 ? mode : 0;
  s.output_gain = fx::Clamp(c.F32(ctx::kOutputGain), -24.0f, 24.0f, 0.0f);
  for (int i = 0; i < 3; ++i) s.divisor[i] = fx::Clamp(c.F32(ctx::kCrossover[i]), 2.0f, 1024.0f, kDefaultDivisor[i]);
  for (int b = 0; b < kBands; ++b) s.band[b] = ReadBand(c, b);
  return s;
}

Context DefaultContext() {
  Context c;
  c.SetU32(ctx::kLayout, 4u | (1u << 24));
  c.SetF32(ctx::kOutputGain, 0.0f);
  for (int i = 0; i < 3; ++i) c.SetF32(ctx::kCrossover[i], kDefaultDivisor[i]);
  for (int b = 0; b < kBands; ++b) {
    const std::size_t o = ctx::Band(b);
    const Band& d = kDefaultBand;
    c.SetU32(o + ctx::kFlags, d.flags);
    c.SetF32(o + ctx::kGain, d.gain);
    c.SetF32(o + ctx::kAttack, d.attack);
    c.SetF32(o + ctx::kRelease, d.release);
    c.SetF32(o + ctx::kKnee, d.knee);
    c.SetF32(o + ctx::kRatio, b == 3 ? 1.6f : d.ratio);
    c.SetF32(o + ctx::kThreshold, d.threshold);
    c.SetF32(o + ctx::kLimit, d.limit);
    c.SetF32(o + ctx::kDistortion, d.distortion);
  }
  return c;
}

void ValidateContext(Context& c) {
  const std::uint32_t layout = c.U32(ctx::kLayout);
  const std::uint32_t n = layout & 0xFFu;
  // Only the low byte changes, so the link mode survives: 0x01000007 becomes 0x01000004.
  if (n < 2 || n > 4) c.SetU32(ctx::kLayout, (layout & ~0xFFu) | 4u);
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const double sr = double(sample_rate);
  bool any_solo = false;
  for (int b = 0; b < kBands; ++b)
    if (c.U32(ctx::Band(b) + ctx::kFlags) & flag::kSolo) any_solo = true;

  out.SetI32(blk::kBandCount, std::int32_t(BandCount(c.U32(ctx::kLayout))));
  out.SetI32(4, 0);
  // Band 0 has no crossover below it, so its pair is zero; crossover i + 1 goes to the pair before
  // band i + 1.
  out.SetI32(blk::kDivisorAt[0], 0);
  out.SetI32(blk::kDivisorAt[0] + 4, 0);
  for (int i = 0; i < 3; ++i) {
    const float d = fx::Clamp(c.F32(ctx::kCrossover[i]), 2.0f, 1024.0f, kDefaultDivisor[i]);
    const std::int32_t divisor = fx::TruncToI32(d);
    out.SetI32(blk::kDivisorAt[i + 1], divisor);
    out.SetI32(blk::kDivisorAt[i + 1] + 4, divisor);
  }

  for (int b = 0; b < kBands; ++b) {
    const Band s = ReadBand(c, b);
    const bool silenced = (s.flags & flag::kMute) || (any_solo && !(s.flags & flag::kSolo));
    StoreBand(out, blk::kBandAt[b], s, silenced, sr);
  }

  const float output = fx::Clamp(c.F32(ctx::kOutputGain), -24.0f, 24.0f, 0.0f);
  float factor = output > -100.0f ? float(fx::DbToGain(output)) : 0.0f;
  float bypass = 0.0f;
  // Bypass swaps the two pairs: output factor 0 and bypass 1, where normally they hold the gain
  // and 0.
  if (c.U32(ctx::kBypass) & 1u) {
    factor = 0.0f;
    bypass = 1.0f;
  }
  out.SetPairF32(blk::kOutput, factor);
  out.SetPairF32(blk::kBypass, bypass);
}

}  // namespace tetrion
