// The EtherSound link against the simulated network: the core round robin, discovery, the
// remote state reads, the remote modules, the write protection and the skipped exchanges.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/windows/patch_window.h"
#include "platform/sys/clock.h"
#include "tests/engine/ethersound/es_link_fixture.h"

namespace es_test {
namespace {

// Exercises the link by setting addresses, page values and settings in the model, running
// exchanges or calling single link functions, and then comparing core states, device registers,
// remote board packets and the interface board's log. The counting helpers search the log text and
// the recorded packets; a test calls TakeLog first to discard earlier lines, or compares packet
// counts with an earlier count. An exchange gives its turn to one core, so loops of four make a
// whole round. A new connection asks for a resend of everything, which tests that count traffic
// clear or let through first.
int Ops(const std::vector<std::string>& log, const std::string& what) {
  return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

// Writes of the local device's state words (registers 0..127).
int LocalStateWrites(const std::vector<std::string>& log, int only = -1) {
  int n = 0;
  const std::string key = "kind 0 op 2 count 1 reg ";
  for (const auto& l : log) {
    const auto at = l.find(key);
    if (at == std::string::npos) continue;
    // The number starts right after the key and atoi stops at the first character that is no
    // digit, so the rest of the line does not matter. A negative value of only counts each state
    // word.
    const int reg = std::atoi(l.c_str() + at + key.size());
    if (reg < 128 && (only < 0 || reg == only)) ++n;
  }
  return n;
}

// The packets pile up for as long as the simulated network lives, so callers compare with an
// earlier count. The address is the first line of a block of eight: 0, 8, 16.
int Packets(const sim::NexBoard& nex, int command, int address) {
  return static_cast<int>(std::count_if(nex.packets.begin(), nex.packets.end(), [&](const sim::NexPacket& p) {
    return p.group == 7 && p.command == command && p.address == address;
  }));
}

// ---- the round robin ----

TEST_F(EsLinkTest, FourCoresConnectOneTurnEachAndReadTheirRacks) {
  for (int c = 0; c < 4; ++c) SetMac(c, CoreMac(c));
  for (int turn = 0; turn < 4; ++turn) {
    EsRemote_Exchange();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Core_GetState(c), c <= turn ? 3 : 0) << "turn " << turn << " core " << c;
  }
  // Firmware nibbles: the high two for version 4, the low two for version 2.
  const int versions[][3] = {{2, 4, 2}, {3, 3, 1}, {4, 1, 1}, {5, 1, 1}};
  // Units are numbered core + 2, as the racks are: core1's 0x4200 gives 4 and 2 for unit 2,
  // core2's 0x0031 gives 3 and 1 for unit 3.
  for (const auto& v : versions) {
    EXPECT_EQ(EsLink_UnitVersion(v[0], 0), v[1]) << v[0];
    EXPECT_EQ(EsLink_UnitVersion(v[0], 1), v[2]) << v[0];
  }
  EXPECT_TRUE(HwSync_ResendPending());
  // The second core only feeds it, and its first connection only starts the interval.
  EXPECT_EQ(Graph(DebugGraph::NexOn).count(), 0);
  // Rack c + 2: slot 8 the remote board, then the modules of the description.
  for (int rack = 2; rack < 6; ++rack) EXPECT_EQ(State_GetAt(StateKey::BoardTable, 8, rack, 0), 13) << rack;
  // By slot: kind 0x81 gives type 1, kind 1 gives 5 with first version 2 and 6 with first version
  // 3, and kind 0 gives 2.
  const int types[8] = {1, 5, 6, 2, 2, 2, 2, 2};
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(State_GetAt(StateKey::BoardTable, slot, 2, 0), types[slot]) << slot;
  // The arguments are slot, which half of the version, and rack. One module entry describes two
  // slots: slot 1's version 2.5 stands in the last words of entry 0 (0x0002 and 5), slot 2's 3.4
  // in the word 0x0304 of entry 1.
  EXPECT_EQ(Boards_GetVersion(1, 0, 2), 2);
  EXPECT_EQ(Boards_GetVersion(1, 1, 2), 5);
  EXPECT_EQ(Boards_GetVersion(2, 0, 2), 3);
  EXPECT_EQ(Boards_GetVersion(2, 1, 2), 4);
  // A connected core stays connected while its identifier and status answer.
  TakeLog();
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Core_GetState(c), 3);
  EXPECT_EQ(Ops(TakeLog(), "op 248"), 0) << "no search for a connected core";
}

TEST_F(EsLinkTest, AChangeOfStateReentersTheScreenExceptTheSetup) {
  SetMac(0, CoreMac(0));
  // The fixture starts on the setup screen, so the test must leave it to see the current screen
  // reset by the connection.
  Screen_SetStateForTests({0, 0, 0});
  EsRemote_Exchange();
  EXPECT_EQ(Screen_State().current, kScreenNone);
  Screen_SetStateForTests({2, 0, 2});
  SetMac(0, {0, 0, 0});
  // Core 0 has just had its turn, so its next one, where the cleared address drops it, is the
  // fourth from here.
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  EXPECT_EQ(Screen_State().current, 2);
}

TEST_F(EsLinkTest, MacChangesAndRemovedCoresDropToNone) {
  ConnectCores();
  // All zero: no core, never addressed.
  HwSync_ResetForTest();  // the connections' resends served
  SetMac(2, {0, 0, 0});
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  TakeLog();
  for (int c = 0; c < 8; ++c) EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(2), 0);
  // The log writes identifiers in decimal: 35 is 0x23, the identifier of core3.
  EXPECT_EQ(Ops(TakeLog(), "id 35"), 0);
  // A changed address drops the core on its own turn, not before.
  SetMac(1, {0x10, 0x2999, 0x3999});
  // The rounds so far were complete, so this turn is core 0's and the next one core 1's. The old
  // connection therefore survives exactly one exchange.
  EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(1), 3);
  EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(1), 0);
  SetMac(1, CoreMac(1));
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  ASSERT_EQ(Core_GetState(1), 3);
  HwSync_ResetForTest();
  // A core taken off the network drops on its turn; the second core feeds both graphs.
  ClearGraphs();
  Board().Apply("es_device core2 absent");
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(1), 0);
  // The first drop only starts the interval the graph shows.
  EXPECT_EQ(Graph(DebugGraph::NexOff).count(), 0);
  // Rack 3 is core 1's; the drop clears its board versions, so nothing of the lost rack is still
  // shown.
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Boards_GetVersion(slot, 0, 3), 0) << slot;
  Board().Apply("es_device core2 present");
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(1), 3);
  EXPECT_EQ(Graph(DebugGraph::NexOn).count(), 1);
}

