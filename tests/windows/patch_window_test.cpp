// The PATCH window: entry per page, tab and device, the grid's cells, the commands and
// their questions, the callbacks of the patch allocation, and the defaults files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#include "deskora/engine/desk_output.h"
#include "deskora/model/page_defaults.h"
#include "deskora/toolkit/unit_defaults_popup.h"
#include "tests/windows/patch_window_fixture.h"
#include "tests/windows/text_entry_script.h"

namespace {

using S = PageSection;
using F = PageField;
patchwin::State& W() { return patchwin::S(); }

// ---- Entry ----

TEST_F(PatchWindowTest, EntryLaysTheGridOutPerPageAndDevice) {
  // key is the number of the show setting that holds the device, and key + 1 holds the tab. On the
  // direct page key + 1 is the output device instead, so the test leaves it alone there.
  struct Case {
    const char* name;
    int type, key, device, tab;
    int x0, y0, columns, rows;
    int led;
  };
  // Strips 0 to 71 and 77 to 81 are shown: 72 + 5 = 77.
  const int strips = 77;
  // Columns are 7 pixels wide and the output grids end at x = 617: 77 columns start at 617 - 539 =
  // 78, 64 columns at 617 - 448 = 169. The strip pages have two rows more than their channels (64
  // + 2 or 16 + 2), while core and direct grids have none extra.
  const Case cases[] = {
      {"input kavi", kIn, 39, 4, 72, 208, 78, strips, 66, 7},
      {"input line", kIn, 39, 5, 72, 208, 384, strips, 18, 7},
      {"input DIO", kIn, 39, 6, 72, 208, 78, strips, 66, 7},
      {"input core 1", kIn, 39, 6, 56, 208, 78, 64, 64, 7},
      {"output kavi", kOut, 41, 0, 72, 617 - 7 * strips, 78, strips, 66, 8},
      {"output line", kOut, 41, 1, 72, 617 - 7 * strips, 384, strips, 18, 8},
      {"output core 4", kOut, 41, 2, 63, 617 - 7 * 64, 78, 64, 64, 8},
      {"direct kavi", kDirect, 43, 4, 72, 208, 75, 64, 64, 9},
      {"direct line", kDirect, 43, 5, 72, 208, 381, 64, 16, 9},
  };
  for (const Case& c : cases) {
    ShowCfg_Set(static_cast<ShowCfgKey>(c.key), c.device);
    if (c.type != kDirect) ShowCfg_Set(static_cast<ShowCfgKey>(c.key + 1), c.tab);
    Enter(c.type);
    const RoutingGrid& g = Grid_State();
    EXPECT_EQ(g.x0, c.x0) << c.name;
    EXPECT_EQ(g.y0, c.y0) << c.name;
    EXPECT_EQ(g.columns, c.columns) << c.name;
    EXPECT_EQ(g.rows, c.rows) << c.name;
    EXPECT_EQ(Desk_OutputState().leds[static_cast<std::size_t>(c.led)], 1) << c.name;
    EXPECT_EQ(Desk_OutputState().led_freeze, c.type == kDirect ? 1 : 0) << c.name;
    EXPECT_TRUE(FWindowPATCH().visible()) << c.name;
    EXPECT_EQ(Patch_Leave(), 1);
    EXPECT_FALSE(FWindowPATCH().visible()) << c.name;
    for (int led : {7, 8, 9}) EXPECT_EQ(Desk_OutputState().leds[static_cast<std::size_t>(led)], 0) << c.name;
    EXPECT_EQ(Desk_OutputState().led_freeze, 0);
    EXPECT_FALSE(FObjects().TInput->visible());
    // Back to the fixture's settings, so that a case depends only on its own values and not on the
    // one before it.
    ShowCfg_Set(static_cast<ShowCfgKey>(c.key), c.type == kOut ? 0 : 4);
    if (c.type != kDirect) ShowCfg_Set(static_cast<ShowCfgKey>(c.key + 1), 72);
  }
}

TEST_F(PatchWindowTest, TheColumnMapSkipsStripsWithoutKindAndThoseBeyond81) {
  Enter(kIn);
  EXPECT_EQ(W().column_of[5], 5);
  EXPECT_EQ(W().column_of[72], 255) << "no kind";
  EXPECT_EQ(W().column_of[81], kColumnOfMonitorFollower);
  EXPECT_EQ(W().column_of[83], 255) << "never shown";
  EXPECT_EQ(W().strip_of[kColumnOfMonitor], 80);
  Patch_Leave();
  // A page whose strips all lie beyond 81 shows no column.
  for (int s = 0; s < 82; ++s) SetKind(s, 255);
  Enter(kIn);
  EXPECT_EQ(W().columns, 0);
  Run(kGridAct);
}

TEST_F(PatchWindowTest, CoreTabsBelongToTheDioDeviceAndForeignKeysReadAsNew) {
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 4);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 57);
  Enter(kIn);
  // Only the window's own tab falls back to 72; the core tabs 1 to 4 stay disabled until the
  // device is 6.
  EXPECT_EQ(W().tab, 72) << "a core tab without the DIO device shows the PATCH tab";
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(FWindowPATCH().PatchFader->OngletEnabled(k));
  Patch_Leave();
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
  Enter(kIn);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(FWindowPATCH().PatchFader->OngletEnabled(k));
  EXPECT_EQ(W().tab, 57);
  // The input core tabs 1 to 4 stand for the values 56, 57, 60 and 61, so 57 is the second.
  EXPECT_EQ(FWindowPATCH().PatchFader->ReadOngletSelect(), 2);
  Patch_Leave();
  // Values a foreign show may hold: each key reads as a new show's.
  const int bad[6] = {200, 9, 7, 3, 0, 99};
  for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), bad[k]);
  const int fresh[6] = {4, 72, 0, 72, 4, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(patchwin::Key(static_cast<ShowCfgKey>(39 + k)), fresh[k]) << 39 + k;
  // The bad values are still stored, so entering the pages and sending commands shows that the
  // window reads them through the same check.
  for (int type : {kIn, kOut, kDirect}) {
    Enter(type);
    for (int code : {4, 21, kGridAct, 202, 154, 47}) Run(code);
    Patch_Leave();
  }
}

