// The DSP command forms, byte for byte, against the recording kavi table.
#include <gtest/gtest.h>

#include "deskora/engine/ethersound_link.h"
#include "deskora/model/io_names.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/screens.h"
#include "dsp_fixture.h"
#include "tests/support/call_record.h"

namespace {

using recording_kavi::PortWrite;
using V = std::vector<int>;

// Each test sets model values, calls engine functions and compares what reached the recording kavi
// table, or what the Boards functions return, with the expected numbers. The recording grows until
// recording_kavi::Clear empties it, so a step that expects an exact list has to start from a
// cleared one. Page, state and configuration values stay set from step to step within a test, and
// several later expectations rest on what an earlier step left behind. ProcessedOutput gives the
// two channel block tests the same output 5, to which each then applies its own changes.
class DspCommands : public DspTest {};

// Output 5 with gate, compressor and EQ set up, patched from input 10 (no insert).
void ProcessedOutput(bool on) {
  const int n = 5;
  // Pairs of {part, value} in the order the block sends them: parts 4, 5, 3, 6, 7 become bytes 2
  // to 6. Part 9 is the switch and has no byte of its own; switched off, it shows as 0 in byte 2.
  const int gate[][2] = {{4, 40}, {5, 30}, {3, 9}, {6, 60}, {7, 12}, {9, on ? 1 : 0}};
  // Parts 4, 5, 3, 7, 6 become bytes 7 to 11. Part 6 shares byte 11 with the phase, which adds 64:
  // 64 + 21/3 = 71.
  const int comp[][2] = {{4, 20}, {5, 33}, {3, 6}, {7, 15}, {6, 21}, {9, on ? 1 : 0}};
  for (const auto& g : gate) Page_Set(0, PageSection::ProcChannels, n, PageField::Gate, 0, g[0], g[1]);
  for (const auto& c : comp) Page_Set(0, PageSection::ProcChannels, n, PageField::Compressor, 0, c[0], c[1]);
  // All eight bands get the same values, so one expected triple serves every j: 5, 50 and 16, the
  // divisions dropping the remainder.
  for (int j = 0; j < 8; ++j) {
    Page_Set(0, PageSection::ProcChannels, n, PageField::Eq, j, 0, 26);
    Page_Set(0, PageSection::ProcChannels, n, PageField::Eq, j, 1, 101);
    Page_Set(0, PageSection::ProcChannels, n, PageField::Eq, j, 2, 50);
  }
  // A single switch, item 9 of band 0, stands for the whole EQ.
  Page_Set(0, PageSection::ProcChannels, n, PageField::Eq, 0, 9, on ? 1 : 0);
  Page_Set(0, PageSection::ProcChannels, n, PageField::Phase, 0, 0, 1);
  Page_Set(0, PageSection::ProcChannels, n, PageField::DelayOn, 0, 0, 1);
  // 100000 = 24 x 4096 + 26 x 64 + 32, so the groups go out as 24, 26, 32, the highest first.
  Page_Set(0, PageSection::ProcChannels, n, PageField::Delay, 0, 0, 100000);
  Page_Set(0, PageSection::ProcChannels, n, PageField::Gain, 0, 0, 100);
  Page_Set(0, PageSection::ProcChannels, n, PageField::Mute, 0, 0, 0);
  // With patch kind 4 the patch number is the source itself, so 10 reappears as the last byte of
  // the block.
  Page_Set(0, PageSection::ProcChannels, n, PageField::PatchKind, 0, 0, 4);
  Page_Set(0, PageSection::ProcChannels, n, PageField::Patch, 0, 0, 10);
  // 255 means no insert. With an entry here the source would be the insert resource + 64 instead
  // of the patch.
  ShowCfg_Set(ShowCfgKey::InsertTable0, n, 18, 255);
}

TEST_F(DspCommands, ChannelBlockWithProcessingOnAndOff) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_KX8D);
  ProcessedOutput(true);
  const DspBlock on = Dsp_BuildChannelBlock(5);
  // gate 40/3, 30/3, 9/3, 60/3, 12/3; compressor 20/3 + 3, 33/3, 6/3, 15/3; phase 64 + 21/3;
  // delay 100000 in 6-bit groups; level trunc(100 x 10/53 + 1); EQ 7 - 26/13, 101/2, 50/3.
  const V head{0xFC, 5, 13, 10, 3, 20, 4, 9, 11, 2, 5, 64 + 7, 24, 26, 32, 19};
  // Header and output number come first. Byte 15 is the level: 100 x 10/53 = 18.87, plus 1 is
  // 19.87, cut to 19.
  EXPECT_EQ(V(on.begin(), on.begin() + 16), head);
  for (int j = 0; j < 8; ++j) {
    // The first two values of a band are interleaved from byte 16 on, the third ones follow in a
    // row of their own from byte 32: band 7 uses bytes 30, 31 and 39.
    EXPECT_EQ(on[16 + 2 * j], 5) << j;
    EXPECT_EQ(on[17 + 2 * j], 50) << j;
    EXPECT_EQ(on[32 + j], 16) << j;
  }
  // Comparing up to the end also fixes the length: 40 bytes, two zeros and the source at index 42
  // make 43.
  EXPECT_EQ(V(on.begin() + 40, on.end()), (V{0, 0, 10}));

  // Writes the same values again with the three switches at 0, so the differences below come from
  // the switches alone.
  ProcessedOutput(false);
  const DspBlock off = Dsp_BuildChannelBlock(5);
  EXPECT_EQ(off[2], 0) << "gate off";
  EXPECT_EQ(off[7], 31) << "compressor off";
  // The compressor's 21/3 = 7 gives way to 11, while the phase keeps its 64.
  EXPECT_EQ(off[11], 64 + 11);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(off[32 + j], 16) << "flat band " << j;

  // Muted: level 0. No source: source 98 and muted.
  Page_Set(0, PageSection::ProcChannels, 5, PageField::Mute, 0, 0, 1);
  EXPECT_EQ(Dsp_BuildChannelBlock(5)[15], 0);
  // Unmuted first, so that the level 0 expected below comes from the missing source and not from
  // the mute.
  Page_Set(0, PageSection::ProcChannels, 5, PageField::Mute, 0, 0, 0);
  Page_Set(0, PageSection::ProcChannels, 5, PageField::Patch, 0, 0, 255);
  const DspBlock none = Dsp_BuildChannelBlock(5);
  EXPECT_EQ(none[42], 98);
  EXPECT_EQ(none[15], 0);

  // A block goes out as one 43-byte frame.
  Dsp_SendChannelBlock(5);
  // A total of one frame also shows that the four Dsp_BuildChannelBlock calls above sent none.
  ASSERT_EQ(recording_kavi::frames.size(), 1u);
  EXPECT_EQ(recording_kavi::frames[0].size(), 43u);
}

