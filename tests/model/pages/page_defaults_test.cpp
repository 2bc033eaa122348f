/*
 * Checks the default values written into page buffers by a page reset, by the channel, bus and mix
 * resets and by the moving of a flagged bus. A test typically fills a buffer, runs one operation
 * and reads the result back through the page accessors or straight from the record's bytes. The
 * operations also reach state kept outside the page: the state block, delay lines, the outputs
 * lock, the wanted screen and the numbering style of the names. Operations that cover the whole
 * show go by the page count, so their tests set it first.
 */
#include "deskora/screens/screens.h"
#include "deskora/model/page_defaults.h"

#include <gtest/gtest.h>

#include "deskora/model/io_names.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "pages_fixture.h"
#include "tests/support/call_record.h"

namespace {

class PageDefaultsTest : public PagesTest {
 protected:
  // The numbering style is not held in the fixture, so a test that ends in the number style, as
  // the one on IoName_Number does, would hand it to the next. One toggle brings it back to 0,
  // since there are two styles.
  void TearDown() override {
    if (IoName_GetNumberStyle() != 0) IoName_ToggleNumberStyle();
    PagesTest::TearDown();
  }
  static std::string Text(int page, PageSection s, int n, PageField f) { return Page_GetText(page, s, n, f); }
};

TEST_F(PageDefaultsTest, AResetPageHoldsTheDefaults) {
  // A fill other than zero shows that the reset really writes its zeros and empty texts. The page
  // group is cleared again because the fill would leave 90 there.
  Rec(3).bytes.fill(0x5A);
  Rec(3).bytes[page::kPageGroup] = 0;
  PageInit_ResetPage(3, "SONG");
  // The first 80 strips start muted at -960; the last four, 80 to 83, start open at 0.
  for (int s = 0; s < 84; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Page_Get(3, PageSection::Strips, s, PageField::Level), s < 80 ? -960 : 0);
    EXPECT_EQ(Page_Get(3, PageSection::Strips, s, PageField::Mute), s < 80 ? 1 : 0);
  }
  EXPECT_EQ(Page_GetHeaderLong(3, PageSection::Header, 0, PageField::TimecodeTrigger), static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(Page_Get(3, PageSection::Header, 0, PageField::ChainOff), 1);
  EXPECT_EQ(Page_Get(3, PageSection::Header, 0, PageField::MidiBank), 255);
  EXPECT_EQ(Page_Get(3, PageSection::Header, 0, PageField::MidiProgram), 255);
  for (int b = 0; b < 16; ++b) EXPECT_EQ(Page_Get(3, PageSection::Header, 0, PageField::MidiOutByte, b), 255);
  EXPECT_EQ(Text(3, PageSection::Header, 0, PageField::PageName), "SONG");
  EXPECT_EQ(Text(3, PageSection::Header, 0, PageField::Note), "");
  for (int t = 0; t < 3; ++t) EXPECT_EQ(Text(3, PageSection::Header, t, PageField::PageText), "");
  // Samples from the start, the middle and the end of the channels, and two bands of both graphic
  // equalisers: a loop in the reset that stops short fails here.
  for (int ch : {0, 143, 399}) {
    for (int band : {0, 30}) {
      EXPECT_EQ(Rec(3).bytes[page::ProcChannelOffset(ch) + page::kPcEq + page::kEqGraphic1 + band], 127);
      EXPECT_EQ(Rec(3).bytes[page::ProcChannelOffset(ch) + page::kPcEq + page::kEqGraphic2 + band], 127);
    }
    EXPECT_EQ(Page_Get(3, PageSection::ProcChannels, ch, PageField::Patch), 400);
  }
  EXPECT_EQ(Rec(3).bytes[page::IoChannelOffset(17) + page::kIoGain], 37);
  // Bus 9 is patched to its own number, while the mix below gets 400, the same value as the
  // processing channels.
  EXPECT_EQ(Page_Get(3, PageSection::Buses, 9, PageField::Patch), 9);
  EXPECT_EQ(Page_Get(3, PageSection::Mixes, 9, PageField::MixChannel), 400);
  EXPECT_EQ(Page_Get(3, PageSection::Strips, 2, PageField::Route, 7, route::kPan), 47);
  EXPECT_EQ(Page_Get(3, PageSection::Buses, 2, PageField::Route, 7, route::kPan), 47);
  // The builder is not asked for while no screen is shown.
  EXPECT_TRUE(call_record::CallsNamed("Screen_Request").empty());
}

// Under the outputs lock a page made anew takes the default outputs, never those its buffer
// held (the page whose row it opens): off stage in its bytes; on stage the board goes on with
// the lock's, the defaults wait aside as its own, for a store and for UNLOCK.
TEST_F(PageDefaultsTest, APageMadeUnderTheOutputsLockTakesTheDefaultOutputs) {
  const int c64 = page::ProcChannelOffset(64);
  PageInit_ResetPage(1, "FRESH");
  const auto fresh = Rec(1).bytes;
  // Three gains tell the sources apart: 110 can come only from the lock copy, 100 only from what
  // the buffers held before, and 127 is the default. The lock copy otherwise equals the fresh
  // page, so nothing else in it can blur the comparison.
  auto& lock = Rec(PageBuf_LockCopy()).bytes;
  lock = fresh;
  lock[c64 + page::kPcGain] = 110;
  // Written straight into the bytes and before the lock flag is set, so that both pages hold
  // outputs that differ from the defaults in gain, mute and one equaliser band.
  for (int p : {1, 2}) {
    Rec(p).bytes[c64 + page::kPcGain] = 100;
    Rec(p).bytes[c64 + page::kPcFlags] |= 0x01;
    Rec(p).bytes[c64 + page::kPcEq + page::kEqGraphic1 + 3] = 40;
  }
  Lock_State().bytes[lockstate::kFlags] = 1;
  State_Set(StateKey::PageCount, 3);
  // Must come before the recall: only the current page takes the lock's outputs.
  State_Set(StateKey::CurrentPage, 2);
  PageBuf_Recall(PageBuf_Live(), 2);
  ASSERT_EQ(Rec(2).bytes[c64 + page::kPcGain], 110);

  PageInit_ResetPage(1, "FRESH");
  EXPECT_TRUE(Rec(1).bytes == fresh) << "off stage: the defaults";
  // The reset has just written this channel's outputs under the lock, but that opens nothing for
  // others: an ordinary set of the mute is refused and it stays 0.
  Page_Set(1, PageSection::ProcChannels, 64, PageField::Mute, 0, 0, 1);
  EXPECT_EQ(Page_Get(1, PageSection::ProcChannels, 64, PageField::Mute), 0) << "a set still refused";

  // The same reset on the current page has to end in two places: the page goes on with 110, and
  // the buffer used for a store holds the defaults.
  PageInit_ResetPage(2, "FRESH");
  EXPECT_EQ(Rec(2).bytes[c64 + page::kPcGain], 110) << "on stage the board plays the lock's";
  EXPECT_TRUE(Rec(PageBuf_StoredBuffer(2)).bytes == fresh) << "and stores the defaults";
  // A second recall must not take the 110 now in the page for the page's own value, or the
  // defaults set aside would be lost.
  PageBuf_Recall(PageBuf_Live(), 2);
  EXPECT_TRUE(Rec(PageBuf_StoredBuffer(2)).bytes == fresh) << "recalled again, still its own";
  // UNLOCK.
  PageBuf_GiveBackOwnOutputs();
  // The lock is cleared only after the page has its own outputs back.
  Lock_Clear();
  // 127 is the default gain; 110 would mean the lock's value stayed, 100 that the old buffer came
  // back.
  EXPECT_EQ(Rec(2).bytes[c64 + page::kPcGain], 127);
  EXPECT_EQ(Page_Get(2, PageSection::ProcChannels, 64, PageField::Mute), 0);
  EXPECT_EQ(Rec(2).bytes[c64 + page::kPcEq + page::kEqGraphic1 + 3], fresh[c64 + page::kPcEq + page::kEqGraphic1 + 3]);
}

TEST_F(PageDefaultsTest, AnUnconfiguredPageGroupAsksForTheBuilderAndFreesItsDelayLines) {
  // A screen has to be shown for the builder to be asked for; without one the reset makes no
  // request, as the first test expects.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  Delay_FindOrAssign(3, 0, 22, 5, 12);
  PageInit_ResetPage(3, "SONG");
  EXPECT_EQ(Screen_State().wanted, kScreenBuilder);
  EXPECT_EQ(Delay_FindOrAssign(3, 1, 22, 5, 0), 255);
}

TEST_F(PageDefaultsTest, NamesOfChannelsInBothNumberingStyles) {
  struct Case {
    PageSection section;
    int n;
    const char* short_letter;
    const char* long_letter;
    const char* short_number;
    const char* long_number;
  } cases[] = {
      {PageSection::IoChannels, 11, "inB4", "Input kavi B4", "in12", "Input kavi 12"},
      {PageSection::IoChannels, 64, "Li65", "Input line 65", "Li65", "Input line 65"},
      {PageSection::IoChannels, 99, "Ei10", "Input dio 100", "Ei10", "Input dio 100"},
      {PageSection::IoChannels, 399, "i4H8", "input H8 core 4", "i464", "input 64 core 4"},
      {PageSection::ProcChannels, 0, "ouA1", "Output kavi A1", "ou01", "Output kavi 01"},
      {PageSection::ProcChannels, 79, "Lo80", "Output line 80", "Lo80", "Output line 80"},
      {PageSection::ProcChannels, 208, "o2A1", "Output A1 core 2", "o201", "Output 01 core 2"},
  };
  for (int style = 0; style < 2; ++style) {
    // Run again in each pass, so that the names are written in the style under test.
    PageInit_AllInputs(3);
    PageInit_AllOutputs(3);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.n);
      EXPECT_EQ(Text(3, c.section, c.n, PageField::ShortName), style == 0 ? c.short_letter : c.short_number);
      EXPECT_EQ(Text(3, c.section, c.n, PageField::LongName), style == 0 ? c.long_letter : c.long_number);
    }
    IoName_ToggleNumberStyle();
  }
}

