/*
 * Drives the rotary knob control through a simulated window system and clock, and checks its
 * geometry, keys, wheel, drags, menu commands, typed entry and the notes it sends. A test
 * typically sets a drag mode, creates a knob, feeds input, then compares the value, the live
 * record and the recorded notes. Drag mode, latency, console mode and info box settings belong to
 * the library, not to one knob, so they are set before the input that depends on them. The note
 * list is shared as well and is cleared between phases of a test.
 */
#include <cmath>
#include <string>

#include "controls_fixture.h"

namespace fwtest {
namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kPlain = 0x000000F0;  // black pen, white fill
constexpr std::uint32_t kNumber = 0x411000F0;
// Differs from kNumber in bit 28 alone; knobs made with it spread their range by ratio and
// multiply by the step instead of adding it.
constexpr std::uint32_t kLogNumber = 0x511000F0;

using Knobs = Controls;

// Refers to the control's live record, so a reference taken once shows later changes. The lookup
// yields null for a window that is not a knob and is dereferenced unchecked here, so k must be a
// living knob, and the reference ends with DestroyWindow.
const ZR2CTL_RotatifRecord& K(ui::WindowId k) { return *ZR2CTL_RotatifGet(k); }

// The knob turns clockwise while angles grow counter-clockwise, so the sweep is start minus end,
// plus a full turn when that is not positive: 220 - 319 = -99 gives 261, and equal angles give 360
// rather than 0.
TEST_F(Knobs, SweepOfTheAngles) {
  struct Case {
    int start, end;
    float sweep;
  } cases[] = {
      {220, 319, 220 * kDegree - 319 * kDegree + kTwoPi},  // 261 degrees
      {0, 0, kTwoPi},                                       // a full turn
      {90, 0, 90 * kDegree},
      {0, 90, 0 - 90 * kDegree + kTwoPi},
  };
  for (const Case& c : cases) {
    ui::WindowId k = Knob(kPlain, 0.0f, 1.0f, 0.5f, 0.01f, c.start, c.end);
    EXPECT_FLOAT_EQ(K(k).sweep, c.sweep) << c.start << "/" << c.end;
    // The middle of the unused arc, counted from start in the turning direction: 261 + (360 - 261)
    // / 2 = 310.5 degrees.
    EXPECT_FLOAT_EQ(K(k).dead_middle, c.sweep + (kTwoPi - c.sweep) / 2) << c.start << "/" << c.end;
    ui::DestroyWindow(k);
  }
  EXPECT_NEAR(K(Knob(kPlain, 0, 1, 0.5f, 0.01f)).sweep / kDegree, 261.0f, 1e-3f);
}

TEST_F(Knobs, ValueAndAngleAtTheEndsAndTheDefault) {
  const float start = 220 * kDegree, end = 319 * kDegree;
  struct Case {
    std::uint32_t style;
    float min, max, def;
  } cases[] = {{kPlain, 0.0f, 1.0f, 0.25f}, {kLogNumber, 20.0f, 20000.0f, 1000.0f}, {kPlain, -24.0f, 24.0f, 0.0f}};
  for (const Case& c : cases) {
    ui::WindowId k = Knob(c.style, c.min, c.max, c.def, 1.005f);
    const ZR2CTL_RotatifRecord& r = K(k);
    EXPECT_NEAR(ZR2CTL_RotatifAngleOf(r, c.min), start, 1e-5f);
    EXPECT_NEAR(ZR2CTL_RotatifAngleOf(r, c.max), end, 1e-4f);
    EXPECT_FLOAT_EQ(r.reference, ZR2CTL_RotatifAngleOf(r, c.def));
    EXPECT_FLOAT_EQ(r.angle, r.reference);
    // Going to an angle and back must return the value. The tolerance is relative, 2 at 20000, and
    // the added constant keeps it above zero when v is 0.
    for (float v : {c.min, c.def, c.max})
      EXPECT_NEAR(ZR2CTL_RotatifValueOf(r, ZR2CTL_RotatifAngleOf(r, v)), v, std::fabs(v) * 1e-4f + 1e-5f) << v;
    ui::DestroyWindow(k);
  }
  // The log knob's geometric middle sits half way round.
  ui::WindowId k = Knob(kLogNumber, 20.0f, 20000.0f, std::sqrt(20.0f * 20000.0f), 1.005f);
  EXPECT_NEAR(K(k).angle, start - K(k).sweep / 2, 1e-4f);
}

TEST_F(Knobs, KeysAndWheelStep) {
  Mode(0);
  struct Case {
    int key;
    float expected;
  } keys[] = {{ui::key::kLeft, 0.49f}, {ui::key::kRight, 0.51f}, {ui::key::kDown, 0.40f}, {ui::key::kUp, 0.60f}};
  ui::WindowId k = Knob(kPlain | ZR2CTL_STYLE_TOUCH, 0, 1, 0.5f, 0.01f);
  ui::SetFocus(k);
  for (const Case& c : keys) {
    Set(k, 0.5f);
    Key(c.key);
    EXPECT_NEAR(Value(k), c.expected, 1e-6f) << c.key;
  }
  // Without CONTINUOUS keys report nothing; touch and release never.
  EXPECT_TRUE(g_notes.empty());
  // One notch is five steps; away from the operator raises the value in modes 0 and 2.
  struct Notch {
    std::uint32_t mode;
    int delta;
    float expected;
  } notches[] = {{0, 120, 0.55f}, {0, -120, 0.45f}, {1, 120, 0.45f}, {2, 120, 0.55f}, {0, 60, 0.52f}};  // half a notch: 2.5 steps, cut to 2
  // Mode 1 reverses the wheel, so the +120 that gives 0.55 in mode 0 gives 0.45 there. Starting
  // again from 0.5 keeps the cases independent.
  for (const Notch& n : notches) {
    Mode(n.mode);
    Set(k, 0.5f);
    Wheel(k, n.delta);
    EXPECT_NEAR(Value(k), n.expected, 1e-6f) << n.mode << " " << n.delta;
  }
  EXPECT_EQ(ui::GetFocus(), k);
}

TEST_F(Knobs, ContinuousReportsEachStepWithoutTouch) {
  Mode(0);
  ui::WindowId k = Knob(kNumber, 0, 1, 0.5f, 0.01f);
  ui::SetFocus(k);
  Key(ui::key::kUp);
  Wheel(k, -120);
  Key(ui::key::kLeft);
  EXPECT_EQ(NoteCodes(), (Codes{{kId, 0.6f}, {kId, 0.55f}, {kId, 0.54f}}));
  // At the end a step changes nothing and reports nothing.
  Set(k, 1.0f);
  g_notes.clear();
  Key(ui::key::kUp);
  EXPECT_TRUE(g_notes.empty());
}

// The step argument is a factor on this scale: five wheel steps take 1000 to 1000 * 1.005^5, about
// 1025.3, and the left key divides by 1.005 once.
TEST_F(Knobs, LogarithmicStepMultipliesAndClamps) {
  Mode(0);
  ui::WindowId k = Knob(kLogNumber, 20.0f, 20000.0f, 1000.0f, 1.005f);
  ui::SetFocus(k);
  Wheel(k, 120);
  EXPECT_FLOAT_EQ(Value(k), 1000.0f * std::pow(1.005f, 5.0f));
  Key(ui::key::kLeft);
  EXPECT_FLOAT_EQ(Value(k), 1000.0f * std::pow(1.005f, 5.0f) / 1.005f);
  Set(k, 19990.0f);
  Wheel(k, 120);
  // 19990 * 1.0253 would be about 20495, and 20.05 / 1.005^10 below about 19.07. Both land exactly
  // on the limit, which is why these comparisons have no tolerance.
  EXPECT_EQ(Value(k), 20000.0f);
  Set(k, 20.05f);
  Key(ui::key::kDown);
  EXPECT_EQ(Value(k), 20.0f);
}

// One pixel is one step of 1, so the value equals the signed distance. The axis with the larger
// movement decides alone: 6 across and 2 down gives 6. Mode 1 reverses the vertical sign but not
// the horizontal one, so -4 across still gives -4.
TEST_F(Knobs, UpDownAndTurnDragsFollowTheirSigns) {
  struct Case {
    std::uint32_t mode;
    int dx, dy;
    int steps;
  } cases[] = {
      {0, 0, -10, 10}, {0, 0, 10, -10}, {0, 6, 2, 6},  // up raises; a mostly sideways move counts dx
      {1, 0, 10, 10},  {1, 0, -10, -10}, {1, -4, 1, -4},
  };
  ui::WindowId k = Knob(kPlain, -100, 100, 0, 1);
  for (const Case& c : cases) {
    Mode(c.mode);
    Set(k, 1.0f);
    Set(k, 0.0f);
    // The cases press the same spot, and a press within the double click time would set the
    // default instead of starting a drag.
    ui::AdvanceTime(1000);  // no double click
    Press(k, 20, 20);
    MoveTo(k, 20 + c.dx, 20 + c.dy);
    Up(k, 20 + c.dx, 20 + c.dy);
    EXPECT_EQ(Value(k), static_cast<float>(c.steps)) << c.mode << " " << c.dx << "," << c.dy;
  }
}

// Press reports touch alone; the value follows once the pointer moves. Mouse up sends the value
// again even if a move already reported it, then release, so an owner must accept the same value
// twice.
TEST_F(Knobs, AGrabSendsTouchThenValueAndReleaseAtMouseUp) {
  Mode(0);
  ui::WindowId k = Knob(kNumber, -100, 100, 0, 1);
  Press(k, 20, 20);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0.0f}}));
  EXPECT_EQ(ui::GetCapture(), k);
  EXPECT_EQ(ui::GetFocus(), k);
  MoveTo(k, 20, 17);
  EXPECT_EQ(NoteCodes().back(), (std::pair<unsigned, float>{kId, 3.0f}));  // continuous
  Up(k, 20, 17);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0.0f}, {kId, 3.0f}, {kId, 3.0f}, {kRelease, 0.0f}}));
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  // A spring knob goes back to its default with a second value.
  g_notes.clear();
  ui::WindowId spring = ZR2CTL_CreateRotatif(host_, kId, 80, 20, 40, 40, 0x410800F0, TestBitmap(920), 20, 20, 220,
                                             319, 13, 4, 4, -1, 1, 0, 0.1f, Record, nullptr);
  Press(spring, 20, 20);
  MoveTo(spring, 20, 15);
  Up(spring, 20, 15);
  // The dragged value comes first and the default after it, both before release, so the last value
  // the owner hears is the one the knob holds.
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0.0f}, {kId, 0.5f}, {kId, 0.5f}, {kId, 0.0f}, {kRelease, 0.0f}}));
  EXPECT_EQ(Value(spring), 0.0f);
}

