// The equaliser display's geometry as pure functions: the axis, and the curve per column
// against a direct evaluation of the three cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "plugins/cathedra/cathedra_display.h"

namespace {

using namespace cathedra;

// |H(e^jw)|^2 of one cell, straight from its transfer function.
double DirectPower(const CellCoefficients& c, double w) {
  // The cell's coefficients carry the usual transfer function signs, with a1 and a2 added in the
  // denominator. The computed block keeps those two negated, so this formula would not fit the
  // block's words as they stand.
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  return std::norm((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

TEST(CathedraEqDisplay, AxisAt48kHz) {
  const EqPlot plot = EqPlotOf(48000);
  EXPECT_EQ(plot.top_frequency, 20000.0);
  EXPECT_EQ(EqColumn(plot, 10.0), kEqLeft);
  EXPECT_EQ(EqColumn(plot, 20000.0), kEqRight);  // 181 steps of (log10 20000 - 1) / 181
  const std::vector<EqTick> ticks = EqTicks(plot);
  ASSERT_FALSE(ticks.empty());
  EXPECT_TRUE(ticks.front().decade);
  EXPECT_EQ(ticks.front().label, "10");
  int decades = 0, last_label = -100;
  // A label between decades must start more than 15 columns right of the previous label, or the
  // texts would run together. Decade labels are exempt but still move last_label; starting at -100
  // lets the first label through.
  for (const EqTick& t : ticks) {
    decades += t.decade;
    EXPECT_GE(t.x, kEqLeft);
    EXPECT_LE(t.x, kEqRight);
    if (!t.decade && !t.label.empty()) {
      EXPECT_GT(t.x, last_label + 15) << t.label;
    }
    if (!t.label.empty()) last_label = t.x;
  }
  EXPECT_EQ(decades, 4);  // 10, 100, 1000, 10000
  // A 192 kHz board is drawn at 128 kHz, still up to 20 kHz.
  EXPECT_EQ(EqPlotOf(192000).rate, 128000.0);
  EXPECT_EQ(EqPlotOf(192000).top_frequency, 20000.0);
}

TEST(CathedraEqDisplay, CurvePerColumnAgainstADirectEvaluation) {
  Context c = DefaultContext();
  c.SetF32(ctx::CellGain(0), 9.0f);
  c.SetF32(ctx::CellGain(1), -6.0f);
  c.SetF32(ctx::CellQuality(1), 8.0f);
  c.SetF32(ctx::CellGain(2), 4.0f);
  c.SetU32(ctx::CellOn(2), 0);  // an off cell is flat
  for (int rate : {44100, 48000, 96000}) {
    SCOPED_TRACE(rate);
    const EqPlot plot = EqPlotOf(rate);
    const EqCells cells = EqCellsOf(ComputingCopy(c), plot);
    for (int i = 0; i < kEqPoints; ++i) {
      const double f = std::pow(10.0, i * plot.step + 1.0), w = f * 6.28318530718 / plot.rate;
      // Only cells 0 and 1 enter the product. Cell 2 is switched off, so its 4 dB must not show,
      // and leaving it out proves that.
      double db = 10.0 * std::log10(DirectPower(cells.cell[0], w) * DirectPower(cells.cell[1], w));
      db = std::clamp(db, -18.0, 18.0);
      // 2.3889 is 43 / 18 rows per dB, so the limits of +18 and -18 dB lie 43 rows above and below
      // the zero line. Rows are whole numbers, hence the tolerance of one.
      const double exact = kEqZeroY - db * 2.388888888888889;
      EXPECT_NEAR(EqCurveRow(cells, plot, i), exact, 1.0) << i;
    }
  }
}

TEST(CathedraEqDisplay, TheEqBypassDoesNotFlattenTheCurve) {
  Context c = DefaultContext();
  c.SetF32(ctx::CellGain(1), 12.0f);
  const EqPlot plot = EqPlotOf(48000);
  // EqColumn gives a screen column, while EqCurveRow takes an index counted from the left edge.
  const int at = EqColumn(plot, 500.0) - kEqLeft;
  const int boosted = EqCurveRow(EqCellsOf(ComputingCopy(c), plot), plot, at);
  // +12 dB is about 28.7 rows, so 25 leaves room for the column not falling exactly on the centre.
  EXPECT_LT(boosted, kEqZeroY - 25);
  c.SetU32(ctx::kEqBypass, 1);
  EXPECT_EQ(EqCurveRow(EqCellsOf(ComputingCopy(c), plot), plot, at), boosted);
}

TEST(CathedraEqDisplay, TwoCellsAtTheTopStayOnTheTopLine) {
  Context c = DefaultContext();
  for (int k : {0, 1}) {
    c.SetF32(ctx::CellFrequency(k), 1000.0f);
    c.SetF32(ctx::CellGain(k), 18.0f);
  }
  // The cut makes the curve dip as well, so the loop below tests rows on both sides of the zero
  // line.
  c.SetF32(ctx::CellGain(2), -18.0f);
  const EqPlot plot = EqPlotOf(48000);
  const EqCells cells = EqCellsOf(ComputingCopy(c), plot);
  const int at = EqColumn(plot, 1000.0) - kEqLeft;
  EXPECT_EQ(EqCurveRow(cells, plot, at), kEqTopY);  // +36 dB there, drawn at +18
  for (int i = 0; i < kEqPoints; ++i) {
    const int y = EqCurveRow(cells, plot, i);
    EXPECT_GE(y, kEqTopY);
    EXPECT_LE(y, kEqBottomY);
  }
}

}  // namespace