TEST_F(PageDefaultsTest, IoNumberAndBoardLetter) {
  EXPECT_EQ(IoName_Number(0), "A1");
  // 151 = 18 * 8 + 7: board 18 is S, and the line counts from 1, hence 8. In the number style
  // below, the same index is simply 152.
  EXPECT_EQ(IoName_Number(151), "S8");
  EXPECT_EQ(IoName_Number(152), "A1");  // board 19 and above read as A
  EXPECT_EQ(IoName_BoardLetter(18), 'S');
  EXPECT_EQ(IoName_BoardLetter(19), 'A');
  IoName_ToggleNumberStyle();
  EXPECT_EQ(IoName_Number(0), "01");
  EXPECT_EQ(IoName_Number(151), "152");
}

TEST_F(PageDefaultsTest, StripShortNamesOnTheLiveBufferAndOnPages) {
  // Kind 6 with stereo member 0 gives the left label, "GrxL". Strip 11 is given no kind here and
  // reads "IN".
  PageObj_Set(3, objgroup::kStrips, 10, objfield::kStripKind, 6);
  PageObj_Set(3, objgroup::kStrips, 10, objfield::kStereoMember, 0);
  // On the live buffer the short name is the strip number counted from 1, whatever the kind; on a
  // page it is the label of the kind.
  for (int s = 0; s < 84; ++s) PageInit_ChannelDefaults(PageBuf_Live(), s);
  PageInit_ChannelDefaults(3, 10);
  PageInit_ChannelDefaults(3, 11);
  EXPECT_EQ(Text(PageBuf_Live(), PageSection::Strips, 0, PageField::ShortName), "Ch01");
  EXPECT_EQ(Text(PageBuf_Live(), PageSection::Strips, 83, PageField::ShortName), "Ch84");
  EXPECT_EQ(Text(3, PageSection::Strips, 10, PageField::ShortName), "GrxL");
  EXPECT_EQ(Text(3, PageSection::Strips, 11, PageField::ShortName), "IN");
  EXPECT_EQ(Text(3, PageSection::Strips, 11, PageField::LongName), "Channel 12");
}

