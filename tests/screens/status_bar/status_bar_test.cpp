// The status bar's fields, switches and offset stepping, and the frame painters, checked by
// the texts the bar draws and by pixels sampled in the field rectangles.
#include <gtest/gtest.h>

#include "deskora/screens/popups.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "deskora/engine/desk_port.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/midi.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/show_file.h"
#include "deskora/model/system_config.h"
#include "deskora/model/timecode.h"
#include "deskora/windows/playlist.h"
#include "tests/support/autohide_probe.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/app/main_window.h"
#include "deskora/toolkit/palette.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/status_bar.h"
#include "deskora/windows/debug.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "platform/gfx/image_file.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/support/call_record.h"
#include "tests/support/drawing_state.h"

namespace {

using plat::gfx::Rgb;

constexpr int kLeftPress = 146;
constexpr int kRightPress = 147;
constexpr int kLeftHeld = 151;

class StatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drawing_state::Reset());
    call_record::Reset();
    Midi_ResetForTests();
    recording_kavi::Install(kKaviLocal);
    EsLink_ResetForTest();
    Widgets_ResetState();
    Input_ResetState();
    InputEvent_Clear();
    Timer_Stop();
    Timer_Set(kTimerWidgetRepeat, 0);
    Xfade_Reset();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    PageBuf_Allocate();
    for (int p = 0; p < 3; ++p) PageInit_ResetPage(p, kNames[p]);
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 0);
    State_SetName(StateKey::ShowName, 0, "GALA");
    StatusBar_ResetForTests();
    StatusBar_SetLocalTimeForTests([] { return ClockTime{9, 5, 7}; });
    StatusBar_SetTextCaptureForTests(&texts_);
  }
  void TearDown() override {
    StatusBar_SetTextCaptureForTests(nullptr);
    StatusBar_SetLocalTimeForTests(nullptr);
    StatusBar_ResetForTests();
    Kavi_SystemRecord() = Kavi_System_Record{};
    EsLink_ResetForTest();
    InputEvent_Clear();
    call_record::Reset();
    Midi_ResetForTests();
    // Learn mode would make later tests' page changes store cues.
    State_Block() = ConsoleState{};
  }

  static plat::gfx::Image& Back() { return Draw_Image(kImageBackBuffer); }
  static Rgb At(int x, int y) { return Rgb::FromPixel(Back().At(x, y)); }
  static Rgb Colour(int index) { return *Palette_Colour(index); }
  static Rgb Source(int image, int x, int y) { return Rgb::FromPixel(Draw_Image(image).At(x, y)); }
  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }
  // Pixels of one palette colour in the rectangle, corners inclusive.
  static int CountColour(int x1, int y1, int x2, int y2, int index) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += At(x, y) == Colour(index) ? 1 : 0;
    return n;
  }
  // A pass with the mouse at (x, y) and the event `code`; then the event is gone.
  static void PassWith(int code, int x, int y) {
    Mouse_StoreCursorPos(x, y);
    InputEvent_Set(code);
    StatusBar_Draw(0);
    InputEvent_Clear();
  }
  bool Drew(const std::string& text) const { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); }
  std::string Offset() const {
    return (State_Get(StateKey::TimecodeSign) == 1 ? "+" : "-") +
           Timecode_Format(static_cast<PackedTimecode>(State_GetLong(StateKey::TimecodeOffset, 0)));
  }

  static constexpr const char* kNames[3] = {"ALPHA", "BRAVO", "CHARLIE"};
  std::vector<std::string> texts_;
};

// ---- The field painter ----

TEST_F(StatusBarTest, FieldStatesChooseColoursAndText) {
  struct Case {
    int state, background;
    const char* text;
  } cases[] = {{0, 2, "off"}, {1, 217, "on"}, {2, 66, "off"}, {3, 180, "on"}, {4, 138, "on"}, {5, 53, "on"}};
  for (const auto& c : cases) {
    texts_.clear();
    StatusBar_DrawField(c.state, 100, 60, "off", "on", kFieldRowFull);
    EXPECT_EQ(At(101, 22), Colour(c.background)) << c.state;
    EXPECT_EQ(At(160, 42), Colour(c.background)) << c.state;
    EXPECT_EQ(texts_, std::vector<std::string>{c.text}) << c.state;
  }
  Back().Fill(Colour(25).ToPixel());
  texts_.clear();
  StatusBar_DrawField(6, 100, 60, "off", "on", kFieldRowFull);
  EXPECT_TRUE(texts_.empty());
  EXPECT_EQ(At(101, 22), Colour(25));
}