TEST_F(DspCommands, ChannelBlockSourceRules) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_KX8D);
  ProcessedOutput(true);
  struct Case {
    // source is the expected byte 42. Mix 3 keeps resource 9 in every case, and resource here is
    // the insert's: 64 + 9 = 73 for the mix, 64 + 7 = 71 for the insert.
    int kind, patch, insert_item, resource, dsp_board, source;
  } cases[] = {
      {4, 10, 255, 0, 1, 10},    // input, not inserted: the patch
      {4, 10, 3, 7, 1, 71},      // inserted input: its resource + 64
      {23, 2, 255, 0, 1, 98},    // a mix path without insert: none
      {14, 3, 255, 0, 1, 64 + 9},  // a mix: its resource + 64
      {14, 3, 255, 0, 0, 98},    // a mix without DSP board: 148, over 103
  };
  for (const Case& c : cases) {
    Page_Set(0, PageSection::ProcChannels, 5, PageField::PatchKind, 0, 0, c.kind);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::Patch, 0, 0, c.patch);
    ShowCfg_Set(ShowCfgKey::InsertTable0, 5, 18, c.insert_item);
    // The table is indexed by the channel, 5, and not by the insert item 3 that the second case
    // stores.
    State_Block().bytes[cs::kInsertResources + 5] = static_cast<uint8_t>(c.resource);
    Page_Set(0, PageSection::Mixes, 3, PageField::Resource, 0, 0, 9);
    // Written in both directions, so that a case does not inherit the board from the one before.
    // In the last case 148 is over 103 and becomes 98.
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = c.dsp_board ? BOARD_DSP : BOARD_EMPTY;
    EXPECT_EQ(Dsp_BuildChannelBlock(5)[42], c.source) << c.kind << " " << c.patch;
  }
}

