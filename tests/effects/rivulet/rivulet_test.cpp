/*
 * Checks ComputeBlock, which turns a context and a sample rate into the block of words the DSP
 * reads. Most tests change a few fields of DefaultContext and compare single words with values
 * worked out by hand; the bypass and limit tests compare one block with another. The block is both
 * input and output, because a silenced tap's delay code is carried over from what was there
 * before. Compute wraps this so that a test starts from a zero block unless it passes its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/rivulet/rivulet_dsp.h"

namespace {

using namespace rivulet;

// The previous block is taken by value and overwritten in place, so the caller's own block stays
// as it was.
Block Compute(const Context& c, int rate = 48000, Block previous = {}) {
  ComputeBlock(c, rate, previous);
  return previous;
}

TEST(Rivulet, ConstantsAndDefault) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "09742A83 4F8A3998 281522AD 07968C2C");
  const Context d = DefaultContext();
  EXPECT_EQ(d.U32(ctx::TapFlags(0)), 1u);
  EXPECT_EQ(d.U32(ctx::TapFlags(1)), 0u);
  // The default taps run in even steps: for tap k the delay is 0.5 x (k + 1) s and the filter 10 +
  // 5k.
  EXPECT_EQ(d.F32(ctx::TapDelay(7)), 4.0f);
  EXPECT_EQ(d.F32(ctx::TapGain(7)), 65.0f);
  EXPECT_EQ(d.F32(ctx::TapFilter(7)), 45.0f);
  EXPECT_EQ(d.F32(ctx::kTempo), 120.0f);
  EXPECT_EQ(d.F32(ctx::kTimeRatio), 1.0f);
}

TEST(Rivulet, DefaultBlockAt48k) {
  const Block b = Compute(DefaultContext());
  EXPECT_EQ(b.F32(0), 1.0f);
  EXPECT_EQ(b.F32(4), 0.0f);
  EXPECT_EQ(b.F32(8), 0.0f);
  EXPECT_EQ(b.F32(12), 1.0f);
  EXPECT_EQ(b.F32(blk::kFeedback), 0.0f);
  EXPECT_EQ(b.I32(blk::kDspFlag), 0);
  for (int k = 0; k < kTaps; ++k) {
    // Codes are -2 x samples: 0.5 s is 24000 samples at 48 kHz. Taps that are off get a code too;
    // only their left and right gains are 0.
    EXPECT_EQ(b.I32(blk::TapCode(k)), -48000 * (k + 1)) << k;
    const float filter = 10.0f + 5.0f * float(k);
    // The two words add up to 1, from 0.098 and 0.902 at tap 0 to 0.441 and 0.559 at tap 7. The
    // comparison is exact, so a reordered float calculation can fail it.
    EXPECT_EQ(b.F32(blk::TapDamping(k)), filter * 0.0098f) << k;
    EXPECT_EQ(b.F32(blk::TapDamping(k) + 4), 1.0f - filter * 0.0098f) << k;
    EXPECT_EQ(b.F32(blk::TapDamping(k) + 8), 0.0f);
    EXPECT_EQ(b.F32(blk::TapLeft(k)), k == 0 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(b.F32(blk::TapRight(k)), k == 0 ? 1.0f : 0.0f) << k;
  }
  EXPECT_EQ(b.I32(blk::TapCode(0)), -48000);
  EXPECT_EQ(b.I32(blk::TapCode(7)), -384000);
  EXPECT_NEAR(b.F32(blk::TapDamping(0)), 0.098f, 1e-7);
  EXPECT_NEAR(b.F32(blk::TapDamping(0) + 4), 0.902f, 1e-7);
  const float tail[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.F32(blk::kWet + 4 * i), tail[i]) << i;
}

TEST(Rivulet, FeedbackIsNormalisedByTheSoundingGains) {
  Context c = DefaultContext();
  for (int k = 0; k < kTaps; ++k) {
    c.SetU32(ctx::TapFlags(k), kTapOn);
    c.SetF32(ctx::TapGain(k), k % 2 ? -100.0f : 100.0f);  // inverted taps count by |g|
  }
  c.SetF32(ctx::kFeedback, 100.0f);
  // A signed sum of these gains would be 0, so the magnitudes are added: 0.98 / 8 = 0.1225.
  // Dividing by the sum keeps the total feedback below 1 however many taps sound.
  EXPECT_FLOAT_EQ(Compute(c).F32(blk::kFeedback), 0.98f / 8.0f);
  c.SetF32(ctx::kFeedback, -50.0f);
  c.SetU32(ctx::TapFlags(1), 0);  // seven sounding
  EXPECT_FLOAT_EQ(Compute(c).F32(blk::kFeedback), -0.49f / 7.0f);
}

TEST(Rivulet, DelayCodes) {
  // Samples are cut to a whole number, raised to at least 64 and multiplied by -2. The half
  // samples in the inputs keep float rounding away from the next integer: 383999.5 becomes 383999
  // and then -767998.
  struct Case {
    const char* name;
    float pre_delay, delay, ratio;
    int rate;
    std::int32_t code;
  } cases[] = {
      {"63 samples raised to 64", 0.0f, 63.5f / 48000.0f, 1.0f, 48000, -128},
      {"0 s", 0.0f, 0.0f, 1.0f, 48000, -128},
      {"64 samples", 0.0f, 64.5f / 48000.0f, 1.0f, 48000, -128},
      {"pre-delay added", 0.25f, 0.5f, 1.0f, 48000, -72000},
      {"time ratio", 0.0f, 0.5f, 2.0f, 44100, -88200},
      {"just under eight seconds", 0.0f, 383999.5f / 48000.0f, 1.0f, 48000, -767998},
  };
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetF32(ctx::kPreDelay, k.pre_delay);
    c.SetF32(ctx::TapDelay(0), k.delay);
    c.SetF32(ctx::kTimeRatio, k.ratio);
    EXPECT_EQ(Compute(c, k.rate).I32(blk::TapCode(0)), k.code) << k.name;
  }
}

TEST(Rivulet, SilencedTapKeepsThePreviousCode) {
  Context c = DefaultContext();
  // This is the first length that is silenced; one sample less still gets a code in the test
  // above.
  c.SetF32(ctx::TapDelay(0), 8.0f);  // exactly 384000 samples
  Block previous;
  // A value no calculation here would give, so finding it afterwards proves the word was left
  // alone.
  previous.SetI32(blk::TapCode(0), -12345);
  const Block b = Compute(c, 48000, previous);
  EXPECT_EQ(b.I32(blk::TapCode(0)), -12345);
  EXPECT_EQ(b.F32(blk::TapLeft(0)), 0.0f);
  EXPECT_EQ(b.F32(blk::TapRight(0)), 0.0f);
  EXPECT_EQ(Compute(c).I32(blk::TapCode(0)), 0);  // a fresh block has 0 there
}

TEST(Rivulet, SoloAndOn) {
  Context c = DefaultContext();
  for (int k = 0; k < kTaps; ++k) c.SetU32(ctx::TapFlags(k), kTapOn);
  // A solo silences the other taps even when its own tap is off, so nothing sounds at all.
  c.SetU32(ctx::TapFlags(3), kTapSolo);  // soloed but off
  const Block b = Compute(c);
  for (int k = 0; k < kTaps; ++k) EXPECT_EQ(b.F32(blk::TapLeft(k)), 0.0f) << k;
  c.SetU32(ctx::TapFlags(3), kTapSolo | kTapOn);
  c.SetF32(ctx::TapPan(3), 50.0f);
  const Block s = Compute(c);
  // Tap 3 has a default gain of 85 %. A pan of +50 halves the left side and leaves the right at
  // full gain.
  EXPECT_FLOAT_EQ(s.F32(blk::TapLeft(3)), 0.85f * 0.5f);
  EXPECT_FLOAT_EQ(s.F32(blk::TapRight(3)), 0.85f);
  EXPECT_EQ(s.F32(blk::TapLeft(0)), 0.0f);
}

TEST(Rivulet, BypassKeepsTapWords) {
  Context c = DefaultContext();
  const Block active = Compute(c);
  c.SetI32(ctx::kBypass, 1);
  const Block b = Compute(c);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.F32(blk::kWet + 4 * i), 0.0f);
  EXPECT_EQ(b.F32(blk::kBypass), 1.0f);
  EXPECT_EQ(b.F32(blk::kBypass + 4), 1.0f);
  // The bypassed block also started from zero, so matching words show that the taps are still
  // computed under bypass. Comparing as integers makes the match exact to the bit.
  for (std::size_t off = 0; off < blk::kWet; off += 4) EXPECT_EQ(b.U32(off), active.U32(off)) << off;
}

TEST(Rivulet, OutsideValuesComputeOnAClampedCopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::size_t field;
    float bad, as;
  } cases[] = {
      {"huge delay", ctx::TapDelay(0), 1e30f, 8.0f},
      {"NaN delay", ctx::TapDelay(0), nan, 0.5f},
      {"NaN ratio", ctx::kTimeRatio, nan, 1.0f},
      {"huge pre-delay", ctx::kPreDelay, 1e30f, 1.0f},
      {"negative pre-delay", ctx::kPreDelay, -5.0f, 0.0f},
      {"NaN gain", ctx::TapGain(0), nan, 100.0f},
      {"huge feedback", ctx::kFeedback, 1e10f, 100.0f},
      {"NaN pan", ctx::TapPan(0), nan, 0.0f},
  };
  // NaN turns into the field's default and a value out of range into the nearest limit. The huge
  // delay is a special case: the copy holds it at 72 s, not 8, but both lengths are silenced and
  // leave the same block.
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    bad.SetF32(k.field, k.bad);
    Context good = DefaultContext();
    good.SetF32(k.field, k.as);
    const Context before = bad;
    const Block b = Compute(bad);
    // NaN is unequal to itself as a float, so the NaN rows can pass only if contexts are compared
    // by their stored bits.
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
  }
}

}  // namespace
