// The pan screen with the simulated control surface: encoder turns reach the selected
// route's pan.
#include "platform/sys/clock.h"
#include "tests/engine/desk/surface_rig.h"
#include "tests/screens/grid_screens/grid_screens_fixture.h"

namespace {

class PanSurface : public GridScreensTest {};

TEST_F(PanSurface, EncoderTurnsMoveThePanToItsEnds) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  Sel_SetStrip(0, 1);
  PanScreen_Enter();
  const auto pass = [&] {
    clock.Advance(std::chrono::milliseconds(200));
    rig.surface().Pump();
    const InputEvent e = rig.Events();
    InputEvent_Set(e.code, e.value1, e.value2);
    PanScreen_Run();
    InputEvent_Clear();
    return e.code;
  };
  pass();
  rig.surface().Encoder(24, -100);
  int code = 0;
  for (int i = 0; i < 8 && code != 227; ++i) code = pass();
  ASSERT_EQ(code, 227);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 0, PageField::Route, 64, 12), 0);
  // The turns may come over several frames; two of them pass the top and stop there.
  for (int turn = 0; turn < 2; ++turn) {
    rig.surface().Encoder(24, 100);
    for (int i = 0; i < 8; ++i) pass();
  }
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 0, PageField::Route, 64, 12), 95);
}

}  // namespace
