#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "console_fixture.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/monitor.h"
#include "deskora/model/system_config.h"
#include "platform/sys/clock.h"

namespace {

TEST(GainCodes, Conversions) {
  struct Case {
    double gain;
    int code;
  };
  const Case cases[] = {
      {0.0, 0},
      {1.0, 180},
      {Gain_StepToLinear(127), 199},
      {Gain_StepToLinear(102), 180},
      {Gain_DbToLinear(-6), 168},
      {Gain_DbToLinear(-10), 160},
      {Gain_DbToLinear(-3) * Gain_DbToLinear(-3), 168},
      {Gain_TenthDbToLinear(-30) * Gain_TenthDbToLinear(-30), 168},
      {std::pow(10.0, -4.5), 0},
      {std::pow(10.0, -4.6), 0},
      {std::pow(10.0, 1.5), 240},
      // Under truncation 31.6 is just short of +30 dB.
      {31.6, 239},
      {1000.0, 240},
      {-1.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Gain_LinearToDspCode(c.gain), c.code) << c.gain;
  // Every whole and half decibel from -89.5 to +30 lands on its own code.
  for (int half = -179; half <= 60; ++half)
    ASSERT_EQ(Gain_LinearToDspCode(Gain_DbToLinear(half * 0.5)), 180 + half) << half * 0.5 << " dB";
}

TEST(GainCodes, LevelsAndSteps) {
  EXPECT_EQ(Gain_TenthDbToLinear(-960), 0.0);
  EXPECT_GT(Gain_TenthDbToLinear(-959), 0.0);
  EXPECT_DOUBLE_EQ(Gain_TenthDbToLinear(0), 1.0);
  for (int step : {0, 128, 255, -1}) EXPECT_EQ(Gain_StepToLinear(step), 0.0) << step;
  EXPECT_DOUBLE_EQ(Gain_StepToLinear(102), 1.0);
  EXPECT_DOUBLE_EQ(Gain_StepToLinear(1), Gain_DbToLinear(-88.0));
}

using Vca = ConsoleTest;

TEST_F(Vca, AndOrMutedAndUnassigned) {
  // Bus 3 of input strip 2, assigned to VCA strips 10 (-6 dB) and 11 (-10 dB).
  Kind(2, stripkind::kInput);
  OwnBus(3, 2);
  for (int v : {10, 11}) {
    Kind(v, stripkind::kVca);
    Route(PageSection::Buses, 3, v, route::kOn, 1);
    Route(PageSection::Strips, 2, v, route::kOn, 1);
  }
  Level(0, PageSection::Strips, 10, -60);
  Level(0, PageSection::Strips, 11, -100);

  struct Case {
    bool muted;
    int combination;
    double gain_db;  // NaN: silence
    int flag;
  };
  const double silence = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{false, 0, -16, 1}, {false, 1, -6, 1}, {true, 0, silence, 0}, {true, 1, -10, 1}};
  for (const Case& c : cases) {
    Put(0, PageSection::Strips, 10, PageField::Mute, 0, 0, c.muted ? 1 : 0);
    State_Set(StateKey::VcaCombination, c.combination);
    const double g = Gain_VcaFactor(0, 3, 1, 2, 0);
    if (std::isnan(c.gain_db)) { EXPECT_EQ(g, 0.0); }
    else EXPECT_NEAR(g, Gain_DbToLinear(c.gain_db), 1e-12) << c.muted << c.combination;
    EXPECT_EQ(Gain_VcaFactor(0, 3, 1, 2, 1), c.flag) << c.muted << c.combination;
  }
  // The owner strip's own cell counts too; a bus on no VCA gets 1.0 in both modes.
  Route(PageSection::Strips, 2, 10, route::kOn, 0);
  Route(PageSection::Strips, 2, 11, route::kOn, 0);
  for (int mode : {0, 1}) EXPECT_EQ(Gain_VcaFactor(0, 3, 1, 2, mode), 1.0);
}

// One page laid out for the senders:
//   input strip 0 (-6 dB) owns bus 0 (no side strip), pan 60 toward the masters;
//   AUX strip 40 (-10 dB) owns mix 0, MATRIX strip 41 mix 1, MASTER strip 42 mixes 2 (left,
//   side strip 43) and 3 (right, side strip 44), MONITOR strip 45 mixes 48 and 49 (side
//   strips 80 and 81).
class Senders : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SysCfg_Set(27, 0);
    Kind(0, stripkind::kInput);
    Kind(40, stripkind::kAux);
    Kind(41, stripkind::kMatrix);
    Kind(42, stripkind::kMaster);
    Kind(43, stripkind::kMasterFollower, 0);
    Kind(44, stripkind::kMasterFollower, 1);
    Kind(45, stripkind::kMonitor);
    Kind(80, stripkind::kMonitorFollower, 0);
    Kind(81, stripkind::kMonitorFollower, 1);
    OwnBus(0, 0);
    OwnMix(0, 40);
    OwnMix(1, 41);
    OwnMix(2, 42, 43);
    OwnMix(3, 42, 44);
    OwnMix(48, 45, 80);
    OwnMix(49, 45, 81);
    Level(0, PageSection::Strips, 0, -60);
    Level(0, PageSection::Strips, 40, -100);
    Level(0, PageSection::Strips, 42, 0);
    Level(0, PageSection::Mixes, 2, 0);
    Level(0, PageSection::Mixes, 3, 0);

