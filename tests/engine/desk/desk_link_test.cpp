// The surface link end to end against the simulated surface on a pseudo-terminal: the
// connect and reset handshake, the first and the quiet refresh, a page change, and losing
// and finding the surface again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "deskora/engine/fader_cal_wizard.h"
#include "deskora/model/page_nav.h"
#include "platform/sys/serial.h"
#include "tests/engine/desk/desk_fixture.h"

namespace {

using Link = DeskTest;
using Bytes = std::vector<std::uint8_t>;

Bytes BlinkRound(int v) {
  Bytes b = {0xFF, 0xF9};
  b.insert(b.end(), 4, static_cast<std::uint8_t>(v));
  b.push_back(0xFD);
  b.insert(b.end(), 8, static_cast<std::uint8_t>(v));
  return b;
}

TEST_F(Link, ConnectingRunsTheHandshakeOnce) {
  const auto t0 = clock_.Now();
  EXPECT_EQ(Desk_GetInputState(), "Not connected");
  ASSERT_EQ(Desk_PollLink(), 1);
  Bytes want = {0xF7, 0xF1};
  for (int v : {0x00, 0xFF, 0x00, 0xFF, 0x00}) {
    const Bytes r = BlinkRound(v);
    want.insert(want.end(), r.begin(), r.end());
  }
  const Bytes reset = BlinkRound(0);
  want.insert(want.end(), reset.begin(), reset.end());
  EXPECT_EQ(rig_->HostBytes(), want);
  EXPECT_EQ(surface().ResetFrames(), (std::vector<int>{0, 255, 0, 255, 0, 0}));
  EXPECT_GE(clock_.Now() - t0, std::chrono::milliseconds(50 + 1250));
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Reset"), std::vector<std::string>{"MsgBox_Reset RESET DESK"});
  EXPECT_EQ(Desk_GetInputState(), "SIMSURF1");
  EXPECT_EQ(Desk_InputState().input_hold, 1);

  EXPECT_EQ(Desk_PollLink(), 1);
  EXPECT_TRUE(rig_->HostBytes().empty()) << "connected: nothing more";
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Reset").size(), 1u);
}

TEST_F(Link, TheFirstRefreshBringsEveryLabelMotorAndTheBlock) {
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 3, 1);
  for (int s : {0, 1}) Put(0, PageSection::Strips, s, PageField::LinkGroup, 0, 0, 3);
  for (int s = 2; s < 84; ++s) Put(0, PageSection::Strips, s, PageField::LinkGroup, 0, 0, 255);
  ASSERT_TRUE(rig_->Connect());
  Desk_Refresh();
  rig_->HostBytes();
  for (int f = 0; f < 4; ++f) {
    const auto fader = surface().Fader(f);
    EXPECT_EQ(fader.label, kNames[f]);
    const int step = Gain_DbToStep(kLevels[f]);
    EXPECT_EQ(fader.motor, FaderCal_PositionToRaw(f, 2 * step)) << f;
    EXPECT_EQ(fader.raw, std::min(fader.motor, 254)) << "the motor moved the fader";
  }
  EXPECT_EQ(surface().Fader(40).label, "    ");
  EXPECT_EQ(surface().Fader(40).motor, 0);
  const auto block = surface().Block();
  ASSERT_TRUE(block.seen);
  EXPECT_EQ(block.links[0], 4);
  EXPECT_EQ(block.links[1], 4);
  EXPECT_EQ(block.links[2], 0);
  EXPECT_EQ(block.kinds[3], stripkind::kInput);
  EXPECT_EQ(block.kinds[4], 255);
  EXPECT_EQ(block.targets[1], surface().Fader(1).motor);
  EXPECT_EQ(surface().ProtocolErrors(), 0);
  EXPECT_EQ(surface().MotorEnds(), 1);
  EXPECT_EQ(Desk_InputState().input_hold, 0) << "cleared by the refresh";
  EXPECT_EQ(Desk_InputState().skip_count, 2);

  EXPECT_EQ(Refresh(), Bytes{0xF2}) << "nothing changed: one byte";
}

