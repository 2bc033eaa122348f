/*
 * Checks the addressed access to page records: where a value lands, how it is limited or refused,
 * when the page is marked as modified, and what else moves with it. Values go in through Page_Set,
 * Page_Init and their text and long variants, and are read back through the getters or straight
 * from the record's bytes. Page_Set is mode 0, Page_Get mode 1 and Page_Init mode 2, and several
 * rules differ between them. The board table has to be filled before channel fields are set,
 * because the board behind a channel decides which fields it has. The link tests add groups of
 * channels in which one write moves others.
 */
#include "deskora/model/page_access.h"

#include <gtest/gtest.h>

#include "deskora/engine/desk_input.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "model_fixture.h"

namespace {

using S = PageSection;
using F = PageField;

// The tests read byte 37 of a record directly: it is the page's modified flag, and reading it raw
// keeps the accessors under test out of the check.
class PageAccess : public ModelTest {
 protected:
  // Puts a board of a kind in the first slot of engine 0 (channels 0..7 of group 0 and 4).
  static void Board(int slot, int kind) { State_SetAt(StateKey::BoardTable, slot, 0, 0, kind); }

  // Runs fn and checks that exactly the expected bytes of page `page` changed.
  template <class Fn>
  static void ExpectOnlyChanged(int page, std::initializer_list<int> offsets, Fn fn) {
    // `before` has to be a copy, as `fn` changes the record in place; `after` can be a reference.
    // A listed byte must really differ afterwards, so `fn` has to write something other than what
    // was stored, or the check fails.
    const PageRecord before = Rec(page);
    fn();
    const PageRecord& after = Rec(page);
    for (int i = 0; i < page::kSize; ++i) {
      const bool expected = std::find(offsets.begin(), offsets.end(), i) != offsets.end();
      if (expected) {
        EXPECT_NE(before.bytes[i], after.bytes[i]) << "offset " << i;
      } else if (before.bytes[i] != after.bytes[i]) {
        ADD_FAILURE() << "unexpected change at offset " << i;
      }
    }
  }
};

// An offset is the start of the section plus index times record size plus the field's place. Gain
// of processing channel 10 is 10438 + 10 * 143 + 9 = 11877. A change to a record size or to the
// order of its fields shifts these numbers, and with them the layout of stored pages.
TEST_F(PageAccess, NamedFieldsLandAtTheirOffsets) {
  Board(1, 5);  // a KX8D behind processing channels 8..15
  Board(0, 3);  // a QY8 behind I/O channels 0..7
  const int modified = 37;
  struct Case {
    const char* name;
    S section;
    int index;
    F field;
    int sub1, sub2, value;
    std::initializer_list<int> offsets;
  };
  // Values wider than a byte are given with a nonzero number in each of their bytes: 0x010203 has
  // to change three bytes and 0x0102 two, so a byte that is not written is noticed.
  const Case cases[] = {
      {"processing channel 10 gain", S::ProcChannels, 10, F::Gain, 0, 0, 90, {10438 + 10 * 143 + 9}},
      {"processing channel 10 delay", S::ProcChannels, 10, F::Delay, 0, 0, 0x010203, {10438 + 1430 + 10, 10438 + 1430 + 11, 10438 + 1430 + 12}},
      {"processing channel 10 EQ band 7 freq", S::ProcChannels, 10, F::Eq, 7, 1, 33, {10438 + 1430 + 36 + 9 + 7}},
      {"processing channel 10 EQ2 band 30", S::ProcChannels, 10, F::Eq, 30, 19, 33, {10438 + 1430 + 36 + 56 + 30}},
      {"processing channel 10 compressor ratio", S::ProcChannels, 10, F::Compressor, 0, 7, 12, {10438 + 1430 + 30 + 4}},
      {"processing channel 10 link group", S::ProcChannels, 10, F::LinkGroup, 0, 0, 39, {10438 + 1430 + 126}},
      {"I/O channel 3 gain", S::IoChannels, 3, F::Gain, 0, 0, 99, {38 + 3 * 26 + 4}},
      {"I/O channel 3 digital flag", S::IoChannels, 3, F::DelayOn, 0, 0, 1, {38 + 78 + 5}},
      {"bus 3 level", S::Buses, 3, F::Level, 0, 0, 0x0102, {73546 + 3 * 30 + 11, 73546 + 3 * 30 + 12}},
      {"bus 3 flag", S::Buses, 3, F::ObjectFlag, 0, 0, 1, {73546 + 90 + 6}},
      {"strip 5 level", S::Strips, 5, F::Level, 0, 0, 0x0102, {71278 + 5 * 27 + 8, 71278 + 5 * 27 + 9}},
      {"strip 5 back-link", S::Strips, 5, F::BackLink, 0, 0, 9, {71278 + 135 + 6}},
      {"mix 7 processing channel", S::Mixes, 7, F::MixChannel, 0, 0, 0x0105, {76696 + 7 * 31 + 7, 76696 + 217 + 8}},
      {"processing object 4 low cut", S::ProcObjects, 4, F::LowCutFreq, 0, 0, 20, {67638 + 4 * 35 + 2 + 2}},
      {"processing object 4 EQ band 3 gain", S::ProcObjects, 4, F::Eq, 3, 2, 60, {67638 + 140 + 2 + 15 + 9 + 3}},
      {"mix-process B 2 delay", S::MixProcB, 2, F::Delay, 0, 0, 7, {133118 + 2 * 34 + 1 + 29}},
      {"mix-process A 2 gate hold", S::MixProcA, 2, F::Gate, 0, 7, 5, {131418 + 68 + 1 + 3 + 4}},
      {"header MIDI-out byte 15", S::Header, 0, F::MidiOutByte, 15, 0, 200, {24}},
      {"header chain-off", S::Header, 0, F::ChainOff, 0, 0, 1, {27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the flag already at 1, the marking by Page_Set leaves byte 37 as it was. Otherwise
    // ExpectOnlyChanged would report it as an unexpected change.
    Rec(3).bytes[modified] = 1;  // the modified flag is checked elsewhere
    ExpectOnlyChanged(3, c.offsets, [&] { Page_Set(3, c.section, c.index, c.field, c.sub1, c.sub2, c.value); });
    // The delay is the one value here wider than 16 bits, and 0x010203 must come back whole. The
    // other values fit in 16 bits, so the mask leaves them as they are.
    EXPECT_EQ(Page_Get(3, c.section, c.index, c.field, c.sub1, c.sub2), c.value & (c.field == F::Delay ? ~0 : 0xFFFF));
  }
}

// A routing table has one row of 84 target strips per source. Mix 2 to strip 83 is cell 2 * 84 +
// 83 = 251, at 3 bytes a cell 753 bytes into its table. Cells of buses and mixes take 3 bytes,
// those of strips 2. The first sub-index is the target strip, the second picks the value within
// the cell.
TEST_F(PageAccess, RoutingCellsLandAtTheirOffsets) {
  SetKind(40, 3);  // AUX
  SetKind(83, 2);  // MASTER
  Rec(3).bytes[37] = 1;
  const int mix_cell = 104706 + (2 * 84 + 83) * 3;
  ExpectOnlyChanged(3, {mix_cell + 2}, [] { Page_Init(3, S::Mixes, 2, F::Route, 83, 12, 95); });
  const int bus_cell = 78246 + (3 * 84 + 40) * 3;
  ExpectOnlyChanged(3, {bus_cell}, [] { Page_Set(3, S::Buses, 3, F::Route, 40, 11, 77); });
  ExpectOnlyChanged(3, {bus_cell + 1}, [] { Page_Set(3, S::Buses, 3, F::Route, 40, 14, 1); });
  const int strip_cell = 117306 + (7 * 84 + 40) * 2;
  ExpectOnlyChanged(3, {strip_cell}, [] { Page_Set(3, S::Strips, 7, F::Route, 40, 11, 100); });
  ExpectOnlyChanged(3, {strip_cell + 1}, [] { Page_Set(3, S::Strips, 7, F::Route, 40, 12, 47); });
}

// A refused address answers 255, except that the level of a bus or mix answers -9999. A caller
// that tests a level against 255 alone would miss the refusal.
TEST_F(PageAccess, MissingAddressesAnswer255) {
  EXPECT_EQ(Page_Set(507, S::Header, 0, F::MidiBank, 0, 0, 1), 255);
  EXPECT_EQ(Page_Get(-1, S::Header, 0, F::MidiBank), 255);
  // A set on a page that does not exist must not mark some other page, so the flag of each of the
  // 507 records is looked at.
  for (int p = 0; p < 507; ++p) ASSERT_EQ(Byte(p, 37), 0) << "page " << p;

  const F strip_fields[] = {F::Level, F::Mute, F::LinkGroup, F::BackLink, F::Route};
  for (F f : strip_fields) {
    EXPECT_EQ(Page_Get(0, S::Strips, 84, f, 0, 10), 255);
    EXPECT_EQ(Page_Get(0, S::Strips, -1, f, 0, 10), 255);
  }
  EXPECT_EQ(Page_Get(0, S::Buses, 105, F::Level), -9999);
  EXPECT_EQ(Page_Get(0, S::Mixes, -3, F::Level), -9999);
  EXPECT_EQ(Page_Get(0, S::Buses, 105, F::Mute), 255);
  EXPECT_EQ(Page_Get(0, S::Mixes, 50, F::LinkGroup), 255);
  EXPECT_EQ(Page_Get(0, S::IoChannels, 400, F::LinkGroup), 255);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, -1, F::Mute), 255);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 104, F::Delay), 255);
  EXPECT_EQ(Page_Get(0, S::MixProcA, 50, F::Delay), 255);
  EXPECT_EQ(Page_Get(0, S::Header, 0, F::MidiOutByte, 16), 255);
  EXPECT_EQ(Page_Get(0, S::Header, 0, F::MidiOutByte, -1), 255);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 0, F::Eq, 4, 0), 255);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 0, F::Gate, 0, 8), 255);
  EXPECT_EQ(Page_Get(0, S::Strips, 0, F::Route, 84, 10), 255);

  // The page exists here and only the field does not. The mark is made for the page before or
  // regardless of whether a field is found, unlike with the missing page above.
  EXPECT_EQ(Page_Set(2, S::LiveLabels, 0, F::Mute, 0, 0, 1), 255);
  EXPECT_EQ(Byte(2, 37), 1) << "a set that addresses nothing still marks the page";
}

