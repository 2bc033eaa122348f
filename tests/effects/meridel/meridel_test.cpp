/*
 * Checks the filter coefficients of a two-channel phase shifter by evaluating them as transfer
 * functions. OneCell makes a context with one working cell, Compute turns it into a block, and
 * Response and Lead recover the phase between the channels from that block at a chosen frequency.
 * The same phase is compared with AllPassPhaseResponse, which takes the context and no rate and
 * has to agree with the 48 kHz block. The other tests cover cells that reduce to a plain wire, the
 * output gain, and settings outside their ranges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "plugins/meridel/meridel_dsp.h"

namespace {

using namespace meridel;

Block Compute(const Context& c, int rate = 48000) {
  Block b;
  ComputeBlock(c, rate, b);
  return b;
}

// Evaluates one cell's second-order section at z^-1 = e^(-j 2 pi f / fs). Words 2 and 3 hold the
// feedback coefficients already negated, hence the minus signs in the denominator, and b2 comes
// last, in word 4.
std::complex<double> Response(const Block& b, int cell, int ch, double f, double fs) {
  const double b0 = b.F32(blk::Word(cell, 0, ch)), b1 = b.F32(blk::Word(cell, 1, ch));
  const double na1 = b.F32(blk::Word(cell, 2, ch)), na2 = b.F32(blk::Word(cell, 3, ch));
  const double b2 = b.F32(blk::Word(cell, 4, ch));
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
  return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 - na1 * z1 - na2 * z1 * z1);
}

// How far channel 1 leads channel 2 at f, in degrees.
double Lead(const Block& b, int cell, double f, double fs) {
  // Dividing the responses subtracts their phases. The result is wrapped to -180..180, so a lead
  // near either end can come out with the opposite sign.
  return std::arg(Response(b, cell, 0, f, fs) / Response(b, cell, 1, f, fs)) * 180.0 / M_PI;
}

// The other cells keep their default phase of 0 and pass the signal through, so what a test
// measures comes from this cell alone.
Context OneCell(float f, float bw, float phase, int cell = 1) {
  Context c = DefaultContext();
  c.SetF32(ctx::Frequency(cell), f);
  c.SetF32(ctx::Bandwidth(cell), bw);
  c.SetF32(ctx::Phase(cell), phase);
  return c;
}

void ExpectPassThrough(const Block& b, int cell, const char* what) {
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(b.F32(blk::Word(cell, 0, ch)), 1.0f) << what;
    // Compared as bits, so that a negative zero would fail as well.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(b.U32(blk::Word(cell, i, ch)), 0u) << what << " word " << i;
  }
}

TEST(Meridel, ConstantsAndDefault) {
  EXPECT_EQ(fx::TypeIdWordsText(kInfo.type_id), "4DCA2A6D 43E7D200 254409AA FB192DFC");
  EXPECT_EQ(kInfo.channel_formats[0], 2u);
  const Block b = Compute(DefaultContext());
  for (int cell = 0; cell < kCells; ++cell) ExpectPassThrough(b, cell, "default");
  EXPECT_EQ(b.F32(blk::kOutput), 1.0f);
  EXPECT_EQ(b.F32(blk::kOutput + 4), 1.0f);
}

TEST(Meridel, PassThroughCases) {
  // A phase as small as 0.05 degrees counts as none: the cell becomes an exact wire, not a filter
  // very close to one.
  Context small = OneCell(1000, 12, 0.05f);
  ExpectPassThrough(Compute(small), 1, "phase 0.05");
  Context off = OneCell(1000, 12, 90);
  off.SetU32(ctx::On(1), 0);
  ExpectPassThrough(Compute(off), 1, "cell off");
  Context bypass = OneCell(1000, 12, 90);
  bypass.SetU32(ctx::kBypass, 1);
  // The bypass has to override the output gain too; otherwise the factor would be about 0.25.
  bypass.SetF32(ctx::kOutputGain, -12.0f);
  const Block b = Compute(bypass);
  ExpectPassThrough(b, 1, "bypass");
  EXPECT_EQ(b.F32(blk::kOutput), 1.0f);
}

TEST(Meridel, PhaseDifferenceAtTheCentre) {
  // The sections' centres come from an approximate spread, exact to 0.05 degrees up to
  // 135 degrees and to 0.1 at the ends of the range.
  struct Case {
    float phase;
    double tolerance;
  } cases[] = {{90, 0.05}, {-45, 0.05}, {10, 0.05}, {135, 0.05}, {180, 0.1}, {-180, 0.1}};
  for (const auto& k : cases) {
    const Block b = Compute(OneCell(1000, 12, k.phase));
    double lead = Lead(b, 1, 1000, 48000);
    // -180 and 180 are the same angle, so a measured 179.95 is unwrapped to -180.05 before the
    // comparison.
    if (k.phase == -180 && lead > 0) lead -= 360;
    EXPECT_NEAR(lead, k.phase, k.tolerance) << k.phase;
    EXPECT_NEAR(AllPassPhaseResponse(OneCell(1000, 12, k.phase), 1000), k.phase, k.tolerance) << k.phase;
    // Far from the centre the difference fades.
    EXPECT_LT(std::fabs(Lead(b, 1, 30, 48000)), std::fabs(k.phase) * 0.5) << k.phase;
  }
}

TEST(Meridel, SectionsAreAllPass) {
  for (int rate : {44100, 48000}) {
    const Block b = Compute(OneCell(300, 5, 120), rate);
    for (int ch = 0; ch < 2; ++ch) {
      for (double f : {20.0, 150.0, 300.0, 2000.0, 15000.0})
        EXPECT_NEAR(std::abs(Response(b, 1, ch, f, rate)), 1.0, 1e-5) << f;
      // The numerator is the denominator's coefficients in reverse order: b0 = a2, b1 = a1, b2 =
      // 1. That symmetry is what keeps the magnitude at 1 at every frequency, so the coefficients
      // must change together.
      EXPECT_EQ(b.F32(blk::Word(1, 0, ch)), -b.F32(blk::Word(1, 3, ch)));
      EXPECT_EQ(b.F32(blk::Word(1, 1, ch)), -b.F32(blk::Word(1, 2, ch)));
      EXPECT_NEAR(b.F32(blk::Word(1, 4, ch)), 1.0f, 1e-6);
    }
  }
}

TEST(Meridel, ViewsCurveStaysAt48k) {
  const Context c = OneCell(1000, 12, 90);
  // The coefficients depend on the rate, so the same settings give different blocks at 44100 and
  // 48000.
  EXPECT_NE(Compute(c, 44100), Compute(c, 48000));
  // The display twin matches the 48 kHz block at several frequencies.
  const Block b = Compute(c, 48000);
  for (double f : {100.0, 500.0, 1000.0, 4000.0}) {
    double lead = Lead(b, 1, f, 48000);
    EXPECT_NEAR(AllPassPhaseResponse(c, f), lead, 0.05) << f;
  }
  Context none = DefaultContext();
  EXPECT_EQ(AllPassPhaseResponse(none, 1000), 0.0);
}

TEST(Meridel, OutputGain) {
  struct {
    float db, expect;
  } cases[] = {{-100.0f, 1e-5f}, {-100.5f, 0.0f}, {6.0f, 1.9952623f}};
  for (const auto& k : cases) {
    Context c = DefaultContext();
    c.SetF32(ctx::kOutputGain, k.db);
    const Block b = Compute(c);
    EXPECT_FLOAT_EQ(b.F32(blk::kOutput), k.expect);
    EXPECT_EQ(b.F32(blk::kOutput + 4), b.F32(blk::kOutput));
  }
}

TEST(Meridel, OutsideValuesComputeOnAClampedCopy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Context bad, as;
  } cases[] = {
      {"bandwidth 0", OneCell(1000, 0, 90), OneCell(1000, 1, 90)},
      {"frequency at Nyquist", OneCell(24000, 12, 90), OneCell(5000, 12, 90)},
      {"frequency 0", OneCell(0, 12, 90), OneCell(20, 12, 90)},
      {"NaN phase", OneCell(1000, 12, nan), OneCell(1000, 12, 0)},
      {"phase 400", OneCell(1000, 12, 400), OneCell(1000, 12, 180)},
      {"NaN bandwidth", OneCell(1000, nan, 90), OneCell(1000, 12, 90)},
  };
  // Each bad setting must give the same block as its in-range partner. Numbers move to the nearest
  // limit, such as 24000 Hz to 5000 or 400 degrees to 180, while NaN becomes the field's default:
  // 0 degrees, 12 half tones.
  for (const auto& k : cases) {
    const Context before = k.bad;
    const Block b = Compute(k.bad);
    // The correction must not leak into the caller's context.
    EXPECT_EQ(k.bad, before) << k.name;
    EXPECT_EQ(b, Compute(k.as)) << k.name;
    for (std::size_t off = 0; off < kBlockSize; off += 4) EXPECT_TRUE(std::isfinite(b.F32(off))) << k.name;
    EXPECT_TRUE(std::isfinite(AllPassPhaseResponse(k.bad, 1000))) << k.name;
  }
}

}  // namespace