TEST_F(StatusBarTest, FieldRowsFillTheirHalves) {
  Back().Fill(Colour(25).ToPixel());
  StatusBar_DrawField(3, 100, 60, "", "", kFieldRowUpper);
  EXPECT_EQ(At(100, 21), Colour(180));
  EXPECT_EQ(At(160, 30), Colour(180));
  EXPECT_EQ(At(130, 31), Colour(25));
  StatusBar_DrawField(5, 200, 60, "", "", kFieldRowLower);
  EXPECT_EQ(At(230, 31), Colour(25));
  EXPECT_EQ(At(200, 32), Colour(53));
  EXPECT_EQ(At(260, 42), Colour(53));
  EXPECT_EQ(At(230, 43), Colour(25));
}

// ---- The whole bar ----

TEST_F(StatusBarTest, ForcedBarDrawsEveryFieldInOrder) {
  Midi_SetTimecodeForTests(0x01020304);
  State_Set(StateKey::TimecodeMode, 1);
  State_Set(StateKey::MidiIn, 1);
  State_Set(StateKey::FaderStartOn, 1);
  StatusBar_Draw(1);
  const std::vector<std::string> expected = {
      "OFFSET -00.00.00.00", "    01.02.03.04 ", "->", "09:05:07", "  LOCAL  ", "Co1", "Co2", "Co3", "Co4",
      "NO DESK", "MIDI IN", "NO MIDI OUT", "MTC PLAY", "START", "NO CROSSFADE", "Begin", "ALPHA", "BRAVO"};
  EXPECT_EQ(texts_, expected);
  // Field backgrounds by state: link 3, lamps 0, desk 2, MIDI IN 1, MIDI OUT 0, MTC 1, start 1.
  EXPECT_EQ(At(194, 22), Colour(180));
  EXPECT_EQ(At(260, 22), Colour(2));
  EXPECT_EQ(At(302, 22), Colour(66));
  EXPECT_EQ(At(357, 22), Colour(217));
  EXPECT_EQ(At(357, 41), Colour(2));
  EXPECT_EQ(At(425, 22), Colour(217));
  EXPECT_EQ(At(425, 41), Colour(217));
  EXPECT_EQ(At(477, 22), Colour(2));
  EXPECT_EQ(At(603, 22), Colour(2));
  // The background behind them is the main window's picture; the caption strip is the skin's.
  EXPECT_EQ(At(150, 30), Source(kImageBackground, 150, 30));
  EXPECT_EQ(At(299, 2), Source(kImageSkin, 299, 2));
  // The crossfade, timecode and clock repaints do not hide the play list, and the suspension
  // ends with them.
  AutoHideProbe probe;
  EXPECT_FALSE(probe.DrawsAnything([] {
    StatusBar_DrawCrossfade(1);
    StatusBar_DrawTimecode(1);
    StatusBar_DrawClock(1);
  }));
  EXPECT_TRUE(probe.DrawsAnything([] { Draw_Pixel(300, 20, 4); }));
}

TEST_F(StatusBarTest, FieldsRepaintOnlyWhatChanged) {
  StatusBar_Draw(1);
  texts_.clear();
  AutoHideProbe probe;
  EXPECT_FALSE(probe.DrawsAnything([] { StatusBar_Draw(0); }));
  EXPECT_TRUE(texts_.empty());
  State_Set(StateKey::MidiOut, 1);
  StatusBar_SetLocalTimeForTests([] { return ClockTime{9, 5, 8}; });
  StatusBar_Draw(0);
  EXPECT_EQ(texts_, (std::vector<std::string>{"09:05:08", "MIDI OUT"}));
}

