#include "deskora/model/effect_blocks.h"

#include <gtest/gtest.h>

#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include "pages_fixture.h"

namespace {

class EffectBlocksTest : public PagesTest {};

TEST_F(EffectBlocksTest, BlocksExistForEffectsBoardsAndNamedSlots) {
  EffectsBoard(0);
  FxSlot_SetName(26, 1, "SOMEFX");  // board slot 3, no effects board there
  PageBuf_Allocate();
  for (int buffer : {0, 499, 500, 506}) {
    EXPECT_NE(EffectBlock_Get(buffer, 0, 0), nullptr);
    EXPECT_NE(EffectBlock_Get(buffer, 7, 3), nullptr);
    EXPECT_NE(EffectBlock_Get(buffer, 24, 0), nullptr);  // the whole board slot of the name
    EXPECT_NE(EffectBlock_Get(buffer, 31, 3), nullptr);
    EXPECT_EQ(EffectBlock_Get(buffer, 8, 0), nullptr);
  }
  EXPECT_EQ(EffectBlock_Get(507, 0, 0), nullptr);
  EXPECT_EQ(EffectBlock_Get(0, 64, 0), nullptr);
  EXPECT_EQ(EffectBlock_Get(0, 0, 4), nullptr);
  EXPECT_EQ(EffectBlock_Get(-1, 0, 0), nullptr);
}

TEST_F(EffectBlocksTest, SlotNamesHoldAtMost31Characters) {
  FxSlot_SetName(3, 2, std::string(40, 'x'));
  EXPECT_EQ(FxSlot_GetName(3, 2), std::string(31, 'x'));
  EXPECT_EQ(State_Block().bytes[cs::kEffectSlots + (3 * 4 + 2) * 33 + 31], 0);
  FxSlot_SetPageIndependent(3, 2, true);
  EXPECT_TRUE(FxSlot_IsPageIndependent(3, 2));
  EXPECT_EQ(FxSlot_GetName(64, 0), "");
  FxSlot_SetName(-1, 0, "X");  // ignored
}

TEST_F(EffectBlocksTest, StereoFlagsFollowTheSlotTable) {
  FxPair_SetStereo(0, true);
  FxPair_SetStereo(31, true);
  FxPair_SetStereo(32, true);  // ignored
  FxPair_SetStereo(-1, true);  // ignored
  EXPECT_TRUE(FxPair_IsStereo(0));
  EXPECT_FALSE(FxPair_IsStereo(1));
  EXPECT_TRUE(FxPair_IsStereo(31));
  EXPECT_FALSE(FxPair_IsStereo(32));
  EXPECT_EQ(State_Block().bytes[cs::kMonoFlags + 31], 1);
  EXPECT_EQ(State_Block().bytes[cs::kMonoFlags + 32], 0);  // the insert resources after them
  FxPair_SetStereo(0, false);
  EXPECT_FALSE(FxPair_IsStereo(0));
}

TEST_F(EffectBlocksTest, StoreCompareApplyOnTheCurrentPage) {
  EffectsBoard(0);
  PageBuf_Allocate();
  State_Set(StateKey::CurrentPage, 2);
  FakePlugin& p = Place(1, 0, "REVERB", 144, 0x11);

  EXPECT_EQ(PageFx_Compare(1, 0), 1);
  PageFx_Store(1, 0);
  EXPECT_EQ(HalfSize(2, 1, 0), 144);
  EXPECT_EQ(Half(2, 1, 0)[143], 0x11);
  EXPECT_EQ(Half(2, 1, 0)[144], 0);
  EXPECT_EQ(PageFx_Compare(1, 0), 0);

  // Equal settings are not sent again; other settings of the same size are.
  calls_.clear();
  PageFx_Apply(1, 0);
  EXPECT_EQ(calls_, std::vector<std::string>{"1/0 get"});
  StoreHalf(2, 1, 0, 144, 0x22);
  PageFx_Apply(1, 0);
  EXPECT_EQ(p.context[0], 0x22);

  PageFx_Reset(1, 0);
  EXPECT_EQ(p.context[0], 0xDE);
}

TEST_F(EffectBlocksTest, APageIndependentSlotUsesTheLiveBlock) {
  EffectsBoard(0);
  PageBuf_Allocate();
  Place(0, 3, "DELAY", 16, 0x33);
  FxSlot_SetPageIndependent(0, 3, true);
  PageFx_Store(0, 3);
  EXPECT_EQ(HalfSize(PageBuf_Live(), 0, 3), 16);
  EXPECT_EQ(HalfSize(0, 0, 3), 0);
}

// Sizes a block half cannot hold, a refused write and missing instance parts never reach
// memory outside the work buffer and the block.
TEST_F(EffectBlocksTest, ContextSizesOutsideTheBlockAreRefused) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& p = Place(0, 0, "BIG", 600, 0x44);
  for (int32_t size : {-1, 0, 501}) {
    SCOPED_TRACE(size);
    p.reported_size = size;
    calls_.clear();
    std::memset(EffectBlock_Get(0, 0, 0), 0, fxblock::kSize);
    EXPECT_EQ(PageFx_Compare(0, 0), 0);
    PageFx_Store(0, 0);
    EXPECT_EQ(HalfSize(0, 0, 0), 0);
    EXPECT_EQ(Half(0, 0, 0)[0], 0);
    PageFx_Apply(0, 0);
    EXPECT_EQ(calls_, std::vector<std::string>{"0/0 reset 1"});
  }
}

