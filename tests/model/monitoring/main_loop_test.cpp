// The monitoring inside the main loop's passes: the validation of every pass and the keys
// the loop dispatches to the monitoring.
#include <gtest/gtest.h>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/system_config.h"
#include "deskora/model/monitor.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/screens.h"
#include "deskora/app/startup.h"
#include "platform/sys/module.h"
#include "tests/engine/desk/surface_rig.h"
#include "tests/model/monitoring/monitor_fixture.h"

namespace {

class MainLoop : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_SelectTarget(0);
    Startup_ResetForTests();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  }
  void TearDown() override {
    Startup_ResetForTests();
    InputEvent_Clear();
    MonitorTest::TearDown();
  }
  static void Pass() { ASSERT_TRUE(AppIdle()); }
};

TEST_F(MainLoop, CuesStayUntilTheirOwnerStripGoes) {
  Press(0);
  Press(10);
  State_Access(AccessMode::Init, StateKey::CueFlags, 0, 1, 1, 1);
  State_Access(AccessMode::Init, StateKey::SoloInPlace, 0, 1, 1, 1);
  for (int pass = 0; pass < 100; ++pass) ASSERT_TRUE(AppIdle());
  EXPECT_EQ(Cue(1, 0), 1);
  EXPECT_EQ(Cue(2, 0), 1);
  EXPECT_EQ(Cue(1, 1), 1);
  EXPECT_EQ(Solo(1, 1), 1);
  EXPECT_EQ(Key(StateKey::InputCued), 1);
  EXPECT_EQ(Key(StateKey::MixCued), 1);

  SetKind(1, 255);  // bus 1's owner leaves the page group
  ASSERT_TRUE(AppIdle());
  EXPECT_EQ(Cue(1, 1), 0);
  EXPECT_EQ(Solo(1, 1), 0);
  EXPECT_EQ(Cue(1, 0), 1) << "other cues stay";
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty()) << "no pass failed";
}

TEST_F(MainLoop, TheLoopsKeysReachTheMonitoring) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time(clock);
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  Monitor_SetSoloInPlaceForTests(true);
  State_Set(StateKey::CurrentStrip, 0);
  Keyboard_OnKeyPress('s');  // solo in place of the current strip
  Pass();
  EXPECT_EQ(Solo(0, 0), 1);
  rig.surface().Touch(1, true);  // held 300 ms: solo in place of its strip
  Pass();
  for (int tick = 0; tick < 6; ++tick) Timer_Tick();
  Pass();
  EXPECT_EQ(Solo(0, 1), 1);
  rig.surface().Touch(1, false);

  Monitor_SetSoloInPlaceForTests(false);
  SysCfg_Set(12, 1);
  Press(10);
  ASSERT_EQ(Cue(0, 10), 1);
  rig.surface().FunctionKey(56, true);  // the clear-cue key
  Pass();
  rig.surface().FunctionKey(56, false);
  EXPECT_EQ(Cue(0, 10), 0);

  SetKind(80, 255);  // no MONITOR fader: the encoder sets the level
  State_Set(StateKey::MonitorLevel, 60);
  rig.surface().Encoder(2, 4);
  rig.surface().Pump();
  rig.surface().Pump();
  Pass();
  EXPECT_EQ(Key(StateKey::MonitorLevel), 64);
  EXPECT_EQ(InputEvent_GetCode(), 0) << "the encoder's event is used up";
  SysCfg_Set(12, 0);
}

}  // namespace
