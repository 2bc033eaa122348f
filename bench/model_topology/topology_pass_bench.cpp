// The four topology routines that run on every pass of the main loop, on a full 84-strip
// page: 64 INPUT strips with their buses, every mix owned, every insert entry patched and
// held, every processing channel 0..143 carrying a mix, the core outputs patched to the dio
// outputs. Goal: under 500 microseconds for the four together.
#include <benchmark/benchmark.h>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"

namespace {

constexpr int kPage = 3;

void Setup() {
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 10);
  State_Set(StateKey::CurrentPage, kPage);
  const auto kind = [](int strip, int k) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, 75, strip, k); };
  const auto owner = [](PageSection s, int object, int strip) {
    Page_Init(PageBuf_Live(), s, object, PageField::Owner, 0, 0, strip);
    Page_Set(kPage, s, object, PageField::Owner, 0, 0, strip);
    Page_Set(kPage, s, object, PageField::SubIndex, 0, 0, 255);
  };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  for (int s = 64; s < 84; ++s) kind(s, s < 72 ? 3 : s < 80 ? 4 : s < 82 ? 5 : s == 82 ? 9 : 2);
  for (int b = 0; b < 105; ++b) owner(PageSection::Buses, b, b < 64 ? b : b < 104 ? b - 64 : 255);
  for (int m = 0; m < 50; ++m) owner(PageSection::Mixes, m, m >= 48 ? 82 : 64 + m % 20);
  for (int c = 0; c < 400; ++c) {
    const bool mix_out = c < 144;
    Page_Init(kPage, PageSection::ProcChannels, c, PageField::PatchKind, 0, 0, mix_out ? 14 : 6);
    Page_Init(kPage, PageSection::ProcChannels, c, PageField::Patch, 0, 0, mix_out ? c % 50 : c % 64);
    Page_Init(kPage, PageSection::IoChannels, c, PageField::PatchKind, 0, 0, c >= 144 ? 6 : 255);
    Page_Init(kPage, PageSection::IoChannels, c, PageField::Patch, 0, 0, c % 64);
  }
  for (int o = 0; o < 104; ++o) {
    Page_Init(kPage, PageSection::ProcObjects, o, PageField::Patch, 0, 0, o);
    PageObj_Init(kPage, 22, o, objfield::kInsertTable, o < 64 ? 0 : 2);
    PageObj_Init(kPage, 22, o, objfield::kInsertEntry, o % 64);
  }
  for (int t = 0; t < 3; ++t)
    for (int e = 0; e < 64; ++e) ShowCfg_Set(static_cast<ShowCfgKey>(t), e, 18, e);
  // One pass to settle the page; the measured passes then find it consistent.
  Topology_RebuildPatchMaps();
  Topology_CheckInputPatches();
  Topology_RepairBackLinks();
  Topology_CheckMixChannels();
}

void FourPassRoutines(benchmark::State& state) {
  Setup();
  uint64_t accesses = 0;
  for (auto _ : state) {
    const uint64_t before = PageObj_AccessCount();
    Topology_RebuildPatchMaps();
    Topology_CheckInputPatches();
    Topology_RepairBackLinks();
    Topology_CheckMixChannels();
    accesses = PageObj_AccessCount() - before;
  }
  state.counters["keyed_accesses_per_pass"] = static_cast<double>(accesses);
}
BENCHMARK(FourPassRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
