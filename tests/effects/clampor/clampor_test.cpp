/*
 * Checks the numbers ComputeBlock produces from a context, without opening a view. With builds a
 * context from the defaults, Compute turns it into a block, and the tests read the block by byte
 * offset: bypass at 0, then from 8 on one word per channel for gain, velocity, inverse velocity
 * and limit. Expected values are worked out again in double precision and mostly compared exactly,
 * so the order of rounding is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/clampor/clampor_dsp.h"

namespace {

using namespace clampor;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

Context With(float boost, float distortion, float limit, std::uint32_t bypass = 0) {
  Context c = DefaultContext();
  c.SetU32(ctx::kBypass, bypass);
  c.SetF32(ctx::kBoost, boost);
  c.SetF32(ctx::kDistortion, distortion);
  c.SetF32(ctx::kLimit, limit);
  return c;
}

TEST(Clampor, ConstantsAndDefaultContext) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "9DF40ED2 466F1CA5 5209E5B9 442B56DD");
  const Context d = DefaultContext();
  EXPECT_EQ(d.U32(0), 0u);
  EXPECT_EQ(d.U32(4), 0u);
  EXPECT_EQ(d.F32(8), 0.0f);
  EXPECT_EQ(d.F32(12), 5.0f);
  EXPECT_EQ(d.F32(16), 1.0f);
}

TEST(Clampor, DefaultBlockAtBothRates) {
  for (int rate : {44100, 48000}) {
    const Block b = Compute(DefaultContext(), rate);
    // The constant is a float widened to double and keeps its single precision error; a plain 4.41
    // could miss the last bit.
    const double v = 5.0 * (double(4.41f) / rate) + 1.0;
    EXPECT_EQ(b.I32(0), 0);
    EXPECT_EQ(b.I32(4), 0);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(b.F32(8 + 4 * ch), 1.0f);
      EXPECT_EQ(b.F32(16 + 4 * ch), float(v));
      EXPECT_EQ(b.F32(24 + 4 * ch), float(1.0 / v));
      EXPECT_EQ(b.F32(32 + 4 * ch), 1.0f);
    }
  }
  const Block b = Compute(DefaultContext());
  EXPECT_NEAR(b.F32(16), 1.000459, 1e-6);
  EXPECT_NEAR(b.F32(24), 0.999541, 1e-6);
}

TEST(Clampor, InverseVelocityComesFromTheUnroundedVelocity) {
  // The words must match the double computation, not 1 / float(v).
  for (float d = 1.0f; d <= 100.0f; d += 0.7f) {
    const Block b = Compute(With(0.0f, d, 1.0f));
    const double v = double(d) * (double(4.41f) / 48000.0) + 1.0;
    EXPECT_EQ(b.F32(24), float(1.0 / v)) << d;
  }
}

TEST(Clampor, BoostUsesTheSinglePrecisionTwentieth) {
  for (float boost : {-24.0f, -6.0f, 0.1f, 3.0f, 24.0f}) {
    const Block b = Compute(With(boost, 5.0f, 1.0f));
    // The same holds for 0.05f. The looser check below compares with the true twentieth, within
    // one part in a million.
    EXPECT_EQ(b.F32(8), float(std::pow(10.0, double(boost) * double(0.05f)))) << boost;
    EXPECT_EQ(b.F32(12), b.F32(8));
    EXPECT_NEAR(b.F32(8), std::pow(10.0, boost / 20.0), 1e-6 * std::pow(10.0, boost / 20.0));
  }
}

TEST(Clampor, BypassTravelsOnlyInWordZero) {
  const Block on = Compute(With(6.0f, 20.0f, 0.5f, 1));
  const Block off = Compute(With(6.0f, 20.0f, 0.5f, 0));
  EXPECT_EQ(on.I32(0), 1);
  // Only the lowest bit counts: 3 reads as on, 2 as off.
  EXPECT_EQ(Compute(With(6.0f, 20.0f, 0.5f, 3)).I32(0), 1);
  EXPECT_EQ(Compute(With(6.0f, 20.0f, 0.5f, 2)).I32(0), 0);
  for (std::size_t off_ = 4; off_ < kBlockSize; off_ += 4) EXPECT_EQ(on.U32(off_), off.U32(off_));
  EXPECT_EQ(on.F32(32), 0.5f);
}

TEST(Clampor, OutsideValuesComputeClampedAndLeaveTheContext) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Context in;
    Context as;  // the in-range context it must compute like
  } cases[] = {
      {"velocity below zero", With(0, -20000.0f, 1.0f), With(0, 1.0f, 1.0f)},
      {"limit zero", With(0, 5.0f, 0.0f), With(0, 5.0f, 0.25f)},
      {"limit above one", With(0, 5.0f, 3.0f), With(0, 5.0f, 1.0f)},
      {"huge boost", With(1e30f, 5.0f, 1.0f), With(24.0f, 5.0f, 1.0f)},
      {"NaN everywhere", With(nan, nan, nan), DefaultContext()},
  };
  for (const auto& k : cases) {
    const Context before = k.in;
    // The ranges show in the pairs: velocity from 1, limit 0.25 to 1, boost up to 24, and NaN
    // falls back to the default.
    EXPECT_EQ(Compute(k.in), Compute(k.as)) << k.name;
    EXPECT_EQ(k.in, before) << k.name;
    const Block b = Compute(k.in);
    // Starts at 8 because the first two words are integers.
    for (std::size_t off = 8; off < kBlockSize; off += 4) EXPECT_TRUE(std::isfinite(b.F32(off)));
  }
}

}  // namespace
