// Speed of the equalisers' views, through their libraries from the run tree. Figures to
// hold (each is redrawn on every knob or fader step of a drag):
//   SpectrelResponseRepaint under 5 ms (both channels, four handle passes);
//   MeridelPhaseRepaint under 5 ms;
//   LatticeScaleChange under 10 ms (31 ranges, 31 dual faders, the labels);
//   LatticeBandStepEndToEnd under 2 ms (callback, block, both cursors, mini display).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/effects_views/effect_host.h"
#include "plugins/lattice/lattice_dsp.h"
#include "plugins/lattice/lattice_layout.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/meridel/meridel_layout.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/spectrel/spectrel_layout.h"

namespace ui = plat::ui;
using fxbench::OpenEffect;

namespace {

template <class Context>
void SetContext(OpenEffect& e, const Context& c) {
  auto set = e.lib.FindFunction<FXGUI_SetContext_Fn>("FXGUI_SetContext");
  set(e.h, c.data(), static_cast<int>(c.size()));
  ui::ProcessMessages();
}

void Repaint(benchmark::State& state, ui::WindowId display) {
  for (auto _ : state) {
    ui::Invalidate(display, nullptr, false);
    ui::UpdateWindow(display);
  }
}

}  // namespace

static void SpectrelResponseRepaint(benchmark::State& state) {
  namespace sl = spectrel::layout;
  OpenEffect e("spectrel", sl::kMainWidth, sl::kMainHeight);
  spectrel::Context c = spectrel::DefaultContext();
  for (int k = 0; k < spectrel::kCells; ++k) {
    c.SetF32(spectrel::ctx::Gain(0, k), float(3 * (k % 3) - 3));
    c.SetF32(spectrel::ctx::Gain(1, k), float(k - 4));
  }
  SetContext(e, c);
  Repaint(state, e.Child(sl::id::kDisplay, ZR2CTL_kClassFree, sl::kDisplayX, sl::kDisplayY));
}
BENCHMARK(SpectrelResponseRepaint)->Unit(benchmark::kMicrosecond);

static void MeridelPhaseRepaint(benchmark::State& state) {
  namespace ml = meridel::layout;
  OpenEffect e("meridel", ml::kMainWidth, ml::kMainHeight);
  meridel::Context c = meridel::DefaultContext();
  for (int k = 0; k < meridel::kCells; ++k) c.SetF32(meridel::ctx::Phase(k), float(40 * k - 70));
  SetContext(e, c);
  Repaint(state, e.Child(ml::id::kDisplay, ZR2CTL_kClassFree, ml::kDisplayX, ml::kDisplayY));
}
BENCHMARK(MeridelPhaseRepaint)->Unit(benchmark::kMicrosecond);

// The 15-dB scale button, on and off: the bands above 6 dB are clamped on the way down.
static void LatticeScaleChange(benchmark::State& state) {
  namespace ll = lattice::layout;
  OpenEffect e("lattice", ll::kMainWidth, ll::kMainHeight);
  lattice::Context c = lattice::DefaultContext();
  c.SetU32(lattice::ctx::kScale, 1);
  for (int b = 0; b < lattice::kBands; ++b) c.SetF32(lattice::ctx::Band(0, b), float(b % 3 == 0 ? 12 : -4));
  SetContext(e, c);
  const ui::WindowId scale = e.Child(ll::id::kScale15, ZR2CTL_kClassI2p);
  for (auto _ : state) e.Click(scale);
}
BENCHMARK(LatticeScaleChange)->Unit(benchmark::kMicrosecond);

// A key on a band fader: the callback, the block and its delta records, both cursors, the
// mini display repainted.
static void LatticeBandStepEndToEnd(benchmark::State& state) {
  namespace ll = lattice::layout;
  OpenEffect e("lattice", ll::kMainWidth, ll::kMainHeight);
  const ui::WindowId band = e.Child(ll::id::kBand + 12, ZR2CTL_kClassSlide);
  ui::SetFocus(band);
  int key = ui::key::kUp;
  FXGUI_DSPParamMessage m{};
  for (auto _ : state) {
    ui::InjectKey(key);
    ui::ProcessMessages();
    if (e.ask_new(e.h, &m) != 0 || m.kinds != FXGUI_PART_DELTA) state.SkipWithError("no delta records");
    key = key == ui::key::kDown ? ui::key::kUp : ui::key::kDown;
  }
}
BENCHMARK(LatticeBandStepEndToEnd)->Unit(benchmark::kMicrosecond);