// Page_TrackChanges counts: two suspensions need two resumes before a set marks the page again.
// Nested callers can thus each suspend and resume without knowing of one another.
TEST_F(PageAccess, ModifiedFlagFollowsChangeTracking) {
  Page_TrackChanges(0);
  Page_TrackChanges(0);
  Page_Set(4, S::Strips, 1, F::LinkGroup, 0, 0, 2);
  Page_TrackChanges(1);
  Page_Set(4, S::Strips, 1, F::LinkGroup, 0, 0, 3);
  EXPECT_EQ(Byte(4, 37), 0) << "still suspended once";
  Page_TrackChanges(1);
  Page_Set(4, S::Strips, 1, F::LinkGroup, 0, 0, 4);
  EXPECT_EQ(Byte(4, 37), 1);

  Page_Set(5, S::Header, 0, F::Modified, 0, 0, 0);
  Page_Set(5, S::Header, 0, F::ModifiedShown, 0, 0, 1);
  EXPECT_EQ(Byte(5, 37), 0) << "fields 5 and 6 do not mark";
  Page_Init(5, S::Strips, 1, F::LinkGroup, 0, 0, 4);
  Page_Get(5, S::Strips, 1, F::LinkGroup);
  EXPECT_EQ(Byte(5, 37), 0) << "modes 1 and 2 do not mark";

  // The count must not run below zero. If this extra resume were counted, the single suspension
  // after it would only bring the count back to even, and page 6 would be marked.
  Page_TrackChanges(1);  // an unpaired resume changes nothing
  Page_TrackChanges(0);
  Page_Set(6, S::Strips, 1, F::LinkGroup, 0, 0, 4);
  EXPECT_EQ(Byte(6, 37), 0);
  Page_TrackChanges(1);
}