TEST_F(Knobs, AngularDragsIgnoreTheCentreAndSnapInTheGap) {
  Mode(2);
  ui::WindowId k = Knob(kPlain, 0, 1, 0.5f, 0.01f);
  const ZR2CTL_RotatifRecord& r = K(k);
  // Window y grows downwards, so the sine is subtracted. Rounding to pixels shifts the angle
  // slightly: 262 degrees at radius 15 becomes (18, 35), about 262.4, so a point too close to the
  // middle of the gap could land on the wrong side.
  auto at = [](float degrees, float radius) {
    return ui::Point{20 + static_cast<int>(std::lround(radius * std::cos(degrees * kDegree))),
                     20 - static_cast<int>(std::lround(radius * std::sin(degrees * kDegree)))};
  };
  Press(k, 20, 20);
  const ui::Point near = at(45, 7);  // within 8 pixels of the centre
  MoveTo(k, near.x, near.y);
  EXPECT_EQ(Value(k), 0.5f);
  EXPECT_EQ(r.last_x, 20);  // not remembered either
  const ui::Point up = at(90, 15);
  MoveTo(k, up.x, up.y);
  EXPECT_NEAR(Value(k), ZR2CTL_RotatifValueOf(r, 90 * kDegree), 1e-6f);
  EXPECT_NEAR(Value(k), 130.0f / 261.0f, 1e-5f);
  // The gap below the knob: left of its middle snaps to the minimum, right of it to the
  // maximum.
  const ui::Point left = at(262, 15), right = at(278, 15);
  // Counted clockwise from 220, the middle of the gap is 310.5 degrees along. The point at 262 is
  // 318 along, past the middle, and goes to the minimum; the one at 278 is 302 along, before it,
  // and goes to the maximum.
  MoveTo(k, left.x, left.y);
  EXPECT_EQ(Value(k), 0.0f);
  MoveTo(k, right.x, right.y);
  EXPECT_NEAR(Value(k), 1.0f, 1e-5f);
  Up(k, right.x, right.y);
}

