// Meters: the scale, ballistics and peak hold, the DSP requests and their failures, strip
// meters, meter sources, the automatic gain reduction, and the stopwatch slots.
#include "deskora/engine/meters.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "deskora/engine/tick_timers.h"
#include "deskora/engine/timing.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/model/system_config.h"
#include "deskora/model/console_state.h"
#include "platform/sys/clock.h"
#include "tests/engine/dsp/dsp_fixture.h"

namespace {

using namespace std::chrono_literals;

// The link bytes and DSP information tables the fake kavi answers, and the requests made.
namespace fake {
// The fake's state is shared by all tests, so Install must clear it for each one. A table is
// chosen by the request's kind and then indexed by entry. A nonzero value in failing makes
// requests of that kind answer 0, and the test changes these arrays between passes to play the
// hardware.
std::array<std::array<std::int32_t, 256>, 8> tables{};
std::array<int, 8> failing{};
// Codes 0 to 63 are the inputs and the outputs start at 64; one acquisition that reads the link
// makes 96 reads.
std::array<std::int32_t, 128> link{};
std::vector<std::array<int, 3>> requests;
int link_reads = 0;

std::int32_t Lec(std::int32_t code) {
  // Counted before the range check, so a read outside the array shows up in the count too.
  ++link_reads;
  return code >= 0 && code < 128 ? link[static_cast<std::size_t>(code)] : 0;
}
std::int32_t Info(std::int32_t kind, std::int32_t* out, std::int32_t start, std::int32_t count) {
  // The request is recorded before it can fail, so refused requests are visible to the tests as
  // well. A refused one returns 0 and leaves the output buffer untouched; entries beyond 255 are
  // answered as 0.
  requests.push_back({kind, start, count});
  if (kind < 0 || kind >= 8 || failing[static_cast<std::size_t>(kind)] != 0) return 0;
  for (int i = 0; i < count; ++i) out[i] = start + i < 256 ? tables[static_cast<std::size_t>(kind)][static_cast<std::size_t>(start + i)] : 0;
  return 1;
}
void Install() {
  tables = {};
  failing = {};
  link = {};
  requests.clear();
  link_reads = 0;
  // The engine reaches kavi through the entry table of the system record, so replacing these two
  // entries diverts link reads and DSP requests to the fake. The cast hides the signatures: Lec
  // and Info have to keep the ones the engine calls with.
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_LEC_RAP] = reinterpret_cast<Kavi_Entry>(&Lec);
  table.entry[KAVI_POS_REQUETE_INFO_DSP] = reinterpret_cast<Kavi_Entry>(&Info);
}
}  // namespace fake

// Drives acquisitions against the fake tables on a virtual clock. The usual path is to fill the
// fake, call Pass and read the records through M, Strip or Panel. Time moves only when a test
// advances it, which makes the ballistics exact.
class MetersTest : public DspTest {
 protected:
  void SetUp() override {
    DspTest::SetUp();
    // The virtual clock goes in before the timing slots are reset, so no slot is measured against
    // real time. TearDown takes it out again because the clock is a member and dies with the
    // fixture.
    plat::sys::SetTime(&clock_);
    Timing_ResetSlotsForTest();
    Meter_ResetForTest();
    Meter_ReadAllTablesForTest(true);
    Strip_ResetForTests();
    MixScreen_ResetForTests();
    fake::Install();
    GoodBoards();
    // Owner 255 leaves a mix or bus without a strip, so a strip meter reads 0 until a test hands
    // it an object.
    for (int m = 0; m < 50; ++m) Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
    for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
    Screen_SetStateForTests({kScreenHelp, 0, kScreenHelp});
    // The first acquisition measures from the clock's start: a full step.
    Meter_Acquire();
    // Only the request list is cleared here. The link read counter keeps the 96 reads of this
    // first acquisition, and later counts include them.
    fake::requests.clear();
  }
  void TearDown() override {
    plat::sys::SetTime(nullptr);
    DspTest::TearDown();
  }
  // One acquisition `ms` after the previous one.
  void Pass(int ms) {
    // The clock moves first, so the acquisition sees exactly ms of elapsed time.
    clock_.Advance(std::chrono::milliseconds(ms));
    Meter_Acquire();
  }
  static const MeterRecord& M(int i) { return Meter_Tables().meters[static_cast<std::size_t>(i)]; }
  static const MeterRecord& Strip(int s) { return M(kMeterFirstStrip + s); }
  static const MeterRecord& Panel(int n) { return M(kMeterFirstPanel + n); }
  static MeterRecord& PanelW(int n) { return Meter_TablesForTest().meters[static_cast<std::size_t>(kMeterFirstPanel + n)]; }
  // A strip owning bus or mix `object` and showing it.
  static void OwnBus(int strip, int bus) {
    // Ownership is written from both ends. The level of a strip is taken over all buses that name
    // it as owner, while its reduction comes from the one object in its back link, so a further
    // bus needs only the Owner field.
    Page_Set(0, PageSection::Buses, bus, PageField::Owner, 0, 0, strip);
    Page_Set(0, PageSection::Strips, strip, PageField::BackLink, 0, 0, bus);
  }
  static void OwnMix(int strip, int mix, int kind) {
    // The kind has to be set as well, since it decides how the strip treats its mix, for example
    // whether the monitor gain is applied.
    SetKind(strip, kind);
    Page_Set(0, PageSection::Mixes, mix, PageField::Owner, 0, 0, strip);
    Page_Set(0, PageSection::Strips, strip, PageField::BackLink, 0, 0, mix);
  }
  static int Lv(int dsp_value) { return Meter_DspLevelToCode(dsp_value); }