// The fade time is limited to 9999, while the timecode keeps all 32 bits: 0xFF000000 is negative
// as a signed number and must still be stored unchanged. The special page 506 neither stores a
// long field nor gets marked.
TEST_F(PageAccess, HeaderLongFieldsOnUserPagesOnly) {
  EXPECT_EQ(Page_SetHeaderLong(3, S::Header, 0, F::FadeTime, 0, 0, 20000), 9999);
  EXPECT_EQ(Page_GetHeaderLong(3, S::Header, 0, F::FadeTime), 9999);
  EXPECT_EQ(Page_SetHeaderLong(3, S::Header, 0, F::TimecodeTrigger, 0, 0, int32_t(0xFF000000)), int32_t(0xFF000000));
  EXPECT_EQ(dk::LoadU32(Rec(3).at(32)), 0xFF000000u);
  Page_SetHeaderLong(506, S::Header, 0, F::FadeTime, 0, 0, 50);
  EXPECT_EQ(Page_GetHeaderLong(PageBuf_Live(), S::Header, 0, F::FadeTime), 0);
  EXPECT_EQ(Byte(506, 37), 0);
  Page_TrackChanges(0);
  // Strips have no long field, so the answer is 0, yet page 7 is marked even with tracking
  // suspended. Page_Set behaves differently, as it respects the suspension.
  EXPECT_EQ(Page_SetHeaderLong(7, S::Strips, 0, F::FadeTime, 0, 0, 50), 0);
  EXPECT_EQ(Byte(7, 37), 1) << "marks whatever the field and the tracking";
  Page_TrackChanges(1);
}

