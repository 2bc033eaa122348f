// The input poll: the PC keyboard tables, the mouse, the order of the sources and the
// crossfade filter, with a simulated surface and injected mouse state.
#include "deskora/engine/input_poll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/midi.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/timecode.h"
#include "deskora/app/startup.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"
#include "tests/engine/desk/surface_rig.h"

namespace {

namespace key = plat::ui::key;

class InputPoll : public ::testing::Test {
 protected:
  // The tests share the engine's global input state, so leftovers of an earlier test are cleared
  // here. The page press counters are emptied by taking presses until they read 0.
  void SetUp() override {
    plat::ui::SetHeadless(true);
    plat::ui::ResetWindowSystem();
    Input_ResetState();
    InputEvent_Clear();
    while (Desk_GetPageUpCount() > 0) Desk_TakePageUp(255);
    while (Desk_GetPageDownCount() > 0) Desk_TakePageDown(255);
    Xfade_Reset();
  }
  // Ends a crossfade the test may have started, since a running one filters the events that polls
  // give.
  void TearDown() override {
    Xfade_Reset();
    plat::ui::ResetWindowSystem();
  }

  // Runs one pass and copies its event, so a test can still look at it after polling again.
  static InputEvent Poll() {
    InputEvent_Poll();
    return InputEvent{InputEvent_GetCode(), InputEvent_GetValue1(), InputEvent_GetValue2()};
  }
  // Sends the key and then its character, the order in which a window delivers them, and runs one
  // pass. A typed value of 0 means that the key produces no character.
  static InputEvent Key(int k, int mods = 0, unsigned char typed = 0) {
    Keyboard_OnKeyDown(k, mods);
    if (typed != 0) Keyboard_OnKeyPress(typed);
    return Poll();
  }
  // Holds the real mouse button as the window system sees it.
  static void Hold(plat::ui::Button b, bool down) {
    // The injected change is only queued until the messages are processed. It sets the button as
    // the window system sees it and does not call Mouse_SetButtonState, so a test can make the two
    // disagree.
    down ? plat::ui::InjectMouseDown({10, 10}, b) : plat::ui::InjectMouseUp({10, 10}, b);
    plat::ui::ProcessMessages();
  }
};

// An expected code of 0 means no event, and a value2 of 255 means no character. A code of 255 goes
// with a character that is passed on without a key code of its own, such as the comma.
struct KeyCase {
  const char* name;
  int key;
  int modifiers;
  unsigned char typed;
  int code;
  int value2;
};

TEST_F(InputPoll, KeyboardTranslation) {
  // The codes run in blocks: plain letters from 1, Alt with a letter from 52, F keys from 40, Ctrl
  // with an F key from 133. Alt+C is therefore 52 + 2 = 54, which is how the row with both
  // modifiers shows that Alt won, as Ctrl+C gives 130.
  const KeyCase cases[] = {
      {"A typed a", 'A', 0, 'a', 1, 'a'},
      {"Shift+A typed A", 'A', kModShift, 'A', 1, 'A'},
      {"Z", 'Z', 0, 'z', 26, 'z'},
      {"Alt+A", 'A', kModAlt, 0, 52, 255},
      {"Alt+Z", 'Z', kModAlt, 0, 77, 255},
      {"Alt+0", '0', kModAlt, 0, 78, 255},
      {"Alt+F12", key::kF12, kModAlt, 0, 102, 255},
      {"Alt+PgUp", key::kPageUp, kModAlt, 0, 103, 255},
      {"Alt+PgDn", key::kPageDown, kModAlt, 0, 104, 255},
      {"Alt+Enter (no entry)", key::kReturn, kModAlt, 0, 0, 255},
      {"Ctrl+F1", key::kF1, kModCtrl, 0, 133, 255},
      {"Ctrl+F12", key::kF12, kModCtrl, 0, 144, 255},
      {"Ctrl+C with its control character", 'C', kModCtrl, 3, 130, 255},
      {"Ctrl+V", 'V', kModCtrl, 22, 132, 255},
      {"Alt wins over Ctrl", 'C', kModAlt | kModCtrl, 0, 54, 255},
      {"F1", key::kF1, 0, 0, 40, 255},
      {"F9", key::kF1 + 8, 0, 0, 48, 255},
      {"Enter", key::kReturn, 0, 13, 125, 255},
      {"Escape", key::kEscape, 0, 27, 124, 255},
      {"Backspace", key::kBack, 0, 8, 120, 255},
      {"Up", key::kUp, 0, 0, 105, 255},
      {"Down", key::kDown, 0, 0, 109, 255},
      {"Left", key::kLeft, 0, 0, 121, 255},
      {"Right", key::kRight, 0, 0, 122, 255},
      {"Home", key::kHome, 0, 0, 116, 255},
      {"End", key::kEnd, 0, 0, 117, 255},
      {"Delete", key::kDelete, 0, 0, 118, 255},
      {"Insert", key::kInsert, 0, 0, 119, 255},
      {"keypad +", key::kAdd, 0, '+', 128, '+'},
      {"keypad -", key::kSubtract, 0, '-', 129, '-'},
      {"Tab", kKeyTab, 0, 9, 126, 255},
      {"Shift+Tab", kKeyShiftTab, kModShift, 0, 115, 255},
      {"key 254", 254, 0, 0, 110, 255},
      {"space", key::kSpace, 0, ' ', 127, ' '},
      {"digit 7", '7', 0, '7', 34, '7'},
      {"question mark", 0xBF, kModShift, '?', 255, '?'},
      {"comma", 0xBC, 0, ',', 255, ','},
      {"character above 127 keeps the key's code", key::kF1 + 1, 0, 0xE9, 41, 255},
      {"unlisted character", 0xBA, 0, '@', 0, 255},
  };
  for (const auto& c : cases) {
    // One pass has to use up both the key and its character, or the next row would get this row's
    // leftovers.
    const InputEvent e = Key(c.key, c.modifiers, c.typed);
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.value1, 255) << c.name;
    EXPECT_EQ(e.value2, c.value2) << c.name;
  }
  EXPECT_EQ(Poll().code, 0) << "the key is cleared by its translation";
}

