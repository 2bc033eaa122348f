// Overram: the check, the copy into marked pages only, the page marks kept in the show.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include "deskora/model/page_copy.h"

namespace {

class Overram : public CopyPasteTest {
 protected:
  static int StripLevel(int page, int strip) { return Page_Get(page, PageSection::Strips, strip, PageField::Level); }
  static int BusLevel(int page, int bus) { return Page_Get(page, PageSection::Buses, bus, PageField::Level); }
  static void AllOptions(int record) {
    std::uint8_t* rec = SysCfg_GetRecord(record);
    std::memset(rec, 1, 20);
  }
};

TEST_F(Overram, CheckAnswersInOrder) {
  Overram_ClearSelection();
  struct Case {
    int options;
    bool page;
    int strip;  // selected strip, -1 none
    int expected;
  };
  const Case cases[] = {
      {0, true, 5, 2},   // no option wins over everything
      {3, false, 5, 0},  // no page
      {3, true, -1, 1},  // a page, nothing selected
      {3, true, 5, 3},
      {3, true, 71, 3},  // a follower selects the bus it stands for
  };
  for (const Case& c : cases) {
    Overram_ClearSelection();
    for (int p = 0; p < 10; ++p) Overram_SetPageMark(p, 0);
    if (c.page) Overram_SetPageMark(2, 1);
    if (c.strip >= 0) { EXPECT_EQ(Overram_ToggleStrip(c.strip, 1), 1); }
    EXPECT_EQ(Overram_Check(c.options), c.expected) << c.options << " " << c.strip;
  }
  EXPECT_EQ(Overram_Selection().buses[64], 1);
  // SPEED, MONITOR and empty strips are never selectable.
  for (int s : {78, 80, 72}) EXPECT_EQ(Overram_ToggleStrip(s, 1), 0) << s;
}

TEST_F(Overram, WritesIntoMarkedPagesOnly) {
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 600);
  Page_Set(kPage, PageSection::Buses, 5, PageField::Level, 0, 0, 610);
  Page_Set(kPage, PageSection::Strips, 6, PageField::Level, 0, 0, 620);
  Page_Set(kPage, PageSection::Buses, 6, PageField::Level, 0, 0, 630);
  std::vector<std::vector<std::uint8_t>> before;
  for (int p = 0; p < 10; ++p) before.push_back(Bytes(p));
  AllOptions(0);
  Overram_ClearSelection();
  ASSERT_EQ(Overram_ToggleStrip(5, 1), 1);
  EXPECT_EQ(Overram_Selection().buses[5], 1);
  Overram_SetPageMark(2, 1);
  Overram_SetPageMark(4, 1);
  Overram_Apply();
  for (int p = 0; p < 10; ++p) {
    if (p == 2 || p == 4) {
      EXPECT_EQ(StripLevel(p, 5), 600) << p;
      EXPECT_EQ(BusLevel(p, 5), 610) << p;
      EXPECT_NE(StripLevel(p, 6), 620) << p;
      EXPECT_NE(BusLevel(p, 6), 630) << p;
      EXPECT_EQ(Rec(p).bytes[page::kHdrModified], 1) << p;
    } else {
      EXPECT_TRUE(Bytes(p) == before[static_cast<std::size_t>(p)]) << p;
    }
  }
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress").back(), "MsgBox_Progress OVERRAM IN PROGRESS.. -1");
}

TEST_F(Overram, ByMouseOnTheScreen) {
  Page_Set(kPage, PageSection::Strips, 5, PageField::Level, 0, 0, 600);
  const auto page3 = Bytes(7);
  AllOptions(0);
  State_SetAt(StateKey::PageSelected, 2, 0, 0, 0);
  Screen_Request(kScreenOverram);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenOverram));
  // Nothing marked yet: the button refuses.
  msgbox_seam::Reset();
  Click(550, 572);
  EXPECT_EQ(Oks(), std::vector<std::string>{"MsgBox_Ok NO PAGE SELECTED"});
  // Strip 5's button, then a mark on page 2 of the list (right press).
  Click(Strip_GetX(5) + 2, 530);
  EXPECT_EQ(Overram_Selection().strips[5], 1);
  At(147, 580, 80 + 2 + 2 * 15 + 7);
  Screen_Run();
  Run(1);
  EXPECT_EQ(Overram_GetPageMark(2), 1);
  Click(550, 572);
  Run(2);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  EXPECT_EQ(StripLevel(2, 5), 600);
  EXPECT_TRUE(Bytes(7) == page3);
  // Leaving kept the marks in the show.
  EXPECT_EQ(State_GetAt(StateKey::PageSelected, 2, 0, 0), 1);
  EXPECT_EQ(State_GetAt(StateKey::PageSelected, 4, 0, 0), 0);
}