  plat::sys::VirtualClock clock_;
};

// ---- Scale and bars ----

TEST(MeterScale, ConversionsAndTheirClamps) {
  EXPECT_EQ(Meter_DbToCode(0), 255) << "92 x 2.78 = 255.76, clamped";
  EXPECT_EQ(Meter_DbToCode(-48), 0);
  // 0 dB lies 92 half-dB steps above the bottom of the scale, so -20 dB gives (92 - 40) x 2.78 =
  // 144.56, cut to 144. At -48 dB the sum is 92 - 96 = -4, which clamps to 0.
  EXPECT_EQ(Meter_DbToCode(-20), 144);
  EXPECT_EQ(Meter_DbToCode(-200), 0);
  // The two conversions are not exact inverses at the bottom: -48 dB already gives code 0, yet
  // code 0 reads back as -96 dB.
  EXPECT_DOUBLE_EQ(Meter_CodeToDb(0), -96);
  EXPECT_NEAR(Meter_CodeToDb(255), 0.36, 0.01);
  // Level counts up from 88 and reduction counts down from 180, both at 2.78 codes a step: 127
  // gives 39 x 2.78 = 108.42 and 53 x 2.78 = 147.34, both cut. Outside 88 to 180 they stay at
  // their end values. The link curve is steep at the low end, with 127 already at 223.
  const struct {
    int in, level, reduction, link;
  } cases[] = {
      {-10, 0, 255, 0}, {0, 0, 255, 0}, {88, 0, 255, 206}, {127, 108, 147, 223},
      {180, 255, 0, 239}, {255, 255, 0, 255}, {300, 255, 0, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Meter_DspLevelToCode(c.in), c.level) << c.in;
    EXPECT_EQ(Meter_DspReductionToCode(c.in), c.reduction) << c.in;
    EXPECT_EQ(Meter_LinkToCode(c.in), c.link) << c.in;
  }
}

TEST(MeterScale, BarHeightsStepByThreeUpToAHundredPixelsThenByFour) {
  EXPECT_EQ(Meter_BarStep(73), 3);
  EXPECT_EQ(Meter_BarStep(100), 3);
  EXPECT_EQ(Meter_BarStep(101), 4);
  // The scaled height is cut to whole steps and stays at least one step below the full height.
  // Code 128 over 73 pixels is 36.6, cut to 36; code 255 stops at 73 - 3 = 70. A step of 0 lights
  // nothing instead of dividing by zero.
  const struct {
    int code, height, step, lit;
  } cases[] = {
      {0, 73, 3, 0},     {3, 73, 3, 0},    {128, 73, 3, 36},   {250, 73, 3, 69},
      {255, 73, 3, 70},  {255, 79, 3, 76}, {100, 252, 4, 96},  {255, 252, 4, 248},
      {-20, 73, 3, 0},   {128, 73, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Meter_BarHeight(c.code, c.height, c.step), c.lit) << c.code << "/" << c.height;
}

TEST(MeterScale, GainReductionDisplay) {
  EXPECT_EQ(Meter_GrDisplayScale(0, 67), 0);
  EXPECT_NEAR(Meter_GrDisplayScale(255, 67), 250.47, 0.01);
  EXPECT_EQ(Meter_GrDisplayCode(0), 0) << "no reduction shows nothing";
  EXPECT_EQ(Meter_GrDisplayCode(255), 255) << "full reduction, clamped";
  const int mid = Meter_GrDisplayCode(128);
  // The middle of the curve is held only to a range, while both ends are exact.
  EXPECT_GT(mid, 20);
  EXPECT_LT(mid, 255);
}

// ---- Ballistics and peak hold ----

TEST_F(MetersTest, LinkInputsJumpUpAndFallWithTheElapsedTime) {
  // The factor k is the elapsed time in seconds, 0.1 for this pass. The output moves a tenth of
  // the way, 255 x 0.1 = 25.5, and then falls to 25.5 x 0.9 = 22.95. The input jumps to 255 and
  // only its fall is smoothed, to 229.5.
  fake::link[0] = 255;
  fake::link[64] = 255;
  Pass(100);
  EXPECT_FLOAT_EQ(M(0).level, 255) << "a rising input jumps";
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).level, 25.5f) << "an output rises with k";
  fake::link[0] = 0;
  fake::link[64] = 0;
  Pass(100);
  EXPECT_FLOAT_EQ(M(0).level, 229.5f) << "a 100 ms pass keeps 90 %";
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).level, 22.95f);
  // The link table holds the converted reading itself, without ballistics, so it is at 0 while the
  // meter is still falling.
  EXPECT_EQ(Meter_Tables().link_inputs[0], 0);
  // The fixture's own acquisition counts as the first of the three.
  EXPECT_EQ(fake::link_reads, 96 * 3);
}

TEST_F(MetersTest, ALongPassSettlesTheMeterWithoutOvershoot) {
  fake::link[64] = 255;
  // With k left at 1.5 the output would overshoot to 382.5 here, and drop below zero on the next
  // pass.
  Pass(1500);
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).level, 255);
  fake::link[64] = 0;
  fake::link[1] = 200;
  Pass(1500);
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).level, 0) << "k is at most 1";
  fake::link[1] = 0;
  Pass(1500);
  EXPECT_FLOAT_EQ(M(1).level, 0);
  // The records before the first strip are the link inputs and outputs, the ones that use the
  // elapsed time.
  for (int i = 0; i < kMeterFirstStrip; ++i) {
    EXPECT_GE(M(i).level, 0) << i;
    EXPECT_LE(M(i).level, 255) << i;
  }
}

