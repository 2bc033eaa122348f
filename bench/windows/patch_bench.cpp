// Speed of the PATCH window. Goals: a pass of the output PATCH tab with nothing changed
// under a tenth of an idle main-loop pass (0.2 ms); an entry after a tab click with the
// full grid paint under 20 ms.
#include <benchmark/benchmark.h>

#include "bench/windows/patch_forms.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace {

constexpr int kPage = 3;

// 64 INPUT strips with their buses, 16 mix strips with two mixes each feeding outputs.
void Console() {
  OpenPatchForms();
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 10);
  State_Set(StateKey::CurrentPage, kPage);
  const auto kind = [](int strip, int k) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, k); };
  const auto owner = [](PageSection s, int object, int strip) {
    Page_Set(kPage, s, object, PageField::Owner, 0, 0, strip);
    Page_Set(kPage, s, object, PageField::SubIndex, 0, 0, 255);
  };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  for (int s = 64; s < 80; ++s) kind(s, s < 70 ? 3 : s < 76 ? 4 : 5);
  for (int b = 0; b < 64; ++b) owner(PageSection::Buses, b, b);
  for (int m = 0; m < 32; ++m) owner(PageSection::Mixes, m, 64 + m / 2);
  for (int o = 0; o < 32; ++o) {
    Page_Set(kPage, PageSection::ProcChannels, o, PageField::PatchKind, 0, 0, 14);
    Page_Set(kPage, PageSection::ProcChannels, o, PageField::Patch, 0, 0, o);
  }
  constexpr int kKeys[6] = {4, 72, 0, 72, 4, 0};
  for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), kKeys[k]);
}

void Done() {
  Patch_Leave();
  ClosePatchForms();
}

void PatchRunOutputTab(benchmark::State& state) {
  Console();
  Screen_SetStateForTests({kScreenPatchOutput, 0, kScreenPatchOutput});
  Patch_Enter(1);
  for (int i = 0; i < 3; ++i) Patch_Run();
  for (auto _ : state) Patch_Run();
  Done();
}
BENCHMARK(PatchRunOutputTab)->Unit(benchmark::kMicrosecond);

void PatchEnterAfterATabClick(benchmark::State& state) {
  Console();
  Screen_SetStateForTests({kScreenPatchInput, 0, kScreenPatchInput});
  Patch_Enter(0);
  Patch_Run();
  for (auto _ : state) {
    Patch_Enter(0);
    Grid_RequestFullRedraw();
    Patch_Run();
  }
  Done();
}
BENCHMARK(PatchEnterAfterATabClick)->Unit(benchmark::kMillisecond);

}  // namespace
