#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "deskora/app/startup.h"
#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/midi.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/files.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "deskora/screens/export_file.h"
#include "deskora/screens/file_screens.h"
#include "platform/sys/clock.h"
#include "console_fixture.h"
#include "deskora/model/timecode.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/text_entry_seam.h"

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

// Before a quit or a page change: the fade ends on its target at once and chains on to
// nothing, the page left with its own values and its own modified mark.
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

// What the operator changes on the page left during a fade, beyond what the fade mixes (48 V,
// phase, the page's title and texts), stays on it however the fade ends, and is in what a
// save during the fade stores; the mixed values go back to the page's own.
TEST_F(Crossfade, ChangesMadeDuringAFadeStay) {
  enum class End { PageUp, RunsOut, AtTarget };
  Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  for (End end : {End::PageUp, End::RunsOut, End::AtTarget}) {
    SCOPED_TRACE(static_cast<int>(end));
    State_Set(StateKey::CurrentPage, 0);
    Put(0, PageSection::IoChannels, 0, PageField::Phantom, 0, 0, 0);
    Put(0, PageSection::ProcObjects, 0, PageField::Phase, 0, 0, 0);
    Page_InitText(0, PageSection::Header, 0, PageField::Note, 0, 0, "");
    Page_InitText(0, PageSection::Header, 1, PageField::PageText, 0, 0, "");
    Xfade_Start(1);
    StepAfter(milliseconds(500));
    Page_Set(0, PageSection::IoChannels, 0, PageField::Phantom, 0, 0, 1);
    Page_Set(0, PageSection::ProcObjects, 0, PageField::Phase, 0, 0, 1);
    Page_SetText(0, PageSection::Header, 0, PageField::Note, 0, 0, "FINALE");
    Page_SetText(0, PageSection::Header, 1, PageField::PageText, 0, 0, "SPOT ON");
    StepAfter(milliseconds(300));
    {
      const Xfade_AsRecalled recalled;  // a paste's: the page as recalled holds them too
      EXPECT_EQ(Now(0), (Values{50, 0, 10, 10, 0}));
      EXPECT_EQ(Page_Get(0, PageSection::IoChannels, 0, PageField::Phantom), 1);
    }
    const int stored = Xfade_StoredBuffer(0);
    EXPECT_EQ(Now(stored), (Values{50, 0, 10, 10, 0})) << "a save stores the page's own levels";
    EXPECT_EQ(Page_Get(stored, PageSection::IoChannels, 0, PageField::Phantom), 1) << "and what changed";
    EXPECT_EQ(Page_GetText(stored, PageSection::Header, 0, PageField::Note), "FINALE");
    ASSERT_EQ(Xfade_IsRunning(), 1);
    switch (end) {
      case End::PageUp:
        InputEvent_Set(inputcode::kPageUp);
        Xfade_Step();
        InputEvent_Clear();
        break;
      case End::RunsOut:
        StepAfter(milliseconds(2000));
        Xfade_Step();
        break;
      case End::AtTarget: Xfade_EndAtTarget(); break;
    }
    ASSERT_EQ(Xfade_IsRunning(), 0);
    EXPECT_EQ(Now(0), (Values{50, 0, 10, 10, 0})) << "the mixed values are the page's own again";
    EXPECT_EQ(Page_Get(0, PageSection::IoChannels, 0, PageField::Phantom), 1);
    EXPECT_EQ(Page_Get(0, PageSection::ProcObjects, 0, PageField::Phase), 1);
    EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::Note), "FINALE");
    EXPECT_EQ(Page_GetText(0, PageSection::Header, 1, PageField::PageText), "SPOT ON");
  }
}