TEST(MeterPeakHold, APeakIsHeldForTwentyTwoPasses) {
  MeterRecord r;
  r.level = 200;
  Meter_PeakHold(r);
  EXPECT_EQ(r.peak, 200);
  r.level = 10;
  // The call that took the peak is not counted. Twenty-one lower passes leave it standing, and on
  // the next one the peak drops straight to the present level and the counter returns to 0.
  for (int pass = 1; pass <= 21; ++pass) {
    Meter_PeakHold(r);
    ASSERT_EQ(r.peak, 200) << pass;
  }
  Meter_PeakHold(r);
  EXPECT_EQ(r.peak, 10) << "the 22nd pass lets go";
  EXPECT_EQ(r.hold, 0);
  r.level = 50;
  Meter_PeakHold(r);
  EXPECT_EQ(r.peak, 50) << "a higher level takes the peak at once";
}

// ---- Requests ----

TEST_F(MetersTest, WithoutHardwareEveryMeterStandsEmpty) {
  // Each meter with a level and a peak held from the last reading: with no link, or no DSP
  // board, nothing is read and every meter reads empty at once, with no peak left standing.
  const auto loud = [] {
    // Every field starts nonzero, so a pass that merely skipped the meters would fail the checks
    // below.
    for (MeterRecord& r : Meter_TablesForTest().meters) r = MeterRecord{230, 250, 40, 3};
  };
  for (const int status : {kKaviInit, kKaviOffLine, kKaviNoSystem}) {
    recording_kavi::status = status;
    loud();
    fake::requests.clear();
    Pass(100);
    for (int i = 0; i < kMeterRecords; ++i) {
      ASSERT_EQ(M(i).level, 0) << status << " meter " << i;
      ASSERT_EQ(M(i).peak, 0) << status << " meter " << i;
      ASSERT_EQ(M(i).reduction, 0) << status << " meter " << i;
    }
    EXPECT_TRUE(fake::requests.empty()) << status;
  }
  // The link is back but the DSP slot is empty, which alone is enough to stop all reading, the
  // link meters included.
  recording_kavi::status = kKaviLocal;
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = 0;
  Meter_ResetForTest();
  loud();
  Pass(100);
  EXPECT_EQ(Strip(0).level, 0) << "no DSP board";
  EXPECT_EQ(Strip(0).peak, 0) << "no DSP board";
  EXPECT_EQ(fake::link_reads, 96) << "only the first acquisition of the fixture read the link";
}

TEST_F(MetersTest, RequestsInOrderAndOnlyTheKeptEntries) {
  Pass(10);
  using R = std::vector<std::array<int, 3>>;
  // Each entry is kind, start and count. Counts are multiples of eight and at most 56, so the 104
  // objects take two requests of 56 and the 50 mixes take one.
  EXPECT_EQ(fake::requests, (R{{6, 0, 24}, {0, 0, 56}, {0, 56, 56}, {3, 120, 24}, {4, 0, 56}}));

  // The last shown object: its block of eight, only its own entry kept.
  Meter_TablesForTest().last_shown_object = 13;
  // Object 13 lies in the block 8 to 15. Its neighbours get a different, nonzero reduction, so the
  // zero expected for object 12 shows that the rest of the answer is discarded.
  for (int i = 0; i < 256; ++i) fake::tables[3][static_cast<std::size_t>(i)] = 120;
  fake::tables[3][13] = 100;
  fake::requests.clear();
  Pass(10);
  EXPECT_EQ(fake::requests, (R{{6, 0, 24}, {0, 0, 56}, {0, 56, 56}, {3, 8, 8}, {3, 120, 24}, {4, 0, 56}}));
  EXPECT_EQ(Meter_Tables().object_reduction[13], Meter_DspReductionToCode(100));
  EXPECT_EQ(Meter_Tables().object_reduction[12], 0);
  // Lines 0..7 at positions 8..15; nothing else of that block.
  EXPECT_EQ(Meter_Tables().line_reduction[8], Meter_DspReductionToCode(120));
  EXPECT_EQ(Meter_Tables().line_reduction[15], Meter_DspReductionToCode(120));
  // The request starts at entry 120, so positions 7 and 16 are entries 127 and 136. Both were
  // answered with 120 and must still not be stored.
  EXPECT_EQ(Meter_Tables().line_reduction[7], 0);
  EXPECT_EQ(Meter_Tables().line_reduction[16], 0);

  // The strip meter mode: all 104 objects.
  Strip_ToggleMeterMode();
  fake::requests.clear();
  Pass(10);
  EXPECT_EQ(fake::requests, (R{{6, 0, 24}, {0, 0, 56}, {0, 56, 56}, {3, 0, 56}, {3, 56, 56}, {3, 120, 24}, {4, 0, 56}}));
  EXPECT_EQ(Meter_Tables().object_reduction[103], Meter_DspReductionToCode(120));
}

