// Speed of the console builder's apply (leaving the builder) on a show of 100 and of 500
// pages, the map switched between two console models each time so that every fader's
// objects are freed and reset on every page (goal: under 1 s for 100 pages).
#include <benchmark/benchmark.h>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include "deskora/screens/console_builder.h"

namespace {

void BM_BuilderApply(benchmark::State& state) {
  static const bool ready = [] {
    PageBuf_Allocate();
    // No bus or mix owned on any page, the live one included.
    for (int p = 0; p < PageBuf_Count(); ++p) {
      for (int b = 0; b < 105; ++b) Page_Set(p, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
      for (int m = 0; m < 50; ++m) Page_Set(p, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
    }
    return true;
  }();
  (void)ready;
  State_Set(StateKey::PageCount, static_cast<int>(state.range(0)));
  State_Set(StateKey::CurrentPage, 0);
  Builder_ResetForTests();
  int type = 0;
  for (auto _ : state) {
    type = 1 - type;
    Builder_InitFaderMap(type);
    Builder_ScanFaderKinds();
    Builder_ApplyConfiguration();
  }
}
BENCHMARK(BM_BuilderApply)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