TEST_F(DspCommands, ProcessingBlockOfAnObject) {
  const int o = 7;
  // Hands its trailing arguments on in the order given, so their meaning depends on the field:
  // part and value for gate and compressor, band, item and value for the EQ, the value alone for a
  // field such as kLowCutFreq.
  const auto obj = [&](int field, int v, int x1 = 0, int x2 = 0) { PageObj_Set(0, 22, o, field, v, x1, x2); };
  for (const auto& [part, v] : {std::pair{4, 40}, {5, 30}, {3, 9}, {6, 60}, {7, 12}, {9, 1}}) obj(objfield::kGate, part, v);
  for (const auto& [part, v] : {std::pair{4, 20}, {5, 33}, {3, 6}, {7, 15}, {6, 21}, {9, 1}}) obj(objfield::kCompressor, part, v);
  for (int j = 0; j < 4; ++j) {
    obj(objfield::kEq, j, 0, 39);
    // 60 to 63 halved without remainder give 30, 30, 31, 31, so the expected bytes show both the
    // rounding and the band order.
    obj(objfield::kEq, j, 1, 60 + j);
    obj(objfield::kEq, j, 2, 45);
  }
  obj(objfield::kEq, 0, 9, 1);
  obj(objfield::kLowCutOn, 1);
  obj(objfield::kLowCutFreq, 17);
  // Source 300 takes two 7-bit bytes: 300 = 2 x 128 + 44, sent as 44 and then 2.
  Dsp_SendProcessingBlock(22, o, 300, o);
  // Unlike in a channel block, the compressor threshold has 1 taken off instead of 3 added (20/3 -
  // 1 = 5), and no phase is added to the 7. The last byte is the low cut frequency.
  const V expected{0xF5, 7, 300 & 0x7F, 2, 4, 30, 4, 30, 4, 31, 4, 31, 15, 15, 15, 15,
                   13, 10, 3, 20, 4, 20 / 3 - 1, 11, 2, 5, 7, 17};
  EXPECT_EQ(Bytes(), expected);
  EXPECT_EQ(Bytes().size(), 27u);

  // A threshold part of 0 sends step 0; compressor and EQ off send 31, gain 11 and flat bands.
  recording_kavi::Clear();
  // 0/3 - 1 would be -1, so the threshold has to be held at 0.
  obj(objfield::kCompressor, 4, 0);
  Dsp_SendProcessingBlock(22, o, 0, o);
  ASSERT_EQ(Bytes().size(), 27u);
  EXPECT_EQ(Bytes()[21], 0);
  recording_kavi::Clear();
  obj(objfield::kCompressor, 9, 0);
  obj(objfield::kEq, 0, 9, 0);
  Dsp_SendProcessingBlock(22, o, 0, o);
  const V b = Bytes();
  ASSERT_EQ(b.size(), 27u);
  EXPECT_EQ(b[21], 31);
  EXPECT_EQ(b[25], 11);
  EXPECT_EQ(V(b.begin() + 12, b.begin() + 16), (V{16, 16, 16, 16}));
}