TEST_F(Knobs, LatencyHoldsMovesUntilItsTimerFires) {
  Mode(0);
  ui::WindowId k = Knob(kPlain, -100, 100, 0, 1);
  Command(k, 1300);
  EXPECT_EQ(ZR2CTL_GetOptions().rot_latency, 300u);
  Press(k, 20, 20);
  MoveTo(k, 20, 10);
  EXPECT_EQ(Value(k), 0.0f);
  ui::AdvanceTime(299);
  MoveTo(k, 20, 5);
  EXPECT_EQ(Value(k), 0.0f);
  // This completes the 300 ms. The next move counts from the press at y = 20, so 20 - 2 = 18; had
  // the held move to y = 5 been remembered, it would be 3.
  ui::AdvanceTime(1);
  MoveTo(k, 20, 2);
  EXPECT_EQ(Value(k), 18.0f);  // the held moves were not remembered: counted from the press
  Up(k, 20, 2);
}

TEST_F(Knobs, DoubleClickSetsTheDefault) {
  ui::WindowId k = Knob(kNumber, 0, 1, 0.25f, 0.01f);
  Set(k, 0.75f);
  // The first click is a whole grab, so mouse up reports 0.75 although nothing moved. The clock
  // stands still between the clicks, which makes the second press a double click; its default is
  // reported once and not repeated by mouse up.
  Press(k, 20, 20);
  Up(k, 20, 20);
  Press(k, 20, 20);
  Up(k, 20, 20);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kId, 0.75f}, {kRelease, 0}, {kTouch, 0}, {kId, 0.25f}, {kRelease, 0}}));
  EXPECT_EQ(Value(k), 0.25f);
}