    // Bus 0: pre-fader to the AUX at step 90 (-4.7 dB), to the MATRIX at 0 dB, to the
    // masters with pan 60 (row 20: left -6.9 dB, right -1.3 dB).
    for (int to : {40, 41, 42}) Route(PageSection::Strips, 0, to, route::kOn, 1);
    Route(PageSection::Strips, 0, 40, route::kSend, 90);
    Route(PageSection::Strips, 0, 41, route::kSend, 102);
    Route(PageSection::Buses, 0, 40, route::kPreFader, 1);
    for (int to : {40, 41, 83}) Route(PageSection::Buses, 0, to, route::kPan, to == 83 ? 60 : 47);

    // Mix 0 (the AUX) into the MATRIX at 0 dB and into the masters at the centre.
    for (int to : {41, 42}) Route(PageSection::Strips, 40, to, route::kOn, 1);
    Route(PageSection::Strips, 40, 41, route::kSend, 102);
    Route(PageSection::Mixes, 0, 42, route::kPan, 47);

    // Monitoring: AFL, the bus's strip and the AUX cued, cue levels at step 90 and 0 dB,
    // the pan panel showing strip 0 toward the master.
    State_Set(StateKey::PflAfl, 1);
    State_Set(StateKey::CueLevelByState, 90);
    State_Set(StateKey::MonitorMode, 0);
    State_Set(StateKey::CueLevelByMode, 102);
    State_Set(StateKey::InputCued, 1);
    State_Set(StateKey::MixCued, 1);
    State_SetAt(StateKey::CueFlags, 0, 0, 0, 1);
    State_SetAt(StateKey::CueFlags, 0, 0, 40, 1);
    State_Set(StateKey::CurrentStrip, 0);
    State_Set(StateKey::PanStripA, 42);

    for (int i = 0; i < 50; ++i) order_[i] = column_[i] = static_cast<uint8_t>(i);
    Dsp();
  }

  static std::vector<int> Row(int command, int address, std::vector<std::pair<int, int>> codes, int width = 50) {
    std::vector<int> row(width + 2, 0);
    row[0] = command;
    row[1] = address;
    for (auto [i, code] : codes) row[2 + i] = code;
    return row;
  }
  static std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  MixColumnOrder order_{};
  MixColumns column_{};
};

TEST_F(Senders, BusRowToEveryKindOfDestination) {
  // AUX pre-fader: step 90 -> 170. MATRIX: "inputs post fader" off -> on-flag, 180; on ->
  // post-fader -6 dB, 168. Masters: -6 dB with the pan law: -12.9 dB -> 154 and -7.3 dB ->
  // 165. Monitors (AFL): cue level -4.7, -6 dB, the pan panel's pan: left -17.6 dB -> 144,
  // right exactly -12 dB -> 156.
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {{0, 170}, {1, 180}, {2, 154}, {3, 165}, {48, 144}, {49, 156}}));
  SysCfg_Set(27, 1);
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {{0, 170}, {1, 168}, {2, 154}, {3, 165}, {48, 144}, {49, 156}}));

  // Post-fader AUX (-10.7 dB); mono monitoring: -3 dB flat in place of the pan law
  // (-13.7 dB); a muted input strip sends nothing.
  Route(PageSection::Buses, 0, 40, route::kPreFader, 0);
  State_Set(StateKey::MonoMonitoring, 1);
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {{0, 158}, {1, 168}, {2, 154}, {3, 165}, {48, 152}, {49, 152}}));
  Put(0, PageSection::Strips, 0, PageField::Mute, 0, 0, 1);
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {}));
}