// The same field answers differently by board: a gain of 130 is limited to 124 on kind 1 and to
// 127 on kind 3, and phantom exists on the first but not on the second. Without a board a set or
// get answers 255.
TEST_F(PageAccess, BoardKindsDecideGainsAndFlags) {
  Board(0, 1);  // PW8D: I/O channels 0..7
  Board(1, 3);  // QY8: I/O channels 8..15
  EXPECT_EQ(Page_Set(0, S::IoChannels, 2, F::Gain, 0, 0, 130), 124);
  EXPECT_EQ(Page_Set(0, S::IoChannels, 9, F::Gain, 0, 0, 130), 127);
  EXPECT_EQ(Page_Get(0, S::IoChannels, 9, F::Phantom), 255);
  EXPECT_EQ(Page_Set(0, S::IoChannels, 2, F::Phantom, 0, 0, 1), 1);
  EXPECT_EQ(Page_Get(0, S::IoChannels, 2, F::DelayOn), 255);
  EXPECT_EQ(Page_Get(0, S::IoChannels, 20, F::Gain), 255) << "no board";
  EXPECT_EQ(Page_Init(0, S::IoChannels, 20, F::Gain, 0, 0, 130), 124) << "mode 2 skips the board test";

  // Processing channel 64 is line output 0 (12): gain yes, processing no.
  const PageRecord before = Rec(0);
  EXPECT_EQ(Page_Set(0, S::ProcChannels, 64, F::Eq, 0, 0, 50), 255);
  EXPECT_EQ(Page_Set(0, S::ProcChannels, 64, F::Delay, 0, 0, 50), 255);
  // The answer 255 alone does not show that nothing was written, so the byte is compared too. Band
  // 0 of the addressed EQ values lies at 36 + 1, just before the frequencies that start at 36 + 9.
  EXPECT_EQ(Rec(0).bytes[page::ProcChannelOffset(64) + 36 + 1], before.bytes[page::ProcChannelOffset(64) + 37]);
  EXPECT_EQ(Page_Set(0, S::ProcChannels, 64, F::Gain, 0, 0, 200), 127);
  EXPECT_EQ(Page_Set(0, S::ProcChannels, 80, F::Mute, 0, 0, 1), 1) << "mute on every board";
}

TEST_F(PageAccess, LockedOutputsStoreNothingButStillMark) {
  // The mute is stored while the output is still unlocked and the flag is then reset by hand, so
  // the mark found later comes from the refused set.
  Page_Set(1, S::ProcChannels, 3, F::Mute, 0, 0, 1);
  Rec(1).bytes[37] = 0;
  Lock_State().bytes[0] = 1;
  // The return value is what is stored, 1, and not the requested 0, so a caller can tell from it
  // that the mute did not change.
  EXPECT_EQ(Page_Set(1, S::ProcChannels, 3, F::Mute, 0, 0, 0), 1) << "answers the current mute";
  EXPECT_EQ(Page_Get(1, S::ProcChannels, 3, F::Mute), 1);
  EXPECT_EQ(Byte(1, 37), 1);
  EXPECT_EQ(Page_Set(1, S::ProcChannels, 3, F::LinkGroup, 0, 0, 4), 4) << "the link group is not locked";
}

// A patch set on any of these pages is also written to the live page, so the two agree afterwards.
// Page_Init writes only the page it is given.
TEST_F(PageAccess, PatchFieldsMirrorIntoTheLivePageOnASet) {
  const int live = PageBuf_Live();
  Page_Set(3, S::ProcChannels, 10, F::Patch, 0, 0, 77);
  EXPECT_EQ(Page_Get(live, S::ProcChannels, 10, F::Patch), 77);
  Page_Set(3, S::IoChannels, 5, F::PatchKind, 0, 0, 6);
  EXPECT_EQ(Page_Get(live, S::IoChannels, 5, F::PatchKind), 6);
  Page_Set(3, S::ProcObjects, 8, F::Patch, 0, 0, 140);
  EXPECT_EQ(Page_Get(live, S::ProcObjects, 8, F::Patch), 140);
  Page_Init(3, S::ProcChannels, 11, F::Patch, 0, 0, 77);
  EXPECT_EQ(Page_Get(live, S::ProcChannels, 11, F::Patch), 0) << "mode 2 does not mirror";
  EXPECT_EQ(Page_Get(3, S::ProcChannels, 11, F::Patch), 77);
  // 999 is limited to 400, one past the last channel index 399.
  EXPECT_EQ(Page_Set(3, S::ProcChannels, 11, F::Patch, 0, 0, 999), 400);
}

// The page argument does not choose the storage here: a value set through page 12 is read through
// page 4 as well, and page 12's own byte stays 0. Page_Init is stricter and accepts only the live
// page itself, answering 255 for page 12.
TEST_F(PageAccess, ShowWideFieldsLiveInTheLivePage) {
  const int live = PageBuf_Live();
  EXPECT_EQ(Page_Set(12, S::MixProcA, 3, F::InternalProcess, 0, 0, 9), 9);
  EXPECT_EQ(Page_Get(live, S::MixProcA, 3, F::InternalProcess), 9);
  EXPECT_EQ(Page_Get(4, S::MixProcA, 3, F::InternalProcess), 9);
  EXPECT_EQ(Byte(12, page::MixProcOffset(S::MixProcA, 3)), 0);
  EXPECT_EQ(Page_Init(12, S::MixProcA, 3, F::InternalProcess, 0, 0, 5), 255);
  EXPECT_EQ(Page_Init(live, S::MixProcA, 3, F::InternalProcess, 0, 0, 5), 5);
}