TEST_F(EsLinkTest, AFailingStepLeavesTheStateReached) {
  // The state tells how far the connection came: 0 the device is not found, 1 it is found but its
  // type, version or product is refused, 2 its status or its rack description fails, 3 connected.
  // The last case has no fault and shows that the others fail for their line alone.
  struct Case {
    const char* line;
    int state;
  } cases[] = {
      {"es_device core1 absent", 0},          {"es_device core1 type 260", 1},     {"es_device core1 version 3", 1},
      {"es_device core1 product 4336", 1},    {"es_register core1 130 0x0800", 2}, {"nex_fault core1 short", 2},
      {"nex_rack core1 2 0", 2},              {"nex_fault core1 none", 3},
  };
  for (const Case& c : cases) {
    // The extra line comes after the full description and overrides the matching part of it.
    // Network and link start afresh for each case, so no state carries over and the first exchange
    // is core 0's turn.
    Network(std::string(kNetwork) + c.line + "\n");
    EsLink_ResetForTest();
    // Set after each reset, because an exchange with local version 0 asks the network nothing.
    EsLink_SetUnitVersion(0, 4, 2);
    SetMac(0, CoreMac(0));
    EsRemote_Exchange();
    EXPECT_EQ(Core_GetState(0), c.state) << c.line;
  }
}

TEST_F(EsLinkTest, TheRackDescriptionGivesTheBoardTypes) {
  // Static because the table entry takes a plain function pointer: the lambda may capture nothing
  // and can name only an object with static storage.
  static Nex_Rack_Description d;
  d = Nex_Rack_Description{};
  d.header_1 = 1;
  d.header_2 = 7;
  // Kinds 0, 1 (first version 2), 1 (first version 3), 0x81 and another.
  d.modules[0].kind = 0;
  // Each entry covers two slots. In entry 0, kind is slot 0's and w4_high slot 1's, with w6_low
  // and w7_high as slot 1's version 2.9. In entry 1, w3_high and w3_low are slot 2's version 3.4
  // and w4_high makes slot 3 kind 0x81.
  d.modules[0].w4_high = 1;
  d.modules[0].w6_low = 2;
  d.modules[0].w7_high = 9;
  d.modules[1].kind = 1;
  d.modules[1].w3_high = 3;
  d.modules[1].w3_low = 4;
  d.modules[1].w4_high = 0x81;
  d.modules[2].kind = 0x42;
  d.modules[2].w4_high = 0x42;
  d.modules[3].kind = 0x42;
  d.modules[3].w4_high = 0x42;
  Kavi_SystemRecord().table.entry[KAVI_POS_RECO_RACK_ES] =
      E(+[](std::int32_t, std::int32_t) -> const Nex_Rack_Description* { return &d; });
  // The stub ignores its arguments, so the 5 has no effect; core 1 fills rack 3. The unknown kind
  // 0x42 leaves slots 4 to 7 at type 0, and slot 8 takes its version 1.7 from the two header
  // fields.
  ASSERT_EQ(Core_ReadRack(5, 1), 1);
  const int types[10] = {2, 5, 6, 1, 0, 0, 0, 0, 13};
  for (int slot = 0; slot < 9; ++slot) EXPECT_EQ(State_GetAt(StateKey::BoardTable, slot, 3, 0), types[slot]) << slot;
  const int versions[][3] = {{1, 2, 9}, {2, 3, 4}, {8, 1, 7}};
  for (const auto& v : versions) {
    EXPECT_EQ(Boards_GetVersion(v[0], 0, 3), v[1]) << v[0];
    EXPECT_EQ(Boards_GetVersion(v[0], 1, 3), v[2]) << v[0];
  }
  // Only a description whose first header field is 1 is accepted. An empty table entry gives the
  // same result 0 instead of a call through null.
  d.header_1 = 2;
  EXPECT_EQ(Core_ReadRack(5, 1), 0);
  Kavi_SystemRecord().table.entry[KAVI_POS_RECO_RACK_ES] = nullptr;
  EXPECT_EQ(Core_ReadRack(5, 1), 0);
}

// ---- discovery ----