TEST_F(InputPoll, ArrowPairsWithinOnePass) {
  const struct {
    int first, second, code;
  } cases[] = {{key::kDown, key::kRight, 110}, {key::kRight, key::kDown, 110}, {key::kUp, key::kLeft, 106},
               {key::kLeft, key::kUp, 106},    {key::kDown, key::kLeft, 0},    {key::kUp, key::kRight, 0}};
  // Two arrows pressed before one pass merge into a single event instead of queueing. Down with
  // Right gives 110 and Up with Left 106, in either order, while the two mixed pairs listed give
  // none. The single poll must leave nothing behind for the next pair.
  for (const auto& c : cases) {
    Keyboard_OnKeyDown(c.first, 0);
    Keyboard_OnKeyDown(c.second, 0);
    EXPECT_EQ(Poll().code, c.code) << c.first << " " << c.second;
  }
}

// Keys typed faster than the passes run (a fast typist, a loaded machine) each give their
// event, in order, one a pass; a modifier pressed before its key gives none of its own.
TEST_F(InputPoll, KeysTypedWithinOnePassAreTakenOneAPass) {
  for (char c : std::string("GALTER")) {
    // Shift goes down before each letter, as on a real keyboard. If it queued an event of its own,
    // the letters would no longer come out on consecutive passes.
    Keyboard_OnKeyDown(key::kShift, kModShift);
    Keyboard_OnKeyDown(c, kModShift);
    Keyboard_OnKeyPress(static_cast<unsigned char>(c));
  }
  Keyboard_OnKeyDown(key::kReturn, 0);
  Keyboard_OnKeyPress('\r');
  for (char c : std::string("GALTER")) {
    const InputEvent e = Poll();
    // Letters count from 1, so G gives 7, and value2 carries the typed capital.
    EXPECT_EQ(e.code, c - 'A' + 1) << c;
    EXPECT_EQ(e.value2, c) << c;
  }
  EXPECT_EQ(Poll().code, 125) << "Enter last";
  EXPECT_EQ(Poll().code, 0);
}

