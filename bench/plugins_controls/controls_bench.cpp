// Speed of the plug-ins' knobs, sliders, precision popup and time-entry dialog. Figures to
// hold:
//   KnobStepWithRepaint within 4x of KnobRectangleCopy (same run);
//   PrecisionPopupDragStep under 1 ms;
//   SetValuesOf31BandFaders under 0.5 ms in total;
//   TimeEntryEdit under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gfx/pictures.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl.h"

namespace ui = plat::ui;

namespace {

// Times the control library's knob, precision popup, sliders and time-entry dialog by sending them
// messages and calls directly, with no real display. Each benchmark builds a Library first, which
// starts the window system and the control library and makes the host window, and then puts its
// controls on that host. The loops alternate between two states, so every step is a change and the
// controls end up where they began or one step away.
ui::LResult Proc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) { return ui::DefaultWindowProc(w, m, wp, lp); }
void Ignore(void*, unsigned, float) {}

// The control library on a headless window system, with a host window and its pictures.
struct Library {
  std::filesystem::path root;
  plat::gfx::Image background, track, thumb;
  ui::WindowId host = ui::kNoWindow;
  Library() {
    ui::ResetWindowSystem();
    ui::UseVirtualClock(true);
    ui::SetStallHandler([](const std::string&) {});
    // The process id keeps two runs at the same time out of each other's folder, which the
    // destructor deletes.
    root = std::filesystem::temp_directory_path() / ("controls_bench_" + std::to_string(::getpid()));
    // Set before ZR2CTL_Init, so that the temporary folder is already the settings root when the
    // library starts.
    plat::sys::SetSettingsRoot(root);
    ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Bench", nullptr);
    background = plat::gfx::LoadPicture(plat::sys::ThisModule(), 920).value();
    track = plat::gfx::LoadPicture(plat::sys::ThisModule(), 930).value();
    thumb = plat::gfx::LoadPicture(plat::sys::ThisModule(), 931).value();
    ui::RegisterWindowClass(ui::WindowClass{"BenchHost", Proc});
    host = ui::CreateWindow(ui::CreateParams{"BenchHost", "host", ui::style::kVisible, ui::Rect{0, 0, 800, 600}, 0, 0});
  }
  ~Library() {
    // The library ends while the window system still exists, and the settings root is put back
    // before its folder is deleted.
    ZR2CTL_End();
    ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root);
  }
  ui::WindowId Knob(int x = 20, int y = 20) {
    // The effects' usual knob: 27 x 27, a 261 degree sweep.
    return ZR2CTL_CreateRotatif(host, 1, x, y, 27, 27, 0x411000F0, &background, 14, 14, 220, 319, 9, 4, 3, 0.0f,
                                1.0f, 0.02f, 0.002f, Ignore, nullptr);
  }
};

}  // namespace

static void KnobRectangleCopy(benchmark::State& state) {
  Library lib;
  const ui::WindowId knob = lib.Knob();
  for (auto _ : state) {
    // 20..47 is 27 each way: the knob's own size, at the default place Knob() gives it.
    ui::WindowCanvas(knob).Copy(ui::Point{0, 0}, lib.background, ui::Rect{20, 20, 47, 47});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(KnobRectangleCopy);

static void KnobStepWithRepaint(benchmark::State& state) {
  Library lib;
  const ui::WindowId knob = lib.Knob();
  ui::ProcessMessages();
  int key = ui::key::kRight;
  for (auto _ : state) {
    ui::SendMessage(knob, ui::msg::kKeyDown, static_cast<ui::WParam>(key), 1);
    // Right and left take turns, so the knob swings between neighbouring values instead of running
    // to the end of its range, where a further press would change nothing.
    key = key == ui::key::kRight ? ui::key::kLeft : ui::key::kRight;
  }
}
BENCHMARK(KnobStepWithRepaint);

static void PrecisionPopupDragStep(benchmark::State& state) {
  Library lib;
  const ui::WindowId knob = lib.Knob();
  // The popup is opened by this command, so its window can be asked for only afterwards.
  ZR2CTL_SendCommand(knob, ZR2CTL_CMD_ADJUST, 0);
  const ui::WindowId popup = ZR2CTL_AdjustWindow();
  ui::ProcessMessages();
  // The button goes down at y 100, where the loop's y also starts, so the first move, to 101, is
  // already a drag of one pixel.
  ui::SendMessage(popup, ui::msg::kLButtonDown, ui::mouse_flags::kLeft, ui::PointParam(20, 100));
  int y = 100;
  for (auto _ : state) {
    y = y == 100 ? 101 : 100;  // one row down, one row up
    ui::SendMessage(popup, ui::msg::kMouseMove, ui::mouse_flags::kLeft, ui::PointParam(20, y));
  }
  ui::SendMessage(popup, ui::msg::kLButtonUp, 0, ui::PointParam(20, y));
}
BENCHMARK(PrecisionPopupDragStep);

static void SetValuesOf31BandFaders(benchmark::State& state) {
  Library lib;
  std::vector<ui::WindowId> bands;
  for (int i = 0; i < 31; ++i)
    bands.push_back(ZR2CTL_CreateSlide(lib.host, static_cast<unsigned>(i), 10 + 16 * i, 200, 0x41120000, &lib.track,
                                       &lib.thumb, -6.0f, 6.0f, 0.0f, 0.1f, 1, 0, 0, 1, Ignore, nullptr));
  ui::ProcessMessages();
  float v = 1.0f;
  for (auto _ : state) {
    // The pairs are -1 and 0.5, then 1 and -0.5. Both values change in each iteration and stay
    // within the faders' -6 to 6. One iteration sets all 31, so the time reported is the total.
    v = -v;
    for (ui::WindowId b : bands) ZR2CTL_Slide_SetValues(b, v, -v / 2);
  }
}
BENCHMARK(SetValuesOf31BandFaders);

static void TimeEntryEdit(benchmark::State& state) {
  Library lib;
  // The timed loop runs inside the dialog: the script is queued first, ZR2CTL_EnterTime then opens
  // the dialog and runs it, and m.Close() lets that call return. The capture of state by reference
  // holds because this function is still waiting in the call.
  ui::PushModalScript([&state](ui::ModalContext& m) {
    const ui::WindowId ms = ui::GetDlgItem(m.window(), ZR2CTL_TIME_MS);
    ui::ProcessMessages();
    bool odd = false;
    for (auto _ : state) {
      odd = !odd;
      ui::SetWindowText(ms, odd ? "1.5" : "2.5");
      ui::ProcessMessages();  // the rewritten fields paint
    }
    m.Close();
  });
  ZR2CTL_EnterTime(lib.host, 0x7E0, 10, 10, 1.0f);
}
BENCHMARK(TimeEntryEdit);
