/*
 * Turns the compressor's stored settings into the parameter block of its processing cell.
 * ComputeBlock starts from ComputingCopy, so it works on limited values whatever the context
 * holds, then converts times to samples, decibels to linear factors and filter frequencies to
 * coefficients. The envelope and knee maths comes from the common fx helpers, while the side-chain
 * filters are worked out here. One table of defaults feeds both DefaultContext and the NaN
 * fallback of ComputingCopy.
 */
#include "plugins/bastion/bastion_dsp.h"

#include <cmath>

#include "plugins/common/compressor_cell.h"
#include "plugins/common/fx_dsp_math.h"

namespace bastion {

const fx::PlugInInfo kInfo = {
    "Compressor", "Compressor - Calvorine", "Comp",
    fx::TypeIdFromWords(0x575AD2BC, 0x4A85B03B, 0x1717EA8D, 0x67540161),
    {0x01, 0x01, 0x00, 0x01}, "1.0.1.1", {1, 2, 3}, 713, 502,
    fx::SettingsRoot::kHalvicor, 1384, kContextSize, kBlockSize,
    16, 3, 18};

namespace {

// The values are positional and must follow the field order of Settings. Times are in seconds, so
// 0.01 and 0.06 mean 10 ms of attack and 60 ms of release.
constexpr Settings kDefaults = {0, 0, 0.0f, 0.01f, 0.06f, 50.0f, 1.0f, -6.0f,
                                0, 0, 0.0f, 20.0f, 20000.0f, 0.0f};

}  // namespace

Settings ComputingCopy(const Context& c) {
  const Settings& d = kDefaults;
  Settings s;
  s.bypass = c.U32(ctx::kBypass);
  s.mode = c.U32(ctx::kMode);
  s.input_gain = fx::Clamp(c.F32(ctx::kInputGain), -24.0f, 24.0f, d.input_gain);
  s.attack = fx::Clamp(c.F32(ctx::kAttack), 0.0f, 0.1f, d.attack);
  s.release = fx::Clamp(c.F32(ctx::kRelease), 0.0f, 0.5f, d.release);
  s.knee = fx::Clamp(c.F32(ctx::kKnee), 0.0f, 100.0f, d.knee);
  s.ratio = fx::Clamp(c.F32(ctx::kRatio), 1.0f, 8.0f, d.ratio);
  s.threshold = fx::Clamp(c.F32(ctx::kThreshold), -30.0f, -3.0f, d.threshold);
  s.auto_make_up = c.U32(ctx::kAutoMakeUp);
  s.envelope_type = c.U32(ctx::kEnvelopeType);
  s.output_gain = fx::Clamp(c.F32(ctx::kOutputGain), -24.0f, 24.0f, d.output_gain);
  s.high_pass = fx::Clamp(c.F32(ctx::kHighPassFreq), 20.0f, 20000.0f, d.high_pass);
  s.low_pass = fx::Clamp(c.F32(ctx::kLowPassFreq), 20.0f, 20000.0f, d.low_pass);
  s.side_chain_gain = fx::Clamp(c.F32(ctx::kSideChainGain), -24.0f, 24.0f, d.side_chain_gain);
  return s;
}

Context DefaultContext() {
  const Settings& d = kDefaults;
  Context c;
  c.SetU32(ctx::kBypass, d.bypass);
  c.SetU32(ctx::kMode, d.mode);
  c.SetF32(ctx::kInputGain, d.input_gain);
  c.SetF32(ctx::kAttack, d.attack);
  c.SetF32(ctx::kRelease, d.release);
  c.SetF32(ctx::kKnee, d.knee);
  c.SetF32(ctx::kRatio, d.ratio);
  c.SetF32(ctx::kThreshold, d.threshold);
  c.SetU32(ctx::kAutoMakeUp, d.auto_make_up);
  c.SetU32(ctx::kEnvelopeType, d.envelope_type);
  c.SetF32(ctx::kOutputGain, d.output_gain);
  c.SetF32(ctx::kHighPassFreq, d.high_pass);
  c.SetF32(ctx::kLowPassFreq, d.low_pass);
  c.SetF32(ctx::kSideChainGain, d.side_chain_gain);
  return c;
}

// NaN fails each comparison here and stays in the context; ComputingCopy replaces it when the
// value is read. A frequency out of range goes to the open end of its filter, not to the nearest
// limit: a stored high-pass of 30000 Hz becomes 20 Hz.
void ValidateContext(Context& c) {
  const float gain = c.F32(ctx::kSideChainGain);
  if (gain < -24.0f) c.SetF32(ctx::kSideChainGain, -24.0f);
  if (gain > 24.0f) c.SetF32(ctx::kSideChainGain, 24.0f);
  const float hp = c.F32(ctx::kHighPassFreq);
  if (hp < 20.0f || hp > 20000.0f) c.SetF32(ctx::kHighPassFreq, 20.0f);
  const float lp = c.F32(ctx::kLowPassFreq);
  if (lp < 20.0f || lp > 20000.0f) c.SetF32(ctx::kLowPassFreq, 20000.0f);
}

// When off, numerator and denominator are equal, so the section passes its input unchanged. Its
// poles are still those of the active filter: multiplying 1 + a, -2c and 1 - a by t * t + 1 gives
// the three values of the first branch. Switching therefore changes only the numerator words.
void StoreSideChainSection(Block& out, std::size_t offset, bool active, bool low_pass,
                           double frequency, double sample_rate) {
  const double w = frequency * 6.28318530718 / sample_rate;
  const double c = std::cos(w);
  const double a = std::sin(w) * 0.7071067811865475;
  const double t = std::tan(w / 2.0);
  const double m = t * 1.414213562373095;
  double b0, b1, b2, a0, a1, a2;
  if (!active) {
    b0 = a0 = t * t + m + 1.0;
    b1 = a1 = 2.0 * (t * t - 1.0);
    b2 = a2 = t * t - m + 1.0;
  } else if (low_pass) {
    b0 = b2 = (1.0 - c) / 2.0;
    b1 = 1.0 - c;
    a0 = 1.0 + a;
    a1 = -2.0 * c;
    a2 = 1.0 - a;
  } else {
    b0 = b2 = (1.0 + c) / 2.0;
    b1 = -1.0 - c;
    a0 = 1.0 + a;
    a1 = -2.0 * c;
    a2 = 1.0 - a;
  }
  // The feedback terms are stored negated, so a recursion can add all five products; b2 comes
  // last, after them.
  const double words[5] = {b0 / a0, b1 / a0, -a1 / a0, -a2 / a0, b2 / a0};
  for (int i = 0; i < 5; ++i)
    out.SetPairF32(offset + 8 * std::size_t(i), FXPLUG_FlushDenormal(float(words[i])));
}

float SideChainGain(double gain_db) {
  return gain_db >= -100.0 ? float(fx::DbToGain(gain_db)) : 0.0f;
}

float ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const Settings s = ComputingCopy(c);
  const double sr = double(sample_rate);

