/*
 * Drives the selection, delay and panel calls and checks the state, page fields and shown texts
 * they leave behind. SelectionTest starts from the ten-page show of PagesTest and adds status bar
 * draws to the shared call record. KaviTargetTest then aims the target at processing column 2,
 * DelayLineTest at processing object 6 of strip 0, and the toggles and delay calls act on whatever
 * that target names. Screen, board table and current page therefore have to be set before the call
 * under test. A target, owner or line that reads 255 means there is none.
 */
#include "deskora/screens/screens.h"
#include "deskora/model/selection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "deskora/engine/desk_input.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "deskora/model/topology.h"
#include "tests/support/scripted_operator.h"
#include "deskora/screens/status_bar.h"
#include "pages_fixture.h"
#include "tests/support/call_record.h"

namespace {


// The status bar's entries join the call record, to check their place in order.
class SelectionTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Installed after the base setup, so draws made during that setup do not reach this observer.
    // An entry joins the routine and its force argument, as in "StatusBar_DrawPageNames 1".
    StatusBar_SetCallObserverForTests([](const char* routine, int force) {
      call_record::calls.push_back(std::string(routine) + " " + std::to_string(force));
    });
  }
  void TearDown() override {
    // The observer goes before the base teardown runs, so nothing drawn there is added to the
    // record.
    StatusBar_SetCallObserverForTests(nullptr);
    PagesTest::TearDown();
  }
};

// The fixture's page count is 10, so pages 0 to 9 exist and the calls with 10 and -1 fall just
// outside either end. The empty call record shows that a refused change does not redraw the page
// names.
TEST_F(SelectionTest, GotoPageIsRefusedOnTheBuilderAndPastTheCount) {
  State_Set(StateKey::CurrentPage, 3);
  Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
  Sel_GotoPage(7);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"You can't change page in this screen"});
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 3);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  Sel_GotoPage(10);
  Sel_GotoPage(-1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 3);
  EXPECT_TRUE(call_record::calls.empty());
}

// From page 3 to page 7: the isolated level stays, the effect settings of page 3 are stored
// before the page changes and those of page 7 applied after.
TEST_F(SelectionTest, GotoPageKeepsIsolatedPartsAndSwapsEffectSettings) {
  // Rack 2 lies on board slot 0 (2 / 8 = 0), so that slot is the one given the effects board.
  EffectsBoard(0);
  PageBuf_Allocate();
  for (int p : {3, 7}) PageInit_ResetPage(p, "P");
  State_Set(StateKey::CurrentPage, 3);
  // Only strip 5 is isolated. Strip 6 is the control: without the flag it must come up with page
  // 7's own -300.
  State_SetAt(StateKey::RelaxStrips, 5, 12, 0, 1);
  Page_Init(3, PageSection::Strips, 5, PageField::Level, 0, 0, -100);
  Page_Init(7, PageSection::Strips, 5, PageField::Level, 0, 0, -300);
  Page_Init(7, PageSection::Strips, 6, PageField::Level, 0, 0, -300);
  FakePlugin& fx = Place(2, 1, "REVERB", 8, 0x33);
  // The two fill bytes tell the directions apart: 0x33 is live in the plug-in and must end in page
  // 3, 0x77 is stored in page 7 and must reach the plug-in. The stored size has to equal the
  // plug-in's 8 bytes, since the fake's SetContext copies nothing on a mismatch.
  StoreHalf(7, 2, 1, 8, 0x77);

  // Gives the input state a known start, so the hold checked at the end comes from the page
  // change.
  Desk_ResetInputState();
  Sel_GotoPage(7);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 7);
  EXPECT_EQ(Page_Get(7, PageSection::Strips, 5, PageField::Level), -100);
  EXPECT_EQ(Page_Get(7, PageSection::Strips, 6, PageField::Level), -300);
  EXPECT_EQ(Half(3, 2, 1)[0], 0x33);     // stored into the page left
  EXPECT_EQ(fx.context[0], 0x77);        // the new page's settings applied
  // The fake logs context reads and writes but not size queries. Both reads must come before the
  // write: applying first would put page 7's 0x77 into page 3.
  EXPECT_EQ(calls_, (std::vector<std::string>{"2/1 get", "2/1 get", "2/1 set"}));
  EXPECT_EQ(call_record::calls,
            (std::vector<std::string>{"StatusBar_DrawPageNames 1"}));
  EXPECT_EQ(Desk_InputState().input_hold, 1) << "the surface's full refresh asked";
}