TEST_F(Link, APageChangeSendsTheChangedLabelsMotorsAndTheBlock) {
  ConnectAndRefresh();
  PageBuf_Copy(0, 1);
  Page_SetText(1, PageSection::Strips, 2, PageField::ShortName, 0, 0, "TOMS");
  Level(1, PageSection::Strips, 1, 0);
  State_Set(StateKey::CurrentPage, 1);
  const Bytes sent = Refresh();
  ASSERT_GE(sent.size(), 1u + 7 + 3 + 244 + 1 + 1);
  EXPECT_EQ(sent.front(), 0xF3);
  // The label of fader 2 only, then the motor of fader 1, then the block and the end.
  const Bytes label = {0xF6, 2, 0x30, 'T', 'O', 'M', 'S'};
  EXPECT_NE(std::search(sent.begin(), sent.end(), label.begin(), label.end()), sent.end());
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xF6), 1);
  const Bytes motor = {0xF8, 1, static_cast<std::uint8_t>(FaderCal_PositionToRaw(1, 2 * kStepZeroDb))};
  EXPECT_NE(std::search(sent.begin(), sent.end(), motor.begin(), motor.end()), sent.end());
  const Bytes block_start = {0xF3, 0xF5};
  const auto block_at = std::search(sent.begin(), sent.end(), block_start.begin(), block_start.end());
  ASSERT_NE(block_at, sent.end());
  EXPECT_EQ(sent.end() - block_at, 244 + 2) << "the block, 0xF4, 0xF2";
  EXPECT_EQ(sent[sent.size() - 2], 0xF4);
  EXPECT_EQ(sent.back(), 0xF2);
  EXPECT_EQ(surface().Fader(2).label, "TOMS");
  EXPECT_EQ(surface().ProtocolErrors(), 0);
}

// A motor standing at the target it was sent is no operator move: connecting, changing page
// there and back, and a calibrated fader leave every stored level as it was; a fader the
// operator moves is still taken.
TEST_F(Link, MotorsReachingTheirTargetsLeaveTheStoredLevelsAlone) {
  const int levels[4] = {30, -150, -210, 50};  // +3.0, -15.0, -21.0, +5.0 dB, off the fader grid
  for (int s = 0; s < 4; ++s) Level(0, PageSection::Strips, s, levels[s]);
  PageBuf_Copy(0, 1);
  Level(1, PageSection::Strips, 1, -37);
  FaderCal_SetPoints(2, 110, 200);
  const auto settle = [&] {
    for (int i = 0; i < 6; ++i) {
      NextFrame();
      Refresh();
    }
  };
  ConnectAndRefresh();
  settle();
  for (int page : {1, 0}) {
    State_Set(StateKey::CurrentPage, page);
    Refresh();
    settle();
  }
  for (int s = 0; s < 4; ++s) EXPECT_EQ(Level(s), levels[s]) << "strip " << s;
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 1, PageField::Level), -37);

  surface().SetFader(1, FaderCal_PositionToRaw(1, 2 * kStepZeroDb));
  NextFrame();
  EXPECT_EQ(Level(1), 0) << "the operator's move";
}