TEST_F(StatusBarTest, LinkStatusTextsAndTheErrorFlag) {
  struct Case {
    int status;
    bool preview;
    const char* text;
    int background;
  } cases[] = {
      {kKaviInit, false, "  INIT  ", 180},       {kKaviLocal, false, "  LOCAL  ", 180},
      {kKaviMaster, false, "  MASTER ", 180},    {kKaviSlave, false, "  SLAVE  ", 180},
      {kKaviOffLine, false, "OFF LINE ", 66},    {kKaviOffLine, true, "PREVIEW", 66},
      {kKaviNoSystem, false, " NO SYSTEM", 66},
  };
  for (const auto& c : cases) {
    recording_kavi::status = c.status;
    Playlist_SetPreviewForm(c.preview ? &FFormPlaylist() : nullptr);
    for (int error : {0, 1}) {
      // A DSP board of a version the console does not work with sets the error byte.
      HwSync_ResetForTest();
      if (error != 0) {
        Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
        HwSync_Pass();
        HwSync_ReportLimits(0, 0, 0, 0, 0, 0);  // closes the limit box again
      }
      ASSERT_EQ(HwSync_GetErrorFlag(), error);
      texts_.clear();
      StatusBar_DrawLinkStatus(0);
      EXPECT_EQ(texts_, std::vector<std::string>{error != 0 ? "  ERROR  " : c.text}) << c.text << error;
      EXPECT_EQ(At(194, 22), Colour(error != 0 ? 66 : c.background)) << c.text << error;
    }
  }
  Playlist_SetPreviewForm(nullptr);
  Playlist_DestroyForm();
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_EMPTY;
  HwSync_ResetForTest();
}

// The cores' MAC words in the console state and their link states, with a DSP board.
void SetCores(const std::array<int, 4>& states, const std::array<std::array<int, 3>, 4>& macs) {
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  for (int core = 0; core < 4; ++core) {
    for (int w = 0; w < 3; ++w)
      dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core,
                   static_cast<std::uint16_t>(macs[static_cast<std::size_t>(core)][static_cast<std::size_t>(w)]));
    EsLink_SetCoreStateForTest(core, states[static_cast<std::size_t>(core)]);
  }
}

TEST_F(StatusBarTest, CoreLampsShowTheLinkStateAndFeedTheDiagnostics) {
  Debug_CreateForm();
  struct FormGone {
    ~FormGone() { Debug_DestroyForm(); }
  } form_gone;
  TStatisticGraph& nex1 = Debug_Form()->Graph(DebugGraph::Nex1Status);
  TStatisticGraph& nex2 = Debug_Form()->Graph(DebugGraph::Nex2Status);
  SetCores({3, 0, 1, 2}, {{{0, 0, 7}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}}});
  StatusBar_DrawLinkLamps(1);
  EXPECT_EQ(At(260, 22), Colour(180));  // core 0 connected: state 3
  EXPECT_EQ(At(260, 41), Colour(66));   // core 1 with an address, not found: state 2
  EXPECT_EQ(At(281, 22), Colour(2));    // core 2 without an address: none, whatever it found before
  EXPECT_EQ(At(281, 41), Colour(138));  // core 3 identified: state 4
  // Core 0 into its graph; cores 1 and 3 (with addresses) into the second, in core order.
  EXPECT_EQ(nex1.count(), 1);
  EXPECT_EQ(nex1.last(), 3);
  EXPECT_EQ(nex2.count(), 2);
  EXPECT_EQ(nex2.sum(), 2);
  EXPECT_EQ(nex2.last(), 2);
  // Samples every pass, forced or not; the lamps themselves only on a change.
  texts_.clear();
  StatusBar_DrawLinkLamps(0);
  EXPECT_TRUE(texts_.empty());
  EXPECT_EQ(nex1.count() + nex2.count(), 6);
  // Core 2 found with an address: state 5.
  SetCores({3, 0, 1, 2}, {{{0, 0, 7}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}}});
  StatusBar_DrawLinkLamps(0);
  EXPECT_EQ(At(281, 22), Colour(53));
  SetCores({3, 0, 1, 2}, {{{0, 0, 7}, {0, 0, 0}, {0, 0, 1}, {0, 2, 0}}});
  texts_.clear();
  StatusBar_DrawLinkLamps(0);
  EXPECT_EQ(texts_, std::vector<std::string>{"Co2"});
  EXPECT_EQ(At(260, 41), Colour(2));
  // Without the link every core with an address reads none.
  recording_kavi::status = kKaviOffLine;
  StatusBar_DrawLinkLamps(0);
  EXPECT_EQ(At(260, 22), Colour(66));
}

