// Speed of the EQ panel and the graphic-EQ window on a graphic-EQ output with eight
// boosted and cut bands and a non-flat graphic EQ. Goals: a curve redraw under an eighth of
// the 8 ms redrawing budget (1 ms); the panel's pass with nothing changed under 1 % of the
// idle pass (10 us); the window's pass, visible with nothing changed, under 5 % (50 us).
// Every point also evaluates the low-cut factor, which costs the same whether it is on.
#include <benchmark/benchmark.h>

#include "bench/screens/bench_console.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/selection.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/eq_curve.h"
#include "deskora/windows/graphic_eq.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"

namespace {

constexpr int kChannel = 224;  // core 2's output 16, on a QB8 board

void Prepare() {
  bench_console::Build();
  State_SetAt(StateKey::BoardTable, 2, 3, 0, 6);
  Page_Set(bench_console::kPage, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, kChannel);
  Sel_SetStrip(64, 1);
  for (int b = 0; b < 8; ++b) {
    Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, b, 0, 10 * b);
    Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, b, 1, 20 + 20 * b);
    Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, b, 2, b % 2 ? 20 : 80);
  }
  for (int g = 0; g < 31; ++g)
    Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, g, 18, 60 + 5 * g);
  Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, 0, 9, 1);
  Page_Set(bench_console::kPage, PageSection::ProcChannels, kChannel, PageField::Eq, 0, 20, 1);
  ShowCfg_Set(ShowCfgKey::GeqWindow, kChannel, 1);
  Draw_SelectTarget(0);
  InputEvent_Clear();
  Screen_SetStateForTests({kScreenMix, kScreenMix, kScreenMix});
}

void BM_EqCurveDraw(benchmark::State& state) {
  Prepare();
  EqCurve_ResetForTests();
  if (!EqCurve_TargetHasGraphic() || EqCurve_DisplayMode() != 2) {
    state.SkipWithError("not a graphic-EQ target");
    return;
  }
  for (auto _ : state) EqCurve_Draw();
}
BENCHMARK(BM_EqCurveDraw)->Unit(benchmark::kMicrosecond);

void BM_EqCurveRunIdle(benchmark::State& state) {
  Prepare();
  EqCurve_ResetForTests();
  EqCurve_Run(1);
  EqCurve_Run(0);
  for (auto _ : state) EqCurve_Run(0);
}
BENCHMARK(BM_EqCurveRunIdle)->Unit(benchmark::kMicrosecond);

void BM_EquUpdateFromPageIdle(benchmark::State& state) {
  Prepare();
  plat::ui::ResetWindowSystem();
  Equ_CreateForm();
  Equ_Show();
  Equ_UpdateFromPage();
  plat::ui::ProcessMessages();
  Equ_UpdateFromPage();
  if (!Equ_IsVisible()) {
    state.SkipWithError("the window is hidden");
    return;
  }
  for (auto _ : state) Equ_UpdateFromPage();
  Equ_DestroyForm();
  plat::ui::ResetWindowSystem();
}
BENCHMARK(BM_EquUpdateFromPageIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
