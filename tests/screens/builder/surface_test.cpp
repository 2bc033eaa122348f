// The builder with the simulated control surface: the kind labels it is sent, and a fader
// select on the surface moving the builder's column.
#include "deskora/engine/desk_output.h"
#include "deskora/model/page_defaults.h"
#include "platform/sys/clock.h"
#include "tests/screens/builder/builder_fixture.h"
#include "tests/engine/desk/surface_rig.h"

TEST_F(BuilderTest, TheSurfaceShowsTheKindLabelsAndSelectsTheColumn) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  BuilderScreen_Enter();
  Builder_ActOnCell(3, 4);  // fader 3 AUX
  Builder_ScanFaderKinds();
  rig.HostBytes();
  Desk_Refresh();
  rig.HostBytes();
  for (int f : {0, 3, 64, 79}) {
    SCOPED_TRACE(f);
    int k, m;
    Builder_GetFaderAssignment(f, k, m);
    EXPECT_EQ(rig.surface().Fader(f).label.substr(0, 4), (PageInit_StripKindName(f, k, m) + "    ").substr(0, 4));
  }
  EXPECT_NE(PageInit_StripKindName(3, 3, 255), PageInit_StripKindName(0, 0, 255));
  // A fader select on the surface: the builder column follows, its LED alone is lit.
  rig.surface().Key(12, true);
  clock.Advance(std::chrono::milliseconds(200));
  rig.surface().Pump();
  const InputEvent e = rig.Events();
  ASSERT_EQ(e.code, 192);
  InputEvent_Set(e.code, e.value1, e.value2);
  BuilderScreen_Run();
  InputEvent_Clear();
  EXPECT_EQ(Builder_State().column, 12);
  EXPECT_EQ(Grid_GetPointedColumn(), 12);
  EXPECT_EQ(State_Get(StateKey::CurrentStrip), 12);
}