// A held key's repeats that come before a pass took its press add nothing: releasing it
// stops at once. Its presses one after another are each taken.
TEST_F(InputPoll, AHeldKeysRepeatsWaitForNoPass) {
  plat::ui::Form form;
  // The handlers pass the form's key messages on to the keyboard functions, so the window system's
  // handling of repeats is part of what is tested.
  form.on_key_down = [](int& k, unsigned) { Keyboard_OnKeyDown(k, 0); };
  form.on_key_press = [](char& c) { Keyboard_OnKeyPress(static_cast<unsigned char>(c)); };
  form.Show();
  form.SetFocus();
  // With no release in between, the last four count as repeats of the first press and leave one
  // event, 109.
  for (int i = 0; i < 5; ++i) plat::ui::InjectDisplayKeyDown(key::kDown);  // held: four repeats
  plat::ui::InjectKeyUp(key::kDown);
  for (int i = 0; i < 3; ++i) {
    // The release after each 0 makes the next one a new press, so three events are expected here.
    plat::ui::InjectDisplayKeyDown('0');
    plat::ui::InjectChar('0');
    plat::ui::InjectKeyUp('0');
  }
  // All messages are delivered before the first poll, so the whole backlog falls within one pass.
  plat::ui::ProcessMessages();
  EXPECT_EQ(Poll().code, 109);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Poll().value2, '0') << i;
  EXPECT_EQ(Poll().code, 0);
}

TEST_F(InputPoll, PageKeysCountAPressAndGiveNoEvent) {
  EXPECT_EQ(Key(key::kPageUp).code, 0);
  EXPECT_EQ(Desk_GetPageUpCount(), 1);
  EXPECT_EQ(Key(key::kPageDown).code, 0);
  EXPECT_EQ(Key(key::kPageDown).code, 0);
  EXPECT_EQ(Desk_GetPageDownCount(), 2);
  // Taking three times from a count of two must stop at 0 and not wrap round.
  Desk_TakePageDown(255);
  Desk_TakePageDown(255);
  Desk_TakePageDown(255);
  EXPECT_EQ(Desk_GetPageDownCount(), 0);
  // Shift+PgUp gives no event either, but it must leave the count at the 1 from the first press.
  EXPECT_EQ(Key(key::kPageUp, kModShift).code, 0) << "with a modifier it is a stored key";
  EXPECT_EQ(Desk_GetPageUpCount(), 1);
  // 1 + 300 presses would be 301; the count stops at 255.
  for (int i = 0; i < 300; ++i) Desk_CountPageUp();
  EXPECT_EQ(Desk_GetPageUpCount(), 255);
}

TEST_F(InputPoll, KeyboardWinsAndTheSurfaceWaitsForTheNextPass) {
  // The clock is declared before the object that installs it, so it is destroyed after it.
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  // A surface key, a PC key and a mouse move are all pending before the first pass, so the three
  // polls show the order in which the sources are asked.
  rig.surface().Key(7, true);
  Keyboard_OnKeyDown(key::kEscape, 0);
  Mouse_SetPosition(100, 100);
  InputEvent e = Poll();
  EXPECT_EQ(e.code, 124);
  // The key still reads as up because a pass that finds a PC key returns before the surface is
  // read; the next pass brings event 192 with the strip number in value1.
  EXPECT_EQ(Desk_IsStripKeyUp(7), 1) << "the surface's frame is not read yet";
  e = Poll();
  EXPECT_EQ(e.code, 192);
  EXPECT_EQ(e.value1, 7);
  EXPECT_EQ(Desk_IsStripKeyUp(7), 0);
  // The move has waited through two passes and is still reported.
  e = Poll();
  EXPECT_EQ(e.code, 145) << "the mouse last";
}

