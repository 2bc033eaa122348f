// The synchronisation pass: what it sends, what it keeps back and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <tuple>

#include "deskora/engine/boards.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/screens/screens.h"
#include "deskora/app/startup.h"
#include "dsp_fixture.h"
#include "platform/sys/clock.h"

namespace {

using V = std::vector<int>;

// Changes model values, runs HwSync_Pass and checks which commands reach the recorder, in what
// order and how often. A pass sends what differs from the passes before it, so many tests let one
// pass bring everything out, clear the recording and examine the next. HwSync_RequestResendAll
// makes a pass send everything again, while a missing system or a version limit holds changes back
// for a later one. SetUp builds a show in which a second pass is silent; MonitorProcessingTest
// adds a cued mix and checks the channel block built after the pass.
class HwSyncTest : public DspTest {
 protected:
  void SetUp() override {
    DspTest::SetUp();
    GoodBoards();
    // Output 15 (processing channel 79) from input 10 at fader 127.
    Page_Set(0, PageSection::ProcChannels, 79, PageField::PatchKind, 0, 0, 4);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Patch, 0, 0, 10);
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 127);
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    // No inserts, and input boards in every slot: 64 I/O channels as the engine assumes at start.
    for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = 255;
    // With fewer boards the I/O count would differ from the 64 assumed at start, and the refresh
    // would ask for a resend that disturbs the tests expecting silence.
    for (int slot = 0; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, BOARD_PW8D);
    // Mixes and buses free, as in a new show.
    for (int m = 0; m < 50; ++m) {
      Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
      for (int part : {0, 1}) Page_Set(0, PageSection::Mixes, m, PageField::Resource, part, 0, 255);
    }
    for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
  }
  static bool Quiet() {
    // Looks at the stream, the port writes and the frames; remote patch words and effects patches
    // are not part of it.
    return recording_kavi::dsp_bytes.empty() && recording_kavi::port_writes.empty() && recording_kavi::frames.empty();
  }
  // Whether the stream holds `message` starting at a command header.
  static bool Holds(const V& message) {
    const V b = Bytes();
    return std::search(b.begin(), b.end(), message.begin(), message.end()) != b.end();
  }
  static int Count(int header) {
    const V b = Bytes();
    // Counts every byte of this value, not just command starts, so it gives the number of commands
    // only where no data byte has the same value.
    return static_cast<int>(std::count(b.begin(), b.end(), header));
  }
};

// gain trunc(127 x 5/28 + 158) = 180
const V kOutput15{0xF7, 147, 10, 0, 180};

TEST_F(HwSyncTest, OnlyDifferencesAfterTheFirstPassAndEverythingOnResend) {
  HwSync_Pass();
  EXPECT_TRUE(Holds(kOutput15));
  EXPECT_TRUE(Holds({0xFC, 0})) << "the clock, once";
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Quiet()) << Bytes().size() << " bytes";

  Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 100);  // trunc(100 x 5/28 + 158) = 175
  HwSync_Pass();
  // The whole recording is this one command: a changed gain resends its own output and nothing
  // else.
  EXPECT_EQ(Bytes(), (V{0xF7, 147, 10, 0, 175}));

  recording_kavi::Clear();
  // Both flags are cleared beforehand, so that the values 1 below can come only from the resend
  // request.
  Startup_SetSystemUpdating(0);
  HwSync_ClearEffectsResync();
  HwSync_RequestResendAll();
  EXPECT_EQ(Startup_IsSystemUpdating(), 1);
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  HwSync_Pass();
  // The gain has not changed since it was last sent; it goes out because of the request.
  EXPECT_TRUE(Holds({0xF7, 147, 10, 0, 175}));
  EXPECT_EQ(Count(0xF6), 1) << "the strip map";
  EXPECT_EQ(Count(0xF4), 1) << "the meter times";
  EXPECT_FALSE(HwSync_ResendPending());
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Quiet());
}

TEST_F(HwSyncTest, NothingWithoutHardwareAndAllBackAfterReconnection) {
  HwSync_Pass();
  for (int status : {kKaviOffLine, kKaviNoSystem}) {
    recording_kavi::status = status;
    recording_kavi::Clear();
    // A different gain in each round, so there is a real change to hold back as well as the
    // request.
    Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 50 + status);
    HwSync_RequestResendAll();
    HwSync_Pass();
    EXPECT_TRUE(Quiet()) << status;
  }
  recording_kavi::status = kKaviLocal;
  HwSync_Pass();
  // The last round left gain 55: 55 x 5 = 275, 275/28 = 9 without remainder, and 158 + 9 = 167.
  EXPECT_TRUE(Holds({0xF7, 147, 10, 0, 158 + (55 * 5) / 28})) << "the change made offline arrives";
  // A resend was asked for in both rounds, but the strip map goes out once.
  EXPECT_EQ(Count(0xF6), 1) << "with everything else";
}

