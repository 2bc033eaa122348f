/*
 * Turns the settings of an eight-tap delay into its parameter block. ComputeBlock first takes a
 * range-limited copy from ComputingCopy, which falls back on DefaultContext for NaN, and
 * calculates from that copy alone. It looks for solos before the tap loop, because one solo
 * silences other taps, and writes the feedback after it, because the feedback is scaled by the sum
 * of the tap gains.
 */
#include "plugins/rivulet/rivulet_dsp.h"

#include <cmath>

#include "plugins/common/delay_rules.h"
#include "plugins/common/fx_dsp_math.h"

namespace rivulet {

const fx::PlugInInfo kInfo = {
    "Rivulet", "Rivulet Delay (8 TAP)", "Rivulet",
    fx::PlugInTypeId{{0x83, 0x2A, 0x74, 0x09, 0x98, 0x39, 0x8A, 0x4F, 0xAD, 0x22, 0x15, 0x28,
                      0x2C, 0x8C, 0x96, 0x07}},
    {0x06, 0x00, 0x00, 0x01}, "1.0.0.6", {1, 2, 3}, 720, 515,
    fx::SettingsRoot::kHalvicor, 1936, kContextSize, kBlockSize,
    8, 1, 17};

namespace {
// As linear gains these are -512 dB and +6 dB. The floor is above zero, so a stored gain of 0 is
// raised to it.
constexpr float kGainMin = 2.5118864e-26f;
constexpr float kGainMax = 1.9952623f;
}  // namespace

Context DefaultContext() {
  Context c;
  c.SetF32(ctx::kBalanceLeft, -100.0f);
  c.SetF32(ctx::kBalanceRight, 100.0f);
  c.SetF32(ctx::kDry, 0.5f);
  c.SetF32(ctx::kWet, 0.5f);
  c.SetF32(ctx::kPreDelay, 0.0f);
  c.SetF32(ctx::kTimeRatio, 1.0f);
  c.SetF32(ctx::kTempo, 120.0f);
  // Only the first tap starts switched on. The others are staggered ready for use: the eighth has
  // k = 7, giving 4 s, 65 % gain and a filter of 45 %.
  for (int k = 0; k < kTaps; ++k) {
    c.SetU32(ctx::TapFlags(k), k == 0 ? kTapOn : 0u);
    c.SetF32(ctx::TapDelay(k), 0.5f * float(k + 1));
    c.SetF32(ctx::TapGain(k), 100.0f - 5.0f * float(k));
    c.SetF32(ctx::TapFilter(k), 10.0f + 5.0f * float(k));
    c.SetF32(ctx::TapPan(k), 0.0f);
  }
  c.SetF32(ctx::kFeedback, 0.0f);
  return c;
}

Context ComputingCopy(const Context& c) {
  static const Context d = DefaultContext();
  Context copy = c;
  auto clamp = [&](std::size_t off, float lo, float hi) { copy.SetF32(off, fx::Clamp(c.F32(off), lo, hi, d.F32(off))); };
  clamp(ctx::kBalanceLeft, -100, 100);
  clamp(ctx::kBalanceRight, -100, 100);
  clamp(ctx::kDry, kGainMin, kGainMax);
  clamp(ctx::kWet, kGainMin, kGainMax);
  clamp(ctx::kPreDelay, 0, 1);
  clamp(ctx::kTimeRatio, 0.5f, 2.0f);
  clamp(ctx::kTempo, 0, 1000);
  for (int k = 0; k < kTaps; ++k) {
    clamp(ctx::TapDelay(k), 0, kMaxTapDelay);
    clamp(ctx::TapGain(k), -100, 100);
    clamp(ctx::TapFilter(k), -100, 100);
    clamp(ctx::TapPan(k), -100, 100);
  }
  clamp(ctx::kFeedback, -100, 100);
  return copy;
}

void ComputeBlock(const Context& context, int sample_rate, Block& block) {
  const Context c = ComputingCopy(context);
  const double sr = double(sample_rate);

  const fx::Balance left = fx::BalancePair(c.F32(ctx::kBalanceLeft));
  const fx::Balance right = fx::BalancePair(c.F32(ctx::kBalanceRight));
  block.SetF32(blk::Word(0), left.first);
  block.SetF32(blk::Word(1), left.second);
  block.SetF32(blk::Word(2), right.first);
  block.SetF32(blk::Word(3), right.second);

  bool any_solo = false;
  for (int k = 0; k < kTaps; ++k)
    if (c.U32(ctx::TapFlags(k)) & kTapSolo) any_solo = true;

  const std::int64_t P = std::int64_t(double(c.F32(ctx::kPreDelay)) * sr);
  const double ratio = c.F32(ctx::kTimeRatio);
  double S = 0.0;
  for (int k = 0; k < kTaps; ++k) {
    const std::uint32_t flags = c.U32(ctx::TapFlags(k));
    float g = c.F32(ctx::TapGain(k)) * 0.01f;
    const fx::Balance pan = fx::BalancePair(c.F32(ctx::TapPan(k)));
    // The ratio stretches the tap delay but not the pre-delay. At 48 kHz, a pre-delay of 0.25 s
    // and a tap of 0.5 s at ratio 1.5 give 12000 + 36000 = 48000 samples, coded as -96000.
    const std::int64_t n =
        P + std::int64_t(double(c.F32(ctx::TapDelay(k))) * ratio * sr);
    bool silenced = false;
    // Shorter delays are raised to 64 samples, whose code is -2 * 64.
    if (n < 64) {
      block.SetI32(blk::TapCode(k), -128);
    } else if (n < kSilencedFrom) {
      block.SetI32(blk::TapCode(k), std::int32_t(-2 * n));
    } else {
      silenced = true;  // the code stays as the previous block had it
    }
    if (!(flags & kTapOn) || (any_solo && !(flags & kTapSolo))) silenced = true;
    // Zeroing g before the sum keeps silent taps from lowering the feedback.
    if (silenced) g = 0.0f;
    const fx::Damping damping = fx::OnePoleDamping(c.F32(ctx::TapFilter(k)));
    block.SetF32(blk::TapDamping(k), damping.c);
    block.SetF32(blk::TapDamping(k) + 4, damping.a);
    block.SetF32(blk::TapDamping(k) + 8, damping.mode);
    block.SetF32(blk::TapLeft(k), g * pan.first);
    block.SetF32(blk::TapRight(k), g * pan.second);
    S += std::fabs(double(g));
  }

  // Keeps the feedback loop gain below 0.98 however many taps sound.
  const double N = S > 1.0 ? std::pow(10.0, -(20.0 * std::log10(S)) / 20.0) : 1.0;
  // N works out as 1 / S. Four taps at 100 % give S = 4 and N = 0.25, so 100 % feedback becomes
  // 0.245.
  block.SetRoundedF32(blk::kFeedback, N * double(c.F32(ctx::kFeedback)) * 0.0098);
  block.SetI32(blk::kDspFlag, c.I32(ctx::kDspFlag) != 0 ? 1 : 0);

  float wet = c.F32(ctx::kWet), dry = c.F32(ctx::kDry);
  float bypass = 0.0f;
  // Bypass mutes wet and dry and opens the bypass gain instead; the tap and feedback words keep
  // their computed values.
  if (c.U32(ctx::kBypass) & 1u) {
    wet = dry = 0.0f;
    bypass = 1.0f;
  }
  block.SetPairF32(blk::kWet, wet);
  block.SetPairF32(blk::kDry, dry);
  block.SetPairF32(blk::kBypass, bypass);
}

}  // namespace rivulet
