// Copy and paste: refusals, a paste that lands, pastes that run short, the options panel.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include <algorithm>

#include "deskora/model/lock.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_copy.h"
#include "tests/support/call_record.h"

namespace {

class Paste : public CopyPasteTest {
 protected:
  // Input 3 copied, the paste tables built, nothing selected.
  void CopyInput3() {
    CopyPaste_Copy(3, 0);
    Paste_Prepare();
  }
  static std::string ShortName(PageSection s, int i) { return Page_GetText(kPage, s, i, PageField::ShortName); }
};

TEST_F(Paste, StripsWithoutAChannelAreRefused) {
  for (int strip : {78, 80, 72}) {
    msgbox_seam::Reset();
    CopyPaste_Copy(strip, 1);
    EXPECT_EQ(Oks(), std::vector<std::string>{"MsgBox_Ok NO CHANNEL TO COPY"}) << strip;
    EXPECT_EQ(CopyPaste_State().copied_flag, 0) << strip;
  }
  // Nothing copied yet: opening the paste refuses too.
  msgbox_seam::Reset();
  CopyPaste_Paste();
  EXPECT_EQ(Oks(), std::vector<std::string>{"MsgBox_Ok NO CHANNEL TO COPY"});
}

TEST_F(Paste, ChosenPartsLandOnTheMarkedStripsOnly) {
  Page_SetText(kPage, PageSection::Strips, 3, PageField::ShortName, 0, 0, "KICK");
  Page_Set(kPage, PageSection::Buses, 3, PageField::Level, 0, 0, 700);
  Page_Set(kPage, PageSection::Buses, 3, PageField::Gain, 0, 0, 40);
  Rec(kPage).bytes[page::kHdrModified] = 0;
  const auto before = Bytes(kPage);
  CopyInput3();
  Paste_ToggleDestination(5);
  Paste_ToggleDestination(6);
  SetOptions(1, {copyflag::kGain, copyflag::kNames, copyflag::kEq});
  ASSERT_EQ(Paste_Apply(SysCfg_GetRecord(1)), 0);

  // What the copies alone give, from the page as it was.
  PageBuf_Copy(PageBuf_ChannelClipboard(), 9);
  CopyOptions o;
  o.flags[copyflag::kGain] = o.flags[copyflag::kNames] = o.flags[copyflag::kEq] = 1;
  for (int s : {5, 6}) {
    Page_CopyStripSet(PageBuf_ChannelClipboard(), 9, 3, s, o);
    Page_CopyBusSet(PageBuf_ChannelClipboard(), 9, 3, s, o, 1);
  }
  auto expected = Bytes(9);
  auto now = Bytes(kPage);
  EXPECT_EQ(now[page::kHdrModified], 1);
  expected[page::kHdrModified] = now[page::kHdrModified] = 0;
  EXPECT_TRUE(expected == now);
  EXPECT_EQ(ShortName(PageSection::Strips, 5), "KICK");
  EXPECT_EQ(ShortName(PageSection::Strips, 6), "KICK");
  EXPECT_NE(ShortName(PageSection::Strips, 7), "KICK");
  EXPECT_NE(Page_Get(kPage, PageSection::Buses, 5, PageField::Level), 700);
  // The undo copy holds the page as it was.
  EXPECT_TRUE(Bytes(PageBuf_XfadeSource()) == before);
}

// The copied strip is shown as the source on the page it was copied from, wherever a removal
// moved that page, and not on the page that took its row.
TEST_F(Paste, TheSourceMarkFollowsTheSourcePage) {
  SetOptions(1, {1, 2, 11});
  Sel_SetStrip(3, 1);
  CopyPaste_Copy(3, 0);
  PageBuf_DeletePage(0, 0);
  ASSERT_EQ(State_Get(StateKey::CurrentPage), kPage - 1) << "the console stays on the source page";
  CopyPaste_Paste();
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  EXPECT_EQ(Paste_Mark(3), 3);
  Screen_Request(kScreenMix);
  Run(2);
  State_Set(StateKey::CurrentPage, kPage);
  CopyPaste_Paste();
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  EXPECT_EQ(Paste_Mark(3), 0);
}

TEST_F(Paste, AStripWithoutABusTakesTheFirstFreeOne) {
  SetBus(6, 63, 201);
  CopyInput3();
  Paste_ToggleDestination(6);
  SetOptions(1, {copyflag::kGain});
  ASSERT_EQ(Paste_Apply(SysCfg_GetRecord(1)), 0);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 65, PageField::Owner), 6);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 65, PageField::SubIndex), 255);
}