TEST_F(PageDefaultsTest, StripKindLabels) {
  // The label of kind 8 is worked out from this time, so it must be set for " 1.0" to come out.
  State_Set(StateKey::CrossfadeTime, 64);  // speed factor 1.0
  // The side picks the last letter for kinds 6 and 7. An unlabelled kind, such as 11, and a strip
  // outside 0 to 83 give four blanks, not an empty text.
  struct Case {
    int strip, kind, side;
    const char* label;
  } cases[] = {
      {0, 0, 0, "IN"},    {0, 1, 0, "Brsk"},  {0, 2, 0, "MST"},   {0, 3, 0, "AUX"},  {0, 4, 0, "GRP"},
      {0, 5, 0, "MTX"},   {0, 6, 0, "GrxL"},  {0, 6, 1, "GrxR"},  {0, 7, 2, "MstC"}, {0, 7, 3, "MstM"},
      {0, 10, 9, "Mon "}, {0, 8, 0, " 1.0"},  {0, 9, 0, "MON"},   {0, 15, 0, "VCA"}, {0, 11, 0, "    "},
      {83, 0, 0, "IN"},   {84, 0, 0, "    "}, {-1, 0, 0, "    "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageInit_StripKindName(c.strip, c.kind, c.side), c.label) << c.strip << " " << c.kind;
  }
}