TEST_F(InputPoll, TimecodeFollowTakesTheArrivalFlagEveryPass) {
  Startup_SetDoneForTests(true);
  State_Set(StateKey::TimecodeMode, 1);
  // Sets a timecode and runs one pass with follow switched on; the flag must be gone afterwards
  // although the test has not taken it.
  Midi_SetTimecodeForTests(0x01000000);
  Poll();
  EXPECT_FALSE(Midi_TakeTimecodeFlag());
  // Puts the mode, the MIDI state and the follow state back, as they outlive this test.
  State_Set(StateKey::TimecodeMode, 0);
  Midi_ResetForTests();
  Timecode_ResetFollowForTests();
}

TEST_F(InputPoll, MouseMovePressHoldRelease) {
  EXPECT_EQ(Mouse_GetX(), 800);
  EXPECT_EQ(Mouse_GetY(), 600);
  EXPECT_EQ(Poll().code, 0);
  Mouse_SetPosition(120, 80);
  EXPECT_EQ(Poll().code, 145);
  EXPECT_EQ(Mouse_GetX(), 120);
  // The real button is held before the state is reported, because the poll compares the two: a
  // reported press without a held button is reset, as happens further down.
  Hold(plat::ui::Button::Left, true);
  Mouse_SetButtonState(kMouseLeft);
  // The first pass gives the press, 146; the passes after it give the hold event, 151, for as long
  // as the button stays down.
  EXPECT_EQ(Poll().code, 146);
  EXPECT_EQ(Poll().code, 151);
  Mouse_SetPosition(130, 80);
  EXPECT_EQ(Poll().code, 151) << "the held button overrides the move";
  // Only the window system sees this release. One pass finds the disagreement and gives no event,
  // the next gives the release, 150, and then it is quiet.
  Hold(plat::ui::Button::Left, false);
  EXPECT_EQ(Poll().code, 0) << "a release not reported resets the state";
  EXPECT_EQ(Poll().code, 150);
  EXPECT_EQ(Poll().code, 0);
  Hold(plat::ui::Button::Right, true);
  Mouse_SetButtonState(kMouseRight);
  EXPECT_EQ(Poll().code, 147);
  EXPECT_EQ(Poll().code, 152);
  // A reported release needs no such extra pass: 150 comes at once.
  Mouse_SetButtonState(kMouseNone);
  EXPECT_EQ(Poll().code, 150);
  Mouse_SetButtonState(kMouseNoChange);
  EXPECT_EQ(Poll().code, 0);
}

// Each button's state and the press event it gives.
constexpr struct {
  // The press codes are not consecutive, as the middle button gives 149, so they are listed and
  // not computed from an index.
  int state, press;
} kPresses[] = {{kMouseLeft, 146}, {kMouseRight, 147}, {kMouseMiddle, 149}};

// A press released before the poll (a tap, a scripted click) is not lost; the poll after
// it gives the release.
TEST_F(InputPoll, AClickQuickerThanAPassGivesItsPressThenItsRelease) {
  for (const auto& c : kPresses) {
    // Both changes come before the poll, so the final state alone would show no click; the press
    // has to be remembered until a pass takes it.
    Mouse_SetButtonState(c.state);
    Mouse_SetButtonState(kMouseNone);
    EXPECT_EQ(Poll().code, c.press) << c.state;
    EXPECT_EQ(Poll().code, 150) << c.state;
    EXPECT_EQ(Poll().code, 0) << c.state;
  }
  // Once seen, a press is not given again.
  Hold(plat::ui::Button::Left, true);
  // The button is really held this time, so the second pass must give the hold event and not the
  // press again.
  Mouse_SetButtonState(kMouseLeft);
  EXPECT_EQ(Poll().code, 146);
  EXPECT_EQ(Poll().code, 151);
}

