// The MIDI port against the simulated MIDI device on a pseudo-terminal, its parser, the mute
// groups, fader start, timecode follow and the two text files.
#include "deskora/engine/midi.h"

#include <stdlib.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/selection.h"
#include "deskora/model/timecode.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/app/startup.h"
#include "deskora/windows/playlist.h"
#include "platform/sys/clock.h"
#include "platform/sys/module.h"
#include "platform/sys/settings.h"
#include "platform/sys/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "sim/midi_device.h"
#include "tests/support/call_record.h"

namespace {

using namespace std::chrono_literals;
constexpr PackedTimecode Tc(int h, int m, int s, int f) {
  return static_cast<PackedTimecode>(h) << 24 | static_cast<PackedTimecode>(m) << 16 |
         static_cast<PackedTimecode>(s) << 8 | static_cast<PackedTimecode>(f);
}

void Feed(std::initializer_list<int> bytes) {
  for (int b : bytes) Midi_ParseByte(b);
}

// One full quarter-frame cycle of tc.
void FeedCycle(PackedTimecode tc) {
  for (int piece = 0; piece < 8; ++piece) {
    const int field = static_cast<int>((tc >> (8 * (piece / 2))) & 0xFF);
    const int nibble = piece % 2 == 0 ? field & 15 : field >> 4;
    Feed({0xF1, piece << 4 | nibble});
  }
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::SetHeadless(true);
    State_Block() = ConsoleState{};
    PageBuf_Allocate();
    for (int p = 0; p < kPages; ++p) PageInit_ResetPage(p, "P" + std::to_string(p));
    State_Set(StateKey::PageCount, kPages);
    State_Set(StateKey::CurrentPage, 0);
    call_record::Reset();
    msgbox_seam::Reset();
    Midi_ResetForTests();
    Timecode_ResetFollowForTests();
    MidiMute_Init();
    Xfade_Reset();
    Timer_Set(kTimerTimecodePause, 1000);
  }
  void TearDown() override {
    Midi_ClosePort();
    Midi_ResetForTests();
    State_Block() = ConsoleState{};
  }
  // Page p answers program changes of `program` on `channel`.
  static void Listen(int page, int channel, int program) {
    Page_Set(page, PageSection::Header, 0, PageField::MidiProgram, 0, 0, channel);
    Page_Set(page, PageSection::Header, 0, PageField::MidiBank, 0, 0, program);
  }
  static void Service() {
    Midi_Service();
  }
  static constexpr int kPages = 6;
};

// ---- Parser ----

TEST_F(MidiTest, QuarterFramesTakeACycleOnlyWithinASecondOfTheLast) {
  const struct {
    const char* what;
    std::vector<PackedTimecode> cycles;
    bool taken;
    PackedTimecode received;
  } cases[] = {
      {"the first cycle after a stop is only remembered", {Tc(1, 0, 0, 0)}, false, 0},
      {"two cycles in a row", {Tc(1, 0, 0, 0), Tc(1, 0, 0, 2)}, true, Tc(1, 0, 0, 2)},
      {"across a second", {Tc(1, 0, 0, 28), Tc(1, 0, 1, 0)}, true, Tc(1, 0, 1, 0)},
      {"backwards", {Tc(1, 0, 0, 0), Tc(1, 0, 0, 2), Tc(0, 59, 0, 0)}, false, Tc(1, 0, 0, 2)},
      {"a second or more ahead", {Tc(1, 0, 0, 0), Tc(1, 0, 0, 2), Tc(1, 0, 1, 2)}, false, Tc(1, 0, 0, 2)},
      {"the cycle after a jump", {Tc(1, 0, 0, 0), Tc(1, 0, 0, 2), Tc(2, 0, 0, 0), Tc(2, 0, 0, 2)}, true, Tc(2, 0, 0, 2)},
  };
  for (const auto& c : cases) {
    Midi_ResetForTests();
    for (std::size_t i = 0; i + 1 < c.cycles.size(); ++i) FeedCycle(c.cycles[i]);
    Midi_TakeTimecodeFlag();
    FeedCycle(c.cycles.back());
    EXPECT_EQ(Midi_TakeTimecodeFlag(), c.taken) << c.what;
    EXPECT_EQ(Midi_GetTimecode(), c.received) << c.what;
  }
}

TEST_F(MidiTest, OffsetIsAddedWithKey37AndSubtractedWithout) {
  Midi_SetTimecodeForTests(Tc(1, 0, 0, 0));
  State_SetLong(StateKey::TimecodeOffset, 0, static_cast<int32_t>(Tc(0, 0, 10, 5)));
  State_Set(StateKey::TimecodeSign, 1);
  EXPECT_EQ(Midi_GetTimecode(), Tc(1, 0, 10, 5));
  State_Set(StateKey::TimecodeSign, 0);
  EXPECT_EQ(Midi_GetTimecode(), Tc(0, 59, 49, 25));
}