TEST_F(PageDefaultsTest, BusLongNamesOfTheShowWideResetAndOfAPageReset) {
  State_Set(StateKey::PageCount, 2);
  PageInit_ResetPage(0, "A");
  EXPECT_EQ(Text(0, PageSection::Buses, 0, PageField::LongName), "processing");
  // (Bus texts are addressed up to bus 103, the configured bus count.)
  for (int b : {0, 50, 103}) PageInit_ResetBusAllPages(b);
  // The show-wide reset numbers the buses downwards, as 104 minus the index: bus 0 is 104, bus 50
  // is 54 and bus 103 is 01. A page reset leaves the number out.
  EXPECT_EQ(Text(0, PageSection::Buses, 0, PageField::LongName), "processing 104");
  EXPECT_EQ(Text(1, PageSection::Buses, 50, PageField::LongName), "processing 54");
  EXPECT_EQ(Text(1, PageSection::Buses, 103, PageField::LongName), "processing 01");
  EXPECT_EQ(Text(PageBuf_Live(), PageSection::Buses, 103, PageField::LongName), "processing 01");
  EXPECT_EQ(Text(2, PageSection::Buses, 103, PageField::LongName), "");  // beyond the count
}

TEST_F(PageDefaultsTest, MovingWithoutAFlaggedBusChangesNothing) {
  State_Set(StateKey::PageCount, 2);
  PageInit_ResetPage(0, "A");
  // A level away from the default, so that a bus 3 reset or overwritten by mistake would show in
  // the comparison of the whole record.
  Page_Init(0, PageSection::Buses, 3, PageField::Level, 0, 0, -100);
  const auto page = Rec(0).bytes;
  const auto state = State_Block().bytes;
  PageInit_MoveFlaggedBus(0, 3);
  EXPECT_EQ(Rec(0).bytes, page);
  EXPECT_EQ(State_Block().bytes, state);
}

TEST_F(PageDefaultsTest, MovingTheFlaggedBus) {
  State_Set(StateKey::PageCount, 2);
  for (int p : {0, 1}) PageInit_ResetPage(p, "P");
  // The flag alone names the bus to move; the call below is given just the page and the target,
  // bus 2.
  State_SetAt(StateKey::BusFlag, 10, 0, 0, 1);
  // Owner 3 with sub-index 255 makes bus 10 strip 3's own bus.
  Page_Set(0, PageSection::Buses, 10, PageField::Owner, 0, 0, 3);
  Page_Set(0, PageSection::Buses, 10, PageField::SubIndex, 0, 0, 255);
  for (int p : {0, 1}) Page_Init(p, PageSection::Buses, 10, PageField::Level, 0, 0, -100);
  State_SetAt(StateKey::RelaxBuses, 10, 12, 0, 1);
  Delay_FindOrAssign(0, 0, 22, 10, 40);

  PageInit_MoveFlaggedBus(0, 2);
  EXPECT_EQ(Page_Get(0, PageSection::Buses, 2, PageField::Owner), 3);
  EXPECT_EQ(State_GetAt(StateKey::RelaxBuses, 2, 12, 0), 1);
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 22, 2, 0), 40);
  for (int p : {0, 1}) {
    EXPECT_EQ(Page_Get(p, PageSection::Buses, 2, PageField::Level), -100);
    EXPECT_EQ(Page_Get(p, PageSection::Buses, 10, PageField::Level), -960);
  }
  EXPECT_EQ(State_GetAt(StateKey::RelaxBuses, 10, 12, 0), 0);
  EXPECT_EQ(State_GetAt(StateKey::BusFlag, 10, 0, 0), 0);
}

