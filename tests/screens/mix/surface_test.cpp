// The mix screen with the simulated control surface: its keys and encoders reach the
// screen's events, and what the screen changes goes back to the surface.
#include "tests/screens/mix/mix_screen_fixture.h"

#include <algorithm>

#include "deskora/engine/boards.h"
#include "platform/sys/clock.h"
#include "tests/engine/desk/surface_rig.h"

namespace {

// Tests both directions between the mix screen and a control surface: keys and encoder counts
// arrive as input events for MixScreen_Run(), and changes go back as bytes to the surface. The
// first two tests connect a simulated surface under a virtual clock, which is installed before the
// rig is built. The delay and assign tests need no rig and set the event codes themselves.
class MixSurface : public MixScreenTest {
 protected:
  static int Assigned(int a, int b) {
    return Route_SetCrosspoint(AccessMode::Get, kPage, route::kOn, a, b, State_Get(StateKey::LastInputStrip),
                               State_Get(StateKey::LastAuxGroupStrip), State_Get(StateKey::LastMasterStrip),
                               State_Get(StateKey::LastMonitorStrip), 0);
  }
};

TEST_F(MixSurface, AStripKeySelectsAndTheRefreshFollows) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  MixScreen_Enter();
  // One turn of the desk: time moves on, the surface is pumped, and its event is handed to the
  // screen and cleared afterwards. The code is returned so that a test can check what the key
  // became.
  const auto pass = [&] {
    clock.Advance(std::chrono::milliseconds(200));
    rig.surface().Pump();
    const InputEvent e = rig.Events();
    InputEvent_Set(e.code, e.value1, e.value2);
    MixScreen_Run();
    InputEvent_Clear();
    return e.code;
  };
  Page_SetText(kPage, PageSection::Strips, 12, PageField::ShortName, 0, 0, "GTR");
  rig.surface().Key(12, true);
  EXPECT_EQ(pass(), 192);
  rig.surface().Key(12, false);
  pass();
  EXPECT_EQ(Current(), 12);
  EXPECT_EQ(Desk_InputState().input_hold, 1) << "a full refresh is asked for";
  rig.HostBytes();
  Desk_Refresh();
  rig.HostBytes();
  EXPECT_EQ(rig.surface().Fader(12).label.substr(0, 3), "GTR");
  EXPECT_EQ(rig.surface().Fader(12).leds[0], 1) << "the current strip's select lamp";
}

TEST_F(MixSurface, AChangeOfClassClearsTheSurfaceCaches) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  const auto cleared = [&] {
    const auto bytes = rig.HostBytes();
    return std::count(bytes.begin(), bytes.end(), 0xFF);
  };
  Strip_SelectChannel(3, 0);
  // Called for its effect, not its result: it takes the bytes that selecting strip 3 caused, so
  // the next count covers strip 4 alone.
  cleared();
  Strip_SelectChannel(4, 0);  // the same class
  EXPECT_EQ(cleared(), 0);
  Strip_SelectChannel(64, 0);  // an AUX
  EXPECT_EQ(cleared(), 1);
}

TEST_F(MixSurface, DelayEncoderCountsMoveTheDelayByDividedSteps) {
  // Input strip 7 processed by object 7, one of the console's processing objects.
  Page_Set(kPage, PageSection::Buses, 7, PageField::Patch, 0, 0, 7);
  SysCfg_Set(18, 32);
  Sel_SetStrip(7, 1);
  MixScreen_Run();
  ASSERT_EQ(Sel_GetDelayTarget(3), 1);
  // Room to move: the delay starts at 100 and ends at 102, so a limit above 110 cannot cut the
  // steps short.
  ASSERT_GT(Boards_GetMaxDelay(0, Sel_GetDelayTarget(2), Sel_GetDelayTarget(0)), 110);
  const auto sec = static_cast<PageSection>(Sel_GetDelayTarget(0));
  const int index = Sel_GetDelayTarget(2);
  Page_Set(kPage, sec, index, PageField::Delay, 0, 0, 100);
  std::vector<int> delays;
  // Count 1 gives 101, counts 2 to 4 are gathered, count 5 gives 102, and counts 6 and 7 are
  // gathered again.
  for (int i = 0; i < 7; ++i) {
    InputEvent_Set(232, 255, 1);
    MixScreen_Run();
    delays.push_back(Page_Get(kPage, sec, index, PageField::Delay));
  }
  // A new direction steps at once, then every third count once more than three gathered.
  EXPECT_EQ(delays, (std::vector<int>{101, 101, 101, 101, 102, 102, 102}));
}

TEST_F(MixSurface, AssignBetweenTwoStripsInverts) {
  Sel_SetStrip(64, 1);
  const int before = Assigned(64, 5);
  // Event 193 names the other strip, 5; the current strip, 64, is the first of the pair.
  InputEvent_Set(193, 5);
  MixScreen_Run();
  EXPECT_NE(Assigned(64, 5), before);
  InputEvent_Set(193, 5);
  MixScreen_Run();
  EXPECT_EQ(Assigned(64, 5), before);
}

}  // namespace