TEST_F(EsLinkTest, DiscoveryListsTheCoresAndSeparatesTwinIdentifiers) {
  Network(std::string(kNetwork) +
          "es_device twin id 0x22 mac 0x10.0x2100.0x3100 nex\n"
          "es_device old mac 0x10.0x2200.0x3200 version 3 nex\n"
          "es_device plain mac 0x10.0x2300.0x3300\n");
  SysCfg_Set(44, 1);
  // Discovery is called directly here and not by an exchange, so the test holds the semaphore
  // itself.
  ASSERT_EQ(kavi::Es_Semaphore(1), 1);
  TakeLog();
  EsRemote_Discover();
  const EsDeviceList& list = EsRemote_DeviceList();
  // The four cores and the twin. The local device, the version 3 device and the one without a
  // remote board are not listed.
  ASSERT_EQ(list.count, 5);
  // Register 247 holds a device's identifier. The new one must stand both in the device and in its
  // list record, or later requests by identifier would miss it.
  const int twin_id = Device("twin").registers[247];
  EXPECT_NE(twin_id, 0x22) << "the second device found with an identifier gets a new one";
  EXPECT_EQ(list.records[4].mac[1], 0x2100);
  EXPECT_EQ(list.records[4].id, twin_id);
  EXPECT_EQ(list.records[1].id, 0x22);
  EXPECT_EQ(Device("core3").registers[241], 4) << "clock mode 4 to every device";
  const auto log = TakeLog();
  std::vector<std::string> es;
  // Lines of other kinds are left out, so that the last entry is the last request made on the
  // network.
  for (const auto& l : log)
    if (l.rfind("ethersound: kind", 0) == 0) es.push_back(l);
  ASSERT_FALSE(es.empty());
  EXPECT_EQ(es.back(), "ethersound: kind 16 op 64 count 1 reg 240 id 0") << "the search always ends";
  // The same count: the lists stay; one core less: they are refreshed.
  PatchWindow_Create();
  plat::ui::ComboBox& box = *FWindowPATCH().ComboBoxes[0];
  // A marker text: a refresh would overwrite it, so finding it again shows that the window was not
  // touched.
  box.SetText("kept");
  EsRemote_Discover();
  EXPECT_EQ(box.Text(), "kept");
  Board().Apply("es_device core4 absent");
  EsRemote_Discover();
  // Three cores and the twin are left; the changed count is what triggers the refresh.
  EXPECT_EQ(EsRemote_DeviceList().count, 4);
  EXPECT_EQ(box.Text(), "NO CORE");
  PatchWindow_Destroy();
  // Without the link nothing is searched.
  kavi::StatusPut(4);
  EsRemote_Discover();
  EXPECT_EQ(EsRemote_DeviceList().count, 0);
}

// ---- remote states ----

