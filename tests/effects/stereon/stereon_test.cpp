/*
 * Turns a context into the mid/side matrix, with no view or host involved, and checks its four
 * float words. The first two words hold the sum gain, the last two the difference gain, the fourth
 * negated. Fixed cases come first, then a sweep over the gain range, then values outside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/stereon/stereon_dsp.h"

namespace {

using stereon::Block;
using stereon::Context;

Block Compute(float ms_gain, std::uint32_t bypass = 0, int rate = 48000) {
  Context c = stereon::DefaultContext();
  c.SetU32(stereon::ctx::kBypass, bypass);
  c.SetF32(stereon::ctx::kMsGain, ms_gain);
  Block b;
  stereon::ComputeBlock(c, rate, b);
  return b;
}

TEST(Stereon, ConstantsAndDefault) {
  EXPECT_EQ(stereon::kInfo.type_id.bytes[0], 0x47);
  EXPECT_EQ(stereon::kInfo.type_id.bytes[15], 0xC0);
  EXPECT_EQ(stereon::DefaultContext(), Context{});
}

struct MatrixCase {
  const char* name;
  float ms_gain;
  std::uint32_t bypass;
  float w[4];
};

TEST(Stereon, MatrixWords) {
  const MatrixCase cases[] = {
      {"equal sum and difference", 0.0f, 0, {0.70710677f, 0.70710677f, 0.70710677f, -0.70710677f}},
      {"sum only", -100.0f, 0, {1.0f, 1.0f, 0.0f, -0.0f}},
      {"difference only", 100.0f, 0, {0.0f, 0.0f, 1.0f, -1.0f}},
      {"bypass is the identity", 30.0f, 1, {1.0f, 0.0f, 0.0f, 1.0f}},
      // Every non-zero word bypasses, as the mini display shows it.
      {"bypass word 2", 100.0f, 2, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"bypass word 3", 30.0f, 3, {1.0f, 0.0f, 0.0f, 1.0f}},
      {"bypass word -1", -100.0f, 0xFFFFFFFFu, {1.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (const auto& k : cases) {
    for (int rate : {44100, 48000}) {
      const Block b = Compute(k.ms_gain, k.bypass, rate);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.F32(4 * i), k.w[i]) << k.name << " word " << i << " at " << rate;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign bit is compared separately: "sum
        // only" expects -0.0 in word 3.
        EXPECT_EQ(std::signbit(b.F32(4 * i)), std::signbit(k.w[i])) << k.name << " word " << i;
      }
    }
  }
}

TEST(Stereon, GainsFollowSquareRootsOfTheBalance) {
  for (float g = -100.0f; g <= 100.0f; g += 12.5f) {
    const Block b = Compute(g);
    // Maps -100 to 100 onto 0 to 1: a gain of 50 gives 0.75, so the sum gain is 0.5 and the
    // difference gain about 0.866.
    const double bal = (double(g) + 100.0) * 0.005;
    EXPECT_FLOAT_EQ(b.F32(0), float(std::sqrt(1.0 - bal))) << g;
    EXPECT_FLOAT_EQ(b.F32(8), float(std::sqrt(bal))) << g;
    // Power is kept: m^2 + s^2 = 1.
    EXPECT_NEAR(double(b.F32(0)) * b.F32(0) + double(b.F32(8)) * b.F32(8), 1.0, 1e-6);
  }
}

TEST(Stereon, OutsideValuesComputeClampedAndLeaveTheContext) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Block below = Compute(-250.0f);
  EXPECT_EQ(below.F32(0), 1.0f);
  EXPECT_EQ(below.F32(8), 0.0f);
  const Block above = Compute(1e30f);
  EXPECT_EQ(above.F32(8), 1.0f);
  const Block nan_block = Compute(nan);
  // NaN computes as a gain of 0, the equal balance, not as either end of the range.
  EXPECT_EQ(nan_block.F32(0), 0.70710677f);

  Context c;
  c.SetF32(stereon::ctx::kMsGain, nan);
  const Context before = c;
  Block b;
  stereon::ComputeBlock(c, 48000, b);
  // A NaN float never equals itself, so this can hold only if contexts compare by their stored
  // bits.
  EXPECT_EQ(c, before);
}

}  // namespace
