// Page copy, delete, insert and recall of the page-buffer table.
#include <gtest/gtest.h>

#include <set>

#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_quit.h"
#include "tests/support/scripted_operator.h"
#include "pages_fixture.h"
#include "tests/support/call_record.h"

namespace {

class PageBufferOpsTest : public PagesTest {
 protected:
  // Pages 0..count-1 tagged by a byte of their note, so that moves can be followed.
  void TagPages(int count) {
    State_Set(StateKey::PageCount, count);
    for (int p = 0; p < count; ++p) Rec(p).bytes[page::kNote] = static_cast<uint8_t>('a' + p);
  }
  static char Tag(int p) { return static_cast<char>(Rec(p).bytes[page::kNote]); }
  static std::string Tags(int count) {
    std::string s;
    for (int p = 0; p < count; ++p) s += Tag(p);
    return s;
  }
};

TEST_F(PageBufferOpsTest, DeletingTheOnlyPageOrOnePastTheCountDoesNothing) {
  TagPages(1);
  PageBuf_DeletePage(0, 0);
  EXPECT_EQ(State_Get(StateKey::PageCount), 1);
  TagPages(3);
  PageBuf_DeletePage(3, 0);
  PageBuf_DeletePage(-1, 0);
  EXPECT_EQ(State_Get(StateKey::PageCount), 3);
  EXPECT_EQ(Tags(3), "abc");
  EXPECT_TRUE(call_record::calls.empty());
}

TEST_F(PageBufferOpsTest, DeletingClosesTheGapAndMovesCurrentAndPreview) {
  struct Case {
    int current, deleted, ask;
    std::string tags;
    int new_current;
  } cases[] = {
      {2, 2, 0, "abde", 1},  // the current page n > 0: n - 1 becomes current
      {0, 0, 1, "bcde", 0},  // page 0 while current: index 0 stays, now the former page 1
      {4, 1, 0, "acde", 3},
      {1, 3, 0, "abce", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    call_record::Reset();
    TagPages(5);
    State_Set(StateKey::CurrentPage, c.current);
    Sel_SetPreviewPage(4);
    Rec(c.deleted).bytes[page::kHdrModified] = 1;
    msgbox_seam::TakeAskedTexts();
    msgbox_seam::QueueAnswers({0});
    PageBuf_DeletePage(c.deleted, c.ask);
    EXPECT_EQ(State_Get(StateKey::PageCount), 4);
    EXPECT_EQ(Tags(4), c.tags);
    EXPECT_EQ(State_Get(StateKey::CurrentPage), c.new_current);
    EXPECT_EQ(Sel_GetPreviewPage(), 3);
    // The modified page is offered for saving first when asked.
    size_t asked = 0;
    for (const auto& text : msgbox_seam::TakeAskedTexts()) asked += text.rfind("save ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(asked, c.ask ? 1u : 0u);
    msgbox_seam::Reset();
  }
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J/SHOW1/SHOW1.CFG"));
}

TEST_F(PageBufferOpsTest, InsertingOpensAGapFilledFromAPageFile) {
  TagPages(4);
  State_Set(StateKey::CurrentPage, 2);
  Sel_SetPreviewPage(3);
  PageBuf_InsertPage("SHOW1", "SHOW1", "NOFILE", "FRESH", 1, 7);
  EXPECT_EQ(State_Get(StateKey::PageCount), 5);
  EXPECT_EQ(Tag(0), 'a');
  EXPECT_EQ(Tag(2), 'b');
  EXPECT_EQ(Tag(4), 'd');
  EXPECT_EQ(Page_GetText(1, PageSection::Header, 0, PageField::PageName), "FRESH");
  EXPECT_EQ(Rec(1).bytes[page::kPageGroup], 7);
  EXPECT_EQ(Page_GetHeaderLong(1, PageSection::Header, 0, PageField::TimecodeTrigger),
            static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 3);
  EXPECT_EQ(Sel_GetPreviewPage(), 4);
  EXPECT_EQ(ReadAll(PagePath("FRESH")).size(), 135843u);
}

// What holds a page by its identity finds it wherever inserts, removals and a row move put it;
// a page removed, and the pages of a show before, are found nowhere.
TEST_F(PageBufferOpsTest, APageIsFoundByItsIdentityWhereverItMoved) {
  TagPages(4);
  const PageId b = PageBuf_IdOf(1), d = PageBuf_IdOf(3);
  EXPECT_NE(b, d);
  EXPECT_EQ(PageBuf_IdOf(4), kNoPageId);
  EXPECT_EQ(PageBuf_RowOf(kNoPageId), -1);
  // The page on air under OFF LINE, where a page is inserted: it stays on its page.
  Sel_SetPreviewPage(1);
  PageBuf_InsertPage("SHOW1", "SHOW1", "NOFILE", "FRESH", 1, -1);
  EXPECT_EQ(PageBuf_RowOf(b), 2);
  EXPECT_EQ(PageBuf_RowOf(d), 4);
  EXPECT_EQ(Sel_GetPreviewPage(), 2);
  const PageId fresh = PageBuf_IdOf(1);
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, d);

  PageBuf_DeletePage(2, 0);
  EXPECT_EQ(PageBuf_RowOf(b), -1);
  EXPECT_EQ(PageBuf_RowOf(d), 3);
  EXPECT_EQ(PageBuf_RowOf(fresh), 1);

  // A row move: from row 3 to row 0, with its identity.
  PageBuf_MovePage(3, 0);
  EXPECT_EQ(PageBuf_RowOf(d), 0);
  EXPECT_EQ(PageBuf_RowOf(fresh), 2);

  PageBuf_ForgetIds();
  EXPECT_EQ(PageBuf_RowOf(d), -1);
  EXPECT_NE(PageBuf_IdOf(0), d);
}

// A move changes the order of the pages and nothing else: each page keeps its bytes, its
// change state and its mark, the page current stays current, and no page file is read or
// written.
TEST_F(PageBufferOpsTest, AMoveChangesTheOrderAlone) {
  const struct Case {
    int from, to, current;
    std::string tags;
    int new_current;
  } cases[] = {
      {1, 3, 1, "acdbe", 3},  // the current page moved down
      {3, 0, 3, "dabce", 0},  // and up
      {1, 3, 2, "acdbe", 1},  // a page moved past the current one
      {4, 1, 2, "aebcd", 3},
      {0, 4, 4, "bcdea", 3},
      {3, 1, 4, "adbce", 4},  // a page moved on one side of it
      {2, 2, 2, "abcde", 2},  // nothing: the same row, or one outside the show
      {5, 0, 2, "abcde", 2},
      {0, -1, 2, "abcde", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    TagPages(5);
    for (int p = 0; p < 5; ++p) {
      Rec(p).bytes[page::kHdrModified] = p == 1 ? 1 : 0;
      State_SetAt(StateKey::PageSelected, p, 0, 0, p == 3 ? 1 : 0);
    }
    State_Set(StateKey::CurrentPage, c.current);
    const PageId b = PageBuf_IdOf(1);
    const unsigned order = State_PageOrder();
    PageBuf_MovePage(c.from, c.to);
    EXPECT_EQ(Tags(5), c.tags);
    EXPECT_EQ(State_Get(StateKey::PageCount), 5);
    EXPECT_EQ(State_Get(StateKey::CurrentPage), c.new_current);
    EXPECT_EQ(State_PageOrder() != order, c.tags != "abcde") << "whatever shows the pages draws them again";
    for (int p = 0; p < 5; ++p) {
      EXPECT_EQ(Page_Get(p, PageSection::Header, 0, PageField::Modified), Tag(p) == 'b' ? 1 : 0) << p;
      EXPECT_EQ(State_GetAt(StateKey::PageSelected, p, 0, 0), Tag(p) == 'd' ? 1 : 0) << p;
    }
    EXPECT_EQ(Tag(PageBuf_RowOf(b)), 'b');
  }
  for (const std::string& name : Entries(root_ / "FILES12J/SHOW1"))
    EXPECT_EQ(name.find(".PGE"), std::string::npos) << name << ": the show file records the order alone";
}

TEST_F(PageBufferOpsTest, InsertingIsRefusedAtFiveHundredPagesOrPastTheEnd) {
  TagPages(3);
  PageBuf_InsertPage("SHOW1", "SHOW1", "A", "B", 4, -1);
  EXPECT_EQ(State_Get(StateKey::PageCount), 3);
  State_Set(StateKey::PageCount, 500);
  PageBuf_InsertPage("SHOW1", "SHOW1", "A", "B", 0, -1);
  EXPECT_EQ(State_Get(StateKey::PageCount), 500);
  EXPECT_TRUE(Entries(root_ / "FILES12J/SHOW1").empty());
}

// A page file that cannot be read is never overwritten with the defaults it left: the
// insert from it is refused, and the page it left is not offered for saving at quit.
TEST_F(PageBufferOpsTest, ADamagedPageFileIsNeverReplacedByADefaultPage) {
  PageInit_ResetPage(3, "SONG");
  Page_Set(3, PageSection::Strips, 4, PageField::Level, 0, 0, -120);
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  auto file = ReadAll(PagePath("SONG"));
  file[500] ^= 0xFF;
  WriteAll(PagePath("SONG"), file);
  TagPages(4);
  State_Set(StateKey::CurrentPage, 2);
  ShownTexts();

  PageBuf_InsertPage("SHOW1", "SHOW1", "SONG", "SONG", 1, 7);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + PagePath("SONG").string()});
  EXPECT_EQ(State_Get(StateKey::PageCount), 4);
  EXPECT_EQ(Tags(4), "abcd");
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  EXPECT_EQ(ReadAll(PagePath("SONG")), file);

  // A page that was modified before the failed load, and another modified page so that the
  // quit question comes and is answered "Yes all".
  WriteAll(PagePath("SONG"), file);
  Rec(1).bytes[page::kHdrModified] = 1;
  EXPECT_EQ(PageFile_Load(1, 2, "SHOW1", "SONG"), 0);
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::Modified), 0);
  Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "OTHER");
  Rec(0).bytes[page::kHdrModified] = 1;
  ShownTexts();
  msgbox_seam::QueueAnswers({1});
  Show_Quit(1);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Save page OTHER"});
  EXPECT_TRUE(Show_IsQuitting());
  Show_ResetQuitForTests();
  EXPECT_TRUE(std::filesystem::exists(PagePath("OTHER")));
  // The open show's damaged file went aside at its load, before anything could replace it.
  EXPECT_EQ(ReadAll(PagePath("SONG", "BAD")), file);
}

