// The tick timers, counted in ticks by hand and on a virtual clock; one short run of the
// real timer thread.
#include "deskora/engine/tick_timers.h"

#include <gtest/gtest.h>

#include <chrono>

#include "deskora/model/console_state.h"
#include "platform/sys/clock.h"

namespace {

using std::chrono::milliseconds;

class TickTimers : public ::testing::Test {
 protected:
  // The timer is stopped first, so no tick can fall between the resets that follow.
  void SetUp() override {
    Timer_Stop();
    State_Block() = ConsoleState{};
    for (int i = 0; i < kTimerEntries; ++i) Timer_Set(i, 0);
    Timer_SetCounter(0);
  }
  void TearDown() override { Timer_Stop(); }
};

TEST_F(TickTimers, MillisecondsBecomeWholeTicks) {
  // A tick is 55 ms and the division drops the rest: 50 gives 0 ticks and 110 gives 2. Set returns
  // ticks, while Get returns milliseconds.
  EXPECT_EQ(Timer_Set(3, 50), 0);  // below one tick: expired at once
  EXPECT_EQ(Timer_Get(3), 0);
  EXPECT_EQ(Timer_Set(3, 110), 2);
  EXPECT_EQ(Timer_Get(3), 110);
  Timer_Tick();
  EXPECT_EQ(Timer_Get(3), 55);
  Timer_Tick();
  EXPECT_EQ(Timer_Get(3), 0);
  Timer_Tick();
  EXPECT_EQ(Timer_Get(3), 0);  // expired stays expired
}

TEST_F(TickTimers, AStoppedTimerReadsMinusOneUntilSetAgain) {
  EXPECT_EQ(Timer_Set(4, -1), -1);
  // Ticks must not count a stopped timer down any further, nor turn it into an expired one at 0.
  for (int i = 0; i < 3; ++i) {
    Timer_Tick();
    EXPECT_EQ(Timer_Get(4), -1);
  }
  Timer_Set(4, 165);
  EXPECT_EQ(Timer_Get(4), 165);
}

TEST_F(TickTimers, IndexesOutsideTheTableAreIgnored) {
  // One below the table, the first index past it, and one far beyond.
  for (int i : {-1, kTimerEntries, 1000}) {
    EXPECT_EQ(Timer_Set(i, 550), -1) << i;
    EXPECT_EQ(Timer_Get(i), -1) << i;
  }
}

TEST_F(TickTimers, FaderHoldCountersShareTheTableAt21PlusN) {
  // The last fader lands on 21 + 79 = 100.
  EXPECT_EQ(FaderHoldTimer(0), 21);
  EXPECT_EQ(FaderHoldTimer(79), 100);
  Timer_Set(FaderHoldTimer(79), 9 * kTickMs);
  Timer_Tick();
  EXPECT_EQ(Timer_Get(FaderHoldTimer(79)), 8 * kTickMs);
}

TEST_F(TickTimers, ResetStopsTheKeyTimersClearsFadersAndArmsTheMeterHold) {
  // Timer 2 is not one of those the reset stops, so it shows that the others are picked out by
  // index.
  for (int i : {1, 8, 11, 14, 18, 2}) Timer_Set(i, 1000);
  Timer_Set(FaderHoldTimer(5), 550);
  // key 79 entry 0 selects 1000 ms: hold 1500 ms.
  State_SetAt(StateKey::MeterTimes, 0, 0, 0, 12);
  Timer_Reset();
  for (int i : {1, 8, 11, 14, 18}) EXPECT_EQ(Timer_Get(i), -1) << i;
  // 1000 ms is 18 whole ticks, so the timer reads 990.
  EXPECT_EQ(Timer_Get(2), 1000 / kTickMs * kTickMs);
  EXPECT_EQ(Timer_Get(FaderHoldTimer(5)), 0);
  // 1500 ms is 27 whole ticks, so the hold reads 1485.
  EXPECT_EQ(Timer_Get(kTimerMeterHold), 1500 / kTickMs * kTickMs);
}

TEST_F(TickTimers, MeterHoldEntryIsClampedToTheTable) {
  EXPECT_EQ(Timer_MeterHoldMs(0), 55);
  EXPECT_EQ(Timer_MeterHoldMs(19), 10000);
  // Entries past the last one, 19, take its time, and negative ones take that of entry 0.
  EXPECT_EQ(Timer_MeterHoldMs(200), 10000);
  EXPECT_EQ(Timer_MeterHoldMs(-3), 55);
}

TEST_F(TickTimers, CounterAdvancesByTicks) {
  Timer_SetCounter(110);
  EXPECT_EQ(Timer_GetCounter(), 110);
  Timer_Tick();
  EXPECT_EQ(Timer_GetCounter(), 165);
  // 54 ms is less than a tick, so the counter is set to 0.
  Timer_SetCounter(54);
  EXPECT_EQ(Timer_GetCounter(), 0);
}

TEST_F(TickTimers, StartedOnAVirtualClockTicksEvery55Ms) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  Timer_Start();
  ASSERT_TRUE(Timer_IsStarted());
  // If this started a second timer, the counter would read 110 and not 55 after the first period.
  Timer_Start();  // once only
  Timer_Set(6, 1000);
  clock.Advance(milliseconds(54));
  EXPECT_EQ(Timer_GetCounter(), 0);
  clock.Advance(milliseconds(1));
  EXPECT_EQ(Timer_GetCounter(), 55);
  // With the tick already counted this makes 18, the whole ticks in the 1000 ms of timer 6.
  clock.Advance(milliseconds(55 * 17));
  EXPECT_EQ(Timer_Get(6), 0);  // 18 ticks of 55 ms
  Timer_Stop();
  // Ten more periods pass after the stop and must leave the counter where it was.
  clock.Advance(milliseconds(550));
  EXPECT_EQ(Timer_GetCounter(), 18 * 55);
}

TEST_F(TickTimers, TheRealTimerAdvancesTheCounter) {
  Timer_Start();
  // The limit is wide for a loaded machine; the loop ends as soon as the counter moves.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Timer_GetCounter() == 0 && std::chrono::steady_clock::now() < deadline)
    plat::sys::RealTime().SleepFor(milliseconds(5));
  EXPECT_GT(Timer_GetCounter(), 0);
}

}  // namespace
