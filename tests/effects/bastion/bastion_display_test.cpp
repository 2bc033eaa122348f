// The geometry of the compressor's displays, as pure functions of the computing copy.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/bastion/bastion_display.h"

namespace {

using namespace bastion;

// The displays are fed from ComputingCopy(), so a bad value is already replaced before the
// geometry is worked out.
Settings With(float threshold, float ratio, float knee, std::uint32_t mode_bits = 0) {
  Context c = DefaultContext();
  c.SetF32(ctx::kThreshold, threshold);
  c.SetF32(ctx::kRatio, ratio);
  c.SetF32(ctx::kKnee, knee);
  c.SetU32(ctx::kMode, mode_bits);
  return ComputingCopy(c);
}

// The rows fit a scale of three pixels per dB with 0 dB at (148, 18). Threshold -6 lies at 148 -
// 18 = 130 and 18 + 18 = 36; at 4:1 the curve ends at -4.5 dB, and 18 + 13.5 is cut to row 31.
TEST(BastionDisplay, TransferCurvePoints) {
  const struct {
    const char* name;
    Settings s;
    Pixel p, q;
    bool knee;
    Pixel start, end, bend;
  } cases[] = {
      {"-30 dB, 2:1, knee 50", With(-30, 2, 50), {58, 108}, {148, 63}, true, {36, 130}, {103, 87}, {58, 110}},
      {"-6 dB, 4:1, knee 0", With(-6, 4, 0), {130, 36}, {148, 31}, true, {130, 36}, {130, 37}, {130, 36}},
      {"-3 dB, 8:1, knee 100", With(-3, 8, 100), {139, 27}, {148, 25}, true, {13, 153}, {148, 26}, {139, 32}},
      {"ratio 1: straight lines", With(-6, 1, 50), {130, 36}, {148, 18}, false, {}, {}, {}},
      {"limiter: ratio 16", With(-6, 2, 50, mode::kLimiter), {130, 36}, {148, 34}, true, {72, 94}, {139, 36}, {130, 38}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TransferCurve t = TransferCurveOf(c.s);
    EXPECT_EQ(t.p, c.p);
    EXPECT_EQ(t.q, c.q);
    EXPECT_EQ(t.knee, c.knee);
    // At ratio 1 there is no knee and the three knee points have no expected value, so the case
    // ends here.
    if (!c.knee) continue;
    EXPECT_EQ(t.s, c.start);
    EXPECT_EQ(t.n, c.end);
    EXPECT_EQ(t.b, c.bend);
  }
  // A stored ratio out of range or not a number draws as the computing copy has it.
  EXPECT_EQ(TransferCurveOf(With(-6, std::nanf(""), 50)).q, (Pixel{148, 18}));
}

// At ratio 1 the end lies four columns to the right of the threshold and four rows above it; the
// limiter's end stays on row 12.
TEST(BastionDisplay, MiniCurve) {
  EXPECT_EQ(MiniCurveOf(With(-6, 1, 50)).threshold, (Pixel{54, 12}));
  EXPECT_EQ(MiniCurveOf(With(-6, 1, 50)).end, (Pixel{58, 8}));
  EXPECT_EQ(MiniCurveOf(With(-6, 1, 50, mode::kLimiter)).end, (Pixel{58, 12}));
}

TEST(BastionDisplay, SideChainResponse) {
  const ResponsePlot plot = ResponsePlotOf(186, 186, 48000);
  EXPECT_EQ(plot.width, 156);
  EXPECT_EQ(plot.zero_y, 88);
  EXPECT_EQ(plot.scale, 6.5);
  EXPECT_EQ(plot.bottom, 166);
  EXPECT_EQ(plot.top_frequency, 20000.0);
  EXPECT_DOUBLE_EQ(ResponseFrequency(plot, 0), 20.0);
  // Column 156 is one past the last column, 155: the axis runs from 20 Hz at column 0 to 20 kHz at
  // the right edge.
  EXPECT_EQ(ResponseColumn(plot, 20000.0), 156);

  // Both sections off: unity, 0 dB in every column.
  const Settings off = With(-6, 1, 50);
  for (int x = 0; x < plot.width; x += 13) EXPECT_NEAR(SideChainResponseDb(off, 48000, ResponseFrequency(plot, x)), 0.0, 1e-9);
  // One section on: -3.01 dB at its cutoff.
  Context c = DefaultContext();
  c.SetU32(ctx::kMode, mode::kLowPass);
  c.SetF32(ctx::kLowPassFreq, 1000.0f);
  EXPECT_NEAR(SideChainResponseDb(ComputingCopy(c), 48000, 1000.0), -3.0103, 0.005);
  c.SetU32(ctx::kMode, mode::kHighPass);
  c.SetF32(ctx::kHighPassFreq, 2000.0f);
  EXPECT_NEAR(SideChainResponseDb(ComputingCopy(c), 48000, 2000.0), -3.0103, 0.005);
  // Clamped to -12 and +12 dB.
  c.SetF32(ctx::kHighPassFreq, 10000.0f);
  EXPECT_EQ(SideChainResponseDb(ComputingCopy(c), 48000, 20.0), -12.0);
  SideChainSections loud{};
  loud.c[0][0] = 10.0;  // +20 dB
  // The braces zero both sections, and an all-zero section would pass nothing, so the second one
  // gets a gain of 1.
  loud.c[1][0] = 1.0;
  EXPECT_EQ(SideChainResponseDb(loud, 48000, 1000.0), 12.0);
  // 88 + 12 x 6.5 = 166, so the lower clamp lands exactly on the bottom row.
  EXPECT_EQ(ResponseRow(plot, -12.0), plot.bottom);
}

}  // namespace