TEST_F(DspCommands, RoutingDestinationsAndGains) {
  GoodBoards();
  SysCfg_Set(41, 1);  // the remote patches are written
  struct Case {
    // The destination is 132 + output below 16 and 144 + output from there on: 15 gives 147, 16
    // gives 160, 79 gives 223. Source 148 goes out with gain 0 although 170 is asked for, and so
    // does an output with off set.
    int output, source, gain, off;
    V bytes;
    // Empty for the outputs below 16, which write no remote patch. From 16 on the first number is
    // output - 16, so 79 gives 63.
    V remote;  // output, value of the remote patch
  } cases[] = {
      {15, 20, 170, 0, {0xF7, 147, 20, 0, 170}, {}},
      {16, 200, 170, 0, {0xF7, 160, 200 & 0x7F, 1, 170}, {0, 0}},
      {79, 5, 170, 0, {0xF7, 223, 5, 0, 170}, {63, 63}},
      {20, 148, 170, 0, {0xF7, 164, 148 & 0x7F, 1, 0}, {4, 127}},
      {3, 20, 170, 255, {0xF7, 135, 20, 0, 0}, {}},  // off 255 counts as 1
  };
  for (const Case& c : cases) {
    recording_kavi::Clear();
    call_record::calls.clear();
    EXPECT_EQ(Dsp_SendOutputRouting(c.output, c.source, c.gain, c.off), 1);
    EXPECT_EQ(Bytes(), c.bytes) << c.output;
    // The remote patch word of the distant output: its value, no unit flag.
    if (c.remote.empty()) {
      EXPECT_TRUE(recording_kavi::es_words.empty()) << c.output;
    } else {
      // The patch value sits in the high byte of the word, hence the shift: 63 is stored as 16128.
      EXPECT_EQ(recording_kavi::es_words, (std::vector<std::array<int, 2>>{{c.remote[0], c.remote[1] << 8}}));
    }
  }
  // Buses: half 0 at 64 + bus, half 1 after the I/O channels (none left with 64 of them).
  recording_kavi::Clear();
  Dsp_SendRouting(3, 148, 99, 0);
  Dsp_SendRouting(3, 10, 99, 1);  // no boards in slots 4..7: 32 I/O channels
  // Bus 32 is out of range; the bytes expected below leave no room for a third command.
  Dsp_SendRouting(32, 10, 99, 0);
  EXPECT_EQ(Bytes(), (V{0xF7, 67, 148 & 0x7F, 1, 0, 0xF7, 35, 10, 0, 99}));
  // With 64 I/O channels there is no destination left for the second half, so the call that sent
  // to 32 + 3 = 35 above now sends nothing.
  for (int slot = 4; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 1);
  recording_kavi::Clear();
  Dsp_SendRouting(3, 10, 99, 1);
  EXPECT_TRUE(Bytes().empty());
  // No DSP board: no output routing.
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_EMPTY;
  // The result is 1 here too, so it does not tell whether a command went out.
  EXPECT_EQ(Dsp_SendOutputRouting(15, 20, 170, 0), 1);
  EXPECT_TRUE(Bytes().empty());
}

TEST_F(DspCommands, PreampCodesAndTheDigitalInputSequence) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);  // analog input board in slot A
  State_SetAt(StateKey::BoardTable, 1, 0, 0, 3);  // digital input board in slot B
  struct Case {
    // Phantom adds 128 to the code. Gains 0 and 1 share code 60, and 124, 126 and 127 share 103.
    int gain, phantom, code;
  } cases[] = {{0, 0, 60}, {72, 0, 14}, {120, 0, 39}, {124, 0, 103}, {126, 0, 103}, {127, 1, 103 + 128}, {1, 1, 60 + 128}};
  for (const Case& c : cases) {
    // Written as a page file may hold it, past the accessor's range.
    PageBuf_Get(0)->at(page::IoChannelOffset(3))[page::kIoGain] = static_cast<uint8_t>(c.gain);
    Page_Set(0, PageSection::IoChannels, 3, PageField::Phantom, 0, 0, c.phantom);
    recording_kavi::Clear();
    Dsp_SendPreampGain(3);
    const int reg = IoName_InputBoardKind(3, 0) != 0 ? 2 : 1;
    // The order is part of the check: first the code to 0, then the channel number to the
    // register.
    EXPECT_EQ(recording_kavi::port_writes, (std::vector<PortWrite>{{c.code, 0}, {3, reg}})) << c.gain;
  }
  Page_Set(0, PageSection::IoChannels, 9, PageField::Gain, 0, 0, 33);
  recording_kavi::Clear();
  Dsp_SendPreampGain(9);
  // The gain goes out as the plain number 33, then 230, 0, 64 and 128 follow. Each value is
  // completed by its own write of channel 9 to register 2, ten writes in all.
  EXPECT_EQ(recording_kavi::port_writes, (std::vector<PortWrite>{{33, 0}, {9, 2}, {230, 0}, {9, 2}, {0, 0}, {9, 2},
                                                                 {64, 0}, {9, 2}, {128, 0}, {9, 2}}));
  recording_kavi::Clear();
  Dsp_SendPreampGain(20);  // no board
  EXPECT_TRUE(recording_kavi::port_writes.empty());
}

