/*
 * Checks the arithmetic that turns a context of equaliser settings into a block of words. The
 * computing tests start from the default context, change fields by offset where needed and read
 * the block back by offset, so an error in either layout shows up as a wrong value. ComputeBlock
 * leaves its context as it was and deals with out-of-range values itself, while ValidateContext
 * rewrites the context in place and need not run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/lattice/lattice_dsp.h"

namespace {

using namespace lattice;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

TEST(Lattice, ConstantsAndLayout) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "44DA19E1 4B4C404A E5F00898 0DFE8C37");
  EXPECT_EQ(ctx::Band(0, 0), 8u);
  EXPECT_EQ(ctx::Band(1, 0), 148u);
  EXPECT_EQ(DefaultContext(), Context{});
}

TEST(Lattice, DefaultBlockAndRateCode) {
  struct {
    int rate;
    std::uint32_t code;
  } rates[] = {{48000, 1}, {44100, 0}, {45000, 0}};
  // 45000 gets the same code 0 as 44100 instead of an error; of these rates, 48000 alone gives 1.
  for (const auto& r : rates) {
    const Block b = Compute(DefaultContext(), r.rate);
    EXPECT_EQ(b.U32(0), r.code) << r.rate;
    EXPECT_EQ(b.U32(4), 0u);
    for (std::size_t off = 8; off < kBlockSize; off += 4) EXPECT_EQ(b.F32(off), 1.0f) << off;
  }
}

TEST(Lattice, BandFactorIsTheSquareRootOfTheLinearGain) {
  Context c = DefaultContext();
  c.SetF32(ctx::Band(0, 3), 6.0f);
  c.SetF32(ctx::Band(1, 3), -6.0f);
  c.SetF32(ctx::Band(0, 30), 2.5f);  // the 20 Hz band
  const Block b = Compute(c);
  EXPECT_EQ(b.F32(blk::Factor(0, 3)), float(std::sqrt(std::pow(10.0, 6.0 * 0.05))));
  EXPECT_NEAR(b.F32(blk::Factor(0, 3)), std::pow(10.0, 0.15), 1e-6);
  EXPECT_NEAR(b.F32(blk::Factor(1, 3)), 0.7079458, 1e-6);
  // The two channels alternate within a band: 8 + 8 x 30 = 248 for channel 1, and the next word
  // for channel 2.
  EXPECT_EQ(blk::Factor(0, 30), 248u);
  EXPECT_EQ(blk::Factor(1, 30), 252u);
  EXPECT_NEAR(b.F32(248), std::pow(10.0, 2.5 / 40.0), 1e-6);
  EXPECT_EQ(b.F32(252), 1.0f);
}

TEST(Lattice, OutputGainSilencesBelowMinus100) {
  struct {
    float db;
    float expect;
  } cases[] = {{0.0f, 1.0f}, {-100.0f, 1e-5f}, {-100.5f, 0.0f}, {-6.0f, 0.50118723f}};
  // -100 dB itself is still converted, to 10^-5; below it the factor is exactly zero.
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetF32(ctx::Output(0), k.db);
    const Block b = Compute(c);
    EXPECT_FLOAT_EQ(b.F32(blk::Output(0)), k.expect) << k.db;
    EXPECT_EQ(b.F32(blk::Output(1)), 1.0f);
  }
}

TEST(Lattice, BypassGivesUnityEverywhere) {
  Context c = DefaultContext();
  for (int b = 0; b < kBands; ++b) c.SetF32(ctx::Band(0, b), -5.0f);
  // Without the bypass -200 dB would give a factor of 0, so a 1 here shows that the bypass wins
  // over the silence rule too.
  c.SetF32(ctx::Output(1), -200.0f);
  c.SetU32(ctx::kBypass, 1);
  const Block b = Compute(c);
  for (std::size_t off = 8; off < kBlockSize; off += 4) EXPECT_EQ(b.F32(off), 1.0f) << off;
}

TEST(Lattice, CheckHookClampsBandGainsToFifteenWhateverTheScale) {
  Context c = DefaultContext();
  c.SetF32(ctx::Band(0, 0), 20.0f);
  c.SetF32(ctx::Band(1, 5), -20.0f);  // scale options 0 would show only +-6
  c.SetF32(ctx::Band(1, 6), -5.0f);
  c.SetF32(ctx::Output(0), 40.0f);   // output gains pass unclamped
  ValidateContext(c);
  EXPECT_EQ(c.F32(ctx::Band(0, 0)), 15.0f);
  EXPECT_EQ(c.F32(ctx::Band(1, 5)), -15.0f);
  EXPECT_EQ(c.F32(ctx::Band(1, 6)), -5.0f);
  EXPECT_EQ(c.F32(ctx::Output(0)), 40.0f);
  EXPECT_EQ(ScaleRange(0).bottom, -6.0f);
  EXPECT_EQ(ScaleRange(1).top, 15.0f);
  EXPECT_EQ(ScaleRange(2).bottom, -24.0f);
  EXPECT_EQ(ScaleRange(2).top, 6.0f);
}

TEST(Lattice, OutsideValuesComputeOnACopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Context c = DefaultContext();
  c.SetF32(ctx::Band(0, 4), nan);
  c.SetF32(ctx::Output(0), nan);
  c.SetF32(ctx::Output(1), std::numeric_limits<float>::infinity());
  const Context before = c;
  Context hooked = c;
  ValidateContext(hooked);
  // NaN never equals itself as a float, so this passes only because contexts are not compared by
  // float value.
  EXPECT_EQ(hooked, before);  // NaN is not the check hook's to rewrite
  const Block b = Compute(c);
  EXPECT_EQ(c, before);
  // NaN falls back to 0 dB, a factor of 1, while infinity is limited to 18 dB, about 7.94.
  EXPECT_EQ(b.F32(blk::Factor(0, 4)), 1.0f);
  EXPECT_EQ(b.F32(blk::Output(0)), 1.0f);
  EXPECT_FLOAT_EQ(b.F32(blk::Output(1)), float(std::pow(10.0, 18.0 * 0.05)));
}

}  // namespace