// Channels 1 and 2 share link group 5 with gains 40 and 60, and channel 3 is alone in group 6.
// Linking is enabled for six option classes in all 40 groups, so the group number alone decides
// who follows.
class Links : public PageAccess {
 protected:
  void SetUp() override {
    PageAccess::SetUp();
    Board(0, 5);  // KX8D behind processing channels 0..7
    Board(1, 5);
    for (int cls = 0; cls < 6; ++cls)
      for (int g = 0; g < 40; ++g) State_SetAt(StateKey::ProcLinkOptions, cls, 0, g, 1);
    // Group 0 is linked as well, so channels left at 0 would follow one another. 255 takes them
    // out of any group before the two test groups are made.
    for (int ch = 0; ch < 400; ++ch) Page_Set(0, S::ProcChannels, ch, F::LinkGroup, 0, 0, 255);
    // The gains come before the link groups. In the other order, setting channel 2 to 60 would
    // already move channel 1 away from 40.
    Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 40);
    Page_Set(0, S::ProcChannels, 2, F::Gain, 0, 0, 60);
    Page_Set(0, S::ProcChannels, 1, F::LinkGroup, 0, 0, 5);
    Page_Set(0, S::ProcChannels, 2, F::LinkGroup, 0, 0, 5);
    Page_Set(0, S::ProcChannels, 3, F::LinkGroup, 0, 0, 6);
  }
};

// Followers move by the difference and keep their distance: 40 to 50 is +10, so 60 becomes 70.
// From 100 to 127 is +27, and 120 + 27 = 147 is held at 127, after which the old distance is lost.
TEST_F(Links, LinkedRecordsMoveByTheSameDifference) {
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 50);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 70);
  Page_Set(0, S::ProcChannels, 2, F::Gain, 0, 0, 120);  // channel 1 follows to 100
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 1, F::Gain), 100);
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 127);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 127) << "clamped";
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 3, F::Gain), 0) << "another group";
}

TEST_F(Links, TheDeltaIsWhatTheAddressedRecordReallyMoved) {
  // Option class 0 covers the gain. It is off while both gains are placed, because a linked write
  // would move the other channel, and on again for the write under test.
  State_SetAt(StateKey::ProcLinkOptions, 0, 0, 5, 0);
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 120);
  Page_Set(0, S::ProcChannels, 2, F::Gain, 0, 0, 100);
  State_SetAt(StateKey::ProcLinkOptions, 0, 0, 5, 1);
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 500);  // stored 127: moved by 7, not 380
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 107);
}

TEST_F(Links, NothingPropagatesWhenItShouldNot) {
  State_SetAt(StateKey::ProcLinkOptions, 0, 0, 5, 0);
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 10);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 60) << "class not linked";
  State_SetAt(StateKey::ProcLinkOptions, 0, 0, 5, 1);

  // The lock blocks propagation only: channel 1 still takes its 20. Followed, the step from 10 to
  // 20 would have put channel 2 at 70.
  Desk_SetCrossfadeLock(1);  // the faders grabbed
  Page_Set(0, S::ProcChannels, 1, F::Gain, 0, 0, 20);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 60) << "fader grab";
  Desk_SetCrossfadeLock(0);

  // Channel 20 sits on no board: its refused write must not drag channel 2 down.
  Page_Set(0, S::ProcChannels, 20, F::LinkGroup, 0, 0, 5);
  EXPECT_EQ(Page_Set(0, S::ProcChannels, 20, F::Gain, 0, 0, 30), 255);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 60);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 1, F::Gain), 20);
}

// Page_Init passes changes on just as Page_Set does: 40 to 45 is +5, so 60 becomes 65. Code that
// fills linked channels one by one in this mode moves the others along.
TEST_F(Links, ModeTwoPropagatesAndMutesFollow) {
  Page_Init(0, S::ProcChannels, 1, F::Gain, 0, 0, 45);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Gain), 65);
  Page_Set(0, S::ProcChannels, 1, F::Mute, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Mute), 1);
  Page_Set(0, S::ProcChannels, 1, F::Mute, 0, 0, 0);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Mute), 0);
}

