// Speed of the window system. Figures to hold:
//   ComposeAllChanged within 3x of FullFrameCopy (same run);
//   ComposeNothingChanged under 50 microseconds;
//   DispatchMouseEvent under 20 microseconds.
#include <benchmark/benchmark.h>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

using namespace plat::ui;

namespace {

// Compares the cost of composing the screen with that of a plain frame copy, and times the
// dispatch of one mouse move. Desk builds the same four overlapping windows for each benchmark
// that uses it, and settles them before the timed loop; its destructor resets the window system,
// so nothing carries over to the next one.
LResult Proc(WindowId w, unsigned m, WParam wp, LParam lp) { return DefaultWindowProc(w, m, wp, lp); }

struct Desk {
  WindowId main, child1, child2, popup;
  Desk() {
    ResetWindowSystem();
    UseVirtualClock(true);
    RegisterWindowClass(WindowClass{"Bench", Proc});
    main = CreateWindow(CreateParams{"Bench", "DESKORA", style::kVisible, Rect{0, 0, 800, 600}, 0, 0});
    child1 = CreateWindow(CreateParams{"Bench", "", style::kChild | style::kVisible, Rect{10, 10, 400, 300}, main, 0});
    child2 = CreateWindow(CreateParams{"Bench", "", style::kChild | style::kVisible, Rect{400, 300, 790, 590}, main, 0});
    // Covers 200..400 x 150..300 of child1 and 400..600 x 300..450 of child2, so composing has
    // overlaps to resolve.
    popup = CreateWindow(CreateParams{"Bench", "Popup", style::kVisible | style::kCaption | style::kToolWindow,
                                      Rect{200, 150, 600, 450}, main, 0});
    // Creation leaves messages and a first compose to do; both are done here so that the first
    // timed iteration doesn't pay for them.
    ProcessMessages();
    ComposeScreen();
  }
  ~Desk() { ResetWindowSystem(); }
};

}  // namespace

static void FullFrameCopy(benchmark::State& state) {
  plat::gfx::Image src(800, 600, 0xFF123456u), dst(800, 600);
  plat::gfx::Canvas c(dst);
  for (auto _ : state) {
    c.Copy(Point{0, 0}, src, src.bounds());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullFrameCopy);

static void ComposeAllChanged(benchmark::State& state) {
  Desk d;
  for (auto _ : state) {
    // The canvases are fetched but not drawn on: this fetch is all that happens to the windows
    // between two composes.
    for (WindowId w : {d.main, d.child1, d.child2, d.popup}) WindowCanvas(w);
    benchmark::DoNotOptimize(ComposeScreen().data());
  }
}
BENCHMARK(ComposeAllChanged);

static void ComposeNothingChanged(benchmark::State& state) {
  Desk d;
  for (auto _ : state) benchmark::DoNotOptimize(ComposeScreen().data());
}
BENCHMARK(ComposeNothingChanged);

static void DispatchMouseEvent(benchmark::State& state) {
  Desk d;
  int x = 0;
  for (auto _ : state) {
    // x runs 100 to 115 and starts over, so each move differs from the one before. The points lie
    // in child1, left of the popup at 200.
    InjectMouseMove(Point{100 + (x++ & 15), 100});
    ProcessOneMessage();
  }
}
BENCHMARK(DispatchMouseEvent);