TEST_F(MidiTest, ProgramChangesFindTheLastMatchingPageWhenEnabled) {
  Listen(2, 1, 5);
  Listen(4, 1, 5);
  Listen(3, 2, 7);
  const struct {
    const char* what;
    bool key39;
    std::vector<int> bytes;
    int page;
  } cases[] = {
      {"key 39 clear", false, {0xC0, 5}, 0},
      {"no match", true, {0xC0, 6}, 0},
      {"two matches: the later page", true, {0xC0, 5}, 4},
      {"running status gives a second program", true, {0xC1, 1, 7}, 3},
      {"active sensing between status and data", true, {0xC1, 0xFE, 7}, 3},
      {"a clock byte inside running status", true, {0xC0, 6, 0xF8, 5}, 4},
  };
  for (const auto& c : cases) {
    Midi_ResetForTests();
    State_Set(StateKey::CurrentPage, 0);
    State_Set(StateKey::MidiIn, c.key39 ? 1 : 0);
    Service();  // takes the copies of the keys
    for (int b : c.bytes) Midi_ParseByte(b);
    Service();
    EXPECT_EQ(State_Get(StateKey::CurrentPage), c.page) << c.what;
  }
}

// The play list's CH column is header byte 26, its PG column byte 25: a page stored with
// channel 3 and program 9 answers 0xC2 9, not 0xC8 3.
TEST_F(MidiTest, ProgramChangesMatchHeaderByte26AsChannelAnd25AsProgram) {
  PageBuf_Get(5)->bytes[26] = 3;
  PageBuf_Get(5)->bytes[25] = 9;
  State_Set(StateKey::MidiIn, 1);
  Service();
  Feed({0xC8, 3});
  Service();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  Feed({0xC2, 9});
  Service();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 5);
}

TEST_F(MidiTest, ControlChangesSwitchMuteGroupsOfTheConfiguredChannel) {
  State_Set(StateKey::MidiMuteIn, 1);
  State_Set(StateKey::MidiMuteInChannel, 3);
  State_SetAt(StateKey::MidiMuteMatrix, 5, 0, 10, 1);  // strip 10
  State_SetAt(StateKey::MidiMuteMatrix, 5, 1, 4, 1);   // bus 4
  State_SetAt(StateKey::MidiMuteMatrix, 5, 2, 7, 1);   // mix 7
  State_SetAt(StateKey::MidiMuteMatrix, 79, 0, 30, 1);
  Page_Set(0, PageSection::Strips, 30, PageField::Mute, 0, 0, 0);
  Service();
  const auto mute = [](PageSection s, int i) { return Page_Get(0, s, i, PageField::Mute); };
  const struct {
    const char* what;
    std::vector<int> bytes;
    int state;  // strip 10, bus 4 and mix 7
  } cases[] = {
      {"value 0: muted", {0xB2, 5, 0}, 1},
      {"value 127: open", {0xB2, 5, 127}, 0},
      {"other values nothing", {0xB2, 5, 0, 0xB2, 5, 64}, 1},
      {"other channels nothing", {0xB2, 5, 0, 0xB1, 5, 127}, 1},
      {"a lone data byte after a change is the next controller", {0xB2, 5, 127, 0xB2, 5, 0, 127}, 1},
      {"running status: open again", {0xB2, 5, 0, 5, 127}, 0},
      {"running status: muted again", {0xB2, 5, 127, 5, 0, 5, 127, 5, 0}, 1},
      {"active sensing inside the message", {0xB2, 5, 127, 0xB2, 0xFE, 5, 0xFE, 0}, 1},
  };
  for (const auto& c : cases) {
    for (int b : c.bytes) {
      Midi_ParseByte(b);
      if (b == 0 || b == 127 || b == 64) Service();
    }
    EXPECT_EQ(mute(PageSection::Strips, 10), c.state) << c.what;
    EXPECT_EQ(mute(PageSection::Buses, 4), c.state) << c.what;
    EXPECT_EQ(mute(PageSection::Mixes, 7), c.state) << c.what;
    EXPECT_EQ(MidiMute_GetState(5), c.state) << c.what;
  }
  Feed({0xB2, 80, 0});  // controllers 80 and more are not groups
  Service();
  EXPECT_EQ(mute(PageSection::Strips, 30), 0);
  // A stored channel 0 (an older show) receives on channel 1, as the mutes are sent.
  State_Set(StateKey::MidiMuteInChannel, 0);
  Service();
  Feed({0xB0, 5, 127});
  Service();
  EXPECT_EQ(MidiMute_GetState(5), 0);
}

// During a crossfade a group's control change acts where the mute key does: on the page the
// fade goes to, whose mutes are also those sent back.
TEST_F(MidiTest, ControlChangesDuringAFadeActOnItsTarget) {
  State_Set(StateKey::MidiMuteIn, 1);
  State_Set(StateKey::MidiMuteInChannel, 1);
  State_Set(StateKey::PageCount, 2);
  State_Set(StateKey::CurrentPage, 0);
  State_SetAt(StateKey::MidiMuteMatrix, 0, 0, 10, 1);
  for (int p : {0, 1}) Page_Set(p, PageSection::Strips, 10, PageField::Mute, 0, 0, 0);
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 600);
  Service();
  Xfade_Start(1);
  ASSERT_EQ(Xfade_IsRunning(), 1);
  EXPECT_EQ(Mute_KeyPage(), 1);
  Feed({0xB0, 0, 0});
  Service();
  EXPECT_EQ(Page_Get(1, PageSection::Strips, 10, PageField::Mute), 1);
  EXPECT_EQ(Page_Get(0, PageSection::Strips, 10, PageField::Mute), 0);
  EXPECT_EQ(MidiMute_GetState(0), 1);
  Xfade_Cancel();
  EXPECT_EQ(Mute_KeyPage(), 0);
}

// ---- Timecode texts and cues ----

