/*
 * Turns the stored limiter context into the coefficient block of one cell. ComputeBlock reads the
 * context only through ComputingCopy, so the boost, distortion and limit are bounded before any
 * arithmetic, and DefaultContext stores the same defaults that replace a NaN. Each call computes
 * the whole block from the context and sample rate, with no state kept between calls.
 */
#include "plugins/clampor/clampor_dsp.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace clampor {

const fx::PlugInInfo kInfo = {
    "Clampor", "BrickWall Limiter", "Lim",
    fx::TypeIdFromWords(0x9DF40ED2, 0x466F1CA5, 0x5209E5B9, 0x442B56DD),
    {0x05, 0x00, 0x00, 0x01}, "1.0.0.5", {1, 2, 3}, 551, 94,
    fx::SettingsRoot::kQandor, 816, kContextSize, kBlockSize,
    16, 3, 4};

namespace {
constexpr float kDefaultBoost = 0.0f;
constexpr float kDefaultDistortion = 5.0f;
constexpr float kDefaultLimit = 1.0f;
}  // namespace

Context DefaultContext() {
  Context c;
  c.SetF32(ctx::kBoost, kDefaultBoost);
  c.SetF32(ctx::kDistortion, kDefaultDistortion);
  c.SetF32(ctx::kLimit, kDefaultLimit);
  return c;
}

Settings ComputingCopy(const Context& c) {
  Settings s;
  s.bypass = c.U32(ctx::kBypass);
  s.boost = fx::Clamp(c.F32(ctx::kBoost), -24.0f, 24.0f, kDefaultBoost);
  s.distortion = fx::Clamp(c.F32(ctx::kDistortion), 1.0f, 100.0f, kDefaultDistortion);
  s.limit = fx::Clamp(c.F32(ctx::kLimit), 0.25f, 1.0f, kDefaultLimit);
  return s;
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const Settings s = ComputingCopy(c);
  const float boost = s.boost, distortion = s.distortion, limit = s.limit;
  const double sr = double(sample_rate);

  out.SetI32(blk::kBypass, std::int32_t(s.bypass & 1u));
  out.SetI32(blk::kZero, 0);
  // Decibels become a linear factor, 0 giving 1 and 20 about 10, written to both floats of the
  // pair.
  out.SetPairF32(blk::kBoost, float(std::pow(10.0, double(boost) * double(0.05f))));
  // 4.41 is the single-precision constant; v and 1/v come from the unrounded product.
  const double v = double(distortion) * (double(4.41f) / sr) + 1.0;
  // At 44100 Hz the default distortion of 5 gives v of about 1.0005.
  out.SetPairF32(blk::kVelocity, float(v));
  out.SetPairF32(blk::kInverseVelocity, float(1.0 / v));
  out.SetPairF32(blk::kLimit, limit);
}

}  // namespace clampor