TEST_F(MetersTest, AnswersBeyondATableAreDroppedAndAFailedRequestKeepsItsTable) {
  // The tables are filled to the end so that the surplus of each request carries data: 112 entries
  // arrive for 104 objects and 56 for 50 mixes. The surplus must not be written past the engine's
  // arrays.
  for (int i = 0; i < 256; ++i) {
    fake::tables[0][static_cast<std::size_t>(i)] = 150;
    fake::tables[4][static_cast<std::size_t>(i)] = 170;
    fake::tables[6][static_cast<std::size_t>(i)] = 180;
  }
  Pass(10);
  const MeterTables& t = Meter_Tables();
  EXPECT_EQ(t.object_levels[103], Meter_DspLevelToCode(150));
  EXPECT_EQ(t.mix_levels[49], Meter_DspLevelToCode(170));
  EXPECT_EQ(t.selector[23], 255);

  fake::failing = {1, 1, 1, 1, 1, 1, 1, 1};
  // The new content converts to code 0, so a table that was taken despite the failure could not be
  // mistaken for a kept one.
  for (auto& table : fake::tables) table.fill(88);
  Pass(10);
  EXPECT_EQ(t.object_levels[0], Meter_DspLevelToCode(150)) << "kept";
  EXPECT_EQ(t.mix_levels[0], Meter_DspLevelToCode(170)) << "kept";
  EXPECT_EQ(t.selector[0], 255) << "kept";
  fake::failing = {};
  Pass(10);
  EXPECT_EQ(t.object_levels[0], 0) << "taken again once the requests answer";
}

// ---- Strip meters ----

TEST_F(MetersTest, ABusStripTakesTheHighestOfItsBuses) {
  OwnBus(3, 5);
  // Bus 9 gets an owner but no back link, so it counts for the level and not for the reduction.
  Page_Set(0, PageSection::Buses, 9, PageField::Owner, 0, 0, 3);
  fake::tables[0][5] = 120;
  fake::tables[0][9] = 150;
  fake::tables[0][20] = 170;  // another strip's bus
  // The meter mode makes the pass read the reductions of all objects; otherwise only the block of
  // the last shown object would be requested.
  Strip_ToggleMeterMode();
  fake::tables[3][5] = 150;
  Pass(10);
  // Strip levels follow the DSP value directly: after only 10 ms the full code stands, where a
  // smoothed meter would have moved one hundredth of the way.
  EXPECT_EQ(Strip(3).level, Lv(150));
  EXPECT_EQ(Strip(3).reduction, Meter_DspReductionToCode(150));
  EXPECT_EQ(Strip(3).peak, Lv(150)) << "the strip's peak hold ran";
  EXPECT_EQ(Strip(4).level, 0) << "a strip without an object";
}

TEST_F(MetersTest, MixStripsMonitorGainAndTheStereoPanels) {
  // Strip 2: a master owning mixes 0 and 1; strip 30: a monitor owning mix 3; strip 20: the
  // master follower showing mix 4 (owned by master strip 10 on its side 20).
  OwnMix(2, 0, stripkind::kMaster);
  Page_Set(0, PageSection::Mixes, 1, PageField::Owner, 0, 0, 2);
  OwnMix(30, 3, stripkind::kMonitor);
  SetKind(10, stripkind::kMaster);
  Page_Set(0, PageSection::Mixes, 4, PageField::Owner, 0, 0, 10);
  // The owner is strip 10 while the sub index names strip 20. Together with the last master strip
  // set to 10, this is what makes the follower show mix 4.
  Page_Set(0, PageSection::Mixes, 4, PageField::SubIndex, 0, 0, 20);
  SetKind(20, stripkind::kMasterFollower);
  State_Set(StateKey::LastMasterStrip, 10);
  HwSync_Pass();  // the mix positions
  ASSERT_EQ(Topology_StripObject(0, 20), 4);
  // Table 4 is ordered by mix position, not by mix number, so the positions must have been worked
  // out by HwSync_Pass before any value is placed.
  auto at = [](int mix, int v) { fake::tables[4][static_cast<std::size_t>(HwSync_GetMixPosition(mix))] = v; };
  at(0, 110);
  at(1, 140);
  at(3, 160);
  at(4, 130);

  // The two monitor levels differ, so the result shows which of them was applied.
  State_Set(StateKey::MonitorLevel, 100);
  State_Set(StateKey::MonitorLevelNone, 60);
  // The member value picks the panel that shows this strip: 0 puts it on LEFT, 1 on RIGHT, and the
  // panel not picked reads 0.
  SetMember(20, 0);
  Pass(10);
  EXPECT_EQ(Strip(2).level, Lv(140)) << "the highest of its mixes";
  // The gain is added in decibels, between a conversion from code and one back to code.
  // Gain_StepToDb answers in tenths of a decibel, hence the division.
  const double g7 = Gain_StepToDb(100) / 10.0;
  EXPECT_EQ(Strip(30).level, Meter_DbToCode(Meter_CodeToDb(Lv(160)) + g7));
  EXPECT_EQ(Strip(20).level, Lv(130));
  EXPECT_EQ(Panel(kPanelLeft).level, Lv(130));
  EXPECT_EQ(Panel(kPanelLeft).peak, Lv(130)) << "LEFT's peak hold ran";
  EXPECT_EQ(Panel(kPanelRight).level, 0);

  State_Set(StateKey::MonitorSelection, 3);
  SetMember(20, 1);
  Pass(10);
  EXPECT_EQ(Strip(30).level, Meter_DbToCode(Meter_CodeToDb(Lv(160)) + Gain_StepToDb(60) / 10.0)) << "key 10 when key 0 is 3";
  EXPECT_EQ(Panel(kPanelRight).level, Lv(130));
  EXPECT_EQ(Panel(kPanelLeft).level, 0);
}

// ---- Meter sources ----