// Real motors stop a little off their targets and take their time: fader 0 lands one raw
// unit short, fader 1 two over, fader 2 travels 800 ms reporting its way, fader 3 is stuck.
// Connecting and changing page there and back leave every stored level alone; a fader
// the operator takes while it travels is taken (pushed to the top: +9.8 dB), and the stuck
// one is taken once moved.
TEST_F(Link, MotorsLandingNearTheirTargetsOrTravellingLeaveTheStoredLevelsAlone) {
  const int levels[4] = {30, -150, -210, 50};
  for (int s = 0; s < 4; ++s) Level(0, PageSection::Strips, s, levels[s]);
  PageBuf_Copy(0, 1);
  Level(1, PageSection::Strips, 1, -37);
  Level(1, PageSection::Strips, 2, -100);
  surface().SetMotor(0, {sim::MotorKind::Offset, -1});
  surface().SetMotor(1, {sim::MotorKind::Offset, 2});
  surface().SetMotor(2, {sim::MotorKind::Delay, 800});
  surface().SetMotor(3, {sim::MotorKind::Stuck, 40});
  const auto settle = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      NextFrame();
      Refresh();
    }
  };
  ConnectAndRefresh();
  settle(15);  // past the arrival time-out: fader 3 has stalled
  for (int page : {1, 0, 1, 0}) {
    State_Set(StateKey::CurrentPage, page);
    Refresh();
    settle(6);
  }
  for (int s = 0; s < 4; ++s) EXPECT_EQ(Level(s), levels[s]) << "strip " << s;
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 1, PageField::Level), -37);
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 2, PageField::Level), -100);

  State_Set(StateKey::CurrentPage, 1);
  Refresh();
  NextFrame();
  ASSERT_NE(surface().Fader(2).raw, surface().Fader(2).motor) << "on its way";
  surface().Touch(2, true);
  surface().SetFader(2, FaderCal_PositionToRaw(2, 2 * 127));
  NextFrame();
  surface().Touch(2, false);
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 2, PageField::Level), Gain_StepToDb(127)) << "taken on its way";

  surface().SetFader(3, 20);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), Gain_StepToDb(FaderCal_RawToPosition(3, 20) / 2))
      << "the stuck fader moved away from its target";
}

// Counts the motor frames for `fader` in what the host sent.
int MotorFrames(const Bytes& sent, int fader) {
  int n = 0;
  for (std::size_t i = 0; i + 1 < sent.size(); ++i) n += sent[i] == 0xF8 && sent[i + 1] == fader ? 1 : 0;
  return n;
}

// A hand resting on a fader is no move: fader 1 held through a page change keeps the new
// page's level, and its motor, which took no target under the hand, is sent it once the
// hand lets go. A hand resting on fader 3, whose motor stopped three raw units short,
// leaves its level too, and the target goes out again.
TEST_F(Link, AHandRestingOnAFaderChangesNothing) {
  PageBuf_Copy(0, 1);
  Level(1, PageSection::Strips, 1, -90);
  surface().SetMotor(3, {sim::MotorKind::Offset, -3});
  const auto settle = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      NextFrame();
      Refresh();
    }
  };
  ConnectAndRefresh();
  settle(3);
  const int old_raw = surface().Fader(1).raw;
  surface().Touch(1, true);
  NextFrame();
  State_Set(StateKey::CurrentPage, 1);
  EXPECT_EQ(MotorFrames(Refresh(), 1), 1);
  settle(5);
  EXPECT_EQ(surface().Fader(1).raw, old_raw) << "the hand holds it";
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 1, PageField::Level), -90);
  surface().Touch(1, false);
  NextFrame();
  const int target = FaderCal_PositionToRaw(1, 2 * Gain_DbToStep(-90));
  EXPECT_EQ(MotorFrames(Refresh(), 1), 1) << "the target again";
  EXPECT_EQ(surface().Fader(1).raw, target);
  settle(3);
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 1, PageField::Level), -90);
  EXPECT_EQ(Level(1), kLevels[1]);

  settle(10);  // past the arrival time-out: fader 3 has stalled short
  ASSERT_EQ(surface().Fader(3).raw, FaderCal_PositionToRaw(3, 2 * Gain_DbToStep(kLevels[3])) - 3);
  surface().Touch(3, true);
  NextFrame();
  surface().Touch(3, false);
  NextFrame();
  EXPECT_EQ(MotorFrames(Refresh(), 3), 1) << "let go away from its target";
  settle(3);
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), kLevels[3]);
}

