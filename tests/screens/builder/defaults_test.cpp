// Default layouts applied over what a page already holds, and a layout refused whole.
#include "deskora/model/console_state.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "tests/screens/builder/builder_fixture.h"

namespace {

// Builder, DEFAULT, OK and the operator's Ok.
int ApplyDefault(int model) {
  SysCfg_Set(29, model);
  BuilderScreen_Enter();
  Builder_InitFaderMap(model);
  Builder_ScanFaderKinds();
  Builder_StateForTests().modified = Builder_StateForTests().resources_changed = 1;
  msgbox_seam::QueueAnswers({1});
  return BuilderScreen_Leave();
}

}  // namespace

// Mixes still owned by strips that are no longer buses (a new show keeps the show-wide
// layout, blank on a first start) take no place from the layout's own.
TEST_F(BuilderTest, EveryConsoleModelsDefaultIsAppliedOverStaleMixes) {
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    Builder_ResetForTests();
    const int model = run % 4;
    if (run < 4) {
      for (int m = 10; m < 48; ++m) SetMix(m, 60, 255);  // an INPUT's
      SetMix(0, 72, 255);                                 // a strip without a kind
    } else {
      for (int m = 0; m < 50; ++m) SetMix(m, 0, 0);  // a show made from blank records
    }
    ASSERT_EQ(ApplyDefault(model), 1);
    EXPECT_EQ(PlainTexts(), std::vector<std::string>{});
    for (int s = 0; s < 80; ++s) {
      const int k = PageKind(s);
      EXPECT_EQ(k, KindOf(s)) << s;
      if ((k == 3 || k == 4 || k == 5) && Cell(s, k == 3 ? 4 : (k == 4 ? 3 : 16)) == kCellMix) {
        EXPECT_GE(FindMix(s, 255), 0) << s;
      }
      if (k == 7 && KindOf(83) == 2) { EXPECT_GE(FindMix(83, s), 0) << s; }
    }
    // Every mix left is a bus's or the monitoring's.
    for (int m = 0; m < 50; ++m) {
      const int o = MixOwner(m);
      if (o != 255) { EXPECT_TRUE(PageKind(o) == 9 || (PageKind(o) >= 2 && PageKind(o) <= 5)) << m << " " << o; }
    }
  }
}

TEST_F(BuilderTest, ALayoutWhoseMixesCannotBeHadChangesNothing) {
  BuilderScreen_Enter();
  for (int s = 0; s < 50; ++s) Builder_AssignFader(s, 3, 255);  // 50 AUX
  Builder_ScanFaderKinds();
  Builder_StateForTests().modified = Builder_StateForTests().resources_changed = 1;
  const auto page = Rec(kPage).bytes;
  const auto live = Rec(PageBuf_Live()).bytes;
  const auto state = State_Block().bytes;
  ASSERT_FALSE(Builder_ApplyConfiguration());
  const auto texts = PlainTexts();
  ASSERT_EQ(texts.size(), 1u);
  // It says what was not applied: the whole configuration.
  EXPECT_EQ(texts[0].rfind("NOT ENOUGH MIX RESOURCES FOR THIS CONFIGURATION\n", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("the fader configuration was not applied"), std::string::npos) << texts[0];
  EXPECT_TRUE(Rec(kPage).bytes == page);
  EXPECT_TRUE(Rec(PageBuf_Live()).bytes == live);
  EXPECT_TRUE(State_Block().bytes == state);
  // Leaving refuses the same way and keeps the screen's map.
  Builder_StateForTests().used_at_entry = 60;
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(BuilderScreen_Leave(), 0);
  EXPECT_EQ(PlainTexts().size(), 1u);
  EXPECT_TRUE(Rec(kPage).bytes == page);
  EXPECT_EQ(KindOf(49), 3);
}
