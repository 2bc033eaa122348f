#pragma once
// The one-page 84-strip console the screen benchmarks run on: 64 input strips on their own
// buses, two aux, two group and two matrix pairs with their mixes, the master, a VCA and a
// SPEED strip, and the screen pictures loaded. Laid out afresh for every benchmark, so that
// each starts from the same state whatever the ones before it left, alone or in the whole
// program.

#include <cstdlib>

#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_record.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "platform/sys/module.h"

namespace bench_console {

inline constexpr int kPage = 0;

inline void SetKind(int strip, int kind) {
  ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind);
}
inline void SetMix(int mix, int owner) { Page_Set(kPage, PageSection::Mixes, mix, PageField::Owner, 0, 0, owner); }

// Lays the console out: the pictures once per program, the state every time.
inline void Build() {
  static const bool loaded = Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok();
  if (!loaded) std::abort();
  State_Block() = ConsoleState{};
  SysCfg_Block() = SystemConfig{};
  PageBuf_Allocate();
  *PageBuf_Get(kPage) = PageRecord{};
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::CurrentPage, kPage);
  const auto set_bus = [](int bus, int owner) {
    Page_Set(kPage, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
  };
  for (int b = 0; b < 105; ++b) set_bus(b, 255);
  for (int m = 0; m < 50; ++m) SetMix(m, 255);
  for (int s = 0; s < 84; ++s) SetKind(s, 255);
  for (int s = 0; s < 64; ++s) {
    SetKind(s, 0);
    set_bus(s, s);
  }
  const int kinds[][2] = {{64, 3}, {65, 3}, {66, 4}, {67, 4}, {68, 5}, {69, 5}, {83, 2}, {78, 8}, {80, 9}};
  for (const auto& k : kinds) SetKind(k[0], k[1]);
  for (int m = 0; m < 6; ++m) SetMix(m, 64 + m);
  SetMix(6, 83);
}

}  // namespace bench_console