// ---- Switches ----

TEST_F(StatusBarTest, ClicksToggleTheirKeys) {
  struct Case {
    const char* name;
    StateKey key;
    int x, y, before, popup, after;
  } cases[] = {
      {"MIDI IN", StateKey::MidiIn, 380, 25, 0, 0, 1},
      {"MIDI IN with a popup", StateKey::MidiIn, 380, 25, 0, 5, 0},
      {"MIDI OUT", StateKey::MidiOut, 380, 37, 1, 0, 0},
      {"MIDI OUT with a popup", StateKey::MidiOut, 380, 37, 1, 13, 1},
      {"MTC 0", StateKey::TimecodeMode, 450, 25, 0, 0, 1},
      {"MTC 1", StateKey::TimecodeMode, 450, 25, 1, 0, 2},
      {"MTC 2", StateKey::TimecodeMode, 450, 25, 2, 5, 0},
      {"MTC 7", StateKey::TimecodeMode, 450, 25, 7, 0, 0},
      {"START with a popup", StateKey::FaderStartOn, 450, 37, 0, 5, 1},
      {"crossfade with a popup", StateKey::CrossfadeOn, 590, 30, 1, 5, 0},
      {"on the edge", StateKey::MidiIn, 356, 25, 0, 0, 0},
      {"right press", StateKey::MidiIn, 380, 25, 0, 0, 0},
  };
  for (const auto& c : cases) {
    State_Set(c.key, c.before);
    Popup_ResetForTests();
    if (c.popup != 0) Popup_PushForTests(c.popup);
    PassWith(std::string(c.name) == "right press" ? kRightPress : kLeftPress, c.x, c.y);
    EXPECT_EQ(State_Get(c.key), c.after) << c.name;
  }
  Popup_ResetForTests();
}

TEST_F(StatusBarTest, AClickShowsOnTheNextPass) {
  StatusBar_Draw(1);
  EXPECT_EQ(At(357, 22), Colour(2));
  texts_.clear();
  PassWith(kLeftPress, 380, 25);
  EXPECT_EQ(State_Get(StateKey::MidiIn), 1);
  EXPECT_FALSE(Drew("MIDI IN"));
  EXPECT_EQ(At(357, 22), Colour(2));
  StatusBar_Draw(0);
  EXPECT_TRUE(Drew("MIDI IN"));
  EXPECT_EQ(At(357, 22), Colour(217));
}

// A click on the window quicker than a pass: the switch toggles once per click.
TEST_F(StatusBarTest, AQuickClickOnTheWindowTogglesASwitchOnce) {
  plat::ui::ResetWindowSystem();
  plat::ui::SetHeadless(true);
  MainWindow_Create();
  const plat::ui::Point midi_in{380, 25};
  for (int click = 1; click <= 2; ++click) {
    plat::ui::InjectMouseMove(midi_in);
    plat::ui::InjectClick(midi_in);
    plat::ui::ProcessMessages();
    InputEvent_Poll();
    EXPECT_EQ(InputEvent_GetCode(), kLeftPress);
    StatusBar_Draw(0);
    InputEvent_Poll();
    StatusBar_Draw(0);
    EXPECT_EQ(State_Get(StateKey::MidiIn), click % 2) << click;
  }
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();
}

// ---- Timecode offset ----

TEST_F(StatusBarTest, OffsetStepsThroughZero) {
  State_Set(StateKey::TimecodeSign, 1);
  StatusBar_Draw(1);
  struct Step {
    int code;
    const char* offset;
  } steps[] = {
      {kLeftPress, "-00.00.00.01"},
      {kRightPress, "-00.00.00.00"},
      {kRightPress, "+00.00.00.01"},
      {kRightPress, "+00.00.00.02"},
      {kLeftPress, "+00.00.00.01"},
  };
  for (const auto& s : steps) {
    texts_.clear();
    PassWith(s.code, 325, 10);
    EXPECT_EQ(Offset(), s.offset);
    EXPECT_TRUE(Drew(std::string("OFFSET ") + s.offset)) << s.offset;  // shown in the same pass
  }
  // Beside the offset text nothing steps.
  PassWith(kLeftPress, 318, 10);
  EXPECT_EQ(Offset(), "+00.00.00.01");
}