TEST_F(EsLinkTest, TheVoteOfThree) {
  // Two equal values win wherever they stand, and with no pair the result is 0x7F00, the unknown
  // state. A pair of -1 wins like any other pair, so callers can get -1 back.
  const int cases[][4] = {{5, 5, 9, 5}, {9, 5, 5, 5}, {5, 9, 5, 5}, {1, 2, 3, 0x7F00}, {-1, -1, 4, -1}};
  for (const auto& c : cases) EXPECT_EQ(Es_Vote3(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

TEST_F(EsLinkTest, StateReadsVoteAndMarkTheUnknown) {
  ConnectCores(1);
  // Groups 2 and 6 are the local device's registers 0 to 63 and 64 to 127, groups 56 and 58 the
  // same halves of core1, so channel 6 of group 58 is register 70. Only the high byte is kept:
  // 0x8312 gives 0x8300. Its low seven bits are the patch; 0xF7 (119) and 0xFF (127) name no line
  // and read as unknown.
  struct Case {
    const char* line;
    int group, channel, state;
  } cases[] = {
      {"es_read_fault local 3 0x1100 0x2200 0x2200", 2, 3, 0x2200},  // 1-2 agree
      {"es_read_fault local 70 0x1300 0x1300 0x2200", 6, 6, 0x1300},  // 0-1
      {"es_read_fault local 5 0x1400 0x2200 0x1400", 2, 5, 0x1400},   // 2-0
      {"es_read_fault local 7 1 2 3", 2, 7, 0x7F00},                  // no pair
      {"es_register local 4 0xFFFE", 2, 4, 0x7F00},
      {"es_register core1 2 0xF712", 56, 2, 0x7F00},
      {"es_register core1 3 0xFF00", 56, 3, 0x7F00},
      {"es_register core1 4 0x8312", 56, 4, 0x8300},
      {"es_register core1 70 0x0504", 58, 6, 0x0500},
  };
  ASSERT_EQ(kavi::Es_Semaphore(1), 1);
  for (const Case& c : cases) {
    Board().Apply(c.line);
    // The two functions take their arguments in opposite order: group first for the read, channel
    // first for the query.
    EsRemote_ReadPreamps(c.group, c.channel);
    EXPECT_EQ(EsRemote_GetPreampState(c.channel, c.group), c.state) << c.line;
  }
  EXPECT_EQ(EsRemote_GetPreampState(8, 57), 0x7F00) << "never read";
  // Channel 64 is one past the end, and group 7 below has no states; both answer unknown and do
  // not read outside the table.
  EXPECT_EQ(EsRemote_GetPreampState(64, 2), 0x7F00);
  EXPECT_EQ(EsRemote_GetPreampState(0, 7), 0x7F00);
  kavi::StatusPut(4);
  EXPECT_EQ(EsRemote_GetPreampState(4, 56), 0x7F00) << "nothing known without the link";
  kavi::StatusPut(1);
  // The value is back with the status, so the loss of the link only hides the states and does not
  // erase them.
  ASSERT_EQ(EsRemote_GetPreampState(6, 58), 0x0500);
  // A core that can no longer be found: its whole column is unknown.
  Board().Apply("es_device core1 absent");
  // One read of channel 4 is enough: groups 56 and 58 belong to the same core, so both lose their
  // known states.
  EsRemote_ReadPreamps(56, 4);
  EXPECT_EQ(EsRemote_GetPreampState(4, 56), 0x7F00);
  EXPECT_EQ(EsRemote_GetPreampState(6, 58), 0x7F00);
  EXPECT_EQ(EsRemote_GetPreampState(3, 2), 0x2200) << "the local column stays";
}

TEST_F(EsLinkTest, AQueuedReadAppliesTheStatesWhenTheConsoleDoesNotWrite) {
  ConnectCores(1);
  HwSync_ResetForTest();
  SysCfg_Set(41, 0);
  Board().Apply("es_register core1 0 0x8500 0x0700 0x7F00 0xC800");
  // Set beforehand for the channel whose word is 0x7F00. That word's top bit is clear, so the
  // expected flag 1 shows that an unknown state leaves the flag alone.
  PageObj_Set(-2, 56, 2, objfield::kPatchFlag, 1);
  // Only queues the request; the exchange after it does the reading and applies the result. No
  // list and a count of 64 ask for each channel of the group.
  EsRemote_QueueRead(56, nullptr, 64);
  EsRemote_Exchange();
  struct Case {
    int channel, flag, kind, patch;
  } cases[] = {{0, 1, 6, 5}, {1, 0, 6, 7}, {2, 1, 255, 255}, {3, 1, 255, 255}};
  // 0x8500 splits into flag 1 and patch 5. 0xC800 has the flag too, but its patch would be 72,
  // beyond the 64 lines, so kind and patch become 255.
  for (const Case& c : cases) {
    EXPECT_EQ(PageObj_Get(-2, 56, c.channel, objfield::kPatchFlag), c.flag) << c.channel;
    EXPECT_EQ(PageObj_Get(-2, 56, c.channel, objfield::kPatchKind), c.kind) << c.channel;
    EXPECT_EQ(PageObj_Get(-2, 56, c.channel, objfield::kPatch), c.patch) << c.channel;
  }
  // A list of channels reads only those.
  Board().Apply("es_register core1 0 0x0900 0x0A00");
  const int channels[] = {1};
  EsRemote_QueueRead(56, channels, 1);
  EsRemote_Exchange();
  // Channel 0's register now holds patch 9, yet the page keeps 5 because the list names only
  // channel 1, which takes 0x0A as 10.
  EXPECT_EQ(PageObj_Get(-2, 56, 0, objfield::kPatch), 5);
  EXPECT_EQ(PageObj_Get(-2, 56, 1, objfield::kPatch), 10);
}

// ---- the local device's patches ----

TEST_F(EsLinkTest, DistantPatchesAreWrittenOnlyWhenTheirStateDiffers) {
  EsRemote_Exchange();
  for (int ch = 0; ch < 64; ch += 21) EXPECT_EQ(Device("local").registers[static_cast<std::size_t>(64 + ch)], ch << 8) << ch;
  EXPECT_EQ(EsRemote_GetPreampState(21, 6), 21 << 8);
  TakeLog();
  EsRemote_Exchange();
  EXPECT_EQ(LocalStateWrites(TakeLog()), 0) << "a quiet pass writes no state word";
  PageObj_Set(-2, 6, 3, objfield::kPatchFlag, 1);
  EsRemote_Exchange();
  EXPECT_EQ(Device("local").registers[67], 0x8300);
  // Kept in a variable because TakeLog hands out each line once. The two counts together show that
  // register 67 was written once and no other state word at all.
  const auto log = TakeLog();
  EXPECT_EQ(LocalStateWrites(log, 67), 1);
  EXPECT_EQ(LocalStateWrites(log), 1);
  // The distant outputs: value 127 is none, else the value and the line's unit flag.
  PageObj_Set(-2, 2, 9, objfield::kPatchFlag, 1);
  EsRemote_SendOutputPatch(4, 9);
  EXPECT_EQ(Device("local").registers[4], (128 + 9) << 8);
  EsRemote_SendOutputPatch(4, 127);
  EXPECT_EQ(Device("local").registers[4], 0x7F00);
  SysCfg_Set(41, 0);
  EsRemote_SendOutputPatch(4, 9);
  // The register still holds the value of the call before.
  EXPECT_EQ(Device("local").registers[4], 0x7F00) << "nothing written without setting 41";
}

// ---- remote modules ----

class EsModulesTest : public EsLinkTest {
 protected:
  void SetUp() override {
    EsLinkTest::SetUp();
    // One core is enough for the module tests: core 0 owns the page's channels from 144 on, so
    // channel 144 + n is its line n.
    ConnectCores(1);
    HwSync_ResetForTest();  // the connection's resend served
  }
  static void Io(int ch, PageField f, int v) { Page_Set(0, PageSection::IoChannels, ch, f, 0, 0, v); }
  // For the equaliser sub1 is the band and sub2 the parameter; for the compressor and the gate
  // sub1 stays 0.
  static void Pc(int ch, PageField f, int sub1, int sub2, int v) { Page_Set(0, PageSection::ProcChannels, ch, f, sub1, sub2, v); }
};

TEST_F(EsModulesTest, InputBlocksSendGainsPhantomAndPatchWords) {
  Io(144, PageField::Gain, 72);
  Io(144, PageField::Phantom, 1);
  Io(145, PageField::Gain, 36);
  PageObj_Set(-2, 56, 0, objfield::kPatchKind, 6);
  PageObj_Set(-2, 56, 0, objfield::kPatch, 5);
  PageObj_Set(-2, 56, 0, objfield::kPatchFlag, 1);
  PageObj_Set(-2, 56, 1, objfield::kPatchKind, 255);
  EsRemote_Exchange();
  // A larger gain setting gives a smaller value: 72 becomes 108 and 36 becomes 162, in the high
  // byte. Phantom is bit 0x80 of the low byte.
  EXPECT_EQ(Nex(0).viro[0], (108 << 8) | 0x80);
  EXPECT_EQ(Nex(0).viro[1], 162 << 8);
  EXPECT_EQ(Device("core1").registers[0], 0x8500);
  // Patch kind 255 means no patch and is written as 0x7F00, whatever the patch field holds.
  EXPECT_EQ(Device("core1").registers[1], 0x7F00);
  const int sent = Packets(Nex(0), 16, 0);
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 16, 0), sent) << "an unchanged block is not sent again";
  // A patch word that reads back otherwise leaves the block unconfirmed: sent again.
  Board().Apply("es_read_fault core1 2 0x1234");
  Io(146, PageField::Gain, 40);
  ClearGraphs();
  EsRemote_Exchange();
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 16, 0), sent + 2);
  EXPECT_EQ(Graph(DebugGraph::PatchsError).count(), 2);
  EXPECT_EQ(Graph(DebugGraph::PatchsError).sum(), 2) << "both read-backs differ";
  Board().Apply("es_read_fault core1 2 none");
  // The first exchange sends the unconfirmed block once more and reads it back correctly; the
  // second has nothing left to send. That is one packet more, not two.
  EsRemote_Exchange();
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 16, 0), sent + 3);
  // A digital block gets its patch words but no gains.
  EXPECT_EQ(Packets(Nex(0), 16, 8), 0);
}