// A motor slower than the arrival time-out is the motor's all along its travel, on the
// connection and on a page change both ways: the stored levels are left alone at every
// position it passes, and it ends at its target.
TEST_F(Link, ASlowMotorIsTheMotorsUntilItStops) {
  PageBuf_Copy(0, 1);
  Level(1, PageSection::Strips, 3, -60);
  surface().SetMotor(3, {sim::MotorKind::Delay, 2500});
  ASSERT_TRUE(rig_->Connect());
  for (int page : {-1, 1, 0}) {
    if (page >= 0) State_Set(StateKey::CurrentPage, page);
    Refresh();
    std::vector<int> way;
    for (int i = 0; i < 15; ++i) {
      NextFrame();
      Refresh();
      way.push_back(surface().Fader(3).raw);
      ASSERT_EQ(Level(3), kLevels[3]) << "page " << page << " frame " << i;
      ASSERT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), -60) << "page " << page << " frame " << i;
    }
    std::sort(way.begin(), way.end());
    EXPECT_GE(std::unique(way.begin(), way.end()) - way.begin(), 10) << "positions along the way";
    EXPECT_EQ(surface().Fader(3).raw, surface().Fader(3).motor) << "arrived";
  }
}

// Under a hand any move from where the fader stood is the operator's, inside the dead band
// too: a trim of one raw unit down from 0 dB, and fader 1, landed two units short, pushed
// four units (two steps) up from its level.
TEST_F(Link, ATouchedTrimCounts) {
  surface().SetMotor(1, {sim::MotorKind::Offset, -2});
  ConnectAndRefresh();
  for (int i = 0; i < 3; ++i) NextFrame();
  const int zero = FaderCal_PositionToRaw(0, 2 * kStepZeroDb);
  ASSERT_EQ(surface().Fader(0).raw, zero);
  surface().Touch(0, true);
  surface().SetFader(0, zero - 1);
  NextFrame();
  surface().Touch(0, false);
  EXPECT_EQ(Level(0), Gain_StepToDb(FaderCal_RawToPosition(0, zero - 1) / 2));
  EXPECT_NE(Level(0), 0);
  EXPECT_EQ(MotorFrames(Refresh(), 0), 0) << "the operator's: no motor back";

  const int target = FaderCal_PositionToRaw(1, 2 * Gain_DbToStep(kLevels[1]));
  ASSERT_EQ(surface().Fader(1).raw, target - 2);
  surface().Touch(1, true);
  surface().SetFader(1, target + 2);
  NextFrame();
  surface().Touch(1, false);
  EXPECT_EQ(Level(1), Gain_StepToDb(Gain_DbToStep(kLevels[1]) + 2));
  EXPECT_NE(Level(1), kLevels[1]);
}

// Under a hand a move changes the level by the distance moved, from the level shown, until
// the fader's own step meets it or the fader is pulled to the bottom of its travel. Fader 1,
// landed two raw units short, touched and moved one unit keeps its level; four units more
// raise it two steps, and let go apart from it, its motor is sent there. Fader 3, held
// through a page change, keeps the recalled level at a twitch and moves from it; pulled
// to the bottom, it is off. Fader 0, held through the same change to -9.0 dB and pushed to
// the top, rises by the distance and no further, and comes down from there.
TEST_F(Link, UnderAHandTheLevelMovesByTheDistanceMovedFromTheLevelShown) {
  PageBuf_Copy(0, 1);
  Level(1, PageSection::Strips, 3, -60);
  Level(1, PageSection::Strips, 0, -90);
  surface().SetMotor(1, {sim::MotorKind::Offset, -2});
  const auto settle = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      NextFrame();
      Refresh();
    }
  };
  ConnectAndRefresh();
  settle(3);
  const int step1 = Gain_DbToStep(kLevels[1]);
  const int landed = surface().Fader(1).raw;
  ASSERT_EQ(landed, FaderCal_PositionToRaw(1, 2 * step1) - 2);
  surface().Touch(1, true);
  surface().SetFader(1, landed + 1);
  NextFrame();
  EXPECT_EQ(Level(1), kLevels[1]) << "a twitch";
  surface().SetFader(1, landed + 5);
  NextFrame();
  EXPECT_EQ(Level(1), Gain_StepToDb(step1 + 2)) << "two steps moved";
  surface().Touch(1, false);
  NextFrame();
  EXPECT_EQ(MotorFrames(Refresh(), 1), 1) << "let go apart from its level";
  EXPECT_EQ(surface().Fader(1).motor, FaderCal_PositionToRaw(1, 2 * (step1 + 2)));
  settle(3);
  EXPECT_EQ(Level(1), Gain_StepToDb(step1 + 2));

  const int held = surface().Fader(3).raw;
  const int held0 = surface().Fader(0).raw;
  surface().Touch(3, true);
  surface().Touch(0, true);
  NextFrame();
  State_Set(StateKey::CurrentPage, 1);
  settle(3);
  surface().SetFader(3, held - 1);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), -60) << "a twitch under the recall";
  surface().SetFader(3, held - 7);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), Gain_StepToDb(Gain_DbToStep(-60) - 3));
  surface().SetFader(3, 0);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 3, PageField::Level), kLevelMinusInfinity) << "at the bottom";

  const int top = 255;
  ASSERT_EQ(FaderCal_RawToPosition(0, top) / 2, 127);
  const auto moved_to = [&](int raw) {
    return Gain_DbToStep(-90) + (FaderCal_RawToPosition(0, raw) - FaderCal_RawToPosition(0, held0)) / 2;
  };
  ASSERT_LT(moved_to(top), 120);
  surface().SetFader(0, top);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 0, PageField::Level), Gain_StepToDb(moved_to(top))) << "at the top";
  surface().SetFader(0, top - 8);
  NextFrame();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 0, PageField::Level), Gain_StepToDb(moved_to(top - 8)))
      << "down from the top";
  surface().Touch(0, false);
  surface().Touch(3, false);
  NextFrame();
  EXPECT_EQ(MotorFrames(Refresh(), 3), 0) << "where its level is";
  EXPECT_EQ(Level(3), kLevels[3]) << "the page left";
}