TEST_F(PatchWindowTest, TheDefaultsObjectFollowsPageTabAndDevice) {
  struct Case {
    int type, device, tab;
    const char* name;
    int kind;
  };
  const Case cases[] = {
      {kIn, 4, 72, "kaviin", 4},     {kIn, 5, 72, "linein", 5},     {kIn, 6, 72, "esin", 6},
      {kIn, 6, 56, "corein1", 56},   {kIn, 6, 61, "corein4", 61},   {kOut, 0, 72, "kaviout", 0},
      {kOut, 1, 72, "lineout", 1},   {kOut, 2, 72, "esout", 2},     {kOut, 2, 58, "coreout1", 58},
      {kOut, 2, 63, "coreout4", 63}, {kDirect, 4, 0, "diokaviout", 0}, {kDirect, 5, 1, "diolineout", 1},
      {kDirect, 6, 2, "dioesout", 2},
  };
  for (const Case& c : cases) {
    if (c.type == kIn) {
      ShowCfg_Set(ShowCfgKey::PatchScreen39, c.device);
      ShowCfg_Set(ShowCfgKey::PatchScreen40, c.tab);
    } else if (c.type == kOut) {
      ShowCfg_Set(ShowCfgKey::PatchScreen41, c.device);
      ShowCfg_Set(ShowCfgKey::PatchScreen42, c.tab);
    } else {
      ShowCfg_Set(ShowCfgKey::PatchScreen43, c.device);
      ShowCfg_Set(ShowCfgKey::PatchScreen44, c.tab);
    }
    Enter(c.type);
    ASSERT_NE(W().defaults, nullptr);
    EXPECT_EQ(W().defaults->name, c.name);
    EXPECT_EQ(W().defaults->kind, c.kind) << c.name;
    // The cast relies on the output page pointing defaults at a CSaveOutput. Its code equals the
    // kind stored in the patches it covers: 14 for a mix on an output, 6 for a DIO channel on a
    // core channel.
    if (c.type == kOut) { EXPECT_EQ(static_cast<CSaveOutput*>(W().defaults)->code, c.tab == 72 ? 14 : 6) << c.name; }
    // A direct patch has two sides. The window's defaults pointer names the output side, and the
    // input side is found in the inputs member, picked by the device (4, 5 or 6, so index 0 to 2).
    if (c.type == kDirect) {
      const std::string ins[3] = {"diokaviin", "diolinein", "dioesin"};
      EXPECT_EQ(UnitDefaults_Dio().inputs.name, ins[c.device - 4]);
      EXPECT_EQ(UnitDefaults_Dio().inputs.kind, c.device);
    }
    Patch_Leave();
  }
}

// ---- Grid fill ----

TEST_F(PatchWindowTest, InputPatchCellsShowBusesTheirSecondStripAndTheResourceRow) {
  PatchIo(12, 255, 400);
  // The input is not stored on the bus but on the processing object that the bus names, so the
  // test goes through the bus to reach it.
  Page_Set(kPage, S::ProcObjects, Page_Get(kPage, S::Buses, 5, F::Patch), F::Patch, 0, 0, 12);
  PageObj_Set(-2, 4, 12, objfield::kPatchFlag, 1);
  // Bus 64 of strip 0 has follower 71 as second strip; strip 0 is the last selected input.
  Page_Set(kPage, S::ProcObjects, Page_Get(kPage, S::Buses, 64, F::Patch), F::Patch, 0, 0, 20);
  Enter(kIn);
  Run();
  EXPECT_EQ(CellAt(5, 12), 31);
  EXPECT_EQ(Grid_State().row_flags[12], 1) << "its direction";
  // Row 64 is the first row below the 64 channels, numbered 0 to 63.
  EXPECT_EQ(CellAt(5, 64), 31) << "the resource row";
  EXPECT_EQ(CellAt(0, 20), 60) << "a bus with a second strip";
  // Input 20 is on one bus but marks two columns: 60 at the owner's and 31 at the second strip's.
  // The latter depends on strip 0 being the last selected input.
  EXPECT_EQ(CellAt(71, 20), 31) << "the second strip of the last selected input";
  EXPECT_EQ(CellAt(6, 12), 22);
  // Column 72 is strip 77, as strips 72 to 76 have no column.
  EXPECT_EQ(CellAt(72, 64), 22) << "the master follower has no bus";
}