TEST_F(Paste, ADeploymentFaderLandsOnAStripAndItsBus) {
  // Follower 71 moves bus 64 (input 0's send to it).
  Page_Set(kPage, PageSection::Buses, 64, PageField::Level, 0, 0, 640);
  CopyPaste_Copy(71, 0);
  ASSERT_EQ(CopyPaste_State().copied_flag, 2);
  Paste_Prepare();
  Paste_ToggleDestination(5);
  SetOptions(1, {copyflag::kLevel});
  ASSERT_EQ(Paste_Apply(SysCfg_GetRecord(1)), 0);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 5, PageField::Level), 640);
  EXPECT_NE(Page_Get(kPage, PageSection::Buses, 6, PageField::Level), 640);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 5, PageField::Owner), 5);
}

TEST_F(Paste, AMixThatFeedsAnOutputTakesAFreeResource) {
  for (int m = 0; m < 50; ++m) Page_Set(kPage, PageSection::Mixes, m, PageField::Resource, 0, 0, 255);
  Page_Set(kPage, PageSection::Mixes, 0, PageField::Resource, 0, 0, 0);
  Page_Set(kPage, PageSection::Mixes, 2, PageField::Resource, 0, 0, 1);
  CopyPaste_Copy(64, 0);
  Paste_Prepare();
  Paste_ToggleDestination(65);
  SetOptions(1, {copyflag::kPatches, copyflag::kLevel});
  call_record::Reset();
  // A bus that no output uses: the check of every mix after the paste frees it.
  Page_Set(PageBuf_Live(), PageSection::Mixes, 40, PageField::Resource, 0, 0, 7);
  ASSERT_EQ(Paste_Apply(SysCfg_GetRecord(1)), 0);
  EXPECT_EQ(Page_Get(kPage, PageSection::Mixes, 1, PageField::Resource), 2);
  EXPECT_EQ(Page_Get(kPage, PageSection::Mixes, 1, PageField::Owner), 65);
  EXPECT_EQ(Page_Get(PageBuf_Live(), PageSection::Mixes, 40, PageField::Resource), 255);
}