// The calibration wizard takes the port and gives it back: the surface is then found anew,
// with the reset handshake, so that strip lamps lit before it (their frames toggle) show
// what the host holds, whichever way the wizard ends.
TEST_F(Link, AfterTheCalibrationWizardTheSurfaceShowsTheHostsLamps) {
  ConnectAndRefresh();
  for (bool ok : {true, false}) {
    Page_Set(0, PageSection::Strips, 1, PageField::Mute, 0, 0, ok ? 1 : 0);
    Page_Set(0, PageSection::Strips, 2, PageField::Mute, 0, 0, ok ? 0 : 1);
    Desk_SetLed(14, 1);
    Refresh();
    ASSERT_EQ(surface().Fader(ok ? 1 : 2).leds[2], 1) << "lit before";
    const auto resets = surface().ResetFrames().size();
    CalWizard_Begin();
    if (ok) {
      while (!CalWizard_Next()) {
      }
    } else {
      CalWizard_Next();
      CalWizard_Cancel();
    }
    ASSERT_FALSE(CalWizard_IsOpen());
    ASSERT_TRUE(rig_->Connect());
    Refresh();
    EXPECT_EQ(surface().ResetFrames().size(), resets + 6) << "blink test and reset frame";
    const auto& out = Desk_OutputState();
    for (int f = 0; f < 80; ++f) {
      const auto& c = out.faders[static_cast<std::size_t>(f)];
      EXPECT_EQ(surface().Fader(f).leds, (std::array<int, 3>{c.assign_led, c.cue_led, c.on_led})) << f << " ok " << ok;
    }
    const auto bytes = Desk_LedBytes();
    for (std::size_t b = 0; b < 8; ++b) EXPECT_EQ(surface().LedBytes()[b], bytes[b]) << b;
    EXPECT_EQ(surface().ProtocolErrors(), 0);
  }
}