TEST(TimecodeText, ParseAndValidity) {
  const struct {
    const char* text;
    PackedTimecode tc;
    bool valid;
  } cases[] = {
      {"", kNoTimecode, false},
      {"01.02.03.04", Tc(1, 2, 3, 4), true},
      {"23.59.59.29", Tc(23, 59, 59, 29), true},
      {"00.00.00.30", Tc(0, 0, 0, 30), false},
      {"00.256.00.00", kNoTimecode, false},
      {"1.2", kNoTimecode, false},
      {"01.02.03.04.05", kNoTimecode, false},
      {"ab.cd.ef.gh", kNoTimecode, false},
      {"-1.00.00.00", kNoTimecode, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Timecode_Parse(c.text), c.tc) << c.text;
    EXPECT_EQ(Timecode_IsValid(Timecode_Parse(c.text)), c.valid) << c.text;
  }
  EXPECT_EQ(Timecode_Parse(Timecode_Format(Tc(10, 20, 30, 5))), Tc(10, 20, 30, 5));
}

TEST_F(MidiTest, PrevCuedPageSkipsPagesWithoutACue) {
  const PackedTimecode cues[] = {Tc(0, 0, 5, 0), kNoTimecode, Tc(0, 0, 20, 0), Tc(0, 0, 10, 0), kNoTimecode, kNoTimecode};
  for (int p = 0; p < kPages; ++p)
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<int32_t>(cues[p]));
  const struct {
    PackedTimecode now;
    int page;
  } cases[] = {{Tc(0, 0, 4, 0), -1}, {Tc(0, 0, 6, 0), 0}, {Tc(0, 0, 15, 0), 3}, {Tc(0, 0, 20, 0), 3}, {Tc(1, 0, 0, 0), 2}};
  for (const auto& c : cases) {
    Midi_SetTimecodeForTests(c.now);
    EXPECT_EQ(Timecode_PrevCuedPage(), c.page) << Timecode_Format(c.now);
  }
}

// ---- Timecode follow ----

class FollowTest : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    Startup_SetDoneForTests(true);
    State_Set(StateKey::TimecodeMode, 1);
    for (int p = 0; p < kPages; ++p)
      Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0,
                         static_cast<int32_t>(Tc(0, 0, 10 * (p + 1), 0)));
  }
  // A new timecode arrives and the poll follows it.
  static int At(PackedTimecode tc) {
    Midi_SetTimecodeForTests(tc);
    Timecode_Follow();
    return State_Get(StateKey::CurrentPage);
  }
};

TEST_F(FollowTest, RecallsEachCuedPageOnceAndAgainAfterAReset) {
  EXPECT_EQ(At(Tc(0, 0, 10, 1)), 0);
  EXPECT_EQ(At(Tc(0, 0, 20, 1)), 1) << "the next page";
  State_Set(StateKey::CurrentPage, 4);
  EXPECT_EQ(At(Tc(0, 0, 20, 3)), 4) << "the same cue is not recalled twice";
  EXPECT_EQ(At(Tc(0, 0, 20, 2)), 1) << "going back";
  State_Set(StateKey::CurrentPage, 4);
  EXPECT_EQ(At(Tc(0, 0, 21, 10)), 1) << "a jump over a second";
  State_Set(StateKey::CurrentPage, 4);
  Timer_Set(kTimerTimecodePause, 0);
  EXPECT_EQ(At(Tc(0, 0, 21, 11)), 1) << "a pause over 1000 ms";
  State_Set(StateKey::CurrentPage, 4);
  EXPECT_EQ(At(Tc(0, 0, 21, 12)), 4);
  EXPECT_EQ(At(Tc(0, 0, 52, 0)), 4) << "a jump far ahead lands on page 4's own cue";
}

TEST_F(FollowTest, NothingWithoutANewTimecodeOrOutsideFollowMode) {
  Midi_SetTimecodeForTests(Tc(0, 0, 30, 1));
  Midi_TakeTimecodeFlag();
  Timecode_Follow();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  State_Set(StateKey::TimecodeMode, 2);
  EXPECT_EQ(At(Tc(0, 0, 30, 1)), 0);
  State_Set(StateKey::TimecodeMode, 1);
  Startup_SetDoneForTests(false);
  EXPECT_EQ(At(Tc(0, 0, 30, 1)), 0);
  Startup_SetDoneForTests(true);
}

// A time code that stopped while the follow was off is not where the show is: switching the
// follow on recalls nothing until a time code arrives after it.
TEST_F(FollowTest, ATimecodeReceivedWhileTheFollowWasOffIsNotActedOnWhenItIsSwitchedOn) {
  for (int off_mode : {0, 2}) {
    SCOPED_TRACE(off_mode);
    Timecode_ResetFollowForTests();
    State_Set(StateKey::CurrentPage, 0);
    State_Set(StateKey::TimecodeMode, off_mode);
    EXPECT_EQ(At(Tc(0, 0, 45, 0)), 0);  // past page 3's cue, then the time code stops
    Timecode_Follow();
    State_Set(StateKey::TimecodeMode, 1);
    Timecode_Follow();
    EXPECT_EQ(State_Get(StateKey::CurrentPage), 0) << "switched on";
    EXPECT_EQ(At(Tc(0, 0, 45, 1)), 3) << "a time code after that";
  }
}

