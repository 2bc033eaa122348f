/*
 * Exercises the layer that turns a page, group, index and field into a byte of a page record, a
 * show-wide table entry or a constant. Stores are mostly checked against the raw bytes or tables
 * behind them, so an error shared by setter and getter still shows. Page -2 stands for the current
 * page, which the fixture puts at 4, and 255 is the answer for an address or field that does not
 * exist. Stores mark the page as modified while tracking is on, so comparisons of whole records
 * suspend tracking or skip that byte.
 */
#include "deskora/model/page_objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "deskora/model/selection.h"
#include "tests/model/model_fixture.h"

namespace {

using namespace objfield;

class PageObjects : public ModelTest {
 protected:
  // The two keys go in after the base SetUp, so that nothing it does can overwrite them.
  void SetUp() override {
    ModelTest::SetUp();
    State_Set(StateKey::PageCount, 20);
    State_Set(StateKey::CurrentPage, 4);
  }
};

TEST_F(PageObjects, StripKindsByPageGroupAndFaderFree) {
  // Page group 7 and the common entry 100 get different kinds for strip 5, so the answer tells
  // which entry was read.
  Rec(4).bytes[page::kPageGroup] = 7;
  ShowCfg_Set(ShowCfgKey::PageGroups, 7, pgitem::kStripKind, 5, 3);
  ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, 5, 4);
  EXPECT_EQ(PageObj_Get(-2, objgroup::kStrips, 5, kStripKind), 4) << "the common entry";
  State_SetAt(StateKey::FaderFree, 5, 0, 0, 1);
  EXPECT_EQ(PageObj_Get(-2, objgroup::kStrips, 5, kStripKind), 3) << "FADER FREE: the page's own";
  State_SetAt(StateKey::FaderFree, 5, 0, 0, 0);
  // FaderFree is not set for strip 6, yet Init writes entry 7, while the Set further down goes to
  // the common entry.
  PageObj_Init(4, objgroup::kStrips, 6, kStereoMember, 2);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 7, pgitem::kStereoMember, 6), 2) << "init: the page's own";
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kStereoMember, 6), 0);
  PageObj_Set(4, objgroup::kStrips, 6, kStereoMember, 3);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kStereoMember, 6), 3);
  EXPECT_EQ(PageObj_Get(4, objgroup::kStrips, 84, kStripKind), 255);
  EXPECT_EQ(PageObj_Get(4, objgroup::kStrips, 5, 77), 255);
}

TEST_F(PageObjects, StoresMarkThePageWhileTracking) {
  PageObj_Set(-2, 99, 0, 8, 1);
  EXPECT_EQ(Byte(4, page::kHdrModified), 1) << "an unlisted group still marks";
  Rec(4).bytes[page::kHdrModified] = 0;
  PageObj_Get(-2, 0, 0, kMute);
  EXPECT_EQ(Byte(4, page::kHdrModified), 0);
  Page_TrackChanges(0);
  PageObj_Set(-2, 0, 0, kMute, 1);
  PageObj_Init(-2, 0, 0, kMute, 1);
  EXPECT_EQ(Byte(4, page::kHdrModified), 0) << "tracking suspended";
  Page_TrackChanges(1);
  PageObj_Init(-2, 0, 0, kMute, 1);
  EXPECT_EQ(Byte(4, page::kHdrModified), 1);
}

