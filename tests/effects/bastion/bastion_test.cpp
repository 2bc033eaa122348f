/*
 * Turns compressor settings into the block of words the processing uses and checks those words
 * against the formulas written out again here. Most tests start from DefaultContext(), change a
 * few fields and run the result through Compute(). They then read the block by byte offset, where
 * a channel pair lies four bytes apart and fixed-point levels are fractions of 262143. Exact
 * comparisons repeat the same double arithmetic before rounding to float, so a change in the order
 * of operations can fail them. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "plugins/bastion/bastion_dsp.h"

namespace {

using namespace bastion;

// The inverse output gain is the return value of ComputeBlock() and not a word of the block. A
// test that needs it passes a pointer; null drops it.
Block Compute(const Context& c, int rate = 48000, float* inverse = nullptr) {
  Block b;
  const float inv = ComputeBlock(c, rate, b);
  if (inverse) *inverse = inv;
  return b;
}

// |H(e^jw)| in dB of a stored section (b0, b1, -a1, -a2, b2, channel 1 words).
double SectionDb(const Block& b, std::size_t off, double f, double sr) {
  // The feedback words are stored negated, so their signs are turned back to get a1 and a2. One
  // channel's words are eight bytes apart because the other channel's lie between them.
  const double b0 = b.F32(off), b1 = b.F32(off + 8), a1 = -double(b.F32(off + 16)),
               a2 = -double(b.F32(off + 24)), b2 = b.F32(off + 32);
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / sr);
  const std::complex<double> h = (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
  return 20.0 * std::log10(std::abs(h));
}

TEST(Bastion, ConstantsAndDefaultContext) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "575AD2BC 4A85B03B 1717EA8D 67540161");
  EXPECT_EQ(kInfo.type_id.bytes[0], 0xBC);
  const Context d = DefaultContext();
  EXPECT_EQ(d.F32(ctx::kAttack), 0.01f);
  EXPECT_EQ(d.F32(ctx::kRelease), 0.06f);
  EXPECT_EQ(d.F32(ctx::kKnee), 50.0f);
  EXPECT_EQ(d.F32(ctx::kRatio), 1.0f);
  EXPECT_EQ(d.F32(ctx::kThreshold), -6.0f);
  EXPECT_EQ(d.F32(ctx::kLowPassFreq), 20000.0f);
  EXPECT_EQ(d.F32(ctx::kHighPassFreq), 20.0f);
  EXPECT_EQ(d.U32(56) | d.U32(60), 0u);
}

TEST(Bastion, DefaultBlockAt48k) {
  float inverse = 0;
  const Block b = Compute(DefaultContext(), 48000, &inverse);
  EXPECT_EQ(b.F32(0), 1.0f);
  EXPECT_EQ(b.F32(4), 1.0f);
  EXPECT_EQ(b.I32(blk::kExternal), 0);
  // na = 240, nr = 2880.
  const double na = 48000.0 * double(0.01f) * 0.5;  // 240 up to the float 0.01
  // Applied over na = 240 samples this factor multiplies up to 16; the release factor comes down
  // to 1/4 over 2880 samples.
  EXPECT_EQ(b.F32(blk::kAttackCoefficient), float(std::pow(16.0, 1.0 / na)));
  EXPECT_NEAR(b.F32(blk::kAttackCoefficient), 1.01162, 1e-5);
  EXPECT_EQ(b.F32(blk::kReleaseCoefficient), float(std::pow(0.25, 1.0 / (48000.0 * double(0.06f)))));
  EXPECT_NEAR(b.F32(blk::kReleaseCoefficient), 0.99952, 1e-5);
  EXPECT_EQ(b.F32(blk::kAttackSlope), float(262143.0 / (2.0 * na)));
  EXPECT_EQ(b.F32(blk::kReleaseSlope), float(-262143.0 / (4.0 * 48000.0 * double(0.06f))));
  const float I = float(std::pow(10.0, -0.3));
  EXPECT_EQ(b.F32(blk::kThreshold), I);
  // Ratio 1 plus 0.000001: J just below 1, the soft knee applies.
  const float J = b.F32(blk::kSlope);
  EXPECT_LT(J, 1.0f);
  EXPECT_GT(J, 0.9999f);
  EXPECT_NEAR(b.F32(blk::kCurvature), -1.4e-6, 0.05 * 1.4e-6);
  EXPECT_EQ(b.F32(blk::kKneeStart), float(0.5 * double(I)));
  // Fixed-point words are truncated, not rounded: 0.5 x 0.501187 x 262143 gives 65691.
  EXPECT_EQ(b.I32(blk::kKneeStartFixed), std::int32_t(0.5 * double(I) * 262143.0));
  EXPECT_EQ(b.F32(blk::kInverseSlope), float(1.0 / double(J)));
  EXPECT_EQ(b.F32(blk::kOutput), 1.0f);
  EXPECT_EQ(inverse, 1.0f);
  EXPECT_EQ(b.F32(blk::kListen), 0.0f);
  EXPECT_EQ(b.F32(blk::kBypass), 0.0f);
}

// A time of zero would mean dividing by zero in the exponents and slopes, so these words take set
// values instead. The release slope becomes the whole full scale, 262143, downwards.
TEST(Bastion, ZeroTimes) {
  Context c = DefaultContext();
  c.SetF32(ctx::kAttack, 0.0f);
  c.SetF32(ctx::kRelease, 0.0f);
  const Block b = Compute(c);
  EXPECT_EQ(b.F32(blk::kAttackCoefficient), 0.0f);
  EXPECT_EQ(b.F32(blk::kAttackSlope), 0.0f);
  EXPECT_EQ(b.F32(blk::kReleaseCoefficient), 0.0f);
  EXPECT_EQ(b.F32(blk::kReleaseSlope), -262143.0f);
}

TEST(Bastion, LimiterModeIsRatio16WithoutAttack) {
  const double na = 48000.0 * double(0.01f) * 0.5;
  Block first;
  for (float stored_ratio : {1.0f, 3.0f, 8.0f}) {
    Context lim = DefaultContext();
    lim.SetU32(ctx::kMode, mode::kLimiter);
    lim.SetF32(ctx::kRatio, stored_ratio);
    const Block a = Compute(lim);
    if (stored_ratio == 1.0f) first = a;
    EXPECT_EQ(a, first) << "whatever the stored ratio: " << stored_ratio;
    const float I = float(std::pow(10.0, -0.3));
    // At 16:1 with threshold -6 dB, an input of 0 dB comes out at -6 + 6/16 = -5.625 dB, so G is
    // about 0.523. The line from (I, I) to (1, G) then has a slope of about 0.044.
    const float G = float(std::pow(10.0, (-6.0 + 6.0 / (16.0 + 0.000001)) * 0.05));
    EXPECT_EQ(a.F32(blk::kSlope), float((double(G) - I) / (1.0 - I)));
    // The limiter zeroes the coefficient, but the slope below still follows the stored attack
    // time.
    EXPECT_EQ(a.F32(blk::kAttackCoefficient), 0.0f);
    EXPECT_EQ(a.F32(blk::kAttackSlope), float(262143.0 / (2.0 * na)));
  }
}

// Bypass and listen each set the output word to zero, and with both on the listen word stays at 0.
// The inverse gain still follows the 6 dB setting, giving about 0.501.
TEST(Bastion, BypassWinsOverListenAndKeepsInverseOutput) {
  Context c = DefaultContext();
  c.SetU32(ctx::kBypass, 1);
  c.SetU32(ctx::kMode, mode::kListen);
  c.SetF32(ctx::kOutputGain, 6.0f);
  float inverse = 0;
  const Block b = Compute(c, 48000, &inverse);
  EXPECT_EQ(b.F32(blk::kBypass), 1.0f);
  EXPECT_EQ(b.F32(blk::kBypass + 4), 1.0f);
  EXPECT_EQ(b.F32(blk::kListen), 0.0f);
  EXPECT_EQ(b.F32(blk::kOutput), 0.0f);
  EXPECT_EQ(inverse, float(1.0 / std::pow(10.0, 0.3)));

  c.SetU32(ctx::kBypass, 0);
  const Block l = Compute(c);
  EXPECT_EQ(l.F32(blk::kListen), 1.0f);
  EXPECT_EQ(l.F32(blk::kListen + 4), 1.0f);
  EXPECT_EQ(l.F32(blk::kOutput), 0.0f);
  EXPECT_EQ(l.F32(blk::kBypass), 0.0f);
}

TEST(Bastion, AutoMakeUp) {
  Context c = DefaultContext();
  c.SetF32(ctx::kThreshold, -30.0f);
  c.SetF32(ctx::kRatio, 8.0f);
  c.SetU32(ctx::kAutoMakeUp, 1);
  const Block b = Compute(c);
  // -30 + 30/8 = -26.25 dB, so 1/G is about 20.54. Seven tenths of the excess over 1 gives 1 + 0.7
  // x 19.54, about 14.67.
  const float G = float(std::pow(10.0, (-30.0 + 30.0 / (8.0 + 0.000001)) * 0.05));
  EXPECT_NEAR(G, 0.048696749f, 1e-8);
  EXPECT_EQ(b.F32(blk::kOutput), float(1.0 + 0.7 * (1.0 / double(G) - 1.0)));
  EXPECT_NEAR(b.F32(blk::kOutput), 14.6747, 1e-3);
}

TEST(Bastion, HardKnee) {
  Context c = DefaultContext();
  c.SetF32(ctx::kKnee, 0.0f);
  c.SetF32(ctx::kThreshold, -30.0f);
  c.SetF32(ctx::kRatio, 4.0f);
  const Block b = Compute(c);
  // 10^(-30/20) x 262143 is about 8289.7, cut to 8289. With no knee width, start and end are the
  // same point.
  EXPECT_EQ(b.I32(blk::kKneeStartFixed), 8289);
  EXPECT_EQ(b.I32(blk::kKneeEndFixed), 8289);
  EXPECT_EQ(b.F32(blk::kCurvature), 1.0f);
  EXPECT_EQ(b.F32(blk::kKneeStart), b.F32(blk::kThreshold));
  EXPECT_EQ(b.F32(blk::kInverseSlope), float(1.0 / double(b.F32(blk::kSlope))));
}

TEST(Bastion, SoftKneeMatchesAnOracleAndItsEndMayExceedFullScale) {
  // Knee end: where the parabola K (x - L)^2 + ... meets the line; an independent reading
  // of the same formula in long double.
  Context c = DefaultContext();
  c.SetF32(ctx::kThreshold, -3.0f);
  c.SetF32(ctx::kKnee, 100.0f);
  c.SetF32(ctx::kRatio, 4.0f);
  const Block b = Compute(c);
  const long double I = b.F32(blk::kThreshold), J = b.F32(blk::kSlope);
  // Knee 100 % puts the start L at 0, whereas the default of 50 % puts it at half the threshold I.
  const long double L = 0.0L * I, M = 1.0L / J;
  const long double K = J * (M - 1) * (M - 1) / ((L - I) * (1 - J) * 4);
  EXPECT_NEAR(b.F32(blk::kCurvature), double(K), 1e-6 * std::fabs(double(K)));
  EXPECT_EQ(b.I32(blk::kKneeStartFixed), 0);
  // Threshold -3 and knee 100 % put the knee end above 2^18 - 1; it is kept as computed.
  EXPECT_GT(b.I32(blk::kKneeEndFixed), 262143);
  EXPECT_EQ(b.I32(blk::kKneeEndFixed), 371166);  // 2 I - L with L = 0
  EXPECT_NEAR(b.I32(blk::kKneeEndFixed), double((2 * K * L + 1 - M) / (2 * K) * 262143), 2.0);
}

TEST(Bastion, SideChainSections) {
  // Both off: unity sections, b1 and b2 the negation of the feedback words.
  const Block off = Compute(DefaultContext());
  for (std::size_t s : {blk::kSection1, blk::kSection2}) {
    EXPECT_EQ(off.F32(s), 1.0f);
    // Numerator and denominator become equal (b1 = a1 and b2 = a2), so the section passes the
    // signal unchanged without its feedback words having to be zero.
    EXPECT_EQ(off.F32(s + 8), -off.F32(s + 16));
    EXPECT_EQ(off.F32(s + 32), -off.F32(s + 24));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(off.F32(s + 8 * i), off.F32(s + 8 * i + 4));
  }
  for (int rate : {44100, 48000}) {
    Context c = DefaultContext();
    c.SetU32(ctx::kMode, mode::kLowPass | mode::kHighPass);
    c.SetF32(ctx::kLowPassFreq, 2000.0f);
    c.SetF32(ctx::kHighPassFreq, 150.0f);
    const Block b = Compute(c, rate);
    EXPECT_NEAR(SectionDb(b, blk::kSection1, 2000.0, rate), -3.0103, 0.01) << rate;
    EXPECT_NEAR(SectionDb(b, blk::kSection2, 150.0, rate), -3.0103, 0.01) << rate;
    EXPECT_NEAR(SectionDb(b, blk::kSection1, 20.0, rate), 0.0, 0.01);
    EXPECT_NEAR(SectionDb(b, blk::kSection2, 15000.0, rate), 0.0, 0.01);
    EXPECT_LT(SectionDb(b, blk::kSection1, 15000.0, rate), -30.0);
  }
  // Gains under -100 dB are cut to exactly zero, while -100 itself still gives 0.00001.
  EXPECT_EQ(SideChainGain(-100.5), 0.0f);
  EXPECT_EQ(SideChainGain(-100.0), float(std::pow(10.0, -5.0)));
  EXPECT_EQ(SideChainGain(6.0), float(std::pow(10.0, 0.3)));
}

TEST(Bastion, SideChainCoefficientsAreFlushed) {
  // A low-pass at 20 Hz has tiny numerator words, but none below 1e-30; a section whose
  // word would be denormal is flushed to zero by the store.
  Block b;
  // At this cutoff the numerator is near (pi x 1e-18 / 48000)^2, about 4e-45, which a float can
  // hold only as a denormal.
  StoreSideChainSection(b, blk::kSection1, true, true, 1e-18, 48000.0);
  EXPECT_EQ(b.F32(blk::kSection1), 0.0f);
  EXPECT_EQ(b.F32(blk::kSection1 + 32), 0.0f);
}

TEST(Bastion, SampleRateChangesTimeAndFilterWords) {
  Context c = DefaultContext();
  c.SetU32(ctx::kMode, mode::kLowPass);
  const Block a = Compute(c, 48000);
  const Block b = Compute(c, 44100);
  // The high-pass is off, yet its word at + 8 must differ too, since a unity section keeps
  // feedback words made for the sample rate.
  for (std::size_t off : {blk::kAttackCoefficient, blk::kReleaseCoefficient, blk::kAttackSlope,
                          blk::kReleaseSlope, blk::kSection1, blk::kSection2 + 8})
    EXPECT_NE(a.U32(off), b.U32(off)) << off;
  EXPECT_EQ(b.F32(blk::kAttackCoefficient), float(std::pow(16.0, 1.0 / (44100.0 * double(0.01f) * 0.5))));
}

// A frequency out of range goes back to its default, 20 or 20000 Hz, and not to the nearer limit.
// The side-chain gain is clamped instead, to -24 or +24 dB.
TEST(Bastion, CheckHookRewritesOnlyTheSideChainFields) {
  Context c = DefaultContext();
  c.SetF32(ctx::kHighPassFreq, 25000.0f);
  c.SetF32(ctx::kLowPassFreq, 10.0f);
  c.SetF32(ctx::kSideChainGain, 30.0f);
  c.SetF32(ctx::kThreshold, 0.0f);  // out of range, but not the hook's field
  ValidateContext(c);
  EXPECT_EQ(c.F32(ctx::kHighPassFreq), 20.0f);
  EXPECT_EQ(c.F32(ctx::kLowPassFreq), 20000.0f);
  EXPECT_EQ(c.F32(ctx::kSideChainGain), 24.0f);
  EXPECT_EQ(c.F32(ctx::kThreshold), 0.0f);
  c.SetF32(ctx::kSideChainGain, -30.0f);
  ValidateContext(c);
  EXPECT_EQ(c.F32(ctx::kSideChainGain), -24.0f);
}

// NaN becomes the field's default, while a number or infinity out of range goes to the nearest
// limit. The whole block must equal the one computed from the replacement value, with no infinite
// or NaN word in it.
TEST(Bastion, OutsideValuesComputeClampedOnACopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t field;
    float bad, as;
  } cases[] = {
      {"threshold 0 dB (J would divide by zero)", ctx::kThreshold, 0.0f, -3.0f},
      {"negative ratio", ctx::kRatio, -1.0f, 1.0f},
      {"knee above 100", ctx::kKnee, 250.0f, 100.0f},
      {"NaN threshold", ctx::kThreshold, nan, -6.0f},
      {"NaN attack", ctx::kAttack, nan, 0.01f},
      {"infinite release", ctx::kRelease, std::numeric_limits<float>::infinity(), 0.5f},
      {"NaN low-pass", ctx::kLowPassFreq, nan, 20000.0f},
      {"NaN high-pass", ctx::kHighPassFreq, nan, 20.0f},
      {"NaN output gain", ctx::kOutputGain, nan, 0.0f},
      {"huge input gain", ctx::kInputGain, 1e30f, 24.0f},
  };
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    // Both filters are on so that a bad frequency has an active section to reach.
    bad.SetU32(ctx::kMode, mode::kLowPass | mode::kHighPass);
    bad.SetF32(k.field, k.bad);
    Context good = bad;
    good.SetF32(k.field, k.as);
    const Context before = bad;
    const Block b = Compute(bad);
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
    for (std::size_t off = 0; off < kBlockSize; off += 4)
      EXPECT_TRUE(std::isfinite(b.F32(off))) << k.name << " at " << off;
  }
}

}  // namespace
