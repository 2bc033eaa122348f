// The patch operations on the full console of the console fixture: channel patches,
// processing buses of INPUT strips, mixes to outputs, with their refusals and questions.
#include "deskora/model/patch.h"

#include <gtest/gtest.h>

#include "deskora/screens/routing_grid.h"

#include <string>
#include <vector>

#include "deskora/model/crossfade.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "tests/support/scripted_operator.h"
#include "tests/model/console_fixture.h"
#include "tests/support/call_record.h"

namespace {

using S = PageSection;
using F = PageField;

class Patching : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    call_record::Reset();
    msgbox_seam::Reset();
    for (int e = 0; e < 64; ++e) State_Block().bytes[cs::kInsertResources + e] = 255;
    for (int m = 0; m < 50; ++m)
      for (int set : {0, 1}) Page_Set(kPage, S::Mixes, m, F::Resource, set, 0, 255);
    State_Set(StateKey::MonitorSelection, 0);
  }
  void TearDown() override {
    Xfade_Reset();
    call_record::Reset();
    ConsoleTest::TearDown();
  }
  static int Ch(int group, int index, int field) { return PageObj_Get(-2, group, index, field); }
  static std::vector<std::string> Asked() { return msgbox_seam::TakeAskedTexts(); }
  static int BusOwner(int page, int bus) { return Page_Get(page, S::Buses, bus, F::Owner); }
};

TEST_F(Patching, SetItemQueriesSetsAndToggles) {
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 7, 1, 0), 255) << "nothing there";
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 7, 1, 1), 1);
  EXPECT_EQ(Ch(4, 12, objfield::kPatch), 7);
  EXPECT_EQ(Ch(4, 12, objfield::kPatchKind), 6);
  EXPECT_EQ(Ch(4, 12, objfield::kPatchFlag), 1);
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 7, 0, 0), 1) << "the flag of the source there";
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 8, 0, 0), 255);
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 7, 1, 2), 0);
  EXPECT_EQ(Ch(4, 12, objfield::kPatch), 255);
  EXPECT_EQ(Ch(4, 12, objfield::kPatchKind), 255);
  EXPECT_EQ(Patch_SetItem(4, 12, 6, 7, 0, 2), 1) << "a toggle onto another source sets it";
  EXPECT_EQ(Ch(4, 12, objfield::kPatchFlag), 0);

  // A source feeds one channel of a core's inputs: the same source, kind and flag elsewhere
  // in the group is freed.
  Patch_SetItem(56, 3, 6, 5, 1, 1);
  Patch_SetItem(56, 4, 6, 5, 0, 1);   // another direction: kept
  Patch_SetItem(58, 3, 6, 5, 1, 1);   // an output core: kept
  Patch_SetItem(56, 9, 6, 5, 1, 1);
  EXPECT_EQ(Ch(56, 3, objfield::kPatch), 255);
  EXPECT_EQ(Ch(56, 4, objfield::kPatch), 5);
  EXPECT_EQ(Ch(58, 3, objfield::kPatch), 5);
  EXPECT_EQ(Ch(56, 9, objfield::kPatch), 5);
}

TEST_F(Patching, AStripGetsANewBusWithItsOwnerFlagAndLevel) {
  Grid_ResetForTests();
  SetKind(72, stripkind::kInput);
  SysCfg_Set(35, 1);
  EXPECT_EQ(Patch_ToggleStripBus(72), 65) << "the lowest free bus";
  EXPECT_EQ(BusOwner(kPage, 65), 72);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 65, F::SubIndex), 255);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 65, F::Level), 0) << "0 dB option";
  EXPECT_EQ(State_GetAt(StateKey::BusFlag, 65, 0, 0), 0);
  EXPECT_EQ(Grid_State().redraw, 5) << "the grid repaints in full";
  EXPECT_TRUE(Asked().empty());

  // A follower's bus belongs to the strip it follows, with the follower as side strip.
  SetKind(74, stripkind::kInputFollower);
  EXPECT_EQ(Patch_ToggleStripBus(74), 66);
  EXPECT_EQ(BusOwner(kPage, 66), 0);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 66, F::SubIndex), 74);

  // A FADER FREE owner gives its flag to the bus.
  SetKind(73, stripkind::kInput);
  State_SetAt(StateKey::FaderFree, 73, 0, 0, 1);
  ShowCfg_Set(ShowCfgKey::PageGroups, 0, pgitem::kStripKind, 73, stripkind::kInput);
  EXPECT_EQ(Patch_ToggleStripBus(73), 67);
  EXPECT_EQ(State_GetAt(StateKey::BusFlag, 67, 0, 0), 1);
  EXPECT_EQ(BusOwner(kPage, 67), 73);
}