TEST_F(MetersTest, GetLevelMeasuresThroughSelectorZero) {
  ShowCfg_Set(ShowCfgKey::Capacity, 5, 0, 0, 0, 16);
  ShowCfg_Set(ShowCfgKey::Capacity, 21, 0, 0, 0, 50);
  // Whatever is measured arrives in the first selector entry, so both cases read the same level
  // and differ only in the source chosen.
  fake::tables[6][0] = 115;
  Pass(10);
  const struct {
    int type, index, source;
  } cases[] = {{5, 2, 134}, {21, 7, HwSync_GetMixPosition(7) + 394}};
  for (const auto& c : cases) {
    // Clearing the source before each call shows that Meter_GetLevel itself selects it.
    Meter_SetSource(0, -1);
    EXPECT_EQ(Meter_GetLevel(c.type, c.index), Lv(115)) << c.type;
    EXPECT_EQ(HwSync_MeterSource(0), c.source) << c.type;
  }
  Meter_SetSource(0, -1);
  // Capacity 16 allows indexes 0 to 15. A refused index returns 0 without touching the selector,
  // which therefore still holds -1.
  EXPECT_EQ(Meter_GetLevel(5, 16), 0) << "past the capacity";
  EXPECT_EQ(Meter_GetLevel(5, -1), 0);
  EXPECT_EQ(HwSync_MeterSource(0), -1) << "no source chosen";
}

TEST_F(MetersTest, ResetClearsOnlyTheSevenPanelMeters) {
  for (int n = 0; n < kMeterPanels; ++n) PanelW(n) = {100, 120, 30, 4};
  // The record just before the panels is the one an unchecked index of -1 would clear, so it is
  // made nonzero as well.
  Meter_TablesForTest().meters[kMeterFirstPanel - 1] = {90, 90, 9, 1};
  for (int n : {-1, 7, 8, 255}) Meter_Reset(n);
  EXPECT_EQ(M(kMeterFirstPanel - 1).level, 90) << "index 7 is past the table";
  EXPECT_EQ(Panel(6).level, 100);
  Meter_Reset(6);
  EXPECT_EQ(Panel(6).level, 0);
  EXPECT_EQ(Panel(6).peak, 0);
  EXPECT_EQ(Panel(6).reduction, 0);
  EXPECT_EQ(Panel(5).level, 100);
}

TEST_F(MetersTest, SelectedDynamicsFollowTheCompressor) {
  const int ch = 5;
  State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_KX8D);  // processing on outputs 0..7
  auto comp = [&](int code, int v) { Pc(ch, PageField::Compressor, 0, code, v); };
  // The third selected panel is the input of the calculation: Meter_SelectedDynamics reads its
  // level and writes the two dynamics panels.
  PanelW(kPanelSelected3).level = static_cast<float>(Meter_DbToCode(-10));
  // The level went through a whole-number code, so the expectation starts from the value read back
  // and not from -10 itself.
  const double l = Meter_CodeToDb(Meter_DbToCode(-10));
  // Threshold index 18 (-30 dB), ratio step 7 / 3 + 3 = 10 (2.0:1).
  comp(9, 1);
  // Three part steps make one threshold index, 54 / 3 = 18.
  comp(4, 54);
  comp(7, 21);
  Meter_SelectedDynamics(ch);
  // At 2.0:1 half of what exceeds the -30 dB threshold is taken away, so 20 dB above it would give
  // a reduction of 10 dB.
  const double a = (l + 30) * 0.5;
  EXPECT_EQ(Panel(kPanelDynamicsB).level, Meter_DbToCode(l - a));
  // The expression comes down to 2a x 2.78, two half-dB steps per decibel: a reduction of 10 dB
  // gives 180 - 160 = 20 steps, or 55.6. The field is a float and is not cut to a whole code.
  EXPECT_FLOAT_EQ(Panel(kPanelDynamicsA).reduction, static_cast<float>((180 - ((-a + 89.5) * 2 + 1)) * 2.78));

  comp(9, 0);
  Meter_SelectedDynamics(ch);
  EXPECT_EQ(Panel(kPanelDynamicsB).level, Meter_DbToCode(l)) << "off: threshold 10 dB, no reduction";
  EXPECT_NEAR(Panel(kPanelDynamicsA).reduction, 0, 1e-3);

  // Step 95 / 3 + 3 = 34 is past the table: no reduction whatever the threshold.
  comp(9, 1);
  comp(4, 0);
  comp(7, 95);
  Meter_SelectedDynamics(ch);
  EXPECT_EQ(Panel(kPanelDynamicsB).level, Meter_DbToCode(l));
  // oo:1 at step 31 (part 7 = 84): reduction clamped to 48 dB.
  PanelW(kPanelSelected3).level = 255;
  comp(7, 84);
  Meter_SelectedDynamics(ch);
  // The output is about 0.36 - 48 = -47.64 dB, below the bottom of the scale. The reduction is 96
  // x 2.78 = 266.88, so this field can exceed 255 and whoever draws it must allow for that.
  EXPECT_EQ(Panel(kPanelDynamicsB).level, 0);
  EXPECT_FLOAT_EQ(Panel(kPanelDynamicsA).reduction, static_cast<float>((180 - ((-48 + 89.5) * 2 + 1)) * 2.78));
}