TEST_F(StatusBarTest, HoldingTheButtonAccelerates) {
  StatusBar_Draw(1);
  PassWith(kRightPress, 325, 10);
  EXPECT_EQ(Offset(), "+00.00.00.01");
  // Each repeat adds one frame to the acceleration and the acceleration to the step.
  for (const char* expected : {"+00.00.00.04", "+00.00.00.10", "+00.00.00.20", "+00.00.01.05"}) {
    Timer_Set(kTimerWidgetRepeat, 0);
    PassWith(kLeftHeld + 1, 325, 10);
    EXPECT_EQ(Offset(), expected);
  }
  // A repeat that is not yet due does nothing; a new press starts again at one frame.
  PassWith(kLeftHeld + 1, 325, 10);
  EXPECT_EQ(Offset(), "+00.00.01.05");
  PassWith(kLeftPress, 325, 10);
  EXPECT_EQ(Offset(), "+00.00.01.04");
}

TEST_F(StatusBarTest, TimecodeFieldShowsTheNextCuedPage) {
  Midi_SetTimecodeForTests(0x00000500);
  Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x00010000);
  StatusBar_DrawTimecode(1);
  EXPECT_EQ(texts_, (std::vector<std::string>{"OFFSET -00.00.00.00", "    00.00.05.00 ", "-> 00.01.00.00 / CHARLIE "}));
  // The incoming timecode in the colour of the mode.
  EXPECT_EQ(CountColour(309, 4, 665, 15, 145), 0);
  State_Set(StateKey::TimecodeMode, 2);
  texts_.clear();
  StatusBar_DrawTimecode(0);
  EXPECT_EQ(texts_.size(), 3u);
  EXPECT_GT(CountColour(309, 4, 665, 15, 145), 0);
  // A cue on page 0 is not shown as the next.
  Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<int32_t>(kNoTimecode));
  Page_SetHeaderLong(0, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x00010000);
  texts_.clear();
  StatusBar_DrawTimecode(1);
  EXPECT_EQ(texts_.back(), "->");
}

// The next cue follows the pages on the next pass, with no other field changing: a cue
// cleared (a row move, a paste), set on another page (an edit, an insert), or renamed.
TEST_F(StatusBarTest, NextCueFollowsEveryChangeOfTheCues) {
  Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x00010000);
  StatusBar_Draw(1);
  const auto cue = [](int page, PackedTimecode tc) {
    Page_SetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<std::int32_t>(tc));
  };
  const struct {
    const char* change;
    std::function<void()> make;
    const char* shown;
  } cases[] = {
      {"cleared", [&] { cue(2, kNoTimecode); }, "->"},
      {"set on page 1", [&] { cue(1, 0x00020000); }, "-> 00.02.00.00 / BRAVO   "},
      {"earlier on page 2", [&] { cue(2, 0x00010000); }, "-> 00.01.00.00 / CHARLIE "},
      {"renamed", [] { Page_SetText(2, PageSection::Header, 0, PageField::PageName, 0, 0, "DELTA"); },
       "-> 00.01.00.00 / DELTA   "},
  };
  for (const auto& c : cases) {
    c.make();
    texts_.clear();
    StatusBar_Draw(0);
    EXPECT_TRUE(Drew(c.shown)) << c.change;
  }
  texts_.clear();
  StatusBar_Draw(0);
  EXPECT_TRUE(texts_.empty()) << "nothing changed, nothing drawn";
}

// ---- Crossfade and page names ----

