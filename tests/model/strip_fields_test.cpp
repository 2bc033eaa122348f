/*
 * Checks how strip, bus and mix fields written through Page_Set and Page_Init are stored, and what
 * Page_Get then answers. A field does not have to live in the page named in the call: it can land
 * in the console state, a page group of the show configuration or the live page buffer. The tests
 * therefore write through the page access and look at the place of storage as well as the value
 * read back. They also follow writes that spread to linked strips and buses, or between a strip
 * and the buses it owns. The fixture first frees the buses and mixes, so each test sets up just
 * the owners it needs.
 */
#include "deskora/model/strip_fields.h"

#include <gtest/gtest.h>

#include "deskora/engine/desk_input.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/page_access.h"
#include "deskora/model/show_config.h"
#include "model_fixture.h"

namespace {

using S = PageSection;
using F = PageField;

// A small console: every strip INPUT unless a test gives it another kind, every bus and mix
// free.
class StripFields : public ModelTest {
 protected:
  // Owner 255 means free. The base set-up has to come first, as these writes go to the pages it
  // prepares.
  void SetUp() override {
    ModelTest::SetUp();
    for (int b = 0; b < 105; ++b) Page_Set(0, S::Buses, b, F::Owner, 0, 0, 255);
    for (int m = 0; m < 50; ++m) Page_Set(0, S::Mixes, m, F::Owner, 0, 0, 255);
  }
};

TEST_F(StripFields, SpeedAndMonitorLevelsLiveInTheConsoleState) {
  SetKind(20, 8);  // SPEED
  SetKind(21, 9);  // MONITOR
  // The answer -9999 does not mean the write was refused: step 64 arrives in CrossfadeTime, and
  // the read turns it back into the same level.
  EXPECT_EQ(Page_Set(0, S::Strips, 20, F::Level, 0, 0, Gain_StepToDb(64)), -9999);
  EXPECT_EQ(State_Get(StateKey::CrossfadeTime), 64);
  EXPECT_EQ(Page_Get(0, S::Strips, 20, F::Level), Gain_StepToDb(64));
  EXPECT_EQ(Page_Init(0, S::Strips, 20, F::Level, 0, 0, 0), -9999);
  EXPECT_EQ(State_Get(StateKey::CrossfadeTime), 64) << "mode 2 stores nothing";

  // The selection decides which state key takes the level: with 1 it is MonitorLevel, where level
  // 0 is kept as step 102.
  State_Set(StateKey::MonitorSelection, 1);
  Page_Set(0, S::Strips, 21, F::Level, 0, 0, 0);
  EXPECT_EQ(State_Get(StateKey::MonitorLevel), 102);
  EXPECT_EQ(Page_Set(0, S::Strips, 21, F::Mute, 0, 0, 1), 0) << "a MONITOR strip answers 0";

  // A mix owned by the MONITOR strip 82 with no circuit selected uses key 10.
  SetKind(82, 9);
  Page_Set(0, S::Mixes, 48, F::Owner, 0, 0, 82);
  State_Set(StateKey::MonitorSelection, 3);
  Page_Set(0, S::Mixes, 48, F::Level, 0, 0, -300);
  EXPECT_EQ(State_Get(StateKey::MonitorLevelNone), 25);
  EXPECT_EQ(Page_Get(0, S::Mixes, 48, F::Level), -300);
  EXPECT_EQ(Page_Set(0, S::Mixes, 49, F::Level, 0, 0, 2000), 1058) << "other mixes keep their own level";
}

TEST_F(StripFields, LinkedMutesReachOnlyStripsThatAnswerTheSame) {
  for (int g = 0; g < 77; ++g) State_SetAt(StateKey::StripLinkOptions, 5, 0, g, 1);
  // Takes the strips out of their link groups, so that the three joined below are the only ones
  // sharing group 7.
  for (int s = 0; s < 84; ++s) Page_Set(0, S::Strips, s, F::LinkGroup, 0, 0, 255);
  SetKind(3, 3);  // an AUX in the same link group as inputs 1 and 2
  for (int s : {1, 2, 3}) Page_Set(0, S::Strips, s, F::LinkGroup, 0, 0, 7);
  // Strip 2 is muted ahead of strip 1 on purpose: a link that toggled would unmute it here, one
  // that copies the value leaves it at 1.
  Page_Set(0, S::Strips, 2, F::Mute, 0, 0, 1);
  Page_Set(0, S::Strips, 1, F::Mute, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Mute), 1) << "the same value, not a difference";
  EXPECT_EQ(Page_Get(0, S::Strips, 3, F::Mute), 0);
  Page_Set(0, S::Strips, 1, F::Mute, 0, 0, 0);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Mute), 0);
  Desk_SetCrossfadeLock(1);  // the faders grabbed
  Page_Set(0, S::Strips, 1, F::Mute, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Mute), 0);
  Desk_SetCrossfadeLock(0);

  for (int b : {4, 9}) Page_Set(0, S::Buses, b, F::LinkGroup, 0, 0, 12);
  Page_Set(0, S::Buses, 4, F::Mute, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::Buses, 9, F::Mute), 1);
  // Buses use the same option table as strips, indexed by link group, so clearing entry 12 stops
  // bus 9 from following bus 4 back to 0.
  State_SetAt(StateKey::StripLinkOptions, 5, 0, 12, 0);
  Page_Set(0, S::Buses, 4, F::Mute, 0, 0, 0);
  EXPECT_EQ(Page_Get(0, S::Buses, 9, F::Mute), 1) << "mute class off";
}