TEST_F(Link, LosingTheSurfaceAndFindingItAgain) {
  ConnectAndRefresh();
  // CTS off: absent, and every write dropped.
  plat::sys::SetTestCts(surface().device(), false);
  EXPECT_EQ(Desk_PollLink(), 0);
  EXPECT_EQ(Desk_GetInputState(), "Not connected");
  Level(0, PageSection::Strips, 0, -200);
  EXPECT_TRUE(Refresh().empty());
  EXPECT_EQ(Desk_OutputState().faders[0].motor, Gain_DbToStep(-200)) << "the cache still follows";

  // Present but silent: every pass asks and waits 50 ms.
  plat::sys::SetTestCts(surface().device(), std::nullopt);
  surface().SetAnswerConnect(false);
  for (int pass = 0; pass < 3; ++pass) {
    const auto t0 = clock_.Now();
    EXPECT_EQ(Desk_PollLink(), 0);
    EXPECT_EQ(clock_.Now() - t0, std::chrono::milliseconds(50));
    EXPECT_EQ(rig_->HostBytes(), Bytes{0xF7});
  }
  // Answering again: the handshake once, and everything resent.
  surface().SetAnswerConnect(true);
  msgbox_seam::Reset();
  EXPECT_EQ(Desk_PollLink(), 1);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Reset").size(), 1u);
  Desk_Refresh();
  rig_->HostBytes();
  EXPECT_EQ(surface().Fader(0).label, "KICK");
  EXPECT_EQ(surface().Fader(0).motor, FaderCal_PositionToRaw(0, 2 * Gain_DbToStep(-200)));
  plat::sys::ClearTestModemLines();
}

TEST_F(Link, ASurfaceThatStopsReadsAsAbsent) {
  ConnectAndRefresh();
  surface().StopPumping();
  surface().Close();
  EXPECT_EQ(Desk_PollLink(), 0);
  EXPECT_EQ(Desk_GetInputState(), "Not connected");
  EXPECT_FALSE(Desk_IsConnected());
}

// A surface missing at the start (its adapter plugged in after the console started) is
// looked for about once a second, not every pass, and once found gets the connection's
// handshake and everything again: labels and motor targets.
TEST_F(Link, ASurfaceMissingAtTheStartIsTakenUpOnceItAppears) {
  const std::string device = surface().device();
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", device + ".absent").ok());
  Desk_OpenPort();
  EXPECT_FALSE(Desk_IsPortOpen());
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", device).ok());
  clock_.Advance(std::chrono::milliseconds(900));
  EXPECT_EQ(Desk_PollLink(), 0);
  EXPECT_FALSE(Desk_IsPortOpen()) << "tried again before a second had passed";
  clock_.Advance(std::chrono::milliseconds(100));
  msgbox_seam::Reset();
  ASSERT_TRUE(rig_->Connect());
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Reset").size(), 1u);
  Desk_Refresh();
  rig_->HostBytes();
  EXPECT_EQ(surface().Fader(0).label, "KICK");
  EXPECT_EQ(surface().Fader(0).motor, FaderCal_PositionToRaw(0, 2 * Gain_DbToStep(0)));
  // Set to none: closed, and not looked for.
  SysCfg_Set(10, 255);
  Desk_OpenPort();
  clock_.Advance(std::chrono::seconds(2));
  EXPECT_EQ(Desk_PollLink(), 0);
  EXPECT_FALSE(Desk_IsPortOpen());
}

// A turn goes over in as few fader frames as its codes allow, one code a frame; all of it
// arrives, either way round, on the normal encoders and on the fast one.
TEST_F(Link, AnEncoderTurnArrivesWholeInItsFewestFrames) {
  ConnectAndRefresh();
  struct Case {
    int encoder, steps, frames;
  };
  const int fast_code = State_Get(StateKey::MonitoringAsTalkback) != 0 ? 228 : 231;
  for (const Case c : {Case{24, 100, 10}, Case{24, -100, 10}, Case{24, -7, 2}, Case{2, 100, 6}, Case{2, -100, 6}}) {
    const int code = c.encoder == 2 ? fast_code : 227;
    const int sent_before = surface().FaderFramesSent();
    surface().Encoder(c.encoder, c.steps);
    int total = 0;
    // A frame a pass while codes wait; the clock stands, so no other frame is due.
    for (int pass = 0; pass < 500 && total != c.steps; ++pass) {
      const InputEvent e = rig_->Events();
      if (e.code == code) total += e.value2;
      if (pass >= c.frames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(total, c.steps) << c.encoder << " " << c.steps;
    EXPECT_EQ(surface().FaderFramesSent() - sent_before, c.frames) << c.encoder << " " << c.steps;
  }
}

}  // namespace
