// The graphs' geometry as pure functions of the context.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "plugins/rivulet/rivulet_graph_math.h"

namespace {

using namespace rivulet;
using namespace rivulet::graph;

// The default context has tap 0 On, so each flag is cleared before the listed ones are set.
// Indexes count from 0, and delays, gains and pans keep their defaults (0.5 s and gain 100 for tap
// 0).
Context Taps(std::initializer_list<int> on) {
  Context c = DefaultContext();
  for (int k = 0; k < kTaps; ++k) c.SetU32(ctx::TapFlags(k), 0);
  for (int k : on) c.SetU32(ctx::TapFlags(k), kTapOn);
  return c;
}

TEST(RivuletGraph, SpanCoversTheLatestOnTapWithTenPercentToSpare) {
  // With no tap On the span is 1.1 x 4 s. The same 4.4 s is also a floor: tap 0 alone at 0.5 s
  // still gives it in the mouse test below.
  EXPECT_DOUBLE_EQ(Span(Taps({})), 4.4);
  Context c = Taps({2});
  c.SetF32(ctx::TapDelay(2), 6.0f);
  EXPECT_NEAR(Span(c), 6.6, 1e-9);
  c.SetF32(ctx::kTimeRatio, 2.0f);
  c.SetF32(ctx::kPreDelay, 0.5f);
  // The ratio scales the delay before the pre-delay is added: 6 x 2 + 0.5 = 12.5 s. Scaling the
  // sum would give 13 s.
  EXPECT_NEAR(Span(c), 1.1 * 12.5, 1e-9);
  // A tap that is not On does not stretch the span, even when soloed.
  c.SetU32(ctx::TapFlags(2), kTapSolo);
  EXPECT_DOUBLE_EQ(Span(c), 4.4);
}

TEST(RivuletGraph, TapsAsDrawn) {
  Context c = Taps({0, 3});
  c.SetF32(ctx::TapDelay(3), 9.0f);  // beyond 8 s: drawn in pen and colour 1
  c.SetF32(ctx::TapGain(0), 50.0f);
  c.SetF32(ctx::TapPan(0), 50.0f);
  const Geometry g = GeometryOf(c, 650, 100);
  // A margin of 10 pixels on both sides leaves 630 of the 650 for time.
  EXPECT_EQ(g.w, 630);
  EXPECT_EQ(g.centre(), 50);
  const TapMark gain = MarkOf(c, g, 0, Kind::Gain);
  EXPECT_TRUE(gain.drawn);
  EXPECT_FALSE(gain.over);
  // X leaves out the left margin, which the handle adds. The span is 9 x 1.1 = 9.9 s, so X is
  // trunc(31.8) = 31 and the handle sits at 41.
  EXPECT_EQ(gain.X, int(0.5 * 630 / 9.9));
  EXPECT_EQ(gain.handle, (Point{gain.X + 10, 30}));  // +50 % is 20 pixels up
  // The pan graph draws right (positive) below the centre.
  EXPECT_EQ(MarkOf(c, g, 0, Kind::Pan).handle.y, 70);
  EXPECT_TRUE(MarkOf(c, g, 3, Kind::Gain).over);
  const TapMark off = MarkOf(c, g, 5, Kind::Gain);
  EXPECT_FALSE(off.drawn);
  EXPECT_EQ(off.handle, (Point{0, 0}));
}

TEST(RivuletGraph, MouseValuesAreLimited) {
  Context c = Taps({0});
  c.SetF32(ctx::kPreDelay, 0.5f);
  const Geometry g = GeometryOf(c, 650, 100);
  EXPECT_EQ(DelayAt(c, g, 10), 0.0f) << "left of the pre-delay: 0, never negative";
  // 315 is half of the 630 pixels, so the pointer is at 2.2 s; taking off the pre-delay leaves 1.7
  // s.
  EXPECT_NEAR(DelayAt(c, g, 10 + 315), 4.4 / 2 - 0.5, 1e-6);
  c.SetF32(ctx::kTimeRatio, 0.5f);
  // The geometry is rebuilt because the span depends on the ratio, though here it stays at the 4.4
  // s floor.
  EXPECT_NEAR(DelayAt(c, GeometryOf(c, 650, 100), 640), 7.8f, 1e-5) << "(4.4 - 0.5) / 0.5";
  EXPECT_EQ(DelayAt(c, GeometryOf(c, 650, 100), 2000), 8.0f);
  // A gain of 100 is 40 pixels from the centre at 50. Row 0 would read 125 and is held at 100; pan
  // uses the same scale with the sign turned round.
  EXPECT_EQ(GainAt(g, 10), 100.0f);
  EXPECT_EQ(GainAt(g, 0), 100.0f);
  EXPECT_EQ(GainAt(g, 70), -50.0f);
  EXPECT_EQ(PanAt(g, 70), 50.0f);
  EXPECT_EQ(PanAt(g, 99), 100.0f);
}

TEST(RivuletGraph, HitWindows) {
  // The two windows differ sideways: a press 5 pixels left of the handle hits while a double click
  // there misses, and 7 pixels to the right only the double click hits.
  const Point h{100, 40};
  struct Case {
    int x, y;
    bool down, dbl;
  } cases[] = {{100, 40, true, true}, {94, 40, false, false}, {95, 40, true, false}, {105, 40, true, true},
               {107, 40, false, true}, {108, 40, false, false}, {100, 34, false, false}, {100, 45, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(HitsDown(h, c.x, c.y), c.down) << c.x << ", " << c.y;
    EXPECT_EQ(HitsDouble(h, c.x, c.y), c.dbl) << c.x << ", " << c.y;
  }
}

TEST(RivuletGraph, BeatGridAt120Bpm) {
  const Geometry g = GeometryOf(Taps({}), 650, 100);
  std::vector<int> bars;
  int ticks = 0;
  // Steps are sixteenths of 0.125 s, and 4.4 / 0.125 = 35.2 gives k = 1 to 35. There is no tick at
  // time 0, otherwise a bar would appear at x = 10.
  ForEachTick(g.span, 120.0, g.scale, 10, false, [&](int x, int k) {
    ++ticks;
    if (k % 16 == 0) bars.push_back(x);
  });
  EXPECT_EQ(ticks, 35);
  EXPECT_EQ(bars, (std::vector<int>{10 + int(2.0 * g.scale), 10 + int(4.0 * g.scale)}));
  int triplets = 0;
  ForEachTick(g.span, 120.0, g.scale, 10, true, [&](int, int) { ++triplets; });
  EXPECT_EQ(triplets, 26);  // 1/6 s steps below 4.4 s
}

TEST(RivuletGraph, GridBounds) {
  struct Case {
    double span, bpm;
    bool drawn;
  } cases[] = {{4.4, 120, true}, {0.009, 120, false}, {4.4, 0.5, false}, {4.4, 1, true},
               {4.4, 1000, true}, {4.4, 1001, false}, {160, 1000, true}};
  for (const Case& c : cases) EXPECT_EQ(GridDrawn(c.span, c.bpm), c.drawn) << c.span << " s at " << c.bpm;
}

// The copy limits delays to 72 s and not to 8 s, since a long delay can still sound in time at a
// small ratio. A NaN tempo becomes the default 120.
TEST(RivuletGraph, ComputingCopyKeepsNoteDialogDelays) {
  Context c = DefaultContext();
  c.SetF32(ctx::TapDelay(7), 72.0f);
  c.SetF32(ctx::TapDelay(6), 1e9f);
  c.SetF32(ctx::kTimeRatio, 0.0f);
  c.SetF32(ctx::kTempo, std::numeric_limits<float>::quiet_NaN());
  const Context copy = ComputingCopy(c);
  EXPECT_EQ(copy.F32(ctx::TapDelay(7)), 72.0f);
  EXPECT_EQ(copy.F32(ctx::TapDelay(6)), 72.0f);
  EXPECT_EQ(copy.F32(ctx::kTimeRatio), 0.5f);
  EXPECT_EQ(copy.F32(ctx::kTempo), 120.0f);
  // 9 s at a ratio of 0.5 sounds at 4.5 s: code -2 x 216000.
  c = DefaultContext();
  c.SetF32(ctx::TapDelay(0), 9.0f);
  c.SetF32(ctx::kTimeRatio, 0.5f);
  Block b;
  ComputeBlock(c, 48000, b);
  // Cutting the delay to 8 s before applying the ratio would give 4 s and a code of -384000.
  EXPECT_EQ(b.I32(blk::TapCode(0)), -2 * 216000);
}

}  // namespace

namespace {

// The grid's drawing on a small raster of pen numbers: a tick in pen 13 on its column,
// a beat adds pen 12 beside it, a bar then three columns in pen 13 further down.
using Raster = std::vector<std::vector<int>>;
// Later marks overwrite earlier ones, so the raster depends on the order of ticks as well as on
// their places. Columns outside the raster are dropped.
void Draw(Raster& r, int x, int mark) {
  auto column = [&](int cx, int from, int to, int pen) {
    if (cx < 0 || cx >= int(r[0].size())) return;
    for (int y = from; y < to; ++y) r[std::size_t(y)][std::size_t(cx)] = pen;
  };
  column(x, 0, 10, 13);
  if (mark >= 1) {
    column(x - 1, 0, 10, 12);
    column(x + 1, 0, 10, 12);
  }
  if (mark == 2)
    for (int dx = -1; dx <= 1; ++dx) column(x + dx, 0, 40, 13);
}

// Each tick goes to both rasters unless Skip refuses it for the second. At 1000 bpm over 158.4 s a
// tick is 0.015 s, about 0.06 pixel, so some 17 ticks share a column and most can be left out.
TEST(RivuletGraph, SkippedTicksLeaveTheSamePixels) {
  for (double bpm : {1000.0, 400.0, 97.0}) {
    for (double span : {158.4, 40.0, 4.4}) {
      const double scale = 630 / span;
      Raster all(40, std::vector<int>(660, 0)), skipping = all;
      // Skip is asked once per tick, in drawing order, and each tempo and span starts with a fresh
      // TickColumn.
      rivulet::graph::TickColumn column;
      int drawn = 0, total = 0;
      rivulet::graph::ForEachTick(span, bpm, scale, 10, false, [&](int x, int k) {
        const int mark = k % 16 == 0 ? 2 : k % 4 == 0 ? 1 : 0;
        Draw(all, x, mark);
        ++total;
        if (column.Skip(x, mark)) return;
        Draw(skipping, x, mark);
        ++drawn;
      });
      EXPECT_EQ(all, skipping) << bpm << " bpm over " << span << " s";
      // Only the densest grid must save work. At 97 bpm over 4.4 s ticks are about 22 pixels
      // apart, so no two share a column.
      if (bpm == 1000.0 && span == 158.4) {
        EXPECT_LT(drawn, total / 3);
      }
    }
  }
}

}  // namespace