TEST_F(PatchWindowTest, OutputPatchCellsShowMixesStereoAndResources) {
  // Mixes 0 to 5 belong to strips 64 to 69, which are also their columns. PatchProc takes the
  // output, the kind and the mix, and kind 14 is an ordinary mix patch.
  PatchProc(20, 14, 0);           // mix 0 of strip 64 onto output 20
  PatchProc(21, 14, 8);           // mix 8 of 64 with its second strip 70
  PatchProc(22, 23, 3);           // an internal process of mix 3
  // Outputs 0 to 63 are the kavi ones, so 64 is the first line output and has no row in this grid.
  // It shows only through the colour in the resource row.
  PatchProc(64, 14, 1);           // mix 1 onto a line output
  // Part 0 of a mix's resource is its local bus and part 1 its distant bus. The two lines give mix
  // 2 (strip 66) the first and mix 4 (strip 68) the second.
  Page_Set(kPage, S::Mixes, 2, F::Resource, 0, 0, 4);
  Page_Set(kPage, S::Mixes, 4, F::Resource, 1, 0, 1);
  Enter(kOut);
  Run();
  EXPECT_EQ(CellAt(64, 20), 31);
  EXPECT_EQ(CellAt(64, 21), 251) << "a stereo mix";
  EXPECT_EQ(CellAt(70, 21), 31) << "its second strip";
  EXPECT_EQ(CellAt(67, 22), 65) << "an internal process";
  const int resource = W().rows;
  EXPECT_EQ(CellAt(64, resource), 251);
  EXPECT_EQ(CellAt(65, resource), 65) << "feeds a line output";
  EXPECT_EQ(CellAt(66, resource), 21) << "a local bus";
  EXPECT_EQ(CellAt(68, resource), 253) << "a distant bus";
  // Mix 5 has neither a patch nor a bus here, so its cell shows the plain 31.
  EXPECT_EQ(CellAt(69, resource), 31);
}

TEST_F(PatchWindowTest, MonitorOutputsShowTheirSelection) {
  // Mix 9: monitor strip 80 with its follower 81, on output 30 of monitor circuit 1.
  PatchProc(30, 14, 9);
  // Output 30 is put on monitor circuit 1 while the selection below is 0. This mismatch is what
  // turns the follower's cell to 25.
  Page_Set(kPage, S::ProcChannels, 30, F::Engine, 0, 0, 1);
  State_Set(StateKey::MonitorSelection, 0);
  Enter(kOut);
  Run();
  EXPECT_EQ(CellAt(kColumnOfMonitor, 30), 251);
  EXPECT_EQ(CellAt(kColumnOfMonitorFollower, 30), 25) << "a monitor output of another selection: 25 wins over 60";
}

TEST_F(PatchWindowTest, CoreAndDirectCells) {
  // Core channel 3 of group 57 takes channel 9 of device 6. On a core tab the column is the DIO
  // channel and the row the core channel, so the mark is at (9, 3).
  Patch_SetItem(57, 3, 6, 9, 1, 1);
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 57);
  Enter(kIn);
  Run();
  EXPECT_EQ(CellAt(9, 3), 31);
  EXPECT_EQ(Grid_State().row_flags[3], 1);
  EXPECT_EQ(Grid_State().cell_index_kind, 57);
  Patch_Leave();

  // Direct page: output 2 from input 7, output 4 from input 8 with an insert returning
  // through input 9.
  PageObj_Set(-2, 0, 2, objfield::kPatch, 7);
  PageObj_Set(-2, 0, 2, objfield::kPatchKind, 4);
  PageObj_Set(-2, 0, 4, objfield::kPatch, 8);
  PageObj_Set(-2, 0, 4, objfield::kPatchKind, 4);
  // In an output's insert entry, field 17 is the device and field 18 the input through which the
  // insert returns; 255 in field 18 means no insert.
  ShowCfg_Set(ShowCfgKey::InsertTable0, 4, 17, 4);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 4, 18, 9);
  Enter(kDirect);
  Run();
  EXPECT_EQ(CellAt(2, 7), 31);
  // An output with an insert marks two cells in its column: 156 at its source, input 8, and 151 at
  // the return, input 9. Output 2 has no insert and shows the plain 31.
  EXPECT_EQ(CellAt(4, 8), 156);
  EXPECT_EQ(CellAt(4, 9), 151);
  EXPECT_EQ(CellAt(3, 7), 22);
}

TEST_F(PatchWindowTest, TheRefreshButtonOnlyWhereTheConsoleDoesNotAssignEtherSound) {
  for (int assigns : {0, 1}) {
    SysCfg_Set(41, assigns);
    ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
    Enter(kIn);
    Run();
    Run();
    // The button sits left of the gauges, right of the hint line.
    const plat::gfx::Rgb inside = Draw_GetPixel(550 + 35, 553 + 9);
    Patch_Leave();
    SysCfg_Set(41, assigns);
    ShowCfg_Set(ShowCfgKey::PatchScreen39, 4);
    // Paints over the button's place, so that one drawn by the first entry cannot be read again in
    // the second.
    Draw_FillRect(550, 553, 620, 573, 0, 22);
    Enter(kIn);
    Run();
    const plat::gfx::Rgb plain = Draw_GetPixel(550 + 35, 553 + 9);
    Patch_Leave();
    EXPECT_EQ(inside == plain, assigns == 1) << assigns;
  }
}

