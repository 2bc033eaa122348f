// Speed of the diagnostics and the profiler. Goals: a statistics sample under 20 ns with no
// allocation; a task's start and stop without a bar under 1 µs; the 13 graphs of the visible
// diagnostics window refreshed under a quarter of the 8 ms redrawing budget of a pass (2 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "deskora/windows/activity.h"
#include "deskora/windows/debug.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"

namespace {

void BM_StatisticsAddValue(benchmark::State& state) {
  plat::ui::ResetWindowSystem();
  Debug_CreateForm();
  TStatisticGraph& g = Debug_Form()->Graph(DebugGraph::Tdf);
  std::uint32_t v = 1;
  for (auto _ : state) {
    v = v * 1664525u + 1013904223u;
    g.AddValue(static_cast<std::int32_t>(v >> 20));
  }
  benchmark::DoNotOptimize(g.sum());
  Debug_DestroyForm();
}
BENCHMARK(BM_StatisticsAddValue);

// With the activity window created and its capture over: no bar, the labels kept.
void BM_TimingTaskStartStop(benchmark::State& state) {
  plat::ui::ResetWindowSystem();
  Timing_ResetForTest();
  Activity_CreateForm();
  Timing_Trigger();
  Activity_Form()->Image1->SetVisible(true);
  std::int64_t ticks = 0;
  Timing_SetCounterForTest([&ticks] { return ticks += 1'000'000; }, 1'000'000'000);  // a reading each 1 ms
  ticks = 10'000'000'000;  // 10 s after the trigger: past the timeline
  for (auto _ : state) {
    Timing_Task(2, 1);
    Timing_Task(2, 0);
  }
  Timing_SetCounterForTest(nullptr, 0);
  Activity_DestroyForm();
  Timing_ResetForTest();
}
BENCHMARK(BM_TimingTaskStartStop);

void BM_DebugRefreshGraphs(benchmark::State& state) {
  plat::ui::ResetWindowSystem();
  Debug_CreateForm();
  for (int g = 0; g < kDebugGraphCount; ++g)
    for (int i = 0; i < 5000; ++i) Debug_AddSample(static_cast<DebugGraph>(g), (i * 7 + g) % 40);
  Debug_Show();
  plat::ui::ProcessMessages();
  for (auto _ : state) Debug_RefreshGraphs();
  Debug_DestroyForm();
}
BENCHMARK(BM_DebugRefreshGraphs)->Unit(benchmark::kMicrosecond);

}  // namespace