TEST_F(Knobs, ConsolePressRepeatsAndReportsNoValueAtRelease) {
  ZR2CTL_SetConsoleMode(1);
  ui::WindowId k = Knob(kPlain | ZR2CTL_STYLE_TOUCH, -100, 100, 0, 1);
  Press(k, 20, 20);
  EXPECT_EQ(Value(k), -1.0f);
  ui::AdvanceTime(250);  // ticks 0-4: nothing yet
  EXPECT_EQ(Value(k), -1.0f);
  // Ticks are 50 ms apart. The first five are idle and the next fifteen make two steps each, so
  // the single step of the press grows to -1 - 30 = -31.
  ui::AdvanceTime(750);  // ticks 5-19: two steps each
  EXPECT_EQ(Value(k), -31.0f);
  Up(k, 20, 20);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kRelease, 0}}));
  ui::AdvanceTime(500);
  EXPECT_EQ(Value(k), -31.0f);  // the timer stopped
  // The right button steps up; moves do nothing.
  Press(k, 20, 20, ui::Button::Right);
  MoveTo(k, 20, 0);
  Up(k, 20, 0, ui::Button::Right);
  EXPECT_EQ(Value(k), -30.0f);
}

TEST_F(Knobs, MenuCommandsChangeTheSharedOptions) {
  ui::WindowId k = Knob(kNumber, 0, 1, 0.25f, 0.01f);
  ui::WindowId other = ZR2CTL_CreateRotatif(host_, 8, 80, 20, 40, 40, kPlain, TestBitmap(920), 20, 20, 220, 319, 13,
                                            4, 4, 0, 1, 0, 0.1f, Record, nullptr);
  // Gives the toggles below a known start. The cases depend on their order, because the second
  // 2000 undoes the first.
  ZR2CTL_SetOption(ZR2CTL_Option::InfoValue, 0xF0000002u);
  // Sent to either knob: the options are the library's.
  struct Case {
    unsigned code;
    std::uint32_t ZR2CTL_Options::*option;
    std::uint32_t expected;
  } cases[] = {
      {10, &ZR2CTL_Options::rot_mode, 0},
      {12, &ZR2CTL_Options::rot_mode, 2},
      {11, &ZR2CTL_Options::rot_mode, 1},
      {1300, &ZR2CTL_Options::rot_latency, 300},
      {1000, &ZR2CTL_Options::rot_latency, 0},
      {2000, &ZR2CTL_Options::info_value, 0x00000002u},  // off: the top four bits cleared
      {2000, &ZR2CTL_Options::info_value, 0x80000002u},  // on: bit 31 set
      {2003, &ZR2CTL_Options::info_value, 0x80000003u},  // a position keeps the top bits
      {20, &ZR2CTL_Options::rot_move, 1},
  };
  bool to_other = false;
  for (const Case& c : cases) {
    Command(to_other ? other : k, c.code);
    EXPECT_EQ(ZR2CTL_GetOptions().*c.option, c.expected) << c.code;
    // Alternating the receiver sends the two toggles to different knobs. The second can switch the
    // box back on only if neither knob keeps a copy of its own.
    to_other = !to_other;
  }
  // Minimum, maximum and default: touch, value, release.
  Command(k, 101);
  Command(k, 102);
  Command(k, 100);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kId, 0}, {kRelease, 0}, {kTouch, 0}, {kId, 1}, {kRelease, 0},
                                {kTouch, 0}, {kId, 0.25f}, {kRelease, 0}}));
  Command(k, 50);
  Command(k, 105);
  EXPECT_EQ(g_notes.size(), 9u);
}