// Runs short: the page, the show state and the undo copy stay as they were; the tables are
// rebuilt for another try.
TEST_F(Paste, APasteThatRunsShortChangesNothing) {
  struct Case {
    const char* name;
    int source;       // strip copied
    int destination;  // strip pasted on
    int options;      // extra flag
    const char* message;
  };
  const Case cases[] = {
      {"no bus", 3, 6, copyflag::kGain, "NOT ENOUGH PROCESSING"},
      {"no mix", 64, 65, copyflag::kLevel, "NOT ENOUGH MIX"},
      {"no resource", 64, 65, copyflag::kPatches, "NOT ENOUGH BUS"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    if (c.source == 3) {
      SetBus(6, 63, 201);
      for (int b = 65; b < 105; ++b) SetBus(b, 63, 200);
    } else if (std::string(c.name) == "no mix") {
      SetMix(1, 255, 255);
      for (int m = 0; m < 50; ++m)
        if (Page_Get(kPage, PageSection::Mixes, m, PageField::Owner) == 255) SetMix(m, 69, 200);
    } else {
      Page_Set(kPage, PageSection::Mixes, 1, PageField::Resource, 0, 0, 255);
      for (int m = 2; m < 34; ++m) Page_Set(kPage, PageSection::Mixes, m, PageField::Resource, 0, 0, m - 2);
    }
    Rec(kPage).bytes[page::kHdrModified] = 0;
    const auto page = Bytes(kPage);
    const auto undo = Bytes(PageBuf_XfadeSource());
    const ConsoleState state = State_Block();
    CopyPaste_Copy(c.source, 1);
    ASSERT_TRUE(Screen_IsCurrent(kScreenMix) || Screen_State().wanted == kScreenPaste);
    Run(2);
    ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
    if (!Selected(c.destination)) Paste_ToggleDestination(c.destination);
    ASSERT_TRUE(Selected(c.destination));
    SetOptions(1, {c.options});
    msgbox_seam::Reset();
    Surface(125, 255);
    EXPECT_EQ(Oks(), std::vector<std::string>{std::string("MsgBox_Ok ") + c.message});
    EXPECT_TRUE(Bytes(kPage) == page);
    EXPECT_TRUE(Bytes(PageBuf_XfadeSource()) == undo);
    EXPECT_EQ(std::memcmp(&State_Block(), &state, sizeof state), 0);
    EXPECT_FALSE(Selected(c.destination));
    EXPECT_TRUE(Screen_IsCurrent(kScreenPaste));
  }
}

TEST_F(Paste, FaderFreeStaysInItsPageGroup) {
  State_SetAt(StateKey::FaderFree, 3, 0, 0, 1);
  CopyPaste_Copy(3, 0);
  Rec(4).bytes[page::kPageGroup] = 7;
  State_Set(StateKey::CurrentPage, 4);
  msgbox_seam::Reset();
  CopyPaste_Paste();
  EXPECT_EQ(Oks(), std::vector<std::string>{"MsgBox_Ok Fader Free can only be pasted on same page group"});
  EXPECT_NE(Screen_State().wanted, kScreenPaste);
}

TEST_F(Paste, RangeEventTogglesBetweenValueAndCurrent) {
  struct Case {
    int value1;
    int first, last;
  };
  // Strips 64.. are no inputs and never paste destinations of an input.
  const Case cases[] = {{14, 11, 14}, {7, 7, 9}, {200, 11, 63}};
  for (const Case& c : cases) {
    CopyInput3();
    Sel_SetStrip(10, 1);
    Paste_ToggleRange(c.value1);
    for (int s = 0; s < 84; ++s) EXPECT_EQ(Selected(s), s >= c.first && s <= c.last) << c.value1 << " strip " << s;
  }
}

// The count is of the options shown ticked: a greyed one is shown unticked, and keeps its
// value in the record.
TEST_F(Paste, GreyedOptionsCountAsUnsetAndComeBack) {
  Run(1);
  std::uint8_t rec[20];
  std::fill(std::begin(rec), std::end(rec), 1);
  CopyOptions_Setup(240, 85, 320, 304, rec, 1);
  struct Case {
    int mask;
    int count;
  };
  const Case cases[] = {{0, 20}, {1, 17}, {2, 13}, {4, 18}, {5, 16}};
  for (const Case& c : cases) {
    InputEvent_Clear();
    EXPECT_EQ(CopyOptions_Run(c.mask), c.count) << c.mask;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rec[i], 1) << c.mask << " option " << i;
  }
  std::fill(std::begin(rec), std::end(rec), 0);
  // On the paste screen of a mix copy, SELECT ALL sets every option but the greyed ones,
  // which come back as they were; UNSELECT ALL clears them the same way.
  CopyPaste_Copy(64, 1);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  std::uint8_t* options = SysCfg_GetRecord(1);
  Click(300, 410);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(options[i], (i == 0 || i == 6 || i == 18) ? 0 : 1) << i;
  options[6] = 1;
  Click(450, 410);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(options[i], i == 6 ? 1 : 0) << i;
}

// With the outputs locked the paste screen shows Gain, Label, Delay, Phase, Gate, Compressor
// and Pequ greyed and unticked, though an earlier SELECT ALL left them set in the record:
// PASTE applies only what is shown ticked, and the record keeps them for a later paste.
TEST_F(Paste, ThePasteScreenAppliesOnlyTheOptionsShownTicked) {
  Page_SetText(kPage, PageSection::Strips, 3, PageField::ShortName, 0, 0, "KICK");
  Page_Set(kPage, PageSection::Buses, 3, PageField::Gain, 0, 0, 40);
  Page_Set(kPage, PageSection::Strips, 3, PageField::Level, 0, 0, 700);
  const std::string name5 = ShortName(PageSection::Strips, 5);
  const int gain5 = Page_Get(kPage, PageSection::Buses, 5, PageField::Gain);
  ASSERT_NE(gain5, 40);
  CopyInput3();
  Screen_Request(kScreenPaste);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  Paste_ToggleDestination(5);
  std::uint8_t* options = SysCfg_GetRecord(1);
  std::fill(options, options + 20, 1);
  options[copyflag::kPatches] = 0;
  Lock_State().bytes[lockstate::kFlags] = 1;
  Click(540, 572);  // PASTE
  Run(1);
  Lock_Clear();
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 5, PageField::Level), 700) << "a ticked option is pasted";
  EXPECT_EQ(ShortName(PageSection::Strips, 5), name5);
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 5, PageField::Gain), gain5);
  for (int i : {1, 2, 3, 7, 9, 10, 11}) EXPECT_EQ(options[i], 1) << "option " << i;
}