  // Times.
  const double nr = sr * double(s.release);
  // Release counts its full time in samples, attack only half: at 48 kHz, 0.06 s gives 2880 and
  // 0.01 s gives 240.
  const double na = sr * double(s.attack) * 0.5;
  fx::EnvelopeWords env = fx::CompressorEnvelope(nr, na);

  out.SetU32(blk::kEnvelopeType, s.envelope_type);
  out.SetPairF32(blk::kInputGain, float(fx::DbToGain(s.input_gain)));
  out.SetI32(blk::kExternal, (s.mode & mode::kExternal) ? 1 : 0);
  out.SetI32(blk::kZero, 0);

  // Levels: E, G, I and J are rounded to single precision, the knee runs in double.
  const float E = float(1.0 - double(s.knee) * 0.01);
  double R = s.ratio;
  // Limiter mode must be settled before G is computed and the envelope words are stored, because
  // it replaces the ratio and clears the attack coefficient.
  if (s.mode & mode::kLimiter) {
    R = 16.0;
    env.attack_coefficient = 0.0f;
  }
  const double T = s.threshold;
  const float G = float(fx::CompressorFullScaleOutput(T, R));
  const float I = float(fx::DbToGain(T));
  const float J = float((double(G) - double(I)) / (1.0 - double(I)));

  out.SetF32(blk::kAttackCoefficient, env.attack_coefficient);
  out.SetF32(blk::kReleaseCoefficient, env.release_coefficient);
  out.SetF32(blk::kAttackSlope, env.attack_slope);
  out.SetF32(blk::kReleaseSlope, env.release_slope);

  if (E < 1.0f) {
    const double L = double(E) * double(I);
    const double M = 1.0 / double(J);
    const fx::KneeWords k = fx::CompressorSoftKnee(L, M, I, J);
    out.SetI32(blk::kKneeEndFixed, k.knee_end_fixed);
    out.SetI32(blk::kKneeStartFixed, k.knee_start_fixed);
    out.SetRoundedF32(blk::kCurvature, k.curvature);
    out.SetRoundedF32(blk::kKneeStart, L);
    out.SetRoundedF32(blk::kInverseSlope, M);
  } else {
    // Hard knee: the knee starts at the threshold; the linear words carry I and 1 / J, the
    // limit of the soft knee, so that the block never depends on an earlier one.
    const std::int32_t at = fx::TruncToI32(double(I) * fx::kFixedFullScale);
    out.SetI32(blk::kKneeEndFixed, at);
    out.SetI32(blk::kKneeStartFixed, at);
    out.SetF32(blk::kCurvature, E);
    out.SetF32(blk::kKneeStart, I);
    out.SetRoundedF32(blk::kInverseSlope, 1.0 / double(J));
  }
  out.SetF32(blk::kThreshold, I);
  out.SetF32(blk::kSlope, J);

  // Output.
  const double m = s.auto_make_up ? fx::CompressorMakeUp(G) : 1.0;
  double F = fx::DbToGain(s.output_gain) * m;
  // Taken before bypass or listen can set F to 0, which would turn this into a division by zero.
  const float inverse_output = float(1.0 / F);
  float listen = 0.0f, bypass = 0.0f;
  // Bypass wins over listen, so at most one of the two factors is 1, and either one sets the
  // output factor to 0.
  if (s.bypass & 1u) {
    bypass = 1.0f;
    F = 0.0;
  } else if (s.mode & mode::kListen) {
    listen = 1.0f;
    F = 0.0;
  }
  out.SetPairF32(blk::kOutput, float(F));
  out.SetPairF32(blk::kListen, listen);
  out.SetPairF32(blk::kBypass, bypass);

  // Side chain.
  StoreSideChainSection(out, blk::kSection1, s.mode & mode::kLowPass, true, s.low_pass, sr);
  StoreSideChainSection(out, blk::kSection2, s.mode & mode::kHighPass, false, s.high_pass, sr);
  out.SetPairF32(blk::kSideChainGain, SideChainGain(s.side_chain_gain));
  return inverse_output;
}

}  // namespace bastion