// Switching the range from 0 to 1 compresses a band value to v / 3 + 84, and switching back
// expands it to 3 * v - 252. Values above 127 do not survive the round trip exactly as stored. The
// range is passed on as a state, and a follower rescales only if its own range changes.
TEST_F(Links, GraphicRangeRescalesOnceAndFollowsAsAState) {
  const auto band = [](int ch, int b, int set) { return Page_Get(0, S::ProcChannels, ch, F::Eq, b, set); };
  // With class 4 unlinked, channel 2 gets its own band value and range first, so that it already
  // stands at 1 when channel 1 switches.
  State_SetAt(StateKey::ProcLinkOptions, 4, 0, 5, 0);
  Page_Set(0, S::ProcChannels, 1, F::Eq, 0, 18, 129);
  Page_Set(0, S::ProcChannels, 1, F::Eq, 1, 18, 0);
  Page_Set(0, S::ProcChannels, 1, F::Eq, 2, 19, 126);
  Page_Set(0, S::ProcChannels, 2, F::Eq, 1, 18, 90);
  Page_Set(0, S::ProcChannels, 2, F::Eq, 0, 22, 1);  // channel 2 is already at range 1
  EXPECT_EQ(band(2, 1, 18), 114) << "90 / 3 + 84";
  State_SetAt(StateKey::ProcLinkOptions, 4, 0, 5, 1);

  Page_Set(0, S::ProcChannels, 1, F::Eq, 0, 22, 1);
  EXPECT_EQ(band(1, 0, 18), 127) << "129 -> 127";
  EXPECT_EQ(band(1, 1, 18), 84) << "0 -> 84";
  EXPECT_EQ(band(1, 2, 19), 126) << "126 unchanged";
  // Passed on as a difference, the +1 would have taken channel 2 to range 2. Compressed again, its
  // 114 would have become 114 / 3 + 84 = 122.
  EXPECT_EQ(band(2, 0, 22), 1) << "the range itself, not a difference";
  EXPECT_EQ(band(2, 1, 18), 114) << "not compressed a second time";

  // Setting the range it already has must not rescale: 84 would turn into 84 / 3 + 84 = 112.
  Page_Set(0, S::ProcChannels, 1, F::Eq, 0, 22, 1);
  EXPECT_EQ(band(1, 1, 18), 84) << "no change, no rescale";
  Page_Set(0, S::ProcChannels, 1, F::Eq, 0, 22, 0);
  EXPECT_EQ(band(1, 1, 18), 0) << "84 -> 0";
  EXPECT_EQ(band(2, 0, 22), 0);
  EXPECT_EQ(band(2, 1, 18), 90) << "3 x 114 - 252";
}

// Page_Init on one value of a block fills the whole block with defaults, and the value passed is
// not simply stored: 128 for band 0 leaves 127 in all 31 bands. Calling it to initialise a single
// band would therefore overwrite its neighbours.
TEST_F(PageAccess, BlockDefaultsInModeTwo) {
  Board(0, 6);
  Page_Init(0, S::ProcChannels, 2, F::Eq, 0, 18, 128);
  for (int band = 0; band < 31; ++band) ASSERT_EQ(Page_Get(0, S::ProcChannels, 2, F::Eq, band, 18), 127);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Eq, 0, 19), 0) << "EQ2 untouched";

  // The block is first made to differ from its default, so the 0 read after Page_Init shows a
  // reset and not an untouched byte.
  Page_Set(0, S::ProcChannels, 2, F::Eq, 0, 9, 1);
  EXPECT_EQ(Page_Init(0, S::ProcChannels, 2, F::Eq, 0, 0, 0), 0);
  EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Eq, 0, 9), 0);
  const int freq[8] = {20, 39, 79, 95, 105, 130, 157, 170};
  for (int band = 0; band < 8; ++band) {
    EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Eq, band, 1), freq[band]);
    EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Eq, band, 0), 48);
  }
  // The answer is 255 although the defaults are written: the first of the five values reads 42 and
  // not the 1 that was passed.
  EXPECT_EQ(Page_Init(0, S::ProcChannels, 2, F::Compressor, 0, 3, 1), 255);
  const int comp[5] = {42, 66, 24, 33, 0};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Page_Get(0, S::ProcChannels, 2, F::Compressor, 0, 3 + c), comp[c]);
  Page_Init(0, S::ProcObjects, 1, F::Gate, 0, 0, 1);
  const int gate[5] = {42, 0, 54, 0, 33};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Page_Get(0, S::ProcObjects, 1, F::Gate, 0, 3 + c), gate[c]);
  // Band 2 is addressed, but the four frequencies are all filled in.
  Page_Init(0, S::MixProcA, 1, F::Eq, 2, 0, 1);
  const int freq4[4] = {39, 79, 105, 157};
  for (int band = 0; band < 4; ++band) EXPECT_EQ(Page_Get(0, S::MixProcA, 1, F::Eq, band, 1), freq4[band]);
}

