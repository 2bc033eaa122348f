/*
 * Runs the strip topology against one prepared console page: strips own buses or mixes, followers
 * act for the strip selected in their family, and back links remember which owned object a strip
 * shows. Most tests upset some relation, such as an owner, a patch or a claim, and check what a
 * lookup or repair makes of it. Patch maps, insert channels and mix channels derive from the
 * page's patches, so a changed patch shows there once the matching rebuild or check has run. 255
 * means none, but a mix without a channel holds 400.
 */
#include <gtest/gtest.h>

#include "deskora/engine/desk_output.h"
#include "deskora/model/topology.h"
#include "tests/model/console_fixture.h"

namespace {

using S = PageSection;
using F = PageField;
constexpr int kPage = ConsoleTest::kPage;

using StripTopology = ConsoleTest;

// The question number selects the property: 0 is the kind, 2 the class, 3 the object, 6 the
// capacity and 16 the number of objects owned. A follower resolves through its family's selection:
// strip 71 goes by way of strip 0 to bus 64, the one that carries side strip 71.
TEST_F(StripTopology, QueryTable) {
  struct Case {
    const char* name;
    int strip, question, answer;
  };
  const Case cases[] = {
      {"INPUT kind", 5, 0, 0},
      {"INPUT object is its bus", 5, 3, 5},
      {"INPUT owns one bus", 5, 16, 1},
      {"INPUT capacity", 5, 6, 104},
      {"INPUT is input type", 5, 15, 1},
      {"input follower controls key 30", 71, 1, 0},
      {"input follower object: bus of strip 0 with side 71", 71, 3, 64},
      {"input follower level element", 71, 8, 64},
      {"input follower level section", 71, 7, 1},
      {"AUX class", 64, 2, 1},
      {"AUX sends by level", 64, 9, 1},
      {"AUX owns two mixes", 64, 16, 2},
      {"GROUP does not send by level", 66, 9, 0},
      {"MATRIX has no follower kind", 68, 4, 255},
      {"MATRIX objects owned", 68, 16, 1},
      {"aux/group follower controls key 31", 70, 1, 64},
      {"aux/group follower object: mix 8", 70, 3, 8},
      {"aux/group follower sends when key 31 is an AUX", 70, 9, 1},
      {"master follower object: mix 7", 77, 3, 7},
      {"master follower is a mix follower", 77, 14, 1},
      {"MASTER class", 83, 2, 2},
      {"MASTER acts on a mix", 83, 10, 1},
      {"SPEED kind", 78, 0, 8},
      {"SPEED has no object", 78, 3, 255},
      {"SPEED has no follower kind", 78, 4, 255},
      {"SPEED has no object section", 78, 5, 255},
      {"SPEED capacity 0", 78, 6, 0},
      {"SPEED owns nothing", 78, 16, 0},
      {"VCA has no object", 79, 3, 255},
      {"VCA has no follower kind", 79, 4, 255},
      {"VCA has no object section", 79, 5, 255},
      {"VCA capacity 0", 79, 6, 0},
      {"VCA class", 79, 2, 4},
      {"VCA objects owned", 79, 16, 255},
      {"MONITOR class", 80, 2, 5},
      {"MONITOR owns 48, 49 and 9", 80, 16, 3},
      {"monitor follower object: mix 9", 81, 3, 9},
      {"no strip", 72, 0, 255},
      {"no strip, any question", 72, 2, 255},
      {"question 17", 5, 17, 255},
      {"negative question", 5, -1, 255},
      {"strip 84", 84, 0, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(Topology_Query(kPage, c.strip, c.question), c.answer) << c.name;

  State_Set(StateKey::LastAuxGroupStrip, 66);  // a GROUP now
  EXPECT_EQ(Topology_Query(kPage, 70, 9), 0) << "sends only when key 31 is an AUX";
  State_Set(StateKey::LastAuxGroupStrip, 255);
  EXPECT_EQ(Topology_Query(kPage, 70, 3), 255) << "a family with no selected strip";
  EXPECT_EQ(Topology_StripObject(kPage, 70), 255);
}

// A back link counts only while its target still belongs to the strip. AUX 64 owns mixes 0 and 8,
// so links to those are followed, but a link to mix 2 yields 255 rather than another strip's mix.
TEST_F(StripTopology, StripObjectsFollowBackLinksWhileOwned) {
  EXPECT_EQ(Topology_StripObject(kPage, 64), 0);
  SetBackLink(64, 8);
  EXPECT_EQ(Topology_StripObject(kPage, 64), 8);
  SetBackLink(64, 2);
  EXPECT_EQ(Topology_StripObject(kPage, 64), 255) << "mix 2 is a GROUP's";
  EXPECT_EQ(Topology_StripObject(kPage, 77), 7) << "a follower finds its object";
  EXPECT_EQ(Topology_FindObject(kPage, 78, 255), 255) << "SPEED";
  EXPECT_EQ(Topology_FindObject(kPage, 83, 77), 7);
}

TEST_F(StripTopology, BackLinksAreRepaired) {
  SetBus(12, 255, 255);  // strip 12 loses its only bus
  SetBus(30, 12, 255);   // and gets bus 30 instead of strip 30
  SetMix(0, 255, 255);   // AUX 64 keeps only mix 8
  Rec(kPage).bytes[page::kHdrModified] = 0;
  // The repair goes by owner, not by number: strip 12 ends at bus 30, and AUX 64 moves from the
  // lost mix 0 to mix 8.
  Topology_RepairBackLinks();
  EXPECT_EQ(BackLink(12), 30);
  EXPECT_EQ(BackLink(30), 255) << "strip 30 owns nothing now";
  EXPECT_EQ(BackLink(64), 8);
  EXPECT_EQ(BackLink(70), 255) << "followers are left alone";
  EXPECT_EQ(Byte(kPage, page::kHdrModified), 0) << "tracking is suspended";
}

// Each call moves the back link to the next object the strip owns and wraps round: for AUX 64 from
// 0 to 8, then back to 0.
TEST_F(StripTopology, RelinkStepsThroughTheStripsObjects) {
  Topology_RelinkStrip(kPage, 64);
  EXPECT_EQ(BackLink(64), 8) << "mix 8 is found by its side strip 70";
  Topology_RelinkStrip(kPage, 64);
  EXPECT_EQ(BackLink(64), 0) << "mix 0 (no side strip) is the remembered one";
  // SPEED and VCA own nothing: nothing changes, and nothing divides by their capacity 0.
  SetBackLink(78, 3);
  Topology_RelinkStrip(kPage, 78);
  Topology_RelinkStrip(kPage, 79);
  Topology_RelinkStrip(kPage, 72);
  EXPECT_EQ(BackLink(78), 3);
  EXPECT_EQ(BackLink(79), 255);
}

TEST_F(StripTopology, FreeObjectsAndCounts) {
  // Buses 0 to 63 keep their owners, bus 64 goes to strip 0 with side strip 71, and 65 to 103 are
  // freed, which leaves 64 + 1 = 65 in use.
  for (int b = 64; b < 104; ++b) SetBus(b, b == 64 ? 0 : 255, b == 64 ? 71 : 255);
  EXPECT_EQ(Topology_CountBuses(kPage), 65);
  // Flagged buses are owned per page group: the page's own entry says they are free.
  for (int b : {90, 99}) {
    State_SetAt(StateKey::BusFlag, b, 0, 0, 1);
    Page_Init(kPage, S::Buses, b, F::Owner, 0, 0, 255);
  }
  EXPECT_EQ(Topology_FreeBus(kPage, 1), 99) << "the highest flagged free bus";
  EXPECT_EQ(Topology_FreeBus(kPage, 0), 65) << "the lowest unflagged";
  State_SetAt(StateKey::BusFlag, 90, 0, 0, 0);
  State_SetAt(StateKey::BusFlag, 99, 0, 0, 0);
  EXPECT_EQ(Topology_FreeBus(kPage, 1), 65) << "prefer set, no flagged free bus";
  for (int b = 65; b < 104; ++b) SetBus(b, 1, 255);
  EXPECT_EQ(Topology_FreeBus(kPage, 0), 255);
  EXPECT_EQ(Topology_FirstFreeObject(kPage, 1), 255);
  EXPECT_EQ(Topology_FirstFreeObject(kPage, 2), 10);
  EXPECT_EQ(Topology_FirstFreeObject(kPage, 3), 255);
  // The last argument is an object to leave out. There is no mix 50, so both mixes of MASTER 83
  // count; leaving out mix 7 gives 1.
  EXPECT_EQ(Topology_CountObjectUsers(kPage, 83, 2, 50), 2);
  EXPECT_EQ(Topology_CountObjectUsers(kPage, 83, 2, 7), 1);
}

TEST_F(StripTopology, MixResources) {
  for (int m = 0; m < 50; ++m) {
    Page_Set(kPage, S::Mixes, m, F::Resource, 0, 0, 255);
    Page_Set(kPage, S::Mixes, m, F::Resource, 1, 0, 255);
  }
  for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
  // Mixes and inserts draw on the same entries of set 0: mixes 4 and 5 hold 0 and 2, insert 9
  // holds 1, so three are in use and 3 is the first free.
  Page_Set(kPage, S::Mixes, 4, F::Resource, 0, 0, 0);
  Page_Set(kPage, S::Mixes, 5, F::Resource, 0, 0, 2);
  State_Block().bytes[cs::kInsertResources + 9] = 1;
  EXPECT_EQ(Topology_CountMixResources(kPage, 0), 3);
  EXPECT_EQ(Topology_FirstFreeResource(kPage, 0), 3);
  // Input boards in slots 4..6 and none in 7: 56 I/O channels, entries 0..7 for set 1.
  for (int slot = 4; slot < 7; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 1);
  // Set 1 does not look at the inserts: insert 9 still holds 1, yet entry 1 is free here.
  Page_Set(kPage, S::Mixes, 6, F::Resource, 1, 0, 0);
  EXPECT_EQ(Topology_CountMixResources(kPage, 1), 1);
  EXPECT_EQ(Topology_FirstFreeResource(kPage, 1), 1);
  for (int m = 7; m < 14; ++m) Page_Set(kPage, S::Mixes, m, F::Resource, 1, 0, m - 6);
  EXPECT_EQ(Topology_FirstFreeResource(kPage, 1), 255);
  State_SetAt(StateKey::BoardTable, 7, 0, 0, 1);  // 64 I/O channels
  // Release the entries again, so that the 255 below comes from the 64 channels and not from a
  // full set.
  for (int m = 6; m < 14; ++m) Page_Set(kPage, S::Mixes, m, F::Resource, 1, 0, 255);
  EXPECT_EQ(Topology_FirstFreeResource(kPage, 1), 255) << "no entries at all";
}

// The round trip shows that no two channels of a side share a group and index. Sides 3 and 4
// double as the section numbers that come back.
TEST(ChannelNumbering, EveryChannelMapsBackToItself) {
  for (int side : {3, 4}) {
    for (int n = 0; n < 400; ++n) {
      const GroupIndex g = Topology_MapOutput(side, n);
      const ChannelRef r = Topology_ProcChannel(g.group, g.index);
      ASSERT_EQ(r.section, side) << n;
      ASSERT_EQ(r.channel, n) << n;
    }
    EXPECT_EQ(Topology_MapOutput(side, 400).group, 255);
  }
}

// ---- Patch maps ----

using PatchMaps = ConsoleTest;

// The results are those of an upward scan in which a later channel replaces the entry unless the
// one already there is flagged. With flags 1 and 0, channel 150 enters first and 220 cannot
// displace it; with 0 and 0 it can.
TEST_F(PatchMaps, CoreInputConflicts) {
  struct Case {
    const char* name;
    int first_flag, second_flag, winner;  // channels 150 (group 56) and 220 (group 57), index 7
  };
  const Case cases[] = {
      {"the higher channel number wins", 0, 0, 220},
      {"the flagged one wins", 0, 1, 220},
      {"a first-taken flagged entry is kept", 1, 0, 150},
      {"both flagged: the first is kept", 1, 1, 150},
  };
  for (const Case& c : cases) {
    PatchIo(150, 6, 7);
    PatchIo(220, 6, 7);
    PageObj_Init(kPage, 56, 6, objfield::kPatchFlag, c.first_flag);
    PageObj_Init(kPage, 57, 12, objfield::kPatchFlag, c.second_flag);
    Topology_RebuildPatchMaps();
    const int group = Topology_GetPatchMapA(0, 7, 9);
    const int channel = Topology_GetPatchMapA(0, 7, 8);
    EXPECT_EQ(Topology_ProcChannel(group, channel).channel, c.winner) << c.name;
  }
  // The dio input group reads the map, and a write through it stores nothing.
  const PageRecord before = Rec(kPage);
  EXPECT_EQ(PageObj_Set(kPage, 6, 7, objfield::kPatchKind, 3), 56);
  EXPECT_EQ(PageObj_Get(kPage, 6, 7, objfield::kPatch), 6);
  EXPECT_EQ(PageObj_Get(kPage, 6, 8, objfield::kPatch), 255);
  EXPECT_EQ(Byte(kPage, page::IoChannelOffset(87) + page::kIoPatchKind), before.bytes[page::IoChannelOffset(87) + 9]);
}

// Outputs settle conflicts the other way from inputs: the first channel on an index stays. Map
// item 9 is the group and item 8 the index in it, so I/O channel 300 reads as group 60, index 28.
TEST_F(PatchMaps, RebuildReadsTheCurrentPageAndKeepsTheFirstOutput) {
  PatchIo(300, 6, 63);
  PatchIo(301, 6, 64);  // beyond the map
  PatchIo(302, 5, 2);   // not kind 6
  PatchProc(145, 6, 20);  // a second output to index 20: the first (144) stays
  PatchProc(400 - 1, 6, 0);
  Topology_RebuildPatchMaps();
  EXPECT_EQ(Topology_GetPatchMapA(0, 63, 9), 60);
  EXPECT_EQ(Topology_GetPatchMapA(0, 63, 8), 300 - 272);
  EXPECT_EQ(Topology_GetPatchMapA(0, 2, 9), 255);
  EXPECT_EQ(Topology_GetPatchMapB(0, 20, 9), 58);
  EXPECT_EQ(Topology_GetPatchMapB(0, 20, 8), 0);
  EXPECT_EQ(Topology_GetPatchMapB(0, 0, 9), 63);
  EXPECT_EQ(Topology_GetPatchMapB(0, 64, 9), 255);
  EXPECT_EQ(Topology_GetPatchMapB(0, -1, 8), 255);
  State_Set(StateKey::CurrentPage, 4);  // an empty page
  // The rebuild must also clear entries the new page does not fill, or channel 300 would still
  // answer for index 63.
  Topology_RebuildPatchMaps();
  EXPECT_EQ(Topology_GetPatchMapA(0, 63, 9), 255);
}

// ---- Insert claims ----

using InsertClaims = ConsoleTest;

int Insert(int group, int index, int field) { return PageObj_Get(kPage, group, index, field); }
// Writes a claim straight into the three insert fields without looking for another holder, so that
// conflicts can be set up for the check to resolve.
void GiveInsert(int group, int index, int table, int entry) {
  PageObj_Init(kPage, group, index, objfield::kInsertTable, table);
  PageObj_Init(kPage, group, index, objfield::kInsertEntry, entry);
  PageObj_Init(kPage, group, index, objfield::kInsertOn, 1);
}

// One claimant at most keeps a table entry, and the output channel of the same number is then
// patched from it. An object passes on its own input patch: 70 on object 20 is 64 + 6, so group 5,
// index 6. A mix-process record is named itself, as group 24, index 11.
TEST_F(InsertClaims, OneHolderPerEntryAndChannelsFollowTheClaims) {
  ShowCfg_Set(ShowCfgKey::InsertTable0, 4, 18, 9);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 5, 18, 9);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 6, 18, 9);
  GiveInsert(22, 9, 0, 3);  // a second claim on entry 3: released
  GiveInsert(22, 20, 0, 4);
  Page_Init(kPage, S::ProcObjects, 20, F::Patch, 0, 0, 70);  // from group 5
  GiveInsert(22, 21, 0, 8);  // entry 8 is not patched: released
  GiveInsert(24, 11, 0, 5);  // a mix-process record claims entry 5
  GiveInsert(22, 30, 0, 6);  // no input patch: keeps the insert, names no channel
  // An earlier patch on channel 6. Object 30 has no input to pass on, so the check has to replace
  // this with 255.
  PatchProc(6, 4, 1);
  Rec(kPage).bytes[page::kHdrModified] = 0;
  Topology_CheckInputPatches();

  EXPECT_EQ(Insert(22, 7, objfield::kInsertEntry), 3) << "the first holder keeps it";
  for (int object : {9, 21}) {
    EXPECT_EQ(Insert(22, object, objfield::kInsertEntry), 255) << object;
    EXPECT_EQ(Insert(22, object, objfield::kInsertTable), 255) << object;
    EXPECT_EQ(Insert(22, object, objfield::kInsertOn), 0) << object;
  }
  EXPECT_EQ(Insert(22, 30, objfield::kInsertEntry), 6);
  EXPECT_EQ(Insert(22, 30, objfield::kInsertOn), 1);
  const int patches[][3] = {{3, 4, 10}, {4, 5, 6}, {5, 24, 11}, {6, 255, 255}};
  for (const auto& p : patches) {
    EXPECT_EQ(PageObj_Get(kPage, 0, p[0], objfield::kPatchKind), p[1]) << "channel " << p[0];
    EXPECT_EQ(PageObj_Get(kPage, 0, p[0], objfield::kPatch), p[2]) << "channel " << p[0];
  }
  EXPECT_EQ(PageObj_Get(kPage, 0, 8, objfield::kPatchKind), 255) << "unpatched entries are left alone";
  EXPECT_EQ(Byte(kPage, page::kHdrModified), 0);
}

// Entry 15 is the last of the table and 16 the first outside it, so object 41 keeps its claim.
// Patch 143 is 80 + 63 and reaches the channel as kind 6, index 63.
TEST_F(InsertClaims, TableOneHasSixteenEntries) {
  ShowCfg_Set(ShowCfgKey::InsertTable1, 15, 18, 2);
  GiveInsert(22, 40, 1, 15);
  Page_Init(kPage, S::ProcObjects, 40, F::Patch, 0, 0, 143);
  GiveInsert(22, 41, 1, 16);  // beyond the table: not this routine's business
  Topology_CheckInputPatch(1);
  EXPECT_EQ(PageObj_Get(kPage, 1, 15, objfield::kPatchKind), 6);
  EXPECT_EQ(PageObj_Get(kPage, 1, 15, objfield::kPatch), 63);
  EXPECT_EQ(Insert(22, 41, objfield::kInsertEntry), 16);
}

// ---- Mix output channels ----

using MixChannels = ConsoleTest;

// Patches of kind 14 say which channel carries a mix, and the check brings the mix's channel field
// in line with them. Mix 1 goes one step further: its dio output 101 is 80 + 21, core output 200
// carries dio index 21, and so 200 becomes its channel.
TEST_F(MixChannels, ChannelsFollowWhatCarriesTheMix) {
  PatchProc(20, 14, 3);  // mix 3 gets a channel; its field 27 is 400
  PatchProc(101, 14, 1);
  Page_Init(kPage, S::Mixes, 1, F::MixChannel, 0, 0, 101);
  PatchProc(200, 6, 21);  // core output 200 carries dio 101 (mix 1)
  PatchProc(6, 14, 5);
  Page_Init(kPage, S::Mixes, 5, F::MixChannel, 0, 0, 7);  // channel 7 does not carry mix 5
  Topology_CheckMixChannels();
  EXPECT_EQ(MixChannel(3), 20);
  EXPECT_EQ(MixChannel(1), 200) << "moved to the core channel";
  EXPECT_EQ(MixChannel(5), 6);
  EXPECT_EQ(MixChannel(2), 144);
  EXPECT_EQ(MixChannel(0), 5);

  // The MONITOR engine rule: a monitor mix keeps only channels of the selected engine.
  State_Set(StateKey::MonitorSelection, 1);
  Page_Init(kPage, S::ProcChannels, 71, F::Engine, 0, 0, 1);
  PatchProc(71, 14, 48);
  Topology_CheckMixChannels();
  EXPECT_EQ(MixChannel(48), 71);
  EXPECT_EQ(Byte(kPage, page::kHdrModified), 0);
}

TEST_F(MixChannels, CheckMixEngineAndNextMixChannel) {
  PatchProc(9, 14, 49);
  Page_Init(kPage, S::ProcChannels, 9, F::Engine, 0, 0, 0);
  PatchProc(110, 14, 48);  // a dio output of the monitor mix, carried by core output 300
  PatchProc(300, 6, 30);
  PatchProc(111, 14, 48);  // a dio output with no core output of kind 6 on it
  PatchProc(301, 5, 31);
  State_Set(StateKey::MonitorSelection, 0);
  // The MONITOR strip shows mix 48 on channel 70; the next outputs are 111, 300 (for 110),
  // 9 (mix 49), and 70 again.
  const int steps[][2] = {{48, 111}, {48, 300}, {49, 9}, {48, 70}};
  for (const auto& step : steps) {
    Topology_NextMixChannel(kPage, 80);
    EXPECT_EQ(BackLink(80), step[0]);
    EXPECT_EQ(MixChannel(step[0]), step[1]);
  }

  Page_Init(kPage, S::Mixes, 1, F::MixChannel, 0, 0, 400);
  Topology_CheckMixEngine(kPage, 1);
  EXPECT_EQ(MixChannel(1), 400) << "mix 1 has no channel";
  PatchProc(40, 14, 1);
  Page_Init(kPage, S::ProcChannels, 40, F::Engine, 0, 0, 3);
  Topology_CheckMixEngine(kPage, 1);
  EXPECT_EQ(MixChannel(1), 40) << "not a MONITOR's mix: any engine";
  // Engine 2 does not match selection 0, so mix 49 loses channel 9 and falls to 400.
  Page_Init(kPage, S::ProcChannels, 9, F::Engine, 0, 0, 2);
  Topology_CheckMixEngine(kPage, 49);
  EXPECT_EQ(MixChannel(49), 400) << "a MONITOR's mix on another engine";
}

TEST_F(MixChannels, MixNamesByOwnerKind) {
  SetMember(2, 1);
  const struct {
    int mix, sub;
    const char* name;
  } cases[] = {{6, 2, "MasR"}, {0, 2, "AuxR"}, {2, 2, "GrpR"}, {4, 2, "MTX?"}};
  // A MATRIX mix keeps its stored text, while the other three get a name made from the owner's
  // kind and the sub index. Mixes 0 and 2 are set to 400 first, because the name of a real channel
  // would take precedence.
  Page_SetText(kPage, S::Mixes, 4, F::ShortName, 0, 0, "MTX?");
  Page_Init(kPage, S::Mixes, 0, F::MixChannel, 0, 0, 400);
  Page_Init(kPage, S::Mixes, 2, F::MixChannel, 0, 0, 400);
  for (const auto& c : cases) {
    Page_Set(kPage, S::Mixes, c.mix, F::SubIndex, 0, 0, c.sub);
    EXPECT_EQ(Page_GetText(kPage, S::Mixes, c.mix, F::ShortName), c.name);
  }
  // A mix with an output channel is named after the channel.
  Page_Init(kPage, S::Mixes, 0, F::MixChannel, 0, 0, 5);
  Page_SetText(kPage, S::ProcChannels, 5, F::ShortName, 0, 0, "Wedg");
  EXPECT_EQ(Page_GetText(kPage, S::Mixes, 0, F::ShortName), "Wedg");
}

// ---- Per-pass routines ----

using PassRoutines = ConsoleTest;

// The comparison includes the modified mark, so a routine that rewrote equal values with tracking
// on would fail too. Tracking must be on again afterwards, or later edits would go unmarked.
TEST_F(PassRoutines, LeaveAConsistentPageUnchanged) {
  const PageRecord before = Rec(kPage);
  const ConsoleState state_before = State_Block();
  Topology_RebuildPatchMaps();
  Topology_CheckInputPatches();
  Topology_RepairBackLinks();
  Topology_CheckMixChannels();
  EXPECT_TRUE(Rec(kPage).bytes == before.bytes);
  EXPECT_TRUE(State_Block().bytes == state_before.bytes);
  EXPECT_TRUE(Page_IsTrackingChanges()) << "tracking resumed";
}

// ---- Linked levels ----

using LinkedLevels = ConsoleTest;

TEST_F(LinkedLevels, AMoveKeepsTheGroupsOffsets) {
  Desk_ResetOutputState();
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 9, 1);
  for (int s : {1, 2, 3, 64}) Page_Init(kPage, S::Strips, s, F::LinkGroup, 0, 0, 9);
  const int levels[][2] = {{1, 0}, {2, -100}, {3, -950}, {64, -200}};
  for (const auto& l : levels) Page_Init(kPage, S::Strips, l[0], F::Level, 0, 0, l[1]);
  // The others move by the difference, not to the target: strip 1 goes from 0 to -50, so strip 2
  // goes from -100 to -150.
  Topology_ApplyLinkedLevel(kPage, 1, -50);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 2, F::Level), -150);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 3, F::Level), -1000) << "no lower clamp";
  EXPECT_EQ(Page_Get(kPage, S::Strips, 64, F::Level), -200) << "another kind";
  EXPECT_EQ(Page_Get(kPage, S::Strips, 1, F::Level), 0) << "the moved strip is the caller's";
  EXPECT_EQ(Desk_OutputState().label_refresh, 1);
  // Strip 1 is still stored at 0, so the move is 2116, and -150 + 2116 = 1966 is cut to 1058.
  Topology_ApplyLinkedLevel(kPage, 1, 1058 + 1058);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 2, F::Level), 1058) << "the upper bound holds";

  Page_Init(kPage, S::Strips, 3, F::Level, 0, 0, -32000);
  Page_Init(kPage, S::Strips, 1, F::Level, 0, 0, 1000);
  Desk_ResetOutputState();
  // From 1000 to -30000 is a move of -31000. Strip 3 would reach -63000, which wraps to 2536 in a
  // 16-bit word.
  Topology_ApplyLinkedLevel(kPage, 1, -30000);
  EXPECT_EQ(Desk_OutputState().label_refresh, 1);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 3, F::Level), -32768) << "bounded by the word, not wrapped";
  EXPECT_EQ(Page_Get(kPage, S::Strips, 2, F::Level), 1058 - 31000);

  State_SetAt(StateKey::StripLinkOptions, 4, 20, 9, 0);
  Desk_ResetOutputState();
  Topology_ApplyLinkedLevel(kPage, 1, 0);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 2, F::Level), 1058 - 31000) << "fader class off";
  EXPECT_EQ(Desk_OutputState().label_refresh, 0) << "nor a label refresh";
}