TEST_F(HwSyncTest, BoardLimitsBlockSendingAndAreListedOnce) {
  HwSync_Pass();
  recording_kavi::Clear();
  msgbox_seam::Reset();
  Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, 6);
  Page_Set(0, PageSection::ProcChannels, 79, PageField::Gain, 0, 0, 100);
  // Two passes with the same limit, so that the single MsgBox_List call expected below shows that
  // the second one left the box alone.
  HwSync_Pass();
  HwSync_Pass();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(HwSync_GetErrorFlag(), 1);
  EXPECT_EQ(HwSync_LimitLines(), std::vector<std::string>{"Deskora 12 only works with WT 7"});
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_List"), std::vector<std::string>{"MsgBox_List 1"})
      << "the box is not refreshed while its lines stay";

  // The test sets no other control board version after this 5, and neither the lines below nor the
  // last pass, which sends again, treat it as a limit. Version 6 above is one.
  Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, 5);
  Boards_SetVersion(KAVI_SLOT_DSP, 0, 0, 3);
  HwSync_Pass();
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(HwSync_LimitLines(), (std::vector<std::string>{"Deskora 12 only works with DSP 4",
                                                            "Nothing is sent to the boards until the DSP answers version 4"}));
  recording_kavi::status = kKaviNoSystem;
  HwSync_Pass();
  EXPECT_TRUE(HwSync_LimitLines().empty()) << "not listed without a system";
  // The flag outlives the list: without a system the lines are gone, but the state still counts as
  // an error.
  EXPECT_EQ(HwSync_GetErrorFlag(), 1);

  recording_kavi::status = kKaviLocal;
  Boards_SetVersion(KAVI_SLOT_DSP, 0, 0, 4);
  // Forgets the earlier box calls. The box closed when its lines went away without a system, so
  // this pass has no box to close.
  msgbox_seam::Reset();
  HwSync_Pass();
  EXPECT_EQ(HwSync_GetErrorFlag(), 0);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_List"), std::vector<std::string>{}) << "already closed";
  // The gain of 100 was set before the first blocked pass and has not been written since.
  EXPECT_TRUE(Holds({0xF7, 147, 10, 0, 175})) << "the change kept back arrives";
}

TEST_F(HwSyncTest, AResendAskedForDuringAPassIsCarriedOutOnTheNext) {
  HwSync_Pass();
  recording_kavi::Clear();
  // Input boards leave slots 4..7 and a mix takes bus 2 of the second half: the routing of
  // the bus outputs finds 32 I/O channels, and the screens' refresh asks for a resend.
  for (int slot = 4; slot < 8; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 0);
  // Resource part 1 is the bus in the second half, which exists only once the I/O count has
  // dropped to 32.
  Page_Set(0, PageSection::Mixes, 0, PageField::Resource, 1, 0, 2);
  HwSync_Pass();
  // 32 I/O channels + bus 2 = 34, and 127, 1 is the source 255 in two 7-bit parts.
  EXPECT_TRUE(Holds({0xF7, 34, 127, 1, 180}));
  // Output 15 has not changed, so its absence shows that the resend did not start within the pass
  // that asked for it.
  EXPECT_FALSE(Holds(kOutput15));
  EXPECT_TRUE(HwSync_ResendPending());
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Holds(kOutput15));
  EXPECT_FALSE(HwSync_ResendPending());
}