TEST_F(PatchWindowTest, GaugesDrawTheirFreePart) {
  struct Case {
    int total, used, free_pixels;
    int text_colour;
  };
  // The frame's left edge covers the first free pixel.
  const Case cases[] = {{104, 26, 104, 25}, {32, 40, 0, 145}, {0, 0, 0, 25}};
  // The gauge is 140 pixels wide. With 26 of 104 used, 78 are free: 140 * 78 / 104 = 105 pixels,
  // less the one under the frame, gives 104. More used than there are (40 of 32) gives no free
  // part, and a total of 0 must not be divided by.
  for (const Case& c : cases) {
    Draw_FillRect(0, 100, 200, 130, 0, 0);
    Patch_DrawResourceGauge(20, 100, c.total, c.used, "", 22, 31);
    int free = 0;
    for (int x = 20; x < 160; ++x) free += Draw_GetPixel(x, 101) == *Palette_Colour(31) ? 1 : 0;
    EXPECT_EQ(free, c.free_pixels) << c.total << "/" << c.used;
  }
}

// ---- Commands ----

TEST_F(PatchWindowTest, SpaceTogglesAnInputAndDOrUChangesItsDirection) {
  Enter(kIn);
  Act(5, 12);
  EXPECT_EQ(ObjectSource(5), 12) << "patched from input 12";
  EXPECT_EQ(Ch(4, 12, objfield::kPatchFlag), 1) << "space patches Up";
  EXPECT_EQ(CellAt(5, 12), 31);
  Run(kGridAct);
  EXPECT_EQ(ObjectSource(5), 400) << "space again frees it";
  Run(kGridAct);
  // D is no toggle: on a patched cell it keeps the patch and only turns the direction from 1 to 0.
  Run(4);  // D on the patched cell
  EXPECT_EQ(ObjectSource(5), 12) << "re-patched";
  EXPECT_EQ(Ch(4, 12, objfield::kPatchFlag), 0) << "Down";
  // A strip that is no input strip takes no input.
  Act(64, 3);
  // The result 0 is mix 0, the object strip 64 had before the act.
  EXPECT_EQ(Topology_FindObject(kPage, 64, 255), 0) << "the aux keeps its mix, no bus";
}

TEST_F(PatchWindowTest, ARangeCopiesTheFirstCellAndRestoresTheLastInputStrip) {
  Enter(kIn);
  // A diagonal drag from patched cell (2, 20): strips 2..5 take inputs 20..23, direction Up.
  Act(2, 20);
  ASSERT_EQ(ObjectSource(2), 20);
  MoveTo(2, 20);
  // Set to a strip outside the range, so the check below can tell whether the command put it back
  // after patching strips 2 to 5.
  State_Set(StateKey::LastInputStrip, 9);
  // Writes the drag straight into the grid's state instead of moving a mouse. count is the number
  // of steps after the anchor: 3 steps of (1, 1) from (2, 20) cover four cells, ending at (5, 23).
  RoutingGrid& g = const_cast<RoutingGrid&>(Grid_State());
  g.anchor_column = 2;
  g.anchor_row = 20;
  g.count = 3;
  g.step_column = 1;
  g.step_row = 1;
  Run(kGridSelected);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(ObjectSource(2 + k), 20 + k) << k;
    EXPECT_EQ(Ch(4, 20 + k, objfield::kPatchFlag), 1) << k;
  }
  EXPECT_EQ(State_Get(StateKey::LastInputStrip), 9);
  // From an empty cell the range is cleared.
  g.anchor_row = 40;
  Run(kGridSelected);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ObjectSource(2 + k), 400) << k;
}

TEST_F(PatchWindowTest, OutputPageMixesOnAndOffAndTheMonitorFollowersSecondOutput) {
  Enter(kOut);
  Act(64, 20);
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 0);
  EXPECT_EQ(Ch(0, 20, objfield::kPatchKind), 14);
  // The opposite of the input page, where space stores direction 1.
  EXPECT_EQ(Ch(0, 20, objfield::kPatchFlag), 0) << "space patches Down";
  Run(kGridAct);
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 255) << "and off again";
  // V on the monitor follower: the second monitor output.
  State_Set(StateKey::MonitorSelection, 0);
  // The follower is no mix owner of its own, yet output 25 gets kind 14, an ordinary mix patch.
  Act(kColumnOfMonitorFollower, 25, 22);
  EXPECT_EQ(Ch(0, 25, objfield::kPatchKind), 14);
  // F8 mutes the row's output.
  Act(3, 26, 47);
  EXPECT_EQ(Ch(0, 26, objfield::kMute), 1);
  Run(47);
  EXPECT_EQ(Ch(0, 26, objfield::kMute), 0);
}

TEST_F(PatchWindowTest, ACoreCellAssignsTheCoreChannelToTheDioChannel) {
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 56);
  Patch_SetItem(56, 5, 6, 9, 1, 1);  // core channel 5 carries DIO channel 9, Up
  Enter(kIn);
  // A DIO channel is carried by one core channel at a time. Giving channel 9 to core channel 12
  // has to take it from core channel 5, or both would carry it.
  Act(9, 12);
  EXPECT_EQ(Ch(56, 12, objfield::kPatch), 9);
  EXPECT_EQ(Ch(56, 12, objfield::kPatchKind), 6);
  EXPECT_EQ(Ch(56, 5, objfield::kPatch), 255) << "the other carrier is freed";
  EXPECT_EQ(CellAt(9, 12), 31);
}