TEST_F(PageObjects, NeutralProcessingConstants) {
  const int gate[][2] = {{3, 78}, {4, 18}, {5, 39}, {6, 9}, {7, 0}, {9, 1}, {8, 255}, {2, 255}};
  for (const auto& g : gate) EXPECT_EQ(PageObj_Get(4, objgroup::kNeutral, 0, kGate, g[0]), g[1]) << g[0];
  for (int f : {kCompressor, kEq, kPhase, kLowCutOn, kLowCutFreq}) EXPECT_EQ(PageObj_Get(4, 83, 17, f), 0) << f;
  for (int f : {kTestSignal, kDelay, kMute}) EXPECT_EQ(PageObj_Get(4, 83, 0, f), 255) << f;
  const PageRecord before = Rec(4);
  // The Set answers with the constant 39, not the 10 passed in. Tracking is off because a Set
  // marks the page even when it stores nothing, and that mark would break the byte comparison.
  Page_TrackChanges(0);
  EXPECT_EQ(PageObj_Set(-2, 83, 0, kGate, 5, 10), 39);
  Page_TrackChanges(1);
  EXPECT_TRUE(before.bytes == Rec(4).bytes) << "group 83 stores nothing";
}

// Every keyed field lands on its record bytes: a set changes exactly those bytes.
TEST_F(PageObjects, KeyedFieldsLandOnTheirBytes) {
  // A plain field takes its value in v, a gate or compressor its parameter in v and the value in
  // x1, and the EQ needs x2 for the value. Offsets must be listed in ascending order, since the
  // changed bytes are collected that way.
  struct Case {
    const char* name;
    int group, index, field, v, x1, x2, answer;
    std::vector<int> offsets;
  };
  // Group 58 starts at channel 144, so its index 6 is channel 150. The processing block begins at
  // byte 2 of an object record but at byte 1 of a mix-process record, which puts the insert entry
  // at +3 and +2.
  const int io63 = page::IoChannelOffset(63);
  const int pc150 = page::ProcChannelOffset(150);
  const int po9 = page::ProcObjectOffset(9);
  const int mpa = page::MixProcOffset(PageSection::MixProcA, 49);
  const int mpb = page::MixProcOffset(PageSection::MixProcB, 0);
  const Case cases[] = {
      {"input patch index", 4, 63, kPatch, 300, 0, 0, 300, {io63 + 7, io63 + 8}},
      {"input patch kind", 4, 63, kPatchKind, 14, 0, 0, 14, {io63 + 9}},
      {"input patch flag", 4, 63, kPatchFlag, 1, 0, 0, 1, {io63 + 8}},
      {"input link group", 4, 63, kLinkGroup, 12, 0, 0, 12, {io63 + 6}},
      {"output patch", 58, 6, kPatch, 21, 0, 0, 21, {pc150 + 0}},
      {"output patch kind", 58, 6, kPatchKind, 6, 0, 0, 6, {pc150 + 2}},
      {"output mute", 58, 6, kMute, 1, 0, 0, 1, {pc150 + 23}},
      {"output link group", 58, 6, kLinkGroup, 3, 0, 0, 3, {pc150 + 126}},
      {"object patch", 22, 9, kPatch, 143, 0, 0, 143, {po9 + 0}},
      {"object patch flag", 22, 9, kPatchFlag, 1, 0, 0, 1, {po9 + 1}},
      {"object insert table", 22, 9, kInsertTable, 2, 0, 0, 2, {po9 + 2}},
      {"object insert entry", 22, 9, kInsertEntry, 200, 0, 0, 200, {po9 + 3}},
      {"object insert on", 22, 9, kInsertOn, 1, 0, 0, 1, {po9 + 2 + 28}},
      {"object compressor ratio", 22, 9, kCompressor, 4, 60, 0, 60, {po9 + 2 + 9 + 1}},
      {"object gate threshold", 22, 9, kGate, 3, 50, 0, 50, {po9 + 2 + 3}},
      {"object eq band 2 gain", 22, 9, kEq, 2, 2, 70, 70, {po9 + 2 + 15 + 9 + 2}},
      {"object phase", 22, 9, kPhase, 1, 0, 0, 1, {po9 + 2 + 28}},
      {"object test signal", 22, 9, kTestSignal, 1, 0, 0, 1, {po9 + 2 + 28}},
      {"object low cut on", 22, 9, kLowCutOn, 1, 0, 0, 1, {po9 + 2 + 28}},
      {"object low cut", 22, 9, kLowCutFreq, 40, 0, 0, 40, {po9 + 2 + 2}},
      {"object delay", 22, 9, kDelay, 70000, 0, 0, 70000, {po9 + 2 + 29, po9 + 2 + 30, po9 + 2 + 31}},
      {"object delay on", 22, 9, kDelayOn, 1, 0, 0, 1, {po9 + 2 + 28}},
      {"record A 49 insert entry", 23, 49, kInsertEntry, 5, 0, 0, 5, {mpa + 2}},
      {"record B 0 phase", 24, 0, kPhase, 1, 0, 0, 1, {mpb + 1 + 28}},
  };
  // The record is not reset between rows, so each row needs a value that differs from what earlier
  // rows left; the flags sharing one byte must each change it on their own. 300 is 256 + 44 and so
  // needs a second patch byte, and 70000 is 0x011170, with no zero among its three bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageRecord before = Rec(4);
    Rec(4).bytes[page::kHdrModified] = 1;
    EXPECT_EQ(PageObj_Set(-2, c.group, c.index, c.field, c.v, c.x1, c.x2), c.answer);
    std::vector<int> changed;
    for (int i = 0; i < page::kSize; ++i)
      if (i != page::kHdrModified && Rec(4).bytes[i] != before.bytes[i]) changed.push_back(i);
    EXPECT_EQ(changed, c.offsets);
    EXPECT_EQ(PageObj_Get(4, c.group, c.index, c.field, c.v, c.x1), c.answer);
  }
  EXPECT_EQ(PageObj_Get(4, 22, 9, kInternalProcess), 255) << "objects have no internal process";
  EXPECT_EQ(PageObj_Set(4, 24, 3, kInternalProcess, 7), 7);
  // The Set named page 4, but the value is read back from the live buffer's record.
  EXPECT_EQ(Byte(PageBuf_Live(), page::MixProcOffset(PageSection::MixProcB, 3)), 7) << "show-wide";
}