TEST_F(StripFields, BusOwnerComesFromTheCommonPageGroupUnlessFlagged) {
  // With page group 7 on page 5, the two stores can be told apart: 33 goes to common group 100 and
  // 44 to group 7. The bus flag then decides which one is read.
  Rec(5).bytes[page::kPageGroup] = 7;
  Page_Set(5, S::Buses, 10, F::Owner, 0, 0, 33);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kBusOwner, 10), 33);
  Page_Init(5, S::Buses, 10, F::Owner, 0, 0, 44);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 7, pgitem::kBusOwner, 10), 44) << "mode 2: the page's own group";
  EXPECT_EQ(Page_Get(5, S::Buses, 10, F::Owner), 33);
  State_SetAt(StateKey::BusFlag, 10, 0, 0, 1);
  EXPECT_EQ(Page_Get(5, S::Buses, 10, F::Owner), 44);
  Page_Set(5, S::Buses, 10, F::SubIndex, 0, 0, 80);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 7, pgitem::kBusSubIndex, 10), 80);
}

TEST_F(StripFields, MixOwnerIsShowWide) {
  // The owner set through page 12 is written to the live buffer and page 12's own bytes stay 0, so
  // page 3 reads 40 too.
  const int live = PageBuf_Live();
  EXPECT_EQ(Page_Set(12, S::Mixes, 5, F::Owner, 0, 0, 40), 40);
  EXPECT_EQ(Byte(live, page::MixOffset(5) + 5), 40);
  EXPECT_EQ(Byte(12, page::MixOffset(5) + 5), 0);
  // Page_Init answers 255 and stores nothing here: the owner is still 40 afterwards.
  EXPECT_EQ(Page_Init(12, S::Mixes, 5, F::Owner, 0, 0, 41), 255);
  EXPECT_EQ(Page_Get(3, S::Mixes, 5, F::Owner), 40);
  EXPECT_EQ(Page_Set(12, S::Mixes, 5, F::Resource, 0, 0, 17), 17);
  EXPECT_EQ(Byte(live, page::MixOffset(5) + 10), 17);
  EXPECT_EQ(Page_Set(12, S::Mixes, 5, F::Resource, 1, 0, 18), 18);
  EXPECT_EQ(State_GetAt(StateKey::MixAltResource, 5, 0, 0), 18);
  EXPECT_EQ(Page_Set(12, S::Mixes, 5, F::MixChannel, 0, 0, 999), 400);
}

TEST_F(StripFields, BusPanReadsTheCommonPanUntilIndependent) {
  Page_Init(0, S::Buses, 2, F::Route, 83, route::kPan, 60);  // the common pan
  Page_Init(0, S::Buses, 2, F::Route, 10, route::kPan, 30);  // the cell's own pan
  EXPECT_EQ(Page_Get(0, S::Buses, 2, F::Route, 10, route::kPan), 60);
  Page_Set(0, S::Buses, 2, F::Route, 83, route::kPan, 70);
  // Turning independence on overwrites the cell's earlier 30 with the common 70, so the pan heard
  // does not jump at that moment. Later writes stay in the cell, cut to 95.
  EXPECT_EQ(Page_Set(0, S::Buses, 2, F::Route, 10, route::kIndependentPan, 1), 1);
  EXPECT_EQ(Page_Get(0, S::Buses, 2, F::Route, 10, route::kPan), 70) << "the common pan was copied";
  Page_Set(0, S::Buses, 2, F::Route, 10, route::kPan, 99);
  EXPECT_EQ(Page_Get(0, S::Buses, 2, F::Route, 10, route::kPan), 95);
  EXPECT_EQ(Page_Get(0, S::Buses, 2, F::Route, 83, route::kPan), 70);
  EXPECT_EQ(Page_Set(0, S::Buses, 2, F::Route, 10, route::kPreFader, 1), 1);
  // Both flags share one byte: 0x40 | 0x20 is 0x60, so setting pre-fader must keep the independent
  // pan bit.
  EXPECT_EQ(Byte(0, page::BusCellOffset(2, 10) + 1), 0x40 | 0x20);
}

