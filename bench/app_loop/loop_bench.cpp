// One main-loop pass headless, on a started console with a show (goals: under 2 ms of CPU
// with no input and no change, under 8 ms when the whole screen is redrawn), including the
// window system's paint and compositing of the changed screen. And a key pressed while the
// console is idle, acted on within 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "deskora/engine/input_event.h"

#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "deskora/screens/screens.h"
#include "deskora/app/startup.h"
#include "platform/sys/module.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace {

// Started once: a data folder of its own, a configuration saved by a first start, then a
// second start on it, so the console runs its show on the mix screen.
void Start() {
  static const bool started = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dkloop.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    std::filesystem::current_path(name.data());
    plat::sys::SetSettingsRoot(std::filesystem::path(name.data()) / "settings");
    plat::ui::SetHeadless(true);
    if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok()) std::abort();
    MainWindow_Create();
    Startup_Run();
    SysCfg_Save(2);
    Startup_ResetForTests();
    Startup_Run();
    SysCfg_Set(45, 0);  // no pass delay
    for (int i = 0; i < 5; ++i) AppIdle();
    plat::ui::ProcessMessages();
    return true;
  }();
  (void)started;
}

void BM_IdlePass(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    AppIdle();
    plat::ui::ProcessMessages();
  }
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);

void BM_FullRedrawPass(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    Screen_ForceReenter();
    AppIdle();
    plat::ui::ProcessMessages();
  }
}
BENCHMARK(BM_FullRedrawPass)->Unit(benchmark::kMicrosecond);

// The main loop runs as in the program, on the real clock, and waits between idle passes.
// Another thread presses a key (Up) while it waits; the time is from the press to the end
// of the pass that took it.
void BM_KeyWhileIdle(benchmark::State& state) {
  Start();
  const plat::ui::WindowId main = MainWindow_Form()->Handle();
  constexpr int kUpCode = 105;
  double worst = 0;
  for (auto _ : state) {
    std::atomic<std::int64_t> pressed{0};
    std::int64_t acted = 0;
    auto now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    // Runs before every pass: the one after the key's pass sees the key's event.
    const int key = plat::ui::AddIdleUpdate([&] {
      if (pressed.load() != 0 && InputEvent_GetCodeRaw() == kUpCode) {
        acted = now();
        plat::ui::Terminate(0);
      }
    });
    std::thread presser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));  // the loop is idle by now
      pressed = now();
      plat::ui::PostMessage(main, plat::ui::msg::kKeyDown, plat::ui::key::kUp, 0);
    });
    plat::ui::Run();
    presser.join();
    plat::ui::RemoveIdleUpdate(key);
    const double seconds = static_cast<double>(acted - pressed.load()) * 1e-9;
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_KeyWhileIdle)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