TEST_F(Patching, BusRefusals) {
  State_SetAt(StateKey::FaderFree, 71, 0, 0, 1);  // the follower, not its owner strip 0
  ShowCfg_Set(ShowCfgKey::PageGroups, 0, pgitem::kStripKind, 71, stripkind::kInputFollower);
  EXPECT_EQ(Patch_ToggleStripBus(71), 255);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Fader free error"});
  State_SetAt(StateKey::FaderFree, 71, 0, 0, 0);

  for (int b = 65; b < 104; ++b) SetBus(b, 40, 255);
  SetKind(72, stripkind::kInput);
  EXPECT_EQ(Patch_ToggleStripBus(72), 255);
  EXPECT_EQ(Asked(), std::vector<std::string>{"NOT ENOUGH PROCESSING"});
  EXPECT_EQ(Topology_CountBuses(kPage), 104);

  // A strip whose back-link still reaches an object is asked first; Cancel ends.
  call_record::calls.clear();
  SetBus(65, 255, 255);
  SetBus(64, 72, 71);
  SetBackLink(72, 64);
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(Patch_ToggleStripBus(72), 255);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Remove processing and patch in all pages"});
  EXPECT_EQ(BusOwner(kPage, 65), 255);
  EXPECT_EQ(BusOwner(kPage, 64), 72) << "nothing released";
}

TEST_F(Patching, AnExistingBusGoesOnAllPagesOrOnItsPageGroup) {
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(Patch_ToggleStripBus(5), 255);
  EXPECT_EQ(BusOwner(kPage, 5), 5) << "Cancel";
  EXPECT_EQ(Patch_ToggleStripBus(5), 255);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Remove processing and patch in all pages",
                                               "Remove processing and patch in all pages"}));
  EXPECT_EQ(BusOwner(kPage, 5), 255);

  // A flagged bus keeps its owner per page group: only the current page's group loses it.
  State_SetAt(StateKey::BusFlag, 6, 0, 0, 1);
  for (int entry : {0, 1}) {
    ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kBusOwner, 6, 6);
    ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kBusSubIndex, 6, 255);
  }
  PageObj_Init(7, objgroup::kPageGroupNumber, 1, 0);
  ASSERT_EQ(BusOwner(7, 6), 6);
  EXPECT_EQ(Patch_ToggleStripBus(6), 255);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Remove processing and patch in this group page"});
  EXPECT_EQ(BusOwner(kPage, 6), 255);
  EXPECT_EQ(BusOwner(7, 6), 6);
}

