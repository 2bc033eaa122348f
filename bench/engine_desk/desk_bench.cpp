// The control surface's passes (goals: a refresh with nothing changed under 100 us, a
// refresh after a page change under 500 us of CPU; the parser and event pass over one fader
// frame far below the 10 ms the frame takes on the wire), and the bytes of a full refresh.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"
#include "platform/sys/settings.h"
#include "platform/ui/test_hooks.h"
#include "sim/surface.h"

namespace {

// Two pages of 80 INPUT strips with names and levels that differ between the pages.
void Model() {
  static const bool done = [] {
    PageBuf_Allocate();
    State_Set(StateKey::PageCount, 2);
    for (int s = 0; s < 84; ++s) PageObj_Set(0, objgroup::kStrips, s, objfield::kStripKind, s < 80 ? 0 : 255);
    for (int page = 0; page < 2; ++page) {
      for (int s = 0; s < 80; ++s) {
        const std::string name = (page == 0 ? "A" : "B") + std::to_string(s);
        Page_SetText(page, PageSection::Strips, s, PageField::ShortName, 0, 0, name);
        Page_Init(page, PageSection::Strips, s, PageField::Level, 0, 0, page == 0 ? -10 * s : -5 * s);
      }
    }
    State_Set(StateKey::CurrentPage, 0);
    return true;
  }();
  (void)done;
}

// The port on a simulated surface, connected; the surface keeps reading.
sim::Surface& Connected() {
  static std::unique_ptr<sim::Surface> surface = [] {
    plat::ui::SetHeadless(true);
    char dir[] = "/tmp/desk_bench_XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    plat::sys::SetSettingsRoot(dir);
    auto s = sim::Surface::Create();
    if (!s || !plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", s->device()).ok()) std::abort();
    SysCfg_Set(10, 0);
    plat::sys::VirtualClock clock;
    plat::sys::SetTime(&clock);
    s->StartPumping();
    Desk_OpenPort();
    if (Desk_PollLink() != 1) std::abort();
    s->StopPumping();
    plat::sys::SetTime(nullptr);
    return s;
  }();
  return *surface;
}

// A refresh's bytes dropped (the surface absent): CPU only.
void Disconnected() {
  Model();
  Desk_SetConnected(false);
}

void BM_RefreshNothingChanged(benchmark::State& state) {
  Disconnected();
  Desk_Refresh();
  for (auto _ : state) Desk_Refresh();
}
BENCHMARK(BM_RefreshNothingChanged);

void BM_RefreshAfterPageChange(benchmark::State& state) {
  Disconnected();
  int page = 0;
  for (auto _ : state) {
    page ^= 1;
    State_Set(StateKey::CurrentPage, page);
    Desk_Refresh();
  }
}
BENCHMARK(BM_RefreshAfterPageChange);

// Bytes of a full refresh (every label, motor and the block), as the surface receives them.
void BM_FullRefreshBytes(benchmark::State& state) {
  Model();
  sim::Surface& surface = Connected();
  Desk_SetConnected(true);
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    surface.Pump();
    surface.ClearReceived();
    Desk_SendReset();
    surface.Pump();
    surface.ClearReceived();
    state.ResumeTiming();
    Desk_Refresh();
    state.PauseTiming();
    surface.Pump();
    bytes = static_cast<double>(surface.Received().size());
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
  state.counters["ms_at_115200"] = bytes * 10.0 / 115.2;
  Desk_SetConnected(false);
}
BENCHMARK(BM_FullRefreshBytes)->Iterations(20);

void BM_ParseAndPassOneFaderFrame(benchmark::State& state) {
  Model();
  Connected();
  Desk_SetConnected(true);
  Desk_SetFaderSkipCount(0);
  Desk_ClearFaderInputHold();
  std::vector<int> frame(114, 0);
  for (int e = 0; e < 29; ++e) frame[static_cast<std::size_t>(83 + e)] = 128;
  frame[112] = 1;
  frame[113] = 0xFF;
  int raw = 0;
  for (auto _ : state) {
    raw = (raw + 7) % 250;
    for (int f = 0; f < 80; ++f) frame[static_cast<std::size_t>(f)] = raw;
    frame[83] = 129;
    for (int b : frame) Desk_ParseByte(b);
    int code = 0, v1 = 0, v2 = 0;
    Desk_ProcessEvents(code, v1, v2);
    benchmark::DoNotOptimize(code);
  }
  Desk_SetConnected(false);
}
BENCHMARK(BM_ParseAndPassOneFaderFrame);

}  // namespace