TEST_F(DspCommands, OutputPatchesOfAnalogAndEffectsBoards) {
  State_SetAt(StateKey::BoardTable, 1, 0, 0, BOARD_GN8D);  // outputs 8..15
  State_SetAt(StateKey::BoardTable, 2, 0, 0, BOARD_RK8);   // effects inputs 16..23
  ShowCfg_Set(ShowCfgKey::InsertTable0, 9, 18, 255);
  ShowCfg_Set(ShowCfgKey::InsertTable0, 17, 18, 255);
  // The two resources differ, 9 and 4, so the expected value tells which of them was used.
  Page_Set(0, PageSection::Mixes, 3, PageField::Resource, 0, 0, 9);
  Page_Set(0, PageSection::Mixes, 3, PageField::Resource, 1, 0, 4);
  struct Case {
    // partner_gn8d puts an analog board in the same slot of rack 1. The mix then goes by its
    // second resource: 4 + 32 = 36, with 32 I/O channels because slots 4 to 7 are empty.
    int kind, patch, mute, partner_gn8d;
    int value;
  } cases[] = {
      {4, 3, 0, 0, 3},             // an input
      {4, 3, 1, 0, 128 + 3},       // muted
      {14, 3, 0, 0, 64 + 9},       // a mix: its resource + 64
      {14, 3, 0, 1, 4 + 32},       // on the partner's analog board: second resource + I/O count
      {10, 255, 0, 0, 128 + 0},    // no source: muted source 0
  };
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  for (const Case& c : cases) {
    Page_Set(0, PageSection::ProcChannels, 9, PageField::PatchKind, 0, 0, c.kind);
    Page_Set(0, PageSection::ProcChannels, 9, PageField::Patch, 0, 0, c.patch);
    Page_Set(0, PageSection::ProcChannels, 9, PageField::Mute, 0, 0, c.mute);
    State_SetAt(StateKey::BoardTable, 1, 1, 0, c.partner_gn8d ? BOARD_GN8D : 0);
    recording_kavi::Clear();
    Dsp_SendOutputPatch(9);
    const int reg = IoName_OutputBoardKind(9, 0) != 0 ? 2 : 1;
    EXPECT_EQ(recording_kavi::port_writes, (std::vector<PortWrite>{{c.value, 0}, {9, reg}})) << c.kind << " " << c.mute;
  }
  // The off form forces the mute without writing the page.
  Page_Set(0, PageSection::ProcChannels, 9, PageField::Mute, 0, 0, 0);
  recording_kavi::Clear();
  Dsp_SendOutputPatchOff(9);
  // The last case left patch 255, which counts as source 0, so the value is the mute flag 128
  // alone.
  EXPECT_EQ(recording_kavi::port_writes[0].value, 128);
  EXPECT_EQ(Page_Get(0, PageSection::ProcChannels, 9, PageField::Mute), 0);
  // An effects input: its patch through kavi, sources above 103 as 98.
  Page_Set(0, PageSection::ProcChannels, 17, PageField::PatchKind, 0, 0, 14);
  // Channel 17 is input 1 of the board in slot 2 (17 = 2 x 8 + 1), which gives the 2 and the 1 in
  // the recorded patches.
  Page_Set(0, PageSection::ProcChannels, 17, PageField::Patch, 0, 0, 3);
  Dsp_SendOutputPatch(17);
  Page_Set(0, PageSection::ProcChannels, 17, PageField::Patch, 0, 0, 255);
  Dsp_SendOutputPatch(17);
  EXPECT_EQ(recording_kavi::qb8_patches, (std::vector<std::array<int, 4>>{{0, 2, 1, 64 + 9}, {0, 2, 1, 98}}));
}

TEST_F(DspCommands, ClockSourceBothWays) {
  auto& header = Kavi_SystemRecord().racks[0].header;
  // 193 in setting 2 is itself the clock byte. With 5 there, in the second half, the byte comes
  // from setting 3.
  SysCfg_Set(2, 193);
  Dsp_SendClockSource();
  EXPECT_EQ(recording_kavi::port_writes, (std::vector<PortWrite>{{64, 0}, {24, 3}}));
  EXPECT_EQ(Bytes(), (V{0xFC, 193}));
  EXPECT_EQ(header.dsp_mode_a, 193);
  recording_kavi::Clear();
  SysCfg_Set(2, 5);
  SysCfg_Set(3, 17);
  Dsp_SendClockSource();
  EXPECT_EQ(Bytes(), (V{0xFC, 17}));
  // The mode that does not apply is set to -1, so the 193 of the first half does not linger.
  EXPECT_EQ(header.dsp_mode_a, -1);
  EXPECT_EQ(header.dsp_mode_b, 17);
}