TEST_F(FollowTest, LearnModeStoresTheIncomingTimecodeAsTheCue) {
  State_Set(StateKey::TimecodeMode, 2);
  Midi_SetTimecodeForTests(Tc(0, 1, 2, 3));
  Playlist_CreateForm();
  Playlist_Refresh();
  Timecode_LearnCue(3);
  EXPECT_EQ(static_cast<PackedTimecode>(Page_GetHeaderLong(3, PageSection::Header, 0, PageField::TimecodeTrigger)),
            Tc(0, 1, 2, 3));
  EXPECT_EQ(FFormPlaylist().StringGrid1->Cell(Playlist_ColumnPosition(plcol::kMtc), 3 + 2), "00.01.02.03")
      << "the play list's row shows it";
  Playlist_DestroyForm();
}

// Only a time code that runs is a cue: before the first one and once it has stopped for over
// a second, a page change in learn mode leaves the page's cue and its modified mark alone.
TEST_F(FollowTest, LearnModeTakesOnlyARunningTimecode) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  State_Set(StateKey::TimecodeMode, 2);
  struct Learnt {
    PackedTimecode cue;
    int modified;
    bool operator==(const Learnt&) const = default;
  };
  const auto learn = [](int page) {
    Page_Set(page, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
    Timecode_LearnCue(page);
    return Learnt{static_cast<PackedTimecode>(Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger)),
                  Page_Get(page, PageSection::Header, 0, PageField::Modified)};
  };
  EXPECT_EQ(learn(1), (Learnt{Tc(0, 0, 20, 0), 0})) << "no time code ever received";
  FeedCycle(Tc(1, 0, 0, 0));
  EXPECT_EQ(learn(1), (Learnt{Tc(0, 0, 20, 0), 0})) << "a first cycle is only remembered";
  FeedCycle(Tc(1, 0, 0, 2));
  EXPECT_EQ(learn(1), (Learnt{Tc(1, 0, 0, 2), 1})) << "running";
  clock.Advance(1000ms);
  EXPECT_EQ(learn(2), (Learnt{Tc(1, 0, 0, 2), 1})) << "a second after the last cycle";
  clock.Advance(4000ms);
  EXPECT_EQ(learn(3), (Learnt{Tc(0, 0, 40, 0), 0})) << "stopped four seconds ago";
  EXPECT_EQ(learn(4), (Learnt{Tc(0, 0, 50, 0), 0})) << "nor on the next page";
  FeedCycle(Tc(1, 0, 0, 4));
  EXPECT_EQ(learn(4), (Learnt{Tc(1, 0, 0, 4), 1})) << "running again";
  // A jump: the code before it no longer runs, and the one after runs from the cycle that
  // follows it.
  const auto cue = static_cast<int32_t>(Tc(0, 0, 60, 0));
  for (const PackedTimecode to : {Tc(0, 20, 0, 0), Tc(3, 0, 0, 0)}) {
    SCOPED_TRACE(to);
    FeedCycle(Tc(2, 0, 10, 0));
    FeedCycle(Tc(2, 0, 10, 2));
    ASSERT_EQ(Midi_GetRunningTimecode(), Tc(2, 0, 10, 2));
    FeedCycle(to);
    EXPECT_EQ(learn(5), (Learnt{static_cast<PackedTimecode>(cue), 0})) << "the cycle of the jump";
    FeedCycle(to + 2);
    EXPECT_EQ(learn(5), (Learnt{to + 2, 1})) << "the cycle after it";
    Page_SetHeaderLong(5, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, cue);
  }
}

// ---- Against the simulated device ----

class MidiPortTest : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    old_root_ = plat::sys::SettingsRoot();
    char dir[] = "/tmp/midi_rig_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    root_ = dir;
    plat::sys::SetSettingsRoot(root_);
    ASSERT_NO_FATAL_FAILURE(Plug());
    ASSERT_EQ(Midi_OpenPort(), 1);
  }
  void TearDown() override {
    Midi_ClosePort();
    Unplug();
    plat::sys::SetSettingsRoot(old_root_);
    std::filesystem::remove_all(root_);
    MidiTest::TearDown();
  }
  std::string Dump() {
    device_->Pump();
    std::string d = device_->Dump();
    device_->ClearReceived();
    return d;
  }
  // Every byte deskora sent since the last call, "F0 7F".
  std::string RawHex() {
    device_->Pump();
    std::string out;
    char b[4];
    for (std::uint8_t v : device_->Received()) {
      std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", v);
      out += b;
    }
    device_->ClearReceived();
    return out;
  }
  // COM3 names a link of the test's own, as a stable device name would: a pseudo-terminal
  // freed by Unplug may be the next one another test program opens, and the port, tried
  // again, must not take it.
  void Plug() {
    std::string error;
    device_ = sim::MidiDevice::Create(&error);
    ASSERT_TRUE(device_) << error;
    const std::string link = root_ + "/midi-device";
    ASSERT_EQ(::symlink(device_->device().c_str(), link.c_str()), 0);
    ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", link).ok());
  }
  void Unplug() {
    device_.reset();
    ::unlink((root_ + "/midi-device").c_str());
  }
  std::unique_ptr<sim::MidiDevice> device_;
  std::string old_root_, root_;
};

TEST_F(MidiPortTest, TestCableNeedsTheLoopback) {
  device_->StartPumping();
  EXPECT_FALSE(Midi_TestCable());
  device_->SetLoopback(true);
  EXPECT_TRUE(Midi_TestCable());
  device_->StopPumping();
}

