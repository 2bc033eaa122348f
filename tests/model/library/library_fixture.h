#pragma once
// A show model in a fresh data folder with the processing library at its defaults, and one
// page (current page 0 of 3) whose strips reach every kind of processing record:
//   strip 0 INPUT: bus 0, processing object 0, fed by input 3 on a PW8 (analog) board
//   strip 10 AUX: mix 0, output channel 10 on a QB8 board (the mix-process records 0)
// Board slots of engine 0: 0 PW8, 1 QB8 (outputs 8..15), 2 KX8 (outputs 16..23), 3 QY8
// (digital inputs 24..31).
#include "deskora/screens/mix_screen.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/proclib.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"
#include "deskora/screens/screens.h"
#include "tests/support/text_entry_seam.h"
#include "tests/model/files/show_fixture.h"
#include "tests/support/call_record.h"

class LibraryTest : public ShowModelTest {
 protected:
  static constexpr int kInput = 3;
  static constexpr int kDigitalInput = 25;
  static constexpr int kQb8Output = 10;
  static constexpr int kKx8Output = 17;

  void SetUp() override {
    ShowModelTest::SetUp();
    ProcLib_Init();
    call_record::calls.clear();
    text_entry_seam::Reset();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 0);
    const int boards[][2] = {{0, 1}, {1, 6}, {2, 5}, {3, 3}};
    for (const auto& b : boards) State_SetAt(StateKey::BoardTable, b[0], 0, 0, b[1]);
    for (int s = 0; s < 84; ++s) Kind(s, 255);
    for (int b = 0; b < 105; ++b) Page_Init(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
    for (int m = 0; m < 50; ++m) Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
    Kind(0, 0);
    Page_Init(0, PageSection::Buses, 0, PageField::Owner, 0, 0, 0);
    Page_Init(0, PageSection::Buses, 0, PageField::SubIndex, 0, 0, 255);
    Page_Init(0, PageSection::Buses, 0, PageField::Patch, 0, 0, 0);
    Page_Init(0, PageSection::Strips, 0, PageField::BackLink, 0, 0, 0);
    FeedFrom(kInput);
    Kind(10, 3);
    // Mix owners are show-wide: a set reaches the live buffer that keeps them.
    Page_Set(0, PageSection::Mixes, 0, PageField::Owner, 0, 0, 10);
    Page_Set(0, PageSection::Mixes, 0, PageField::SubIndex, 0, 0, 255);
    Page_Init(0, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, kQb8Output);
    Page_Init(0, PageSection::Strips, 10, PageField::BackLink, 0, 0, 0);
    SelectInput();
  }
  void TearDown() override {
    MixScreen_SetPanelMode(0);
    ProcLib_Init();
    ShowModelTest::TearDown();
  }

  static void Kind(int strip, int kind) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind); }
  // The input strip's processing object takes its signal from input channel io.
  static void FeedFrom(int io) { Page_Init(0, PageSection::ProcObjects, 0, PageField::Patch, 0, 0, io); }
  static void SelectInput() { State_Set(StateKey::CurrentStrip, 0); }
  // The AUX strip, its output channel (panel mode 0) or a mix-process record (1).
  static void SelectOutput(int channel, int panel_mode = 0) {
    State_Set(StateKey::CurrentStrip, 10);
    Page_Init(0, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, channel);
    MixScreen_SetPanelMode(panel_mode);
  }
};
