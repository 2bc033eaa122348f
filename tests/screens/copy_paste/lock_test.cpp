// Copies of the console page under the outputs lock: the page plays the lock copy's outputs,
// and the channel clipboard, an overram from it and a paste onto it take its own.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include <algorithm>

#include "deskora/model/crossfade.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_copy.h"

namespace {

constexpr int kEqByte = page::kPcEq + page::kEqGraphic1 + 4;

std::uint8_t& EqOf(int buffer, int ch) { return PageBuf_Get(buffer)->bytes[page::ProcChannelOffset(ch) + kEqByte]; }

// Every output of the console page has its own equaliser byte (1 + ch % 90); the lock copy
// has 100 on each. The page, recalled under the lock, plays the lock's.
class UnderTheLock : public CopyPasteTest {
 protected:
  void SetUp() override {
    CopyPasteTest::SetUp();
    PageBuf_Copy(kPage, PageBuf_LockCopy());
    for (int ch = 0; ch < page::kProcChannelCount; ++ch) {
      EqOf(PageBuf_LockCopy(), ch) = 100;
      for (int p = 0; p < 10; ++p) EqOf(p, ch) = static_cast<std::uint8_t>(1 + ch % 90);
    }
    Lock_State().bytes[lockstate::kFlags] = 1;
    ASSERT_EQ(Sel_GetPage(), kPage);
    PageBuf_Recall(PageBuf_Live(), kPage);
    ASSERT_EQ(EqOf(kPage, 64), 100);
  }
  void TearDown() override {
    Xfade_Reset();
    PageBuf_GiveBackOwnOutputs();
    Lock_Clear();
    CopyPasteTest::TearDown();
  }
  // The outputs of buffer b that hold the lock's value.
  static int LockValues(int b) {
    int n = 0;
    for (int ch = 0; ch < page::kProcChannelCount; ++ch) n += EqOf(b, ch) == 100 ? 1 : 0;
    return n;
  }
};

TEST_F(UnderTheLock, TheChannelClipboardTakesThePagesOwnOutputs) {
  CopyPaste_Copy(64, 0);
  EXPECT_EQ(LockValues(PageBuf_ChannelClipboard()), 0);
  EXPECT_EQ(LockValues(kPage), page::kProcChannelCount) << "the board plays the lock's";
}

// A mix's overram from the console page onto page 2 and onto itself copies the mix's output
// channels: their own values, and the console page goes on playing the lock's.
TEST_F(UnderTheLock, AnOverramFromThePageCopiesItsOwnOutputs) {
  std::uint8_t* rec = SysCfg_GetRecord(0);
  std::fill(rec, rec + 20, 1);
  for (int ch = 0; ch < page::kProcChannelCount; ++ch) EqOf(2, ch) = 0;
  Overram_ClearSelection();
  ASSERT_EQ(Overram_ToggleStrip(64, 1), 1);
  Overram_SetPageMark(2, 1);
  Overram_SetPageMark(kPage, 1);
  Overram_Apply();
  int copied = 0;
  for (int ch = 0; ch < page::kProcChannelCount; ++ch) {
    if (EqOf(2, ch) == 0) continue;
    ++copied;
    EXPECT_EQ(EqOf(2, ch), 1 + ch % 90) << "output " << ch;
  }
  EXPECT_GT(copied, 0) << "the mix feeds outputs";
  EXPECT_EQ(LockValues(kPage), page::kProcChannelCount);
  EXPECT_EQ(LockValues(PageBuf_StoredBuffer(kPage)), 0) << "the page keeps its own";
}

// Half-way through a crossfade to page 4 the page left plays the lock's outputs still; a copy
// takes its own, and at the fade's end page 4 plays the lock's and the page left has its own.
TEST_F(UnderTheLock, AFadeGoesOnPlayingTheLocksOutputsAndACopyTakesThePagesOwn) {
  constexpr int kTarget = 4;
  State_Set(StateKey::CrossfadeTime, 64);
  Page_SetHeaderLong(kTarget, PageSection::Header, 0, PageField::FadeTime, 0, 0, 20);
  Page_Set(kTarget, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  Xfade_Start(kTarget);
  plat::ui::AdvanceTime(1000);
  Xfade_Step();
  ASSERT_EQ(Xfade_IsRunning(), 1);
  EXPECT_EQ(LockValues(kPage), page::kProcChannelCount);
  CopyPaste_Copy(64, 0);
  EXPECT_EQ(LockValues(PageBuf_ChannelClipboard()), 0);
  EXPECT_EQ(LockValues(kPage), page::kProcChannelCount) << "the fade goes on with the lock's";
  plat::ui::AdvanceTime(1500);
  Xfade_Step();
  Xfade_Step();
  ASSERT_EQ(Sel_GetPage(), kTarget);
  EXPECT_EQ(LockValues(kTarget), page::kProcChannelCount);
  EXPECT_EQ(LockValues(kPage), 0);
}

}  // namespace
