// Speed of the tap delay's views, through its library from the run tree. Figures to hold:
//   GraphsRepaint (both graphs, back buffers and blits) under 3 ms;
//   HandleDragStepEndToEnd (context, block, both graphs, knobs, readouts) under 8 ms;
//   GainGraphLongestSpan (tempo 40, tap 8 on dotted whole notes, Time Ratio 2: 158 s)
//   under 2 ms, and the same span at a stored tempo of 1000 under 5 ms;
//   SendRTDataBothViewsOpen within 3x of PeakBarsBlitAlone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/zr2ctl_core.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_layout.h"

namespace ui = plat::ui;
namespace layout = rivulet::layout;

namespace {

ui::LResult Proc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) { return ui::DefaultWindowProc(w, m, wp, lp); }
void* Parent(ui::WindowId w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); }

// rivulet opened by its system name, one object with both views open, headless.
struct Delay {
  std::filesystem::path root;
  plat::sys::Library lib;
  FXGUI_Handle_Fn destroy = nullptr;
  FXGUI_End_Fn end = nullptr;
  FXGUI_SendRTData_Fn send_rt = nullptr;
  FXGUI_AskForDSPParam_Fn ask_new = nullptr;
  FXGUI_SetContext_Fn set_context = nullptr;
  void* h = nullptr;
  ui::WindowId main = ui::kNoWindow, mini = ui::kNoWindow;

  Delay() {
    ui::ResetWindowSystem();
    ui::UseVirtualClock(true);
    ui::SetStallHandler([](const std::string&) {});
    root = std::filesystem::temp_directory_path() / ("delay_views_bench_" + std::to_string(::getpid()));
    plat::sys::SetSettingsRoot(root);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
    lib = plat::sys::Library::Open("../plugs/rivulet.dll").value();
    std::filesystem::current_path(saved);
    auto init = lib.FindFunction<FXGUI_Init_Fn>("FXGUI_Init");
    auto create = lib.FindFunction<FXGUI_Create_Fn>("FXGUI_Create");
    auto provide = lib.FindFunction<FXGUI_ProvideInformations_Fn>("FXGUI_ProvideInformations");
    auto open_main = lib.FindFunction<FXGUI_OpenView_Fn>("FXGUI_OpenMainView");
    auto open_mini = lib.FindFunction<FXGUI_OpenView_Fn>("FXGUI_OpenMiniView");
    destroy = lib.FindFunction<FXGUI_Handle_Fn>("FXGUI_Destroy");
    end = lib.FindFunction<FXGUI_End_Fn>("FXGUI_End");
    send_rt = lib.FindFunction<FXGUI_SendRTData_Fn>("FXGUI_SendRTData");
    ask_new = lib.FindFunction<FXGUI_AskForDSPParam_Fn>("FXGUI_AskForNewDSPParam");
    set_context = lib.FindFunction<FXGUI_SetContext_Fn>("FXGUI_SetContext");
    init(nullptr);
    h = create(2, nullptr, nullptr);
    for (int kind : {FXGUI_PROVIDE_POLLED, FXGUI_PROVIDE_DELTA}) provide(h, kind, 1, nullptr);
    ui::SetScreenSize(plat::gfx::Size{1100, 720});
    ui::RegisterWindowClass(ui::WindowClass{"BenchHost", Proc});
    const ui::WindowId host = ui::CreateWindow(ui::CreateParams{
        "BenchHost", "effect", ui::style::kVisible, ui::Rect{0, 0, layout::kMainWidth, layout::kMainHeight + 50}, 0, 0});
    const ui::WindowId mini_host = ui::CreateWindow(
        ui::CreateParams{"BenchHost", "mini", ui::style::kVisible, ui::Rect{760, 20, 1057, 79}, 0, 0});
    open_main(h, Parent(host), 0, 50, layout::kMainWidth, layout::kMainHeight);
    open_mini(h, Parent(mini_host), 0, 0, 297, 59);
    main = ui::GetChildren(host).front();
    mini = ui::GetChildren(mini_host).front();
    ui::ProcessMessages();
    FXGUI_DSPParamMessage m{};
    ask_new(h, &m);
  }
  ~Delay() {
    destroy(h);
    end();
    ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root);
  }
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