// The rows cover indexes just past their group, a negative index, page numbers outside the range
// and fields the group does not have. Page 506 is compared as well, being the neighbour of the
// refused 507.
TEST_F(PageObjects, OutOfRangeAddressesAnswer255AndStoreNothing) {
  const struct {
    int page, group, index, field;
  } cases[] = {
      {4, 1, 16, kPatch},   {4, 4, -1, kPatch},    {4, 58, 64, kMute},  {-1, 4, 0, kPatch},
      {-3, 22, 0, kPhase},  {507, 22, 0, kPhase},  {4, 22, 104, kPhase}, {4, 23, 50, kPhase},
      {4, 22, 0, kMute},    {4, 4, 0, kMute},      {4, 0, 0, kGain},    {4, 32, 48, kPatch},
      {4, 32, 0, kStripKind}, {4, 23, 0, kPatch},  {4, 3, 0, kPatch},   {4, 100, 0, kPatch},
  };
  std::vector<PageRecord> before;
  for (int p : {4, 506}) before.push_back(Rec(p));
  const ConsoleState state = State_Block();
  Page_TrackChanges(0);
  for (const auto& c : cases)
    EXPECT_EQ(PageObj_Set(c.page, c.group, c.index, c.field, 1), 255)
        << c.page << " " << c.group << " " << c.index << " " << c.field;
  Page_TrackChanges(1);
  EXPECT_TRUE(Rec(4).bytes == before[0].bytes);
  EXPECT_TRUE(Rec(506).bytes == before[1].bytes);
  EXPECT_TRUE(State_Block().bytes == state.bytes);
}

