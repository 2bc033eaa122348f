// Speed of the routing grid on a full 129 x 88 grid: a pass with nothing changed (goal:
// under 20 us), a full paint (under 4 ms), a cursor move (under a tenth of a full paint)
// and one changed cell (under a hundredth).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "deskora/engine/input_event.h"
#include "deskora/model/page_buffers.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/routing_grid.h"
#include "platform/sys/module.h"

namespace {

void Prepare() {
  static const bool ready = [] {
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    PageBuf_Allocate();
    return true;
  }();
  (void)ready;
  Draw_SelectTarget(0);
  InputEvent_Clear();
  Grid_Setup(129, 88, 20, 40, 3, 3, 6, 6, 0, 2, nullptr);
  for (int c = 0; c < 129; ++c)
    for (int r = 0; r < 88; ++r)
      Grid_SetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), (c + r) % 9 == 0 ? 60 : 22);
  Grid_Run();
}

void BM_GridIdlePass(benchmark::State& state) {
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(Grid_Run());
}
BENCHMARK(BM_GridIdlePass);

void BM_GridFullPaint(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    Grid_RequestFullRedraw();
    Grid_Run();
  }
}
BENCHMARK(BM_GridFullPaint)->Unit(benchmark::kMillisecond);

void BM_GridCursorMove(benchmark::State& state) {
  Prepare();
  int row = 0;
  for (auto _ : state) {
    row = (row + 1) % 88;
    Grid_SetPointedRow(row);
    Grid_Run();
  }
}
BENCHMARK(BM_GridCursorMove);

void BM_GridOneCell(benchmark::State& state) {
  Prepare();
  int n = 0;
  for (auto _ : state) {
    ++n;
    Grid_SetCell(70, 50, n % 2 == 0 ? 60 : 19);
    Grid_Run();
  }
}
BENCHMARK(BM_GridOneCell);

}  // namespace
