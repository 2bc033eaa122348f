// Speed of the console's own controls on the headless window system. Goals: a fader move
// under a tenth of that fader's full repaint; 31 faders set to new positions under a tenth
// of the 8 ms redrawing budget of a pass (0.8 ms); a tab strip of 19 tabs fully repainted
// under a quarter of it (2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "deskora/windows/controls/fader.h"
#include "deskora/windows/controls/onglet.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace {

std::unique_ptr<plat::ui::Form> MakeForm() {
  plat::ui::ResetWindowSystem();
  auto form = std::make_unique<plat::ui::Form>();
  form->SetBorderStyle(plat::ui::BorderStyle::None);
  form->SetBounds(plat::ui::Rect{0, 0, 800, 600});
  form->Show();
  plat::ui::ProcessMessages();
  return form;
}

// The graphic-EQ window's faders: 31 side by side.
std::vector<std::unique_ptr<TFader>> MakeFaders(plat::ui::Form& form, int n) {
  std::vector<std::unique_ptr<TFader>> faders;
  for (int i = 0; i < n; ++i) {
    auto f = std::make_unique<TFader>(&form);
    f->SetLeft(10 + 20 * i);
    f->SetTop(40);
    f->Loaded();
    faders.push_back(std::move(f));
  }
  plat::ui::ProcessMessages();
  return faders;
}

void BM_FaderMove(benchmark::State& state) {
  auto form = MakeForm();
  auto faders = MakeFaders(*form, 1);
  int pos = 0;
  for (auto _ : state) {
    pos = pos == 40 ? 200 : 40;
    faders[0]->SetFaderPos(pos);
  }
  faders.clear();
}
BENCHMARK(BM_FaderMove);

void BM_FaderFullRepaint(benchmark::State& state) {
  auto form = MakeForm();
  auto faders = MakeFaders(*form, 1);
  for (auto _ : state) faders[0]->Repaint();
  faders.clear();
}
BENCHMARK(BM_FaderFullRepaint);

void BM_ThirtyOneFadersMove(benchmark::State& state) {
  auto form = MakeForm();
  auto faders = MakeFaders(*form, 31);
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 31; ++i) faders[static_cast<std::size_t>(i)]->SetFaderPos((round * 37 + i * 11) % 256);
  }
  faders.clear();
}
BENCHMARK(BM_ThirtyOneFadersMove);

void BM_TabStrip19Repaint(benchmark::State& state) {
  auto form = MakeForm();
  TOnglet tabs(form.get());
  tabs.SetNbOnglet(19);
  tabs.SetLarg(40);
  for (int i = 0; i < 19; ++i) tabs.SetOngletLabel(i, "TAB " + std::to_string(i + 1));
  tabs.SetAllume(3, true);
  tabs.SetColorLabelEnabled(2, true);
  plat::ui::ProcessMessages();
  for (auto _ : state) tabs.Repaint();
}
BENCHMARK(BM_TabStrip19Repaint);

}  // namespace
