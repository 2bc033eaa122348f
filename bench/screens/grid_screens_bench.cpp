// Speed of one pass of the four assignment grids and of the pan screen with nothing changed
// on an 84-strip console; they refill from the model every pass (goal: under 2 ms each).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/screens/bench_console.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/grid_screens.h"
#include "deskora/screens/pan_screen.h"
#include "platform/sys/module.h"

namespace {


// Runs again at the start of every benchmark call, so no case inherits the selection, draw target
// or queued input of the one before it. The strip is chosen after the console is built, and the
// screens then start from that selection.
void Prepare(int strip) {
  bench_console::Build();
  MidiMute_Init();
  Sel_SetStrip(strip, 1);
  Draw_SelectTarget(0);
  InputEvent_Clear();
}

// The screen's two functions are template arguments, so one body serves every screen and each pair
// is fixed at compile time.
template <void (*Enter)(), void (*Run)()>
void IdlePass(benchmark::State& state, int strip) {
  Prepare(strip);
  Enter();
  // Two untimed passes follow the entry, so that drawing left over from it is not counted as idle
  // work.
  Run();
  Run();
  for (auto _ : state) Run();
}

void BM_LinkIdlePass(benchmark::State& s) { IdlePass<LinkScreen_Enter, LinkScreen_Run>(s, 5); }
void BM_MuteMidiIdlePass(benchmark::State& s) { IdlePass<MuteMidiScreen_Enter, MuteMidiScreen_Run>(s, 5); }
void BM_RelaxIdlePass(benchmark::State& s) { IdlePass<RelaxScreen_Enter, RelaxScreen_Run>(s, 5); }
void BM_FaderStartIdlePass(benchmark::State& s) { IdlePass<FaderStartScreen_Enter, FaderStartScreen_Run>(s, 5); }
void BM_PanDestinationsIdlePass(benchmark::State& s) { IdlePass<PanScreen_Enter, PanScreen_Run>(s, 5); }
// Runs the same pair of functions as the case above; only the selected strip differs, 64 instead
// of 5.
void BM_PanSourcesIdlePass(benchmark::State& s) { IdlePass<PanScreen_Enter, PanScreen_Run>(s, 64); }
BENCHMARK(BM_LinkIdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MuteMidiIdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelaxIdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaderStartIdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanDestinationsIdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanSourcesIdlePass)->Unit(benchmark::kMicrosecond);

}  // namespace
