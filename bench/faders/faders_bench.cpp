// Speed of the fader test: one tick with 80 faders (evaluation, 80 motor frames queued,
// both grids redrawn) under 5 ms, the DGrid redraw within 3 x one fill of its area, and the
// wire time of one tick's 240 motor bytes at the surface's 115,200 baud (well inside the
// shortest tick, 500 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/image.h"
#include "platform/sys/random.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/fader_test.h"
#include "tools/faders/faders_form.h"

namespace {

// A surface library that queues motor frames and reports each fader where it was sent.
std::vector<std::uint8_t> g_queue;
desk_callback g_callback = nullptr;
int32_t Nbfad() { return 80; }
int32_t Open(int32_t, desk_callback cb) {
  g_callback = cb;
  return 0;
}
int32_t Close() {
  g_callback = nullptr;
  return 0;
}
int32_t Plain() { return 0; }
int32_t FaderPosition(int32_t fader, int32_t position) {
  g_queue.insert(g_queue.end(), {0xF8, static_cast<std::uint8_t>(fader), static_cast<std::uint8_t>(position)});
  if (g_callback != nullptr) g_callback(DESK_EVENT_FADER, 0, fader, position);
  return 0;
}

void* Find(const char* name) {
  const std::string n(name);
  if (n == "desk_nbfad") return reinterpret_cast<void*>(&Nbfad);
  if (n == "desk_open") return reinterpret_cast<void*>(&Open);
  if (n == "desk_close") return reinterpret_cast<void*>(&Close);
  if (n == "desk_fader_position") return reinterpret_cast<void*>(&FaderPosition);
  if (n == "desk_last_error") return nullptr;
  return reinterpret_cast<void*>(&Plain);
}

void SetUpForm() {
  plat::ui::ResetWindowSystem();
  plat::ui::UseVirtualClock(true);
  Faders_Start();
  (void)plat::ui::TakeShownMessageBoxes();
  const std::function<void*(const char*)> find = Find;
  Desk_BindFrom(&find);
  plat::sys::SeedRandom(7);
  plat::ui::ProcessMessages();
}

void StartTest() {
  Form1->nv->SetText("256");
  Form1->confirmbtnClick();
}

void TearDownForm() {
  Faders_DestroyForms();
  plat::ui::ResetWindowSystem();
  plat::ui::UseVirtualClock(false);
}

void BM_TickWith80Faders(benchmark::State& state) {
  SetUpForm();
  StartTest();
  for (auto _ : state) {
    if (!Form1->running() || Form1->tick_count() >= 250) {
      state.PauseTiming();
      if (Form1->running()) Form1->confirmbtnClick();
      StartTest();
      state.ResumeTiming();
    }
    g_queue.clear();
    Form1->fasttimeTimer();
    Form1->Update();
    benchmark::DoNotOptimize(g_queue.data());
  }
  state.counters["motor_bytes"] = static_cast<double>(g_queue.size());
  TearDownForm();
}
BENCHMARK(BM_TickWith80Faders)->Unit(benchmark::kMillisecond);

void BM_DGridRedraw(benchmark::State& state) {
  SetUpForm();
  for (auto _ : state) Form1->DGrid->Repaint();
  TearDownForm();
}
BENCHMARK(BM_DGridRedraw)->Unit(benchmark::kMicrosecond);

void BM_FillOfTheDGridArea(benchmark::State& state) {
  plat::gfx::Image image(640, 384);
  plat::gfx::Canvas canvas(image);
  for (auto _ : state) {
    canvas.FillRect(plat::ui::Rect{0, 0, 640, 384}, kPassedColour);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_FillOfTheDGridArea)->Unit(benchmark::kMicrosecond);

// The same area repainted through the window system with one fill: what any redraw of
// the grid's window costs besides its own drawing.
void BM_RepaintWithOneFill(benchmark::State& state) {
  SetUpForm();
  auto* panel = new plat::ui::CustomControl(Form1);
  panel->SetBounds(Form1->DGrid->bounds());
  panel->on_paint = [](plat::gfx::Canvas& c) { c.FillRect(plat::ui::Rect{0, 0, 640, 384}, kPassedColour); };
  for (auto _ : state) panel->Repaint();
  delete panel;
  TearDownForm();
}
BENCHMARK(BM_RepaintWithOneFill)->Unit(benchmark::kMicrosecond);

void BM_WireTimeOfOneTick(benchmark::State& state) {
  // 80 motor frames of 3 bytes, 10 bits a byte on the wire (8N1).
  const double ms = 80.0 * 3 * 10 * 1000.0 / 115200.0;
  for (auto _ : state) benchmark::DoNotOptimize(ms);
  state.counters["wire_ms"] = ms;
  state.counters["share_of_500ms_tick"] = ms / 500.0;
}
BENCHMARK(BM_WireTimeOfOneTick)->Iterations(1);

}  // namespace
