#include <gtest/gtest.h>

#include <chrono>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/midi.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/files.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_files.h"
#include "platform/sys/clock.h"
#include "console_fixture.h"
#include "deskora/model/timecode.h"

namespace {

using std::chrono::milliseconds;

// Three pages; page 0 current. Page 1 differs from page 0 in a level (steps 50 -> 100), a
// send (0 -> 100), a pan (10 -> 90), an equaliser gain byte (10 -> 50) and an input gain
// (0 -> 40); fade times 2.0 s to page 1 and 1.0 s to page 2.
class Crossfade : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Kind(5, stripkind::kInput);
    Kind(40, stripkind::kAux);
    State_Set(StateKey::CrossfadeTime, 64);  // speed 1.0
    State_SetAt(StateKey::BoardTable, 0, 0, 0, boardkind::kPw8d);  // input gains exist
    State_Set(StateKey::CurrentPage, 0);
    State_Set(StateKey::TimecodeMode, 2);  // learn: a page change stores its cue and fills its row
    for (int p = 0; p < 3; ++p) {
      const bool one = p == 1;
      Level(p, PageSection::Strips, 5, Gain_StepToDb(one ? 100 : 50));
      Put(p, PageSection::Strips, 5, PageField::Route, 40, route::kSend, one ? 100 : 0);
      Put(p, PageSection::Strips, 5, PageField::Route, 40, route::kPan, one ? 90 : 10);
      Page_Set(p, PageSection::ProcObjects, 0, PageField::Eq, 0, 2, one ? 50 : 10);
      Page_Set(p, PageSection::IoChannels, 0, PageField::Gain, 0, 0, one ? 40 : 0);
    }
    Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 20);
    Page_SetHeaderLong(2, PageSection::Header, 0, PageField::FadeTime, 0, 0, 10);
    Calls();
  }

  struct Values {
    int step, send, pan, eq, gain;
    bool operator==(const Values&) const = default;
  };
  static Values Now(int page = 0) {
    return {Gain_DbToStep(Page_Get(page, PageSection::Strips, 5, PageField::Level)),
            Page_Get(page, PageSection::Strips, 5, PageField::Route, 40, route::kSend),
            Page_Get(page, PageSection::Strips, 5, PageField::Route, 40, route::kPan),
            Page_Get(page, PageSection::ProcObjects, 0, PageField::Eq, 0, 2),
            Page_Get(page, PageSection::IoChannels, 0, PageField::Gain)};
  }

  void StepAfter(milliseconds ms) {
    clock_.Advance(ms);
    Xfade_Step();
  }

  plat::sys::VirtualClock clock_;
  plat::sys::ScopedTime time_{clock_};
};

TEST_F(Crossfade, RunsToTheTargetAndChains) {
  Desk_ResetOutputState();
  Desk_ResetInputState();
  Xfade_Start(1);
  auto calls = Calls();
  EXPECT_EQ(Desk_OutputState().flashing_led, 6);
  EXPECT_EQ(Desk_InputState().crossfade_lock, 1);
  EXPECT_EQ(Now(PageBuf_XfadeSource()), (Values{50, 0, 10, 10, 0})) << "the source is the page left";
  EXPECT_EQ(Xfade_IsRunning(), 1);
  EXPECT_EQ(Xfade_State().total, 2000.0);
  EXPECT_DOUBLE_EQ(Xfade_GetRemainingTime(), 2.0);

  StepAfter(milliseconds(1000));
  EXPECT_EQ(Now(), (Values{75, 50, 50, 30, 20})) << "halfway";
  StepAfter(milliseconds(500));
  EXPECT_EQ(Now(), (Values{87, 75, 70, 40, 30}));
  StepAfter(milliseconds(600));
  EXPECT_EQ(Now(), (Values{100, 100, 90, 50, 40})) << "the last step reaches the target";
  EXPECT_EQ(Xfade_State().remaining, 0.0);

  // Next pass: the page change, and on to page 2 (page 1 does not stop the chain); a time
  // code runs, so page 2 learns its cue.
  Calls();
  MarkPlaylistMtcCell(2);
  Midi_SetTimecodeForTests(0x01000000);
  Xfade_Step();
  calls = Calls();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(PlaylistMtcCell(2), Timecode_Format(static_cast<PackedTimecode>(Page_GetHeaderLong(
                                    2, PageSection::Header, 0, PageField::TimecodeTrigger))))
      << "the learnt cue shows in its row";
  EXPECT_EQ(Now(0), (Values{50, 0, 10, 10, 0})) << "the page left keeps its own values";
  EXPECT_EQ(Xfade_IsRunning(), 1);
  EXPECT_EQ(Xfade_GetTargetPage(), 2);
  EXPECT_EQ(Xfade_State().total, 1000.0);

  // Page 2 is the last page: the chain stops there.
  StepAfter(milliseconds(1000));
  Calls();
  Desk_ResetOutputState();
  Xfade_Step();
  calls = Calls();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  EXPECT_EQ(Desk_OutputState().flashing_led, 6);
  EXPECT_EQ(Desk_InputState().crossfade_lock, 0);
  EXPECT_EQ(Xfade_IsRunning(), 0);
  EXPECT_EQ(Xfade_GetRemainingTime(), 0.0) << "no page after the last";
  Midi_ResetForTests();
}