TEST_F(PatchWindowTest, DirectPatchRefusesAndToggles) {
  ShowCfg_Set(ShowCfgKey::PatchScreen43, 5);
  Enter(kDirect);
  Act(40, 2);
  // With input device 5 the act ends in a message and writes nothing, so the output's kind stays
  // 255. With device 4 the same cell can be patched.
  EXPECT_EQ(Asked(), std::vector<std::string>{"DIO Patch impossible in this screen"});
  EXPECT_EQ(Ch(0, 40, objfield::kPatchKind), 255);
  Patch_Leave();
  ShowCfg_Set(ShowCfgKey::PatchScreen43, 4);
  Enter(kDirect);
  Act(40, 2);
  EXPECT_EQ(Ch(0, 40, objfield::kPatch), 2);
  EXPECT_EQ(Ch(0, 40, objfield::kPatchKind), 4);
  Run(kGridAct);
  EXPECT_EQ(Ch(0, 40, objfield::kPatchKind), 255) << "toggled";
  // Over a mix: the question, and Cancel leaves the output as it was.
  PatchProc(40, 14, 0);
  msgbox_seam::QueueAnswers({0});
  Run(kGridAct);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Replace mix " + Page_GetText(kPage, S::Strips, 64, F::ShortName) + " patch"});
  EXPECT_EQ(Ch(0, 40, objfield::kPatchKind), 14);
  msgbox_seam::QueueAnswers({1});
  Run(kGridAct);
  EXPECT_EQ(Ch(0, 40, objfield::kPatchKind), 4);
}

TEST_F(PatchWindowTest, TheInsertQuestionCountsPages) {
  // Gives output 6 a direct patch on the first pages of ten and clears it on the rest, so the
  // number passed is the number of pages that the insert would affect.
  const auto names = [](int pages) {
    for (int p = 0; p < 10; ++p) {
      PageObj_Set(p, 0, 6, objfield::kPatch, p < pages ? 1 : 255);
      PageObj_Set(p, 0, 6, objfield::kPatchKind, p < pages ? 4 : 255);
    }
  };
  Enter(kDirect);
  MoveTo(6, 30);
  // No page with a patch: no question; the insert is made (its name is asked).
  names(0);
  msgbox_seam::Reset();
  // The reply has to be waiting before the command runs, as the name is asked for inside that
  // pass.
  ScriptTextEntries({std::string("COMP")});
  Run(9);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_OkCancel").empty());
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_ListOkCancel").empty());
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertTable0, 6, 18), 30);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertTable0, 6, 17), 4);
  Run();
  EXPECT_EQ(CellAt(6, 30), 151);
  // I on the insert's own cell deletes it after its question.
  msgbox_seam::QueueAnswers({1});
  // The cursor has not moved since the insert was made, so the same key now finds the insert's
  // return under it and deletes instead of creating.
  Run(9);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Delete Insert COMP"});
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertTable0, 6, 18), 255);
  // One page: a plain OK/Cancel.
  names(1);
  msgbox_seam::Reset();
  msgbox_seam::QueueAnswers({0});
  // A copy of the whole record, so that Cancel is checked against a change in some other field
  // too, not just in the insert.
  const PageRecord before = Rec(kPage);
  Run(9);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel").size(), 1u);
  EXPECT_TRUE(Rec(kPage).bytes == before.bytes) << "Cancel changes nothing";
  // Three pages: the list of two names and "...".
  names(3);
  msgbox_seam::Reset();
  // From here the question is a list instead of a plain one. The list box is shared, and lines
  // left in it after Cancel would show up in the next question.
  msgbox_seam::QueueAnswers({0});
  const PageRecord before3 = Rec(kPage);
  Run(9);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_ListOkCancel"), std::vector<std::string>{"MsgBox_ListOkCancel 4"});
  EXPECT_TRUE(Rec(kPage).bytes == before3.bytes);
  EXPECT_TRUE(MsgBox_ListOkCancelLines().empty()) << "the list is cleared";
}

TEST_F(PatchWindowTest, TheResourceRowDeletesALocalBusOnEveryPage) {
  // Mix 0 of strip 64 feeds kavi output 10 on two pages, with a local bus.
  for (int p : {kPage, 5}) {
    Page_Set(p, S::ProcChannels, 10, F::PatchKind, 0, 0, 14);
    Page_Set(p, S::ProcChannels, 10, F::Patch, 0, 0, 0);
  }
  // The bus is entered in the current page and in the live buffer; the check at the end reads the
  // live buffer.
  Page_Set(kPage, S::Mixes, 0, F::Resource, 0, 0, 3);
  Page_Set(PageBuf_Live(), S::Mixes, 0, F::Resource, 0, 0, 3);
  Enter(kOut);
  msgbox_seam::QueueAnswers({1});
  // W().rows is the index of the resource row, as in the grid fill tests. Space on a free cell
  // would patch, but here it takes the local bus away.
  Act(64, W().rows);
  EXPECT_EQ(Asked(), std::vector<std::string>{"DELETE LOCAL BUS AND ALL LOCAL PATCH IN ALL PAGE"});
  for (int p : {kPage, 5}) {
    EXPECT_EQ(Page_Get(p, S::ProcChannels, 10, F::PatchKind), 255) << p;
    // Kind and source must both go to 255; clearing one alone would leave half a patch behind.
    EXPECT_EQ(Page_Get(p, S::ProcChannels, 10, F::Patch), 255) << "both halves of the patch, page " << p;
  }
  EXPECT_EQ(Page_Get(PageBuf_Live(), S::Mixes, 0, F::Resource, 0), 255);
}

