// The control surface's passes (goals: a refresh with nothing changed under 100 us, a
// refresh after a page change under 500 us of CPU; the parser and event pass over one fader
// frame far below the 10 ms the frame takes on the wire), and the bytes of a full refresh.
// Connected: a page change's refresh written to the simulated surface, and the time from
// the page change until the surface has read the motor targets (goal under 50 ms) and the
// labels (under 150 ms).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// A page change's refresh written to the connected surface: the CPU of formatting and
// writing every label, motor and the block.
void BM_RefreshAfterPageChangeConnected(benchmark::State& state) {
  Model();
  sim::Surface& surface = Connected();
  Desk_SetConnected(true);
  int page = 0;
  for (auto _ : state) {
    page ^= 1;
    State_Set(StateKey::CurrentPage, page);
    Desk_Refresh();
    state.PauseTiming();
    surface.Pump();
    surface.ClearReceived();
    state.ResumeTiming();
  }
  Desk_SetConnected(false);
}
BENCHMARK(BM_RefreshAfterPageChangeConnected);

// From a page change to the surface's reads: a thread reads for the surface as its program
// does, and the surface stamps each frame as it decodes it.
void BM_PageChangeToTheWire(benchmark::State& state) {
  Model();
  sim::Surface& surface = Connected();
  Desk_SetConnected(true);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) surface.Pump();
  });
  using Ms = std::chrono::duration<double, std::milli>;
  double motors = 0, labels = 0, worst_motors = 0, worst_labels = 0;
  int page = 0;
  for (auto _ : state) {
    surface.ClearReadTimes();
    const int passes = surface.Passes();
    page ^= 1;
    const auto t0 = plat::sys::SteadyNow();
    State_Set(StateKey::CurrentPage, page);
    Desk_Refresh();
    while (surface.Passes() == passes) std::this_thread::yield();
    const auto t = surface.ReadTimes();
    if (t.last_motor == plat::sys::SteadyTime{} || t.last_label == plat::sys::SteadyTime{}) {
      state.SkipWithError("a page change without motor or label frames");
      break;
    }
    const double m = Ms(t.last_motor - t0).count(), l = Ms(t.last_label - t0).count();
    motors += m;
    labels += l;
    worst_motors = std::max(worst_motors, m);
    worst_labels = std::max(worst_labels, l);
  }
  stop = true;
  reader.join();
  surface.ClearReceived();
  const double n = static_cast<double>(state.iterations());
  state.counters["motors_ms"] = motors / n;
  state.counters["labels_ms"] = labels / n;
  state.counters["worst_motors_ms"] = worst_motors;
  state.counters["worst_labels_ms"] = worst_labels;
  Desk_SetConnected(false);
}
BENCHMARK(BM_PageChangeToTheWire)->Iterations(50)->UseRealTime();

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
