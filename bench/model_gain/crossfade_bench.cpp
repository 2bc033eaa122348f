// One crossfade step (timing, the three recalls and the interpolation of every level,
// send, pan, processing byte and input gain) on a full page: 64 INPUT strips with their
// buses, AUX, GROUP, MATRIX, MONITOR and MASTER strips owning all 50 mixes, every send and
// pan different on the two pages. Goal: under 10 ms a step.
//
// Also the four gain block senders over the same page, for reference.
#include <benchmark/benchmark.h>

#include <chrono>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/gain_senders.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_config.h"
#include "platform/sys/clock.h"

namespace {

void Setup() {
  PageBuf_Allocate();
  State_Set(StateKey::PageCount, 3);
  State_Set(StateKey::CurrentPage, 0);
  State_Set(StateKey::CrossfadeTime, 64);
  const auto kind = [](int strip, int k) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, 75, strip, k); };
  for (int s = 0; s < 64; ++s) kind(s, 0);
  for (int s = 64; s < 84; ++s) kind(s, s < 72 ? 3 : s < 80 ? 4 : s < 82 ? 5 : s == 82 ? 9 : 2);
  for (int b = 0; b < 105; ++b) {
    Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, b < 64 ? b : 255);
    Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
  }
  for (int m = 0; m < 50; ++m) {
    Page_Init(PageBuf_Live(), PageSection::Mixes, m, PageField::Owner, 0, 0, m >= 48 ? 82 : 64 + m % 20);
    Page_Init(PageBuf_Live(), PageSection::Mixes, m, PageField::SubIndex, 0, 0, 255);
  }
  for (int p = 0; p < 2; ++p) {
    for (int s = 0; s < 84; ++s) {
      Page_Init(p, PageSection::Strips, s, PageField::Level, 0, 0, p == 0 ? -300 : 0);
      for (int to = 64; to < 84; ++to) {
        Page_Init(p, PageSection::Strips, s, PageField::Route, to, route::kOn, 1);
        Page_Init(p, PageSection::Strips, s, PageField::Route, to, route::kSend, p == 0 ? 20 : 100);
        Page_Init(p, PageSection::Strips, s, PageField::Route, to, route::kPan, p == 0 ? 10 : 80);
      }
    }
    for (int b = 0; b < 104; ++b) Page_Init(p, PageSection::Buses, b, PageField::Level, 0, 0, p == 0 ? -300 : 0);
  }
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 9999);
}

void BM_CrossfadeStep(benchmark::State& state) {
  Setup();
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  Xfade_Reset();
  Xfade_Start(1);
  for (auto _ : state) {
    clock.Advance(std::chrono::milliseconds(1));
    Xfade_Step();
  }
  if (!Xfade_IsRunning()) state.SkipWithError("the crossfade ended");
  Xfade_Reset();
}
BENCHMARK(BM_CrossfadeStep)->Unit(benchmark::kMillisecond);

void BM_GainBlocks(benchmark::State& state) {
  Setup();
  MixColumnOrder order{};
  MixColumns column{};
  for (int i = 0; i < 50; ++i) order[i] = column[i] = static_cast<uint8_t>(i);
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  for (auto _ : state) {
    Gain_SendMixBlock(order);
    for (int b = 0; b < 104; ++b) Gain_SendChannelBlock(b, order);
    for (int m = 0; m < 48; ++m) Gain_SendMatrixBlock(m, column, order, m);
    Gain_SendBusBlock(48, column, order, 1, 0);
    Gain_SendBusBlock(49, column, order, 1, 0);
  }
}
BENCHMARK(BM_GainBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