// Mix 8 goes from -100 to 0, a move of +100. Mix 1 has an AUX as owner too and follows; mix 2 is
// in the same link group but stays put.
TEST_F(LinkedLevels, FollowersMoveTheirMixesAmongTheSameOwnerKind) {
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 4, 1);
  for (int m : {8, 1, 2}) Page_Init(kPage, S::Mixes, m, F::LinkGroup, 0, 0, 4);
  for (int m : {8, 1, 2}) Page_Init(kPage, S::Mixes, m, F::Level, 0, 0, -100);
  Topology_ApplyLinkedLevel(kPage, 70, 0);  // follower 70 moves mix 8 of AUX 64
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 1, F::Level), 0) << "an AUX's mix";
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 2, F::Level), -100) << "a GROUP's mix";
}

// ---- Crosspoints ----

using Crosspoints = ConsoleTest;

// The four fixed strips are the selections that followers are resolved through: 0 for inputs, 64
// for the aux/group family, 83 for MASTER and 80 for MONITOR.
int Cross(int f, int a, int b, int value) {
  return Route_SetCrosspoint(AccessMode::Set, kPage, f, a, b, 0, 64, 83, 80, value);
}

TEST_F(Crosspoints, RefusalsChangeNothing) {
  const PageRecord before = Rec(kPage);
  const struct {
    const char* name;
    int f, a, b;
  } refused[] = {
      {"same class", route::kOn, 1, 2},        {"AUX to GROUP, same class", route::kOn, 64, 66},
      {"to a MONITOR", route::kOn, 1, 80},     {"to a monitor follower", route::kOn, 1, 81},
      {"from SPEED", route::kOn, 78, 83},      {"send to a GROUP", route::kSend, 1, 66},
      {"no strip", route::kOn, 72, 1},         {"send to a MASTER", route::kSend, 1, 83},
  };
  for (const auto& r : refused) EXPECT_EQ(Cross(r.f, r.a, r.b, 1), 255) << r.name;
  EXPECT_TRUE(Rec(kPage).bytes == before.bytes);
}