// A page inserted from a file of the show (EDIT's INSERT, INSERT AS) answers neither its
// source's time code nor its program change: the source may be in the show still.
TEST_F(PageBufferOpsTest, AnInsertedPageTakesNoCueOfItsFile) {
  PageInit_ResetPage(3, "SONG");
  Rec(3).bytes[page::kNote] = 'z';
  Page_Set(3, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 1);
  Page_Set(3, PageSection::Header, 0, PageField::MidiBank, 0, 0, 3);
  Page_SetHeaderLong(3, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x01010000);
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  TagPages(4);
  PageBuf_InsertPage("SHOW1", "SHOW1", "SONG", "COPY", 1, -1);
  ASSERT_EQ(State_Get(StateKey::PageCount), 5);
  EXPECT_EQ(Tag(1), 'z') << "the file's page";
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiProgram), 255);
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::MidiBank), 255);
  EXPECT_EQ(Page_GetHeaderLong(1, PageSection::Header, 0, PageField::TimecodeTrigger),
            static_cast<int32_t>(0xFF000000u));
  // As saved.
  EXPECT_EQ(PageFile_Load(2, 2, "SHOW1", "COPY"), 1);
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::MidiBank), 255);
}

TEST_F(PageBufferOpsTest, IsolationItemsGiveTheirCopyFlags) {
  struct Case {
    int item;
    std::set<int> flags;
  } cases[] = {
      {2, {0, 1, 2, 4}}, {3, {6}},   {4, {17}},  {5, {3}},   {6, {7}},   {7, {8}},   {8, {9}},  {9, {10}},
      {10, {11}},        {11, {12}}, {12, {13}}, {13, {5}},  {14, {14}}, {15, {15}}, {16, {16}}, {0, {}},
  };
  for (StateKey key : {StateKey::RelaxStrips, StateKey::RelaxBuses, StateKey::RelaxMixes}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.item);
      State_SetAt(key, 3, c.item, 0, 1);
      const CopyOptions options = PageBuf_IsolationMask(3, key);
      for (int f = 0; f < 20; ++f) EXPECT_EQ(options.flags[f], c.flags.count(f) ? 1 : 0) << f;
      State_SetAt(key, 3, c.item, 0, 0);
    }
  }
}

