// Speed of the CONFIG tab's device boxes and of the LINK IO window. Goals: a pass of each
// with nothing changed under a twentieth of an idle main-loop pass (0.1 ms).
#include <benchmark/benchmark.h>

#include "bench/windows/patch_forms.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/device_boxes.h"
#include "deskora/windows/link_io.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"

namespace {

// Called once per benchmark call and paired with Done, since the forms are created anew each time.
void Console() {
  OpenPatchForms();
  LinkIO_Create();
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  // Groups 1 and 5 get a capacity of 16, the other listed groups 64.
  for (int g : {0, 1, 2, 4, 5, 6, 56, 57, 58, 59, 60, 61, 62, 63}) ShowCfg_Set(ShowCfgKey::Capacity, g, g == 1 || g == 5 ? 16 : 64);
  // The last value alternates between 1 and 2: slot 0 gets 1, slot 1 gets 2.
  for (int s = 0; s < 8; ++s) State_SetAt(StateKey::BoardTable, s, 0, 0, 1 + s % 2);
}

// Tears down in the reverse order of Console.
void Done() {
  LinkIO_Destroy();
  ClosePatchForms();
}

void DeviceBoxesRunIdle(benchmark::State& state) {
  Console();
  // Takes 0 or 1 from the Arg calls below, so each page is timed separately.
  const int page = static_cast<int>(state.range(0));
  DeviceBoxes_Draw(page);
  // Three untimed passes let the effects of the draw settle before timing.
  for (int i = 0; i < 3; ++i) DeviceBoxes_Run(page);
  for (auto _ : state) DeviceBoxes_Run(page);
  Done();
}
BENCHMARK(DeviceBoxesRunIdle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void LinkIoRunIdle(benchmark::State& state) {
  Console();
  Screen_SetStateForTests({kScreenLinkIo, 0, kScreenLinkIo});
  LinkIO_Enter();
  for (int i = 0; i < 3; ++i) LinkIO_Run();
  for (auto _ : state) LinkIO_Run();
  // Leaves the screen while its window still exists, because Done destroys it.
  LinkIO_Leave();
  Done();
}
BENCHMARK(LinkIoRunIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