// The stored number can be stale after the page count shrinks, so the reader checks it against the
// count of 10: 9 is returned as it is, 10 and 500 read as 0.
TEST_F(SelectionTest, CurrentPageReadsZeroAtOrPastTheCount) {
  State_Set(StateKey::CurrentPage, 9);
  EXPECT_EQ(Sel_GetPage(), 9);
  State_Set(StateKey::CurrentPage, 10);
  EXPECT_EQ(Sel_GetPage(), 0);
  State_Set(StateKey::CurrentPage, 500);
  EXPECT_EQ(Sel_GetPage(), 0);
  Sel_SetPreviewPage(9);
  // The preview page is checked when set instead: 10 is ignored and the earlier 9 stays.
  Sel_SetPreviewPage(10);
  EXPECT_EQ(Sel_GetPreviewPage(), 9);
}

TEST_F(SelectionTest, ProcessingColumnMoves) {
  // A column from 1 to 63 is taken directly, while column 0 leaves the move to the code. Codes 121
  // and 122 step down and up and wrap within 0 to 63. Code 109 adds 32 in the lower half (10 to
  // 42) and 105 subtracts it in the upper half (40 to 8); a column already in the wanted half
  // stays. Column 64 and code 99 change nothing.
  struct Case {
    int from, column, code, to;
  } cases[] = {
      {0, 0, 121, 63}, {5, 0, 121, 4}, {63, 0, 122, 0}, {40, 0, 109, 40}, {10, 0, 109, 42},
      {40, 0, 105, 8}, {20, 0, 105, 20}, {7, 30, 0, 30}, {7, 64, 0, 7}, {7, 0, 99, 7},
  };
  for (const auto& c : cases) {
    State_Set(StateKey::ProcColumn, c.from);
    Sel_MoveProcColumn(c.column, c.code);
    EXPECT_EQ(State_Get(StateKey::ProcColumn), c.to) << c.from << " " << c.code;
  }
}

TEST_F(SelectionTest, StripSelectionFollowsTheFamilies) {
  PageObj_Set(0, objgroup::kStrips, 20, objfield::kStripKind, stripkind::kMaster);
  PageObj_Set(0, objgroup::kStrips, 21, objfield::kStripKind, stripkind::kAux);
  PageObj_Set(0, objgroup::kStrips, 22, objfield::kStripKind, stripkind::kNone);
  // Each call records the strip as the last of its family; only a second argument of 1 also makes
  // it current. Strip 4 is therefore the last input strip while 21 remains current.
  Sel_SetStrip(20, 0);
  Sel_SetStrip(21, 1);
  Sel_SetStrip(4, 0);
  Sel_SetStrip(22, 1);  // no kind: nothing
  Sel_SetStrip(84, 1);
  EXPECT_EQ(State_Get(StateKey::LastMasterStrip), 20);
  EXPECT_EQ(State_Get(StateKey::LastAuxGroupStrip), 21);
  EXPECT_EQ(State_Get(StateKey::LastInputStrip), 4);
  EXPECT_EQ(State_Get(StateKey::CurrentStrip), 21);
  EXPECT_EQ(Sel_CountStrips(), 83);

  // A current strip whose kind became none is replaced by the last INPUT strip.
  PageObj_Set(0, objgroup::kStrips, 21, objfield::kStripKind, stripkind::kNone);
  // The kind is checked when the strip is read, so changing a kind needs no new selection. Strip
  // 21 was the last aux or group strip, yet the fallback is input strip 4.
  EXPECT_EQ(Sel_GetStrip(), 4);
  Sel_SetStrip(9, 1);
  EXPECT_EQ(Sel_GetStrip(), 9);
  EXPECT_EQ(State_Get(StateKey::LastInputStrip), 9);
}

