/*
 * Checks, word by word, how a context of stored settings becomes the computed block. The tests
 * alter a few words of DefaultContext, run the result through Compute, and read the block by
 * offset, with BandWord and BandInt for words inside a band. Expected values are rebuilt in double
 * and rounded to float at chosen steps, because many comparisons are exact and another order of
 * rounding could change the last bit. ComputeBlock limits bad values on a copy and leaves its
 * context alone, while ValidateContext edits the context in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/tetrion/tetrion_dsp.h"

namespace {

using namespace tetrion;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// Band starts come from the kBandAt table because the block does not keep the bands in index
// order: band 0 comes last, at 304.
float BandWord(const Block& b, int band, std::size_t off) { return b.F32(blk::kBandAt[band] + off); }
std::int32_t BandInt(const Block& b, int band, std::size_t off) { return b.I32(blk::kBandAt[band] + off); }

TEST(Tetrion, ConstantsAndDefaultContext) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "E3B80D5E 464D5394 0B2D60B4 EE7D9A23");
  const Context d = DefaultContext();
  // Link mode 1, absolute, in the top byte and four bands in the low byte.
  EXPECT_EQ(d.U32(ctx::kLayout), 0x01000004u);
  EXPECT_EQ(d.F32(ctx::kCrossover[0]), 256.0f);
  EXPECT_EQ(d.F32(ctx::kCrossover[2]), 16.0f);
  EXPECT_EQ(d.U32(ctx::Band(0) + ctx::kFlags), 0x10300u);
  EXPECT_EQ(d.F32(ctx::Band(2) + ctx::kRatio), 1.5f);
  EXPECT_EQ(d.F32(ctx::Band(3) + ctx::kRatio), 1.6f);
}

TEST(Tetrion, DefaultBlockAt48k) {
  const Block b = Compute(DefaultContext());
  EXPECT_EQ(b.I32(0), 4);
  EXPECT_EQ(b.I32(4), 0);
  struct {
    std::size_t off;
    std::int32_t divisor;
  } pairs[] = {{8, 16}, {104, 64}, {200, 256}, {296, 0}};
  // Each divisor is stored twice in a row, smallest first. Four bands need only three crossovers,
  // so the fourth pair is 0.
  for (const auto& p : pairs) {
    EXPECT_EQ(b.I32(p.off), p.divisor);
    EXPECT_EQ(b.I32(p.off + 4), p.divisor);
  }
  // Times are in milliseconds, turned into samples. The attack factor 0.0005 takes half the time,
  // so 10 ms gives 240 samples, not 480; the release takes all of its 60 ms, 2880 samples.
  const double na = 48000.0 * double(10.0f) * 0.0005, nr = 48000.0 * double(60.0f) * 0.001;
  EXPECT_DOUBLE_EQ(na, 240.0);
  EXPECT_DOUBLE_EQ(nr, 2880.0);
  // 5 is the default distortion. The constant 4.41f is widened from float, since the double 4.41
  // is a slightly different number. The result is about 1.00046.
  const double v = 5.0 * double(4.41f) * (1.0 / 48000.0) + 1.0;
  for (int band = 0; band < kBands; ++band) {
    EXPECT_EQ(BandWord(b, band, blk::kAttackCoefficient), float(std::pow(16.0, 1.0 / 240.0)));
    EXPECT_EQ(BandWord(b, band, blk::kReleaseCoefficient), float(std::pow(0.25, 1.0 / 2880.0)));
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(BandWord(b, band, blk::kGain + 4 * ch), 1.0f);
      EXPECT_EQ(BandWord(b, band, blk::kMakeUp + 4 * ch), 1.0f);
      EXPECT_EQ(BandWord(b, band, blk::kInputScale + 4 * ch), 1.0f);
      EXPECT_EQ(BandWord(b, band, blk::kVelocity + 4 * ch), float(v));
      EXPECT_EQ(BandWord(b, band, blk::kInverseVelocity + 4 * ch), float(1.0 / v));
      EXPECT_EQ(BandWord(b, band, blk::kBandOutput + 4 * ch), 1.0f);
    }
    EXPECT_EQ(BandInt(b, band, blk::kZero), 0);
    const float ratio = band == 3 ? 1.6f : 1.5f;
    const float I = float(std::pow(10.0, -0.3));
    const float G = float(std::pow(10.0, (-6.0 + 6.0 / (double(ratio) + 0.000001)) * 0.05));
    EXPECT_EQ(BandWord(b, band, blk::kThreshold), I);
    EXPECT_EQ(BandWord(b, band, blk::kSlope), float((double(G) - I) / (1.0 - I)));
    // The default knee of 50 % starts at half the linear threshold.
    EXPECT_EQ(BandWord(b, band, blk::kKneeStart), float(0.5 * double(I)));
  }
  EXPECT_EQ(b.F32(blk::kOutput), 1.0f);
  EXPECT_EQ(b.F32(blk::kOutput + 4), 1.0f);
  EXPECT_EQ(b.F32(blk::kBypass), 0.0f);
}

TEST(Tetrion, DefaultTimesAt44k) {
  const Block b = Compute(DefaultContext(), 44100);
  // This gives 220.5 samples. The fraction is kept, so rounding to a whole sample count would
  // change the coefficient.
  const double na = 44100.0 * 10.0 * 0.0005, nr = 44100.0 * 60.0 * 0.001;
  const double v = 5.0 * double(4.41f) * (1.0 / 44100.0) + 1.0;
  for (int band = 0; band < kBands; ++band) {
    EXPECT_EQ(BandWord(b, band, blk::kAttackCoefficient), float(std::pow(16.0, 1.0 / na)));
    EXPECT_EQ(BandWord(b, band, blk::kReleaseCoefficient), float(std::pow(0.25, 1.0 / nr)));
    EXPECT_EQ(BandWord(b, band, blk::kVelocity), float(v));
  }
  EXPECT_EQ(b.I32(8), 16);  // divisors do not follow the rate
}

TEST(Tetrion, BandZeroLivesAtTheEnd) {
  Context c = DefaultContext();
  c.SetF32(ctx::Band(0) + ctx::kThreshold, -20.0f);
  const Block a = Compute(DefaultContext());
  const Block b = Compute(c);
  // Compares raw bits, so a stray change in an integer word or in the sign of a zero shows as
  // well. Band 0 takes up the 88 bytes from 304 to 391.
  for (std::size_t off = 0; off < kBlockSize; off += 4) {
    const bool in_band0 = off >= 304 && off < 392;
    if (!in_band0) {
      EXPECT_EQ(a.U32(off), b.U32(off)) << off;
    }
  }
  EXPECT_NE(a.U32(304 + blk::kThreshold), b.U32(304 + blk::kThreshold));
}

TEST(Tetrion, CompressorOffComputesRatioOneWithoutMakeUp) {
  Context c = DefaultContext();
  c.SetU32(ctx::Band(1) + ctx::kFlags, flag::kLimiter | flag::kAutoMakeUp);
  c.SetF32(ctx::Band(1) + ctx::kRatio, 8.0f);
  const Block b = Compute(c);
  const float I = float(std::pow(10.0, -0.3));
  // The stored ratio of 8 is ignored. The small term added to the ratio leaves G a hair under 1,
  // which is why the slope is just below 1.0 and not equal to it.
  const float G = float(std::pow(10.0, (-6.0 + 6.0 / 1.000001) * 0.05));
  EXPECT_EQ(BandWord(b, 1, blk::kSlope), float((double(G) - I) / (1.0 - I)));
  EXPECT_LT(BandWord(b, 1, blk::kSlope), 1.0f);
  EXPECT_EQ(BandWord(b, 1, blk::kMakeUp), 1.0f);
  // With the compressor on, auto make-up applies.
  c.SetU32(ctx::Band(1) + ctx::kFlags, flag::kCompressor | flag::kAutoMakeUp);
  const Block on = Compute(c);
  const float G8 = float(std::pow(10.0, (-6.0 + 6.0 / 8.000001) * 0.05));
  // Auto make-up restores 70 % of the loss at full scale: -6 + 6 / 8 is -5.25 dB, so G8 is about
  // 0.546 and the gain about 1.58.
  EXPECT_EQ(BandWord(on, 1, blk::kMakeUp), float(1.0 + 0.7 * (1.0 / double(G8) - 1.0)));
}

TEST(Tetrion, MuteAndSolo) {
  Context c = DefaultContext();
  c.SetU32(ctx::Band(2) + ctx::kFlags, 0x10300u | flag::kMute);
  c.SetU32(ctx::Band(1) + ctx::kFlags, 0x10300u | flag::kSolo);
  c.SetF32(ctx::Band(1) + ctx::kLimit, -6.0f);
  const Block b = Compute(c);
  // Bands 0 and 3 are not muted; the solo on band 1 alone silences them.
  for (int band : {0, 2, 3}) EXPECT_EQ(BandWord(b, band, blk::kBandOutput), 0.0f) << band;
  EXPECT_EQ(BandWord(b, 1, blk::kBandOutput), float(std::pow(10.0, -0.3)));
  EXPECT_EQ(BandWord(b, 1, blk::kBandOutput + 4), float(std::pow(10.0, -0.3)));
  // The limit is applied as a pair: the input is scaled up by 1 / 0.501 and the band output scaled
  // down by 0.501. The inverse is taken from the float already rounded, not from the double.
  EXPECT_EQ(BandWord(b, 1, blk::kInputScale), float(1.0 / double(float(std::pow(10.0, -0.3)))));
}

TEST(Tetrion, LimiterOff) {
  Context c = DefaultContext();
  c.SetU32(ctx::Band(3) + ctx::kFlags, flag::kCompressor);
  c.SetF32(ctx::Band(3) + ctx::kLimit, -6.0f);
  const Block b = Compute(c);
  const double v = 5.0 * double(4.41f) * (1.0 / 48000.0) + 1.0;
  EXPECT_EQ(BandWord(b, 3, blk::kInputScale), 1.0f);
  // Only the velocity becomes 0 with the limiter off; its inverse still comes from the distortion,
  // so it is not 1 / 0.
  EXPECT_EQ(BandWord(b, 3, blk::kVelocity), 0.0f);
  EXPECT_EQ(BandWord(b, 3, blk::kInverseVelocity), float(1.0 / v));
  EXPECT_EQ(BandWord(b, 3, blk::kBandOutput), 1.0f);
}

TEST(Tetrion, HardKneeWritesDefinedWords) {
  Context c = DefaultContext();
  c.SetF32(ctx::Band(0) + ctx::kKnee, 0.0f);
  c.SetF32(ctx::Band(0) + ctx::kThreshold, -30.0f);
  const Block b = Compute(c);
  EXPECT_EQ(BandInt(b, 0, blk::kKneeStartFixed), 8289);
  EXPECT_EQ(BandInt(b, 0, blk::kKneeEndFixed), 8289);
  EXPECT_EQ(BandWord(b, 0, blk::kKneeStart), BandWord(b, 0, blk::kThreshold));
  // Taken from the stored float slope, so the slope has to be final before its inverse is
  // computed.
  EXPECT_EQ(BandWord(b, 0, blk::kInverseSlope), float(1.0 / double(BandWord(b, 0, blk::kSlope))));
  // Independent of what an earlier computation left in the block.
  Block dirty;
  // The filler makes any word that the hard-knee path failed to write differ from the block
  // computed above.
  for (std::size_t off = 0; off < kBlockSize; off += 4) dirty.SetU32(off, 0xDEADBEEF);
  ComputeBlock(c, 48000, dirty);
  EXPECT_EQ(dirty, b);
}

TEST(Tetrion, OutputAndBypass) {
  Context c = DefaultContext();
  c.SetF32(ctx::kOutputGain, -24.0f);
  EXPECT_NEAR(Compute(c).F32(blk::kOutput), 0.0631, 1e-4);
  c.SetU32(ctx::kBypass, 1);
  const Block b = Compute(c);
  // Bypass overrides the -24 dB still stored in the context: the output pair goes to 0 and the
  // bypass pair to 1.
  EXPECT_EQ(b.F32(blk::kOutput), 0.0f);
  EXPECT_EQ(b.F32(blk::kOutput + 4), 0.0f);
  EXPECT_EQ(b.F32(blk::kBypass), 1.0f);
  EXPECT_EQ(b.F32(blk::kBypass + 4), 1.0f);
}

TEST(Tetrion, CheckHookFixesOnlyTheBandCount) {
  for (std::uint32_t n : {0u, 1u, 5u, 7u, 255u}) {
    Context c = DefaultContext();
    // Link mode 2 in the top byte and the out-of-range threshold must both survive, so the check
    // may replace only the low byte.
    c.SetU32(ctx::kLayout, 0x02000000u | n);
    c.SetF32(ctx::Band(0) + ctx::kThreshold, -40.0f);
    ValidateContext(c);
    EXPECT_EQ(c.U32(ctx::kLayout), 0x02000004u) << n;
    EXPECT_EQ(c.F32(ctx::Band(0) + ctx::kThreshold), -40.0f);
  }
  Context three = DefaultContext();
  three.SetU32(ctx::kLayout, 3u);
  ValidateContext(three);
  EXPECT_EQ(three.U32(ctx::kLayout), 3u);
  const Block b = Compute(three);
  EXPECT_EQ(b.I32(0), 3);
  EXPECT_EQ(BandWord(b, 0, blk::kGain), 1.0f);  // band 0 is still computed
}

TEST(Tetrion, OutsideValuesComputeClampedOnACopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::size_t field;
    float bad, as;
  } cases[] = {
      {"threshold -40 computes as -30", ctx::Band(0) + ctx::kThreshold, -40.0f, -30.0f},
      {"NaN divisor", ctx::kCrossover[0], nan, 256.0f},
      {"huge divisor", ctx::kCrossover[1], 1e30f, 1024.0f},
      {"zero divisor", ctx::kCrossover[2], 0.0f, 2.0f},
      {"negative divisor", ctx::kCrossover[2], -7.0f, 2.0f},
      {"infinite output", ctx::kOutputGain, inf, 24.0f},
      {"NaN output", ctx::kOutputGain, nan, 0.0f},
      {"NaN ratio", ctx::Band(3) + ctx::kRatio, nan, 1.6f},
      {"NaN distortion", ctx::Band(2) + ctx::kDistortion, nan, 5.0f},
      {"zero distortion", ctx::Band(2) + ctx::kDistortion, 0.0f, 0.1f},
      {"threshold 0", ctx::Band(1) + ctx::kThreshold, 0.0f, -3.0f},
  };
  // A NaN computes as the field's default, other bad values as the nearest limit. The whole block
  // must match that of the corrected context, which also shows that no other word was disturbed.
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    bad.SetF32(k.field, k.bad);
    Context good = DefaultContext();
    good.SetF32(k.field, k.as);
    const Context before = bad;
    const Block b = Compute(bad);
    // With a NaN stored, this can pass only if contexts are compared by their bytes, since a NaN
    // never equals itself as a float.
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
    // Integer words are read as floats here too; small counts and divisors come out as tiny finite
    // numbers.
    for (std::size_t off = 0; off < kBlockSize; off += 4)
      EXPECT_TRUE(std::isfinite(b.F32(off))) << k.name << " at " << off;
  }
}

}  // namespace
