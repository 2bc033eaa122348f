// The pan screen: availability, both faces' rows, the pan bar, keys and the surface.

#include "tests/screens/grid_screens/grid_screens_fixture.h"

namespace {

// Runs the pan screen without a window: Pass hands an event code with its values to PanScreen_Run,
// and the results are read from PanScreen_State and the page. The strip must be selected before
// PanScreen_Enter, which picks the face from it: input 0 gives the destination list (face 0), AUX
// 64 the source list (face 1). Later passes act on that face and refresh the rows, so a test often
// runs an empty pass before it reads them.
class PanScreenTest : public GridScreensTest {
 protected:
  static const PanScreenState& S() { return PanScreen_State(); }
  static int BusPan(int bus, int strip) { return Page_Get(kPage, PageSection::Buses, bus, PageField::Route, strip, 12); }
  // Reads a crosspoint without changing it. The last selected strips are taken at the moment of
  // the call, so two readings compare only while the selection is the same.
  static int Cross(int kind, int a, int b) {
    return Route_SetCrosspoint(AccessMode::Get, kPage, kind, a, b, Sel_GetInputStrip(), Sel_GetAuxGroupStrip(),
                               Sel_GetMasterStrip(), Sel_GetMonitorStrip(), 0);
  }
};

TEST_F(PanScreenTest, AvailableOnlyWithDestinationsOwnedBusesAndASuitableCurrentStrip) {
  SelectStrip(0);
  EXPECT_EQ(PanScreen_IsAvailable(), 1);
  for (int s : {68, 79}) {
    SelectStrip(s);
    EXPECT_EQ(PanScreen_IsAvailable(), 0) << s;
  }
  SelectStrip(0);
  // With no bus owned the screen has nothing to pan; giving back bus 5 alone is enough to make it
  // available.
  for (int b = 0; b < 105; ++b) SetBus(b, 255, 255);
  EXPECT_EQ(PanScreen_IsAvailable(), 0);
  SetBus(5, 5, 255);
  EXPECT_EQ(PanScreen_IsAvailable(), 1);
  // GROUP strips alone do not count.
  for (int s : {64, 65, 70, 77}) SetKind(s, 255);
  EXPECT_EQ(PanScreen_IsAvailable(), 0);
}

TEST_F(PanScreenTest, DestinationListShowsOneMasterRowForTheFollowers) {
  SelectStrip(0);
  PanScreen_Enter();
  EXPECT_EQ(S().face, 0);
  ASSERT_EQ(S().row_count, 5);
  // Strips 64 to 67 have a row each, and 83 is the one row that stands for the MASTER followers.
  const int objects[] = {64, 65, 66, 67, 83};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(S().rows[n].object, objects[n]) << n;
  EXPECT_EQ(S().rows[4].badge_kind, 7);
  EXPECT_EQ(S().rows[0].badge_kind, 6);
  EXPECT_EQ(S().x_offset, 270);
  // Without the last MASTER on 83 the followers give no row.
  State_Set(StateKey::LastMasterStrip, 77);
  SetKind(83, 255);
  PanScreen_Enter();
  EXPECT_EQ(S().row_count, 4);
}

TEST_F(PanScreenTest, SourceListFillsTheBusCapacityInFourColumns) {
  SelectStrip(64);
  PanScreen_Enter();
  EXPECT_EQ(S().face, 1);
  EXPECT_EQ(S().row_count, SysCfg_Get(18));
  EXPECT_EQ(S().x_offset, 10);
  EXPECT_EQ(S().rows[0].source_strip, 0);
  EXPECT_EQ(S().rows[0].object, 0);
  EXPECT_EQ(S().rows[0].top_line, 1);
  EXPECT_EQ(S().rows[64].name, "Free");
  EXPECT_EQ(S().rows[64].object, 255);
  // Row 30 is the fourth line of the second column: 27 rows fill the first, and 30 - 27 = 3 lines
  // of 15 pixels below 134 give y 179.
  EXPECT_EQ(S().rows[30].x, 195);
  EXPECT_EQ(S().rows[30].y, 134 + 3 * 15);
}

TEST_F(PanScreenTest, RouteModeStartsOnPrefaderAndIsKept) {
  SelectStrip(0);
  PanScreen_Enter();
  EXPECT_EQ(S().route_mode, 1);
  Pass(PanScreen_Run, 15);
  EXPECT_EQ(S().route_mode, 0);
  Pass(PanScreen_Run, 125);
  Pass(PanScreen_Run, 125);
  Pass(PanScreen_Run, 125);
  EXPECT_EQ(S().route_mode, 0);
  // The mode outlives the screen: entering again must not put it back to the 1 of the first entry.
  PanScreen_Leave();
  PanScreen_Enter();
  EXPECT_EQ(S().route_mode, 0);
}

TEST_F(PanScreenTest, PanBarLinesKeepTheMinimumWidth) {
  struct Case {
    int v, left, right, line;
  };
  // The bar spans 95 to 188 around the centre values 46 to 48 with no line (-1). Towards either
  // end one edge moves in and carries the line, but the bar stays at least 42 wide: 137 - 95 at
  // pan 0 and 188 - 146 at pan 95. An unset pan of 255 is drawn like the centre.
  const Case cases[] = {{0, 95, 137, 137},  {30, 95, 155, 155}, {46, 95, 188, -1}, {47, 95, 188, -1},
                        {48, 95, 188, -1}, {95, 146, 188, 146}, {255, 95, 188, -1}};
  for (const auto& c : cases) {
    const PanBar bar = PanScreen_Bar(0, c.v);
    EXPECT_EQ((std::array<int, 3>{bar.left, bar.right, bar.line}), (std::array<int, 3>{c.left, c.right, c.line}))
        << c.v;
  }
}

TEST_F(PanScreenTest, KeysAndEncoderMoveTheSelectedRoutesPanWithinItsRange) {
  SelectStrip(0);
  PanScreen_Enter();
  Pass(PanScreen_Run);
  ASSERT_EQ(S().focus_object, 0);
  const int before = BusPan(0, 64);
  // 255 would mean that there is no route to move, and the sums below would be meaningless.
  ASSERT_NE(before, 255);
  Pass(PanScreen_Run, 16);
  for (int i = 0; i < 3; ++i) Pass(PanScreen_Run, 128);
  EXPECT_EQ(BusPan(0, 64), std::min(before + 3, 95));
  // A turn of 100 is more than the whole range of 0 to 95, so it reaches the end from any start
  // and shows the clamp.
  Pass(PanScreen_Run, 227, 255, -100);
  EXPECT_EQ(BusPan(0, 64), 0);
  Pass(PanScreen_Run, 227, 255, 100);
  EXPECT_EQ(BusPan(0, 64), 95);
  Pass(PanScreen_Run);
  EXPECT_EQ(S().rows[0].bus_pan, 95);
}

TEST_F(PanScreenTest, IndependentToggleTakesTheInputsPartnerAlong) {
  SelectStrip(0);
  PanScreen_Enter();
  Pass(PanScreen_Run, 9);
  const int own = Cross(13, 0, 64), partner = Cross(13, 71, 64);
  // Only 0 or 1 can be inverted as 1 - own, so a missing crosspoint (255) has to be ruled out
  // first.
  ASSERT_NE(own, 255);
  ASSERT_NE(partner, 255);
  Pass(PanScreen_Run, 193, 64);
  EXPECT_EQ(Cross(13, 0, 64), 1 - own);
  EXPECT_EQ(Cross(13, 71, 64), 1 - partner);
  // The surface key of the selected destination toggles it again.
  Pass(PanScreen_Run, 195, 64);
  EXPECT_EQ(Cross(13, 0, 64), own);
  EXPECT_EQ(S().selected_row, 0);
}

TEST_F(PanScreenTest, SurfaceStripValuesAreClamped) {
  SelectStrip(0);
  PanScreen_Enter();
  // 250 and 240 lie beyond the last strip, 83; whatever the event does with them, the selected row
  // must stay inside the list.
  for (int code : {192, 193, 194, 195}) Pass(PanScreen_Run, code, 250, 240);
  EXPECT_LT(S().selected_row, S().row_count);
}

TEST_F(PanScreenTest, SourceNamesFollowTheBusPatchAndTheRemotePreamps) {
  SelectStrip(64);
  // The name is found through the patch: bus 0 to processing object 7, and from there to input 10.
  Page_Set(kPage, PageSection::Buses, 0, PageField::Patch, 0, 0, 7);
  Page_SetText(kPage, PageSection::IoChannels, 10, PageField::ShortName, 0, 0, "VOX");
  PanScreen_Enter();
  Pass(PanScreen_Run);
  EXPECT_EQ(S().rows[0].source_name, "VOX");
  EXPECT_EQ(S().rows[64].source_name, "No");
  // A processing input fed from a remote preamp names the preamp's channel.
  const int ch = Topology_ProcChannel(56, 3).channel;
  ASSERT_LT(ch, 400);
  Page_SetText(kPage, PageSection::IoChannels, ch, PageField::ShortName, 0, 0, "REM");
  Page_Set(kPage, PageSection::ProcObjects, 7, PageField::Patch, 0, 0, 85);
  // Core input 3 of group 56 carries dio input 5 (processing input 85).
  PageObj_Set(kPage, 56, 3, objfield::kPatchKind, 6);
  PageObj_Set(kPage, 56, 3, objfield::kPatch, 5);
  // The reverse lookup checked next comes from maps built out of the patch fields, so they are
  // rebuilt after the fields are written.
  Topology_RebuildPatchMaps();
  ASSERT_EQ(PageObj_Get(kPage, 6, 5, objfield::kPatchKind), 56);
  Pass(PanScreen_Run);
  EXPECT_EQ(S().rows[0].source_name, "REM");
}

TEST_F(PanScreenTest, StripKeysOnEitherSide) {
  SelectStrip(64);
  PanScreen_Enter();
  ASSERT_EQ(S().face, 1);
  Pass(PanScreen_Run);
  EXPECT_EQ(S().focus_strip, 64);
  // The row side: input 7 becomes the last input and its row is selected.
  Pass(PanScreen_Run, 195, 7);
  EXPECT_EQ(Sel_GetInputStrip(), 7);
  EXPECT_EQ(S().selected_row, 7);
  // The focus side: from an input's destination list, with an AUX made current meanwhile,
  // an input's key enters the screen again for the current strip.
  SelectStrip(0);
  PanScreen_Enter();
  ASSERT_EQ(S().face, 0);
  Pass(PanScreen_Run, 192, 65);
  ASSERT_EQ(Sel_GetStrip(), 65);
  // Selecting AUX 65 does not change the face by itself; the list of input 0 stays until the
  // screen is entered again.
  EXPECT_EQ(S().face, 0);
  Pass(PanScreen_Run, 195, 5);
  EXPECT_EQ(Sel_GetInputStrip(), 5);
  EXPECT_EQ(S().face, 1);
}

TEST_F(PanScreenTest, StripsOfTheRowsSideCannotBeSelectedFromThePanel) {
  SelectStrip(0);
  PanScreen_Enter();
  // While an input's destinations are listed, destination strip 64 is barred from panel selection
  // but input 3 is not. Strip 68 is barred too, although it has no row.
  EXPECT_EQ(Strip_Table().strips[64].no_select, 1);
  EXPECT_EQ(Strip_Table().strips[3].no_select, 0);
  EXPECT_EQ(Strip_Table().strips[68].no_select, 1);
}

}  // namespace