TEST_F(MidiPortTest, TimecodeRunFollowsTheCuesInOrder) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  Startup_SetDoneForTests(true);
  State_Set(StateKey::TimecodeMode, 1);
  for (int p = 0; p < kPages; ++p)
    Page_SetHeaderLong(p, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<int32_t>(Tc(1, 0, p, 0)));
  device_->SetSensing(true);
  device_->RunTimecode(Tc(1, 0, 0, 0));
  std::vector<int> pages;
  for (int ms = 0; ms < 4500; ms += 20) {
    clock.Advance(20ms);
    device_->Pump();
    Midi_ReadPort();
    Timecode_Follow();
    if (pages.empty() || pages.back() != State_Get(StateKey::CurrentPage)) pages.push_back(State_Get(StateKey::CurrentPage));
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_GE(Midi_GetTimecode(), Tc(1, 0, 4, 0));
}

TEST_F(MidiPortTest, PageProgramsMuteGroupsAndFaderStartAreSent) {
  State_Set(StateKey::MidiOut, 1);
  for (int ch : {0, 9}) Page_Set(2, PageSection::Header, 0, PageField::MidiOutByte, ch, 0, 20 + ch);
  State_Set(StateKey::CurrentPage, 2);
  Service();
  EXPECT_EQ(Dump(), "pc 1 20\npc 10 29\n");
  Service();
  EXPECT_EQ(Dump(), "") << "sent once";

  // Mute groups: channel 0 is taken as 1.
  State_Set(StateKey::MidiMuteOn, 1);
  State_Set(StateKey::MidiMuteChannel, 0);
  State_SetAt(StateKey::MidiMuteMatrix, 3, 0, 10, 1);
  State_SetAt(StateKey::MidiMuteMatrix, 3, 2, 4, 1);
  Page_Set(2, PageSection::Mixes, 4, PageField::Mute, 0, 0, 0);
  Page_Set(2, PageSection::Strips, 10, PageField::Mute, 0, 0, 1);
  Service();
  EXPECT_EQ(Dump(), "cc 1 3 0\n");
  Page_Set(2, PageSection::Strips, 10, PageField::Mute, 0, 0, 0);
  Service();
  EXPECT_EQ(Dump(), "cc 1 3 127\n");
  State_Set(StateKey::MidiMuteChannel, 16);
  Midi_ResendAll();
  EXPECT_EQ(Dump(), "pc 1 20\npc 10 29\ncc 16 3 127\n") << "one message per group with members";
  State_SetAt(StateKey::MidiMuteMatrix, 3, 0, 10, 0);
  State_SetAt(StateKey::MidiMuteMatrix, 3, 2, 4, 0);
  Service();
  EXPECT_EQ(Dump(), "");
  EXPECT_EQ(MidiMute_GetState(3), 255) << "no member";
}

// A standard device leaves out the repeated status byte of a control change: a group muted
// from it is opened and muted again from it.
TEST_F(MidiPortTest, MuteGroupsFollowControlChangesInRunningStatus) {
  State_Set(StateKey::MidiMuteIn, 1);
  State_Set(StateKey::MidiMuteInChannel, 1);
  State_SetAt(StateKey::MidiMuteMatrix, 5, 0, 10, 1);
  Page_Set(0, PageSection::Strips, 10, PageField::Mute, 0, 0, 0);
  Service();
  std::vector<int> states;
  for (int value : {0, 127, 0}) {
    device_->ControlChange(1, 5, value);
    device_->Pump();
    Midi_ReadPort();
    Service();
    states.push_back(Page_Get(0, PageSection::Strips, 10, PageField::Mute));
  }
  EXPECT_EQ(states, (std::vector<int>{1, 0, 1}));
}

// The control tool's dump reads what the console wrote before it answers, and says when it
// has nothing to list.
TEST_F(MidiPortTest, TheDumpCommandShowsWhatWasSentOrSaysWhyNot) {
  EXPECT_EQ(device_->Command("dump"), "none: no byte received from the console\n");
  Midi_WriteByte(0xC0);
  EXPECT_EQ(device_->Command("dump"), "none: no whole message in 1 bytes received\n");
  Midi_WriteByte(20);
  EXPECT_EQ(device_->Command("dump"), "pc 1 20\n");
  EXPECT_EQ(device_->Command("dump"), "pc 1 20\n") << "a second dump shows the same";
}

// The start file made in the fixture's data folder, fader starts on.
void LoadFaderStartsIn(const std::filesystem::path& root) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(root);
  std::filesystem::create_directory("FILES12J");
  FaderStart_Load(2);
  std::filesystem::current_path(cwd);
  State_Set(StateKey::FaderStartOn, 1);
}

TEST_F(MidiPortTest, FaderStartSendsNoteOnClosedAndNoteOffOpen) {
  LoadFaderStartsIn(root_);
  State_SetAt(StateKey::FaderStartMatrix, 5, 0, 12, 1);  // RE06, note 05
  // Steps 5 to 8 OR nothing into an accumulator that starts closed.
  const auto step = [](int s) { Page_Set(0, PageSection::Strips, 12, PageField::Level, 0, 0, Gain_StepToDb(s)); };
  step(6);
  Service();
  EXPECT_EQ(Dump(), "noteon 1 5 64\n") << "a first computation between the marks counts as closed";
  const struct {
    int step;
    const char* sent;
  } moves[] = {{8, ""}, {9, "noteoff 1 5 64\n"}, {5, "noteon 1 5 64\n"}, {4, ""}, {100, "noteoff 1 5 64\n"}};
  for (const auto& m : moves) {
    step(m.step);
    Service();
    EXPECT_EQ(Dump(), m.sent) << "step " << m.step;
  }
  // Steps 5 to 8 add nothing: a second member there leaves the entry open.
  State_SetAt(StateKey::FaderStartMatrix, 5, 1, 3, 1);
  Page_Set(0, PageSection::Buses, 3, PageField::Level, 0, 0, Gain_StepToDb(7));
  Service();
  EXPECT_EQ(Dump(), "");
  // Mix 49 follows key 5.
  State_SetAt(StateKey::FaderStartMatrix, 7, 2, 49, 1);
  State_Set(StateKey::Solo, 1);
  Service();
  EXPECT_EQ(Dump(), "noteoff 1 7 64\n");
}