// A process object is linked through the strip that owns its bus, not through a group of its own.
// Strips 10 and 11 share group 3, so the +40 on object 0 takes object 1 from 100 to 140, while
// strip 12 in group 4 keeps object 2 at 0.
TEST_F(PageAccess, ProcessObjectsFollowTheirStripsLinkGroup) {
  // Buses 0 and 1 belong to strips 10 and 11 (no side strip), both in link group 3.
  for (int cls = 0; cls < 4; ++cls) State_SetAt(StateKey::StripLinkOptions, cls, 0, 3, 1);
  // The remaining buses get owner 255, so that none of them counts as belonging to a strip of the
  // group by its initial value.
  for (int b = 0; b < 104; ++b) {
    Page_Set(0, S::Buses, b, F::SubIndex, 0, 0, b < 3 ? 255 : 7);
    Page_Set(0, S::Buses, b, F::Owner, 0, 0, b < 3 ? 10 + b : 255);
  }
  // Set before the strips join their group; afterwards this write would have moved object 0 as
  // well.
  Page_Set(0, S::ProcObjects, 1, F::Delay, 0, 0, 100);
  Page_Set(0, S::Strips, 10, F::LinkGroup, 0, 0, 3);
  Page_Set(0, S::Strips, 11, F::LinkGroup, 0, 0, 3);
  Page_Set(0, S::Strips, 12, F::LinkGroup, 0, 0, 4);
  Page_Set(0, S::ProcObjects, 0, F::Delay, 0, 0, 40);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 1, F::Delay), 140);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 2, F::Delay), 0) << "strip 12 is in another group";
  Page_Set(0, S::ProcObjects, 0, F::LowCutOn, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 1, F::LowCutOn), 1);
  Page_Set(0, S::ProcObjects, 0, F::Phase, 0, 0, 1);
  EXPECT_EQ(Page_Get(0, S::ProcObjects, 1, F::Phase), 0) << "phase is not linked";
}

// A text is cut to the width of its field, and a text that fills it has no closing zero. Reading
// must stop at the width, as for the note of 255 characters, or it would run on into what follows.
TEST_F(PageAccess, TextsAreBoundedByTheirFields) {
  const std::string note(255, 'n');
  Page_SetText(2, S::Header, 0, F::Note, 0, 0, note);
  Page_SetText(2, S::Header, 0, F::PageText, 0, 0, "behind");
  EXPECT_EQ(Page_GetText(2, S::Header, 0, F::Note), note) << "a full note reads back whole";
  EXPECT_EQ(Page_SetText(2, S::Header, 1, F::PageText, 0, 0, std::string(300, 't')), std::string(250, 't'));
  // The byte just past the 250 characters kept must still be 0, so the rest of the 300 was not
  // written.
  EXPECT_EQ(Byte(2, page::kTexts + 255 + 250), 0);
  EXPECT_EQ(Page_SetText(2, S::Header, 0, F::PageName, 0, 0, "PAGE0001X"), "PAGE0001");
  EXPECT_EQ(Page_GetText(2, S::Header, 3, F::PageText), "");

  EXPECT_EQ(Page_SetText(2, S::IoChannels, 0, F::ShortName, 0, 0, "AB"), "AB");
  EXPECT_EQ(Byte(2, page::kIoChannels + 2), 0) << "padded with zero";
  Page_SetText(2, S::IoChannels, 0, F::LongName, 0, 0, "0123456789abcdefXYZ");
  // The next channel's name is written after the long name, so a read of more than 16 characters
  // would pick up bytes of that record.
  Page_SetText(2, S::IoChannels, 1, F::ShortName, 0, 0, "NEXT");
  EXPECT_EQ(Page_GetText(2, S::IoChannels, 0, F::LongName), "0123456789abcdef");
  EXPECT_EQ(Page_SetText(2, S::ProcChannels, 399, F::ShortName, 0, 0, "OUT1"), "OUT1");
  EXPECT_EQ(Page_GetText(2, S::ProcChannels, 399, F::ShortName), "OUT1");
  EXPECT_EQ(Page_GetText(2, S::ProcChannels, 400, F::ShortName), "");
  EXPECT_EQ(Page_SetText(2, S::Strips, 83, F::LongName, 0, 0, "Lead vocal"), "Lead vocal");
  EXPECT_EQ(Page_GetText(2, S::Strips, 83, F::KindText), "INPUT");
  EXPECT_EQ(Page_SetText(2, S::Mixes, 49, F::LongName, 0, 0, "Wedge"), "Wedge");
  EXPECT_EQ(Page_GetText(507, S::Header, 0, F::Note), "");
}