// Kavi screen, column 2 on a processed output board (KX8D).
class KaviTargetTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    PageInit_ResetPage(0, "P");
    State_Set(StateKey::CurrentPage, 0);
    State_SetAt(StateKey::BoardTable, 0, 0, 0, 5);
    Screen_SetStateForTests({kScreenKavi, 0, kScreenKavi});
    State_Set(StateKey::ProcColumn, 2);
  }
  static int Delay() { return Page_Get(0, PageSection::ProcChannels, 2, PageField::Delay); }
  static void SetDelay(int v) { Page_Set(0, PageSection::ProcChannels, 2, PageField::Delay, 0, 0, v); }
};

TEST_F(KaviTargetTest, TargetIsTheColumnAndClearsInAplWhenItCarriesTheMonitor) {
  // Query 0 gives 4 for a column and 5 for a processing object, as the mix screen test below
  // shows; query 1 gives the index, here 2.
  EXPECT_EQ(Sel_GetTarget(0), 4);
  EXPECT_EQ(Sel_GetTarget(1), 2);
  EXPECT_EQ(Sel_GetTarget(2), 1);
  EXPECT_EQ(Sel_GetTarget(5), 64);
  EXPECT_EQ(Sel_GetTarget(6), 255);
  Page_Set(0, PageSection::ProcChannels, 2, PageField::Engine, 0, 0, 1);
  State_Set(StateKey::MonitorMode, 2);
  State_Set(StateKey::MonitorSelection, 1);
  EXPECT_EQ(Sel_GetTarget(0), 255);
  EXPECT_EQ(Sel_GetTarget(1), 255);
  EXPECT_EQ(Sel_GetTarget(2), 255);
  EXPECT_EQ(Sel_GetTarget(5), 0);
  // Queries 3 and 4 still give the column and its 4 after the target is cleared, so a caller can
  // tell what was selected.
  EXPECT_EQ(Sel_GetTarget(3), 2);
  EXPECT_EQ(Sel_GetTarget(4), 4);
  // On an unprocessed board there is no target.
  State_Set(StateKey::ProcColumn, 9);
  EXPECT_EQ(Sel_GetTarget(2), 255);
}

TEST_F(KaviTargetTest, DelayAdjustInSamplesMillisecondsAndMetres) {
  // Units 0, 1 and 2 are samples, milliseconds (48 samples) and metres (4800 / 34 = 141.2, cut to
  // 141). Results are held between 0 and 65535: 30 - 141 gives 0, and 65300 + 480 = 65780 gives
  // 65535.
  struct Case {
    int start, step, unit, expected;
  } cases[] = {
      {0, 1, 1, 48},  {0, 1, 2, 141}, {100, -1, 1, 52}, {10, -20, 0, 0}, {1000, 5, 0, 1005},
      {30, -1, 2, 0}, {65000, 10, 1, 65480}, {65300, 10, 1, 65535},
  };
  for (const auto& c : cases) {
    SetDelay(c.start);
    Delay_Adjust(c.step, c.unit);
    EXPECT_EQ(Delay(), c.expected) << c.start << " " << c.step << " " << c.unit;
  }
  // Rounding at 32-bit floats, against a reference computed the same way.
  for (int start : {1, 7, 333, 4799, 12345}) {
    SetDelay(start);
    Delay_Adjust(2, 2);
    // The order of the float operations and the rounded reciprocals are part of the expected
    // result. The sum is truncated at the end, so a round trip landing just under the start loses
    // a whole sample. Two steps of 141 make the 282.
    const float metres = static_cast<float>(start) * 34.0f * (1.0f / 4800.0f);
    const float back = metres * 4800.0f * (1.0f / 34.0f);
    EXPECT_EQ(Delay(), static_cast<int>(back + 282.0f)) << start;
  }
  // With hardware, the memory of the board that holds output 2 bounds it.
  recording_kavi::Install(kKaviLocal);
  // The limit itself is allowed: 250 + 10 = 260 is cut to 256.
  Kavi_SystemRecord().racks[0].slots[0].memory_size = 256;
  SetDelay(250);
  Delay_Adjust(10, 0);
  EXPECT_EQ(Delay(), 256);
}

