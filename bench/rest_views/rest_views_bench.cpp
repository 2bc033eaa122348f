// Speed of the four-band compressor limiter's and the reverb's views, through their
// libraries from the run tree. Figures to hold:
//   TetrionFieldDragStep under 4 ms (a drag follows the mouse at display rate);
//   TetrionSendRTDataBothViewsOpen within 3x of TetrionMeterRectanglesBlitAlone;
//   CathedraEqDisplayRepaint under 1 ms; CathedraPresetChangeEndToEnd under 4 ms.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/effects_views/effect_host.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "plugins/tetrion/tetrion_fields.h"
#include "plugins/tetrion/tetrion_layout.h"

namespace ui = plat::ui;
using fxbench::OpenEffect;

namespace {

struct Tetrion : OpenEffect {
  Tetrion() : OpenEffect("tetrion", tetrion::layout::kMainWidth, tetrion::layout::kMainHeight) {}
};
struct Cathedra : OpenEffect {
  Cathedra() : OpenEffect("cathedra", cathedra::layout::kMainWidth, cathedra::layout::kMainHeight) {}
};

void Mouse(ui::WindowId w, int y, bool down, bool up) {
  const ui::Point p = ui::ClientToScreen(w, ui::Point{10, y});
  ui::InjectMouseMove(p);
  if (down) ui::InjectMouseDown(p, ui::Button::Left);
  if (up) ui::InjectMouseUp(p, ui::Button::Left);
  ui::ProcessMessages();
}

}  // namespace

// One pixel of a drag on band 0's threshold with all four bands linked (the default):
// four fields and four pointers repainted, the block and its delta records.
static void TetrionFieldDragStep(benchmark::State& state) {
  Tetrion t;
  const tetrion::ValueField& f = tetrion::kValueFields[std::size_t(tetrion::FieldOf(tetrion::FieldKind::Threshold, 0))];
  const ui::WindowId field = t.Child(3, ZR2CTL_kClassFree, f.x, f.y);
  Mouse(field, 8, true, false);
  int y = 8;
  FXGUI_DSPParamMessage m{};
  for (auto _ : state) {
    y = y == 8 ? 7 : 8;
    Mouse(field, y, false, false);
    if (t.ask_new(t.h, &m) != 0 || m.kinds != FXGUI_PART_DELTA) state.SkipWithError("no delta records");
  }
  Mouse(field, y, false, true);
}
BENCHMARK(TetrionFieldDragStep)->Unit(benchmark::kMicrosecond);

// The same rectangles as the meters, filled or copied from pictures of their sizes: what
// drawing them costs at the least.
static void TetrionMeterRectanglesBlitAlone(benchmark::State& state) {
  Tetrion t;
  namespace lay = tetrion::layout;
  const plat::gfx::Image band(lay::kMeterW, lay::kBandMeterH), level(lay::kMeterW, lay::kLevelH),
      mini_level(lay::kMeterW, lay::kMiniMeterH);
  for (auto _ : state) {
    plat::gfx::Canvas& main = ui::WindowCanvas(t.main);
    for (int x : lay::kReductionX)
      main.FillRect(ui::Rect{x, lay::kMeterTop, x + lay::kMeterW, lay::kMeterTop + lay::kBandMeterH}, plat::gfx::kBlack);
    for (int x : lay::kBandMeterX) main.Copy(ui::Point{x, lay::kMeterTop}, band, band.bounds());
    for (int x : lay::kLevelX) main.Copy(ui::Point{x, lay::kMeterTop}, level, level.bounds());
    plat::gfx::Canvas& mini = ui::WindowCanvas(t.mini);
    for (int x : lay::kMiniReductionX)
      mini.FillRect(ui::Rect{x, lay::kMiniTop, x + lay::kMeterW, lay::kMiniTop + lay::kMiniMeterH}, plat::gfx::kBlack);
    for (int x : lay::kMiniLevelX) mini.Copy(ui::Point{x, lay::kMiniTop}, mini_level, mini_level.bounds());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TetrionMeterRectanglesBlitAlone);

static void TetrionSendRTDataBothViewsOpen(benchmark::State& state) {
  Tetrion t;
  float words[12] = {1.2e9f, 0.8e9f, 1.0e9f, 0.6e9f, 0, 0, 0, 0, 0.5f, 0.7f, 0.9f, 0.6f};
  const std::uint8_t bytes[16] = {200, 180, 160, 140, 120, 100, 80, 60, 200, 180, 160, 140, 120, 100, 80, 60};
  std::memcpy(&words[4], bytes, 16);
  for (auto _ : state) benchmark::DoNotOptimize(t.send_rt(t.h, 48, words));
}
BENCHMARK(TetrionSendRTDataBothViewsOpen);

static void CathedraEqDisplayRepaint(benchmark::State& state) {
  Cathedra c;
  const ui::WindowId display = c.Child(0, ZR2CTL_kClassFree, cathedra::layout::kEqX, cathedra::layout::kEqY);
  for (auto _ : state) {
    ui::Invalidate(display, nullptr, true);
    ui::UpdateWindow(display);
  }
}
BENCHMARK(CathedraEqDisplayRepaint)->Unit(benchmark::kMicrosecond);

// A click on another preset: the previous button off, the block and its records, the
// decay display and the mini display repainted.
static void CathedraPresetChangeEndToEnd(benchmark::State& state) {
  Cathedra c;
  const cathedra::layout::PresetButton a = cathedra::layout::PresetButtonOf(4), b = cathedra::layout::PresetButtonOf(17);
  const ui::WindowId buttons[2] = {c.Child(4, ZR2CTL_kClassI2p, a.x, a.y), c.Child(17, ZR2CTL_kClassI2p, b.x, b.y)};
  int next = 0;
  FXGUI_DSPParamMessage m{};
  for (auto _ : state) {
    c.Click(buttons[next]);
    if (c.ask_new(c.h, &m) != 0) state.SkipWithError("no block");
    next = 1 - next;
  }
}
BENCHMARK(CathedraPresetChangeEndToEnd)->Unit(benchmark::kMicrosecond);
