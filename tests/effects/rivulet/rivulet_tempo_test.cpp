/*
 * Drives TempoTracker with invented counter readings and hand-called ticks, so no real time
 * passes. Tap and HostTempo take no context: they only feed the tracker a tempo, which reaches a
 * context through Tick when kAutoFit is set, or through ScaleFit on request. The last tests call
 * the free functions FixDelay, EnterTempo and RefitDelays, which work on a context alone.
 * DefaultContext, with 120 bpm and delays of 0.5 s x (k + 1), is the base of the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/rivulet/rivulet_tempo.h"

namespace {

using namespace rivulet;

constexpr std::int64_t kFrequency = 10'000'000;  // a 10 MHz counter
// Multiplying before dividing keeps whole milliseconds exact; one is 10,000 counts. The product
// needs 64 bits.
constexpr std::int64_t Ms(std::int64_t ms) { return ms * kFrequency / 1000; }

TEST(RivuletTempo, FiveTapsHalfASecondApartGive120) {
  TempoTracker t(kFrequency);
  std::int64_t now = Ms(123456);
  // Five taps make four intervals. The start is far from 0 because only differences between
  // readings count.
  for (int i = 0; i < 5; ++i, now += Ms(500)) t.Tap(now);
  EXPECT_EQ(t.tap_count(), 5);
  EXPECT_TRUE(t.detected_valid());
  EXPECT_EQ(t.detected_tempo(), 120.0f);
  EXPECT_EQ(t.auto_countdown(), 4);  // 1 + trunc(0.0075 x 500)
}

TEST(RivuletTempo, AveragesTheLastFourIntervals) {
  TempoTracker t(kFrequency);
  std::int64_t now = 0;
  t.Tap(now);
  const std::int64_t gaps[] = {400, 600, 500, 300, 700};
  // The averages are 400, 1000 / 2, 1500 / 3 and 1800 / 4 ms. The fifth interval pushes out the
  // first: (600 + 500 + 300 + 700) / 4 = 525.
  const float expect[] = {60000.0f / 400, 60000.0f / 500, 60000.0f / 500, 60000.0f / 450,
                          60000.0f / 525};
  for (int i = 0; i < 5; ++i) {
    now += Ms(gaps[i]);
    t.Tap(now);
    EXPECT_EQ(t.detected_tempo(), expect[i]) << i;
  }
}

TEST(RivuletTempo, IntervalsAreClampedAndSequencesExpire) {
  TempoTracker t(kFrequency);
  t.Tap(0);
  t.Tap(Ms(50));
  EXPECT_EQ(t.detected_tempo(), 400.0f);  // 150 ms
  TempoTracker slow(kFrequency);
  slow.Tap(0);
  slow.Tap(Ms(3000));
  EXPECT_EQ(slow.detected_tempo(), 30.0f);  // 2000 ms
  // After 20 ticks (4 s) without a tap, the next tap starts a new sequence.
  Context c = DefaultContext();
  // Auto Fit is off in this context, so the ticks only run the countdown down and never apply the
  // 30 bpm.
  for (int i = 0; i < kTapCountdownTicks; ++i) slow.Tick(c);
  slow.Tap(Ms(9000));
  EXPECT_EQ(slow.tap_count(), 1);
  EXPECT_FALSE(slow.detected_valid());
  // A counter that runs backwards clamps as well.
  TempoTracker back(kFrequency);
  back.Tap(Ms(1000));
  back.Tap(0);
  // The interval of -1000 ms is raised to the 150 ms minimum, giving 60000 / 150.
  EXPECT_EQ(back.detected_tempo(), 400.0f);
}

TEST(RivuletTempo, NoCounterNoTaps) {
  TempoTracker t(0);
  t.Tap(0);
  t.Tap(Ms(500));
  EXPECT_EQ(t.tap_count(), 0);
  EXPECT_FALSE(t.detected_valid());
  EXPECT_TRUE(t.HostTempo(100.0f));  // host tempos still work
}

TEST(RivuletTempo, HostTempoAcceptance) {
  TempoTracker t(kFrequency);
  // The lower limit of 10 is inclusive. Any finite tempo above it is accepted, even 1e30 in a
  // later test; the range for applying it is checked separately.
  EXPECT_FALSE(t.HostTempo(9.5f));
  EXPECT_FALSE(t.HostTempo(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(t.HostTempo(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(t.HostTempo(10.0f));
  EXPECT_EQ(t.detected_tempo(), 10.0f);
  EXPECT_TRUE(t.detected_valid());
}

TEST(RivuletTempo, HostTempoAppliedAfterThreeTicksOnlyWithAutoFit) {
  Context manual = DefaultContext();
  TempoTracker shown(kFrequency);
  ASSERT_TRUE(shown.HostTempo(60.0f));
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(shown.Tick(manual));
  EXPECT_EQ(manual, DefaultContext());

  Context c = DefaultContext();
  c.SetU32(ctx::kOptions, kAutoFit);
  c.SetF32(ctx::kTimeRatio, 1.5f);
  TempoTracker t(kFrequency);
  ASSERT_TRUE(t.HostTempo(60.0f));
  EXPECT_FALSE(t.Tick(c));
  EXPECT_FALSE(t.Tick(c));
  // Applying folds the old ratio into the delays and then sets it to 1; leaving it at 1.5 would
  // count it twice. The tempo is used up, so later ticks have nothing to apply.
  EXPECT_TRUE(t.Tick(c));
  EXPECT_EQ(c.F32(ctx::kTempo), 60.0f);
  EXPECT_EQ(c.F32(ctx::kTimeRatio), 1.0f);
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 1.5f);  // 0.5 x 1.5 x 120 / 60
  EXPECT_EQ(c.F32(ctx::TapDelay(7)), 8.0f);  // 4 x 1.5 x 2 = 12, kept at 8
  EXPECT_FALSE(t.detected_valid());
  EXPECT_EQ(t.tap_countdown(), 0);
}

TEST(RivuletTempo, TempoOutside40To400IsShownButNeverApplied) {
  for (float bpm : {10.0f, 39.0f, 401.0f, 1e30f}) {
    Context c = DefaultContext();
    c.SetU32(ctx::kOptions, kAutoFit);
    const Context before = c;
    TempoTracker t(kFrequency);
    ASSERT_TRUE(t.HostTempo(bpm));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(t.Tick(c)) << bpm;
    EXPECT_EQ(c, before) << bpm;
    // One tick after a host tempo is the state in which ScaleFit succeeds at 90 bpm in the next
    // test, so the refusal here comes from the range alone.
    TempoTracker s(kFrequency);
    s.HostTempo(bpm);
    s.Tick(c);
    EXPECT_FALSE(s.ScaleFit(c)) << bpm;
  }
}

TEST(RivuletTempo, ScaleFitTakesTheShownTempoWithoutMovingTaps) {
  Context c = DefaultContext();
  TempoTracker t(kFrequency);
  EXPECT_FALSE(t.ScaleFit(c));  // nothing on show
  t.HostTempo(90.0f);
  t.Tick(c);
  EXPECT_TRUE(t.ScaleFit(c));
  EXPECT_EQ(c.F32(ctx::kTempo), 90.0f);
  // A refit from 120 to 90 bpm would have moved this tap to 0.667 s.
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 0.5f);
  EXPECT_EQ(t.tap_countdown(), 0);
}

TEST(RivuletTempo, FixDelayAndTempoEntry) {
  Context c = DefaultContext();
  c.SetF32(ctx::kTimeRatio, 2.0f);
  EXPECT_TRUE(FixDelay(c));
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 1.0f);
  EXPECT_EQ(c.F32(ctx::TapDelay(3)), 4.0f);
  EXPECT_EQ(c.F32(ctx::kTimeRatio), 1.0f);
  const Context fixed = c;
  // With the ratio already at 1 there is nothing to fold in, so a second call reports no change.
  EXPECT_FALSE(FixDelay(c));
  EXPECT_EQ(c, fixed);

  EXPECT_FALSE(EnterTempo(c, 39.0f));
  EXPECT_TRUE(EnterTempo(c, 240.0f));  // Auto Fit off: the delays stay
  EXPECT_EQ(c.F32(ctx::kTempo), 240.0f);
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 1.0f);
  c.SetU32(ctx::kOptions, kAutoFit);
  EXPECT_TRUE(EnterTempo(c, 120.0f));
  // The refit starts from the tempo stored by the previous entry: 1.0 x 240 / 120.
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 2.0f);
}

TEST(RivuletTempo, RefitFromAnOutsideTempoDoesNotScale) {
  Context c = DefaultContext();
  c.SetF32(ctx::kTempo, 0.0f);
  // Scaling by old / new would multiply each delay by 0 / 120 and move all taps to 0.
  RefitDelays(c, 0.0f, 120.0f);
  EXPECT_EQ(c.F32(ctx::TapDelay(0)), 0.5f);
}

}  // namespace
