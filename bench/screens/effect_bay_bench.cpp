// Speed of the effect bay's pass with nothing changed, on a recording effects board: the bay
// shown with four views open, and the bay hidden (another screen). Goal: under 5 % of the
// 2 ms idle pass, 100 us.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "bench/screens/bench_console.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include "deskora/screens/effect_bay.h"
#include "deskora/app/main_window.h"
#include "deskora/screens/screens.h"
#include "plugins/framework/fxgui_api.h"

namespace {

std::array<std::array<Plug_Instance_Record, 4>, 8> g_instances{};
Plug_Library_Record g_library{};
Plug_Kind_Entry g_kind{};
std::uintptr_t g_next = 0x100;

int32_t View(void*, void*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t Close(void*) { return 0; }
int32_t Place(int32_t, int32_t slot, int32_t position, int32_t insert, const char* name, int32_t) {
  if (slot != 0) return 0;
  Plug_Instance_Record& i = g_instances[static_cast<std::size_t>(position)][static_cast<std::size_t>(insert)];
  i = {};
  // An empty name leaves the place cleared. Otherwise the instance gets a new non-null handle,
  // 0x100, 0x101 and so on, so a placing is never mistaken for an earlier one.
  if (name[0] != '\0') i = {&g_kind, 0, reinterpret_cast<void*>(g_next++), nullptr};
  return 0;
}
int32_t Check(int32_t, int32_t) { return 0; }
int32_t FreeCpu(int32_t, int32_t, int32_t* a, int32_t* b) {
  *a = *b = 50;
  return 0;
}

void Prepare(int screen) {
  static const bool ready = [] {
    std::strcpy(g_kind.name, "rivulet");
    g_kind.library = &g_library;
    g_library.OpenMainView = View;
    g_library.OpenMiniView = View;
    g_library.CloseMainView = Close;
    g_library.CloseMiniView = Close;
    const std::uint32_t sizes[4] = {400, 200, 297, 59};
    // One copy of 16 bytes fills four consecutive fields, starting with the main view's width.
    std::memcpy(g_library.information + FXGUI_INFO_MAIN_WIDTH, sizes, sizeof sizes);
    return true;
  }();
  (void)ready;
  // Build wipes the console state and the page, so the settings below have to come after it.
  bench_console::Build();
  MainWindow_Create();
  auto& record = Kavi_SystemRecord();
  record.racks[0].slots[0].board_type = BOARD_RK8;
  for (int p = 0; p < 8; ++p)
    for (int i = 0; i < 4; ++i) record.racks[0].slots[0].instances[p][i] = &g_instances[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)];
  record.table.entry[KAVI_POS_QB8_PLUG] = reinterpret_cast<Kavi_Entry>(&Place);
  record.table.entry[KAVI_POS_QB8_PLUG_CHECK] = reinterpret_cast<Kavi_Entry>(&Check);
  record.table.entry[KAVI_POS_FREE_CPU_CYCLE_MEASURE] = reinterpret_cast<Kavi_Entry>(&FreeCpu);
  State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_RK8);
  // The name is the same as g_kind's, and 5 is the processing channel given to mix 0 below.
  for (int i = 0; i < 4; ++i) FxSlot_SetName(5, i, "rivulet");
  EffectBlocks_Allocate();
  // The AUX strip on mix 0, processing channel 5.
  Page_Set(bench_console::kPage, PageSection::Strips, 64, PageField::BackLink, 0, 0, 0);
  Page_Set(bench_console::kPage, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, 5);
  // Strip 64 leads to mix 0 and that to channel 5, the rack BM_EffectsRunBayShown expects to find
  // selected.
  State_Set(StateKey::CurrentStrip, 64);
  Screen_SetStateForTests({screen, 0, screen});
  // These passes take up the placing and opening of views, which would otherwise fall into the
  // timed loop.
  Effects_Run();
  Effects_Run();
}

void BM_EffectsRunBayShown(benchmark::State& state) {
  Prepare(kScreenMix);
  int open = 0;
  for (int i = 0; i < 4; ++i) open += Effects_ShownInstance(i) != nullptr ? 1 : 0;
  // A bay that had opened nothing would also be quick, so the run is given up unless all four
  // views are there.
  if (Effects_SelectedRack() != 5 || open != 4) {
    state.SkipWithError("the bay shows no four views");
    return;
  }
  for (auto _ : state) Effects_Run();
}
BENCHMARK(BM_EffectsRunBayShown)->Unit(benchmark::kMicrosecond);

void BM_EffectsRunBayHidden(benchmark::State& state) {
  // The setup is the same but for the screen, so the two figures can be compared.
  Prepare(kScreenPatchInput);
  for (auto _ : state) Effects_Run();
}
BENCHMARK(BM_EffectsRunBayHidden)->Unit(benchmark::kMicrosecond);

}  // namespace