TEST_F(HwSyncTest, AMixMovedToAnotherClassResetsTheRoutingAndSettles) {
  // The settling time passes on this clock, so the test does not really wait and can measure it
  // exactly.
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  SetKind(60, stripkind::kAux);     // class 1
  SetKind(61, stripkind::kMaster);  // class 2
  Page_Set(0, PageSection::Mixes, 0, PageField::Owner, 0, 0, 60);
  HwSync_Pass();
  {
    const V b = Bytes();
    // The numbers after 0xFA count the mixes by class: one in class 1, none in the others.
    const V first{0xFA, 1, 0, 0, 0};
    const auto fa = std::search(b.begin(), b.end(), first.begin(), first.end());
    ASSERT_NE(fa, b.end()) << "the first count";
    EXPECT_EQ(std::find(b.begin(), fa, 0xF7), fa) << "and no reset before it";
  }
  EXPECT_EQ(HwSync_GetMixPosition(0), 0);

  recording_kavi::Clear();
  const auto t0 = clock.Now();
  Page_Set(0, PageSection::Mixes, 0, PageField::Owner, 0, 0, 61);
  HwSync_Pass();
  const V b = Bytes();
  // Source 148 with gain 0 on destination 64 disconnects bus 0. The old routing must be gone
  // before the new counts shift the mixes.
  const V reset_bus0{0xF7, 64, 148 & 0x7F, 1, 0};
  const auto reset = std::search(b.begin(), b.end(), reset_bus0.begin(), reset_bus0.end());
  const V counts{0xFA, 0, 1, 0, 0};
  const auto fa = std::search(b.begin(), b.end(), counts.begin(), counts.end());
  ASSERT_NE(reset, b.end());
  ASSERT_NE(fa, b.end());
  EXPECT_LT(reset, fa) << "the reset goes before the counts";
  EXPECT_EQ(clock.Now() - t0, std::chrono::milliseconds(300));
  // The bus outputs after the settle, and the outputs again in the same pass.
  const auto settle = clock.Now();
  // The clock stands at the end of the wait, so a byte stamped with this time or later was sent
  // after settling.
  const auto first_after = std::find_if(recording_kavi::dsp_times.begin(), recording_kavi::dsp_times.end(),
                                        [&](auto t) { return t >= settle; });
  ASSERT_NE(first_after, recording_kavi::dsp_times.end());
  // Output 15 did not change itself; it is sent because the reset cleared its routing.
  EXPECT_TRUE(Holds(kOutput15));
  EXPECT_FALSE(HwSync_ResendPending());
}

TEST_F(HwSyncTest, StripMapOfAConsoleOfType1HasNoListForStrip48) {
  for (int type : {0, 1}) {
    // Forgets what was sent, so the second round sends its strip map as well.
    HwSync_ResetForTest();
    recording_kavi::Clear();
    SysCfg_Set(29, type);
    HwSync_Pass();
    const V b = Bytes();
    // The map runs from 0xF6 to 0xED. The count below starts three bytes in, past the header and
    // the two bytes after it.
    const auto f6 = std::find(b.begin(), b.end(), 0xF6);
    ASSERT_NE(f6, b.end());
    const auto ed = std::find(f6, b.end(), 0xED);
    ASSERT_NE(ed, b.end());
    // An empty show: one closing byte per listed strip, and type 1's two after strip 72.
    EXPECT_EQ(std::count(f6 + 3, ed, 0xEF), type == 1 ? 71 + 2 : 80) << type;
  }
}

TEST_F(HwSyncTest, BusOutputsOfInsertRoutes) {
  // The insert of channel 2 uses bus 5, so its source goes to destination 64 + 5 = 69.
  State_Block().bytes[cs::kInsertResources + 2] = 5;
  Page_Set(0, PageSection::ProcChannels, 2, PageField::PatchKind, 0, 0, 4);
  Page_Set(0, PageSection::ProcChannels, 2, PageField::Patch, 0, 0, 7);
  // Links object 3 to insert 2. The option set on this object further down reaches bus 5 through
  // that link.
  PageObj_Set(0, 22, 3, objfield::kInsertEntry, 2);
  HwSync_SendBusOutputs();
  EXPECT_TRUE(Holds({0xF7, 64 + 5, 7, 0, 180}));
  EXPECT_TRUE(Holds({0xF7, 64 + 6, 148 & 0x7F, 1, 0})) << "148 by default";
  recording_kavi::Clear();
  Page_Set(0, PageSection::ProcObjects, 3, static_cast<PageField>(17), 0, 0, 1);
  HwSync_SendBusOutputs();
  // The other buses are unchanged and stay silent, so HwSync_SendBusOutputs keeps track of what it
  // sent even when called outside a pass. 149 goes out as 21 and 1.
  EXPECT_EQ(Bytes(), (V{0xF7, 64 + 5, 149 & 0x7F, 1, 180})) << "option 17: the alternative source";
}