TEST_F(StatusBarTest, CrossfadeFieldShowsSpeedAndTime) {
  State_Set(StateKey::CrossfadeOn, 1);
  State_Set(StateKey::CrossfadeTime, 64);
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 125);
  StatusBar_DrawCrossfade(1);
  EXPECT_EQ(texts_, (std::vector<std::string>{"Speed 1.0", "Time 12.5"}));
  EXPECT_EQ(At(478, 22), Colour(217));
  // 10,000 s does not fit.
  State_Set(StateKey::CrossfadeTime, 0);
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 10);
  ASSERT_DOUBLE_EQ(Xfade_GetRemainingTime(), 10000.0);
  texts_.clear();
  StatusBar_DrawCrossfade(0);
  EXPECT_EQ(texts_, (std::vector<std::string>{"Speed 0.0", "Time +++++"}));
  State_Set(StateKey::CrossfadeOn, 0);
  texts_.clear();
  StatusBar_DrawCrossfade(0);
  EXPECT_EQ(texts_, std::vector<std::string>{"NO CROSSFADE"});
  EXPECT_EQ(At(478, 22), Colour(2));
}

TEST_F(StatusBarTest, PageNamesFromBeginToEnd) {
  StatusBar_DrawPageNames(1);
  EXPECT_EQ(texts_, (std::vector<std::string>{"Begin", "ALPHA", "BRAVO"}));
  State_Set(StateKey::CurrentPage, 2);
  texts_.clear();
  StatusBar_DrawPageNames(0);
  EXPECT_EQ(texts_, (std::vector<std::string>{"BRAVO", "CHARLIE", "End"}));
  texts_.clear();
  StatusBar_DrawPageNames(0);
  EXPECT_TRUE(texts_.empty());
}

TEST_F(StatusBarTest, PageNamesFollowTheModifiedFlag) {
  State_Set(StateKey::CurrentPage, 1);
  for (int p = 0; p < 3; ++p) Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
  StatusBar_DrawPageNames(1);
  EXPECT_EQ(CountColour(602, 21, 799, 42, 66), 0);
  EXPECT_GT(CountColour(602, 21, 799, 42, 217), 0);
  // The current page is modified: the names repaint, the current one in colour 66, and the
  // shown copy follows the flag, so the next pass repaints nothing.
  Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  texts_.clear();
  StatusBar_DrawPageNames(0);
  EXPECT_EQ(texts_.size(), 3u);
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::ModifiedShown), 1);
  EXPECT_GT(CountColour(602, 21, 799, 42, 66), 0);
  EXPECT_EQ(CountColour(602, 21, 799, 42, 217), 0);
  texts_.clear();
  StatusBar_DrawPageNames(0);
  EXPECT_TRUE(texts_.empty());
  // A neighbour's flag counts too.
  Page_Set(2, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  StatusBar_DrawPageNames(0);
  EXPECT_EQ(texts_.size(), 3u);
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::ModifiedShown), 1);
}

// ---- Golden frame ----

std::uint64_t Checksum(const plat::gfx::Image& image, int rows) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < image.width(); ++x) {
      h ^= image.At(x, y) & 0xFFFFFFu;
      h *= 1099511628211ull;
    }
  return h;
}

// The layout of a full bar with every field on. A change of the art, the fonts or the
// layout changes the sum: look at status_bar.png, then update it.
TEST_F(StatusBarTest, GoldenForcedBar) {
  Midi_SetTimecodeForTests(0x0A0A0A0A);  // shown as 0A.0B.0C.0D with the offset below
  SetCores({3, 2, 1, 0}, {{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 2, 3}}});
  recording_kavi::status = kKaviMaster;
  State_Set(StateKey::TimecodeSign, 1);
  State_SetLong(StateKey::TimecodeOffset, 0, 0x00010203);
  State_Set(StateKey::TimecodeMode, 1);
  State_Set(StateKey::MidiIn, 1);
  State_Set(StateKey::CrossfadeOn, 1);
  State_Set(StateKey::CrossfadeTime, 64);
  State_Set(StateKey::CurrentPage, 1);
  Page_SetHeaderLong(2, PageSection::Header, 0, PageField::FadeTime, 0, 0, 42);
  Page_SetHeaderLong(2, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, 0x0B000000);
  StatusBar_Draw(1);
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("status_bar.png"), Back()).ok());
  EXPECT_EQ(Checksum(Back(), 45), 15621242123122652772u) << std::hex << Checksum(Back(), 45);
}

// ---- Frame painters ----