TEST_F(EsModulesTest, OutputBlocksAreBuiltSentAndShadowed) {
  const int ch = 152;  // core 0, line 8: a crossover output
  // For band j the width is sent as 7 - j, the frequency as half and the gain as a third of the
  // page value. Band 3 has 39, 26 and 21 on the page, which give 4, 13 and 7 in the block.
  for (int j = 0; j < 8; ++j) {
    Pc(ch, PageField::Eq, j, eqcode::kQ, 13 * j);
    Pc(ch, PageField::Eq, j, eqcode::kFreq, 2 * (10 + j));
    Pc(ch, PageField::Eq, j, eqcode::kGain, 3 * (4 + j));
  }
  Pc(ch, PageField::Eq, 0, eqcode::kOn, 1);
  const int comp[][2] = {{3, 9}, {4, 99}, {5, 12}, {6, 15}, {7, 21}, {9, 1}};
  // Thresholds, times and ratios go out as a third of the page value: the gate's 90, 3, 6, 30 and
  // 45 become 30, 1, 2, 10 and 15. Parameter 9 is the switch; with it off the block starts with 0.
  const int gate[][2] = {{3, 6}, {4, 90}, {5, 3}, {6, 30}, {7, 45}, {9, 1}};
  for (const auto& p : comp) Pc(ch, PageField::Compressor, 0, p[0], p[1]);
  for (const auto& p : gate) Pc(ch, PageField::Gate, 0, p[0], p[1]);
  Pc(ch, PageField::Phase, 0, 0, 1);
  Pc(ch, PageField::DelayOn, 0, 0, 1);
  Pc(ch, PageField::Delay, 0, 0, 5000);
  Pc(ch, PageField::Gain, 0, 0, 100);
  Pc(ch, PageField::Mute, 0, 0, 0);
  PageObj_Set(-2, 58, 8, objfield::kPatch, 12);
  PageObj_Set(-2, 58, 8, objfield::kPatchFlag, 1);
  EsRemote_Exchange();
  // The remote board's 38 bytes: the gate, the compressor (threshold 33 clamped to 31,
  // gain 5 with the phase flag), the delay, the level, then widths and frequencies in
  // pairs and the gains.
  const std::vector<std::uint8_t> golden = {
      30, 1, 2, 10, 15, 31, 4, 3, 7, 69, 1, 14, 8, 176,  //
      7,  10, 6, 11, 5, 12, 4, 13, 3, 14, 2, 15, 1, 16, 0, 17,  //
      4,  5,  6, 7,  8, 9,  10, 11};
  EXPECT_EQ(Nex(0).blocks[8], golden);
  EXPECT_EQ(Device("core1").registers[72], ((12 + 128) << 8) + 64) << "the patch word";
  const int sent = Packets(Nex(0), 28, 8);
  // A change the blocks do not see.
  Page_SetText(0, PageSection::ProcChannels, ch, PageField::LongName, 0, 0, "NEW NAME");
  // The name is part of the page but of no block. The link compares the built bytes with those it
  // sent last, so a change that alters no byte causes no packet.
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 28, 8), sent) << "the shadows hold";
  Pc(ch, PageField::Gate, 0, 9, 0);
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 28, 8), sent + 1);
  EXPECT_EQ(Nex(0).blocks[8][0], 0) << "gate off";
}

TEST_F(EsModulesTest, TheThirtyOneBandsGoOnlyOnAChangeOrAResend) {
  const int ch = 160;  // core 0, line 16: an equalised output
  // The bands and the processing travel in separate packets with the same command and address, so
  // this one count covers both.
  const int base = Packets(Nex(0), 28, 16);
  Pc(ch, PageField::Gain, 0, 0, 20);
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 28, 16), base + 1) << "the level changed, the bands did not";
  Pc(ch, PageField::Eq, 0, eqcode::kGraphicOn, 1);
  EsRemote_Exchange();
  EXPECT_EQ(Packets(Nex(0), 28, 16), base + 2) << "the bands changed, the processing did not";
  // A high byte of 0xE8 in the first word marks the packet of the bands, so the one just sent was
  // not the processing.
  EXPECT_EQ(Nex(0).packets.back().data[0] >> 8, 0xE8);
  EXPECT_EQ(Nex(0).blocks[16][0], 0xE8);
  HwSync_RequestResendAll();
  EsRemote_Exchange();
  // A resend passes over the comparison with the last sent bytes: both packets go out though
  // nothing changed, two more than before.
  EXPECT_EQ(Packets(Nex(0), 28, 16), base + 4);
}