TEST_F(HwSyncTest, MonitorInputsByModeAndTheStoredPair) {
  State_Set(StateKey::MonitorLevelNone, 102);  // 0 dB: gain code 180
  // Source 2 takes the two inputs from MonitorSources, 20 for the left and 30 for the right.
  State_Set(StateKey::HeadphoneSource, 2);
  State_SetAt(StateKey::MonitorSources, 0, 0, 0, 20);
  State_SetAt(StateKey::MonitorSources, 0, 1, 0, 30);
  HwSync_Pass();
  EXPECT_TRUE(Holds({0xF7, 150, 20, 0, 180, 0xF7, 151, 30, 0, 180}));
  recording_kavi::Clear();
  Dsp_SetSourcePair(70, 71);  // a stored pair wins: 70 + 68, 71 + 68
  HwSync_Pass();
  // 138 and 139 go out as 10 and 11 with a high part of 1; the gain 180 still follows the monitor
  // level.
  EXPECT_EQ(Bytes(), (V{0xF7, 150, 138 & 0x7F, 1, 180, 0xF7, 151, 139 & 0x7F, 1, 180}));
  // The register pair C and D (none in this mode) follows the pair's own register writes: the
  // register holds what a resend of everything leaves there.
  EXPECT_EQ(recording_kavi::port_writes,
            (std::vector<recording_kavi::PortWrite>{{138 + 128, 6}, {139, 6}, {148 + 128, 6}, {148, 6}}));
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Quiet());
}

TEST_F(HwSyncTest, MonitorInputsOfTheMonitorMixesAndOfTheCurrentStrip) {
  plat::sys::VirtualClock clock;  // the class counts settle on it
  plat::sys::ScopedTime time(clock);
  State_Set(StateKey::MonitorLevelNone, 102);  // 0 dB: gain code 180
  // Mode 0: the MONITOR strip's two mixes, left on bus 5, right without a bus.
  SetKind(82, stripkind::kMonitor);
  for (int m : {48, 49}) {
    Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 82);
    // SubIndex names the side strip of each mix, and the member set below makes 70 the left and 71
    // the right one.
    Page_Set(0, PageSection::Mixes, m, PageField::SubIndex, 0, 0, m == 48 ? 70 : 71);
  }
  SetMember(70, 0);
  SetMember(71, 1);
  // Mix 49 keeps the 255 from SetUp, which is what makes the right side come out as 148.
  Page_Set(0, PageSection::Mixes, 48, PageField::Resource, 0, 0, 5);
  State_Set(StateKey::HeadphoneSource, 0);
  HwSync_Pass();
  // The positions are read back rather than assumed. 394 is the same offset that delay lines of
  // group 24 use for a mix.
  const int a = HwSync_GetMixPosition(48) + 394;
  const int b = HwSync_GetMixPosition(49) + 394;
  EXPECT_TRUE(Holds({0xF7, 150, a & 0x7F, a >> 7, 180, 0xF7, 151, b & 0x7F, b >> 7, 180}));
  const auto& writes = recording_kavi::port_writes;
  // Looks for the left side's write, bus 5 + 64 with the 128 added to the first of a pair; the
  // right side's has to be the very next one.
  const auto pair = std::find(writes.begin(), writes.end(), recording_kavi::PortWrite{5 + 64 + 128, 6});
  ASSERT_NE(pair, writes.end());
  ASSERT_NE(pair + 1, writes.end());
  EXPECT_EQ(*(pair + 1), (recording_kavi::PortWrite{148, 6})) << "no bus on the right";

  // Mode 1: the current INPUT strip's object from input 10; option 17 takes the alternative.
  SetKind(0, stripkind::kInput);
  State_Set(StateKey::CurrentStrip, 0);
  Page_Set(0, PageSection::Buses, 0, PageField::Owner, 0, 0, 0);
  Page_Set(0, PageSection::Strips, 0, PageField::BackLink, 0, 0, 0);
  // The object that serves the strip is looked up, and 255 would mean that bus owner and back link
  // do not lead to one.
  const int o = Topology_StripObject(0, 0);
  ASSERT_NE(o, 255);
  Page_Set(0, PageSection::ProcObjects, o, PageField::Patch, 0, 0, 10);
  State_Set(StateKey::HeadphoneSource, 1);
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Holds({0xF7, 150, 10, 0, 180, 0xF7, 151, 10, 0, 180}));
  // The pair's own register writes, then the register pair C and D.
  EXPECT_EQ(recording_kavi::port_writes,
            (std::vector<recording_kavi::PortWrite>{{10 + 128, 6}, {10, 6}, {10 + 128, 6}, {10, 6}}));
  Page_Set(0, PageSection::ProcObjects, o, static_cast<PageField>(17), 0, 0, 1);
  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Holds({0xF7, 150, 149 & 0x7F, 1, 180, 0xF7, 151, 149 & 0x7F, 1, 180}));
  // The two pairs differ here: the first follows the monitor inputs with 149, the second carries
  // 100.
  EXPECT_EQ(recording_kavi::port_writes,
            (std::vector<recording_kavi::PortWrite>{{149 + 128, 6}, {149, 6}, {100 + 128, 6}, {100, 6}}))
      << "setting 22 in the register pair";
}

