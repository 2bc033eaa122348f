/*
 * Exercises the DSP side with no window: a Context goes through ComputeBlock, and the words of the
 * resulting Block are read back by index, mostly as exact values. The contexts that get computed
 * start from DefaultContext() with a few fields changed, so a wrong word points at the changed
 * field. Presets are checked on the context itself, and the shared balance and damping rules are
 * called directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/common/delay_rules.h"
#include "plugins/shimora/shimora_dsp.h"

namespace {

using namespace shimora;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// The caller must know each word's type: word 9 holds 1920.0f and word 10 the integer 1920, whose
// bits differ, so reading either through the wrong helper fails.
float W(const Block& b, int i) { return b.F32(blk::Word(i)); }
std::int32_t Wi(const Block& b, int i) { return b.I32(blk::Word(i)); }

TEST(Shimora, ConstantsAndDefault) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "3F1E1FD9 48E59458 0D8B299E 55EEE42E");
  const Context d = DefaultContext();
  EXPECT_EQ(d.F32(ctx::kBalanceLeft), -100.0f);
  EXPECT_EQ(d.F32(ctx::kDry), 0.5f);
  EXPECT_EQ(d.F32(ctx::kDelay), 0.01f);
  EXPECT_EQ(d.F32(ctx::kDepth), 0.01f);
  EXPECT_EQ(d.F32(ctx::kFrequency), 0.3f);
  EXPECT_EQ(d.F32(ctx::kWidth), 90.0f);
  EXPECT_EQ(d.F32(ctx::kFeedback), 50.0f);
  for (std::size_t off = ctx::kReserved; off < kContextSize; off += 4) EXPECT_EQ(d.U32(off), 0u);
}

TEST(Shimora, DefaultBlockAt48k) {
  const Block b = Compute(DefaultContext());
  EXPECT_EQ(W(b, 0), 1.0f);
  EXPECT_EQ(W(b, 1), 0.0f);
  EXPECT_EQ(W(b, 2), 0.0f);
  EXPECT_EQ(W(b, 3), 1.0f);
  EXPECT_EQ(W(b, 4), 0.49f);
  EXPECT_EQ(Wi(b, 5), 0);
  EXPECT_EQ(Wi(b, 6), 0);
  // The product is formed in double and rounded to float once; multiplying in float could differ
  // in the last bit and fail the exact comparison.
  EXPECT_EQ(W(b, 7), float(double(0.3f) * (1.0 / 48000.0)));
  EXPECT_EQ(W(b, 8), 0.25f);
  EXPECT_EQ(W(b, 9), 1920.0f);
  // float(0.01) x 192000 is 1919.99996 in double; rounded to single it is 1920.
  EXPECT_EQ(Wi(b, 10), 1920);
  EXPECT_EQ(W(b, 11), 0.0f);
  EXPECT_EQ(W(b, 12), 1.0f);
  EXPECT_EQ(W(b, 13), 0.0f);
  // Wet and Dry both default to 0.5, so these four words look alike here; the phase test tells
  // them apart by sign.
  for (int i = 14; i < 18; ++i) EXPECT_EQ(W(b, i), 0.5f) << i;
  EXPECT_EQ(W(b, 18), 0.0f);
  EXPECT_EQ(W(b, 19), 0.0f);
}

TEST(Shimora, DelayWordEnds) {
  struct {
    float delay;
    int rate;
    // Delay x rate x 4, but at least 4, which is one whole sample: 0.05 x 44100 x 4 = 8820, while
    // 0.00001 x 48000 x 4 = 1.92 is raised to 4.
    std::int32_t quarters;
  } cases[] = {{0.0f, 48000, 4}, {0.00001f, 48000, 4}, {0.05f, 48000, 9600}, {0.05f, 44100, 8820},
               {0.01f, 44100, 1764}};
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetF32(ctx::kDelay, k.delay);
    EXPECT_EQ(Wi(Compute(c, k.rate), 10), k.quarters) << k.delay << " at " << k.rate;
  }
}

TEST(Shimora, PhaseReverseAndBypass) {
  Context c = DefaultContext();
  c.SetU32(ctx::kOptions, 1);
  const Block r = Compute(c);
  EXPECT_EQ(W(r, 14), -0.5f);
  EXPECT_EQ(W(r, 15), -0.5f);
  EXPECT_EQ(W(r, 16), 0.5f);
  // Phase reverse is still on, so the zeros below show that bypass overrides it.
  c.SetI32(ctx::kBypass, 1);
  const Block b = Compute(c);
  for (int i = 14; i < 18; ++i) EXPECT_EQ(W(b, i), 0.0f) << i;
  EXPECT_EQ(W(b, 18), 1.0f);
  EXPECT_EQ(W(b, 19), 1.0f);
  // Comparing raw bits covers the float and the integer words alike: bypass may change only words
  // 14 to 19.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(b.U32(blk::Word(i)), r.U32(blk::Word(i))) << i;
}

TEST(Shimora, PresetsKeepBypassDryAndWet) {
  Context c = DefaultContext();
  c.SetI32(ctx::kBypass, 1);
  c.SetF32(ctx::kDry, 0.8f);
  c.SetF32(ctx::kWet, 0.3f);
  ApplyPreset(c, 3);  // Flanger 1
  EXPECT_EQ(c.I32(ctx::kBypass), 1);
  EXPECT_EQ(c.F32(ctx::kDry), 0.8f);
  EXPECT_EQ(c.F32(ctx::kWet), 0.3f);
  EXPECT_EQ(c.F32(ctx::kDelay), 0.001f);
  EXPECT_EQ(c.F32(ctx::kDepth), 0.002f);
  EXPECT_EQ(c.F32(ctx::kFeedback), 70.0f);
  ApplyPreset(c, 8);  // Modulation 3
  EXPECT_EQ(c.I32(ctx::kModulation), 1);
  EXPECT_EQ(c.F32(ctx::kFrequency), 12.0f);
  EXPECT_EQ(c.F32(ctx::kFilter), 25.0f);
  ApplyPreset(c, 1);  // Chorus 2
  EXPECT_EQ(c.I32(ctx::kCross), 1);
  EXPECT_EQ(c.F32(ctx::kFeedback), -80.0f);
  EXPECT_EQ(c.I32(ctx::kModulation), 0);
  // Preset() returns the stored preset with its own Wet and Dry, the two levels that ApplyPreset
  // leaves as they were.
  EXPECT_EQ(Preset(6).F32(ctx::kWet), 0.70794576f);
  EXPECT_EQ(Preset(6).F32(ctx::kDry), 2.5118864e-26f);
  ApplyPreset(c, 0);
  c.SetI32(ctx::kBypass, 0);
  c.SetF32(ctx::kDry, 0.5f);
  c.SetF32(ctx::kWet, 0.5f);
  // Comparing the whole context shows that nothing from presets 3, 8 and 1 survives preset 0.
  EXPECT_EQ(c, DefaultContext());
}

TEST(Shimora, CoefficientRules) {
  struct {
    float x;
    fx::Balance expect;
  } balances[] = {{-100, {1, 0}}, {0, {1, 1}}, {100, {0, 1}}, {-50, {1, 0.5f}}, {25, {0.75f, 1}}};
  // Only the side turned away from is reduced: 25 gives 1 - 25/100 = 0.75 on the first and leaves
  // the second at 1.
  for (const auto& k : balances) {
    const fx::Balance b = fx::BalancePair(k.x);
    EXPECT_EQ(b.first, k.expect.first) << k.x;
    EXPECT_EQ(b.second, k.expect.second) << k.x;
  }
  struct {
    float x;
    fx::Damping expect;
  } dampings[] = {{0, {0, 1, 0}},          {100, {0.98f, 1.0f - 0.98f, 0}},
                  {-100, {0.7f, 0.7f - 1.0f, 1}}, {-0.66f, {0.998f, 0.998f - 1.0f, 1}},
                  {-0.1f, {0.998f, 0.998f - 1.0f, 1}}, {10, {0.098f, 1.0f - 0.098f, 0}}};
  // From zero up, c is 0.98 x/100 and a is 1 - c, so 10 gives 0.098 and 0.902. Below zero the mode
  // is 1 and a is c - 1, with c held at 0.998 near zero, as -0.66 and -0.1 show.
  for (const auto& k : dampings) {
    const fx::Damping d = fx::OnePoleDamping(k.x);
    EXPECT_FLOAT_EQ(d.c, k.expect.c) << k.x;
    EXPECT_FLOAT_EQ(d.a, k.expect.a) << k.x;
    EXPECT_EQ(d.mode, k.expect.mode) << k.x;
  }
  EXPECT_NEAR(fx::OnePoleDamping(-0.66f).a, -0.002f, 1e-6);
}

TEST(Shimora, OutsideValuesComputeOnAClampedCopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t field;
    // A finite value beyond the range acts as the nearest end, and NaN acts as the field's
    // default.
    float bad, as;
  } cases[] = {
      {"huge delay", ctx::kDelay, 1e30f, 0.05f},
      {"NaN delay", ctx::kDelay, nan, 0.01f},
      {"negative delay", ctx::kDelay, -1.0f, 0.0f},
      {"NaN depth", ctx::kDepth, nan, 0.01f},
      {"zero frequency", ctx::kFrequency, 0.0f, 0.001f},
      {"NaN wet", ctx::kWet, nan, 0.5f},
      {"huge feedback", ctx::kFeedback, 1e9f, 100.0f},
      {"NaN balance", ctx::kBalanceLeft, nan, -100.0f},
  };
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    bad.SetF32(k.field, k.bad);
    Context good = DefaultContext();
    good.SetF32(k.field, k.as);
    const Context before = bad;
    const Block b = Compute(bad);
    // This passes for the NaN rows only because contexts do not compare as floats, where NaN never
    // equals itself.
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
  }
}

}  // namespace
