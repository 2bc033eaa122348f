// The 55 ms periodic timer on the real clock over 10 s: how far the ticks drift from their
// grid in total, how late a tick comes, and how many ticks ever come at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sys/timer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPeriod = 55ms;
constexpr auto kRun = 10s;
constexpr std::size_t kTicks = kRun / kPeriod;  // 181

void BM_PeriodicTimer55ms(benchmark::State& state) {
  for (auto _ : state) {
    std::array<Clock::time_point, kTicks + 8> seen{};
    std::atomic<std::size_t> count{0};
    plat::sys::PeriodicTimer timer;
    const auto start = Clock::now();
    if (!timer.Start(kPeriod, [&] {
          const std::size_t i = count.load(std::memory_order_relaxed);
          if (i < seen.size()) seen[i] = Clock::now();
          count.store(i + 1, std::memory_order_release);
        }, plat::sys::RealTime())) {
      state.SkipWithError("the timer did not start");
      return;
    }
    while (count.load(std::memory_order_acquire) < kTicks) std::this_thread::sleep_for(5ms);
    timer.Stop();
    const std::size_t n = std::min(count.load(), seen.size());

    // Drift: where the last tick came against where its deadline lay, both from the first.
    const Clock::duration drift = seen[n - 1] - (seen[0] + static_cast<int>(n - 1) * kPeriod);
    // Lateness of each tick against the grid of the start.
    Clock::duration worst_late{};
    for (std::size_t i = 0; i < n; ++i)
      worst_late = std::max<Clock::duration>(worst_late, seen[i] - (start + static_cast<int>(i + 1) * kPeriod));
    // Ticks less than half a period apart came at once.
    std::size_t burst = 1, worst_burst = 1;
    for (std::size_t i = 1; i < n; ++i) {
      burst = (seen[i] - seen[i - 1] < kPeriod / 2) ? burst + 1 : 1;
      worst_burst = std::max(worst_burst, burst);
    }
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["ticks"] = static_cast<double>(n);
    state.counters["drift_ms"] = ms(drift);
    state.counters["worst_late_ms"] = ms(worst_late);
    state.counters["catch_up_ticks"] = static_cast<double>(timer.catch_ups());
    state.counters["skipped"] = static_cast<double>(timer.skipped());
    state.counters["most_at_once"] = static_cast<double>(worst_burst);
  }
}
BENCHMARK(BM_PeriodicTimer55ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