TEST_F(HwSyncTest, ProcessingLinesFollowTheirMixes) {
  // Mix 2 is the only mix with an owner: position 0. Its A record runs on line 3, its B
  // record on line 4 through delay line 7.
  SetKind(60, stripkind::kAux);
  Page_Set(0, PageSection::Mixes, 2, PageField::Owner, 0, 0, 60);
  PageObj_Set(-2, objgroup::kMixProcA, 2, objfield::kInternalProcess, 3);
  PageObj_Set(-2, objgroup::kMixProcB, 2, objfield::kInternalProcess, 4);
  PageObj_Set(-2, objgroup::kDelayLines, 7, objfield::kPatch, 2);
  PageObj_Set(-2, objgroup::kDelayLines, 7, objfield::kPatchKind, objgroup::kMixProcB);
  PageObj_Set(0, objgroup::kMixProcB, 2, objfield::kDelayOn, 1);
  HwSync_Pass();
  ASSERT_EQ(HwSync_GetMixPosition(2), 0);
  // Position 0 gives source 344 = 2 x 128 + 88, sent as 88 and 2.
  EXPECT_TRUE(Holds({0xF5, 128 + 3, 344 & 0x7F, 344 >> 7}));
  // 152 + 7 = 159 = 128 + 31, sent as 31 and 1.
  EXPECT_TRUE(Holds({0xF5, 128 + 4, (152 + 7) & 0x7F, (152 + 7) >> 7})) << "the delay line's output";

  recording_kavi::Clear();
  HwSync_Pass();
  EXPECT_TRUE(Quiet());
  // A change of the A record resends line 3 only.
  PageObj_Set(0, objgroup::kMixProcA, 2, objfield::kLowCutOn, 1);
  HwSync_Pass();
  EXPECT_TRUE(Holds({0xF5, 128 + 3}));
  EXPECT_FALSE(Holds({0xF5, 128 + 4}));
}

TEST_F(HwSyncTest, LineProcessingOnlyForLines0To15) {
  for (const auto& [line, source, sent] : {std::tuple{0, 10, true}, {15, 10, true}, {16, 10, false},
                                          {-1, 10, false}, {3, 255, false}}) {
    recording_kavi::Clear();
    EXPECT_EQ(Dsp_SendLineProcessing(line, objgroup::kMixProcA, 2, source), sent ? 1 : 0) << line;
    EXPECT_EQ(Bytes().size(), sent ? 27u : 0u) << line;
    // 128 is added to the line number, which sets these blocks apart from those of the objects.
    if (sent) { EXPECT_EQ(Bytes()[1], 128 + line); }
  }
}