// A relaxed field changed during a fade stays, changed on the page left (an edit there) as
// on the target (the mute key's page): each pass gives it to every page of the fade.
TEST_F(Crossfade, ARelaxedFieldChangedDuringAFadeStays) {
  State_SetAt(StateKey::RelaxStrips, 5, 11, 0, 1);  // the mute
  Put(1, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
  for (int p = 0; p < 3; ++p) Put(p, PageSection::Strips, 5, PageField::Mute, 0, 0, 0);
  const auto mute = [](int page) { return Page_Get(page, PageSection::Strips, 5, PageField::Mute); };
  Xfade_Start(1);
  StepAfter(milliseconds(300));
  Page_Set(0, PageSection::Strips, 5, PageField::Mute, 0, 0, 1);
  StepAfter(milliseconds(300));
  StepAfter(milliseconds(300));
  EXPECT_EQ(mute(0), 1) << "the edit on the page left stays";
  EXPECT_EQ(mute(1), 1) << "and the target takes it";
  Page_Set(1, PageSection::Strips, 5, PageField::Mute, 0, 0, 0);
  StepAfter(milliseconds(300));
  StepAfter(milliseconds(300));
  EXPECT_EQ(mute(0), 0) << "the target's change reaches the page left";
  EXPECT_EQ(mute(1), 0);
  StepAfter(milliseconds(2000));
  Xfade_Step();
  ASSERT_EQ(Xfade_IsRunning(), 0);
  EXPECT_EQ(Sel_GetPage(), 1);
  EXPECT_EQ(mute(1), 0);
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

// ---- A fade and what comes during it ----

// Pages P0, P1 and P2 saved in show SHOW, each of its own values (P2 apart from P0 too), each
// answering a program change of channel 1 (programs 1 to 3); a fade from P0 to P1, which ends
// the chain, 700 ms in.
class DuringAFade : public Crossfade {
 protected:
  void SetUp() override {
    Crossfade::SetUp();
    Level(2, PageSection::Strips, 5, Gain_StepToDb(20));
    Put(2, PageSection::Strips, 5, PageField::Route, 40, route::kSend, 30);
    Put(2, PageSection::Strips, 5, PageField::Route, 40, route::kPan, 70);
    Page_Set(2, PageSection::ProcObjects, 0, PageField::Eq, 0, 2, 20);
    Page_Set(2, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 60);
    for (int p = 0; p < 3; ++p) {
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
      Put(p, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 1);
      Put(p, PageSection::Header, 0, PageField::MidiBank, 0, 0, p + 1);
      Put(p, PageSection::Header, 0, PageField::ChainOff, 0, 0, 1);
    }
    State_Set(StateKey::TimecodeMode, 0);
    State_Set(StateKey::MidiIn, 1);
    State_SetName(StateKey::ShowName, 0, "SHOW");
    ASSERT_EQ(Show_SaveAllPages(kRootProgram, 0), 1);
    Midi_ResetForTests();
    Midi_Service();  // takes the MIDI settings
    msgbox_seam::Reset();
    text_entry_seam::Reset();
    Xfade_Start(1);
    StepAfter(milliseconds(700));
    ASSERT_NE(Now(0), Own("P0")) << "in between";
  }
  void TearDown() override {
    Midi_ResetForTests();
    Startup_SetDoneForTests(false);
    Crossfade::TearDown();
  }

  // The values of a page by its name (a copy's: those of the page copied); a new page's are
  // the defaults, not checked.
  static std::optional<Values> Own(const std::string& name) {
    if (name == "P1" || name == "COPY") return Values{100, 100, 90, 50, 40};
    if (name == "P2" || name == "NEXT") return Values{20, 30, 70, 20, 60};
    if (name == "P0" || name == "LEFT") return Values{50, 0, 10, 10, 0};
    return std::nullopt;
  }
  static std::string Name(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p) names.push_back(Name(p));
    return names;
  }
  static void ProgramChange(int program) {
    Midi_ParseByte(0xC0);
    Midi_ParseByte(program);
    Midi_Service();
  }
  // Runs whatever fade is left to its end.
  void Finish() {
    for (int i = 0; i < 10 && Xfade_IsRunning() != 0; ++i) StepAfter(milliseconds(1000));
  }
  // The values of page file NAME of show SHOW.
  static Values Stored(const std::string& show, const std::string& name) {
    const int scratch = PageBuf_PasteWork();
    const std::string path =
        Files_BuildPath(kRootAsGiven, Files_ShowFolderPath(kRootProgram, show), name, Files_ExtensionOfType(kFileTypePage));
    EXPECT_EQ(SumFile_Read(path, PageBuf_Get(scratch)->bytes.data(), PageBuf_Get(scratch)->bytes.size()), 1) << path;
    return Now(scratch);
  }
};

// Whatever recalls a page during a fade starts from pages as recalled: the fade ends on its
// target first (a program change naming that target lets it go on), and no page is renamed,
// dropped, or left holding in-between values.
TEST_F(DuringAFade, EveryRecallStartsFromPagesAsRecalled) {
  struct Case {
    const char* source;
    std::function<void()> act;
    int current;  // just after
    int target;   // of the fade running just after, -1 none
    std::vector<std::string> names;
  };
  const std::vector<std::string> three = {"P0", "P1", "P2"};
  const auto grid_row = [](int page) {
    Playlist_CreateForm();
    Playlist_Refresh();
    FFormPlaylist().selected_row = page + 2;
  };
  const Case cases[] = {
      {"MIDI program change naming the fade's target", [] { ProgramChange(2); }, 0, 1, three},
      {"MIDI program change naming the page left", [] { ProgramChange(1); }, 0, -1, three},
      {"MIDI program change naming the page after the target, crossfades on",
       [] {
         State_Set(StateKey::CrossfadeOn, 1);
         ProgramChange(3);
       },
       1, 2, three},
      {"time code in PLAY past P2's cue",
       [] {
         Startup_SetDoneForTests(true);
         State_Set(StateKey::TimecodeMode, 1);
         Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x01000000);
         Midi_SetTimecodeForTests(0x01000100);
         Timecode_Follow();
       },
       0, 1, three},
      {"the play list's Goto on P2",
       [&] {
         grid_row(2);
         FFormPlaylist().menuGOTOClick();
       },
       2, -1, three},
      {"the play list's Insert New after P0",
       [&] {
         grid_row(0);
         text_entry_seam::QueueAnswers({std::string("NEW")});
         FFormPlaylist().INSERTNEWClick();
       },
       2, -1, {"P0", "NEW", "P1", "P2"}},
      {"the play list's Insert Next after P2",
       [&] {
         grid_row(2);
         text_entry_seam::QueueAnswers({std::string("NEXT")});
         FFormPlaylist().INSERTNEXTClick();
       },
       1, -1, {"P0", "P1", "P2", "NEXT"}},
      {"the play list's Remove of P2",
       [&] {
         grid_row(2);
         FFormPlaylist().REMOVEClick();
       },
       1, -1, {"P0", "P1"}},
      {"F2 (Insert Next as): a copy of the fade's target, gone to",
       [] {
         text_entry_seam::QueueAnswers({std::string("COPY")});
         Page_InsertNextAs(std::nullopt, 1);
       },
       2, -1, {"P0", "P1", "COPY", "P2"}},
      {"Alt+N (Insert New): after the fade's target, gone to",
       [] {
         text_entry_seam::QueueAnswers({std::string("NEW")});
         Page_InsertNew(std::nullopt, 1);
       },
       2, -1, {"P0", "P1", "NEW", "P2"}},
      {"a page chosen from PAGE Goto (the surface's Goto key)", [] { Sel_GotoPage(2); }, 2, -1, three},
      {"a Page Down taken outside the input poll", [] { Page_GotoNext(1, 1); }, 1, -1, three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TearDown();
    SetUp();
    c.act();
    EXPECT_EQ(State_Get(StateKey::CurrentPage), c.current);
    EXPECT_EQ(Xfade_IsRunning() != 0 ? Xfade_GetTargetPage() : -1, c.target);
    if (c.target == 1) {
      EXPECT_EQ(Now(PageBuf_XfadeSource()), Own("P0")) << "the fade still starts from P0 as recalled";
    }
    Finish();
    EXPECT_EQ(Names(), c.names);
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p) {
      if (!Own(Name(p))) continue;
      EXPECT_EQ(Now(p), *Own(Name(p))) << Name(p);
    }
  }
}