TEST_F(Knobs, PredefinedValues) {
  ui::WindowId k = Knob(kNumber, 0, 1, 0.25f, 0.01f);
  ZR2CTL_Rotatif_AddPredefined(k, "Half", 0.5f);
  ZR2CTL_Rotatif_AddPredefined(k, "Out", 1.5f);     // outside the range
  ZR2CTL_Rotatif_AddPredefined(k, "NaN", std::nanf(""));
  ZR2CTL_Rotatif_AddPredefined(k, nullptr, 0.3f);
  ZR2CTL_Rotatif_AddPredefined(host_, "Not a knob", 0.3f);
  EXPECT_EQ(K(k).predefined_count, 1);
  const std::string longer(200, 'x');
  ZR2CTL_Rotatif_AddPredefined(k, longer.c_str(), 0.75f);
  EXPECT_EQ(std::string(K(k).predefined[1].label), std::string(127, 'x'));
  // Two entries exist already, so fourteen of these eighteen calls fill the table and the last
  // four are refused. Menu codes count from 600, so 601 picks the second entry and 616 is one past
  // the sixteenth.
  for (int i = 2; i < 20; ++i) ZR2CTL_Rotatif_AddPredefined(k, "more", 0.1f);
  EXPECT_EQ(K(k).predefined_count, 16);  // a 17th is refused
  Command(k, 601);
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kId, 0.75f}, {kRelease, 0}}));
  Command(k, 616);  // past the entries: nothing
  EXPECT_EQ(g_notes.size(), 3u);
}