// Output 5 (on a KX8D) belongs to mix 3, whose output strip 20 is stereo member 0; the mix
// is cued and its own channel 9 (on a KX8D too) has gate and compressor thresholds 40 and 20.
class MonitorProcessingTest : public HwSyncTest {
 protected:
  void SetUp() override {
    HwSyncTest::SetUp();
    State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_KX8D);
    State_SetAt(StateKey::BoardTable, 1, 0, 0, BOARD_KX8D);
    State_Set(StateKey::MonitorMode, 2);
    State_Set(StateKey::MixCued, 1);
    // Strip 40 does not own mix 3, strip 10 does. Making them equal switches the trim off, as a
    // case below does.
    State_Set(StateKey::LastMonitorStrip, 40);
    Page_Set(0, PageSection::Mixes, 3, PageField::Owner, 0, 0, 10);
    Page_Set(0, PageSection::Mixes, 3, PageField::MixChannel, 0, 0, 9);
    Page_Set(0, PageSection::Mixes, 3, PageField::SubIndex, 0, 0, 20);
    SetMember(20, 0);
    State_SetAt(StateKey::CueFlags, 0, 2, 3, 1);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::Engine, 0, 0, 0);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::PatchKind, 0, 0, 14);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::Patch, 0, 0, 3);
    for (int ch : {5, 9}) {
      Page_Set(0, PageSection::ProcChannels, ch, PageField::Gate, 0, 9, 1);
      Page_Set(0, PageSection::ProcChannels, ch, PageField::Compressor, 0, 9, 1);
    }
    // Channel 9 differs from channel 5, so the bytes tell whose thresholds were used: 40/3 = 13
    // and 20/3 = 6 against 60/3 = 20 for both.
    Page_Set(0, PageSection::ProcChannels, 9, PageField::Gate, 0, 4, 40);
    Page_Set(0, PageSection::ProcChannels, 9, PageField::Compressor, 0, 4, 20);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::Gate, 0, 4, 60);
    Page_Set(0, PageSection::ProcChannels, 5, PageField::Compressor, 0, 4, 60);
    // Cue level and monitor level near -12 dB and -6 dB: a trim of about -6 steps.
    State_Set(StateKey::CueLevelByMode, Gain_DbToStep(-120));
    State_Set(StateKey::MonitorLevel, Gain_DbToStep(-60));
  }
  static int Trim() {
    // Levels are in tenths of a dB: (-120 - 60) / 30 = -6. Going through fader steps may shift the
    // result a little, which is why the test accepts -5 to -7.
    return (Gain_StepToDb(State_Get(StateKey::CueLevelByMode)) + Gain_StepToDb(State_Get(StateKey::MonitorLevel))) / 30;
  }
  // Gate and compressor threshold bytes of output 5's channel block.
  static V Thresholds() {
    const DspBlock b = Dsp_BuildChannelBlock(5);
    return {b[2], b[7]};
  }
};

TEST_F(MonitorProcessingTest, AMonitorOutputTakesTheCuedMixProcessingWithTheLevelTrim) {
  // HwSync_OutputProc is read after a pass, which works out whose processing each output takes.
  HwSync_Pass();
  EXPECT_EQ(HwSync_OutputProc(5), 9);
  EXPECT_EQ(HwSync_OutputProc(6), 6);
  const int trim = Trim();
  ASSERT_LE(trim, -5);
  ASSERT_GE(trim, -7);
  // With a trim of -6 the bytes are 13 - 6 = 7 and 6 - 6 + 3 = 3.
  EXPECT_EQ(Thresholds(), (V{40 / 3 + trim, 20 / 3 + trim + 3}));
  State_Set(StateKey::CueLevelByMode, 0);
  // No pass has run since the level changed, so the block reads the levels when it is built. The
  // clamp comes after the 3 is added, otherwise the second byte could not be 0.
  EXPECT_EQ(Thresholds(), (V{0, 0})) << "levels off: clamped at 0";
}

TEST_F(MonitorProcessingTest, TheTrimIsDroppedWhereTheRulesSay) {
  struct Case {
    const char* name;
    std::function<void()> change;
    // Channel and thresholds are checked separately because they need not agree: with a GN8D in
    // slot 1 the channel is still 9, but the thresholds are those of output 5. Where the monitor
    // strip owns the mix, channel 9 supplies both, without trim.
    int proc;
    V thresholds;
  };
  const Case cases[] = {
      {"monitoring mode 1", [] { State_Set(StateKey::MonitorMode, 1); }, 5, {20, 20 + 3}},
      {"no mix cued (key 45)", [] { State_Set(StateKey::MixCued, 0); }, 5, {20, 20 + 3}},
      {"mix not cued", [] { State_SetAt(StateKey::CueFlags, 0, 2, 3, 0); }, 5, {20, 20 + 3}},
      {"the cued channel is not a DSP output",
       [] { State_SetAt(StateKey::BoardTable, 1, 0, 0, BOARD_GN8D); }, 9, {20, 20 + 3}},
      {"the monitor strip owns the mix", [] { State_Set(StateKey::LastMonitorStrip, 10); }, 9, {13, 6 + 3}},
      {"the output has no engine", [] { Pc(5, PageField::Engine, 0, 0, 255); }, 5, {20, 20 + 3}},
  };
  for (const Case& c : cases) {
    // Runs the whole fixture again, so that each case starts with the trim active and differs by
    // its own change alone.
    SetUp();
    c.change();
    HwSync_Pass();
    EXPECT_EQ(HwSync_OutputProc(5), c.proc) << c.name;
    EXPECT_EQ(Thresholds(), c.thresholds) << c.name;
  }
}

}  // namespace

