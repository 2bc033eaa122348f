// Speed of the compressor's views, through its library from the run tree. Figures to hold:
//   SendRTDataBothViewsOpen within 3x of MeterRectanglesBlitAlone (kavi calls it every
//   pass for every shown effect);
//   SideChainResponseRepaint under 2 ms; TransferCurveRepaint under 1 ms;
//   KnobStepEndToEnd under 4 ms (a drag follows the mouse at display rate).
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
#include "plugins/bastion/bastion_layout.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/zr2ctl_core.h"

namespace ui = plat::ui;
namespace layout = bastion::layout;

namespace {

ui::LResult Proc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) { return ui::DefaultWindowProc(w, m, wp, lp); }
void* Parent(ui::WindowId w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); }

// bastion opened by its system name, one object with both views open, headless.
struct Compressor {
  std::filesystem::path root;
  plat::sys::Library lib;
  FXGUI_Handle_Fn destroy = nullptr;
  FXGUI_End_Fn end = nullptr;
  FXGUI_SendRTData_Fn send_rt = nullptr;
  FXGUI_AskForDSPParam_Fn ask_new = nullptr;
  void* h = nullptr;
  ui::WindowId main = ui::kNoWindow, mini = ui::kNoWindow;

  Compressor() {
    ui::ResetWindowSystem();
    ui::UseVirtualClock(true);
    ui::SetStallHandler([](const std::string&) {});
    root = std::filesystem::temp_directory_path() / ("views_bench_" + std::to_string(::getpid()));
    plat::sys::SetSettingsRoot(root);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
    lib = plat::sys::Library::Open("../plugs/bastion.dll").value();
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
  ~Compressor() {
    destroy(h);
    end();
    ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root);
  }
  ui::WindowId Child(unsigned id, const char* cls) const {
    for (ui::WindowId c : ui::GetChildren(main))
      if (ui::GetControlId(c) == static_cast<int>(id) && ui::GetClassName(c) == cls) return c;
    return ui::kNoWindow;
  }
  void Click(ui::WindowId w) {
    const ui::Point p = ui::ClientToScreen(w, ui::Point{4, 4});
    ui::InjectMouseMove(p);
    ui::InjectClick(p);
    ui::ProcessMessages();
    ui::AdvanceTime(1000);
  }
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