TEST_F(MetersTest, KaviScreenSourcesFromTheSelectedChannel) {
  Screen_SetStateForTests({kScreenKavi, 1, kScreenKavi});
  const int ch = Sel_GetProcChannel();
  // Kind 4 is an input patch, for which the patch number itself becomes the source of selector 0.
  PageObj_Set(-2, 0, ch, objfield::kPatchKind, 4);
  PageObj_Set(-2, 0, ch, objfield::kPatch, 9);
  // Steps of three give each entry its own code, so a panel fed from the wrong selector entry is
  // noticed. Panels take entries 0, 16 and 1 here.
  for (int i = 0; i < 24; ++i) fake::tables[6][static_cast<std::size_t>(i)] = 88 + 3 * i;
  // A reduction left over from another screen must be cleared, as this screen supplies none.
  PanelW(kPanelDynamicsA).reduction = 50;
  Pass(10);
  EXPECT_EQ(HwSync_MeterSource(0), PageObj_Get(-2, 0, ch, objfield::kPatch));
  EXPECT_EQ(Panel(kPanelSelected).level, Lv(88));
  EXPECT_EQ(Panel(kPanelSelected2).level, Lv(88 + 48));
  EXPECT_EQ(Panel(kPanelSelected3).level, Lv(91));
  EXPECT_EQ(Panel(kPanelDynamicsA).reduction, 0);
  PageObj_Set(-2, 0, ch, objfield::kPatchKind, 7);
  Pass(10);
  EXPECT_EQ(HwSync_MeterSource(0), 255) << "neither an input nor a mix";
}

TEST_F(MetersTest, MixScreenSourcesOfABusStrip) {
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  const int s = Sel_GetStrip();
  OwnBus(s, 21);
  for (int i = 0; i < 24; ++i) fake::tables[6][static_cast<std::size_t>(i)] = 88 + 3 * i;
  Strip_ToggleMeterMode();
  fake::tables[3][21] = 130;
  // Patch numbers do not map to sources by one fixed offset: 5 stays 5, 70 becomes 138 and 90
  // becomes 78. Patch 255 gives 148, and a test signal gives 149 whatever the patch is.
  const struct {
    int patch, option17, source;
  } cases[] = {{5, 0, 5}, {70, 0, 138}, {90, 0, 78}, {255, 0, 148}, {5, 1, 149}};
  for (const auto& c : cases) {
    Page_Set(0, PageSection::ProcObjects, 21, PageField::Patch, 0, 0, c.patch);
    Page_Set(0, PageSection::ProcObjects, 21, PageField::TestSignal, 0, 0, c.option17);
    Pass(10);
    EXPECT_EQ(HwSync_MeterSource(0), c.source) << c.patch << " " << c.option17;
  }
  // The third selector measures the bus itself, at 240 plus its number, independent of the patch
  // cases above.
  EXPECT_EQ(HwSync_MeterSource(2), 21 + 240);
  EXPECT_EQ(Panel(kPanelSelected).level, Lv(88));
  // On this screen the peaks are measured too, from entries eight above the levels: 0 and 8 for
  // the first panel, 1 and 9 for the third.
  EXPECT_EQ(Panel(kPanelSelected).peak, Lv(88 + 24));
  EXPECT_EQ(Panel(kPanelSelected2).level, Lv(88 + 48));
  EXPECT_EQ(Panel(kPanelSelected3).level, Lv(91));
  EXPECT_EQ(Panel(kPanelSelected3).peak, Lv(88 + 27));
  EXPECT_EQ(Panel(kPanelDynamicsB).level, Lv(94));
  EXPECT_EQ(Panel(kPanelDynamicsA).reduction, Meter_DspReductionToCode(130));
  EXPECT_EQ(Meter_Tables().last_shown_object, 21);
}

TEST_F(MetersTest, MixScreenSourcesOfAMixStripBySide) {
  const int s = Sel_GetStrip();
  OwnMix(s, 6, stripkind::kAux);
  HwSync_Pass();
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  const int position = HwSync_GetMixPosition(6);
  // The position must lie within the 50 mixes, as the sources expected below are offsets from it.
  ASSERT_LT(position, 50);
  ASSERT_EQ(Topology_StripObject(0, s), 6) << s;
  ASSERT_EQ(Topology_Query(0, s, stripq::kActsOnMix), 1);
  // Side 1's insert on processing line 2, whose reduction lies at 8 + 2.
  PageObj_Set(-2, objgroup::kMixProcA, 6, objfield::kInternalProcess, 2);
  PageObj_Set(-2, objgroup::kMixProcA, 6, objfield::kInsertOn, 1);
  // Entry 130 is position 10 in the line reductions, because their request starts at entry 120.
  fake::tables[3][128 + 2] = 110;
  MixScreen_SetPanelMode(1);
  Pass(10);
  EXPECT_EQ(HwSync_MeterSource(0), position + 394);
  EXPECT_EQ(HwSync_MeterSource(1), position + 344);
  EXPECT_EQ(HwSync_MeterSource(2), 202);
  EXPECT_EQ(Panel(kPanelDynamicsA).reduction, Meter_DspReductionToCode(110));

  MixScreen_SetPanelMode(2);
  // This replaces the 202 left by side 1, so the zero checked below is not confused with the
  // earlier source.
  Meter_SetSource(2, 0);
  Pass(10);
  EXPECT_EQ(HwSync_MeterSource(1), position + 394);
  EXPECT_EQ(HwSync_MeterSource(2), 0) << "side 2 has no line";
  EXPECT_EQ(Panel(kPanelDynamicsA).reduction, 0);
}

// ---- What is read: the tables the current screen shows ----

