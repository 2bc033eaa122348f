// Speed of the monitoring's validation, the patch grid's names and the show-wide insert
// deletion:
//   - Monitor_ValidateCues on a full page: goal under 100 microseconds (a twentieth of an
//     idle main-loop pass);
//   - the six texts of the 144 patch points of a patch grid: goal under 1 millisecond;
//   - Insert_Delete of an insert held on every page of a 500-page show: a figure.
#include <benchmark/benchmark.h>

#include "deskora/model/console_state.h"
#include "deskora/model/inserts.h"
#include "deskora/model/io_names.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"

namespace {

constexpr int kPage = 3;

// 64 INPUT strips with their buses, AUX, GROUP and MATRIX strips owning two mixes each, a
// MASTER with its two sides, a MONITOR; half the objects cued, some soloed.
void FullPage() {
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 10);
  State_Set(StateKey::CurrentPage, kPage);
  const auto kind = [](int strip, int k, int member = 0) {
    ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, k);
    ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStereoMember, strip, member);
  };
  const auto owner = [](PageSection s, int object, int strip, int side) {
    Page_Set(kPage, s, object, PageField::Owner, 0, 0, strip);
    Page_Set(kPage, s, object, PageField::SubIndex, 0, 0, side);
  };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  for (int s = 64; s < 80; ++s) kind(s, s < 70 ? 3 : s < 76 ? 4 : 5);
  kind(80, 7, 0);
  kind(81, 7, 1);
  kind(82, 9);
  kind(83, 2);
  for (int b = 0; b < 105; ++b) owner(PageSection::Buses, b, b < 64 ? b : b < 104 ? b - 64 : 255, 255);
  for (int m = 0; m < 32; ++m) owner(PageSection::Mixes, m, 64 + m / 2, 255);
  owner(PageSection::Mixes, 40, 83, 80);
  owner(PageSection::Mixes, 41, 83, 81);
  owner(PageSection::Mixes, 48, 82, 255);
  owner(PageSection::Mixes, 49, 82, 255);
  for (int i = 0; i < 105; i += 2) State_Access(AccessMode::Init, StateKey::CueFlags, 0, 1, i, 1);
  for (int i = 0; i < 50; i += 2) State_Access(AccessMode::Init, StateKey::CueFlags, 0, 2, i, 1);
  for (int i = 0; i < 84; i += 2) State_Access(AccessMode::Init, StateKey::CueFlags, 0, 0, i, 1);
  for (int i = 1; i < 104; i += 8) State_Access(AccessMode::Init, StateKey::SoloInPlace, 0, 1, i, 1);
  State_Set(StateKey::MonitorPriority, 2);
  Monitor_ResetState();
}

void ValidateCuesFullPage(benchmark::State& state) {
  FullPage();
  Monitor_ValidateCues();
  for (auto _ : state) Monitor_ValidateCues();
}
BENCHMARK(ValidateCuesFullPage)->Unit(benchmark::kMicrosecond);

// The patch grid's rows: 64 kavi outputs, 16 line outputs, 64 dio outputs; boards on both
// engines so that every kind of text is built.
void PatchGridTexts(benchmark::State& state) {
  PageBuf_Allocate();
  for (int slot = 0; slot < 8; ++slot) {
    State_SetAt(StateKey::BoardTable, slot, 0, 0, slot % 2 == 0 ? 2 : 0);
    State_SetAt(StateKey::BoardTable, slot, 1, 0, slot % 4 == 1 ? 6 : 0);
  }
  const int groups[][2] = {{0, 64}, {1, 16}, {2, 64}};
  std::size_t chars = 0;
  for (auto _ : state) {
    for (const auto& g : groups)
      for (int i = 0; i < g[1]; ++i)
        for (int which = 0; which < 6; ++which) chars += IoName_PatchPointText(g[0], i, which).size();
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(PatchGridTexts)->Unit(benchmark::kMicrosecond);

// Entry 5 of table 0 held by one processing object and both mix-process records on each of
// 500 pages.
void DeleteInsertOn500Pages(benchmark::State& state) {
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 500);
  State_Set(StateKey::CurrentPage, 0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int p = 0; p < 500; ++p)
      for (int g : {22, 23, 24})
        for (int o = 0; o < (g == 22 ? 104 : 50); ++o) {
          const bool user = o == p % 50;
          PageObj_Init(p, g, o, objfield::kInsertTable, user ? 0 : 255);
          PageObj_Init(p, g, o, objfield::kInsertEntry, user ? 5 : 255);
        }
    ShowCfg_Set(ShowCfgKey::InsertTable0, 5, 17, 4);
    ShowCfg_Set(ShowCfgKey::InsertTable0, 5, 18, 10);
    state.ResumeTiming();
    Insert_Delete(0, 5);
  }
}
BENCHMARK(DeleteInsertOn500Pages)->Unit(benchmark::kMillisecond);

}  // namespace
