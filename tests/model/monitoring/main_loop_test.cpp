// The monitoring inside the main loop's passes: the validation of every pass and the keys
// the loop dispatches to the monitoring.
#include <gtest/gtest.h>

#include "deskora/engine/input_event.h"
#include "deskora/model/monitor.h"
#include "deskora/pending_shell_hooks.h"
#include "deskora/shell/draw.h"
#include "deskora/shell/screens.h"
#include "deskora/shell/startup.h"
#include "platform/sys/module.h"
#include "tests/model/monitoring/monitor_fixture.h"

namespace {

class MainLoop : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_SelectTarget(0);
    Startup_ResetForTests();
    pending_shell::Reset();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  }
  void TearDown() override {
    Startup_ResetForTests();
    pending_shell::Reset();
    InputEvent_Clear();
    MonitorTest::TearDown();
  }
  // One pass with a surface event as its input.
  static void PassWith(int code, int value1 = 255, int value2 = 255) {
    pending_shell::surface_events.push_back({code, value1, value2});
    ASSERT_TRUE(AppIdle());
  }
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
  Monitor_SetSoloInPlaceForTests(true);
  State_Set(StateKey::CurrentStrip, 0);
  PassWith(19);  // solo in place of the current strip
  EXPECT_EQ(Solo(0, 0), 1);
  PassWith(205, 1);  // of the strip in the event
  EXPECT_EQ(Solo(0, 1), 1);

  Monitor_SetSoloInPlaceForTests(false);
  Press(10);
  ASSERT_EQ(Cue(0, 10), 1);
  PassWith(157);  // the clear-cue key
  EXPECT_EQ(Cue(0, 10), 0);

  SetKind(80, 255);  // no MONITOR fader: the encoder sets the level
  State_Set(StateKey::MonitorLevel, 60);
  PassWith(228, 255, 4);
  EXPECT_EQ(Key(StateKey::MonitorLevel), 64);
  EXPECT_EQ(InputEvent_GetCode(), 0) << "the encoder's event is used up";
}

}  // namespace