// The ends are ordered by class before the cell is chosen, so 64 to 5 and 5 to 64 mean the same
// cell. The record that holds it depends on both ends: strip 70 writes the cell of strip 64 toward
// a MASTER, but that of mix 8 toward a MATRIX.
TEST_F(Crosspoints, CellsByEnds) {
  EXPECT_EQ(Cross(route::kOn, 64, 5, 1), 1) << "ordered by class: strip 5 to AUX 64";
  EXPECT_EQ(Page_Get(kPage, S::Strips, 5, F::Route, 64, route::kOn), 1);
  EXPECT_EQ(Cross(route::kSend, 71, 64, 90), 90) << "an input follower writes its bus";
  EXPECT_EQ(Page_Get(kPage, S::Buses, 64, F::Route, 64, route::kSend), 90);
  EXPECT_EQ(Cross(route::kOn, 70, 83, 1), 1) << "aux/group follower stands for key 31";
  EXPECT_EQ(Page_Get(kPage, S::Strips, 64, F::Route, 83, route::kOn), 1);
  EXPECT_EQ(Cross(route::kOn, 70, 68, 1), 1) << "toward a MATRIX the follower's own mix";
  EXPECT_EQ(Page_Get(kPage, S::Mixes, 8, F::Route, 68, route::kOn), 1);
  EXPECT_EQ(Cross(route::kOn, 83, 68, 1), 1);
  EXPECT_EQ(Page_Get(kPage, S::Strips, 83, F::Route, 68, route::kSend), 102) << "MASTER 83 to a MATRIX";
  // Independent pan: the object's cell, or 1 when the object has a side strip.
  EXPECT_EQ(Cross(route::kIndependentPan, 3, 83, 1), 1);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 3, F::Route, 83, route::kIndependentPan), 1);
  // Strip 0 now shows bus 64, which has side strip 71. The 0 passed in is answered with 1 while
  // the cell reads 0, so the answer does not come from the record.
  SetBackLink(0, 64);
  EXPECT_EQ(Cross(route::kIndependentPan, 0, 83, 0), 1);
  EXPECT_EQ(Page_Get(kPage, S::Buses, 64, F::Route, 83, route::kIndependentPan), 0);
}

}  // namespace
