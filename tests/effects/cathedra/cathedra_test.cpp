/*
 * Checks how a reverb context becomes the block of words for the board, mostly with exact
 * comparisons. Each test starts from the default context, changes a few fields and passes it to
 * ComputeBlock, which works on the chosen room preset merged with the context's own gains, decay
 * and pre-delay. The decay estimate is tested beside the block, since both depend on the same
 * preset and factor but do not react alike. Further tests hold the preset table to its ranges and
 * listed decay times, and check that values out of range are limited without changing the caller's
 * context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "plugins/cathedra/cathedra_dsp.h"

namespace {

using namespace cathedra;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// The index is stored unchecked, so a test can pass 45 or -3 and see the computation itself limit
// it.
Context WithPreset(int p, float decay = 1.0f) {
  Context c = DefaultContext();
  c.SetI32(ctx::kPreset, p);
  c.SetF32(ctx::kDecay, decay);
  return c;
}

// Two decimals, as in the listed decay times; 0.548 gives "0.55".
std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.2f", double(s));
  return text;
}

TEST(Cathedra, ConstantsAndDefault) {
  // The same digits identify this effect in the board descriptors, so a change here breaks the
  // match with the board.
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "D4975B34 4CD2A74A E93DB4A5 D030368E");
  const Context d = DefaultContext();
  EXPECT_EQ(d.F32(ctx::kPreDelay), 0.02f);
  // 20 log10 of this gain is -512 dB: the dry path is silent for practical purposes, yet its word
  // is not zero.
  EXPECT_EQ(d.F32(ctx::kDry), 2.5118864e-26f);
  EXPECT_EQ(d.F32(ctx::CellFrequency(2)), 10000.0f);
  EXPECT_EQ(d.F32(ctx::CellQuality(0)), 2.0f);
  EXPECT_EQ(d.U32(ctx::CellOn(1)), 1u);
}

TEST(Cathedra, DefaultBlockAt48k) {
  const Block b = Compute(DefaultContext());
  EXPECT_EQ(b.F32(blk::kWet), 0.025f);
  // Values come in pairs of words 4 bytes apart, one for each channel. The channels can differ, as
  // the pre-delays below do.
  EXPECT_EQ(b.F32(blk::kWet + 4), 0.025f);
  EXPECT_EQ(b.F32(blk::kSpread), 0.175f);
  EXPECT_EQ(b.F32(blk::kSpread + 4), 0.175f);
  EXPECT_EQ(b.I32(blk::kPreDelay), 2208);
  EXPECT_EQ(b.I32(blk::kPreDelay + 4), 1919);  // float 0.04 lies just below 0.04
  // Line lengths are truncated and then raised by one: 0.01333 x 48000 = 639.84 gives 639 + 1 =
  // 640. Pre-delays and sections are truncated without the extra sample.
  EXPECT_EQ(b.I32(blk::Line(0)), 640);
  EXPECT_EQ(b.I32(blk::Line(0) + 4), 1077);
  EXPECT_EQ(b.I32(blk::Line(3)), 2343);
  EXPECT_EQ(b.I32(blk::Line(3) + 4), 2780);
  EXPECT_EQ(b.I32(blk::Section(0)), 959);  // float 0.02 x 48000 in double
  EXPECT_EQ(b.I32(blk::Section(0) + 4), 959);
  EXPECT_EQ(b.F32(blk::Section(3) + 8), 0.5f);
  EXPECT_EQ(b.F32(blk::kEarly), -0.5f);
  EXPECT_EQ(b.F32(blk::kEarly + 4), -0.5f);
  EXPECT_EQ(b.F32(blk::kDry), 2.5118864e-26f);
  // Line record of group 2 line 0: 1 - |c|, feedback, c.
  EXPECT_EQ(b.F32(blk::Line(3) + 8), 0.7f);
  EXPECT_EQ(b.F32(blk::Line(3) + 16), 0.607f);
  EXPECT_EQ(b.F32(blk::Line(3) + 24), 0.3f);
  EXPECT_EQ(b.F32(blk::Section(0) + 16), 0.23f);
  // A flat cell is not stored as a plain pass-through. Its words are b0, b1, -a1, -a2 and b2, 8
  // bytes apart, and with b0 = 1, b1 = a1 and b2 = a2 the numerator cancels the denominator. Both
  // channels must hold identical bits.
  for (int k = 0; k < 3; ++k) {
    const std::size_t o = blk::Cell(k);
    EXPECT_EQ(b.F32(o), 1.0f) << k;
    EXPECT_EQ(b.F32(o + 8), -b.F32(o + 16)) << k;
    EXPECT_EQ(b.F32(o + 32), -b.F32(o + 24)) << k;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.U32(o + 8 * i), b.U32(o + 8 * i + 4));
  }
}

TEST(Cathedra, DefaultBlockAt44k) {
  const Block b = Compute(DefaultContext(), 44100);
  // The product is formed in double from the float constant, as in the block. Multiplying in float
  // could round up to the next whole sample and change the truncated count.
  EXPECT_EQ(b.I32(blk::kPreDelay), std::int32_t(double(0.046f) * 44100.0));
  EXPECT_EQ(b.I32(blk::kPreDelay + 4), std::int32_t(double(0.04f) * 44100.0));
  EXPECT_EQ(b.I32(blk::Line(0)), std::int32_t(double(0.01333f) * 44100.0) + 1);
  EXPECT_EQ(b.I32(blk::Line(9) + 4), std::int32_t(double(0.0751f) * 44100.0) + 1);
  EXPECT_EQ(b.I32(blk::Section(2)), std::int32_t(double(0.007f) * 44100.0));
  EXPECT_EQ(b.F32(blk::kWet), 0.025f);
  // The EQ cells stay flat, their words follow the rate.
  EXPECT_EQ(b.F32(blk::Cell(1)), 1.0f);
  EXPECT_NE(b.U32(blk::Cell(1) + 8), Compute(DefaultContext()).U32(blk::Cell(1) + 8));
}

TEST(Cathedra, BypassBitZeroOnly) {
  const Block active = Compute(DefaultContext());
  // Word 2 has bit 0 clear and must leave the effect active; 3 and 1 have it set.
  for (std::uint32_t word : {2u, 3u, 1u}) {
    Context c = DefaultContext();
    c.SetU32(ctx::kBypass, word);
    const Block b = Compute(c);
    const bool bypassed = word & 1u;
    EXPECT_EQ(b.F32(blk::kWet), bypassed ? 0.0f : 0.025f) << word;
    EXPECT_EQ(b.F32(blk::kDry + 4), bypassed ? 1.0f : 2.5118864e-26f) << word;
    // Bypass works through the wet and dry gains alone in this range: the delays, lines and
    // sections keep their values.
    for (std::size_t off = 8; off < blk::kDry; off += 4) EXPECT_EQ(b.U32(off), active.U32(off)) << off;
  }
}

TEST(Cathedra, PresetIndexClampsToTheEnds) {
  // Presets run from 0 to 29, so 45 is taken as 29 and -3 as 0.
  EXPECT_EQ(Compute(WithPreset(45)), Compute(WithPreset(29)));
  EXPECT_EQ(Compute(WithPreset(-3)), Compute(WithPreset(0)));
  EXPECT_STREQ(MergePreset(WithPreset(45)).name, "Retro Space");
  // Names are compared to the last character, including the trailing space.
  EXPECT_STREQ(MergePreset(WithPreset(0)).name, "Small Plate ");
  EXPECT_STREQ(Preset(3).name, "Ambiant Room");
}

TEST(Cathedra, DecayFactorScalesLines) {
  const Block b = Compute(WithPreset(0, 2.0f));
  EXPECT_EQ(b.I32(blk::Line(0)), 1280);  // trunc(0.02666 x 48000) + 1
  const Block caps = Compute(WithPreset(7, 2.0f));
  // A line scaled past its cap is held at the cap.
  EXPECT_EQ(caps.I32(blk::Line(9)), std::int32_t(double(0.61f) * 48000.0) + 1);
}

TEST(Cathedra, MergeTakesTheContextsGainsDecayAndPreDelay) {
  Context c = WithPreset(4, 1.5f);
  c.SetF32(ctx::kPreDelay, 0.1f);
  c.SetF32(ctx::kWet, 0.5f);
  const RoomPreset m = MergePreset(c);
  const RoomPreset& p = Preset(4);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(m.set[ch][set::kWet], 0.5f);
    EXPECT_EQ(m.set[ch][set::kDecay], 1.5f);
    EXPECT_EQ(m.set[ch][set::kDecay2], 1.5f);
    // The context's pre-delay is an offset around its default of 0.02 s. At the default the
    // preset's own value remains, which is how the default block gets 0.046 s; here 0.1 adds 0.08
    // s.
    EXPECT_EQ(m.set[ch][set::kPreDelay], float(double(0.1f) + double(p.set[ch][0]) - 0.02));
    // Merging leaves the line lengths unscaled. The decay factor is only carried along, and
    // stretches the lines when the block is computed.
    EXPECT_EQ(m.set[ch][set::Length(5)], p.set[ch][set::Length(5)]);
  }
}

TEST(Cathedra, DecayEstimate) {
  const DecayTime d = ComputeDecayTime(DefaultContext());
  EXPECT_NEAR(d.seconds, 0.548, 0.001);
  EXPECT_EQ(d.line, 8);
  // Away from short lines the estimate is proportional to the factor, which lets
  // DecayFactorForTime invert it by a division.
  EXPECT_NEAR(ComputeDecayTime(WithPreset(0, 2.0f)).seconds, 2 * d.seconds, 1e-5);
  // Preset 25's lines are all 5 ms or shorter: the factor moves group 2 in the block but
  // not the estimate.
  const DecayTime short_lines = ComputeDecayTime(WithPreset(25, 2.0f));
  EXPECT_EQ(Seconds(short_lines.seconds), "0.48");
  EXPECT_EQ(short_lines.seconds, ComputeDecayTime(WithPreset(25)).seconds);
  EXPECT_NE(Compute(WithPreset(25, 2.0f)).I32(blk::Line(3)), Compute(WithPreset(25)).I32(blk::Line(3)));
  EXPECT_EQ(Compute(WithPreset(25, 2.0f)).I32(blk::Line(0)), Compute(WithPreset(25)).I32(blk::Line(0)));
  // The inverse: 2 s on line 8 of preset 0 needs 3.65, limited to 2.
  EXPECT_EQ(DecayFactorForTime(DefaultContext(), 8, 2.0f), 2.0f);
  EXPECT_NEAR(DecayFactorForTime(DefaultContext(), 8, 0.8f), 0.8 / 0.5484, 1e-3);
  // 0.1 / 0.5484 is about 0.18, raised to the lowest factor, 0.5.
  EXPECT_EQ(DecayFactorForTime(DefaultContext(), 8, 0.1f), 0.5f);
}

TEST(Cathedra, EveryPresetGivesItsListedDecayTime) {
  // Ordered by preset index and valid for factor 1. The estimate takes no sample rate, so one list
  // serves every rate.
  const char* listed[kPresets] = {"0.55", "0.94", "2.05", "0.70", "1.40", "2.95", "1.68", "5.30",
                                  "7.81", "1.11", "1.42", "1.58", "1.51", "1.93", "2.77", "1.60",
                                  "2.24", "3.96", "1.40", "1.51", "7.81", "1.31", "3.04", "4.85",
                                  "1.02", "0.48", "1.51", "1.13", "1.25", "8.94"};
  for (int p = 0; p < kPresets; ++p)
    EXPECT_EQ(Seconds(ComputeDecayTime(WithPreset(p)).seconds), listed[p]) << "preset " << p;
}

TEST(Cathedra, PresetsStayWithinTheirRanges) {
  // Both the indices from and to and the bounds lo and hi are inclusive, and each range holds for
  // both channels' sets.
  struct Range {
    int from, to;
    float lo, hi;
  } ranges[] = {{0, 0, 0.02f, 0.07f},     {3, 12, 0.00041f, 0.36904f}, {13, 22, -0.9527f, 0.9692f},
                {23, 32, 0.0f, 0.96f},    {36, 39, 0.00288f, 0.06684f}, {40, 43, 0.04f, 0.8f},
                {44, 47, -0.05f, 1.0f},   {50, 50, 0.02f, 0.07f},      {51, 51, 0.0f, 0.0f},
                {52, 52, -5.0f, 0.0f},    {64, 64, 0.0f, 0.35f}};
  const int shared_from[] = {1, 2, 13, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                             48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int p = 0; p < kPresets; ++p) {
    const RoomPreset& r = Preset(p);
    EXPECT_EQ(r.zero, 0u);
    EXPECT_EQ(r.set[0][1], 1.0f);
    // Index 64 may reach 0.35, but only in the first channel's set; the second keeps it at zero.
    EXPECT_EQ(r.set[1][64], 0.0f) << p;
    for (const auto& g : ranges)
      for (int i = g.from; i <= g.to; ++i)
        for (int ch = 0; ch < 2; ++ch) {
          EXPECT_GE(r.set[ch][i], g.lo) << "preset " << p << " index " << i;
          EXPECT_LE(r.set[ch][i], g.hi) << "preset " << p << " index " << i;
        }
    // The two sets differ only at 0, 3..12, 23..32 and 64.
    for (int i : shared_from) EXPECT_EQ(r.set[0][i], r.set[1][i]) << "preset " << p << " index " << i;
    for (int i = 13; i <= 22; ++i) EXPECT_EQ(r.set[0][i], r.set[1][i]);
    for (int i = 65; i < kSetSize; ++i) EXPECT_EQ(r.set[0][i], r.set[1][i]);
  }
}

TEST(Cathedra, EqCells) {
  Context c = DefaultContext();
  for (int k = 0; k < 3; ++k) c.SetF32(ctx::CellGain(k), 9.0f);
  c.SetU32(ctx::CellOn(1), 0);
  const Block b = Compute(c);
  EXPECT_NE(b.F32(blk::Cell(0)), 1.0f);
  EXPECT_EQ(b.F32(blk::Cell(1)), 1.0f);  // off: flat
  EXPECT_NE(b.F32(blk::Cell(2)), 1.0f);
  // A cut is the inverse of a boost: b0/a0 of +9 dB is 1 / (b0/a0) of... checked through
  // the gain at the centre: |H(f0)| = V.
  const double f0 = 50.0, w = 2 * M_PI * f0 / 48000.0;
  // The block stores the feedback coefficients negated, so a1 and a2 get their sign back here. num
  // and den are then the magnitudes of numerator and denominator at 50 Hz, and their ratio must be
  // 10^(9/20), about 2.818.
  const std::size_t o = blk::Cell(0);
  const double b0 = b.F32(o), b1 = b.F32(o + 8), a1 = -b.F32(o + 16), a2 = -b.F32(o + 24), b2 = b.F32(o + 32);
  const double num = std::hypot(b0 + b1 * std::cos(w) + b2 * std::cos(2 * w), b1 * std::sin(w) + b2 * std::sin(2 * w));
  const double den = std::hypot(1 + a1 * std::cos(w) + a2 * std::cos(2 * w), a1 * std::sin(w) + a2 * std::sin(2 * w));
  EXPECT_NEAR(num / den, std::pow(10.0, 9.0 / 20.0), 2e-3);
  // The equaliser bypass flattens cells 0 and 2 although they are on and set to +9 dB.
  c.SetU32(ctx::kEqBypass, 1);
  const Block flat = Compute(c);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(flat.F32(blk::Cell(k)), 1.0f) << k;
  // The global bypass does not flatten them.
  c.SetU32(ctx::kEqBypass, 0);
  c.SetU32(ctx::kBypass, 1);
  EXPECT_NE(Compute(c).F32(blk::Cell(0)), 1.0f);
}

TEST(Cathedra, OutsideValuesComputeOnAClampedCopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The field set to bad must compute exactly as if it held as. Finite values go to the nearest
  // end of the range, such as a wet gain of 1.9952623, which is +6 dB. NaN has no nearest end and
  // is replaced by a fixed value, for the pre-delay its default of 0.02.
  struct Case {
    const char* name;
    std::size_t field;
    float bad, as;
  } cases[] = {
      {"huge pre-delay", ctx::kPreDelay, 1e30f, 1.0f},
      {"NaN pre-delay", ctx::kPreDelay, nan, 0.02f},
      {"negative pre-delay", ctx::kPreDelay, -3.0f, 0.0f},
      {"NaN decay", ctx::kDecay, nan, 1.0f},
      {"decay 0", ctx::kDecay, 0.0f, 0.5f},
      {"huge wet", ctx::kWet, 1e30f, 1.9952623f},
      {"NaN early", ctx::kEarly, nan, 0.0f},
      {"cell at Nyquist", ctx::CellFrequency(2), 24000.0f, 18000.0f},
      {"quality 0", ctx::CellQuality(1), 0.0f, 1.0f},
  };
  for (const auto& k : cases) {
    Context bad = DefaultContext();
    bad.SetF32(k.field, k.bad);
    Context good = DefaultContext();
    good.SetF32(k.field, k.as);
    // The copy shows that limiting happens inside the computation and the caller's context keeps
    // the bad value.
    const Context before = bad;
    const Block b = Compute(bad);
    EXPECT_EQ(bad, before) << k.name;
    EXPECT_EQ(b, Compute(good)) << k.name;
    EXPECT_GE(b.I32(blk::kPreDelay), 0) << k.name;
    // The estimate must limit its input in the same way, or the time shown would disagree with the
    // block.
    EXPECT_EQ(ComputeDecayTime(bad).seconds, ComputeDecayTime(good).seconds) << k.name;
  }
}

}  // namespace
