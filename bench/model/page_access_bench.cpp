// Field reads through the page dispatcher: the screens and the hardware synchronisation
// make thousands of them on every pass of the main loop. Goal: 20 million per second.
#include <benchmark/benchmark.h>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"

namespace {

void Setup() {
  PageBuf_Allocate();
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 5);
  Page_Set(3, PageSection::ProcChannels, 5, PageField::Mute, 0, 0, 1);
  Page_Set(3, PageSection::Strips, 5, PageField::Level, 0, 0, -120);
}

void ProcessingChannelMute(benchmark::State& state) {
  Setup();
  int index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Page_Get(3, PageSection::ProcChannels, index, PageField::Mute));
    index = (index + 1) & 255;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ProcessingChannelMute);

void InputStripLevel(benchmark::State& state) {
  Setup();
  int strip = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Page_Get(3, PageSection::Strips, strip, PageField::Level));
    strip = strip == 83 ? 0 : strip + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InputStripLevel);

}  // namespace