// Through a crossfade a fader start follows the level the board plays, the fade's mix in the
// current page: the closed message goes out only once that level is below step 9, never at
// the fade's start because the page it goes to has the fader down.
TEST_F(MidiPortTest, FaderStartFollowsTheMixedLevelThroughAFade) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  LoadFaderStartsIn(root_);
  State_Set(StateKey::CrossfadeTime, 64);  // speed 1
  State_SetAt(StateKey::FaderStartMatrix, 0, 0, 0, 1);  // RE01, note 00
  Page_Set(0, PageSection::Strips, 0, PageField::Level, 0, 0, Gain_StepToDb(100));
  Page_Set(1, PageSection::Strips, 0, PageField::Level, 0, 0, Gain_StepToDb(0));
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 100);  // 10 s
  Service();
  EXPECT_EQ(Dump(), "noteoff 1 0 64\n");
  Xfade_Start(1);
  int closed_at = -1;
  for (int tenth = 1; tenth <= 110 && closed_at < 0; ++tenth) {
    clock.Advance(100ms);
    Xfade_Step();
    Service();
    const int played = Gain_DbToStep(Page_Get(Sel_GetPage(), PageSection::Strips, 0, PageField::Level));
    const std::string sent = Dump();
    if (played >= 9) {
      ASSERT_EQ(sent, "") << tenth << " tenths in, the board at step " << played;
    } else {
      EXPECT_EQ(sent, "noteon 1 0 64\n") << tenth << " tenths in, the board at step " << played;
      closed_at = tenth;
    }
  }
  EXPECT_GT(closed_at, 50) << "closed once the mixed level came down, late in the fade";
  Xfade_Cancel();
}

// The device unplugged: the port is closed at the next read and one box says so, however
// long it stays away; plugged back (a new terminal under the same name) it is opened again
// about a second later, sends nothing because of it, and its program changes recall pages,
// also one that leaves out the status it sent before (running status). Gone once more, a
// second box.
TEST_F(MidiPortTest, APortThatGoesAwayIsOpenedAgainOnceItIsBack) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  State_Set(StateKey::MidiIn, 1);
  State_Set(StateKey::MidiOut, 1);
  Page_Set(0, PageSection::Header, 0, PageField::MidiOutByte, 0, 0, 7);
  Listen(3, 1, 5);
  Listen(4, 1, 6);
  Service();
  EXPECT_EQ(Dump(), "pc 1 7\n");
  device_->ProgramChange(1, 6);
  device_->Pump();
  Midi_ReadPort();
  Service();
  ASSERT_EQ(State_Get(StateKey::CurrentPage), 4);
  Dump();
  const auto gone = [] {
    return msgbox_seam::CallsNamed("MsgBox_Ok") ==
           std::vector<std::string>{"MsgBox_Ok The MIDI port (COM3) went away; it is tried again every second"};
  };

  Unplug();
  for (int pass = 0; pass < 30; ++pass) {
    Midi_ReadPort();
    Midi_TellPortGone();
    Service();
    clock.Advance(100ms);
  }
  EXPECT_FALSE(Midi_IsPortOpen());
  EXPECT_TRUE(gone()) << "one box, however long the port stays away";

  ASSERT_NO_FATAL_FAILURE(Plug());
  int passes = 0;
  for (; passes < 20 && !Midi_IsPortOpen(); ++passes) {
    clock.Advance(100ms);
    Midi_ReadPort();
  }
  EXPECT_TRUE(Midi_IsPortOpen());
  EXPECT_LE(passes, 10) << "open within a second of its return";
  Service();
  EXPECT_EQ(Dump(), "") << "nothing sent because the port is back";
  device_->SendRaw({5});
  device_->Pump();
  Midi_ReadPort();
  Service();
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 3);

  Unplug();
  Midi_ReadPort();
  Midi_TellPortGone();
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").size(), 2u);
}

// A device missing at the start (an adapter plugged in after the console started) is
// opened once it appears; nothing is told, as it never went away.
TEST_F(MidiPortTest, APortMissingAtTheStartIsOpenedOnceItAppears) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", root_ + "/no-such-tty").ok());
  ASSERT_EQ(Midi_OpenPort(), 0);
  clock.Advance(2s);
  Midi_ReadPort();
  EXPECT_FALSE(Midi_IsPortOpen());
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", device_->device()).ok());
  Midi_ReadPort();
  EXPECT_FALSE(Midi_IsPortOpen()) << "tried again at once";
  clock.Advance(1s);
  Midi_ReadPort();
  Midi_TellPortGone();
  EXPECT_TRUE(Midi_IsPortOpen());
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty());
  // Closed for the quit: not looked for any more.
  Midi_ClosePort();
  clock.Advance(2s);
  Midi_ReadPort();
  EXPECT_FALSE(Midi_IsPortOpen());
}

// ---- The two text files ----