TEST_F(Patching, AssignProcessPatchesTheStripsProcessing) {
  Page_Init(kPage, S::Buses, 5, F::Patch, 0, 0, 5);  // bus 5's processing object
  EXPECT_EQ(Patch_AssignProcess(5, 12, 4, 1, 0), 400);
  EXPECT_EQ(Patch_AssignProcess(5, 12, 4, 1, 1), 1);
  EXPECT_EQ(Page_Get(kPage, S::ProcObjects, 5, F::Patch), 12);
  EXPECT_EQ(Ch(4, 12, objfield::kPatchFlag), 1);
  EXPECT_EQ(Patch_AssignProcess(5, 12, 4, 0, 0), 1) << "the channel's flag";
  EXPECT_EQ(Patch_AssignProcess(5, 12, 4, 0, 2), 400);
  EXPECT_EQ(Page_Get(kPage, S::ProcObjects, 5, F::Patch), 400);
  EXPECT_EQ(Patch_AssignProcess(5, 3, 5, 1, 2), 1) << "a toggle elsewhere patches";
  EXPECT_EQ(Page_Get(kPage, S::ProcObjects, 5, F::Patch), 67) << "line input 3";

  // A strip without a bus gets one; a refusal leaves the channel's flag alone.
  SetKind(72, stripkind::kInput);
  EXPECT_EQ(Patch_AssignProcess(72, 20, 4, 1, 0), 400);
  EXPECT_EQ(BusOwner(kPage, 65), 255) << "a query creates nothing";
  for (int b = 65; b < 104; ++b) SetBus(b, 40, 255);
  EXPECT_EQ(Patch_AssignProcess(72, 20, 4, 1, 1), 0);
  EXPECT_EQ(Ch(4, 20, objfield::kPatchFlag), 0);
  SetBus(90, 255, 255);
  Page_Init(kPage, S::Buses, 90, F::Patch, 0, 0, 90);
  EXPECT_EQ(Patch_AssignProcess(72, 20, 4, 1, 1), 1);
  EXPECT_EQ(Page_Get(kPage, S::ProcObjects, 90, F::Patch), 20);
  EXPECT_EQ(Ch(4, 20, objfield::kPatchFlag), 1);
}

TEST_F(Patching, AssignBusRefusalsLeaveTheOutputAlone) {
  const auto output = [] {
    return std::vector<int>{Ch(0, 20, objfield::kPatch), Ch(0, 20, objfield::kPatchKind), Ch(0, 20, objfield::kPatchFlag)};
  };
  const auto before = output();
  State_Set(StateKey::MonitorSelection, 3);
  EXPECT_EQ(Patch_AssignBus(80, 0, 20, 0, 1, 1), 0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"no monitor circuit selected"});
  State_Set(StateKey::MonitorSelection, 0);

  SetKind(72, stripkind::kAux);  // no mix of its own
  EXPECT_EQ(Patch_AssignBus(72, 0, 20, 0, 1, 1), 0);
  SetKind(72, stripkind::kAuxGroupFollower);  // AUX 64 has no mix for it
  EXPECT_EQ(Patch_AssignBus(72, 0, 20, 0, 1, 1), 0);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"mix is stereo", "mix is mono"}));

  // Resource set 0 holds 32 buses.
  for (int m = 10; m < 42; ++m) Page_Set(kPage, S::Mixes, m, F::Resource, 0, 0, m - 10);
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 1), 0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"NOT ENOUGH BUS"});
  // Outputs on a distant analog board use set 1: 64 less the I/O channels, none with
  // input boards in slots 4..7.
  for (int slot = 4; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 1);
  State_SetAt(StateKey::BoardTable, 2, 1, 0, 2);
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 1), 0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"NOT ENOUGH BUS"});
  EXPECT_EQ(output(), before) << "page and flag unchanged";

  // Slot 7 empty: 56 I/O channels leave set 1 eight entries.
  State_SetAt(StateKey::BoardTable, 7, 0, 0, 0);
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 1), 1);
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 1);
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 1, F::Resource, 1), 0) << "the first free resource of set 1";
}

