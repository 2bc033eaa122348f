// Applying the builder's map to the page, its mixes and the console state.
#include "tests/screens/builder/builder_fixture.h"

TEST_F(BuilderTest, ApplyOnTheConsoleMovesBusesMixesAndKinds) {
  BuilderScreen_Enter();
  EXPECT_EQ(Builder_State().monitor_pair_present, 1);  // mix 9 of the MONITOR strip 80
  EXPECT_EQ(Builder_State().two_external_meters, 1);
  ASSERT_EQ(KindOf(10), 0);
  ASSERT_EQ(Page_Get(kPage, PageSection::Buses, 10, PageField::Owner), 10);
  Builder_ActOnCell(10, 4);   // INPUT 10 becomes an AUX
  Builder_ActOnCell(20, 19);  // the crossfade moves from 78 to 20
  Builder_ScanFaderKinds();
  EXPECT_EQ(KindOf(78), 255);
  EXPECT_EQ(Cell(10, 4), kCellMix);
  Builder_ApplyConfiguration();
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 10, PageField::Owner), 255);
  EXPECT_GE(FindMix(10, 255), 0);
  EXPECT_EQ(State_Get(StateKey::CrossfadeTime), 64);
  for (int s = 0; s < 80; ++s) {
    EXPECT_EQ(PageKind(s), KindOf(s)) << s;
    if (KindOf(s) == 6 || KindOf(s) == 7) { EXPECT_EQ(PageMember(s), MemberOf(s)) << s; }
  }
  EXPECT_EQ(PageKind(83), 2);
  EXPECT_EQ(PageKind(10), 3);
  EXPECT_EQ(PageKind(20), 8);
  // The mixes the page had stay with their buses.
  EXPECT_EQ(FindMix(64, 70), 8);
  EXPECT_EQ(FindMix(83, 77), 7);
  EXPECT_TRUE(PlainTexts().empty());
}

TEST_F(BuilderTest, ADirtyGridDoesNotReachAnApplyFromOutsideTheScreen) {
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < 20; ++r) Grid_SetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), kCellKind);
  Builder_InitFaderMap(0);
  Builder_ScanFaderKinds();
  Builder_ApplyConfiguration();
  const struct {
    int from, to, kind;
  } runs[] = {{0, 43, 0}, {44, 47, 15}, {48, 49, 7}, {50, 63, 3}, {64, 79, 5}};
  for (const auto& run : runs)
    for (int s = run.from; s <= run.to; ++s) EXPECT_EQ(PageKind(s), run.kind) << s;
  EXPECT_NE(PageKind(80), 0);
  EXPECT_NE(PageKind(81), 0);
  EXPECT_EQ(PageKind(83), 2);
  // Every AUX and MATRIX fader owns its mix, the hidden master one for each side.
  for (int s = 50; s < 80; ++s) EXPECT_GE(FindMix(s, 255), 0) << s;
  EXPECT_GE(FindMix(83, 48), 0);
  EXPECT_GE(FindMix(83, 49), 0);
}

TEST_F(BuilderTest, AMixHeldByAStripThatIsNoLongerABusIsFreedForTheLayout) {
  for (int m = 10; m < 48; ++m) SetMix(m, 60, 255);
  BuilderScreen_Enter();
  plat::ui::TakeShownMessageBoxes();
  Builder_ActOnCell(10, 4);
  Builder_ScanFaderKinds();
  EXPECT_TRUE(Builder_ApplyConfiguration());
  EXPECT_TRUE(PlainTexts().empty());
  EXPECT_GE(FindMix(10, 255), 0);
  EXPECT_EQ(FindMix(60, 255), -1);
}

TEST_F(BuilderTest, TheExternalMetersTakeTwoMixesOfTheMonitorStrip) {
  SetMix(9, 255, 255);
  BuilderScreen_Enter();
  EXPECT_EQ(Builder_State().monitor_pair_present, 0);
  const int used = Builder_State().mix_used;
  Builder_StateForTests().two_external_meters = 1;
  Builder_DrawMixGauge();
  EXPECT_EQ(Builder_State().mix_used, used + 2);
  Builder_ApplyConfiguration();
  const int left = FindMix(80, 80), right = FindMix(80, 81);
  EXPECT_GE(left, 0);
  EXPECT_GE(right, 0);
  EXPECT_LT(right, 48);
  // Applied again (a new show after leaving), the pair is not doubled.
  Builder_ApplyConfiguration();
  int pairs = 0;
  for (int m = 0; m < 48; ++m) pairs += MixOwner(m) == 80;
  EXPECT_EQ(pairs, 2);
  // Switched off again, the pair is freed.
  BuilderScreen_Enter();
  EXPECT_EQ(Builder_State().monitor_pair_present, 1);
  Builder_StateForTests().two_external_meters = 0;
  Builder_ApplyConfiguration();
  EXPECT_EQ(MixOwner(left), 255);
  EXPECT_EQ(MixOwner(right), 255);
}

TEST_F(BuilderTest, AnApplyRequestIsDoneOnEntryAndResetsEveryStrip) {
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 3);
  Page_Set(0, PageSection::Strips, 5, PageField::Level, 0, 0, 90);
  Builder_RequestApply();
  BuilderScreen_Enter();
  EXPECT_EQ(Builder_State().apply_request, 0);
  const int level = Page_Get(kPage, PageSection::Strips, 5, PageField::Level);
  EXPECT_NE(level, 3);
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 5, PageField::Level), level);
  // Entered again without a request, nothing is reset.
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 3);
  BuilderScreen_Enter();
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 5, PageField::Level), 3);
}
