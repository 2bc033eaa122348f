// Speed of the floating play list. Goals: the mix screen's full redraw with the play list
// visible (every painted rectangle tested against it) within 1.05 x of the same redraw
// without it (BM_MixRedrawPlaylistRatio measures the two side by side); a pass of the play
// list with nothing changed under 1 % of the idle main-loop pass; following a page change in
// a 500-page show and refreshing 500 rows each under 50 ms.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/screens/bench_console.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/selection.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/screens.h"
#include "deskora/windows/playlist.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"

namespace {

void PrepareMix() {
  // A screen larger than the console's 800 x 600, so that the play list, kept on the screen,
  // can stand clear of the mix screen.
  plat::ui::SetScreenSize({1600, 1200});
  bench_console::Build();
  Draw_SelectTarget(0);
  InputEvent_Clear();
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, 0);
  Screen_SetStateForTests({kScreenMix, kScreenMix, kScreenMix});
}

// Shown, following the page, auto-hide on, and beside the mix screen, away from everything
// it paints, so that every rectangle is tested and none hides it.
void ShowPlaylistAside() {
  Playlist_CreateForm();
  Playlist_ResetLayout();
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 0, 3000);
  ShowCfg_Set(ShowCfgKey::PlaylistBounds, 1, 3000);
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
  Playlist_Tick();
  Playlist_Tick();
  plat::ui::ProcessMessages();
}

void BM_MixRedrawWithoutPlaylist(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  PrepareMix();
  Playlist_DestroyForm();
  for (auto _ : state) {
    MixScreen_Enter();
    MixScreen_Run();
  }
}
BENCHMARK(BM_MixRedrawWithoutPlaylist)->Unit(benchmark::kMillisecond);

void BM_MixRedrawWithPlaylistVisible(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  PrepareMix();
  ShowPlaylistAside();
  if (!Playlist_IsVisible()) state.SkipWithError("the play list is not shown");
  for (auto _ : state) {
    MixScreen_Enter();
    MixScreen_Run();
  }
  if (ShowCfg_Get(ShowCfgKey::PlaylistShow) == 0) state.SkipWithError("the play list was hidden");
  Playlist_DestroyForm();
}
BENCHMARK(BM_MixRedrawWithPlaylistVisible)->Unit(benchmark::kMillisecond);

// CPU seconds of this thread.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two redraws above in alternating batches, so that a loaded machine weighs on both
// alike: the median over the batches of the CPU time with the play list shown over the time
// without it (goal: within 1.05).
void BM_MixRedrawPlaylistRatio(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  PrepareMix();
  const auto batch = [] {
    const double start = ThreadCpu();
    for (int i = 0; i < 40; ++i) {
      MixScreen_Enter();
      MixScreen_Run();
    }
    return ThreadCpu() - start;
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    Playlist_DestroyForm();
    const double without = batch();
    ShowPlaylistAside();
    const double with = batch();
    if (ShowCfg_Get(ShowCfgKey::PlaylistShow) == 0) state.SkipWithError("the play list was hidden");
    ratios.push_back(with / without);
  }
  Playlist_DestroyForm();
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_MixRedrawPlaylistRatio)->Iterations(25)->Unit(benchmark::kMillisecond);

void BM_PlaylistTickUnchanged(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  PrepareMix();
  ShowPlaylistAside();
  for (auto _ : state) Playlist_Tick();
  Playlist_DestroyForm();
}
BENCHMARK(BM_PlaylistTickUnchanged)->Unit(benchmark::kMicrosecond);

void FiveHundredPages() {
  bench_console::Build();
  for (int p = 1; p < 500; ++p) PageBuf_Copy(0, p);
  State_Set(StateKey::PageCount, 500);
  Screen_SetStateForTests({kScreenMix, kScreenMix, kScreenMix});
}

void BM_PlaylistFollowPageChange500(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  FiveHundredPages();
  ShowPlaylistAside();
  int page = 0;
  for (auto _ : state) {
    page = page == 250 ? 480 : 250;
    State_Set(StateKey::CurrentPage, page);
    Playlist_Tick();
  }
  Playlist_DestroyForm();
  State_Set(StateKey::CurrentPage, 0);
}
BENCHMARK(BM_PlaylistFollowPageChange500)->Unit(benchmark::kMillisecond);

void BM_PlaylistRefresh500(benchmark::State& state) {
  plat::ui::SetHeadless(true);
  FiveHundredPages();
  ShowPlaylistAside();
  for (auto _ : state) Playlist_Refresh();
  Playlist_DestroyForm();
}
BENCHMARK(BM_PlaylistRefresh500)->Unit(benchmark::kMillisecond);

}  // namespace
