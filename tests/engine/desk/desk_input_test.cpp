// The surface's frames and the event pass: framing by length and type, encoders, faders,
// strip keys and touches, both function-key maps and the held-menu keys.
#include <gtest/gtest.h>

#include "deskora/model/monitor.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_menu.h"
#include "deskora/app/main_window.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/mix_screen.h"
#include "platform/sys/module.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"
#include "tests/engine/desk/desk_fixture.h"
#include "tests/support/call_record.h"

namespace {

using desk_test::Feed;
using desk_test::Pass;
using Bytes = std::vector<int>;

// Fixture for driving the surface's input by hand. Its builders make raw frames, Frame feeds them
// to the parser, and a later Pass turns the parsed state into at most one returned InputEvent. The
// two halves can be checked apart: Desk_InputState shows what the parser stored before a pass has
// run, and code 0 from Pass means no event.
class DeskInput : public DeskTest {
 protected:
  // The refresh after connecting matters, since connecting leaves the fader input on hold until a
  // refresh clears it. The recorded calls are emptied last, so that a test sees those of its own
  // steps and not those of the handshake.
  void SetUp() override {
    DeskTest::SetUp();
    ConnectAndRefresh();
    call_record::calls.clear();
  }
  // Goes straight to the parser, past the port, so a test can send part of a frame, or one with a
  // bad length or type.
  static void Frame(Bytes bytes) {
    for (int b : bytes) Desk_ParseByte(b);
  }
  // A fader frame is 114 bytes: 80 raw positions, three bytes left at zero, 29 encoder bytes from
  // index 83, type 1 and the end byte 0xFF. An encoder at rest sends 128, so 131 is three steps up
  // and 125 three down. The one raw value goes to all 80 faders.
  static Bytes FaderFrame(int fader_raw, std::initializer_list<std::pair<int, int>> encoders = {}) {
    Bytes f(114, 0);
    for (int i = 0; i < 80; ++i) f[static_cast<std::size_t>(i)] = fader_raw;
    for (int e = 0; e < 29; ++e) f[static_cast<std::size_t>(83 + e)] = 128;
    for (auto [e, v] : encoders) f[static_cast<std::size_t>(83 + e)] = v;
    f[112] = 1;
    f[113] = 0xFF;
    return f;
  }
  // A strip key frame is 82 bytes: one byte for each of the 80 keys, 1 when down, then type 3 and
  // 0xFF. It carries the state of every key, so a key left out of the list is thereby released.
  static Bytes Keys(std::initializer_list<int> down) {
    Bytes f(82, 0);
    for (int k : down) f[static_cast<std::size_t>(k)] = 1;
    f[80] = 3;
    f[81] = 0xFF;
    return f;
  }
  // Returns the event of the press. The release gets a pass of its own, whose event is dropped, so
  // that nothing stays held or pending for the next key.
  static InputEvent FKey(int key) {
    Frame({1, key, 6, 0xFF});
    const InputEvent e = Pass();
    Frame({0, key, 6, 0xFF});
    Pass();
    return e;
  }
};

// The type is the byte just before 0xFF, and it counts only together with the right length. State
// in strip_up and touch_state is inverted: 0 means down or touched.
TEST_F(DeskInput, FramesAreKnownByTheirLengthAndType) {
  const auto& in = Desk_InputState();
  Frame({0xFF});
  Frame({2, 0xFF});
  EXPECT_EQ(in.receive_count, 0) << "end bytes without a frame are dropped";
  Frame({0, 0, 2, 0xFF});
  EXPECT_EQ(Desk_GetInputState(), "SIMSURF1") << "a 4-byte frame of type 2 is no configuration";
  // Split over two reads.
  Bytes keys = Keys({5});
  Frame(Bytes(keys.begin(), keys.begin() + 40));
  // Key 5's byte has already arrived among the first 40, yet the state stays up: a frame takes
  // effect only when its end byte completes it.
  EXPECT_EQ(in.strip_up[5], 1);
  Frame(Bytes(keys.begin() + 40, keys.end()));
  EXPECT_EQ(in.strip_up[5], 0);
  EXPECT_EQ(Pass().code, 192);
  Frame(Keys({}));
  Pass();
  // An over-long run stays in the 150-byte buffer and is dropped at its 0xFF.
  Frame(Bytes(200, 7));
  EXPECT_EQ(in.receive_count, 149);
  Frame({0xFF});
  EXPECT_EQ(in.receive_count, 0);
  Frame({1, 9, 4, 0xFF});
  EXPECT_EQ(in.touch_state[9], 0) << "the next frame is read";
  // Short frames out of range.
  Frame({1, 80, 4, 0xFF});
  Frame({1, 80, 5, 0xFF});
  Frame({1, 100, 6, 0xFF});
  EXPECT_EQ(Pass().code, 0);
}

// Once connected, the same frame would move fader 0 by 50 raw units and put 12 into encoder 0's
// accumulator.
TEST_F(DeskInput, AFaderFrameBeforeAnyConfigurationChangesNothing) {
  Desk_SetConnected(false);
  const int before = Desk_InputState().raw[0];
  Frame(FaderFrame(before + 50, {{0, 133}}));
  EXPECT_EQ(Desk_InputState().raw[0], before);
  EXPECT_EQ(Desk_InputState().accumulators[0], 0);
}

// Up to three steps from 128 count one for one, while five or more give 12, so 133 and 140 come
// out alike. Encoder 2 is a fast one and doubles the result: byte 125 is -3 on encoder 0 and -6 on
// encoder 2.
TEST_F(DeskInput, EncoderBytesAndTheirTables) {
  struct Case {
    int byte, normal, fast;
  };
  const Case cases[] = {{128, 0, 0}, {129, 1, 1}, {133, 12, 24}, {140, 12, 24}, {118, -12, -24}, {0, -12, -24},
                        {125, -3, -6}, {131, 3, 6}};
  for (const Case& c : cases) {
    // Repeating fader 0's current raw value keeps that fader still while the encoders turn.
    Frame(FaderFrame(Desk_InputState().raw[0], {{0, c.byte}, {2, c.byte}}));
    EXPECT_EQ(Desk_InputState().accumulators[0], c.normal) << c.byte;
    EXPECT_EQ(Desk_InputState().accumulators[2], c.fast) << c.byte;
    // Empties both accumulators; otherwise the next case would add its steps to these.
    Pass();
  }
  // Steps of frames between two passes add up; the pass hands out the sum.
  Frame(FaderFrame(Desk_InputState().raw[0], {{13, 131}}));
  Frame(FaderFrame(Desk_InputState().raw[0], {{13, 129}}));
  const InputEvent e = Pass();
  EXPECT_EQ(e.code, 224);
  EXPECT_EQ(e.value2, 4);
}

// The code depends on the encoder, the layout in setting 12 and a shift key held down. Encoder 11
// gives 222 alone and 235 with key 5 held; encoder 2 gives 231 in layout 0 and 228 in layout 1.
// Encoder 5 has no code in layout 0.
TEST_F(DeskInput, EncoderCodesWithTheirShifts) {
  struct Case {
    int layout, accumulator_frame_encoder;
    int shift_key;  // -1 none
    int code;
  };
  const Case cases[] = {{0, 0, -1, 229}, {0, 1, -1, 230}, {0, 2, -1, 231}, {1, 2, -1, 228}, {0, 25, -1, 226},
                        {1, 25, -1, 231}, {0, 11, -1, 222}, {0, 11, 5, 235}, {1, 12, 7, 234}, {1, 19, 7, 232},
                        {1, 20, 7, 233}, {0, 28, -1, 217}, {0, 5, -1, 0}};
  for (const Case& c : cases) {
    SysCfg_Set(12, c.layout);
    if (c.shift_key >= 0) Frame({1, c.shift_key, 6, 0xFF});
    // Runs with the shift down and nothing turned yet, so that the event of the next pass comes
    // from the encoder.
    Pass();
    Frame(FaderFrame(Desk_InputState().raw[0], {{c.accumulator_frame_encoder, 129}}));
    EXPECT_EQ(Pass().code, c.code) << c.layout << " " << c.accumulator_frame_encoder;
    if (c.shift_key >= 0) Frame({0, c.shift_key, 6, 0xFF});
    Pass();
  }
  // Wheel bytes A and B.
  SysCfg_Set(12, 0);
  Frame({129, 128, 7, 0xFF});
  // The wheel bytes rest at 128 like encoder bytes. A at 129 gives the code of encoder 1, and B at
  // 127 gives that of encoder 0 with a value of -1.
  EXPECT_EQ(Pass().code, 230);
  Frame({128, 127, 7, 0xFF});
  const InputEvent e = Pass();
  EXPECT_EQ(e.code, 229);
  EXPECT_EQ(e.value2, -1);
}

// The press cannot tell yet whether the key will serve as a shift, so it gives no event. The
// release gives 172 only if encoder 11 was not turned in between.
TEST_F(DeskInput, ShiftAAloneGives172) {
  SysCfg_Set(12, 0);
  Frame({1, 5, 6, 0xFF});
  EXPECT_EQ(Pass().code, 0);
  Frame({0, 5, 6, 0xFF});
  EXPECT_EQ(Pass().code, 172);
  // Turning encoder 11 meanwhile uses the shift.
  Frame({1, 5, 6, 0xFF});
  Pass();
  Frame(FaderFrame(Desk_InputState().raw[0], {{11, 129}}));
  EXPECT_EQ(Pass().code, 235);
  Frame({0, 5, 6, 0xFF});
  EXPECT_EQ(Pass().code, 0);
}

// No Pass runs here: the counts rise as the frames are parsed. Each press frame counts, even
// without a release between, hence 2 for the down key.
TEST_F(DeskInput, PageKeysCountInTheParserInBothLayouts) {
  struct Case {
    int layout, up_key, down_key;
  };
  for (const Case c : {Case{0, 26, 29}, Case{1, 44, 40}}) {
    SysCfg_Set(12, c.layout);
    Desk_OpenPort();  // the layout as the port opens, before any event pass
    Frame({1, c.up_key, 6, 0xFF});
    Frame({1, c.down_key, 6, 0xFF});
    Frame({1, c.down_key, 6, 0xFF});
    EXPECT_EQ(Desk_GetPageUpCount(), 1) << c.layout;
    EXPECT_EQ(Desk_GetPageDownCount(), 2) << c.layout;
    // Each call takes one press off its count, so two are needed for the down key before the next
    // layout starts from zero.
    Desk_TakePageUp(255);
    Desk_TakePageDown(255);
    Desk_TakePageDown(255);
  }
}

TEST_F(DeskInput, AMovedFaderSetsItsLevelWithoutAMotorEchoAndShowsItsValue) {
  for (int i = 0; i < 3; ++i) NextFrame();  // the frames after the motors, then the positions
  // While skip_count is above zero, fader frames are taken as the motors' own movement and the
  // moves below would be ignored.
  ASSERT_EQ(Desk_InputState().skip_count, 0);
  surface().SetFader(1, FaderCal_PositionToRaw(1, 2 * kStepZeroDb));  // -10 dB up to 0 dB
  surface().SetFader(3, 0);                                            // +5 dB down to -inf
  EXPECT_EQ(NextFrame().code, 0) << "no event";
  EXPECT_EQ(Level(1), 0);
  EXPECT_EQ(Level(3), kLevelMinusInfinity);
  const auto sent = Refresh();
  // 0xF8 opens a motor frame. Sending one back would drive the fader under the operator's hand.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xF8), 0) << "no motor frame back";
  EXPECT_EQ(surface().Fader(1).label, "+0.0");
  EXPECT_EQ(surface().Fader(3).label, "-inf");
  Ticks(9);
  Refresh();
  EXPECT_EQ(surface().Fader(1).label, "SNAR") << "the name back when the countdown ends";

  surface().SetFader(1, FaderCal_PositionToRaw(1, 2 * Gain_DbToStep(-100)));
  NextFrame();
  Refresh();
  EXPECT_EQ(surface().Fader(1).label, "-10.") << "the first four characters";
}

TEST_F(DeskInput, FaderInputWaitsWhileHeldAndAfterMotorTargets) {
  for (int i = 0; i < 3; ++i) NextFrame();
  // Levels are in tenths of a dB and a fader position is two units per level step, hence the
  // halving before the step is turned into a level.
  const int moved = Gain_StepToDb(FaderCal_RawToPosition(0, 100) / 2);
  Desk_RequestFullRefresh();
  surface().SetFader(0, 100);
  NextFrame();
  EXPECT_EQ(Level(0), 0) << "held";
  Refresh();
  NextFrame();
  EXPECT_EQ(Level(0), moved) << "after the refresh the position is a move";

  // A level changed elsewhere drives the motor; the next two frames (the surface reports the
  // motor's arrival at once) are taken as the motor's own movement.
  Page_Set(0, PageSection::Strips, 0, PageField::Level, 0, 0, -100);
  Refresh();
  // The count runs 2, 1, 0: the motor's arrival uses up one frame and raw 90 the other, so raw 110
  // is the first position taken as a move.
  EXPECT_EQ(Desk_InputState().skip_count, 2);
  EXPECT_EQ(surface().Fader(0).raw, FaderCal_PositionToRaw(0, 2 * Gain_DbToStep(-100)));
  rig_->Events();
  ASSERT_EQ(Desk_InputState().skip_count, 1) << "the motor's arrival";
  surface().SetFader(0, 90);
  rig_->Events();
  EXPECT_EQ(Desk_InputState().skip_count, 0);
  EXPECT_EQ(Level(0), -100) << "ignored";
  surface().SetFader(0, 110);
  rig_->Events();
  EXPECT_EQ(Level(0), Gain_StepToDb(FaderCal_RawToPosition(0, 110) / 2));
}

// Each step sends one frame and checks one pass; 255 stands for no value. A first key selects with
// 192, a further key beside it gives 193, and two keys left of which one is new give 194 with both
// numbers. Pressing the selected key again waits for the release, and a touch meanwhile cancels
// it.
TEST_F(DeskInput, StripKeysAndTouches) {
  struct Step {
    Bytes frame;
    int code, value1, value2;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Bytes none = Keys({});
  const Case cases[] = {
      {"one key selects", {{Keys({3}), 192, 3, 255}, {none, 0, 255, 255}}},
      {"two keys in one frame: none", {{Keys({3, 4}), 0, 255, 255}, {none, 0, 255, 255}}},
      {"the same key again: on release",
       {{Keys({6}), 192, 6, 255}, {none, 0, 255, 255}, {Keys({6}), 0, 255, 255}, {none, 192, 6, 255}}},
      {"the same key again with a touch between",
       {{Keys({7}), 192, 7, 255}, {none, 0, 255, 255}, {Keys({7}), 0, 255, 255}, {{1, 20, 4, 0xFF}, 195, 20, 255},
        {none, 0, 255, 255}}},
      {"second and third keys",
       {{Keys({1}), 192, 1, 255}, {Keys({1, 2}), 193, 2, 255}, {Keys({2, 9}), 194, 2, 9}, {none, 0, 255, 255}}},
      {"the first released, the second alone takes its place",
       {{Keys({1}), 192, 1, 255}, {Keys({1, 2}), 193, 2, 255}, {Keys({2}), 192, 2, 255}, {none, 0, 255, 255}}},
  };
  for (const Case& c : cases) {
    // A key's event depends on what was pressed before, so each case starts from a fresh state,
    // with the connection set again after the reset.
    Desk_ResetInputState();
    Desk_SetConnected(true);
    for (const Step& s : c.steps) {
      Frame(s.frame);
      const InputEvent e = Pass();
      EXPECT_EQ(e.code, s.code) << c.name;
      EXPECT_EQ(e.value1, s.value1) << c.name;
      EXPECT_EQ(e.value2, s.value2) << c.name;
    }
  }
}

// In solo in place a touch gives no event at once but has to last. Four ticks are 220 ms, so a
// tick is 55 ms and the fifth brings the event at 275 ms.
TEST_F(DeskInput, ATouchHeldInSoloInPlaceGives205) {
  Monitor_SetSoloInPlaceForTests(true);
  Frame({1, 12, 4, 0xFF});
  EXPECT_EQ(Pass().code, 0);
  Ticks(4);
  EXPECT_EQ(Pass().code, 0) << "220 ms";
  Ticks(1);
  const InputEvent e = Pass();
  EXPECT_EQ(e.code, 205);
  EXPECT_EQ(e.value1, 12);
  EXPECT_EQ(Timer_Get(14), -1);
  // Released early: nothing.
  Frame({0, 12, 4, 0xFF});
  Frame({1, 13, 4, 0xFF});
  Pass();
  Frame({0, 13, 4, 0xFF});
  Pass();
  // Long enough for a hold to have fired, so code 0 shows that the release cancelled it.
  Ticks(5);
  EXPECT_EQ(Pass().code, 0);
  Monitor_SetSoloInPlaceForTests(false);
}

TEST_F(DeskInput, HoldingThePanelKeyStepsTheMixScreensPanelMode) {
  SysCfg_Set(12, 0);
  SysCfg_Set(31, 0);  // the panel key is key 9
  MixScreen_SetPanelMode(0);
  // Three holds from mode 0 go through 1 and 2 and wrap to 0. The mode has changed while the key
  // is still down, and the hold uses up the release.
  for (int expected : {1, 2, 0}) {
    Frame({1, 9, 6, 0xFF});
    EXPECT_EQ(Pass().code, 0);
    Ticks(6);
    EXPECT_EQ(Pass().code, 0);
    EXPECT_EQ(MixScreen_GetPanelMode(), expected);
    Frame({0, 9, 6, 0xFF});
    EXPECT_EQ(Pass().code, 0) << "released after the hold: no event";
  }
  // A short press is the panel key's own event and leaves the mode.
  Frame({1, 9, 6, 0xFF});
  Pass();
  Frame({0, 9, 6, 0xFF});
  EXPECT_EQ(Pass().code, 189);
  EXPECT_EQ(MixScreen_GetPanelMode(), 0);
}

// Function keys act on the press. A key gives either an event code or a menu click with code 0,
// and key 12 in layout 0 gives neither. Only code 202 carries a number here: 2 for key 51 and 0
// for key 54.
TEST_F(DeskInput, FunctionKeysOfBothLayouts) {
  struct Case {
    int layout, key, code, value1;
    const char* menu;  // the recorded click, or ""
  };
  const Case cases[] = {
      {1, 3, 173, 255, ""},       {1, 8, 171, 255, ""},     {1, 17, 161, 255, ""},
      {1, 21, 187, 255, ""},      {1, 49, 200, 255, ""},    {1, 48, 201, 255, ""},
      {1, 51, 202, 2, ""},        {1, 54, 202, 0, ""},      {1, 59, 158, 255, ""},
      {1, 24, 0, 255, "MainMenu_Click 11"},                 {1, 61, 0, 255, "MainMenu_Click 2"},
      {0, 4, 176, 255, ""},       {0, 43, 158, 255, ""},    {0, 46, 161, 255, ""},
      {0, 87, 200, 255, ""},      {0, 98, 201, 255, ""},    {0, 52, 187, 255, ""},
      {0, 7, 0, 255, "MainMenu_Click 15"},                  {0, 25, 0, 255, "MainMenu_Click 3"},
      {0, 12, 0, 255, ""},
  };
  // Menu items are clicked only while the main window is the active form.
  ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
  MainWindow_Create();
  plat::ui::Form* main = MainWindow_Form();
  ASSERT_NE(main, nullptr);
  plat::ui::SetActiveWindow(main->Handle());
  // Records the clicked item as text with its number, in the form the table's menu column uses.
  MainMenu_SetClickSeamForTests([](MenuItem item) {
    call_record::calls.push_back("MainMenu_Click " + std::to_string(static_cast<int>(item)));
  });
  for (const Case& c : cases) {
    SysCfg_Set(12, c.layout);
    call_record::calls.clear();
    const InputEvent e = FKey(c.key);
    EXPECT_EQ(e.code, c.code) << c.layout << "/" << c.key;
    EXPECT_EQ(e.value1, c.value1) << c.layout << "/" << c.key;
    const auto clicks = call_record::CallsNamed("MainMenu_Click");
    // No click compares as an empty string, so the rows with an event code also check that no menu
    // item was clicked.
    EXPECT_EQ(clicks.empty() ? std::string() : clicks[0], c.menu) << c.layout << "/" << c.key;
  }
  MainMenu_SetClickSeamForTests(nullptr);
  MainWindow_Destroy();
}

}  // namespace
