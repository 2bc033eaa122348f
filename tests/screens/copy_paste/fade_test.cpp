// Copy, lock, overram and paste during a crossfade: each reads and writes the page the fade
// leaves as recalled, never its half-faded values, and the fade goes on without a jump.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include "deskora/model/crossfade.h"
#include "deskora/model/page_copy.h"

namespace {

// Strips 3 and 5 (INPUT, buses 3 and 5) at fader step 50 on the current page and 100 on
// page 4, whose fade time is 2 s; the fade from the one to the other is 1 s in (step 75).
class DuringAFade : public CopyPasteTest {
 protected:
  static constexpr int kTarget = 4;

  void SetUp() override {
    CopyPasteTest::SetUp();
    State_Set(StateKey::CrossfadeTime, 64);  // speed 1.0
    for (int s : {3, 5})
      for (PageSection section : {PageSection::Strips, PageSection::Buses}) {
        Page_Set(kPage, section, s, PageField::Level, 0, 0, Gain_StepToDb(50));
        Page_Set(kTarget, section, s, PageField::Level, 0, 0, Gain_StepToDb(100));
      }
    Page_SetHeaderLong(kTarget, PageSection::Header, 0, PageField::FadeTime, 0, 0, 20);
    Page_Set(kTarget, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
    Page_Set(kPage, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
    Xfade_Start(kTarget);
    StepAfter(1000);
    ASSERT_EQ(Step(kPage, 3), 75) << "half-way";
  }
  void TearDown() override {
    Xfade_Reset();
    Lock_Clear();
    CopyPasteTest::TearDown();
  }
  static void StepAfter(int ms) {
    plat::ui::AdvanceTime(ms);
    Xfade_Step();
  }
  static int Step(int page, int strip, PageSection section = PageSection::Buses) {
    return Gain_DbToStep(Page_Get(page, section, strip, PageField::Level));
  }
  // The fade to its end, on its target.
  static void Finish() {
    StepAfter(1500);
    Xfade_Step();
    ASSERT_EQ(Xfade_IsRunning(), 0);
    ASSERT_EQ(State_Get(StateKey::CurrentPage), kTarget);
  }
};

TEST_F(DuringAFade, CopyAndLockTakeThePageLeftAsRecalled) {
  CopyPaste_Copy(3, 0);
  EXPECT_EQ(Step(PageBuf_ChannelClipboard(), 3), 50) << "the clipboard";
  Lock_Set(0, 0, 0, "");
  EXPECT_EQ(Step(PageBuf_LockCopy(), 3), 50) << "the lock's copy, saved in LOCK.CFG";
  StepAfter(500);
  EXPECT_EQ(Step(kPage, 3), 87) << "the fade goes on";
}

// Strip 3 over strip 5 of page 2 and of the page left (to itself: nothing changes there
// but its mark).
TEST_F(DuringAFade, OverramCopiesFromAndOntoPagesAsRecalled) {
  SetOptions(0, {copyflag::kLevel});
  Overram_ClearSelection();
  ASSERT_EQ(Overram_ToggleStrip(3, 1), 1);
  Overram_SetPageMark(2, 1);
  Overram_SetPageMark(kPage, 1);
  Overram_Apply();
  EXPECT_EQ(Step(2, 3), 50) << "page 2";
  EXPECT_EQ(Step(kPage, 3), 75) << "the page left still sounds half-way";
  Finish();
  EXPECT_EQ(Step(kPage, 3), 50) << "the page left as recalled";
  EXPECT_EQ(Page_Get(kPage, PageSection::Header, 0, PageField::Modified), 1);
}

// Strip 3 pasted on strip 5 of the page left: the paste stays in that page, the fade goes on
// from it without a jump, and the page left keeps its own values around it.
TEST_F(DuringAFade, APasteLandsOnThePageLeftAsRecalled) {
  CopyPaste_Copy(3, 0);
  Paste_Prepare();
  Paste_ToggleDestination(5);
  SetOptions(1, {copyflag::kLevel});
  ASSERT_EQ(Paste_Apply(SysCfg_GetRecord(1)), 0);
  EXPECT_EQ(Step(kPage, 3), 75) << "no jump";
  EXPECT_EQ(Step(kPage, 5), 75) << "mixed from step 50";
  Finish();
  EXPECT_EQ(Step(kPage, 5), 50) << "the paste, as recalled";
  EXPECT_EQ(Step(kPage, 3), 50) << "the page left as recalled";
  EXPECT_EQ(Page_Get(kPage, PageSection::Header, 0, PageField::Modified), 1);
}

}  // namespace