TEST_F(KaviTargetTest, DelayToggleActsOnAValidTargetWhateverTheDelay) {
  // 255 is also the value for no target, so this delay shows that the toggle tests the target and
  // not the delay.
  SetDelay(255);
  Delay_Toggle();
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, 2, PageField::DelayOn), 1);
  State_Set(StateKey::ProcColumn, 9);  // no target
  const auto before = PageBuf_Get(0)->bytes;
  Delay_Toggle();
  EXPECT_EQ(PageBuf_Get(0)->bytes, before);
}

TEST_F(KaviTargetTest, PanelTogglesActOnTheTarget) {
  const auto get = [](PageField f, int sub2) { return Page_Get(0, PageSection::ProcChannels, 2, f, 0, sub2); };
  Sel_ToggleEqOn();
  Sel_TogglePhase();
  // Codes 20 and 21 choose the gate and the compressor, whose on flags both sit at index 9.
  Sel_ToggleBlockOn(20);
  Sel_ToggleBlockOn(21);
  Sel_ToggleEqFlag20();
  EXPECT_EQ(get(PageField::Eq, 9), 1);
  EXPECT_EQ(get(PageField::Phase, 0), 1);
  EXPECT_EQ(get(PageField::Gate, 9), 1);
  EXPECT_EQ(get(PageField::Compressor, 9), 1);
  EXPECT_EQ(get(PageField::Eq, 20), 1);
  Sel_ToggleEqOn();
  EXPECT_EQ(get(PageField::Eq, 9), 0);
  EqPanel_ToggleGraphic();
  EXPECT_EQ(EqPanel_IsGraphic(), 1);
  DynPanel_ToggleBlock();
  EXPECT_EQ(DynPanel_IsGateShown(), 0);
  DynPanel_ToggleBlock();
  // Puts the graphic flag back to 0, the value the mix screen test below expects to read.
  EqPanel_SetGraphic(0);
  State_SetAt(StateKey::BoardTable, 1, 0, 0, 1);  // an analog input board: inputs 8..15
  // The input comes from the argument, not from the target: 9 / 8 = 1 puts it on the board just
  // set, while the column is still 2.
  Sel_TogglePhantom(9);
  EXPECT_EQ(Page_Get(0, PageSection::IoChannels, 9, PageField::Phantom), 1);
}

// Mix screen, INPUT strip 0 showing its bus 6, whose processing object is 6.
class DelayLineTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    State_Set(StateKey::PageCount, 2);
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});  // the reset frees the delay lines
    for (int p : {0, 1}) PageInit_ResetPage(p, "P");
    State_Set(StateKey::CurrentPage, 0);
    // Every bus is detached first, so bus 6 is the only one strip 0 owns and the target cannot
    // settle on another.
    for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
    Page_Set(0, PageSection::Buses, 6, PageField::Owner, 0, 0, 0);
    Page_Set(0, PageSection::Buses, 6, PageField::SubIndex, 0, 0, 255);
    Page_Set(0, PageSection::Strips, 0, PageField::BackLink, 0, 0, 6);
    State_Set(StateKey::CurrentStrip, 0);
  }
  static int Owner(int line) { return PageObj_Get(0, objgroup::kDelayLines, line, objfield::kPatch); }
};