TEST_F(EffectBlocksTest, ARefusedSetGivesTheDefaults) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& p = Place(0, 0, "COMP", 32, 0x01);
  StoreHalf(0, 0, 0, 32, 0x02);
  p.set_result = FXGUI_ERR_SIZE;
  PageFx_Apply(0, 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"0/0 get", "0/0 set", "0/0 reset 1"}));
  EXPECT_EQ(p.context[0], 0xDE);
}

TEST_F(EffectBlocksTest, NoInstanceOrNoKindEntryDoesNothing) {
  EffectsBoard(0);
  PageBuf_Allocate();
  EXPECT_EQ(PageFx_Compare(5, 1), 0);
  PageFx_Store(5, 1);
  PageFx_Apply(5, 1);
  PageFx_Reset(5, 1);
  Place(5, 1, "EQ", 8, 0x05);
  Kavi_SystemRecord().racks[0].slots[0].instances[5][1]->kind = nullptr;
  EXPECT_EQ(PageFx_Compare(5, 1), 0);
  PageFx_Store(5, 1);
  PageFx_Apply(5, 1);
  PageFx_Reset(5, 1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(HalfSize(0, 5, 1), 0);
}

// The plug-in's name is compared on its first 16 bytes; a stored size that differs resets.
TEST_F(EffectBlocksTest, NameAndSizeDecideBetweenSetAndReset) {
  EffectsBoard(0);
  PageBuf_Allocate();
  struct Case {
    const char* slot_name;
    int stored_size;
    const char* expected_last;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPxyz", 20, "set"},   // differs only beyond 16 bytes
      {"ABCDEFGHIJKLMNOQ", 20, "reset 1"},  // differs within 16 bytes
      {"ABCDEFGHIJKLMNOPqrs", 24, "reset 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot_name);
    calls_.clear();
    Place(2, 2, "ABCDEFGHIJKLMNOPqrs", 20, 0x07, c.slot_name);
    StoreHalf(0, 2, 2, c.stored_size, 0x08);
    PageFx_Apply(2, 2);
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back(), std::string("2/2 ") + c.expected_last);
  }
}

TEST_F(EffectBlocksTest, PageCopyTakesBlocksOnlyOfEffectsBoards) {
  EffectsBoard(0);
  FxSlot_SetName(16, 0, "NAMED");  // board slot 2: blocks, but no effects board
  PageBuf_Allocate();
  StoreHalf(1, 0, 0, 10, 0x0A);
  StoreHalf(1, 16, 0, 10, 0x0B);
  State_SetAt(StateKey::PageSelected, 1, 0, 0, 1);
  Rec(1).bytes[1000] = 0x5A;
  PageBuf_Copy(1, 2);
  EXPECT_EQ(Rec(2).bytes[1000], 0x5A);
  EXPECT_EQ(Half(2, 0, 0)[0], 0x0A);
  EXPECT_EQ(Half(2, 16, 0)[0], 0);
  EXPECT_EQ(State_GetAt(StateKey::PageSelected, 2, 0, 0), 1);
  PageBuf_Copy(1, 507);  // ignored
  PageBuf_Copy(-1, 2);
}

// The page on stage removed: the plug-ins take the blocks of the page that takes its place,
// but a turn made meanwhile on a page-free slot is the show's, stored before, and stays; so do
// the removed page's own turns go nowhere. The same as a page change.
TEST_F(EffectBlocksTest, TheRemovalOfThePageOnStageKeepsAPageFreeTurn) {
  EffectsBoard(0);
  State_Set(StateKey::PageCount, 3);
  PageBuf_Allocate();
  FakePlugin& free = Place(0, 0, "STEREON", 12, 0x15);
  FxSlot_SetPageIndependent(0, 0, true);
  FakePlugin& paged = Place(0, 1, "DELAY", 12, 0x01);
  for (const auto& [rack, slot] : {std::pair{0, 0}, std::pair{0, 1}}) PageFx_Store(rack, slot);
  StoreHalf(1, 0, 1, 12, 0x02);  // the next page's own delay
  uint8_t turned = 0x25;
  for (const auto& change : {std::function<void()>([] { PageBuf_DeletePage(0, 0); }),
                             std::function<void()>([] { Sel_GotoPage(1); })}) {
    SCOPED_TRACE(turned);
    std::fill(free.context.begin(), free.context.end(), turned);
    std::fill(paged.context.begin(), paged.context.end(), 0x09);
    change();
    EXPECT_EQ(free.context, std::vector<uint8_t>(12, turned));
    EXPECT_EQ(Half(PageBuf_Live(), 0, 0)[0], turned);
    EXPECT_EQ(paged.context, std::vector<uint8_t>(12, 0x02));
    StoreHalf(1, 0, 1, 12, 0x02);
    ++turned;
  }
}

}  // namespace