TEST_F(Patching, AssignBusPatchesTheMixWithItsQuestions) {
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 0), 255) << "a query";
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 1), 1);
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 1);
  EXPECT_EQ(Ch(0, 20, objfield::kPatchKind), 14);
  EXPECT_EQ(Ch(0, 20, objfield::kPatchFlag), 1);
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 1, F::Resource, 0), 0);
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 0, 0), 1) << "the flag of the mix there";
  EXPECT_EQ(Patch_AssignBus(65, 0, 20, 0, 1, 2), 1);
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 255) << "toggled off";

  // Another mix takes output 5 from mix 0, which is checked again.
  call_record::calls.clear();
  EXPECT_EQ(Patch_AssignBus(65, 0, 5, 0, 0, 1), 1);
  EXPECT_EQ(Ch(0, 5, objfield::kPatch), 1);
  EXPECT_TRUE(Asked().empty()) << "a mix replaced, no insert: nothing to confirm";

  // An output carrying an insert: refused without the confirmation, deleted with it.
  ShowCfg_Set(ShowCfgKey::InsertTable0, 21, 17, 4);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 21, 18, 30);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::InsertTable0, 21, 12, "COMP");
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(Patch_AssignBus(65, 0, 21, 0, 0, 1), 0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Delete insert COMP which use " + PageObj_GetText(-2, 0, 21, objfield::kShortName)});
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertTable0, 21, 18), 30);
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(Patch_AssignBus(65, 0, 21, 0, 0, 1), 1);
  Asked();
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertTable0, 21, 18), 255);

  // The monitor strip: its output follows the monitor selection, a monitor follower's
  // output takes mix 49, a stereo request on a monitor mix is none.
  State_Set(StateKey::MonitorSelection, 1);
  EXPECT_EQ(Patch_AssignBus(80, 0, 22, 0, 1, 1), 1);
  EXPECT_EQ(Ch(0, 22, objfield::kPatch), 48);
  EXPECT_EQ(Page_Get(kPage, S::ProcChannels, 22, F::Engine), 1);
  EXPECT_EQ(Patch_AssignBus(81, 0, 23, 0, 1, 1), 1);
  EXPECT_EQ(Ch(0, 23, objfield::kPatch), 49);
  EXPECT_EQ(Patch_AssignBus(80, 0, 24, 1, 1, 1), 0);
  // A new patch on an output of a monitor circuit ends its circuit and unmutes it.
  Page_Set(kPage, S::ProcChannels, 22, F::Mute, 0, 0, 1);
  EXPECT_EQ(Patch_AssignBus(65, 0, 22, 0, 1, 1), 1);
  EXPECT_EQ(Page_Get(kPage, S::ProcChannels, 22, F::Engine), 255);
  EXPECT_EQ(Page_Get(kPage, S::ProcChannels, 22, F::Mute), 0);
}

// The play list's clipboard holds the page the operator copied, and a fade reads its source
// on every step: a patch writes into neither.
TEST_F(Patching, APatchLeavesTheClipboardAndTheFadesSource) {
  const int source = PageBuf_XfadeSource();
  const int clipboard = PageBuf_PageClipboard();
  Rec(clipboard).bytes.fill(0x5A);
  const PageRecord copied = Rec(clipboard);
  Patch_AssignBus(65, 0, 20, 0, 1, 0);
  Patch_AssignProcess(5, 12, 4, 1, 1);
  EXPECT_TRUE(Rec(clipboard).bytes == copied.bytes);

  Xfade_Start(4);
  ASSERT_EQ(Xfade_IsRunning(), 1);
  const PageRecord fade_source = Rec(source);
  Patch_AssignBus(65, 0, 20, 0, 1, 1);
  Patch_AssignProcess(5, 12, 4, 1, 1);
  EXPECT_TRUE(Rec(source).bytes == fade_source.bytes);
  EXPECT_TRUE(Rec(clipboard).bytes == copied.bytes);
}

TEST_F(Patching, FreeFaderNeverCreatesABus) {
  EXPECT_EQ(Patch_ToggleStripBus(5), 255);  // Cancel is not queued: the box answers OK
  Asked();
  call_record::calls.clear();
  Patch_FreeFader(5);  // nothing left to free
  EXPECT_TRUE(Asked().empty());
  EXPECT_TRUE(call_record::calls.empty());
  EXPECT_EQ(BusOwner(kPage, 5), 255);

  Patch_FreeFader(6);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Remove processing and patch in all pages"});
  EXPECT_EQ(BusOwner(kPage, 6), 255);

  // Strip 0's own bus is gone but its back-link still reaches its follower's bus.
  SetBus(0, 255, 255);
  SetBackLink(0, 64);
  call_record::calls.clear();
  Patch_FreeFader(0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Remove processing and patch in all pages"});
  EXPECT_EQ(BusOwner(kPage, 64), 255) << "the follower's bus went with the strip's processing";
  EXPECT_EQ(Topology_CountBuses(kPage), 61) << "no bus made";
}

}  // namespace