// Texts are stricter than numbers: Page_SetText marks the page only if it stored something,
// whereas Page_Set marks it even when the field is not found. Page_InitText stores without
// marking.
TEST_F(PageAccess, TextAccessMarksOnlyWhenItStores) {
  Rec(2).bytes[37] = 1;
  Page_SetText(2, S::Header, 9, F::PageText, 0, 0, "nothing");  // addresses nothing
  EXPECT_EQ(Byte(2, 37), 1) << "never cleared";
  Rec(2).bytes[37] = 0;
  Page_SetText(2, S::Header, 9, F::PageText, 0, 0, "nothing");
  EXPECT_EQ(Byte(2, 37), 0);
  Page_InitText(2, S::Header, 0, F::Note, 0, 0, "init");
  EXPECT_EQ(Byte(2, 37), 0);
  Page_SetText(2, S::Header, 0, F::Note, 0, 0, "set");
  EXPECT_EQ(Byte(2, 37), 1);
}

TEST_F(PageAccess, LiveLabelsAndDerivedNames) {
  const int live = PageBuf_Live();
  // The label is cut to four characters and lands in the live page, although page 3 was named.
  // Page_InitText refuses and answers an empty text.
  EXPECT_EQ(Page_SetText(3, S::LiveLabels, 5, F::ShortName, 0, 0, "LBL5X"), "LBL5");
  EXPECT_EQ(Page_GetText(live, S::LiveLabels, 5, F::ShortName), "LBL5");
  EXPECT_EQ(Page_InitText(3, S::LiveLabels, 6, F::ShortName, 0, 0, "x"), "");
  EXPECT_EQ(Page_GetText(3, S::LiveLabels, 80, F::ShortName), "");

  // Bus 4: no owner, processing object 9 fed by no I/O channel.
  for (int b = 0; b < 105; ++b) Page_Set(0, S::Buses, b, F::Owner, 0, 0, 255);
  // The bus's own stored name does not show. The name is derived in this order: the I/O channel
  // feeding its processing object, then the owner strip, then a fixed text. Patch 400 stands for
  // no I/O channel, so the owner decides until the patch becomes 143.
  Page_SetText(0, S::Buses, 4, F::ShortName, 0, 0, "BUS4");
  Page_Set(0, S::Buses, 4, F::Patch, 0, 0, 9);
  Page_Set(0, S::ProcObjects, 9, F::Patch, 0, 0, 400);
  EXPECT_EQ(Page_GetText(0, S::Buses, 4, F::ShortName), "Brsk");
  Page_Set(0, S::Buses, 4, F::SubIndex, 0, 0, 255);
  Page_Set(0, S::Buses, 4, F::Owner, 0, 0, 12);
  Page_SetText(0, S::Strips, 12, F::ShortName, 0, 0, "Kick");
  EXPECT_EQ(Page_GetText(0, S::Buses, 4, F::ShortName), "Kick");
  // The owner is still strip 12, so reading "Dio" shows that a fed bus takes the I/O channel's
  // name over the strip's.
  Page_Set(0, S::ProcObjects, 9, F::Patch, 0, 0, 143);
  Page_SetText(0, S::IoChannels, 143, F::ShortName, 0, 0, "Dio");
  EXPECT_EQ(Page_GetText(0, S::Buses, 4, F::ShortName), "Dio");
  EXPECT_EQ(Page_GetText(0, S::Buses, 104, F::ShortName), "") << "past the bus count";
}

TEST_F(PageAccess, StripKindTexts) {
  const std::pair<int, const char*> kinds[] = {{0, "INPUT"}, {2, "MASTER"}, {3, "AUX"}, {4, "GROUP"},
                                               {5, "MATRIX"}, {9, "MONITOR"}, {15, "VCA"}, {1, ""}, {255, ""}};
  for (const auto& [k, text] : kinds) {
    SetKind(3, k);
    EXPECT_EQ(Page_GetText(0, S::Strips, 3, F::KindText), text) << k;
  }
  // A strip of kind 10 takes its text from its member number: 3 gives "M" and 4 gives none.
  SetKind(3, 10);
  SetMember(3, 3);
  EXPECT_EQ(Page_GetText(0, S::Strips, 3, F::KindText), "M");
  SetMember(3, 4);
  EXPECT_EQ(Page_GetText(0, S::Strips, 3, F::KindText), "");
  // A strip of kind 8 shows the crossfade time as its name. The set answers " 1.0" for a time of
  // 64, whatever text was passed, and neither the name bytes nor the modified flag change.
  SetKind(3, 8);
  State_Set(StateKey::CrossfadeTime, 64);
  Rec(0).bytes[37] = 0;
  EXPECT_EQ(Page_SetText(0, S::Strips, 3, F::ShortName, 0, 0, "abcd"), " 1.0");
  EXPECT_EQ(Byte(0, page::StripOffset(3) + 2), 0) << "a SPEED strip stores no name";
  EXPECT_EQ(Byte(0, 37), 0);
}

}  // namespace