TEST_F(PageDefaultsTest, ResettingAMixOnEveryPage) {
  State_Set(StateKey::PageCount, 2);
  for (int p : {0, 1}) {
    PageInit_ResetPage(p, "P");
    Page_Set(p, PageSection::ProcChannels, 5, PageField::PatchKind, 0, 0, 14);  // fed by mix 3
    Page_Set(p, PageSection::ProcChannels, 5, PageField::Patch, 0, 0, 3);
    // Same patch number, 3, but another kind: the reset must compare both, or it would cut off an
    // input that merely shares the mix's number.
    Page_Set(p, PageSection::ProcChannels, 6, PageField::PatchKind, 0, 0, 4);  // input 3: another patch
    Page_Set(p, PageSection::ProcChannels, 6, PageField::Patch, 0, 0, 3);
    Page_Init(p, PageSection::Mixes, 3, PageField::Level, 0, 0, -50);
  }
  Delay_FindOrAssign(0, 0, 23, 3, 20);
  Delay_FindOrAssign(0, 0, 24, 3, 21);
  State_SetAt(StateKey::RelaxMixes, 3, 12, 0, 1);
  PageInit_ResetMixAllPages(3);
  for (int p : {0, 1}) {
    // A patch cut off by the reset reads 255, not the 400 a page reset writes.
    EXPECT_EQ(Page_Get(p, PageSection::ProcChannels, 5, PageField::Patch), 255);
    EXPECT_EQ(Page_Get(p, PageSection::ProcChannels, 6, PageField::Patch), 3);
    EXPECT_EQ(Page_Get(p, PageSection::Mixes, 3, PageField::Level), -960);
  }
  // The mix held two delay lines, under kinds 23 and 24, and both must be freed.
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 23, 3, 0), 255);
  EXPECT_EQ(Delay_FindOrAssign(0, 1, 24, 3, 0), 255);
  EXPECT_EQ(State_GetAt(StateKey::RelaxMixes, 3, 12, 0), 0);
  EXPECT_EQ(Text(PageBuf_Live(), PageSection::Mixes, 3, PageField::LongName), "mix");
}

TEST_F(PageDefaultsTest, EndingFreeFaders) {
  State_Set(StateKey::PageCount, 1);
  PageInit_ResetPage(0, "P");
  // Clears the owners left by the page reset, so that bus 9 is the only one strip 4 owns.
  for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
  State_SetAt(StateKey::FaderFree, 4, 0, 0, 1);
  PageObj_Set(0, objgroup::kStrips, 4, objfield::kStripKind, 3);
  Page_Set(0, PageSection::Buses, 9, PageField::Owner, 0, 0, 4);
  Page_Init(0, PageSection::Buses, 9, PageField::Level, 0, 0, -10);
  // Bus 20 does not belong to the free fader; its flag is expected to go all the same.
  State_SetAt(StateKey::BusFlag, 20, 0, 0, 1);
  PageInit_ResetAllFreeFaders();
  EXPECT_EQ(Page_Get(0, PageSection::Buses, 9, PageField::Level), -960);
  EXPECT_EQ(State_GetAt(StateKey::FaderFree, 4, 0, 0), 0);
  // Ending the free fader resets the bus the strip owns but keeps the strip's kind.
  EXPECT_EQ(PageObj_Get(0, objgroup::kStrips, 4, objfield::kStripKind), 3);
  EXPECT_EQ(State_GetAt(StateKey::BusFlag, 20, 0, 0), 0);
}

TEST_F(PageDefaultsTest, CentringSendPans) {
  State_Set(StateKey::PageCount, 1);
  PageInit_ResetPage(0, "P");
  // With no bus owned, the first call must leave the pan at 10. Once bus 30 belongs to strip 2,
  // the same call brings it to 47, the centre a page reset also writes.
  for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
  Page_Set(0, PageSection::Strips, 2, PageField::Route, 9, route::kPan, 10);
  PageInit_CentreSendPansAllPages(2);
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 2, PageField::Route, 9, route::kPan), 10);  // owns nothing
  Page_Set(0, PageSection::Buses, 30, PageField::Owner, 0, 0, 2);
  Page_Set(0, PageSection::Buses, 30, PageField::SubIndex, 0, 0, 255);
  PageInit_CentreSendPansAllPages(2);
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 2, PageField::Route, 9, route::kPan), 47);
}

}  // namespace