TEST_F(DspCommands, ObjectSourceNumbering) {
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);  // inputs 0..7 exist
  struct Case {
    // Patch 70 becomes 70 + 68 = 138, while 100 and 143 lose 12. Patches 144 and 400 have no
    // source and give 148. Option 1 overrides a usable patch: 3 gives 149.
    int patch, option, source;
  } cases[] = {{3, 0, 3},      {12, 0, 148},  // slot B empty in both racks
               {70, 0, 138},   {100, 0, 88}, {143, 0, 131}, {144, 0, 148}, {400, 0, 148}, {3, 1, 149}};
  for (const Case& c : cases) {
    Page_Set(0, PageSection::ProcObjects, 4, PageField::Patch, 0, 0, c.patch);
    Page_Set(0, PageSection::ProcObjects, 4, static_cast<PageField>(17), 0, 0, c.option);
    EXPECT_EQ(Dsp_GetObjectSource(4), c.source) << c.patch << " " << c.option;
  }
  // An object that takes an I/O unit input: the unit's kind and base decide.
  Page_Set(0, PageSection::ProcObjects, 4, static_cast<PageField>(17), 0, 0, 0);
  // Patch 400 alone gives 148, as in the table above, so the other sources below come from the
  // unit.
  Page_Set(0, PageSection::ProcObjects, 4, PageField::Patch, 0, 0, 400);
  PageObj_Set(0, 22, 4, objfield::kInsertOn, 1);
  PageObj_Set(0, 22, 4, objfield::kInsertTable, 1);
  PageObj_Set(0, 22, 4, objfield::kInsertEntry, 2);
  struct Unit {
    // Kind 4 takes the base as the input number. Kinds 5 and 6 land in the patch ranges tested
    // above: 66 + 68 = 134 and 81 - 12 = 69. Kind 9 gives 148, no source.
    int kind, base, source;
  } units[] = {{4, 5, 5}, {5, 2, 64 + 2 + 68}, {6, 1, 64 + 16 + 1 - 12}, {9, 1, 148}};
  for (const Unit& u : units) {
    ShowCfg_Set(ShowCfgKey::InsertTable1, 2, 17, u.kind);
    ShowCfg_Set(ShowCfgKey::InsertTable1, 2, 18, u.base);
    EXPECT_EQ(Dsp_GetObjectSource(4), u.source) << u.kind;
  }
}

TEST_F(DspCommands, ResendAllResetsExactlyTheEightyOutputs) {
  GoodBoards();
  SysCfg_Set(41, 1);  // the remote patches are written
  Dsp_ResendAll();
  std::vector<int> destinations;
  const V b = Bytes();
  // Steps over whole commands of five bytes; the header check stops the test as soon as the stream
  // is out of step.
  for (std::size_t i = 0; i + 4 < b.size(); i += 5) {
    ASSERT_EQ(b[i], 0xF7);
    EXPECT_EQ(b[i + 4], 0) << "no source, no gain";
    destinations.push_back(b[i + 1]);
  }
  std::vector<int> expected;
  for (int bus = 0; bus < 32; ++bus) {
    expected.push_back(64 + bus);
    expected.push_back(32 + bus);
  }
  for (int o = 0; o < 80; ++o) expected.push_back(o < 16 ? 132 + o : 144 + o);
  // Comparing the lists in order rules out missing, repeated and extra destinations: 64 for the
  // bus halves, then 80 outputs, with 148 to 159 unused.
  EXPECT_EQ(destinations, expected);
  EXPECT_EQ(recording_kavi::es_words.size(), 64u);
  EXPECT_FALSE(Page_Get(0, PageSection::Header, 0, PageField::Modified) == 1) << "the page is not written";
}

TEST_F(DspCommands, MonitorPairAndSourcePair) {
  Dsp_SetSourcePair(70, 255);
  EXPECT_EQ(Dsp_GetSourceA(), 138);
  EXPECT_EQ(Dsp_GetSourceB(), 255);
  // The 150 passed here is the gain; it merely equals the first destination. The second source is
  // 148, so its command carries gain 0.
  Dsp_SendMonitorPair(138, 148, 150);
  EXPECT_EQ(Bytes(), (V{0xF7, 150, 138 & 0x7F, 1, 150, 0xF7, 151, 148 & 0x7F, 1, 0}));
  EXPECT_EQ(recording_kavi::port_writes, (std::vector<PortWrite>{{138 + 128, 6}, {148, 6}}));
}