TEST_F(StatusBarTest, CaptionAndMainFrame) {
  Back().Fill(Colour(25).ToPixel());
  Screen_DrawMainFrame();
  EXPECT_EQ(At(400, 45), Source(kImageBackground, 400, 45));
  EXPECT_EQ(At(799, 599), Source(kImageBackground, 799, 599));
  EXPECT_EQ(At(400, 44), Colour(25));
  EXPECT_EQ(At(1, 1), Source(kImageSkin, 1, 1));
  EXPECT_EQ(At(299, 20), Source(kImageSkin, 299, 20));
  EXPECT_EQ(At(300, 20), Colour(25));
  // The caption text is drawn in colour 226 from x 10.
  EXPECT_GT(CountColour(10, 0, 299, 20, 226), 0);
}

TEST_F(StatusBarTest, ScreenFrameBands) {
  Back().Fill(Colour(25).ToPixel());
  // As a screen's enter routine draws it after the forced status bar.
  Screen_SetStateForTests({kScreenSystemSetup, 0, kScreenSystemSetup});
  StatusBar_Draw(1);
  Draw_FillRect(0, 45, 799, 599, 1, 25);
  Screen_DrawFrame("SYSTEM SETUP");
  EXPECT_EQ(At(400, 50), Source(kImageSkin, 400, 26));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(At(400, 89 + 65 * i + 10), Source(kImageSkin, 400, 34)) << i;
  EXPECT_EQ(At(400, 540), Source(kImageSkin, 400, 32));
  EXPECT_EQ(At(400, 599), Source(kImageSkin, 400, 91));
  EXPECT_EQ(At(400, 44), Source(kImageBackground, 400, 44));
  EXPECT_EQ(At(150, 2), Source(kImageSkin, 150, 2));
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("status_bar_frame.png"), Back()).ok());
}

TEST_F(StatusBarTest, PatchFramePlacesTheTabs) {
  plat::ui::ResetWindowSystem();
  plat::ui::SetHeadless(true);
  MainWindow_Create();
  PatchWindow_Create();
  Back().Fill(Colour(25).ToPixel());
  Screen_DrawPatchFrame("PATCH INPUT");
  EXPECT_EQ(At(400, 300), Rgb::FromPixel(Draw_ObjectsSheet().At(400, 300)));
  EXPECT_EQ(At(400, 44), Colour(25));
  // The tabs sit at (3, 165) of the main window, inside the window that starts at row 45.
  const plat::ui::Panel& tabs = *FWindowPATCH().PanelV;
  EXPECT_EQ(tabs.ClientToScreenPoint(plat::ui::Point{0, 0}), (plat::ui::Point{3, 165}));
  PatchWindow_Destroy();
  Objects_DestroyForm();
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();
}

TEST_F(StatusBarTest, PopupFrameBands) {
  Back().Fill(Colour(25).ToPixel());
  Popup_DrawFrame(100, 50, 300, 200, "MONITOR");
  EXPECT_EQ(At(110, 55), Source(kImageSkin, 10, 26));     // top band from row 21
  EXPECT_EQ(At(397, 55), Source(kImageSkin, 797, 26));    // its right border
  EXPECT_EQ(At(110, 120), Source(kImageSkin, 10, 35));    // middle bands from row 25
  EXPECT_EQ(At(397, 175), Source(kImageSkin, 797, 30));
  EXPECT_EQ(At(110, 249), Source(kImageSkin, 10, 91));    // bottom band at y + h - 67
  EXPECT_EQ(At(399, 249), Source(kImageSkin, 799, 91));
  EXPECT_EQ(At(400, 100), Colour(25));
  EXPECT_EQ(At(110, 251), Colour(25));

  Back().Fill(Colour(25).ToPixel());
  Popup_DrawFrame(0, 0, 400, 600, "TALKBACK");
  EXPECT_EQ(At(390, 40), Source(kImageSkin, 390, 40));    // the full-height top band from row 0
  EXPECT_EQ(At(397, 40), Source(kImageSkin, 797, 40));
  EXPECT_EQ(At(200, 590), Source(kImageSkin, 200, 82));
  EXPECT_GT(CountColour(10, 0, 380, 20, 226), 0);         // the title
}

}  // namespace
