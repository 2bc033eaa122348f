// Speed of the tap delay's views, through its library from the run tree. Figures to hold:
//   GraphsRepaint (both graphs, back buffers and blits) under 3 ms;
//   HandleDragStepEndToEnd (context, block, both graphs, knobs, readouts) under 8 ms;
//   GainGraphLongestSpan (tempo 40, tap 8 on dotted whole notes, Time Ratio 2: 158 s)
//   under 2 ms, and the same span at a stored tempo of 1000 under 5 ms;
//   SendRTDataBothViewsOpen within 3x of PeakBarsBlitAlone.
#include <benchmark/benchmark.h>

#include "bench/effects_views/effect_host.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_layout.h"

namespace ui = plat::ui;
namespace layout = rivulet::layout;

namespace {

// rivulet opened by its system name, one object with both views open, headless.
struct Delay : fxbench::OpenEffect {
  FXGUI_SetContext_Fn set_context = lib.FindFunction<FXGUI_SetContext_Fn>("FXGUI_SetContext");

  Delay() : OpenEffect("rivulet", layout::kMainWidth, layout::kMainHeight) {}

  ui::WindowId Area(int x, int y) const {
    for (ui::WindowId c : ui::GetChildren(main))
      if (ui::GetClassName(c) == ZR2CTL_kClassFree && ui::GetWindowPlacement(c).Contains(ui::Point{x, y})) return c;
    return ui::kNoWindow;
  }
  ui::WindowId GainGraph() const { return Area(layout::kGainGraphX + 1, layout::kGainGraphY + 1); }
  ui::WindowId PanGraph() const { return Area(layout::kPanGraphX + 1, layout::kPanGraphY + 1); }
  void Set(const rivulet::Context& c) {
    set_context(h, c.data(), static_cast<int>(c.size()));
    ui::ProcessMessages();
  }
};

void Repaint(ui::WindowId w) {
  ui::Invalidate(w, nullptr, false);
  ui::UpdateWindow(w);
}

}  // namespace

static void GraphsRepaint(benchmark::State& state) {
  Delay d;
  rivulet::Context c = rivulet::DefaultContext();
  for (int k = 0; k < rivulet::kTaps; ++k) c.SetU32(rivulet::ctx::TapFlags(k), rivulet::kTapOn);
  d.Set(c);
  const ui::WindowId gain = d.GainGraph(), pan = d.PanGraph();
  for (auto _ : state) {
    Repaint(gain);
    Repaint(pan);
  }
}
BENCHMARK(GraphsRepaint)->Unit(benchmark::kMicrosecond);

// The longest span the note dialog can make: tap 8 at dotted whole notes and 40 bpm (72 s)
// at a Time Ratio of 2; the grid at the stored tempo.
static void GainGraphLongestSpan(benchmark::State& state) {
  Delay d;
  rivulet::Context c = rivulet::DefaultContext();
  c.SetU32(rivulet::ctx::TapFlags(7), rivulet::kTapOn);
  c.SetF32(rivulet::ctx::TapDelay(7), 72.0f);
  c.SetF32(rivulet::ctx::kTimeRatio, 2.0f);
  c.SetF32(rivulet::ctx::kTempo, static_cast<float>(state.range(0)));
  d.Set(c);
  const ui::WindowId gain = d.GainGraph();
  for (auto _ : state) Repaint(gain);
}
BENCHMARK(GainGraphLongestSpan)->Arg(40)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A drag step on tap 1's handle: the mouse message, the context, the block and its delta
// records, both graphs, the knobs, readouts and mini readout repainted.
static void HandleDragStepEndToEnd(benchmark::State& state) {
  Delay d;
  const ui::WindowId gain = d.GainGraph();
  const int hx = 10 + int(0.5 * 630 / 4.4);
  auto at = [&](int x, int y) { return ui::ClientToScreen(gain, ui::Point{x, y}); };
  ui::InjectMouseMove(at(hx, 10));
  ui::InjectMouseDown(at(hx, 10), ui::Button::Left);
  ui::ProcessMessages();
  FXGUI_DSPParamMessage m{};
  int y = 20;
  for (auto _ : state) {
    ui::InjectMouseMove(at(hx + 40, y));
    ui::ProcessMessages();
    if (d.ask_new(d.h, &m) != 0) state.SkipWithError("no block");
    y = y == 20 ? 40 : 20;
  }
  ui::InjectMouseUp(at(hx + 40, y), ui::Button::Left);
  ui::ProcessMessages();
}
BENCHMARK(HandleDragStepEndToEnd)->Unit(benchmark::kMicrosecond);

// The two bars copied from pictures of their size onto the view: the least the meters cost.
static void PeakBarsBlitAlone(benchmark::State& state) {
  Delay d;
  const plat::gfx::Image bar(6, 160);
  for (auto _ : state) {
    plat::gfx::Canvas& main = ui::WindowCanvas(d.main);
    main.Copy(ui::Point{layout::kBarLeftX, layout::kBarTopY}, bar, bar.bounds());
    main.Copy(ui::Point{layout::kBarRightX, layout::kBarTopY}, bar, bar.bounds());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PeakBarsBlitAlone);

static void SendRTDataBothViewsOpen(benchmark::State& state) {
  Delay d;
  const float values[2] = {1.2e9f, 0.8e9f};
  for (auto _ : state) benchmark::DoNotOptimize(d.send_rt(d.h, 8, values));
}
BENCHMARK(SendRTDataBothViewsOpen);