TEST_F(MetersTest, EachScreenReadsOnlyTheTablesItShows) {
  // The fixture reads every table; from here on the screen decides, which is the behaviour under
  // test.
  Meter_ReadAllTablesForTest(false);
  const int s = Sel_GetStrip();
  OwnMix(s, 6, stripkind::kAux);
  HwSync_Pass();
  using R = std::vector<std::array<int, 3>>;
  const struct {
    int screen;
    bool line;  // the selected mix strip's side has a processing line
    R requests;
    // The link is read only on the Kavi screen, whose 96 reads are one for each link meter.
    int link_reads;
  } cases[] = {
      {kScreenHelp, true, R{{6, 0, 24}}, 0},
      {kScreenKavi, true, R{{6, 0, 24}, {4, 0, 56}}, 96},
      // No strips laid out: no object levels.
      {kScreenMix, false, R{{6, 0, 24}, {4, 0, 56}}, 0},
      {kScreenMix, true, R{{6, 0, 24}, {3, 120, 24}, {4, 0, 56}}, 0},
  };
  MixScreen_SetPanelMode(1);
  for (const auto& c : cases) {
    Screen_SetStateForTests({c.screen, 0, c.screen});
    PageObj_Set(-2, objgroup::kMixProcA, 6, objfield::kInternalProcess, 2);
    // The line number stays assigned in every case. Switching the insert off is enough to drop the
    // request for the line reductions.
    PageObj_Set(-2, objgroup::kMixProcA, 6, objfield::kInsertOn, c.line ? 1 : 0);
    fake::requests.clear();
    fake::link_reads = 0;
    Pass(10);
    EXPECT_EQ(fake::requests, c.requests) << c.screen << " " << c.line;
    EXPECT_EQ(fake::link_reads, c.link_reads) << c.screen;
  }
}

TEST_F(MetersTest, TheMixScreenReadsOnlyTheObjectsOfItsStripBars) {
  Meter_ReadAllTablesForTest(false);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  // Strip 3 on buses 5 and 9, strip 70 on bus 100, strip 83 (past the 82 laid out) on bus 60.
  OwnBus(3, 5);
  Page_Set(0, PageSection::Buses, 9, PageField::Owner, 0, 0, 3);
  OwnBus(70, 100);
  OwnBus(83, 60);
  fake::tables[0][9] = 150;
  fake::tables[0][100] = 140;
  fake::tables[3][100] = 130;
  // The selected strip must be a third one, or its bus would replace one of those above and the
  // expected blocks would change.
  const int selected = Sel_GetStrip();
  ASSERT_NE(selected, 3);
  ASSERT_NE(selected, 70);
  OwnBus(selected, 33);
  using R = std::vector<std::array<int, 3>>;
  // Keeps the requests of one kind in their original order, so levels and reductions can be
  // compared apart from the selector and mix requests.
  const auto kind_requests = [](int kind) {
    R r;
    for (const auto& q : fake::requests)
      if (q[0] == kind) r.push_back(q);
    return r;
  };
  // The cases build on each other: the layout set by one stays for the next, so the case without a
  // layout has to come first. Buses 5 and 9 need blocks 0 to 7 and 8 to 15, which join into one
  // request of 16, while bus 60 of the strip not laid out is never requested.
  const struct {
    int view;  // -1: no layout
    bool meter_mode;
    R levels, reductions;
  } cases[] = {
      // The selected strip's own block of eight, as without the meter mode.
      {-1, false, R{}, R{{3, 32, 8}}},
      // Blocks 0 and 1 in one request; the selected strip's bus 33; bus 100's block.
      {1, false, R{{0, 0, 16}, {0, 32, 8}, {0, 96, 8}}, R{{3, 32, 8}}},
      // The reductions of the strips' own objects and of the selected strip's: not bus 9.
      {1, true, R{{0, 0, 16}, {0, 32, 8}, {0, 96, 8}}, R{{3, 0, 8}, {3, 32, 8}, {3, 96, 8}}},
      // The compact view draws no bars: only the selected strip's reduction, for the panel.
      {0, true, R{}, R{{3, 32, 8}}},
  };
  Pass(10);  // the selected strip becomes the last shown object
  for (const auto& c : cases) {
    if (c.view == 1) MixScreen_SetStripLayout();
    if (c.view == 0) Strip_SetLayout(1, 494, 0, 80, 800);
    // The mode can only be toggled, so it is touched just when it differs from the one wanted.
    if (c.meter_mode != (Strip_GetMeterModeFlag() != 0)) Strip_ToggleMeterMode();
    fake::requests.clear();
    Pass(10);
    EXPECT_EQ(kind_requests(0), c.levels) << c.view << " " << c.meter_mode;
    EXPECT_EQ(kind_requests(3), c.reductions) << c.view << " " << c.meter_mode;
  }
  // The last case requested no levels, so these stand from the tables kept since the case before
  // it.
  EXPECT_EQ(Strip(3).level, Lv(150));
  EXPECT_EQ(Strip(70).level, Lv(140));
  EXPECT_EQ(Strip(70).reduction, Meter_DspReductionToCode(130));
}

TEST_F(MetersTest, LinkMetersShownAgainStandAtTheirFirstReading) {
  Meter_ReadAllTablesForTest(false);
  Screen_SetStateForTests({kScreenKavi, 0, kScreenKavi});
  fake::link[0] = 255;
  fake::link[64] = 255;
  Pass(10);
  Pass(10);
  ASSERT_FLOAT_EQ(M(0).peak, 255);
  // Away from the Kavi screen the levels fall unseen; back on it they stand where they are
  // read, with no stale level decaying nor a stale peak held.
  Screen_SetStateForTests({kScreenHelp, 0, kScreenHelp});
  Pass(10);
  fake::link[0] = 100;
  fake::link[64] = 100;
  Screen_SetStateForTests({kScreenKavi, 0, kScreenKavi});
  // With ordinary ballistics a 10 ms pass would move the output by one hundredth and let the input
  // decay slowly from its old level. The first pass back on the screen takes the reading as it is,
  // for level and peak.
  Pass(10);
  EXPECT_FLOAT_EQ(M(0).level, Meter_LinkToCode(100));
  EXPECT_FLOAT_EQ(M(0).peak, Meter_LinkToCode(100));
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).level, Meter_LinkToCode(100));
  EXPECT_FLOAT_EQ(M(kMeterFirstOutput).peak, Meter_LinkToCode(100));
}