// A send that fails is repeated. With 25 failures it gets through and reports 2 in the error
// graph; with 1000 it gives up, reports 10 and returns 0. Giving up alone does not drop the core:
// that happens only when its identity can no longer be read.
TEST_F(EsModulesTest, RetriesAndTheErrorPath) {
  const int ch = 152;
  ASSERT_EQ(kavi::Es_Semaphore(1), 1);
  struct Case {
    const char* fault;
    int tries_sample, result;
  } cases[] = {{"nex_fault core1 fail 25", 2, 1}, {"nex_fault core1 fail 1000", 10, 0}};
  for (const Case& c : cases) {
    Board().Apply(c.fault);
    // Gives 12 and then 20, a new level for each case; an unchanged one would match the last sent
    // block and nothing would be sent.
    Pc(ch, PageField::Gain, 0, 0, 10 + c.tries_sample);
    ClearGraphs();
    msgbox_seam::Reset();
    EXPECT_EQ(EsRemote_SendOutputChannel(ch), c.result) << c.fault;
    EXPECT_EQ(Graph(DebugGraph::RemoteError).count(), 1) << c.fault;
    EXPECT_EQ(Graph(DebugGraph::RemoteError).last(), c.tries_sample) << c.fault;
  }
  // The record was emptied at the start of each case, so this one message belongs to the send that
  // gave up. The one that got through is not checked for messages.
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Flash"), std::vector<std::string>{"MsgBox_Flash ERROR B1 DIOCORE1 0 43"});
  EXPECT_EQ(Core_GetState(0), 3) << "an identified core stays";
  // A core that cannot be identified any more drops.
  Board().Apply("es_device core1 absent");
  Pc(ch, PageField::Gain, 0, 0, 50);
  EXPECT_EQ(EsRemote_SendOutputChannel(ch), 0);
  EXPECT_EQ(Core_GetState(0), 0);
  const int results[][2] = {{0, 1}, {1, 1}};
  for (const auto& r : results) EXPECT_EQ(EsRemote_CheckResult(r[0], 0, 1, 0), r[1]);
}

// The test's random patches never reach the page: nothing to mark modified, nothing a quit
// would save.
TEST_F(EsModulesTest, TheRemoteTestLeavesThePageAsItWas) {
  EXPECT_EQ(Remote_TestFlag(), 0);
  // A copy of the whole page buffer, so that a write to any field is noticed and not only one to a
  // patch.
  std::vector<std::uint8_t> before(PageBuf_Get(0)->bytes.begin(), PageBuf_Get(0)->bytes.end());
  Debug_Form()->Button2Click();  // "Remotes"
  EXPECT_EQ(Remote_TestFlag(), 1);
  for (int i = 0; i < 8; ++i) EsRemote_Exchange();
  Debug_Form()->Button2Click();
  EXPECT_EQ(Remote_TestFlag(), 0);
  // The exchanges after the stop also count, since the page's own patches go back to the core
  // then.
  for (int i = 0; i < 4; ++i) EsRemote_Exchange();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), PageBuf_Get(0)->bytes.begin()));
}

// The cores see random output patches only while the remote test runs: when it stops, each
// output it patched gets the page's patch back.
TEST_F(EsLinkTest, TheRemoteTestModeWritesToTheCoresOnlyWhileSet) {
  ConnectCores();
  // Collects the registers of the four cores in one list, so that one comparison notices a change
  // anywhere.
  auto registers = [this] {
    std::vector<std::uint16_t> r;
    for (int c = 0; c < 4; ++c) {
      const auto& d = Device("core" + std::to_string(c + 1)).registers;
      r.insert(r.end(), d.begin(), d.end());
    }
    return r;
  };
  // Lets the sends left over from the connections finish. The eight exchanges after the copy then
  // show that the registers stay still by themselves, so a later difference comes from the remote
  // test.
  for (int i = 0; i < 4; ++i) EsRemote_Exchange();
  const auto quiet = registers();
  for (int i = 0; i < 8; ++i) EsRemote_Exchange();
  EXPECT_EQ(registers(), quiet);
  Debug_Form()->Button2Click();  // "Remotes"
  for (int i = 0; i < 8; ++i) EsRemote_Exchange();
  const auto tested = registers();
  EXPECT_NE(tested, quiet) << "random output patches reached the cores";
  Debug_Form()->Button2Click();
  for (int i = 0; i < 8; ++i) EsRemote_Exchange();
  EXPECT_EQ(registers(), quiet);
}

// ---- write protection ----