TEST_F(Knobs, SetValueTakesOnlyValuesInTheRangeAndNotifiesNothing) {
  ui::WindowId k = Knob(kNumber, 0, 1, 0.25f, 0.01f);
  // NaN compares false with both limits, so a check that merely rejects values below or above the
  // range would let it through.
  for (float v : {-0.1f, 1.1f, std::nanf(""), INFINITY}) {
    Set(k, v);
    EXPECT_EQ(Value(k), 0.25f) << v;
  }
  Set(k, 1.0f);
  EXPECT_EQ(Value(k), 1.0f);
  EXPECT_NEAR(K(k).angle, 319 * kDegree, 1e-4f);
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(Knobs, CreationSizesAndRefusals) {
  ui::WindowId whole = ZR2CTL_CreateRotatif(host_, kId, 0, 0, 0, 0, kPlain, TestBitmap(920), 20, 20, 220, 319, 13, 4,
                                            4, 0, 1, 0, 0.1f, nullptr, nullptr);
  ASSERT_NE(whole, ui::kNoWindow);
  EXPECT_EQ(ui::GetClientRect(whole).Width(), 200);
  EXPECT_EQ(ui::GetClientRect(whole).Height(), 120);
  EXPECT_EQ(ui::GetControlId(whole), static_cast<int>(kId));
  // Ranges a knob cannot show.
  EXPECT_EQ(ZR2CTL_CreateRotatif(host_, kId, 0, 0, 40, 40, kLogNumber, TestBitmap(920), 20, 20, 220, 319, 13, 4, 4, 0,
                                 1, 0.5f, 1.005f, Record, nullptr),
            ui::kNoWindow);
  // A minimum of 0 or below has no logarithm to build a ratio scale on, and equal limits, as in
  // the next case, leave a range of zero to divide by when a value becomes an angle.
  EXPECT_EQ(ZR2CTL_CreateRotatif(host_, kId, 0, 0, 40, 40, kLogNumber, TestBitmap(920), 20, 20, 220, 319, 13, 4, 4,
                                 -1, 1, 0.5f, 1.005f, Record, nullptr),
            ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_CreateRotatif(host_, kId, 0, 0, 40, 40, kPlain, TestBitmap(920), 20, 20, 220, 319, 13, 4, 4, 2, 2,
                                 2, 0.1f, Record, nullptr),
            ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_RotatifGet(host_), nullptr);
}

TEST_F(Knobs, WithoutCallbackTheParentGetsCommands) {
  ui::WindowId k = ZR2CTL_CreateRotatif(host_, kId, 20, 20, 40, 40, kNumber, TestBitmap(920), 20, 20, 220, 319, 13, 4,
                                        4, 0, 1, 0.25f, 0.01f, nullptr, nullptr);
  Command(k, 102);
  ASSERT_EQ(g_commands.size(), 3u);
  EXPECT_EQ(g_commands[0].code, kTouch);
  EXPECT_EQ(g_commands[1], (Note{kId, 1.0f, 0}));
  EXPECT_EQ(g_commands[2].code, kRelease);
}

TEST_F(Knobs, InactiveKnobRefusesTheMouse) {
  Mode(0);
  ui::WindowId k = Knob(kNumber, -100, 100, 0, 1);
  ZR2CTL_SetHighlight(k, 0);
  Press(k, 20, 20);
  MoveTo(k, 20, 10);
  Up(k, 20, 10);
  Press(k, 20, 20);
  Up(k, 20, 20);  // a double click
  Wheel(k, 120);
  EXPECT_EQ(Value(k), 0.0f);
  // Value and default are both 0, so the value alone could not reveal a double click that got
  // through; the empty note list does.
  EXPECT_TRUE(g_notes.empty());
  ZR2CTL_SetHighlight(k, 1);
  Wheel(k, 120);
  EXPECT_EQ(Value(k), 5.0f);
}

TEST_F(Knobs, TheInfoBoxShowsDecibelsAndSilence) {
  Mode(0);
  ui::WindowId k = Knob(0x414000F0, 2.5e-26f, 2.0f, 1.0f, 0.01f);
  Set(k, 0.5f);
  Press(k, 20, 20);
  EXPECT_TRUE(ui::IsWindowVisible(ZR2CTL_InfoWindow()));
  EXPECT_EQ(ui::GetWindowText(ZR2CTL_InfoWindow()), "-6.021");
  // 55 pixels at 0.01 are 0.55, more than the 0.5 the knob holds, so it stops at the minimum. That
  // is shown as silence although its logarithm is finite, near -512 dB.
  MoveTo(k, 20, 75);  // far down: the bottom
  EXPECT_EQ(Value(k), 2.5e-26f);
  EXPECT_EQ(ui::GetWindowText(ZR2CTL_InfoWindow()), "- inf");
  Up(k, 20, 75);
  ui::AdvanceTime(2200);
  EXPECT_FALSE(ui::IsWindowVisible(ZR2CTL_InfoWindow()));
  // Off, the box stays hidden.
  Command(k, 2000);
  Press(k, 20, 20);
  EXPECT_FALSE(ui::IsWindowVisible(ZR2CTL_InfoWindow()));
  Up(k, 20, 20);
}

TEST_F(Knobs, ForwardedAndParentKeys) {
  // Static so that the window procedure, a lambda without captures, can reach it. It outlives the
  // test, so it is emptied first.
  static std::vector<std::pair<unsigned, int>> seen;
  seen.clear();
  ui::SetWindowProc(host_, [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
    if (m == ui::msg::kKeyDown || m == ui::msg::kKeyUp) seen.emplace_back(m, static_cast<int>(wp));
    return HostProc(w, m, wp, lp);
  });
  ui::WindowId k = Knob(kPlain, 0, 1, 0.5f, 0.1f);
  ui::SetFocus(k);
  Key(ui::key::kTab);
  Key(ui::key::kEscape);
  Key(ui::key::kUp);
  EXPECT_EQ(seen, (std::vector<std::pair<unsigned, int>>{{ui::msg::kKeyDown, ui::key::kTab},
                                                         {ui::msg::kKeyDown, ui::key::kEscape}}));
  EXPECT_FLOAT_EQ(Value(k), 1.0f);
  seen.clear();
  ui::WindowId f = ZR2CTL_CreateRotatif(host_, 9, 80, 20, 40, 40, kPlain | ZR2CTL_STYLE_FORWARD_KEYS, TestBitmap(920),
                                        20, 20, 220, 319, 13, 4, 4, 0, 1, 0.5f, 0.1f, Record, nullptr);
  ui::SetFocus(f);
  Key(ui::key::kUp);
  EXPECT_EQ(seen, (std::vector<std::pair<unsigned, int>>{{ui::msg::kKeyDown, ui::key::kUp},
                                                         {ui::msg::kKeyUp, ui::key::kUp}}));
  EXPECT_EQ(Value(f), 0.5f);
}

TEST_F(Knobs, TypedEntryTakesNumbersAndDecibelsButNothingNonFinite) {
  // With the decibel style, text becomes a gain: -6 gives 10^(-6/20), about 0.501. Sixty nines
  // exceed the range of a float and turn into infinity; as negative decibels they give 0, under
  // the minimum of 0.001.
  struct Case {
    std::uint32_t style;
    std::string typed;
    float expected;
  } cases[] = {
      {kNumber, "0.75", 0.75f},
      {kNumber, "1.5", 0.25f},                         // outside the range: the value stays
      {kNumber, std::string(60, '9'), 0.25f},          // infinity
      {0x414000F0, "-6", std::pow(10.0f, -0.3f)},      // decibels
      {0x414000F0, "-" + std::string(60, '9'), 0.25f},  // no gain at all: below the minimum
  };
  for (const Case& c : cases) {
    g_notes.clear();
    const std::string& typed = c.typed;
    ui::WindowId k = Knob(c.style, 0.001f, 1, 0.25f, 0.01f);
    // Queued before the click, because the entry box runs modally inside it and this script types
    // and closes it. The reference to typed stays valid since the script runs within the same pass
    // of the loop.
    ui::PushModalScript([&typed](ui::ModalContext&) {
      ui::InjectText(typed);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickWith(k, ui::key::kControl);
    EXPECT_FLOAT_EQ(Value(k), c.expected) << typed;
    // Whatever was typed, the owner hears the value the knob holds.
    EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kId, Value(k)}, {kRelease, 0}})) << typed;
    ui::DestroyWindow(k);
  }
}

TEST_F(Knobs, TheSpringKnobIgnoresArrows) {
  // Ten steps of 0.1 would bring the knob to 1, so 0 shows that the arrow had no effect.
  ui::WindowId k = Knob(0x410800F0, -1, 1, 0, 0.1f);
  ui::SetFocus(k);
  Key(ui::key::kUp);
  EXPECT_EQ(Value(k), 0.0f);
}

}  // namespace
}  // namespace fwtest