class TextFileTest : public MidiPortTest {
 protected:
  void SetUp() override {
    MidiPortTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    std::filesystem::create_directory("FILES12J");
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    MidiPortTest::TearDown();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::filesystem::path cwd_;
};

TEST_F(TextFileTest, MissingSysexFileIsCreatedAndItsNineMessagesSent) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  const auto start = plat::sys::SteadyNow();
  Midi_SendSysexFile(2);
  const std::string file = Read("FILES12J/MIDI.CFG");
  EXPECT_EQ(file, Midi_SysexTemplate());
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 17);
  EXPECT_NE(file.find("F0 00 00 50 26 01 07 00 07 02 F7;relay 08 closed when note on and open when note off "
                      "(on channel 1 with note  7)\r\n"),
            std::string::npos);
  const std::string dump = Dump();
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 9) << dump;
  EXPECT_EQ(dump.substr(0, 33), "sysex F0 00 00 50 26 00 F7\nsysex ");
  EXPECT_EQ(plat::sys::SteadyNow() - start, 9 * 1500ms);
  const auto progress = msgbox_seam::CallsNamed("MsgBox_Progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "MsgBox_Progress MIDI LOADING.. 0");
  EXPECT_EQ(progress[progress.size() - 2], "MsgBox_Progress MIDI LOADING.. 100");
  EXPECT_EQ(progress.back(), "MsgBox_Progress MIDI LOADING.. -1");
}

TEST_F(TextFileTest, SysexLinesAreSentWholeOrNotAtAll) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  std::string long_bytes = "F0";
  for (int i = 0; i < 150; ++i) long_bytes += " 11";
  const struct {
    const char* what;
    std::string file;
    std::string sent;
    std::vector<std::string> boxes;
  } cases[] = {
      {"pairs then a comment", "F0 7F ; comment\n", "F0 7F", {}},
      {"comments only", ";a\n;b\r\n", "", {}},
      {"a trailing odd character is ignored", "C0 05 7\n", "C0 05", {}},
      {"not hexadecimal: never half a message", "F0 7G F7\nF0 01 F7\n", "F0 01 F7",
       {"MsgBox_Ok MIDI.CFG lines not sent: 1"}},
      {"binary bytes", std::string("F0\x01\xff F7\n", 7), "", {"MsgBox_Ok MIDI.CFG lines not sent: 1"}},
      {"a line over 255 characters stays one message", "F0 " + std::string(300, '1') + "\n", long_bytes, {}},
  };
  for (const auto& c : cases) {
    Write("FILES12J/MIDI.CFG", c.file);
    msgbox_seam::Reset();
    Midi_SendSysexFile(2);
    EXPECT_EQ(RawHex(), c.sent) << c.what;
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), c.boxes) << c.what;
  }
}

// The two boxes an operator sees, over the main window: the progress while the file is sent
// (taken half-way, on the virtual clock) and the error when it cannot be created.
TEST_F(TextFileTest, LoadingAndNoFileBoxesAsPng) {
  ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
  Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{40, 60, 90}.ToPixel());
  MainWindow_Create();
  MsgBox_CreateForms();
  struct Windows {
    ~Windows() {
      MsgBox_DestroyForms();
      MainWindow_Destroy();
      plat::ui::ResetWindowSystem();
    }
  } windows;
  const auto out = [](const char* name) { return std::string(DK_DIST) + "/../" + name; };
  {
    plat::sys::VirtualClock clock;
    plat::sys::ScopedTime time{clock};
    bool taken = false;
    plat::sys::PeriodicTimer shot;
    ASSERT_TRUE(shot.Start(std::chrono::milliseconds(6500),
                           [&] {
                             if (taken) return;
                             taken = true;
                             plat::ui::ProcessMessages();
                             EXPECT_TRUE(FMessageProgress().visible());
                             EXPECT_TRUE(plat::ui::SaveScreenPng(out("midi_loading.png")).ok());
                           },
                           clock)
                    .ok());
    Midi_SendSysexFile(2);
    shot.Stop();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(FMessageProgress().visible());
  }
  std::filesystem::remove_all("FILES12J");
  Write("FILES12J", "a file where the folder should be");
  bool shown = false;
  plat::ui::PushModalScript([&](plat::ui::ModalContext& c) {
    shown = true;
    plat::ui::ProcessMessages();
    EXPECT_TRUE(plat::ui::SaveScreenPng(out("midi_no_file.png")).ok());
    c.Click("BtnOK");
  });
  Midi_SendSysexFile(2);
  EXPECT_TRUE(shown);
}

TEST_F(TextFileTest, NoMidiFileWhenItCannotBeCreated) {
  std::filesystem::remove_all("FILES12J");
  Write("FILES12J", "a file where the folder should be");
  Midi_SendSysexFile(2);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok No midi file"});
  EXPECT_EQ(Dump(), "");
}

TEST_F(TextFileTest, MissingStartFileIsCreatedWithEightyEntries) {
  FaderStart_Load(2);
  const std::string file = Read("FILES12J/START.CFG");
  EXPECT_EQ(file, FaderStart_DefaultFile());
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 102);
  EXPECT_EQ(file.substr(0, 81), ";This table contain all midi note ON and note OFF for the fader start fonction;If");
  for (int n : {0, 79}) {
    const FaderStartEntry& e = FaderStart_Entry(n);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.label, "RE" + std::string(n == 0 ? "01" : "80"));
    EXPECT_EQ((std::vector<int>(e.note_on.begin(), e.note_on.begin() + 4)), (std::vector<int>{0x90, n, 0x40, -1}));
    EXPECT_EQ((std::vector<int>(e.note_off.begin(), e.note_off.begin() + 4)), (std::vector<int>{0x80, n, 0x40, -1}));
  }
}