// A save or an export during a fade stores each page as recalled, the page left as it stood
// before the fade, and the fade goes on; a page only the fade changed is not marked modified.
TEST_F(DuringAFade, ASaveOrAnExportStoresThePagesAsRecalledAndTheFadeGoesOn) {
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 0) << "only the fade changed P0";
  EXPECT_TRUE(PageFile_AskSaveCurrent("nothing is loaded"));
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty()) << "no page offered for saving";

  const auto still_fading = [&](const char* after) {
    SCOPED_TRACE(after);
    const Values before = Now(0);
    EXPECT_EQ(Xfade_IsRunning(), 1);
    EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
    StepAfter(milliseconds(100));
    EXPECT_NE(Now(0), before) << "the fade goes on";
  };
  Page_Set(0, PageSection::Header, 0, PageField::MidiBank, 0, 0, 9);  // P0 changed by the operator
  ASSERT_EQ(PageFile_Save(0, kRootProgram, "SHOW", "P0"), 1);
  EXPECT_EQ(Stored("SHOW", "P0"), Own("P0"));
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 0);
  still_fading("PAGE Save");

  ASSERT_EQ(Show_SaveAllPages(kRootProgram, 0), 1);
  for (const char* name : {"P0", "P1", "P2"}) EXPECT_EQ(Stored("SHOW", name), Own(name)) << name;
  still_fading("FILE Save");

  // PAGE Save As: the page left renamed, its file its own values.
  ASSERT_EQ(PageFile_Save(0, kRootProgram, "SHOW", "LEFT"), 1);
  EXPECT_EQ(Stored("SHOW", "LEFT"), Own("P0"));
  still_fading("PAGE Save As");

  ASSERT_EQ(Show_SaveWholeAs(kRootProgram, "OTHER"), 1);
  EXPECT_EQ(Stored("OTHER", "LEFT"), Own("P0"));
  EXPECT_EQ(Stored("OTHER", "P1"), Own("P1"));
  still_fading("FILE Save As");

  const std::string path = Files_BuildPath(kRootProgram, "", "SHOW", "12J");
  ASSERT_EQ(DeskFile_Export(path), 1);
  const auto image = DeskFile_ReadImage(path);
  ASSERT_TRUE(image);
  constexpr std::size_t kSum = 4;
  const std::size_t state = PageBuf_Get(0)->bytes.size();  // the page record's size
  std::size_t at = sizeof(ConsoleState) + kSum + state + kSum;
  const int scratch = PageBuf_PasteWork();
  auto& page = PageBuf_Get(scratch)->bytes;
  ASSERT_LE(at + state, image->data.size());
  std::copy_n(image->data.begin() + static_cast<std::ptrdiff_t>(at), state, page.begin());
  at += state + kSum;
  for (const char* name : {"LEFT", "P1", "P2"}) {
    EXPECT_EQ(Name(scratch), name);
    EXPECT_EQ(Now(scratch), Own(name)) << name << " exported";
    if (std::string(name) == "P2") break;
    const auto n = DeskFile_DecodeDiff(image->data.data() + at, image->data.size() - at, page.data());
    ASSERT_TRUE(n);
    at += *n + kSum;
  }
  still_fading("Export");

  Finish();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(Name(0), "LEFT") << "the name saved during the fade stays";
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiBank), 9);
  EXPECT_EQ(Now(0), Own("P0"));
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 0) << "saved during the fade";
}

}  // namespace