// A mix's paste under the outputs lock changes none of the fields the lock holds on the
// outputs, though its Gequ, Patch and Mute copy the mix's output channels.
TEST_F(Paste, AMixPasteChangesNoLockedOutput) {
  // The copy holds other outputs than the page pasted on.
  const auto outputs = [](int n) {
    for (int ch = 0; ch < page::kProcChannelCount; ++ch) {
      const int at = page::ProcChannelOffset(ch);
      Rec(kPage).bytes[at + page::kPcEq + page::kEqGraphic1 + 4] = static_cast<std::uint8_t>(ch + n);
      Rec(kPage).bytes[at + page::kPcFlags] = static_cast<std::uint8_t>((ch + n) % 2);
    }
  };
  outputs(0);
  CopyPaste_Copy(64, 0);
  outputs(1);
  const auto before = Bytes(kPage);
  Paste_Prepare();
  Paste_ToggleDestination(65);
  std::uint8_t options[20];
  std::fill(std::begin(options), std::end(options), 1);
  Lock_State().bytes[lockstate::kFlags] = 1;
  ASSERT_EQ(Paste_Apply(options), 0);
  Lock_Clear();
  // The page's locked fields put over the page as it was: nothing there changed.
  std::copy(before.begin(), before.end(), Rec(9).bytes.begin());
  PageBuf_CopyLockedOutputs(kPage, 9);
  EXPECT_TRUE(Bytes(9) == before);
  EXPECT_FALSE(Bytes(kPage) == before) << "the paste took place";
}

// A paste made on the screen centres the send pans of the strips on every page.
TEST_F(Paste, ThePasteScreenCentresTheSendPansAfterward) {
  const auto pan = [](int page, int strip, int to) {
    return Page_Get(page, PageSection::Strips, strip, PageField::Route, to, route::kPan);
  };
  for (int p : {0, kPage, 9}) Page_Set(p, PageSection::Strips, 3, PageField::Route, 64, route::kPan, 10);
  Page_Set(kPage, PageSection::Strips, 3, PageField::Level, 0, 0, 700);
  CopyInput3();
  Screen_Request(kScreenPaste);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  Paste_ToggleDestination(5);
  SetOptions(1, {copyflag::kLevel});
  Click(540, 572);  // PASTE
  Run(1);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 5, PageField::Level), 700) << "pasted";
  for (int p : {0, kPage, 9}) EXPECT_EQ(pan(p, 3, 64), 47) << p;
}

// A bus without an owner on the current page whose owner comes from its page group takes
// the owner it has on the first page that has one.
TEST_F(Paste, AFlaggedBusTakesItsOwnerFromTheFirstPageThatHasOne) {
  // Flagged, bus 90's owner lives in each page's group: none in the current page's group,
  // 12 in page 5's and 13 in page 7's.
  State_SetAt(StateKey::BusFlag, 90, 0, 0, 1);
  const int own = Rec(kPage).bytes[page::kPageGroup];
  ASSERT_NE(own, 5);
  ASSERT_NE(own, 7);
  Rec(5).bytes[page::kPageGroup] = 5;
  Rec(7).bytes[page::kPageGroup] = 7;
  Page_Set(kPage, PageSection::Buses, 90, PageField::Owner, 0, 0, 255);
  Page_Set(7, PageSection::Buses, 90, PageField::Owner, 0, 0, 13);
  Page_Set(5, PageSection::Buses, 90, PageField::Owner, 0, 0, 12);
  ASSERT_EQ(Page_Get(4, PageSection::Buses, 90, PageField::Owner), 255);
  CopyInput3();
  EXPECT_EQ(CopyPaste_State().target[90].b[1], 12);
  State_SetAt(StateKey::BusFlag, 90, 0, 0, 0);
  Paste_Prepare();
  EXPECT_EQ(CopyPaste_State().target[90].b[1], 255) << "an unflagged bus keeps the current page's";
}

}  // namespace
