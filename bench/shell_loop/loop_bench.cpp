// One main-loop pass headless, on a started console with a show (goals: under 2 ms of CPU
// with no input and no change, under 8 ms when the whole screen is redrawn), including the
// window system's paint and compositing of the changed screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/shell/draw.h"
#include "deskora/shell/main_window.h"
#include "deskora/shell/screens.h"
#include "deskora/shell/startup.h"
#include "platform/sys/module.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"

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

}  // namespace