TEST_F(TextFileTest, AnUnreadableStartFileIsKeptAsideAndTheDefaultsUsed) {
  // A folder where the file should be (unreadable whoever runs the test), and a file
  // without read permission where that is enforced.
  std::filesystem::create_directory("FILES12J/START.CFG");
  Write("FILES12J/START.CFG/inside", "kept");
  FaderStart_Load(2);
  EXPECT_EQ(Read("FILES12J/START.BAD/inside"), "kept");
  EXPECT_EQ(Read("FILES12J/START.CFG"), FaderStart_DefaultFile());
  EXPECT_EQ(FaderStart_GetLabel(0), "RE01");
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            std::vector<std::string>{"MsgBox_Ok START.CFG cannot be read: it is kept as START.BAD, the defaults are used"});
  if (::geteuid() == 0) return;
  std::filesystem::remove_all("FILES12J/START.BAD");
  Write("FILES12J/START.CFG", "AB:90:80\n");
  std::filesystem::permissions("FILES12J/START.CFG", std::filesystem::perms::none);
  FaderStart_Load(2);
  EXPECT_EQ(FaderStart_GetLabel(0), "RE01");
  std::filesystem::permissions("FILES12J/START.BAD", std::filesystem::perms::owner_all);
  EXPECT_EQ(Read("FILES12J/START.BAD"), "AB:90:80\n");
}

// A START.CFG cut short is not taken as it stands: it is kept aside and told. Cut inside its
// comments, the defaults are written in its place; a file without the line end its writer
// ends it with may be cut inside its last line ("80 1d 4" of RE30's "80 1d 40"), or be a hand
// edit: its whole lines stand, written in its place, and only the last is missing.
TEST_F(TextFileTest, ACutStartFileIsKeptAsideAndItsWholeLinesOrTheDefaultsUsed) {
  const std::string whole = FaderStart_DefaultFile();
  const auto upto = [&](const char* entry) { return whole.substr(0, whole.find(entry)); };
  const std::string re30 = whole.substr(0, whole.find("RE30 : 90 1d 40 : 80 1d 4") + 25);
  const struct {
    const char* what;
    std::string text, written;
    int last;  // the last entry read
    const char* outcome;
  } cases[] = {
      {"inside the comments", whole.substr(0, 300), whole, 79, "the defaults are used"},
      {"inside the last entry", whole.substr(0, whole.rfind(':')), upto("RE80"), 78, "its last line is left out"},
      {"without the last line end", whole.substr(0, whole.size() - 2), upto("RE80"), 78, "its last line is left out"},
      {"inside a byte of RE30", re30, upto("RE30"), 28, "its last line is left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("FILES12J/START.BAD");
    msgbox_seam::Reset();
    Write("FILES12J/START.CFG", c.text);
    FaderStart_Load(2);
    EXPECT_EQ(Read("FILES12J/START.BAD"), c.text);
    EXPECT_EQ(Read("FILES12J/START.CFG"), c.written);
    EXPECT_EQ(FaderStart_GetLabel(c.last), "RE" + std::string(c.last < 9 ? "0" : "") + std::to_string(c.last + 1));
    if (c.last < 79) {
      EXPECT_EQ(FaderStart_IsValid(c.last + 1), 0) << "the line that may be cut";
    }
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
              std::vector<std::string>{std::string("MsgBox_Ok START.CFG is cut short: it is kept as START.BAD, ") +
                                       c.outcome});
  }
}

TEST_F(TextFileTest, StartFileLines) {
  std::string many;
  for (int i = 0; i < 85; ++i) many += "L" + std::to_string(i) + ":90 01:80 01\n";
  const struct {
    const char* what;
    std::string file;
    int valid;  // entries valid
    const char* label0;
  } cases[] = {
      {"a single hex digit is ignored", "AB:9:8\n", 1, "AB"},
      {"comments fill nothing; CR LF", ";x\r\nA B:90 01 02:80\r\n", 1, "AB"},
      {"more than 80 lines", many, 80, "L0"},
      {"fewer than three fields", "AB:90\nCD:1:2\n", 1, ""},
      {"a long label is cut", "ABCDEFGHIJKLM:90:80\n", 1, "ABCDEFGHIJ"},
      {"the rest of an over-long line is dropped", "X:90:" + std::string(400, '8') + ":Y:1:2\n", 1, "X"},
      {"binary", std::string("\x01\xfe:\xff\x00:\n", 7), 1, "\x01\xfe"},
  };
  for (const auto& c : cases) {
    Write("FILES12J/START.CFG", c.file);
    FaderStart_Load(2);
    int valid = 0;
    for (int n = 0; n < kFaderStartEntries; ++n) valid += FaderStart_IsValid(n);
    EXPECT_EQ(valid, c.valid) << c.what;
    EXPECT_EQ(FaderStart_Entry(0).label, c.label0) << c.what;
    EXPECT_LE(FaderStart_Entry(0).label.size(), 10u) << c.what;
  }
  Write("FILES12J/START.CFG", "AB:9:8\n");
  FaderStart_Load(2);
  EXPECT_EQ(FaderStart_Entry(0).note_on, (std::array<int, 10>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(FaderStart_GetLabel(80), "");
  std::array<int, 10> out{};
  FaderStart_ParseHex("90G1zz4", out);
  EXPECT_EQ(out, (std::array<int, 10>{0x90, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

}  // namespace
