// Speed of the two main screens on an 84-strip console: a pass with nothing changed and
// meters at rest (goal: under 1 ms) and the entering pass that draws everything (under
// 8 ms, the full-redraw budget).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/shell/draw.h"
#include "deskora/shell/mix_screen.h"
#include "deskora/shell/screens.h"
#include "deskora/shell/strips.h"
#include "platform/sys/module.h"

namespace {

constexpr int kPage = 0;

// The strip kind is written to the show configuration, while the owners below go into the page, so
// a strip with its mix needs both calls.
void SetKind(int strip, int kind) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind); }
void SetBus(int bus, int owner) { Page_Set(kPage, PageSection::Buses, bus, PageField::Owner, 0, 0, owner); }
void SetMix(int mix, int owner) { Page_Set(kPage, PageSection::Mixes, mix, PageField::Owner, 0, 0, owner); }

// The static initializer builds the show once per process, however often the library calls a
// benchmark again to settle its iteration count. The lines after it run on every call, because the
// draw target, pending input and screen state can differ between cases.
void Prepare(int screen) {
  static const bool ready = [] {
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    PageBuf_Allocate();
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, kPage);
    // Everything is filled with 255 first, so entries not assigned below, such as buses 64 to 104,
    // do not keep earlier contents.
    for (int b = 0; b < 105; ++b) SetBus(b, 255);
    for (int m = 0; m < 50; ++m) SetMix(m, 255);
    for (int s = 0; s < 84; ++s) SetKind(s, 255);
    for (int s = 0; s < 64; ++s) {
      SetKind(s, 0);
      SetBus(s, s);
    }
    // Each pair is a strip and its kind; these replace the 255 written above.
    const int kinds[][2] = {{64, 3}, {65, 3}, {66, 4}, {67, 4}, {68, 5}, {69, 5}, {83, 2}, {78, 8}, {80, 9}};
    for (const auto& k : kinds) SetKind(k[0], k[1]);
    // Mixes 0 to 5 go to strips 64 to 69, then mix 6 to 83 and mix 9 to 80. Strip 78 gets a kind
    // but no mix.
    for (int m = 0; m < 6; ++m) SetMix(m, 64 + m);
    SetMix(6, 83);
    SetMix(9, 80);
    Sel_SetStrip(5, 1);
    return true;
  }();
  (void)ready;
  Draw_SelectTarget(0);
  InputEvent_Clear();
  Screen_SetStateForTests({screen, screen, screen});
}

void BM_MixScreenIdlePass(benchmark::State& state) {
  Prepare(kScreenMix);
  MixScreen_Enter();
  // The first pass takes the drawing caused by the entry; the second runs before timing starts.
  MixScreen_Run();
  MixScreen_Run();
  for (auto _ : state) MixScreen_Run();
}
BENCHMARK(BM_MixScreenIdlePass)->Unit(benchmark::kMicrosecond);

void BM_MixScreenEnterPass(benchmark::State& state) {
  Prepare(kScreenMix);
  for (auto _ : state) {
    // Entering inside the loop makes each iteration pay for a full redraw, so no warm-up is
    // needed.
    MixScreen_Enter();
    MixScreen_Run();
  }
}
BENCHMARK(BM_MixScreenEnterPass)->Unit(benchmark::kMillisecond);

void BM_KaviScreenIdlePass(benchmark::State& state) {
  Prepare(kScreenKavi);
  KaviScreen_Enter();
  KaviScreen_Run();
  KaviScreen_Run();
  for (auto _ : state) KaviScreen_Run();
}
BENCHMARK(BM_KaviScreenIdlePass)->Unit(benchmark::kMicrosecond);

void BM_KaviScreenEnterPass(benchmark::State& state) {
  Prepare(kScreenKavi);
  for (auto _ : state) {
    KaviScreen_Enter();
    KaviScreen_Run();
  }
}
BENCHMARK(BM_KaviScreenEnterPass)->Unit(benchmark::kMillisecond);

}  // namespace
