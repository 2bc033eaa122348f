// Speed of the status bar, which runs on every main-loop pass: a pass with nothing changed
// (it only compares), and a forced bar (every field painted).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "deskora/model/console_state.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/status_bar.h"
#include "platform/sys/module.h"

namespace {

void Prepare() {
  static const bool ready = [] {
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    PageBuf_Allocate();
    for (int p = 0; p < 3; ++p) PageInit_ResetPage(p, "PAGE");
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 1);
    State_Set(StateKey::CrossfadeOn, 1);
    StatusBar_SetLocalTimeForTests([] { return ClockTime{10, 20, 30}; });
    return true;
  }();
  (void)ready;
}

void BM_StatusBarUnchanged(benchmark::State& state) {
  Prepare();
  StatusBar_Draw(1);
  for (auto _ : state) StatusBar_Draw(0);
}
BENCHMARK(BM_StatusBarUnchanged);

void BM_StatusBarForced(benchmark::State& state) {
  Prepare();
  for (auto _ : state) StatusBar_Draw(1);
}
BENCHMARK(BM_StatusBarForced);

}  // namespace