// A second click whose press comes before the poll has seen the first one's release is a
// press of its own, not the first one held.
TEST_F(InputPoll, ASecondClickBeforeTheFirstReleaseIsSeenGivesItsPress) {
  for (const auto& c : kPresses) {
    Mouse_SetButtonState(c.state);
    EXPECT_EQ(Poll().code, c.press) << c.state;
    // Three changes fall between two passes: the release of the first click, then the press and
    // release of the second. The second press is given first and a single 150 follows, so the
    // first release gets no event of its own.
    Mouse_SetButtonState(kMouseNone);
    Mouse_SetButtonState(c.state);
    Mouse_SetButtonState(kMouseNone);
    EXPECT_EQ(Poll().code, c.press) << c.state;
    EXPECT_EQ(Poll().code, 150) << c.state;
  }
}

TEST_F(InputPoll, MiddleButtonTogglesTheCapturedMode) {
  // Moves to a known place and uses up the move event, so the way back can be checked after the
  // capture.
  Mouse_SetPosition(200, 150);
  Poll();
  Mouse_SetButtonState(kMouseMiddle);
  EXPECT_EQ(Poll().code, 149);
  // The toggle looks at the event of the last pass, so it must be called while that is still 149.
  // Capturing hides the cursor and puts it at 400, 300.
  Mouse_ToggleCaptureOnEvent();
  EXPECT_EQ(Mouse_GetCursorMode(), kCursorCaptured);
  EXPECT_EQ(plat::ui::GetCursor(), plat::ui::Cursor::None);
  EXPECT_EQ(Mouse_GetX(), 400);
  EXPECT_EQ(Mouse_GetY(), 300);
  EXPECT_EQ(plat::ui::GetCursorPos(), (plat::ui::Point{400, 300}));
  EXPECT_EQ(Poll().code, 0) << "held middle button: no repeat";
  // The last pass gave no event, so this call must change nothing.
  Mouse_ToggleCaptureOnEvent();
  EXPECT_EQ(Mouse_GetCursorMode(), kCursorCaptured) << "only on event 149";
  // The release needs a pass of its own here, so that the next middle press is seen as a new one.
  Mouse_SetButtonState(kMouseNone);
  Poll();
  Mouse_SetButtonState(kMouseMiddle);
  EXPECT_EQ(Poll().code, 149);
  Mouse_ToggleCaptureOnEvent();
  EXPECT_EQ(Mouse_GetCursorMode(), kCursorDefault);
  EXPECT_EQ(Mouse_GetX(), 200) << "back where it was";
  EXPECT_EQ(Mouse_GetY(), 150);
  EXPECT_EQ(plat::ui::GetCursor(), plat::ui::Cursor::Arrow);
}

TEST_F(InputPoll, CapturedModeStepsOnEverySecondMove) {
  Mouse_SetCursorMode(kCursorCaptured);
  // In captured mode vertical moves are measured from 300. This one goes up and is only the first
  // of two, so it gives no event, and the position returns to 300.
  Mouse_SetPosition(402, 298);
  EXPECT_EQ(Poll().code, 0);
  EXPECT_EQ(Mouse_GetY(), 300);
  // The second upward move completes the step and gives Up, 105.
  Mouse_SetPosition(400, 299);
  EXPECT_EQ(Poll().code, 105);
  Mouse_SetPosition(400, 301);
  EXPECT_EQ(Poll().code, 0);
  // The size of a move does not count: 1 and then 10 below the centre make one Down, 109.
  Mouse_SetPosition(400, 310);
  EXPECT_EQ(Poll().code, 109);
  // One up and one down bring the step count back to zero, so neither gives an event.
  Mouse_SetPosition(400, 299);
  EXPECT_EQ(Poll().code, 0);
  Mouse_SetPosition(400, 305);
  EXPECT_EQ(Poll().code, 0) << "an up and a down step cancel";
  Mouse_SetCursorMode(9);
  EXPECT_EQ(Mouse_GetCursorMode(), kCursorCaptured) << "modes above 4 are ignored";
}

