/*
 * Checks the parameter computation of a two-channel equaliser built from a row of second-order
 * cells. Settings are written into a context, computed into a block, and the five stored words of
 * a cell are read back and evaluated as a transfer function. Cells are judged by properties that
 * define their type, such as the gain at the centre, at DC or at Nyquist, more than by their
 * coefficients. The response terms meant for drawing are compared with the same cells designed in
 * double precision. Inactive, bypassed and unknown cells must all come out flat, not merely quiet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "plugins/spectrel/spectrel_dsp.h"

namespace {

using namespace spectrel;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// The stored words widened to double, which loses nothing. na1 and na2 keep the stored sign, the
// negated feedback coefficients.
struct Words {
  double b0, b1, na1, na2, b2;
};
// Word index 0 to 4 follows the stored order b0, b1, -a1, -a2, b2.
Words CellWords(const Block& b, int k, int ch = 0) {
  return {b.F32(blk::Word(k, 0, ch)), b.F32(blk::Word(k, 1, ch)), b.F32(blk::Word(k, 2, ch)),
          b.F32(blk::Word(k, 3, ch)), b.F32(blk::Word(k, 4, ch))};
}

// |H(e^jw)| of the stored words, evaluated directly.
double Magnitude(const Words& w, double f, double fs) {
  // At f = 0 z1 is 1 and at Nyquist it is -1, so the shelf limits can be tested with the same
  // function. The feedback terms are subtracted because the words are already negated.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
  return std::abs((w.b0 + w.b1 * z1 + w.b2 * z1 * z1) / (1.0 - w.na1 * z1 - w.na2 * z1 * z1));
}

// Changes one cell of channel 0 and leaves the rest at default. The on flag is part of type_word,
// so leaving it out gives a cell that is switched off.
Context WithCell(std::uint32_t type_word, float f, float q, float g, int k = 2) {
  Context c = DefaultContext();
  c.SetU32(ctx::Type(0, k), type_word);
  c.SetF32(ctx::Frequency(0, k), f);
  c.SetF32(ctx::Quality(0, k), q);
  c.SetF32(ctx::Gain(0, k), g);
  return c;
}

// A flat cell still has poles, but its numerator equals its denominator: b0 = 1, b1 = a1, b2 = a2.
// Only b2 gets a tolerance, for single-precision rounding.
void ExpectFlat(const Block& b, int k, int ch, const char* what) {
  const Words w = CellWords(b, k, ch);
  EXPECT_EQ(w.b0, 1.0) << what << " cell " << k;
  EXPECT_EQ(w.b1, -w.na1) << what << " cell " << k;
  EXPECT_NEAR(w.b2, -w.na2, 1e-7) << what << " cell " << k;
}

TEST(Spectrel, ConstantsAndDefault) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "9DC61AA1 49A0FC83 490F94AC F93F5011");
  const Context d = DefaultContext();
  EXPECT_EQ(d.U32(ctx::Type(1, 0)), 0x80000004u);
  EXPECT_EQ(d.F32(ctx::Frequency(1, 3)), 12000.0f);
  EXPECT_EQ(d.F32(ctx::Frequency(0, 4)), 80.0f);
  EXPECT_EQ(d.F32(ctx::Quality(0, 7)), 3.0f);
  // Both channels must hold the same defaults, word for word.
  for (std::size_t off = 0; off < ctx::kChannelSize; off += 4)
    EXPECT_EQ(d.U32(ctx::kChannel[0] + off), d.U32(ctx::kChannel[1] + off));
}

TEST(Spectrel, DefaultIsFlatEverywhere) {
  for (int rate : {44100, 48000}) {
    const Block b = Compute(DefaultContext(), rate);
    for (int ch = 0; ch < 2; ++ch)
      for (int k = 0; k < kCells; ++k) ExpectFlat(b, k, ch, "default");
    EXPECT_EQ(b.F32(blk::Output(0)), 1.0f);
    EXPECT_EQ(b.F32(blk::Output(1)), 1.0f);
  }
}

TEST(Spectrel, BypassFlattensEveryCellAndOutput) {
  // Each of these would be audible without bypass: two filters and a boost on different cells and
  // channels, and an output of -200 dB, which lies below the point where the gain becomes 0.
  Context c = WithCell(type::kOn | type::kLowPass, 1000, 3, 0, 1);
  c.SetU32(ctx::Type(0, 2), type::kOn | type::kNotch);
  c.SetF32(ctx::Gain(1, 5), 12.0f);
  c.SetF32(ctx::Output(0), -200.0f);
  c.SetU32(ctx::kBypass, 1);
  const Block b = Compute(c);
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kCells; ++k) ExpectFlat(b, k, ch, "bypass");
  EXPECT_EQ(b.F32(blk::Output(0)), 1.0f);
}

TEST(Spectrel, OffLowPassIsFlatWithButterworthQuality) {
  // The on flag is missing, and the quality of 10 must be ignored as well as the type.
  const Block b = Compute(WithCell(type::kLowPass, 1000, 10, 0));
  ExpectFlat(b, 2, 0, "off low-pass");
  // Flat peaking designed with Qf = 0.7071: a0 = 1 + K / Qf + K^2.
  const double K = std::tan(1000.0 * 6.28318530718 / 48000.0 / 2.0);
  // K is 0.06554, so a0 = 1 + 0.09269 + 0.00430 = 1.0970 and the stored word is -0.9116 / 1.0970 =
  // -0.8310. The comparison is exact, so the order of operations in the next line matters.
  const double a0 = 1.0 + K / 0.7071067811865476 + K * K;
  EXPECT_EQ(b.F32(blk::Word(2, 3, 0)), float(-((1.0 / a0) * (1.0 - K / 0.7071067811865476 + K * K))));
}

TEST(Spectrel, PeakingBoostAndCutAreInverse) {
  const Block up = Compute(WithCell(type::kOn | type::kPeaking, 1000, 4, 6));
  const Block down = Compute(WithCell(type::kOn | type::kPeaking, 1000, 4, -6));
  // Equal boost and cut cancel at every frequency, not only at the centre, so the product of the
  // two magnitudes stays 1.
  for (double f : {100.0, 700.0, 1000.0, 3000.0}) {
    EXPECT_NEAR(Magnitude(CellWords(up, 2), f, 48000) * Magnitude(CellWords(down, 2), f, 48000), 1.0, 1e-5) << f;
  }
  EXPECT_NEAR(Magnitude(CellWords(up, 2), 1000, 48000), std::pow(10.0, 0.3), 1e-4);
}

TEST(Spectrel, EachTypeAgainstItsDefiningProperty) {
  const double fs = 48000;
  // Each row names a frequency and the magnitude that the type must have there. The low-pass and
  // high-pass rows carry quality 50 and gain 10 on purpose: -3 dB at f0 holds only if both are
  // ignored.
  struct Case {
    const char* name;
    std::uint32_t type;
    float f, q, g;
    double at, expect;
  } cases[] = {
      {"peaking |H(f0)| = V", type::kPeaking, 2000, 6, 9, 2000, std::pow(10.0, 9 / 20.0)},
      {"peaking cut", type::kPeaking, 2000, 6, -9, 2000, std::pow(10.0, -9 / 20.0)},
      {"notch zero at f0", type::kNotch, 3000, 4, 0, 3000, 0.0},
      {"low shelf DC = V", type::kLowShelf, 300, 2, 12, 0.0, std::pow(10.0, 12 / 20.0)},
      {"low shelf Nyquist = 1", type::kLowShelf, 300, 2, 12, 24000.0, 1.0},
      {"high shelf DC = 1", type::kHighShelf, 5000, 2, -8, 0.0, 1.0},
      {"high shelf Nyquist = V", type::kHighShelf, 5000, 2, -8, 24000.0, std::pow(10.0, -8 / 20.0)},
      {"low-pass -3 dB at f0", type::kLowPass, 1000, 50, 10, 1000, std::sqrt(0.5)},
      {"high-pass -3 dB at f0", type::kHighPass, 1000, 50, 10, 1000, std::sqrt(0.5)},
      {"low-pass DC = 1", type::kLowPass, 1000, 50, 10, 0.0, 1.0},
      {"low shelf at 0 dB is flat", type::kLowShelf, 300, 2, 0, 1000, 1.0},
  };
  for (const auto& k : cases) {
    const Block b = Compute(WithCell(type::kOn | k.type, k.f, k.q, k.g));
    // Single-precision words: 1e-4 relative.
    EXPECT_NEAR(Magnitude(CellWords(b, 2), k.at, fs), k.expect, 1e-4 * std::max(1.0, k.expect)) << k.name;
  }
  // The notch's numerator is the unit-circle zero pair at f0.
  const Block n = Compute(WithCell(type::kOn | type::kNotch, 3000, 4, 0));
  // Equal outer coefficients make the product of the two zeros 1, which puts a conjugate pair
  // exactly on the unit circle.
  EXPECT_EQ(CellWords(n, 2).b0, CellWords(n, 2).b2);
}

TEST(Spectrel, OutputGain) {
  // -100 dB is still converted, to 1e-5; anything lower that is tried, here -100.5, gives exactly
  // 0. Channel 0 must not move with channel 1.
  struct {
    float db, expect;
  } cases[] = {{-100.0f, 1e-5f}, {-100.5f, 0.0f}, {6.0f, 1.9952623f}, {0.0f, 1.0f}};
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetF32(ctx::Output(1), k.db);
    const Block b = Compute(c);
    EXPECT_FLOAT_EQ(b.F32(blk::Output(1)), k.expect) << k.db;
    EXPECT_EQ(b.F32(blk::Output(0)), 1.0f);
  }
}

TEST(Spectrel, ResponseTermsMatchTheDesignedCells) {
  Context c = DefaultContext();
  const std::uint32_t types[kCells] = {type::kLowShelf, type::kPeaking, type::kPeaking, type::kHighShelf,
                                       type::kHighPass, type::kNotch,   type::kPeaking, type::kLowPass};
  const float gains[kCells] = {6, -4, 3, -9, 0, 0, 12, 0};
  for (int k = 0; k < kCells; ++k) {
    c.SetU32(ctx::Type(0, k), type::kOn | types[k]);
    c.SetF32(ctx::Gain(0, k), gains[k]);
  }
  c.SetF32(ctx::Frequency(0, 7), 15000.0f);
  c.SetU32(ctx::Type(1, 3), type::kHighShelf);  // off: terms of a flat cell
  const auto terms = ParametricResponseTerms(c, 48000);
  for (double f : {30.0, 80.0, 450.0, 2000.0, 7000.0, 14000.0}) {
    double product = 1.0;
    for (int k = 0; k < kCells; ++k) {
      // |H|^2 of the designed (double-precision) cell.
      const Cell cell{c.U32(ctx::Type(0, k)), c.F32(ctx::Frequency(0, k)), c.F32(ctx::Quality(0, k)),
                      c.F32(ctx::Gain(0, k))};
      // The undivided design is normalised by a0 and its feedback signs are turned to fit Words,
      // so that Magnitude can serve as the reference.
      const Biquad q = DesignCell(cell, 48000, false);
      const Words w{q.b0 / q.a0, q.b1 / q.a0, -q.a1 / q.a0, -q.a2 / q.a0, q.b2 / q.a0};
      const double direct = std::pow(Magnitude(w, f, 48000), 2.0);
      // The terms have a floor of 1e-20, so the reference gets the same one; it keeps the
      // logarithm finite where a cell's response reaches zero.
      const double from_terms = CellMagnitudeSquared(terms[0][k], f, 48000);
      EXPECT_NEAR(from_terms, std::max(direct, 1e-20), 1e-6 * std::max(1.0, direct)) << "cell " << k << " at " << f;
      product *= std::max(direct, 1e-20);
    }
    // The product is of squared magnitudes, hence 10 and not 20 times the logarithm. The sum of
    // the cells is clamped, not each cell.
    EXPECT_NEAR(ChannelLevelDb(terms[0], f, 48000), std::clamp(10 * std::log10(product), -18.0, 18.0), 1e-4) << f;
  }
  // The cell of channel 1 that was switched off above has to reduce to a constant 1, despite its
  // shelf type.
  EXPECT_EQ(terms[1][3].P0, 1.0);
  EXPECT_EQ(terms[1][3].Q1, 0.0);
  // Clamped at +-18 dB.
  Context loud = DefaultContext();
  for (int k = 0; k < kCells; ++k) loud.SetF32(ctx::Gain(0, k), 18.0f), loud.SetF32(ctx::Frequency(0, k), 1000.0f);
  EXPECT_EQ(ChannelLevelDb(ParametricResponseTerms(loud, 48000)[0], 1000, 48000), 18.0);
}

TEST(Spectrel, OutsideValuesComputeOnAClampedCopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each bad context is paired with the one it must compute like. Finite values go to a limit, as
  // 24000 Hz to 20000 and 1e9 dB to 18; NaN gets a fixed replacement, 0 dB or 2000 Hz here.
  // Unknown types are paired with a peaking cell that is off, which is flat in spite of its 12 dB.
  struct Case {
    const char* name;
    Context bad, as;
  } cases[] = {
      {"quality 0", WithCell(type::kOn | type::kPeaking, 1000, 0, 6), WithCell(type::kOn | type::kPeaking, 1000, 1, 6)},
      {"frequency at Nyquist", WithCell(type::kOn | type::kNotch, 24000, 3, 0), WithCell(type::kOn | type::kNotch, 20000, 3, 0)},
      {"NaN gain", WithCell(type::kOn | type::kPeaking, 1000, 3, nan), WithCell(type::kOn | type::kPeaking, 1000, 3, 0)},
      {"NaN frequency", WithCell(type::kOn | type::kLowPass, nan, 3, 0), WithCell(type::kOn | type::kLowPass, 2000, 3, 0)},
      {"huge gain", WithCell(type::kOn | type::kLowShelf, 100, 3, 1e9f), WithCell(type::kOn | type::kLowShelf, 100, 3, 18)},
      {"unknown type is flat", WithCell(type::kOn | 9u, 1000, 3, 12), WithCell(type::kPeaking, 1000, 3, 12)},
      {"type 0 is flat", WithCell(type::kOn, 1000, 3, 12), WithCell(type::kPeaking, 1000, 3, 12)},
  };
  for (const auto& k : cases) {
    // The copy is taken before computing, to show that the clamping leaves the caller's context
    // alone.
    const Context before = k.bad;
    const Block b = Compute(k.bad);
    EXPECT_EQ(k.bad, before) << k.name;
    EXPECT_EQ(b, Compute(k.as)) << k.name;
    for (std::size_t off = 0; off < kBlockSize; off += 4) EXPECT_TRUE(std::isfinite(b.F32(off))) << k.name;
  }
}

}  // namespace