TEST_F(EsLinkTest, EveryRemoteWriteIsOpenedAndClosed) {
  // Every device starts closed: a state word written before its opening would be refused.
  for (auto& d : Net().devices) d.closed = true;
  for (int c = 0; c < 4; ++c) SetMac(c, CoreMac(c));
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  Page_Set(0, PageSection::IoChannels, 144 + 64 + 3, PageField::Gain, 0, 0, 50);
  PageObj_Set(-2, 57, 3, objfield::kPatchKind, 6);
  PageObj_Set(-2, 57, 3, objfield::kPatch, 9);
  EsRemote_Exchange();
  EXPECT_EQ(Device("core2").registers[3], 9 << 8);
  for (const auto& d : Net().devices) {
    if (d.name == "aviom") continue;
    EXPECT_EQ(d.refused_state_writes, 0) << d.name;
    EXPECT_TRUE(d.closed) << d.name << " is closed again with setting 41";
    // The devices were closed from the start, so the two checks before would also pass for one
    // that was never opened. Recorded protection writes show that it was opened and closed.
    ASSERT_FALSE(d.protect_writes.empty()) << d.name;
  }
  // Version 4 at 191 (closing = opening with the low four bits set), others at 181.
  const auto& v4 = Device("core1").protect_writes;
  EXPECT_EQ(v4.front().first, 191);
  EXPECT_EQ(v4.back().second, v4.front().second | 0x000F);
  std::uint16_t code = 0;
  // The code is worked out from the device's own address words and version, so each version 4
  // device has to be opened with its own.
  ASSERT_TRUE(EsRemote_UnlockCode(0x10, 0x2001, 0x3001, 4, 0, &code));
  EXPECT_EQ(v4.front().second, code);
  const auto& v2 = Device("core2").protect_writes;
  // The two codes of the es_guard line in the network description: the first opens, the second
  // closes.
  EXPECT_EQ(v2.front(), (std::pair<int, std::uint16_t>{181, 0x1234}));
  EXPECT_EQ(v2.back(), (std::pair<int, std::uint16_t>{181, 0x4321}));
  // Setting 41 clear: the exchange leaves the devices open.
  SysCfg_Set(41, 0);
  EsRemote_Exchange();
  EXPECT_FALSE(Device("local").closed);
  EXPECT_FALSE(Device("core1").closed);
  // After a distant output's patch setting 42 keeps the local device open.
  SysCfg_Set(41, 1);
  SysCfg_Set(42, 1);
  EsRemote_SendOutputPatch(0, 1);
  EXPECT_FALSE(Device("local").closed);
  SysCfg_Set(42, 0);
  // Another patch than the one before, so that there is a state word to write and the device is
  // opened and closed for it.
  EsRemote_SendOutputPatch(0, 2);
  EXPECT_TRUE(Device("local").closed);
  EXPECT_EQ(Device("local").refused_state_writes, 0);
}