TEST_F(InputPoll, IsInRectTestsTheCodeAndTheInsideStrictly) {
  // The pass takes over the position; the click code is then set by hand, so no button is needed.
  Mouse_SetPosition(10, 20);
  Poll();
  InputEvent_Set(146);
  // The point 10, 20 lies inside 9..11 by 19..21. The next two calls move the left and then the
  // right edge onto x = 10, which no longer counts as inside, and the last asks for another code.
  EXPECT_TRUE(InputEvent_IsInRect(146, 9, 19, 11, 21));
  EXPECT_FALSE(InputEvent_IsInRect(146, 10, 19, 11, 21));
  EXPECT_FALSE(InputEvent_IsInRect(146, 9, 19, 10, 21));
  EXPECT_FALSE(InputEvent_IsInRect(147, 9, 19, 11, 21));
}

class InputPollCrossfade : public InputPoll {
 protected:
  // The order matters: the base clears any old crossfade, the state and pages are set up, and only
  // then is the fade to page 1 started. If it does not run, the assertion keeps the test body from
  // running without a filter to test.
  void SetUp() override {
    InputPoll::SetUp();
    State_Block() = ConsoleState{};
    PageBuf_Allocate();
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CrossfadeTime, 64);
    State_Set(StateKey::CurrentPage, 0);
    Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 20);
    Xfade_Start(1);
    ASSERT_TRUE(Xfade_IsRunning());
  }
  // The virtual clock is in place before SetUp starts the fade, so the fade does not run on wall
  // time. The clock must stay declared first, because time_ refers to it.
  plat::sys::VirtualClock clock_;
  plat::sys::ScopedTime time_{clock_};
};

TEST_F(InputPollCrossfade, OnlyTheEndingCodesPass) {
  Mouse_SetPosition(50, 50);
  Poll();
  Mouse_SetButtonState(kMouseLeft);
  Hold(plat::ui::Button::Left, true);
  EXPECT_EQ(Poll().code, 0) << "a click is dropped";
  // Escape is among the codes that pass; the typed letter after it is dropped like the click.
  EXPECT_EQ(Key(key::kEscape).code, 124);
  EXPECT_EQ(Key('A', 0, 'a').code, 0);
}

TEST_F(InputPollCrossfade, ASurfaceEventOtherThanTheEndingOnesIsDropped) {
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.surface().Key(3, true);
  EXPECT_EQ(Poll().code, 0);
  // The filter drops the event only after the surface has been read, so the held key is still
  // recorded.
  EXPECT_EQ(Desk_InputState().first_held, 3) << "the surface itself saw the key";
}

TEST_F(InputPollCrossfade, PendingPagePressesBecomeEventsOneAPass) {
  Desk_CountPageUp();
  Desk_CountPageDown();
  // Up comes first when both are pending. A count goes down only when its event is given, so the
  // Down press waits for the next pass.
  EXPECT_EQ(Poll().code, 182);
  EXPECT_EQ(Desk_GetPageUpCount(), 0);
  EXPECT_EQ(Desk_GetPageDownCount(), 1);
  EXPECT_EQ(Poll().code, 181);
  EXPECT_EQ(Desk_GetPageDownCount(), 0);
  EXPECT_EQ(Poll().code, 0);
}

TEST_F(InputPoll, OutsideACrossfadeThePagePressesWait) {
  Desk_CountPageUp();
  EXPECT_EQ(Poll().code, 0);
  // The press stays counted for whoever takes it later.
  EXPECT_EQ(Desk_GetPageUpCount(), 1);
}

}  // namespace
