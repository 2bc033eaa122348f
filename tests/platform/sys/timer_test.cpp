/*
 * Checks timers, clocks and seeded random numbers, mostly in virtual time, where Advance or Sleep
 * moves the clock by an exact amount and due callbacks have run by the time it returns, so counts
 * can be compared straight after. A timer uses the clock passed to Start or, without one, the
 * clock that ScopedTime installed. Tests on the real clock poll an atomic counter instead, with a
 * five-second limit. PlanNextTick is called directly with chosen times, so lateness needs no slow
 * machine.
 */
#include "platform/sys/timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/sys/clock.h"
#include "platform/sys/random.h"

namespace {

using namespace std::chrono_literals;
using namespace plat::sys;

TEST(VirtualClock, SleepAndTickCountFollowTheVirtualTime) {
  VirtualClock clock;
  ScopedTime installed(clock);
  const auto t0 = SteadyNow();
  const auto w0 = WallNow();
  const std::uint32_t ticks0 = TickCountMs();
  const std::int64_t counter0 = PerformanceCounter();
  Sleep(1500ms);
  EXPECT_EQ(SteadyNow() - t0, 1500ms);
  EXPECT_EQ(WallNow() - w0, 1500ms);
  // Unsigned subtraction keeps this difference right even if the 32-bit count wraps in between.
  EXPECT_EQ(TickCountMs() - ticks0, 1500u);
  EXPECT_EQ(PerformanceCounter() - counter0, PerformanceFrequency() * 3 / 2);
}

TEST(PeriodicTimer, CountsExactlyOnTheVirtualClock) {
  VirtualClock clock;
  std::atomic<int> count{0};
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(55ms, [&] { ++count; }, clock));
  clock.Advance(54ms);
  EXPECT_EQ(count, 0);
  clock.Advance(1ms);
  EXPECT_EQ(count, 1);
  // Stops at 55,055 ms less 1 ns: deadline 1000 (55,000 ms) has passed and deadline 1001 is 1 ns
  // away, so any drift over a thousand periods would show.
  clock.Advance(55ms * 1000 - 1ns);
  EXPECT_EQ(count, 1000);
  clock.Advance(1ns);
  EXPECT_EQ(count, 1001);
  EXPECT_EQ(timer.ticks(), 1001u);
  EXPECT_EQ(timer.catch_ups(), 0u);
  timer.Stop();
  clock.Advance(1s);
  EXPECT_EQ(count, 1001);
  // Stop must also take the timer's entry off the clock, not just silence the callback.
  EXPECT_EQ(clock.scheduled(), 0u);
}

TEST(PeriodicTimer, TimersFollowTheInstalledClock) {
  VirtualClock clock;
  ScopedTime installed(clock);
  std::atomic<int> periodic{0}, once{0};
  PeriodicTimer timer;
  OneShotTimer shot;
  ASSERT_TRUE(timer.Start(55ms, [&] { ++periodic; }));
  shot.Start(100ms, [&] { ++once; });
  // The deadline at the very end counts: 55, 110, up to 550 ms make ten ticks, and the shot falls
  // at 100 ms.
  Sleep(550ms);
  EXPECT_EQ(periodic, 10);
  EXPECT_EQ(once, 1);
}

TEST(PeriodicTimer, TicksSeeTheirOwnDeadline) {
  VirtualClock clock;
  std::vector<SteadyTime> seen;
  PeriodicTimer timer;
  const SteadyTime start = clock.Now();
  ASSERT_TRUE(timer.Start(10ms, [&] { seen.push_back(clock.Now()); }, clock));
  // One advance crosses three deadlines, and the clock must read 10, 20 and 30 ms inside the
  // callbacks, not the final 35 ms.
  clock.Advance(35ms);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0] - start, 10ms);
  EXPECT_EQ(seen[2] - start, 30ms);
  EXPECT_EQ(clock.Now() - start, 35ms);
}

