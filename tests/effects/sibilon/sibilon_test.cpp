/*
 * Checks a de-esser's parameter computation: a context of stored settings goes in, a block of
 * words comes out, and the words are held against formulas written out here. The tests start from
 * the default context, change a field or two, compute the block and read words back by offset.
 * Equality is exact where a test repeats the arithmetic with its rounding, and tolerant where a
 * frequency response or the rounded knee end is judged. Range handling is checked in two places:
 * validation rewrites the stored boost, while computing clamps without touching the caller's
 * context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "plugins/sibilon/sibilon_dsp.h"

namespace {

using namespace sibilon;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// Evaluates the section on the unit circle at f. The words lie 8 bytes apart in the order b0, b1,
// -a1, -a2, b2, so the two feedback words are negated on reading to give the denominator 1 + a1
// z^-1 + a2 z^-2.
std::complex<double> SectionResponse(const Block& b, double f, double sr) {
  const std::size_t o = blk::kSection;
  const double b0 = b.F32(o), b1 = b.F32(o + 8), a1 = -double(b.F32(o + 16)),
               a2 = -double(b.F32(o + 24)), b2 = b.F32(o + 32);
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / sr);
  return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
}

TEST(Sibilon, ConstantsAndDefaultContext) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "A8D25B40 430DE9E9 056D8084 61CED18C");
  const Context d = DefaultContext();
  EXPECT_EQ(d.F32(ctx::kFrequency), 8000.0f);
  EXPECT_EQ(d.U32(ctx::kFilterType), 1u);
  EXPECT_EQ(d.F32(ctx::kRatio), 2.0f);
  EXPECT_EQ(d.F32(ctx::kThreshold), -12.0f);
  EXPECT_EQ(d.F32(ctx::kBoost), 15.0f);
}

TEST(Sibilon, BandPassAtASixthOfTheRate) {
  const Block b = Compute(DefaultContext());
  const double w = 8000.0 * 6.28318530718 / 48000.0;  // pi / 3 up to the written 2 pi
  // At w = pi / 3, sin(w) is 0.8660 and a is 0.2165: the first word is 0.2165 / 1.2165 = 0.178 and
  // the one at +16 is 1 / 1.2165 = 0.822.
  const double a = std::sin(w) / 4.0;
  EXPECT_NEAR(w, M_PI / 3.0, 1e-11);
  EXPECT_EQ(b.F32(blk::kSection), float(a / (1.0 + a)));
  EXPECT_EQ(b.F32(blk::kSection + 8), 0.0f);
  EXPECT_EQ(b.F32(blk::kSection + 32), -b.F32(blk::kSection));
  EXPECT_EQ(b.F32(blk::kSection + 16), float(2.0 * std::cos(w) / (1.0 + a)));
  // A band-pass peaks at 0 dB at its centre.
  EXPECT_NEAR(std::abs(SectionResponse(b, 8000.0, 48000.0)), 1.0, 1e-6);
  EXPECT_LT(std::abs(SectionResponse(b, 500.0, 48000.0)), 0.1);
  // Every coefficient is stored twice, 4 bytes apart; comparing them as integers demands identical
  // bits.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.U32(blk::kSection + 8 * i), b.U32(blk::kSection + 8 * i + 4));
}

TEST(Sibilon, HighPassSection) {
  Context c = DefaultContext();
  c.SetU32(ctx::kFilterType, 0);
  c.SetF32(ctx::kFrequency, 3000.0f);
  for (int rate : {44100, 48000}) {
    const Block b = Compute(c, rate);
    EXPECT_NEAR(20 * std::log10(std::abs(SectionResponse(b, 3000.0, rate))), -3.0103, 0.01);
    EXPECT_NEAR(std::abs(SectionResponse(b, 20000.0, rate)), 1.0, 0.01);
    // Doubling a float is exact, so the 1 : -2 ratio in the numerator needs no tolerance.
    EXPECT_EQ(b.F32(blk::kSection + 8), -2.0f * b.F32(blk::kSection));
  }
}

TEST(Sibilon, EnvelopePresets) {
  // The stored numbers 7 and 0xFFFFFFFF match no preset and must compute as preset 0, not index
  // past the table.
  struct Case {
    std::uint32_t stored;
    int as;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {0xFFFFFFFF, 0}};
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetU32(ctx::kPreset, k.stored);
    const Block b = Compute(c);
    const EnvelopePreset& p = kEnvelopePresets[k.as];
    // Both are sample counts. Applying the release coefficient nr times multiplies by 0.25, and
    // adding the release slope nr times falls by a quarter of 262143. Over na samples the attack
    // words multiply by 16 or rise by half of 262143.
    const double na = 48000.0 * double(p.attack) * 0.5, nr = 48000.0 * double(p.release);
    EXPECT_EQ(b.U32(blk::kEnvelopeType), p.envelope_type) << k.stored;
    EXPECT_EQ(b.F32(blk::kReleaseCoefficient), float(std::pow(0.25, 1.0 / nr))) << k.stored;
    EXPECT_EQ(b.F32(blk::kReleaseSlope), float(-262143.0 / (4.0 * nr))) << k.stored;
    // Preset 3 has zero in both attack words, where the other presets follow the formulas below.
    if (k.as == 3) {
      EXPECT_EQ(b.F32(blk::kAttackCoefficient), 0.0f);
      EXPECT_EQ(b.F32(blk::kAttackSlope), 0.0f);
    } else {
      EXPECT_EQ(b.F32(blk::kAttackCoefficient), float(std::pow(16.0, 1.0 / na))) << k.stored;
      EXPECT_EQ(b.F32(blk::kAttackSlope), float(262143.0 / (2.0 * na))) << k.stored;
    }
  }
}

TEST(Sibilon, LevelWords) {
  for (float ratio : {1.0f, 2.0f, 8.0f}) {
    Context c = DefaultContext();
    c.SetF32(ctx::kRatio, ratio);
    const Block b = Compute(c);
    // At ratio 2: I = 10^-0.6 = 0.2512, G is -6 dB = 0.5012, and J = 0.2500 / 0.7488 = 0.334, the
    // slope of the line from (I, I) to (1, G). L = 0.1256 then truncates to 32923 in fixed point.
    // The mix of float and double steps matters, since the words are compared exactly.
    const float I = float(std::pow(10.0, -12.0 * 0.05));
    const float G = float(std::pow(10.0, (-12.0 + 12.0 / (ratio + 0.000001)) * 0.05));
    const float J = float((double(G) - I) / (1.0 - I));
    const float L = I * 0.5f;
    EXPECT_EQ(b.F32(blk::kThreshold), I);
    EXPECT_EQ(b.F32(blk::kSlope), J) << ratio;
    EXPECT_EQ(b.F32(blk::kKneeStart), L);
    EXPECT_EQ(b.F32(blk::kInverseSlope), float(1.0 / double(J)));
    EXPECT_EQ(b.I32(blk::kKneeStartFixed), std::int32_t(double(L) * 262143.0));
    // Ratio 1 still takes the curvature branch (J just below 1).
    EXPECT_LT(J, 1.0f);
    EXPECT_LT(b.F32(blk::kCurvature), 0.0f) << ratio;
    // The knee parabola meets the slope line at 2 I - L = 1.5 I. At ratio 1 the words
    // come from J and M rounded to single precision just below and above 1, so the end is
    // ill-conditioned there: a few percent.
    const double tolerance = ratio == 1.0f ? 0.03 * 1.5 * I : 2e-5;
    EXPECT_NEAR(b.I32(blk::kKneeEndFixed) / 262143.0, 1.5 * double(I), tolerance) << ratio;
  }
}

TEST(Sibilon, BypassAndListen) {
  // Bypass 1 wins over listen, and a bypass word of 2 counts as not bypassed. In each row exactly
  // one of the three gains is 1.
  struct Case {
    std::uint32_t bypass, mode;
    float out, listen, byp;
  } cases[] = {{0, 0, 1.0f, 0.0f, 0.0f},
               {0, mode::kListen, 0.0f, 1.0f, 0.0f},
               {1, mode::kListen, 0.0f, 0.0f, 1.0f},
               {1, 0, 0.0f, 0.0f, 1.0f},
               {2, 0, 1.0f, 0.0f, 0.0f}};
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetU32(ctx::kBypass, k.bypass);
    c.SetU32(ctx::kMode, k.mode | mode::kExternal);
    const Block b = Compute(c);
    EXPECT_EQ(b.F32(blk::kInputGain), 1.0f);
    EXPECT_EQ(b.F32(blk::kInputGain + 4), 1.0f);
    EXPECT_EQ(b.I32(blk::kExternal), 1);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(b.F32(blk::kOutput + 4 * ch), k.out) << k.bypass << " " << k.mode;
      EXPECT_EQ(b.F32(blk::kListen + 4 * ch), k.listen) << k.bypass << " " << k.mode;
      EXPECT_EQ(b.F32(blk::kBypass + 4 * ch), k.byp) << k.bypass << " " << k.mode;
    }
  }
}

TEST(Sibilon, CheckHookClampsTheBoostOnly) {
  Context c = DefaultContext();
  c.SetF32(ctx::kBoost, 30.0f);
  c.SetF32(ctx::kFrequency, 0.0f);
  // Only the boost is pulled into 0 to 24 here; the zero frequency stays stored and is dealt with
  // when the block is computed.
  ValidateContext(c);
  EXPECT_EQ(c.F32(ctx::kBoost), 24.0f);
  EXPECT_EQ(c.F32(ctx::kFrequency), 0.0f);
  c.SetF32(ctx::kBoost, -3.0f);
  ValidateContext(c);
  EXPECT_EQ(c.F32(ctx::kBoost), 0.0f);
}

TEST(Sibilon, OutsideValuesComputeClampedOnACopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Finite values outside the range go to the nearest limit, as 30000 Hz to 18000; NaN has no
  // nearest limit and takes the field's default instead.
  struct Case {
    const char* name;
    std::size_t field;
    float bad, as;
  } cases[] = {
      {"threshold 0", ctx::kThreshold, 0.0f, -3.0f},
      {"frequency 0", ctx::kFrequency, 0.0f, 200.0f},
      {"frequency above Nyquist", ctx::kFrequency, 30000.0f, 18000.0f},
      {"NaN frequency", ctx::kFrequency, nan, 8000.0f},
      {"NaN ratio", ctx::kRatio, nan, 2.0f},
      {"ratio 0", ctx::kRatio, 0.0f, 1.0f},
      {"NaN boost", ctx::kBoost, nan, 15.0f},
      {"huge output", ctx::kOutputGain, 1e20f, 24.0f},
  };
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    bad.SetF32(k.field, k.bad);
    Context good = DefaultContext();
    good.SetF32(k.field, k.as);
    const Context before = bad;
    const Block b = Compute(bad);
    // NaN never equals itself as a float, so for the NaN rows this passes only if contexts compare
    // by their stored bytes.
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
    for (std::size_t off = 0; off < kBlockSize; off += 4)
      EXPECT_TRUE(std::isfinite(b.F32(off))) << k.name << " at " << off;
  }
}

}  // namespace