TEST_F(DspCommands, IoCountRefreshesOnceAndNotOnTheSetupScreen) {
  for (int slot = 4; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 1);
  // The engine starts from 64 as well, so there is no change and no resend is asked for.
  EXPECT_EQ(Boards_GetIoCount(), 64);
  EXPECT_FALSE(HwSync_ResendPending());
  for (int slot = 4; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 0);
  Screen_SetStateForTests({kScreenSystemSetup, 0, kScreenSystemSetup});
  EXPECT_EQ(Boards_GetIoCount(), 32);
  EXPECT_FALSE(HwSync_ResendPending()) << "not while the setup screen is current";
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  // The count has not changed since the last call, yet the refresh comes now: it was held over on
  // the setup screen, not dropped.
  EXPECT_EQ(Boards_GetIoCount(), 32);
  EXPECT_TRUE(HwSync_ResendPending()) << "the refresh asks for a resend";
  HwSync_ResetForTest();
  EXPECT_EQ(Boards_GetIoCount(), 32);
  EXPECT_FALSE(HwSync_ResendPending()) << "once";
  State_SetAt(StateKey::BoardTable, 5, 0, 0, 3);
  // Slot 5 is the highest in use, and the empty slot 4 below it is counted in: 6 x 8 = 48.
  EXPECT_EQ(Boards_GetIoCount(), 48) << "slots 6 and 7 empty";
  State_SetAt(StateKey::BoardTable, 7, 0, 0, 7);
  EXPECT_EQ(Boards_GetIoCount(), 64) << "the count stops at the highest board";
}

TEST_F(DspCommands, MaxDelays) {
  SysCfg_Set(18, 104);
  // Channel 17 lies in slot 2, so type 4 reports this size. Without a system, or for index 64, it
  // reports 0xFFFF.
  Kavi_SystemRecord().racks[0].slots[2].memory_size = 4800;
  struct Case {
    int status, index, type, max;
  } cases[] = {{kKaviLocal, 3, 3, 256},      {kKaviNoSystem, 3, 3, 256}, {kKaviLocal, 64, 3, 0},
               {kKaviLocal, 17, 4, 4800},    {kKaviNoSystem, 17, 4, 0xFFFF}, {kKaviLocal, 64, 4, 0xFFFF},
               {kKaviLocal, 103, 5, 10656},  {kKaviLocal, 104, 5, 0},    {kKaviLocal, 49, 8, 10656},
               {kKaviLocal, 50, 9, 0},       {kKaviLocal, 1, 6, 0}};
  for (const Case& c : cases) {
    recording_kavi::status = c.status;
    EXPECT_EQ(Boards_GetMaxDelay(0, c.index, c.type), c.max) << c.status << " " << c.index << " " << c.type;
  }
}

TEST_F(DspCommands, ReadConfigurationWithoutHardwareCopiesTheBoardTable) {
  recording_kavi::status = kKaviOffLine;
  State_SetAt(StateKey::BoardTable, 2, 0, 0, BOARD_RK8);
  State_SetAt(StateKey::BoardTable, 5, 0, 0, BOARD_PW8D);
  // The table is indexed by slot and then rack, the reverse of racks[3].slots[1] in the record.
  State_SetAt(StateKey::BoardTable, 1, 3, 0, BOARD_GN8D);
  Boards_ReadConfiguration();
  const auto& racks = Kavi_SystemRecord().racks;
  EXPECT_EQ(racks[0].slots[2].board_type, BOARD_RK8);
  EXPECT_EQ(racks[0].slots[5].board_type, BOARD_PW8D);
  EXPECT_EQ(racks[3].slots[1].board_type, BOARD_GN8D);
  EXPECT_EQ(recording_kavi::rk8_inits, (std::vector<std::array<int, 2>>{{0, 2}}));
  EXPECT_EQ(recording_kavi::recos, 0);
}