TEST_F(Crossfade, ChainFlagStopsOnTheTarget) {
  Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  MarkPlaylistMtcCell(2);
  Xfade_Start(1);
  StepAfter(milliseconds(2000));
  Xfade_Step();
  EXPECT_EQ(Xfade_IsRunning(), 0);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(PlaylistMtcCell(2), "?") << "page 2 was not reached";
}

TEST_F(Crossfade, EndingEvents) {
  // 182 (Page Up): back to the source state, on the same page.
  Xfade_Start(1);
  StepAfter(milliseconds(500));
  EXPECT_NE(Now(), (Values{50, 0, 10, 10, 0}));
  InputEvent_Set(inputcode::kPageUp);
  Calls();
  Xfade_Step();
  EXPECT_EQ(Now(), (Values{50, 0, 10, 10, 0}));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  EXPECT_EQ(Xfade_IsRunning(), 0);


  // 181 (Page Down), 124 and 179: straight to the target.
  for (int code : {inputcode::kPageDown, inputcode::kEscape, inputcode::kSurfaceStop}) {
    State_Set(StateKey::CurrentPage, 0);
    Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
    InputEvent_Clear();
    Xfade_Start(1);
    StepAfter(milliseconds(100));
    InputEvent_Set(code);
    Xfade_Step();
    EXPECT_EQ(State_Get(StateKey::CurrentPage), 1) << code;
    EXPECT_EQ(Xfade_IsRunning(), 0) << code;
  }
}

// Before a save or a quit: the fade ends on its target at once and chains on to nothing, the
// page left with its own values and its own modified mark.
TEST_F(Crossfade, EndsAtTargetBeforeASave) {
  Xfade_EndAtTarget();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0) << "nothing runs: nothing changes";
  for (int modified : {0, 1}) {
    SCOPED_TRACE(modified);
    State_Set(StateKey::CurrentPage, 0);
    Put(0, PageSection::Header, 0, PageField::Modified, 0, 0, modified);
    Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 0);  // "CHAIN"
    Xfade_Start(1);
    StepAfter(milliseconds(700));
    ASSERT_NE(Now(), (Values{50, 0, 10, 10, 0})) << "in between";
    Desk_ResetInputState();
    Xfade_EndAtTarget();
    EXPECT_EQ(Xfade_IsRunning(), 0);
    EXPECT_EQ(Desk_InputState().crossfade_lock, 0);
    EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
    EXPECT_EQ(Now(0), (Values{50, 0, 10, 10, 0})) << "the page left";
    EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), modified);
    EXPECT_EQ(Now(1), (Values{100, 100, 90, 50, 40})) << "the target";
    Xfade_Step();
    EXPECT_EQ(State_Get(StateKey::CurrentPage), 1) << "no chain to page 2";
  }
}

// A page read from disk during a fade is the page read: the fade is called off first, the
// page it was leaving gets its own values back, and no later step mixes into the page read.
TEST_F(Crossfade, APageReadDuringAFadeCallsItOff) {
  Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  Xfade_Start(1);
  StepAfter(milliseconds(700));
  ASSERT_NE(Now(), (Values{50, 0, 10, 10, 0})) << "in between";
  // Page 0 read again from the show on disk (none here: its defaults).
  PageFile_Load(0, kRootProgram, "NOSHOW", "PAGE1");
  const Values read = Now(0);
  EXPECT_EQ(Xfade_IsRunning(), 0);
  EXPECT_EQ(Desk_InputState().crossfade_lock, 0);
  StepAfter(milliseconds(3000));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0) << "no page change after the fade was called off";
  EXPECT_EQ(Now(0), read) << "the page read stays as read";
  EXPECT_EQ(Now(1), (Values{100, 100, 90, 50, 40})) << "the target untouched";
}

TEST_F(Crossfade, SpeedChangeMidFade) {
  Xfade_Start(1);
  StepAfter(milliseconds(1000));
  State_Set(StateKey::CrossfadeTime, 128);  // 10.14 times faster
  StepAfter(milliseconds(10));
  const XfadeState& s = Xfade_State();
  EXPECT_NEAR(s.remaining, 1000 / 10.14 - 10, 1e-9);
  EXPECT_NEAR(s.elapsed, 10 + 1000 / 10.14, 1e-9);
  EXPECT_DOUBLE_EQ(s.total, s.remaining + s.elapsed);
  EXPECT_EQ(Now().step, 77) << "k = 0.55 of 50 steps";
}

TEST_F(Crossfade, SlowestSpeedAndZeroFadeTime) {
  State_Set(StateKey::CrossfadeTime, 0);
  Xfade_Start(1);
  EXPECT_EQ(Xfade_State().total, 20000000.0);
  Xfade_Reset();

  // No fade time: the first step ends it on the target.
  State_Set(StateKey::CrossfadeTime, 64);
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 0);
  Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  Xfade_Start(1);
  Xfade_Step();
  EXPECT_EQ(Xfade_IsRunning(), 0);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
}

TEST_F(Crossfade, TargetOutsideTheShowIsIgnored) {
  for (int n : {-1, 3, 500}) {
    Xfade_Start(n);
    EXPECT_EQ(Xfade_IsRunning(), 0) << n;
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Crossfade, SpeedStrip) {
  EXPECT_EQ(Xfade_HasSpeedStrip(), 0);
  Kind(70, stripkind::kSpeed);
  EXPECT_EQ(Xfade_HasSpeedStrip(), 1);
}

}  // namespace