TEST(PeriodicTimer, RefusesBadArguments) {
  PeriodicTimer timer;
  EXPECT_FALSE(timer.Start(0ms, [] {}));
  EXPECT_FALSE(timer.Start(10ms, nullptr));
  EXPECT_FALSE(timer.running());
}

TEST(PeriodicTimer, RunsOnTheRealClockAndStops) {
  std::atomic<int> count{0};
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(2ms, [&] { ++count; }, RealTime()));
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (count < 3 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
  timer.Stop();
  // Read after Stop, so a callback still arriving in the next 10 ms, five periods long, would
  // change the count.
  const int after = count;
  EXPECT_GE(after, 3);
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(count, after);
  EXPECT_FALSE(timer.running());
}

TEST(PeriodicTimer, LateWakeUpsGiveOneCatchUpThenSkip) {
  const SteadyTime t0{};
  struct Case {
    const char* what;
    Duration now;  // after the tick whose following deadline is t0 + 110 ms
    bool catch_up;
    Duration next;
    std::uint64_t skipped;
  };
  // The 110 ms deadline is the one being planned. At 1000 ms a single catch-up stands for it, the
  // 16 deadlines from 165 to 990 ms are skipped, and the next is 19 * 55 = 1045 ms.
  const Case cases[] = {
      {"on time", 60ms, false, 110ms, 0},
      {"just before the next deadline", 110ms - 1ns, false, 110ms, 0},
      {"at the next deadline", 110ms, true, 165ms, 0},
      {"late by most of two periods", 164ms, true, 165ms, 0},
      {"at the one after", 165ms, true, 220ms, 1},
      {"late by many periods", 1000ms, true, 1045ms, 16},
  };
  for (const auto& c : cases) {
    const auto plan = PlanNextTick(t0 + 110ms, t0 + c.now, 55ms);
    EXPECT_EQ(plan.catch_up, c.catch_up) << c.what;
    EXPECT_EQ(plan.next - t0, c.next) << c.what;
    EXPECT_EQ(plan.skipped, c.skipped) << c.what;
    EXPECT_GT(plan.next, t0 + c.now) << c.what;  // never a deadline already past
    EXPECT_EQ((plan.next - t0) % 55ms, Duration::zero()) << c.what;  // the grid kept
  }
}

TEST(OneShotTimer, FiresOnceOnTheVirtualClock) {
  VirtualClock clock;
  std::atomic<int> count{0};
  OneShotTimer shot;
  shot.Start(2s, [&] { ++count; }, clock);
  EXPECT_TRUE(shot.pending());
  clock.Advance(1999ms);
  EXPECT_EQ(count, 0);
  clock.Advance(10s);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(shot.pending());

  // A shot that has fired can be started again; cancelled before its deadline, it must leave the
  // count at 1.
  shot.Start(1s, [&] { ++count; }, clock);
  shot.Cancel();
  clock.Advance(10s);
  EXPECT_EQ(count, 1);
}

TEST(OneShotTimer, RealShotFiresAndALongOneCancelsAtOnce) {
  std::atomic<int> count{0};
  OneShotTimer shot;
  shot.Start(1ms, [&] { ++count; }, RealTime());
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (count == 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(count, 1);

  const auto t0 = std::chrono::steady_clock::now();
  shot.Start(1h, [&] { ++count; }, RealTime());
  shot.Cancel();
  // Cancel must not wait for the hour to run out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(count, 1);
}

TEST(Random, SeedRepeats) {
  SeedRandom(42);
  const std::uint32_t a = RandomNumber();
  const int b = RandomBelow(10);
  // The same seed repeats the values only if the calls come in the same order as before.
  SeedRandom(42);
  EXPECT_EQ(RandomNumber(), a);
  EXPECT_EQ(RandomBelow(10), b);
  for (int i = 0; i < 100; ++i) {
    const int r = RandomBelow(3);
    EXPECT_TRUE(r >= 0 && r < 3);
  }
  EXPECT_EQ(RandomBelow(0), 0);
}

}  // namespace
