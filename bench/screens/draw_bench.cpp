// Speed of the toolkit's busiest primitives: a 16-character label (goal: under 10 us after
// the first), a 100 x 100 sprite copy (under 20 us) and a 200 x 100 panel (under 50 us).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "deskora/toolkit/draw.h"
#include "platform/sys/module.h"

namespace {

void Load() {
  static const bool loaded = [] {
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    return true;
  }();
  (void)loaded;
}

void BM_Text16(benchmark::State& state) {
  Load();
  Draw_Text(100, 100, kAlignLeft, 2, 25, kTransparent, "CHANNEL 12 -6.5d");
  for (auto _ : state) Draw_Text(100, 100, kAlignLeft, 2, 25, kTransparent, "CHANNEL 12 -6.5d");
}
BENCHMARK(BM_Text16);

void BM_Blit100(benchmark::State& state) {
  Load();
  for (auto _ : state) Draw_Blit(100, 100, 199, 199, 300, 300, kImageSkin);
}
BENCHMARK(BM_Blit100);

void BM_PanelBox200x100(benchmark::State& state) {
  Load();
  for (auto _ : state) Draw_PanelBox(100, 100, 299, 199, 1, 31);
}
BENCHMARK(BM_PanelBox200x100);

}  // namespace