class RecallTest : public PageBufferOpsTest {
 protected:
  void SetUp() override {
    PageBufferOpsTest::SetUp();
    for (int p : {1, 2}) PageInit_ResetPage(p, "P");
    for (int b = 0; b < page::kBusCount; ++b) {
      Page_Set(1, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
      Page_Set(1, PageSection::Buses, b, PageField::SubIndex, 0, 0, 255);
    }
    Page_Set(1, PageSection::Buses, 7, PageField::Owner, 0, 0, 5);  // strip 5's own bus
    for (int s = 0; s < page::kStripCount; ++s) Page_Init(1, PageSection::Strips, s, PageField::Level, 0, 0, -100);
    for (int b = 0; b < page::kBusCount; ++b) Page_Init(1, PageSection::Buses, b, PageField::Level, 0, 0, -200);
    for (int m = 0; m < page::kMixCount; ++m) Page_Init(1, PageSection::Mixes, m, PageField::Level, 0, 0, -300);
    Page_Init(1, PageSection::ProcChannels, 3, PageField::Gain, 0, 0, 20);
  }
  // Offsets at which page 2 differs from what it was.
  std::set<int> Changed(const std::array<uint8_t, page::kSize>& before) const {
    std::set<int> out;
    for (int i = 0; i < page::kSize; ++i)
      if (Rec(2).bytes[i] != before[i]) out.insert(i);
    return out;
  }
};

TEST_F(RecallTest, NoIsolationFlagCopiesNothing) {
  const auto before = Rec(2).bytes;
  PageBuf_Recall(1, 2);
  EXPECT_TRUE(Changed(before).empty());
}

TEST_F(RecallTest, FaderlevelOnAStripTakesItsLevelAndItsOwnBusLevel) {
  State_SetAt(StateKey::RelaxStrips, 5, 12, 0, 1);
  const auto before = Rec(2).bytes;
  PageBuf_Recall(1, 2);
  EXPECT_EQ(Page_Get(2, PageSection::Strips, 5, PageField::Level), -100);
  EXPECT_EQ(Page_Get(2, PageSection::Buses, 7, PageField::Level), -200);
  const int strip = page::StripOffset(5) + page::kStLevel;
  const int bus = page::BusOffset(7) + page::kBuLevel;
  // The level bytes, and the copy's mark on the bus (its byte 9).
  for (int offset : Changed(before)) {
    EXPECT_TRUE(offset == strip || offset == strip + 1 || offset == bus || offset == bus + 1 ||
                offset == page::BusOffset(7) + 9)
        << offset;  // never the modified flag: tracking is suspended
  }
}

// With the outputs locked the page the board plays - the current page - takes, on every
// processing channel, the fields the lock refuses to the operator (the mute among them) from
// the lock copy; a page recalled into while not current keeps its own. The page's own values
// wait aside: a store writes them, and they come back when another page is recalled and at
// UNLOCK.
TEST_F(RecallTest, TheCurrentPagePlaysTheLockedOutputsAndKeepsItsOwn) {
  auto& lock = Rec(PageBuf_LockCopy()).bytes;
  lock = Rec(2).bytes;
  const int c3 = page::ProcChannelOffset(3);
  const int c90 = page::ProcChannelOffset(90);
  lock[c3 + page::kPcGain] = 50;
  lock[c3 + page::kPcEq + page::kEqGraphic1 + 4] = 90;
  lock[c90 + page::kPcGain] = 51;
  lock[c90 + page::kPcFlags] |= 0x01;
  lock[c3 + page::kPcShortName] = 'L';
  const auto own1 = Rec(1).bytes;
  const auto own2 = Rec(2).bytes;
  Lock_State().bytes[lockstate::kFlags] = 1;
  State_Set(StateKey::CurrentPage, 1);
  PageBuf_Recall(1, 2);
  EXPECT_TRUE(Rec(2).bytes == own2) << "not the page played";

  State_Set(StateKey::CurrentPage, 2);
  PageBuf_Recall(1, 2);
  EXPECT_EQ(Rec(2).bytes[c3 + page::kPcGain], 50);
  EXPECT_EQ(Rec(2).bytes[c3 + page::kPcEq + page::kEqGraphic1 + 4], 90);
  EXPECT_EQ(Rec(2).bytes[c90 + page::kPcGain], 51);
  EXPECT_EQ(Page_Get(2, PageSection::ProcChannels, 90, PageField::Mute), 1);
  EXPECT_EQ(Rec(2).bytes[c3 + page::kPcShortName], own2[c3 + page::kPcShortName]) << "no field the lock leaves free";
  EXPECT_TRUE(Rec(PageBuf_StoredBuffer(2)).bytes == own2) << "a store writes the page's own";
  EXPECT_EQ(Rec(2).bytes[c3 + page::kPcGain], 50) << "and the page goes on playing the lock's";
  EXPECT_EQ(PageBuf_StoredBuffer(1), 1) << "a page not played is stored as it stands";
  PageBuf_Recall(PageBuf_Live(), 2);
  EXPECT_TRUE(Rec(PageBuf_StoredBuffer(2)).bytes == own2) << "recalled again, it keeps its own aside";

  {
    // A change made to the page as recalled (a paste, an overram) reads and writes its own,
    // and what it leaves in a locked field is its own from then on.
    const PageBuf_AsRecalled recalled;
    EXPECT_TRUE(Rec(2).bytes == own2);
    EXPECT_EQ(PageBuf_StoredBuffer(2), 2);
    Rec(2).bytes[c90 + page::kPcGain] = 77;
    const PageBuf_AsRecalled nested;
  }
  EXPECT_EQ(Rec(2).bytes[c90 + page::kPcGain], 51);
  EXPECT_EQ(Rec(PageBuf_StoredBuffer(2)).bytes[c90 + page::kPcGain], 77);
  {
    const PageBuf_AsRecalled recalled;
    Rec(2).bytes[c90 + page::kPcGain] = own2[c90 + page::kPcGain];
  }

  // Page 1 recalled: page 2 has its own back, page 1 plays the lock's.
  PageBuf_Recall(2, PageBuf_Live());
  State_Set(StateKey::CurrentPage, 1);
  PageBuf_Recall(PageBuf_Live(), 1);
  EXPECT_TRUE(Rec(2).bytes == own2);
  EXPECT_EQ(Rec(1).bytes[c90 + page::kPcGain], 51);
  // UNLOCK: page 1's own.
  PageBuf_GiveBackOwnOutputs();
  Lock_Clear();
  EXPECT_TRUE(Rec(1).bytes == own1);
}

// A page removed before the page played under the lock: the played page's own outputs move
// with it, and come back into it when another page is recalled.
TEST_F(RecallTest, ThePagePlayedUnderTheLockKeepsItsOwnWhenThePagesMove) {
  State_Set(StateKey::PageCount, 4);
  for (int p = 0; p < 4; ++p) PageInit_ResetPage(p, "P" + std::to_string(p));
  auto& lock = Rec(PageBuf_LockCopy()).bytes;
  lock = Rec(3).bytes;
  const int c7 = page::ProcChannelOffset(7);
  lock[c7 + page::kPcGain] = 33;
  const auto own3 = Rec(3).bytes;
  Lock_State().bytes[lockstate::kFlags] = 1;
  State_Set(StateKey::CurrentPage, 3);
  PageBuf_Recall(PageBuf_Live(), 3);
  ASSERT_EQ(Rec(3).bytes[c7 + page::kPcGain], 33);
  PageBuf_DeletePage(0, 0);
  ASSERT_EQ(Sel_GetPage(), 2);
  EXPECT_TRUE(Rec(PageBuf_StoredBuffer(2)).bytes == own3) << "a store of the moved page writes its own";
  State_Set(StateKey::CurrentPage, 0);
  PageBuf_Recall(PageBuf_Live(), 0);
  Lock_Clear();
  EXPECT_TRUE(Rec(2).bytes == own3);
}

// Read or pasted again in whole, the page on stage under the lock takes what it brought as
// its own, even the very values the lock plays: what was set aside before is forgotten, and
// the board goes on with the lock's. Off stage it only forgets.
TEST_F(RecallTest, APageFilledAgainTakesWhatItBroughtAsItsOwn) {
  auto& lock = Rec(PageBuf_LockCopy()).bytes;
  lock = Rec(2).bytes;
  const int gain = page::ProcChannelOffset(64) + page::kPcGain;
  lock[gain] = 127;
  Rec(2).bytes[gain] = 100;
  const auto own2 = Rec(2).bytes;
  Lock_State().bytes[lockstate::kFlags] = 1;
  State_Set(StateKey::CurrentPage, 2);
  PageBuf_Recall(PageBuf_Live(), 2);
  ASSERT_EQ(Rec(2).bytes[gain], 127);
  const struct {
    const char* what;
    bool recall;
    int brought;
  } cases[] = {{"a read of the lock's very values", true, 127},
               {"a paste of the lock's very values", false, 127},
               {"a read of other values", true, 90},
               {"a paste of other values", false, 90}};
  for (const auto& c : cases) {
    {
      // Something set aside before: a change made to the page as recalled.
      const PageBuf_AsRecalled recalled;
      Rec(2).bytes[gain] = 50;
    }
    ASSERT_EQ(Rec(PageBuf_StoredBuffer(2)).bytes[gain], 50) << c.what;
    Rec(2).bytes = own2;
    Rec(2).bytes[gain] = static_cast<uint8_t>(c.brought);
    PageBuf_Refilled(2, c.recall);
    EXPECT_EQ(Rec(2).bytes[gain], 127) << c.what << ": the board plays the lock's";
    EXPECT_EQ(Rec(PageBuf_StoredBuffer(2)).bytes[gain], c.brought) << c.what << ": a store writes what it brought";
  }
  // Off stage: forgotten, and the page keeps what it holds.
  State_Set(StateKey::CurrentPage, 1);
  Rec(2).bytes[gain] = 127;
  PageBuf_Refilled(2, false);
  EXPECT_EQ(Rec(2).bytes[gain], 127);
  PageBuf_GiveBackOwnOutputs();
  Lock_Clear();
  EXPECT_EQ(Rec(2).bytes[gain], 127) << "nothing set aside comes back into it";
}

TEST_F(RecallTest, OutOfRangeBuffersAreIgnoredAndTrackingResumes) {
  PageBuf_Recall(507, 2);
  PageBuf_Recall(1, -1);
  Page_Set(2, PageSection::Strips, 1, PageField::Level, 0, 0, -50);
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::Modified), 1);
}

}  // namespace