TEST_F(DspCommands, ReadConfigurationOnline) {
  auto& record = Kavi_SystemRecord();
  for (int status : {kKaviLocal, kKaviMaster}) {
    State_SetAt(StateKey::BoardTable, 4, 1, 0, BOARD_GN8D);
    recording_kavi::status = status;
    int partner_during_read = -1;
    // Runs in the middle of Boards_ReadConfiguration: it looks at the partner's entry first and
    // then plays the boards' answers into the record.
    recording_kavi::on_reco = [&] {
      partner_during_read = State_GetAt(StateKey::BoardTable, 4, 1, 0);
      record.racks[0].slots[0].board_type = BOARD_PW8D;
      record.racks[0].slots[0].version[0] = 0x1234;  // answers from outside: a 16-bit version
      record.racks[0].slots[1].board_type = 200;     // and a type no board has
      record.racks[0].header.es_firmware_high = 3;
      record.racks[0].header.es_firmware_low = 9;
    };
    Boards_ReadConfiguration();
    EXPECT_EQ(recording_kavi::recos, 1);
    recording_kavi::Clear();
    EXPECT_EQ(State_GetAt(StateKey::BoardTable, 0, 0, 0), BOARD_PW8D);
    EXPECT_EQ(Boards_GetVersion(0, 0, 0), 0x34) << "the table keeps bytes";
    EXPECT_EQ(EsLink_UnitVersion(0, 0), 3);
    EXPECT_EQ(EsLink_UnitVersion(0, 1), 9);
    // The partner rack is cleared only for MASTER and SLAVE.
    EXPECT_EQ(partner_during_read, status == kKaviLocal ? BOARD_GN8D : 0) << status;
  }
  Boards_ResetSlotConfig();
  EXPECT_EQ(State_GetAt(StateKey::BoardTable, 0, 0, 0), 0);
}

TEST_F(DspCommands, ReadConfigurationRestoresTheBoardTableWhenTheLinkChangesDuringTheRead) {
  for (const bool link_lost : {false, true}) {
    recording_kavi::status = kKaviLocal;
    State_SetAt(StateKey::BoardTable, 3, 0, 0, BOARD_PW8D);
    recording_kavi::on_reco = [&] {
      Kavi_SystemRecord().racks[0].slots[3].board_type = BOARD_GN8D;
      // The status changes after the read has begun, so a check made beforehand cannot notice it
      // and the old table has to be put back afterwards.
      if (link_lost) recording_kavi::status = kKaviNoSystem;
    };
    Boards_ReadConfiguration();
    EXPECT_EQ(State_GetAt(StateKey::BoardTable, 3, 0, 0), link_lost ? BOARD_PW8D : BOARD_GN8D) << link_lost;
  }
}

TEST_F(DspCommands, DelayLineSourcesAndDelays) {
  State_SetAt(StateKey::BoardTable, 1, 0, 0, BOARD_PW8D);
  Page_Set(0, PageSection::ProcObjects, 3, PageField::Patch, 0, 0, 10);
  std::array<std::uint8_t, 50> position{};
  // Mix 2 sits at position 5. Group 23 adds 344: 349 = 2 x 128 + 93, sent as 93 and 2. Group 24
  // adds 394: 399 = 3 x 128 + 15, sent as 15 and 3.
  position[2] = 5;
  for (int group : {22, 23, 24}) {
    PageObj_Set(0, group, group == 22 ? 3 : 2, objfield::kDelay, 1000);
    PageObj_Set(0, group, group == 22 ? 3 : 2, objfield::kDelayOn, 1);
  }
  struct Case {
    // Empty means that nothing is sent, as for lines outside 0 to 47 and for indices -1 and 255. A
    // valid line without a source still sends its command, with source 148 and delay 0.
    int line, group, index;
    V bytes;
  };
  // 1000 samples: 1000 & 0x7F = 104, 1000 / 128 = 7.
  const Case cases[] = {
      {0, 22, 3, {0xFD, 0, 10, 0, 104, 7}},
      {1, 23, 2, {0xFD, 1, (5 + 344) & 0x7F, (5 + 344) >> 7, 104, 7}},
      {47, 24, 2, {0xFD, 47, (5 + 394) & 0x7F, (5 + 394) >> 7, 104, 7}},
      {2, 40, 2, {0xFD, 2, 148 & 0x7F, 1, 0, 0}},  // any other group: setting 25, no delay field
      {3, 22, 4, {0xFD, 3, 148 & 0x7F, 1, 0, 0}},  // delay off; no patch
      {48, 22, 3, {}},
      {-1, 22, 3, {}},
      {4, 22, -1, {}},
      {5, 22, 255, {}},
  };
  for (const Case& c : cases) {
    recording_kavi::Clear();
    Dsp_SendDelayLine(c.line, c.group, c.index, position);
    EXPECT_EQ(Bytes(), c.bytes) << c.line << " " << c.group << " " << c.index;
  }
}

}  // namespace