TEST_F(PageObjects, PageGroupNumberAndTexts) {
  EXPECT_EQ(PageObj_Set(5, objgroup::kPageGroupNumber, 42, 0), 42) << "the value comes in the index";
  EXPECT_EQ(Byte(5, page::kPageGroup), 42);
  EXPECT_EQ(PageObj_Set(5, objgroup::kPageGroupNumber, 180, 0), 100) << "no page group beyond the common one";
  EXPECT_EQ(PageObj_Get(5, objgroup::kPageGroupNumber, 0, 0), 100);

  Rec(4).bytes[page::kHdrModified] = 0;
  // Short names hold 4 characters and long names 16, counting the space left at the end of the cut
  // text. Index 3 of group 58 is channel 144 + 3 = 147.
  EXPECT_EQ(PageObj_SetText(-2, 58, 3, kShortName, "ABCDEF"), "ABCD");
  EXPECT_EQ(Page_GetText(4, PageSection::ProcChannels, 147, PageField::ShortName), "ABCD");
  EXPECT_EQ(Byte(4, page::kHdrModified), 1);
  EXPECT_EQ(PageObj_SetText(4, 61, 63, kLongName, "Stage box right 12"), "Stage box right ");
  EXPECT_EQ(Page_GetText(4, PageSection::IoChannels, 399, PageField::LongName), "Stage box right ");
  EXPECT_EQ(PageObj_SetText(4, objgroup::kHeaderText, 0, 0, "VERSE"), "VERSE");
  EXPECT_EQ(Page_GetText(4, PageSection::Header, 0, PageField::PageName), "VERSE");
  EXPECT_EQ(PageObj_GetText(4, 5, 16, kShortName), "") << "beyond group 5";
  EXPECT_EQ(PageObj_Get(4, 58, 3, kShortName), 255) << "texts answer through the text accessor";
}

TEST_F(PageObjects, DelayLinesAreOwnedPerPageGroupOrShowWide) {
  // Empty the owner tables of both entries first: 255 is no owner, whereas 0 is a real group and
  // index.
  for (int entry : {7, 100})
    for (int l = 0; l < 48; ++l)
      for (int item : {8, 9}) ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kDelayOwners, l, item, 255);
  Rec(4).bytes[page::kPageGroup] = 7;
  EXPECT_EQ(PageObj_Get(-2, 22, 10, kDelayLine), 255) << "owns no line";
  EXPECT_EQ(PageObj_Set(-2, 22, 10, kDelayLine, 12), 12);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kDelayOwners, 12, 9), 22);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kDelayOwners, 12, 8), 10);
  EXPECT_EQ(PageObj_Get(-2, 22, 10, kDelayLine), 12);
  EXPECT_EQ(PageObj_Get(-2, 22, 11, kDelayLine), 255);

  ShowCfg_Set(ShowCfgKey::DelayLines, 30, 77, 1);  // line 30 per page group
  EXPECT_EQ(ShowCfg_Set(ShowCfgKey::MixProcDelayA, 6, 16, 30), 30) << "key 23 on the current page";
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 7, pgitem::kDelayOwners, 30, 9), 23);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::MixProcDelayA, 6, 16), 30);
  EXPECT_EQ(PageObj_Get(-2, 23, 6, kDelayLine), 30);
  EXPECT_EQ(PageObj_Set(-2, 24, 6, kDelayLine, 48), 255) << "48 or more is no line";
  EXPECT_EQ(Delay_FindOrAssign(4, 0, 22, 1, -1), 255);
}

// The limit is exclusive: with 12 pages, 11 reads as itself and 12 already reads as 0.
TEST(Selection, CurrentPageBeyondThePageCountReadsZero) {
  State_Block() = ConsoleState{};
  State_Set(StateKey::PageCount, 12);
  const int cases[][2] = {{0, 0}, {11, 11}, {12, 0}, {500, 0}, {65535, 0}};
  for (const auto& c : cases) {
    State_Set(StateKey::CurrentPage, c[0]);
    EXPECT_EQ(Sel_GetPage(), c[1]) << c[0];
    EXPECT_EQ(State_Get(StateKey::CurrentPage), c[0]) << "the key keeps its value";
  }
}

}  // namespace