TEST_F(PatchWindowTest, DeviceCyclingAndTabs) {
  struct Case {
    int type, device, tab;
    int next_device, next_tab;
  };
  // On tab 72 the key steps the device: 4, 5, 6 and back to 4, or for outputs from 2 back to 0. On
  // a core tab it steps the core and keeps the device: 56, 57, 60, 61 for inputs and 58, 59, 62,
  // 63 for outputs, each going round. Tab 70 is neither, and nothing moves.
  const Case cases[] = {
      {kIn, 4, 72, 5, 72},  {kIn, 5, 72, 6, 72},  {kIn, 6, 72, 4, 72},  {kIn, 6, 56, 6, 57},
      {kIn, 6, 61, 6, 56},  {kIn, 6, 70, 6, 70},  {kOut, 0, 72, 1, 72}, {kOut, 2, 72, 0, 72},
      {kOut, 2, 59, 2, 62}, {kOut, 2, 63, 2, 58},
  };
  for (const Case& c : cases) {
    const auto device_key = c.type == kIn ? ShowCfgKey::PatchScreen39 : ShowCfgKey::PatchScreen41;
    const auto tab_key = c.type == kIn ? ShowCfgKey::PatchScreen40 : ShowCfgKey::PatchScreen42;
    ShowCfg_Set(device_key, c.device);
    ShowCfg_Set(tab_key, c.tab);
    Enter(c.type);
    Run(c.type == kIn ? 165 : 166);
    EXPECT_EQ(ShowCfg_Get(device_key), c.next_device) << c.device << " " << c.tab;
    EXPECT_EQ(ShowCfg_Get(tab_key), c.next_tab) << c.device << " " << c.tab;
    Patch_Leave();
  }
  // A tab click re-enters with the page's cursor kept.
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 4);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 72);
  Enter(kIn);
  // Both numbers lie inside the DIO grid as well, so the position can be kept when the device
  // changes.
  MoveTo(7, 9);
  FWindowPATCH().OngletVClick(1, false);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PatchScreen39), 6);
  Enter(kIn);
  EXPECT_EQ(Grid_State().cursor_column, 7);
  EXPECT_EQ(Grid_State().cursor_row, 9);
  // Tab 3 is the third input core in the order 56, 57, 60, 61.
  FWindowPATCH().PatchFaderOngletClick(3);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PatchScreen40), 60);
}

// ---- Callbacks of the patch allocation ----

TEST_F(PatchWindowTest, ConfirmReplaceInputAsksOnlyOverAnInputPatch) {
  struct Case {
    int group, kind, source, insert;
    bool asks;
  };
  // A question needs a source other than 255, a kind that counts as an input, and no insert on the
  // output. Kinds 60 and 14 do not count, and groups 58 and 59 are let through even with a patch.
  const Case cases[] = {
      {58, 4, 1, 255, false}, {59, 56, 1, 255, false}, {0, 4, 1, 255, true},   {0, 5, 1, 255, true},
      {0, 6, 1, 255, true},   {0, 56, 1, 255, true},   {0, 57, 1, 255, true},  {0, 60, 1, 255, false},
      {0, 14, 1, 255, false}, {0, 4, 255, 255, false}, {0, 4, 1, 9, false},   {62, 4, 1, 255, true},
  };
  for (const Case& c : cases) {
    PageObj_Set(-2, c.group, 7, objfield::kPatch, c.source);
    PageObj_Set(-2, c.group, 7, objfield::kPatchKind, c.kind);
    if (c.group == 0) ShowCfg_Set(ShowCfgKey::InsertTable0, 7, 18, c.insert);
    // Cancel is queued on purpose: a result of 0 proves that the question was asked, while 1 means
    // that the function went ahead without it.
    msgbox_seam::QueueAnswers({0});
    const int answer = Patch_ConfirmReplaceInput(c.group, 7, "OUT");
    EXPECT_EQ(Asked().size(), c.asks ? 1u : 0u) << c.group << " " << c.kind;
    EXPECT_EQ(answer, c.asks ? 0 : 1) << c.group << " " << c.kind;
    // Drops the queued answer when no question used it; otherwise it would answer the next case.
    msgbox_seam::Reset();
  }
  ShowCfg_Set(ShowCfgKey::InsertTable0, 7, 18, 255);
}

TEST_F(PatchWindowTest, ConfirmDeleteInsertAsksOnlyWithAnInsert) {
  // Without an insert there is nothing to lose, so the result is 1, go on, just as if the operator
  // had agreed.
  EXPECT_EQ(Patch_ConfirmDeleteInsert(0, 5, "OUT5"), 1);
  EXPECT_TRUE(Asked().empty());
  ShowCfg_Set(ShowCfgKey::InsertTable0, 5, 18, 3);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::InsertTable0, 5, 12, "GATE");
  for (int answer : {0, 1}) {
    msgbox_seam::QueueAnswers({answer});
    EXPECT_EQ(Patch_ConfirmDeleteInsert(0, 5, "OUT5"), answer);
    EXPECT_EQ(Asked(), std::vector<std::string>{"Delete insert GATE which use OUT5"});
  }
}

