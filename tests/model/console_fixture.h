#pragma once
// A full 84-strip console on the current page 3 (of 10), every strip kind present:
//   strips 0..63 INPUT, each owning bus s (no side strip)
//   64, 65 AUX      -> mixes 0, 1        66, 67 GROUP   -> mixes 2, 3
//   68, 69 MATRIX   -> mixes 4, 5        83 MASTER      -> mixes 6 (own), 7 (side 77)
//   70 aux/group follower (6): mix 8 of AUX 64 with side 70
//   71 input follower (1): bus 64 of INPUT 0 with side 71
//   77 master follower (7), 78 SPEED, 79 VCA
//   80 MONITOR -> mixes 48, 49; 81 monitor follower (10): mix 9 of 80 with side 81
//   72..76 and 82 no strip (255)
// Console-state keys 30..33 follow strips 0, 64, 83 and 80. Every back-link points at the
// strip's first object. Outputs: mix 0 on processing channel 5, monitor mix 48 on channel 70
// (engine 0, the monitor selection), mix 2 on dio output 100 carried by core output 144.
// No mix holds an internal process. Insert entry 3 of table 0 is patched and held by
// processing object 7 (fed by input 10), so processing channel 3 is patched from group 4
// index 10. The page is consistent: the per-pass routines change nothing on it.
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"
#include "tests/model/model_fixture.h"

class ConsoleTest : public ModelTest {
 public:
  static constexpr int kPage = 3;

 protected:
  void SetUp() override {
    ModelTest::SetUp();
    State_Set(StateKey::PageCount, 10);
    State_Set(StateKey::CurrentPage, kPage);
    for (int b = 0; b < 105; ++b) SetBus(b, 255, 255);
    for (int m = 0; m < 50; ++m) SetMix(m, 255, 255);
    for (int s = 0; s < 84; ++s) SetKind(s, 255);
    for (int s = 0; s < 64; ++s) {
      SetKind(s, 0);
      SetBus(s, s, 255);
    }
    const int kinds[][2] = {{64, 3}, {65, 3}, {66, 4}, {67, 4}, {68, 5}, {69, 5}, {83, 2}, {70, 6},
                            {71, 1}, {77, 7}, {78, 8}, {79, 15}, {80, 9}, {81, 10}};
    for (const auto& k : kinds) SetKind(k[0], k[1]);
    for (int m = 0; m < 6; ++m) SetMix(m, 64 + m, 255);
    SetMix(6, 83, 255);
    SetMix(7, 83, 77);
    SetMix(8, 64, 70);
    SetMix(9, 80, 81);
    SetMix(48, 80, 255);
    SetMix(49, 80, 255);
    SetBus(64, 0, 71);
    State_Set(StateKey::LastInputStrip, 0);
    State_Set(StateKey::LastAuxGroupStrip, 64);
    State_Set(StateKey::LastMasterStrip, 83);
    State_Set(StateKey::LastMonitorStrip, 80);
    for (int s = 0; s < 84; ++s) Page_Init(kPage, PageSection::Strips, s, PageField::BackLink, 0, 0, 255);
    for (int s = 0; s < 64; ++s) SetBackLink(s, s);
    for (int m = 0; m < 6; ++m) SetBackLink(64 + m, m);
    SetBackLink(83, 6);
    SetBackLink(80, 48);
    for (int c = 0; c < 400; ++c) {
      Page_Init(kPage, PageSection::ProcChannels, c, PageField::Patch, 0, 0, 400);
      Page_Init(kPage, PageSection::ProcChannels, c, PageField::PatchKind, 0, 0, 255);
      Page_Init(kPage, PageSection::IoChannels, c, PageField::Patch, 0, 0, 400);
      Page_Init(kPage, PageSection::IoChannels, c, PageField::PatchKind, 0, 0, 255);
    }
    for (int m = 0; m < 50; ++m) Page_Init(kPage, PageSection::Mixes, m, PageField::MixChannel, 0, 0, 400);
    for (int o = 0; o < 104; ++o) {
      PageObj_Init(kPage, 22, o, objfield::kInsertTable, 255);
      PageObj_Init(kPage, 22, o, objfield::kInsertEntry, 255);
      Page_Init(kPage, PageSection::ProcObjects, o, PageField::Patch, 0, 0, 400);
    }
    for (int g : {23, 24})
      for (int m = 0; m < 50; ++m) {
        PageObj_Init(kPage, g, m, objfield::kInsertTable, 255);
        PageObj_Init(kPage, g, m, objfield::kInsertEntry, 255);
        // Show-wide, held by the live page: no mix has an internal process.
        PageObj_Init(PageBuf_Live(), g, m, objfield::kInternalProcess, 255);
      }
    for (int t = 0; t < 3; ++t)
      for (int e = 0; e < 64; ++e) ShowCfg_Set(static_cast<ShowCfgKey>(t), e, 18, 255);
    PatchProc(5, 14, 0);
    Page_Init(kPage, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, 5);
    PatchProc(70, 14, 48);
    Page_Init(kPage, PageSection::Mixes, 48, PageField::MixChannel, 0, 0, 70);
    PatchProc(100, 14, 2);
    PatchProc(144, 6, 20);
    Page_Init(kPage, PageSection::Mixes, 2, PageField::MixChannel, 0, 0, 144);
    ShowCfg_Set(ShowCfgKey::InsertTable0, 3, 18, 5);
    PageObj_Init(kPage, 22, 7, objfield::kInsertTable, 0);
    PageObj_Init(kPage, 22, 7, objfield::kInsertEntry, 3);
    Page_Init(kPage, PageSection::ProcObjects, 7, PageField::Patch, 0, 0, 10);
    PatchProc(3, 4, 10);
    Rec(kPage).bytes[page::kHdrModified] = 0;
  }

  static void SetBus(int bus, int owner, int side) {
    Page_Set(kPage, PageSection::Buses, bus, PageField::Owner, 0, 0, owner);
    Page_Set(kPage, PageSection::Buses, bus, PageField::SubIndex, 0, 0, side);
  }
  static void SetMix(int mix, int owner, int side) {
    Page_Set(kPage, PageSection::Mixes, mix, PageField::Owner, 0, 0, owner);
    Page_Set(kPage, PageSection::Mixes, mix, PageField::SubIndex, 0, 0, side);
  }
  static void SetBackLink(int strip, int object) {
    Page_Init(kPage, PageSection::Strips, strip, PageField::BackLink, 0, 0, object);
  }
  static int BackLink(int strip) { return Page_Get(kPage, PageSection::Strips, strip, PageField::BackLink); }
  // A processing channel patched with kind and index.
  static void PatchProc(int channel, int kind, int index) {
    Page_Init(kPage, PageSection::ProcChannels, channel, PageField::PatchKind, 0, 0, kind);
    Page_Init(kPage, PageSection::ProcChannels, channel, PageField::Patch, 0, 0, index);
  }
  static void PatchIo(int channel, int kind, int index) {
    Page_Init(kPage, PageSection::IoChannels, channel, PageField::PatchKind, 0, 0, kind);
    Page_Init(kPage, PageSection::IoChannels, channel, PageField::Patch, 0, 0, index);
  }
  static int MixChannel(int mix) { return Page_Get(kPage, PageSection::Mixes, mix, PageField::MixChannel); }
};