TEST_F(DelayLineTest, TheDelayTargetIsTheStripsProcessingObject) {
  EXPECT_EQ(Sel_GetTarget(0), 5);
  EXPECT_EQ(Sel_GetTarget(1), 6);
  // Queries 1 and 2 give the group and index, 22 and 6, under which the delay line tests below
  // look up this object's line.
  EXPECT_EQ(Sel_GetDelayTarget(1), 22);
  EXPECT_EQ(Sel_GetDelayTarget(2), 6);
  EXPECT_EQ(Sel_GetDelayTarget(3), 1);
  EXPECT_EQ(Sel_GetDelayTarget(4), 0);
  EXPECT_EQ(Delay_HasLine(), 0);
  // Processing objects have no graphic equaliser.
  EqPanel_ToggleGraphic();
  EXPECT_EQ(EqPanel_IsGraphic(), 0);
  Page_Set(0, PageSection::ProcObjects, 6, PageField::TestSignal, 0, 0, 1);
  EXPECT_EQ(Sel_GetProcObjectFlag17(), 1);
  Page_Set(0, PageSection::ProcObjects, 6, PageField::Patch, 0, 0, 12);
  EXPECT_EQ(Sel_GetOutput(), 12);
}

TEST_F(DelayLineTest, AllocateThenFreeTheTargetsOwnLine) {
  // Delay is switched on in both pages so the test can see that allocating a line switches it off
  // in each page of the show, not just the current one.
  for (int p : {0, 1}) PageObj_Set(p, 22, 6, objfield::kDelayOn, 1);
  msgbox_seam::QueueAnswers({1});
  Delay_AllocateLine();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"48 delay free, set delay"});
  // With a second argument of 1 this call looks up the object's line and ignores the last
  // argument; with 0 it assigns the line given there. Lines are handed out from the top, so the
  // first is 47.
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 22, 6, 0), 47);
  EXPECT_EQ(Delay_HasLine(), 1);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::DelayLines, 47, 77), 0);
  for (int p : {0, 1}) EXPECT_EQ(PageObj_Get(p, 22, 6, objfield::kDelayOn), 0);

  // Another object owns line 3; freeing touches only the target's own line.
  Delay_FindOrAssign(0, 0, 22, 9, 3);
  msgbox_seam::QueueAnswers({1});
  // The same call frees when the target already has a line, which is why the question is now about
  // removal.
  Delay_AllocateLine();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Remove delay"});
  EXPECT_EQ(Owner(47), 255);
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 22, 9, 0), 3);
  EXPECT_EQ(Delay_HasLine(), 0);
}

TEST_F(DelayLineTest, CancelChangesNothing) {
  msgbox_seam::QueueAnswers({0});
  Delay_AllocateLine();
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 22, 6, 0), 255);
}

TEST_F(DelayLineTest, WithEveryLineOwnedNothingChanges) {
  for (int line = 0; line < 48; ++line) Delay_FindOrAssign(0, 0, 23, line, line);
  const auto state = State_Block().bytes;
  Delay_AllocateLine();
  EXPECT_EQ(ShownTexts(),
            std::vector<std::string>{"No delay available, click right on an active delay title bar to free it up"});
  EXPECT_EQ(State_Block().bytes, state);
}

TEST_F(DelayLineTest, AFlaggedBusTakesTheLastFreeFlaggedLine) {
  // A flagged bus and flagged lines live in the page group's own entry.
  State_SetAt(StateKey::BusFlag, 6, 0, 0, 1);
  Page_Set(0, PageSection::Buses, 6, PageField::Owner, 0, 0, 0);
  Page_Set(0, PageSection::Buses, 6, PageField::SubIndex, 0, 0, 255);
  for (int line : {10, 12}) {
    ShowCfg_Set(ShowCfgKey::DelayLines, line, 77, 1);
    PageObj_Set(0, objgroup::kDelayLines, line, objfield::kPatch, 255);
    PageObj_Set(0, objgroup::kDelayLines, line, objfield::kPatchKind, 255);
  }
  Delay_FindOrAssign(0, 0, 23, 1, 12);
  msgbox_seam::QueueAnswers({1});
  Delay_AllocateLine();
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 22, 6, 0), 10);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::DelayLines, 10, 77), 1);
}

}  // namespace
