/*
 * Turns the de-esser's stored settings into the block of coefficients and levels that its
 * processing runs on. ComputeBlock first takes a range-limited copy of the context, then derives
 * the side-chain filter, the envelope, the compressor curve and finally the output routing from
 * that copy. The functions keep no state between calls and depend on their arguments and constant
 * tables. A change of control ranges or defaults belongs in the copy, since the block is computed
 * from it and not from the raw floats.
 */
#include "plugins/sibilon/sibilon_dsp.h"

#include <cmath>

#include "plugins/common/compressor_cell.h"
#include "plugins/common/fx_dsp_math.h"

namespace sibilon {

const fx::PlugInInfo kInfo = {
    "Sibilon", "Sibilon - Calvorine", "Sibilon",
    fx::TypeIdFromWords(0xA8D25B40, 0x430DE9E9, 0x056D8084, 0x61CED18C),
    {0x06, 0x00, 0x00, 0x01}, "1.0.0.6", {1, 2, 3}, 530, 214,
    fx::SettingsRoot::kQandor, 1168, kContextSize, kBlockSize,
    16, 2, 10};

namespace {

// These values fill a new context and also replace a NaN in the computing copy, so both cases end
// at the same setting.
constexpr float kDefaultFrequency = 8000.0f;
constexpr float kDefaultRatio = 2.0f;
constexpr float kDefaultThreshold = -12.0f;
constexpr float kDefaultOutput = 0.0f;
constexpr float kDefaultBoost = 15.0f;

}  // namespace

Settings ComputingCopy(const Context& c) {
  Settings s;
  s.bypass = c.U32(ctx::kBypass);
  s.mode = c.U32(ctx::kMode);
  s.frequency = fx::Clamp(c.F32(ctx::kFrequency), 200.0f, 18000.0f, kDefaultFrequency);
  s.filter_type = c.U32(ctx::kFilterType);
  s.ratio = fx::Clamp(c.F32(ctx::kRatio), 1.0f, 8.0f, kDefaultRatio);
  s.threshold = fx::Clamp(c.F32(ctx::kThreshold), -30.0f, -3.0f, kDefaultThreshold);
  s.preset = c.U32(ctx::kPreset);
  s.output_gain = fx::Clamp(c.F32(ctx::kOutputGain), -24.0f, 24.0f, kDefaultOutput);
  s.boost = fx::Clamp(c.F32(ctx::kBoost), 0.0f, 24.0f, kDefaultBoost);
  return s;
}

const EnvelopePreset& PresetOf(std::uint32_t stored) {
  // The value is unsigned, so one comparison covers every bad index: a stored 7 reads entry 0.
  return kEnvelopePresets[stored <= 3 ? stored : 0];
}

// Bypass, mode and the reserved words are not written here and keep what a new Context holds.
// Filter type 1 selects the band-pass.
Context DefaultContext() {
  Context c;
  c.SetF32(ctx::kFrequency, kDefaultFrequency);
  c.SetU32(ctx::kFilterType, 1);
  c.SetF32(ctx::kRatio, kDefaultRatio);
  c.SetF32(ctx::kThreshold, kDefaultThreshold);
  c.SetU32(ctx::kPreset, 0);
  c.SetF32(ctx::kOutputGain, kDefaultOutput);
  c.SetF32(ctx::kBoost, kDefaultBoost);
  return c;
}

void ValidateContext(Context& c) {
  // A NaN fails both comparisons and stays stored; ComputingCopy later reads it as 15 dB.
  const float boost = c.F32(ctx::kBoost);
  if (boost < 0.0f) c.SetF32(ctx::kBoost, 0.0f);
  if (boost > 24.0f) c.SetF32(ctx::kBoost, 24.0f);
}

void StoreSideChainSection(Block& out, bool band_pass, double frequency, double sample_rate) {
  // Angle per sample: 8000 Hz at 48000 gives about 1.047, with a cosine of 0.5. For the band-pass,
  // a is then 0.866 / 4, about 0.217.
  const double w = frequency * 6.28318530718 / sample_rate;
  const double c = std::cos(w);
  const double q = band_pass ? 2.0 : 0.7071067811865476;
  const double a = std::sin(w) / (2.0 * q);
  double b0, b1, b2;
  if (band_pass) {
    b0 = a;
    b1 = 0.0;
    b2 = -a;
  } else {
    // The three high-pass coefficients add up to zero, so a constant input is blocked.
    b0 = b2 = (1.0 + c) / 2.0;
    b1 = -c - 1.0;
  }
  const double a0 = 1.0 + a, a1 = -2.0 * c, a2 = 1.0 - a;
  // Dividing by a0 normalizes the section. The feedback terms are stored negated, so the five
  // products can simply be added. The order is b0, b1, -a1, -a2, b2, with b2 last.
  const double words[5] = {b0 / a0, b1 / a0, -a1 / a0, -a2 / a0, b2 / a0};
  // Each coefficient fills two neighbouring floats, so the step is 8 bytes and five pairs take the
  // 40 bytes reserved for the section.
  for (int i = 0; i < 5; ++i)
    out.SetPairF32(blk::kSection + 8 * std::size_t(i), FXPLUG_FlushDenormal(float(words[i])));
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const double sr = double(sample_rate);
  const Settings s = ComputingCopy(c);
  const std::uint32_t bypass = s.bypass;
  const std::uint32_t mode_bits = s.mode;
  const float frequency = s.frequency, ratio = s.ratio, threshold = s.threshold;
  const float output = s.output_gain, boost = s.boost;
  const EnvelopePreset& preset = PresetOf(s.preset);

  StoreSideChainSection(out, s.filter_type != 0, frequency, sr);

  // Times are passed in samples, release first, with the attack halved. Preset 0 at 48000 gives
  // 2880 and 240; preset 3 has no attack time and passes 0.
  const fx::EnvelopeWords env =
      fx::CompressorEnvelope(sr * double(preset.release), sr * double(preset.attack) * 0.5);
  out.SetU32(blk::kEnvelopeType, preset.envelope_type);
  out.SetF32(blk::kAttackCoefficient, env.attack_coefficient);
  out.SetF32(blk::kReleaseCoefficient, env.release_coefficient);
  out.SetF32(blk::kAttackSlope, env.attack_slope);
  out.SetF32(blk::kReleaseSlope, env.release_slope);

  out.SetPairF32(blk::kInputGain, 1.0f);
  out.SetI32(blk::kExternal, (mode_bits & mode::kExternal) ? 1 : 0);
  out.SetF32(blk::kSideChainGain, float(fx::DbToGain(boost)));

  // Levels, each rounded to single precision; the knee starts 6 dB below the threshold.
  const float G = float(fx::CompressorFullScaleOutput(threshold, ratio));
  const float I = float(fx::DbToGain(threshold));
  const float J = float((double(G) - double(I)) / (1.0 - double(I)));
  const float L = float(double(I) * 0.5);
  const float M = float(1.0 / double(J));
  const fx::KneeWords k = fx::CompressorSoftKnee(L, M, I, J);
  out.SetI32(blk::kKneeEndFixed, k.knee_end_fixed);
  out.SetI32(blk::kKneeStartFixed, k.knee_start_fixed);
  out.SetF32(blk::kThreshold, I);
  out.SetF32(blk::kSlope, J);
  out.SetF32(blk::kKneeStart, L);
  out.SetRoundedF32(blk::kCurvature, k.curvature);
  out.SetF32(blk::kInverseSlope, M);

  float F = float(fx::DbToGain(output));
  float listen = 0.0f, bypass_word = 0.0f;
  // Bypass is tested first and wins over listen. Exactly one of the output, listen and bypass
  // pairs ends up nonzero: F in normal use, otherwise 1.0 in the chosen pair.
  if (bypass & 1u) {
    bypass_word = 1.0f;
    F = 0.0f;
  } else if (mode_bits & mode::kListen) {
    listen = 1.0f;
    F = 0.0f;
  }
  out.SetPairF32(blk::kOutput, F);
  out.SetPairF32(blk::kListen, listen);
  out.SetPairF32(blk::kBypass, bypass_word);
}

}  // namespace sibilon
