// Speed of the compressor's views, through its library from the run tree. Figures to hold:
//   SendRTDataBothViewsOpen within 3x of MeterRectanglesBlitAlone (kavi calls it every
//   pass for every shown effect);
//   SideChainResponseRepaint under 2 ms; TransferCurveRepaint under 1 ms;
//   KnobStepEndToEnd under 4 ms (a drag follows the mouse at display rate).
#include <benchmark/benchmark.h>

#include "bench/effects_views/effect_host.h"
#include "plugins/bastion/bastion_layout.h"

namespace ui = plat::ui;
namespace layout = bastion::layout;

namespace {

struct Compressor : fxbench::OpenEffect {
  Compressor() : OpenEffect("bastion", layout::kMainWidth, layout::kMainHeight) {}
};

}  // namespace

// The same rectangles as the compressor's meters, copied from pictures of their sizes onto
// the surfaces they land on: what drawing the meters costs at the least.
static void MeterRectanglesBlitAlone(benchmark::State& state) {
  Compressor c;
  const plat::gfx::Image tall(layout::kOutputW, layout::kOutputH), detector(layout::kDetectorW, layout::kDetectorH);
  const ui::WindowId display = c.Child(0, ZR2CTL_kClassFree);
  const ui::WindowId mini_display = ui::GetChildren(c.mini).back();
  for (auto _ : state) {
    plat::gfx::Canvas& main = ui::WindowCanvas(c.main);
    main.FillRect(ui::Rect{layout::kReductionX0, layout::kReductionTop, layout::kReductionX1, layout::kReductionBottom},
                  plat::gfx::kBlack);
    main.Copy(ui::Point{layout::kDetectorX, layout::kDetectorY}, detector, detector.bounds());
    for (int x : layout::kOutputX) main.Copy(ui::Point{x, layout::kOutputY}, tall, tall.bounds());
    plat::gfx::Canvas& curve = ui::WindowCanvas(display);
    curve.FillRect(ui::Rect{12, 156, 148, 160}, plat::gfx::kBlack);
    curve.FillRect(ui::Rect{153, 18, 163, 153}, plat::gfx::kBlack);
    ui::WindowCanvas(mini_display).FillRect(ui::Rect{102, 8, 107, 42}, plat::gfx::kBlack);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MeterRectanglesBlitAlone);

static void SendRTDataBothViewsOpen(benchmark::State& state) {
  Compressor c;
  const float values[4] = {1.2e9f, 0.8e9f, 120000.0f, 0.5f};
  for (auto _ : state) benchmark::DoNotOptimize(c.send_rt(c.h, 16, values));
}
BENCHMARK(SendRTDataBothViewsOpen);

static void Repaint(benchmark::State& state, bool response) {
  Compressor c;
  if (response) c.Click(c.Child(layout::id::kDisplayMode, ZR2CTL_kClassI2p));
  const ui::WindowId display = c.Child(0, ZR2CTL_kClassFree);
  for (auto _ : state) {
    ui::Invalidate(display, nullptr, true);
    ui::UpdateWindow(display);
  }
}
static void TransferCurveRepaint(benchmark::State& state) { Repaint(state, false); }
static void SideChainResponseRepaint(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(TransferCurveRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(SideChainResponseRepaint)->Unit(benchmark::kMicrosecond);

// A key on the threshold knob: the callback, the block and its delta records, the readout,
// the transfer curve and the mini display repainted.
static void KnobStepEndToEnd(benchmark::State& state) {
  Compressor c;
  const ui::WindowId knob = c.Child(layout::id::kThreshold, ZR2CTL_kClassRotatif);
  ui::SetFocus(knob);
  int key = ui::key::kDown;
  FXGUI_DSPParamMessage m{};
  for (auto _ : state) {
    ui::InjectKey(key);
    ui::ProcessMessages();
    if (c.ask_new(c.h, &m) != 0 || m.kinds != FXGUI_PART_DELTA) state.SkipWithError("no delta records");
    key = key == ui::key::kDown ? ui::key::kUp : ui::key::kDown;
  }
}
BENCHMARK(KnobStepEndToEnd)->Unit(benchmark::kMicrosecond);