TEST_F(StripFields, ConnectionsTravelBetweenAStripAndItsBuses) {
  SetKind(40, 3);  // AUX
  SysCfg_Set(34, 2);
  for (int b : {6, 8}) Page_Set(0, S::Buses, b, F::Owner, 0, 0, 2);

  // Connecting the strip also connects the buses it owns, 6 and 8, with the same send; bus 7 is
  // free and stays out.
  EXPECT_EQ(Page_Set(0, S::Strips, 2, F::Route, 40, route::kOn, 1), 1);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Route, 40, route::kSend), 102) << "send on connect";
  for (int b : {6, 8}) {
    EXPECT_EQ(Page_Get(0, S::Buses, b, F::Route, 40, route::kOn), 1) << b;
    EXPECT_EQ(Page_Get(0, S::Buses, b, F::Route, 40, route::kSend), 102) << b;
  }
  EXPECT_EQ(Page_Get(0, S::Buses, 7, F::Route, 40, route::kOn), 0) << "not owned";

  // In the other direction the strip stays connected while one of its buses is, and drops out with
  // the last.
  Page_Set(0, S::Buses, 6, F::Route, 40, route::kOn, 0);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Route, 40, route::kOn), 1) << "bus 8 still connected";
  Page_Set(0, S::Buses, 8, F::Route, 40, route::kOn, 0);
  EXPECT_EQ(Page_Get(0, S::Strips, 2, F::Route, 40, route::kOn), 0);

  // Toward a MATRIX the buses connect without the 0 dB send.
  SetKind(41, 5);
  Page_Set(0, S::Strips, 2, F::Route, 41, route::kOn, 1);
  EXPECT_EQ(Page_Get(0, S::Buses, 6, F::Route, 41, route::kOn), 1);
  EXPECT_EQ(Page_Get(0, S::Buses, 6, F::Route, 41, route::kSend), 0);
  // A value other than 0 or 1 still ends the exchange.
  Page_Set(0, S::Strips, 2, F::Route, 41, route::kOn, 7);
  // Bus 8 was connected by the earlier write of 1, and the 7 neither disconnects it nor shows up
  // in it.
  EXPECT_EQ(Page_Get(0, S::Buses, 8, F::Route, 41, route::kOn), 1);
}

TEST_F(StripFields, StripCellRules) {
  SetKind(83, 2);  // MASTER
  SetKind(50, 5);  // MATRIX
  SetKind(51, 3);  // AUX
  EXPECT_EQ(Page_Get(0, S::Strips, 83, F::Route, 50, route::kSend), 102);
  EXPECT_EQ(Page_Set(0, S::Strips, 1, F::Route, 60, route::kSend, 5), 255) << "not to an INPUT strip";
  EXPECT_EQ(Page_Set(0, S::Strips, 1, F::Route, 51, route::kSend, 300), 127);
  Page_Set(0, S::Strips, 1, F::Route, 83, route::kPan, 20);
  EXPECT_EQ(Page_Get(0, S::Strips, 1, F::Route, 83, route::kPan), 20);
  SetKind(70, 2);  // another MASTER: its pan is the cell of column 83
  EXPECT_EQ(Page_Get(0, S::Strips, 1, F::Route, 70, route::kPan), 20);
  EXPECT_EQ(Page_Get(0, S::Strips, 1, F::Route, 51, route::kIndependentPan), 1);
  EXPECT_EQ(Page_Get(0, S::Strips, 1, F::Route, 83, route::kIndependentPan), 0);

  // Pre-fader goes to the strip's own buses, and reads back as their OR.
  Page_Set(0, S::Buses, 3, F::Owner, 0, 0, 1);
  Page_Set(0, S::Buses, 5, F::Owner, 0, 0, 1);
  // The answer is 0 although the write takes effect, since the flag is held by buses 3 and 5.
  EXPECT_EQ(Page_Set(0, S::Strips, 1, F::Route, 51, route::kPreFader, 1), 0);
  EXPECT_EQ(Page_Get(0, S::Buses, 3, F::Route, 51, route::kPreFader), 1);
  EXPECT_EQ(Page_Get(0, S::Buses, 5, F::Route, 51, route::kPreFader), 1);
  EXPECT_EQ(Page_Get(0, S::Strips, 1, F::Route, 51, route::kPreFader), 1);

  // Mix cells: sends to AUX and MATRIX, pan toward a MASTER only.
  EXPECT_EQ(Page_Set(0, S::Mixes, 4, F::Route, 1, route::kSend, 9), 255);
  EXPECT_EQ(Page_Set(0, S::Mixes, 4, F::Route, 50, route::kSend, 9), 9);
  EXPECT_EQ(Page_Set(0, S::Mixes, 4, F::Route, 83, route::kPan, 200), 95);
  EXPECT_EQ(Page_Set(0, S::Mixes, 4, F::Route, 51, route::kPan, 20), 255);
}

}  // namespace