TEST_F(PatchWindowTest, RecheckMixBusesFreesOnlyUnusedParts) {
  const auto live = PageBuf_Live();
  // Gives mix 1 both a local bus (part 0) and a distant one (part 1) in the live buffer. It is
  // repeated before a check because the call under test clears them.
  const auto arm = [&] {
    Page_Set(live, S::Mixes, 1, F::Resource, 0, 0, 2);
    Page_Set(live, S::Mixes, 1, F::Resource, 1, 0, 3);
  };
  // Slot 1 (outputs 8..15) holds a distant output board.
  State_SetAt(StateKey::BoardTable, 1, 1, 0, 2);
  arm();
  // No page feeds an output from mix 1 yet, so neither part has a user and both are freed.
  Patch_RecheckMixBuses(1);
  EXPECT_EQ(Page_Get(live, S::Mixes, 1, F::Resource, 0), 255);
  EXPECT_EQ(Page_Get(live, S::Mixes, 1, F::Resource, 1), 255);
  // A local output fed on another page keeps part 0; a distant one part 1.
  arm();
  // Output 2 lies in slot 0 (outputs 0 to 7), which is not distant. It is a user of part 0 only,
  // so part 1 still goes.
  Page_Set(6, S::ProcChannels, 2, F::PatchKind, 0, 0, 14);
  Page_Set(6, S::ProcChannels, 2, F::Patch, 0, 0, 1);
  Patch_RecheckMixBuses(1);
  EXPECT_EQ(Page_Get(live, S::Mixes, 1, F::Resource, 0), 2);
  EXPECT_EQ(Page_Get(live, S::Mixes, 1, F::Resource, 1), 255);
  // Isolated (the owner's isolation item 2): only the current page counts.
  arm();
  // Strip 65 owns mix 1. The patch on page 6 is still there, but it no longer holds the bus once
  // the strip is isolated.
  State_SetAt(StateKey::RelaxStrips, 65, 2, 0, 1);
  Patch_RecheckMixBuses(1);
  EXPECT_EQ(Page_Get(live, S::Mixes, 1, F::Resource, 0), 255);
}

TEST_F(PatchWindowTest, ReleasingProcessingResetsTheStripsObjectsOnEveryPage) {
  // Strip 0's bus 64 with its follower 71 goes with the group release; its own bus 0 with
  // the strip release.
  Patch_ReleaseGroupProcessing(0);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 64, F::Owner), 255);
  // Bus 0 must outlive the group release: only the bus shared with the follower goes there.
  EXPECT_EQ(Page_Get(kPage, S::Buses, 0, F::Owner), 0);
  Patch_ReleaseStripProcessing(0);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 0, F::Owner), 255);
  // For an aux strip the released object is its mix, not a bus.
  Patch_ReleaseStripProcessing(64);
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 0, F::Owner), 255);
  Patch_ReleaseStripProcessing(72);  // no kind, no object: nothing
}

// ---- Defaults ----

TEST_F(PatchWindowTest, DefaultsSaveAndLoadThePatchFields) {
  PatchProc(20, 14, 0);
  PatchProc(21, 14, 1);
  Enter(kOut);
  EXPECT_EQ(Patch_DefaultsExist(), 0);
  Patch_SaveDefaults();
  EXPECT_EQ(Patch_DefaultsExist(), 1);
  const auto read = [] {
    // Reads the saved file as raw bytes, so that the two saves can be compared in full, including
    // parts that the loader might ignore.
    std::ifstream f(UnitDefaults_OutputMix().FilePath() + ".dpc", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
  };
  const std::vector<char> first = read();
  Patch_SaveDefaults();
  EXPECT_EQ(read(), first) << "saving twice gives the same bytes";
  // The patches are wiped first, so the values 0 and 1 at the end can only come from the file.
  PatchProc(20, 255, 255);
  PatchProc(21, 255, 255);
  // The script has to be queued before Patch_LoadDefaults, which waits in its box until the box is
  // closed.
  plat::ui::PushModalScript([](plat::ui::ModalContext& c) {
    TFPopupDefault& box = FPopupDefault();
    // A click flips the check box, so it is made only when the box is enabled and not yet checked.
    // Otherwise it would switch the patch fields off.
    if (box.PrefPatch->enabled() && !box.PrefPatch->checked()) c.Click(box.PrefPatch->name);
    c.Click("BtnOK");
  });
  Patch_LoadDefaults();
  Run();
  EXPECT_EQ(Ch(0, 20, objfield::kPatch), 0);
  EXPECT_EQ(Ch(0, 21, objfield::kPatch), 1);
}

// ---- Fuzz ----

TEST_F(PatchWindowTest, DispatchTakesAnyEventOnAnyPage) {
  // The fixed seed gives the same order of events in each run; only the number of rounds depends
  // on the speed of the machine.
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Enough Cancels for the questions that random commands may raise, so that no round waits for an
  // operator.
  msgbox_seam::QueueAnswers(std::vector<int>(20000, 0));
  // Two seconds of rounds, at least twenty.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 20 || std::chrono::steady_clock::now() < end; ++round) {
    for (int k = 0; k < 6; ++k) ShowCfg_Set(static_cast<ShowCfgKey>(39 + k), pick(256));
    // A random byte is one of the devices 4, 5 or 6 in just 3 of 256 cases. This gives about half
    // the rounds a real device, while the others keep testing bad values.
    if (pick(2) == 0) ShowCfg_Set(ShowCfgKey::PatchScreen39, 4 + pick(3));
    Enter(pick(3));
    for (int i = 0; i < 40; ++i) {
      if (pick(4) == 0) {
        // Reaches past the largest grid (77 columns, 66 rows), so that commands also arrive with
        // the pointer outside it.
        Grid_SetPointedColumn(pick(130));
        Grid_SetPointedRow(pick(90));
      }
      int code = pick(256);
      if (code == 42 || code == 93) code = 0;  // the label editor is modal
      Run(code, pick(256), pick(256));
    }
    Patch_Leave();
  }
}