TEST_F(Senders, SoloInPlaceSilencesAnUncuedBus) {
  Monitor_SetSoloInPlaceForTests(true);
  State_SetAt(StateKey::CueFlags, 0, 0, 0, 0);
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {}));
  State_SetAt(StateKey::SoloInPlace, 0, 0, 0, 1);  // the strip soloed in place
  Gain_SendChannelBlock(0, order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 0, {{0, 170}, {1, 180}, {2, 154}, {3, 165}}));
  Monitor_SetSoloInPlaceForTests(false);
}

TEST_F(Senders, TalkbackRow) {
  // Strip 40 talks back at step 90 (-4.7 dB) after its fader (-10 dB): 150. Strip 41 talks
  // back but is muted: nothing until "PRE MUTE".
  State_Set(StateKey::TalkbackSet, 0);
  State_SetAt(StateKey::TalkbackFlags, 0, 0, 40, 1);
  State_SetAt(StateKey::TalkbackFlags, 0, 0, 41, 1);
  State_Set(StateKey::TalkbackLevel, 90);
  Level(0, PageSection::Strips, 41, 0);
  Put(0, PageSection::Strips, 41, PageField::Mute, 0, 0, 1);
  Gain_SendMixBlock(order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 104, {{0, 150}}));
  State_Set(StateKey::TalkbackPreMute, 1);
  State_Set(StateKey::TalkbackPreFader, 1);
  Gain_SendMixBlock(order_);
  EXPECT_EQ(Dsp(), Row(0xF8, 104, {{0, 170}, {1, 170}}));
}

TEST_F(Senders, MonitorColumnWithSourceChangeAndApl) {
  // The left master (side left) is cued and reaches the left monitor; the right one does
  // not.
  State_SetAt(StateKey::CueFlags, 0, 0, 42, 1);
  State_SetAt(StateKey::CueFlags, 0, 2, 2, 1);
  State_SetAt(StateKey::CueFlags, 0, 2, 3, 1);
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  const auto start = clock.Now();

  const int source = 0x1A5;
  Gain_SendBusBlock(48, column_, order_, source, 0x55);
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(100)) << "the old source is silenced first";
  std::vector<int> expected = {0xFB, 48, 0, 0, 0, 0xFB, 48, 0x25, 3, 180};
  expected = Cat(expected, Row(0xF8, 48 + 128, {{0, 144}}, 105));
  expected = Cat(expected, Row(0xF9, 48 + 128, {{0, 180}, {2, 180}}));
  EXPECT_EQ(Dsp(), expected);
  EXPECT_EQ(Gain_MonitorSource(48), source);

  // Same source: no silence, no wait.
  Gain_SendBusBlock(48, column_, order_, source, 0x55);
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(std::vector<int>(Dsp()).at(0), 0xFB);

  // APL with a cued mix: the APL source at the mix cue level; the mixes' row goes silent.
  State_Set(StateKey::MonitorMode, 2);
  State_Set(StateKey::CueLevelByMode, 90);
  Gain_SendBusBlock(48, column_, order_, source, 0x55);
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(200));
  const std::vector<int> bytes = Dsp();
  const std::vector<int> head(bytes.begin(), bytes.begin() + 10);
  EXPECT_EQ(head, (std::vector<int>{0xFB, 48, 0x25, 3, 0, 0xFB, 48, 0x55, 0, 170}));
  EXPECT_EQ(std::vector<int>(bytes.end() - 52, bytes.end()), Row(0xF9, 48 + 128, {}));
}