TEST_F(EsLinkTest, WithoutItsSettingsTheCodeIsNeverGuessed) {
  ASSERT_TRUE(plat::sys::DeleteSettingsKey("EtherSound").ok());
  // The link goes by the settings it has loaded, so a deleted or changed key takes effect only
  // after this call.
  EsRemote_ReloadUnlockSettings();
  std::uint16_t code = 0;
  EXPECT_FALSE(EsRemote_UnlockCode(1, 2, 3, 4, 0, &code));
  EsRemote_WriteProtect(1);
  EXPECT_TRUE(Device("local").protect_writes.empty());
  // A permutation that is not one is refused too.
  ASSERT_TRUE(WriteUnlockSettings());
  // Eight entries with 0 twice and 7 missing. The order is checked as a whole, and one bad entry
  // means no code at all.
  const std::uint8_t twice[8] = {0, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(plat::sys::WriteBinarySetting("EtherSound", "Unlock order", twice, sizeof twice).ok());
  EsRemote_ReloadUnlockSettings();
  EXPECT_FALSE(EsRemote_UnlockCode(1, 2, 3, 4, 0, &code));
}

// ---- skipped exchanges ----

TEST_F(EsLinkTest, SkippedExchangesWriteNothingPastTheirPoint) {
  struct Case {
    const char* name;
    void (*set)(EsLinkTest&);
    // Tells where the exchange stops. The first two conditions are known without asking the
    // interface board; the other two are found by asking it, which leaves log lines but no request
    // to a core.
    bool any_traffic;
  } cases[] = {
      {"no DSP board", [](EsLinkTest&) { Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_EMPTY; }, false},
      {"local version 0", [](EsLinkTest&) { EsLink_SetUnitVersion(0, 0, 0); }, false},
      {"not ready", [](EsLinkTest& t) { t.Board().Apply("es_register local 130 0x8000"); }, true},
      {"semaphore held elsewhere", [](EsLinkTest& t) { t.Board().Apply("es_semaphore contended"); }, true},
  };
  for (const Case& c : cases) {
    Network(kNetwork);
    EsLink_ResetForTest();
    EsLink_SetUnitVersion(0, 4, 2);
    // The first case takes this board away, so it is put back before each connection.
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
    for (int core = 0; core < 4; ++core) SetMac(core, CoreMac(core));
    EsRemote_Exchange();
    ASSERT_EQ(Core_GetState(0), 3) << c.name;
    // The exchange must have a connected core and a filled list first; otherwise the missing
    // requests by identifier below would prove nothing.
    ASSERT_GT(EsRemote_DeviceList().count, 0) << c.name;
    c.set(*this);
    TakeLog();
    EsRemote_Exchange();
    const auto log = TakeLog();
    EXPECT_EQ(!log.empty(), c.any_traffic) << c.name;
    for (const char* by_id : {"kind 16", "kind 24", "kind 32", "kind 40"}) EXPECT_EQ(Ops(log, by_id), 0) << c.name << by_id;
  }
  // Not ready: the list and the cores are forgotten.
  Network(kNetwork);
  EsLink_ResetForTest();
  EsLink_SetUnitVersion(0, 4, 2);
  EsRemote_Exchange();
  Board().Apply("es_register local 130 0x8000");
  EsRemote_Exchange();
  EXPECT_EQ(EsRemote_DeviceList().count, 0);
  EXPECT_EQ(Core_GetState(0), 0);
}

// ---- outside input ----

// The console idle: exchanges with nothing to ask cost no port operation between the idle
// polls, which watch the network and one core each; a change is still sent at once.
TEST_F(EsLinkTest, IdleExchangesPollTheNetworkFourTimesASecond) {
  plat::sys::VirtualClock clock;
  plat::sys::SetTime(&clock);
  ConnectCores();
  // The fixture sets the interval to 0, so that each exchange polls; this test needs the real
  // spacing.
  EsLink_SetIdlePollForTest(std::chrono::milliseconds(250));
  EsRemote_Exchange();  // the connections' resends
  HwSync_ResetForTest();
  auto ops = [&] { return Board().port_operations(); };
  // Two idle seconds of passes 20 ms apart: eight polls.
  clock.Advance(std::chrono::milliseconds(250));
  TakeLog();
  long polls_cost = 0;
  int polls = 0;
  // The clock was moved by a whole interval, so pass 0 polls. With passes 20 ms apart the 250 ms
  // are over at the 13th pass, 260 ms on. Counted so from each poll, the polls fall on passes 0,
  // 13, 26 and so on to 91, which makes eight.
  for (int pass = 0; pass < 100; ++pass) {
    const long before = ops();
    EsRemote_Exchange();
    const long cost = ops() - before;
    if (cost != 0) {
      ++polls;
      polls_cost += cost;
    }
    clock.Advance(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(polls, 8);
  const auto log = TakeLog();
  EXPECT_EQ(Ops(log, "reg 191") + Ops(log, "reg 181"), 8) << "only the local device's protection, once a poll";
  EXPECT_LT(polls_cost / 8, 1500) << "a poll is a handful of requests";
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Core_GetState(c), 3);

  // A changed input gain goes out on the next exchange, not on the next poll.
  Page_Set(0, PageSection::IoChannels, 144, PageField::Gain, 0, 0, 72);
  const long before = ops();
  EsRemote_Exchange();
  EXPECT_GT(ops(), before);
  EXPECT_EQ(Nex(0).viro[0], 108 << 8);
  const long after = ops();
  // The clock stands still between the two exchanges, so this one has neither a change to send nor
  // a new poll to make.
  EsRemote_Exchange();
  EXPECT_EQ(ops(), after) << "sent: idle again";

  // A core taken off the network is found by the polls within a second.
  Board().Apply("es_device core3 absent");
  // Each poll looks at one core, so the drop comes at the poll that reaches core3. The limit of 50
  // passes is one second and ends the loop if the drop never comes.
  for (int pass = 0; pass < 50 && Core_GetState(2) == 3; ++pass) {
    clock.Advance(std::chrono::milliseconds(20));
    EsRemote_Exchange();
  }
  EXPECT_EQ(Core_GetState(2), 0);
  // The clock is a local object; the time source must let go of it before the test returns.
  plat::sys::SetTime(nullptr);
}

TEST_F(EsLinkTest, RandomRackDescriptionsAndStateWordsStayInBounds) {
  const int rounds = std::getenv("ES_FUZZ_ROUNDS") != nullptr ? std::atoi(std::getenv("ES_FUZZ_ROUNDS")) : 40;
  // A fixed seed makes a failing round repeatable, also with more rounds from the environment.
  std::mt19937 random(12345);
  static Nex_Rack_Description d;
  Kavi_SystemRecord().table.entry[KAVI_POS_RECO_RACK_ES] =
      E(+[](std::int32_t, std::int32_t) -> const Nex_Rack_Description* { return &d; });
  for (int round = 0; round < rounds; ++round) {
    auto* bytes = reinterpret_cast<unsigned char*>(&d);
    for (std::size_t i = 0; i < sizeof d; ++i) bytes[i] = static_cast<unsigned char>(random());
    // A random header is seldom 1 and would nearly always be refused, so each second round forces
    // it and reaches the decoding of the modules.
    if (round % 2 == 0) d.header_1 = 1;
    const int core = static_cast<int>(random() % 4);
    const int read = Core_ReadRack(static_cast<int>(random()), core);
    EXPECT_EQ(read, d.header_1 == 1 ? 1 : 0);
    // Each type must be one the decoding can give, whatever the kinds are, and a refused
    // description is not looked at.
    for (int slot = 0; slot < 9 && read == 1; ++slot) {
      const int type = State_GetAt(StateKey::BoardTable, slot, core + 2, 0);
      EXPECT_TRUE(type == 0 || type == 1 || type == 2 || type == 5 || type == 6 || type == 13) << type;
      for (int which = 0; which < 2; ++which) {
        const int v = Boards_GetVersion(slot, which, core + 2);
        EXPECT_TRUE(v >= 0 && v <= 255) << v;
      }
    }
  }
  // State words: through a connected core's registers, then applied to both its groups.
  Kavi_SystemRecord().table.entry[KAVI_POS_RECO_RACK_ES] =
      E(+[](std::int32_t id, std::int32_t i) -> const Nex_Rack_Description* { return kavi::reco_RackES(id, i); });
  // The real rack reader is back in the table, which ConnectCores needs: with the random
  // description the core could not be relied on to connect.
  EsLink_ResetForTest();
  EsLink_SetUnitVersion(0, 4, 2);
  ConnectCores(1);
  ASSERT_EQ(kavi::Es_Semaphore(1), 1);
  for (int round = 0; round < std::max(1, rounds / 8); ++round) {
    // Only the state words are filled. The registers above them, with the status at 130 and the
    // identifier at 247, stay as they are, so the core can still be found.
    for (int r = 0; r < 128; ++r) Device("core1").registers[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(random());
    for (const int group : {56, 58}) {
      EsRemote_ReadPreamps(group, 64);
      EsRemote_ApplyStates(group);
      for (int ch = 0; ch < 64; ++ch) {
        const int kind = PageObj_Get(-2, group, ch, objfield::kPatchKind);
        const int patch = PageObj_Get(-2, group, ch, objfield::kPatch);
        // A random word must end as a line from 0 to 63 or as 255 for none; a larger patch kept in
        // the page would point past the 64 lines.
        EXPECT_TRUE(kind == 6 || kind == 255) << kind;
        EXPECT_TRUE((patch >= 0 && patch < 64) || patch == 255) << patch;
      }
    }
  }
}

}  // namespace
}  // namespace es_test