TEST_F(PatchWindowTest, HintAndInfoTextsPerPage) {
  PageObj_SetText(-2, 4, 6, objfield::kShortName, "KICK");
  PageObj_SetText(-2, 0, 3, objfield::kShortName, "MAIN");
  State_Set(StateKey::CurrentStrip, 4);
  Enter(kIn);
  MoveTo(4, 6);
  // Names on the screen count from one: strip 4 is fader 05, and column 11 below is channel 12.
  EXPECT_EQ(FWindowPATCH().Label2->caption(), "Press [SPACE] to patch fader 05 to KICK");
  // The hint names the fader under the cursor, whatever strip is selected.
  State_Set(StateKey::CurrentStrip, 7);
  Run(0, 255, 255);
  EXPECT_EQ(FWindowPATCH().Label2->caption(), "Press [SPACE] to patch fader 05 to KICK");
  Patch_Leave();
  Enter(kDirect);
  MoveTo(3, 6);
  EXPECT_EQ(FWindowPATCH().Label2->caption(),
            "Press [SPACE] to create direct patch between\nKICK and MAIN \n\nPress [i] to INSERT");
  // Calls the timer's handler directly instead of waiting for it. The handler fills the info label
  // and stops its own timer, which the last check here relies on.
  FWindowPATCH().TimerMemoTimer();
  const std::string info = FWindowPATCH().Label6->caption();
  // rfind with position 0 matches only at the start of the text, so the input part has to come
  // first.
  EXPECT_EQ(info.rfind(" Input KICK\n", 0), 0u) << info;
  EXPECT_NE(info.find("\n Output MAIN\n"), std::string::npos) << info;
  EXPECT_FALSE(FWindowPATCH().TimerMemo.enabled());
  Patch_Leave();
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 60);
  Enter(kIn);
  MoveTo(11, 6);
  EXPECT_EQ(FWindowPATCH().Label2->caption().rfind("Press [SPACE], U(Up) or D(Down) to assign channel 12 to ", 0), 0u);
}

TEST_F(PatchWindowTest, TheDeviceTabsAreWrittenUpwardAndTheInfoLabelPassesTheMouseOn) {
  Enter(kIn);
  // The chosen tab is wider and carries its dark text on the grey background.
  const plat::ui::Image& kavi = *FWindowPATCH().Image9;
  EXPECT_EQ(kavi.Width(), 26);
  EXPECT_EQ(FWindowPATCH().Image10->Width(), 22);
  int ink = 0;
  const plat::gfx::Image& picture = kavi.picture();
  // Counts dark pixels, those with red below 60. The grey background is lighter, so what is
  // counted is the lettering.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ink += plat::gfx::Rgb::FromPixel(picture.At(x, y)).r < 60 ? 1 : 0;
  EXPECT_GT(ink, 40) << "KAVI written on the tab";
  // A move over the info panel's label reaches the main window in its own coordinates.
  TFWindowPATCH& w = FWindowPATCH();
  w.Label6MouseMove(0, 3, 4);
  // The move arrives as an event, and the mouse position is read after polling. It is the point in
  // the label plus the offsets of label, panel and window.
  InputEvent_Poll();
  EXPECT_EQ(Mouse_GetX(), 3 + w.Label6->Left() + w.Memo1->Left() + w.Left());
  EXPECT_EQ(Mouse_GetY(), 4 + w.Label6->Top() + w.Memo1->Top() + w.Top());
}

// ---- Pictures ----

TEST_F(PatchWindowTest, Pictures) {
  const auto show = [](int type, const std::string& name) {
    Enter(type);
    // Several passes let the window settle before the picture. The list is then emptied and
    // waiting messages handled, so that leftovers of either kind do not get into it.
    for (int i = 0; i < 3; ++i) Run();
    MsgBox_List({}, 0);
    plat::ui::ProcessMessages();
    Kept(name);
    Patch_Leave();
  };
  // Some patches to look at.
  for (int s = 0; s < 8; ++s) Page_Set(kPage, S::ProcObjects, s, F::Patch, 0, 0, s + 2);
  PatchProc(20, 14, 0);
  PatchProc(21, 14, 8);
  PatchProc(5, 14, 1);
  Page_Set(kPage, S::Mixes, 0, F::Resource, 0, 0, 1);
  PageObj_Set(-2, 0, 12, objfield::kMute, 1);
  PageObj_Set(-2, 4, 3, objfield::kPhantom, 1);
  Patch_SetItem(56, 3, 6, 9, 1, 1);
  show(kIn, "patch_input_kavi");
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 5);
  show(kIn, "patch_input_line");
  ShowCfg_Set(ShowCfgKey::PatchScreen39, 6);
  show(kIn, "patch_input_dio");
  ShowCfg_Set(ShowCfgKey::PatchScreen40, 56);
  show(kIn, "patch_input_core1");
  show(kOut, "patch_output");
  PageObj_Set(-2, 0, 4, objfield::kPatch, 8);
  PageObj_Set(-2, 0, 4, objfield::kPatchKind, 4);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 4, 17, 4);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 4, 18, 9);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::InsertTable0, 4, 12, "COMP");
  // Done by hand instead of through show, because the cursor must stand on the insert's return (4,
  // 9) and the info text must be filled in before the picture is taken.
  Enter(kDirect);
  MoveTo(4, 9);
  FWindowPATCH().TimerMemoTimer();
  Run();
  MsgBox_List({}, 0);
  plat::ui::ProcessMessages();
  Kept("patch_direct");
  Patch_Leave();
}

}  // namespace