// ---- Automatic gain reduction ----

TEST_F(MetersTest, AutomaticGainReductionLowersEachChannelOncePerRound) {
  State_Set(StateKey::SignalThreshold, -20);  // 140 half-dB steps
  // The threshold is kept in the DSP's own scale, where 0 dB is 180: 180 - 2 x 20 = 140.
  ASSERT_EQ(Meter_Tables().signal_threshold, 140);
  auto patch = [](int j, int c) { Page_Set(0, PageSection::ProcObjects, j, PageField::Patch, 0, 0, c); };
  auto gain = [](int c) { return Page_Get(0, PageSection::IoChannels, c, PageField::Gain); };
  // Input boards for inputs 0..7, on the local rack and on the first core.
  State_SetAt(StateKey::BoardTable, 0, 0, 0, BOARD_PW8D);
  State_SetAt(StateKey::BoardTable, 0, 2, 0, BOARD_PW8D);
  for (int c : {3, 4, 5, 147}) Page_Set(0, PageSection::IoChannels, c, PageField::Gain, 0, 0, 40);
  patch(0, 3);
  patch(1, 3);   // the same channel: lowered once
  patch(2, 4);   // under the threshold
  patch(60, 5);  // option 17 set
  Page_Set(0, PageSection::ProcObjects, 60, PageField::TestSignal, 0, 0, 1);
  // A DIO input that a core input takes: that core input's I/O channel.
  patch(70, 80 + 6);
  PageObj_Set(-2, 56, 3, objfield::kPatchKind, 6);  // core input 3 patched from DIO input 6
  PageObj_Set(-2, 56, 3, objfield::kPatch, 6);
  // The patches were written directly, so the reverse maps must be rebuilt before DIO input 6 can
  // be traced to the core input that takes it.
  Topology_RebuildPatchMaps();
  ASSERT_EQ(PageObj_Get(-2, 6, 6, objfield::kPatchKind), 56);
  ASSERT_EQ(Topology_ProcChannel(56, 3).channel, 147);
  // One step above the threshold is enough to lower a gain, while object 2 sits exactly on 140 and
  // is left alone.
  for (int j : {0, 1, 60, 70}) fake::tables[1][static_cast<std::size_t>(j)] = 141;
  fake::tables[1][2] = 140;

  // The hold is already over, so nothing but the switched-off state keeps the gains at 40.
  Timer_Set(kTimerMeterHold, 0);
  Pass(10);
  EXPECT_TRUE(fake::requests.empty() || fake::requests[1] != (std::array<int, 3>{1, 0, 56})) << "off";
  EXPECT_EQ(gain(3), 40);

  // Auto adjust switched on without a question: post metering off, the hold already short.
  SysCfg_Set(5, 0);
  ASSERT_LE(State_GetAt(StateKey::MeterTimes, 0, 0, 0), 6);
  MixScreen_TogglePreMeter();
  ASSERT_EQ(MixScreen_GetPreMeterState(), 1);
  fake::requests.clear();
  Pass(10);
  using R = std::vector<std::array<int, 3>>;
  // The requests for table 1 appear only while auto adjust is on, right after the selectors and
  // ahead of the levels.
  EXPECT_EQ(fake::requests, (R{{6, 0, 24}, {1, 0, 56}, {1, 56, 56}, {0, 0, 56}, {0, 56, 56}, {3, 120, 24}, {4, 0, 56}}));
  // One round takes two steps off a gain, 40 to 38; lowering the channel once for each of its two
  // objects would have given 36.
  EXPECT_EQ(gain(3), 38);
  EXPECT_EQ(gain(4), 40);
  EXPECT_EQ(gain(5), 40);
  EXPECT_EQ(gain(147), 38);
  EXPECT_GT(Timer_Get(kTimerMeterHold), 0) << "re-armed";

  Pass(10);
  EXPECT_EQ(gain(3), 38) << "waits for timer 10";
  // Ending the hold by hand allows the next round without waiting out the real interval.
  Timer_Set(kTimerMeterHold, 0);
  Pass(10);
  EXPECT_EQ(gain(3), 36) << "a new round";
}

// ---- Stopwatch ----

TEST_F(MetersTest, StopwatchSlotsCountWholeMilliseconds) {
  EXPECT_FALSE(Timing_SlotElapsedMs(7)) << "the first read only starts the slot";
  clock_.Advance(250ms + 900us);
  // The 250.9 ms are cut, not rounded.
  EXPECT_EQ(Timing_SlotElapsedMs(7), 250);
  clock_.Advance(3ms);
  EXPECT_EQ(Timing_SlotElapsedMs(7), 3) << "reading restarts the slot";
  // The clock has already moved by more than 250 ms, yet a slot read for the first time reports
  // nothing.
  EXPECT_FALSE(Timing_SlotElapsedMs(63)) << "not the time since the counter's origin";
  // Slots run from 0 to 63, and an index outside them is refused like an unstarted slot.
  for (int slot : {-1, 64, 1000}) EXPECT_FALSE(Timing_SlotElapsedMs(slot)) << slot;
}

}  // namespace