TEST_F(Overram, RangeEventFlipsChannelsAndMasterFollowers) {
  Screen_Request(kScreenOverram);
  Run(2);
  struct Case {
    int current, value1;
    std::vector<int> strips;  // flipped; value1 clamped to the last strip
  };
  // 70 and 71 follow other strips than 83; 77 follows the MASTER; 72..76 and 82 are empty.
  const std::vector<Case> cases = {{10, 13, {11, 12, 13}}, {10, 8, {8, 9}}, {66, 250, {67, 68, 69, 77, 79, 83}}};
  for (const Case& c : cases) {
    Overram_ClearSelection();
    Sel_SetStrip(c.current, 1);
    Run(1);
    Surface(193, c.value1);
    std::vector<int> flipped;
    for (int s = 0; s < 84; ++s)
      if (Overram_ToggleStrip(s, 0) != 0) flipped.push_back(s);
    EXPECT_EQ(flipped, c.strips) << c.current << " " << c.value1;
  }
}

TEST_F(Overram, FaderFreeKeepsMarksInThePageGroup) {
  Rec(4).bytes[page::kPageGroup] = 9;
  State_SetAt(StateKey::FaderFree, 5, 0, 0, 1);
  State_SetAt(StateKey::PageSelected, 2, 0, 0, 1);
  State_SetAt(StateKey::PageSelected, 4, 0, 0, 1);
  Screen_Request(kScreenOverram);
  Run(2);
  ASSERT_EQ(Overram_GetPageMark(4), 1);
  msgbox_seam::Reset();
  Overram_ToggleStrip(5, 1);
  Run(1);
  EXPECT_EQ(Overram_GetPageMark(4), 0);
  EXPECT_EQ(Overram_GetPageMark(2), 1);
  EXPECT_EQ(Oks(), std::vector<std::string>{"MsgBox_Ok Only Pages Of PageGroup are selectables with fader free"});
}

// The apply itself keeps FADER FREE strips and buses owned through their page group inside
// the current page's group, whatever pages are marked.
TEST_F(Overram, GroupBoundStripsAndBusesStayInThePageGroup) {
  Rec(4).bytes[page::kPageGroup] = 9;
  for (int s : {5, 6}) {
    Page_Set(kPage, PageSection::Strips, s, PageField::Level, 0, 0, 600 + s);
    Page_Set(kPage, PageSection::Buses, s, PageField::Level, 0, 0, 610 + s);
  }
  AllOptions(0);
  Overram_ClearSelection();
  ASSERT_EQ(Overram_ToggleStrip(5, 1), 1);
  ASSERT_EQ(Overram_ToggleStrip(6, 1), 1);
  State_SetAt(StateKey::FaderFree, 6, 0, 0, 1);
  State_SetAt(StateKey::BusFlag, 5, 0, 0, 1);
  Overram_SetPageMark(2, 1);
  Overram_SetPageMark(4, 1);
  const int strip6 = StripLevel(4, 6), bus5 = BusLevel(4, 5);
  Overram_Apply();
  // Same group: everything.
  EXPECT_EQ(StripLevel(2, 5), 605);
  EXPECT_EQ(BusLevel(2, 5), 615);
  EXPECT_EQ(StripLevel(2, 6), 606);
  EXPECT_EQ(BusLevel(2, 6), 616);
  // Another group: the plain strip and bus only.
  EXPECT_EQ(StripLevel(4, 5), 605);
  EXPECT_EQ(BusLevel(4, 5), bus5);
  EXPECT_EQ(StripLevel(4, 6), strip6);
  EXPECT_EQ(BusLevel(4, 6), 616);
}

}  // namespace