TEST_F(Senders, MatrixBlockClassRule) {
  // Mix 0 (AUX, -10 dB): source code 160; only higher classes receive it: the MATRIX at
  // 0 dB, the masters at the centre (-3.5 dB each side), the cued monitors.
  Gain_SendMatrixBlock(0, column_, order_, 0x81);
  std::vector<int> expected = {0xFB, 0, 0x01, 1, 160};
  expected = Cat(expected, Row(0xF9, 0, {{1, 160}, {2, 153}, {3, 153}, {48, 180}, {49, 180}}));
  EXPECT_EQ(Dsp(), expected);

  // The MATRIX (at 0 dB) reaches nothing: no class above it but the monitors, and it is
  // not cued.
  Gain_SendMatrixBlock(1, column_, order_, 0);
  EXPECT_EQ(Dsp(), Cat({0xFB, 1, 0, 0, 180}, Row(0xF9, 1, {})));
}

TEST_F(Senders, MixWithoutColumnSendsNothing) {
  column_[0] = 255;
  column_[48] = 255;
  Gain_SendMatrixBlock(0, column_, order_, 0);
  Gain_SendBusBlock(48, column_, order_, 1, 0);
  EXPECT_TRUE(Dsp().empty());
  EXPECT_EQ(Gain_MonitorSource(48), 0);
}

// The page's VCA factors worked out once for many rows give every row what the senders give
// working out each factor as they need it: the bus, an AUX mix and a master pair on two VCA
// strips (one of them muted), by "And" and by "Or", in AFL by the button and by the mode.
TEST_F(Senders, VcaFactorsOfThePageGiveTheSameRows) {
  State_SetAt(StateKey::CueFlags, 0, 0, 42, 1);
  State_SetAt(StateKey::CueFlags, 0, 2, 2, 1);
  const auto rows = [&](VcaFactors* vcas) {
    Gain_SendChannelBlock(0, order_, vcas);
    for (int m : {0, 1, 2, 3}) Gain_SendMatrixBlock(m, column_, order_, 0, vcas);
    std::vector<int> bytes = Dsp();
    for (int m : {48, 49})
      for (uint8_t code : Gain_BusBlockCodes(m, order_, vcas)) bytes.push_back(code);
    return bytes;
  };
  const std::vector<int> without_vcas = rows(nullptr);
  Kind(10, stripkind::kVca);
  Kind(11, stripkind::kVca);
  Level(0, PageSection::Strips, 10, -60);
  Put(0, PageSection::Strips, 11, PageField::Mute, 0, 0, 1);
  for (int v : {10, 11}) {
    for (int strip : {0, 40, 42}) Route(PageSection::Strips, strip, v, route::kOn, 1);
    Route(PageSection::Buses, 0, v, route::kOn, 1);
    Route(PageSection::Mixes, 2, v, route::kOn, 1);
  }
  for (int combination : {0, 1}) {
    for (int mode : {0, 1}) {
      State_Set(StateKey::VcaCombination, combination);
      State_Set(StateKey::MonitorMode, mode);
      const std::vector<int> expected = rows(nullptr);
      EXPECT_NE(expected, without_vcas) << "the VCAs act on the rows";
      VcaFactors vcas(0);
      EXPECT_EQ(rows(&vcas), expected) << combination << " " << mode;
      EXPECT_EQ(rows(&vcas), expected) << "kept factors, asked again";
      EXPECT_EQ(vcas.OfObject(2, 2, 42).gain, Gain_VcaFactor(0, 2, 2, 42, 0));
      EXPECT_EQ(vcas.OfStrip(40).on, Gain_VcaFactor(0, 40, 0, 40, 1));
      // Factors of another page are not taken for this one.
      VcaFactors other(1);
      EXPECT_EQ(rows(&other), expected);
    }
  }
}

TEST_F(Senders, MixSendGainDimsTalkback) {
  EXPECT_NEAR(Gain_MixSendGain(0, 0), Gain_DbToLinear(-10), 1e-12);
  State_Set(StateKey::TalkbackSet, 0);
  State_SetAt(StateKey::TalkbackFlags, 0, 0, 40, 1);
  State_Set(StateKey::TalkbackDim, 90);
  EXPECT_NEAR(Gain_MixSendGain(0, 0), Gain_DbToLinear(-14.7), 1e-12);
  EXPECT_EQ(Gain_MixSendGain(0, 5), 0.0) << "no owner strip";
}

}  // namespace
