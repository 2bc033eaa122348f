// Speed of the two main screens on an 84-strip console: a pass with nothing changed and
// meters at rest (goal: under 1 ms) and the entering pass that draws everything (under
// 8 ms, the full-redraw budget).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/screens/bench_console.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "platform/sys/module.h"

namespace {


void Prepare(int screen) {
  bench_console::Build();
  bench_console::SetMix(9, 80);
  Sel_SetStrip(5, 1);
  Draw_SelectTarget(0);
  InputEvent_Clear();
  Screen_SetStateForTests({screen, screen, screen});
}

void BM_MixScreenIdlePass(benchmark::State& state) {
  Prepare(kScreenMix);
  MixScreen_Enter();
  MixScreen_Run();
  MixScreen_Run();
  for (auto _ : state) MixScreen_Run();
}
BENCHMARK(BM_MixScreenIdlePass)->Unit(benchmark::kMicrosecond);

void BM_MixScreenEnterPass(benchmark::State& state) {
  Prepare(kScreenMix);
  for (auto _ : state) {
    MixScreen_Enter();
    MixScreen_Run();
  }
}
BENCHMARK(BM_MixScreenEnterPass)->Unit(benchmark::kMillisecond);

void BM_KaviScreenIdlePass(benchmark::State& state) {
  Prepare(kScreenKavi);
  KaviScreen_Enter();
  KaviScreen_Run();
  KaviScreen_Run();
  for (auto _ : state) KaviScreen_Run();
}
BENCHMARK(BM_KaviScreenIdlePass)->Unit(benchmark::kMicrosecond);

void BM_KaviScreenEnterPass(benchmark::State& state) {
  Prepare(kScreenKavi);
  for (auto _ : state) {
    KaviScreen_Enter();
    KaviScreen_Run();
  }
}
BENCHMARK(BM_KaviScreenEnterPass)->Unit(benchmark::kMillisecond);

}  // namespace
