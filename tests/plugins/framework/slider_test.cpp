/*
 * Drives slider controls with simulated mouse, wheel, keyboard and menu input and checks the
 * value, thumb position and notifications that come out. A case creates a slider on the fixture's
 * host window, sends input through the helpers, then reads the live record through S or the value
 * through Value. NoteKinds and NoteCodes compare the reports in order, so an extra or missing
 * report fails a test just as a wrong value does. Where input opens a modal menu, its script has
 * to be queued before the click.
 */
#include <cmath>

#include "controls_fixture.h"

namespace fwtest {
namespace {

constexpr std::uint32_t kFader = 0x41100000;      // touch, continuous, number entry
constexpr std::uint32_t kHorizontal = 0x41110000;
constexpr std::uint32_t kBand = 0x41120000;       // dual

using Sliders = Controls;

// Dereferences without a check, so the window must be a slider: ZR2CTL_SlideGet answers null for
// another kind of window, such as host_.
const ZR2CTL_SlideRecord& S(ui::WindowId s) { return *ZR2CTL_SlideGet(s); }

TEST_F(Sliders, ThumbPositionsFollowTheMarginsAndTheDirection) {
  struct Case {
    std::uint32_t style;
    int margins;
    float at_min, at_max;
  } cases[] = {
      {kFader, 0, 90, 0},  // vertical: the thumb's top at height - thumb height for the minimum
      {kFader, 5, 85, 5},
      {kHorizontal, 0, 0, 90},
      {kHorizontal, 4, 4, 86},
  };
  for (const Case& c : cases) {
    ui::WindowId s = Slider(c.style, -24, 24, 0, 0.1f, c.margins);
    Set(s, -24);
    EXPECT_EQ(S(s).position, c.at_min) << c.style << " " << c.margins;
    Set(s, 24);
    EXPECT_EQ(S(s).position, c.at_max) << c.style << " " << c.margins;
    // The middle of the range must land halfway between the two ends. With margins of 5 a vertical
    // thumb runs from 85 up to 5, so 0 within -24 to 24 gives 45.
    Set(s, 0);
    EXPECT_EQ(S(s).position, (c.at_min + c.at_max) / 2) << c.style << " " << c.margins;
    ui::DestroyWindow(s);
  }
}

TEST_F(Sliders, ArrowKeysByDirectionAndOrder) {
  // Left and Right move one step, Up and Down ten. Swapping the ends of the range flips the sign
  // of Left and Right in both directions, but flips Up and Down only on a horizontal slider: Up on
  // a vertical one adds 10 whichever way its range runs.
  struct Case {
    bool horizontal, ascending;
    int key;
    float steps;
  } cases[] = {
      {true, true, ui::key::kLeft, -1},    {true, false, ui::key::kLeft, 1},    {false, true, ui::key::kLeft, 1},
      {false, false, ui::key::kLeft, -1},  {true, true, ui::key::kRight, 1},    {true, false, ui::key::kRight, -1},
      {false, true, ui::key::kRight, -1},  {false, false, ui::key::kRight, 1},  {true, true, ui::key::kUp, 10},
      {true, false, ui::key::kUp, -10},    {false, true, ui::key::kUp, 10},     {false, false, ui::key::kUp, 10},
      {true, true, ui::key::kDown, -10},   {true, false, ui::key::kDown, 10},   {false, true, ui::key::kDown, -10},
      {false, false, ui::key::kDown, -10},
  };
  for (const Case& c : cases) {
    ui::WindowId s = Slider(c.horizontal ? kHorizontal : kFader, c.ascending ? -50.0f : 50.0f,
                            c.ascending ? 50.0f : -50.0f, 0, 1);
    ui::SetFocus(s);
    // Key names no window, so the focus set above decides which slider receives it.
    Key(c.key);
    EXPECT_EQ(Value(s), c.steps) << c.horizontal << c.ascending << " key " << c.key;
    ui::DestroyWindow(s);
  }
}

TEST_F(Sliders, WheelAndConsolePressByDirection) {
  ui::WindowId v = Slider(kFader, -24, 24, 0, 1);
  ui::WindowId h = ZR2CTL_CreateSlide(host_, 8, 10, 150, kHorizontal, TestBitmap(932), TestBitmap(933), -24, 24, 0, 1, 2,
                                      0, 0, 2, Record, nullptr);
  Wheel(v, 120);  // away from the operator: up five steps on a vertical slider
  Wheel(h, 120);  // and down five on a horizontal one
  EXPECT_EQ(Value(v), 5.0f);
  EXPECT_EQ(Value(h), -5.0f);
  // In console mode a press by itself steps the value. v goes from 5 to 6 on the press; h drops
  // from -5 to -6 on the press and to -8 with the first repeat, so the time has to advance while
  // the button is still down.
  ZR2CTL_SetConsoleMode(1);
  Press(v, 10, 50);
  Up(v, 10, 50);
  Press(h, 50, 10);
  ui::AdvanceTime(300);  // the first repeat: two more steps down
  Up(h, 50, 10);
  EXPECT_EQ(Value(v), 6.0f);
  EXPECT_EQ(Value(h), -8.0f);
}

TEST_F(Sliders, DragStepsOnePerPixelAndReports) {
  ui::WindowId s = Slider(kFader, -24, 24, 0, 0.5f);
  const float rest = S(s).position;
  Press(s, 10, 50);
  // Each pixel is worth one step of 0.5, so these four make 2.0.
  MoveTo(s, 10, 46);  // up four pixels
  MoveTo(s, 14, 46);  // sideways: nothing on a vertical slider
  Up(s, 14, 46);
  EXPECT_EQ(Value(s), 2.0f);
  EXPECT_NE(S(s).position, rest);
  // The release repeats the final value before kRelease, which accounts for the second kId; the
  // sideways move adds no report.
  EXPECT_EQ(NoteCodes(), (Codes{{kTouch, 0}, {kId, 2.0f}, {kId, 2.0f}, {kRelease, 0}}));
}

// On a dual slider the value and the cursors are separate: a drag or Set changes the value and
// leaves the position alone, while ZR2CTL_Slide_SetValues moves the cursors and sends no
// notification.
TEST_F(Sliders, ADualSliderReportsButMovesOnlyThroughSetValues) {
  ui::WindowId s = Slider(kBand, -6, 6, 0, 0.1f);
  ZR2CTL_Slide_SetExtraBitmap(s, TestBitmap(934));
  const float rest = S(s).position;
  Press(s, 10, 50);
  MoveTo(s, 10, 40);
  Up(s, 10, 40);
  EXPECT_FLOAT_EQ(Value(s), 1.0f);
  EXPECT_EQ(S(s).position, rest);
  EXPECT_EQ(NoteKinds(), (std::vector<unsigned>{kTouch, kId, kId, kRelease}));
  Set(s, -2);
  EXPECT_EQ(Value(s), -2.0f);
  EXPECT_EQ(S(s).position, rest);
  // Cleared so that the emptiness check further down covers the SetValues calls alone.
  g_notes.clear();
  // Over 90 units of travel, 6 is the top at 0 and -6 the bottom at 90. The 0 in the next call
  // lies halfway, at 45.
  ZR2CTL_Slide_SetValues(s, 6, -6);
  EXPECT_EQ(S(s).position, 0.0f);
  EXPECT_EQ(S(s).position2, 90.0f);
  ZR2CTL_Slide_SetValues(s, 0, 7);  // the second value is out of range: that cursor stays
  EXPECT_EQ(S(s).position, 45.0f);
  EXPECT_EQ(S(s).position2, 90.0f);
  EXPECT_EQ(S(s).model2.value, -6.0f);
  EXPECT_TRUE(g_notes.empty());
  // Nothing for windows that are not sliders.
  ZR2CTL_Slide_SetValues(host_, 1, 1);
  ZR2CTL_Slide_SetRange(host_, TestBitmap(930), 0, 1);
  ZR2CTL_Slide_SetExtraBitmap(host_, nullptr);
  EXPECT_EQ(ZR2CTL_SlideGet(host_), nullptr);
}

TEST_F(Sliders, WithoutCaptureLeavingEndsTheGrabAndEnteringStartsOne) {
  ZR2CTL_SetOption(ZR2CTL_Option::SCapture, 0);
  ui::WindowId s = Slider(kFader, -24, 24, 0, 1);
  Press(s, 10, 50);
  MoveTo(s, 10, 48);
  // Leaving sends the closing value report and kRelease and gives up the capture, just as letting
  // go of the button would.
  MoveTo(s, 40, 48);  // out to the right
  EXPECT_EQ(NoteKinds(), (std::vector<unsigned>{kTouch, kId, kId, kRelease}));
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  MoveTo(s, 10, 48);  // back in with the button held
  // The new grab starts at y 48, so the two stretches add up: 2 steps from 50 to 48, then 3 from
  // 48 to 45, making 5.
  MoveTo(s, 10, 45);
  Up(s, 10, 45);
  EXPECT_EQ(NoteKinds(), (std::vector<unsigned>{kTouch, kId, kId, kRelease, kTouch, kId, kId, kRelease}));
  EXPECT_EQ(Value(s), 5.0f);
  // Command 10 toggles it back on: the grab then holds outside.
  Command(s, 10);
  EXPECT_EQ(ZR2CTL_GetOptions().s_capture, 1u);
}

TEST_F(Sliders, DirectPositionJumpsToTheMouse) {
  ui::WindowId s = Slider(kFader, -10, 10, 0, 1);
  Command(s, 12);
  EXPECT_EQ(ZR2CTL_GetOptions().s_settopos, 1u);
  Press(s, 10, 20);  // the thumb's middle under the mouse: top at 15
  // The top runs from 90 at the minimum to 0 at the maximum, so 15 means -10 + 75 * 20 / 90, about
  // 6.67.
  EXPECT_NEAR(Value(s), -10 + (15.0f - 90.0f) * (20.0f / -90.0f), 1e-5f);
  EXPECT_NEAR(S(s).position, 15.0f, 1e-4f);
  MoveTo(s, 10, 200);  // far below: the minimum
  EXPECT_EQ(Value(s), -10.0f);
  Up(s, 10, 200);
}

TEST_F(Sliders, SetRangeKeepsValuesMovesThumbsAndClosesThePopup) {
  ui::WindowId s = Slider(kFader, -24, 24, 0, 0.1f);
  Set(s, 12);
  // 90 * (24 - 12) / 48 = 22.5.
  EXPECT_EQ(S(s).position, 22.5f);
  ClickWith(s, ui::key::kShift, 10, 50);
  // If the popup had not opened, the later check that it is closed would prove nothing, so the
  // test stops here.
  ASSERT_NE(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  ZR2CTL_Slide_SetRange(s, TestBitmap(930), -12, 12);
  EXPECT_EQ(Value(s), 12.0f);
  EXPECT_EQ(S(s).model2.maximum, 12.0f);
  // The value has not changed, but 12 is now the maximum, which puts the thumb at the top.
  EXPECT_EQ(S(s).position, 0.0f);
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  // A range that cannot be mapped changes nothing.
  ZR2CTL_Slide_SetRange(s, TestBitmap(930), 5, 5);
  // Equal ends leave a span of zero, so the call is refused as a whole and the earlier minimum
  // stays.
  EXPECT_EQ(S(s).model.minimum, -12.0f);
}

TEST_F(Sliders, CreationAndRefusals) {
  ui::WindowId db = Slider(kFader | ZR2CTL_STYLE_DB, 0.1f, 4.0f, 1.0f, 0.01f);
  EXPECT_EQ(S(db).model.decimals, 1u);
  EXPECT_EQ(ui::GetClientRect(db).Height(), 100);
  // A range of zero width is refused at creation as well as in ZR2CTL_Slide_SetRange.
  EXPECT_EQ(ZR2CTL_CreateSlide(host_, kId, 0, 0, kFader, TestBitmap(930), TestBitmap(931), 3, 3, 3, 1, 2, 0, 0, 2,
                               Record, nullptr),
            ui::kNoWindow);
  // No room for the thumb between the margins.
  EXPECT_EQ(ZR2CTL_CreateSlide(host_, kId, 0, 0, kFader, TestBitmap(930), TestBitmap(931), 0, 1, 0, 1, 2, 45, 45, 2,
                               Record, nullptr),
            ui::kNoWindow);
}

TEST_F(Sliders, ADecibelSliderShowsThreeDecimalsOnceItsMenuWasBuilt) {
  ui::WindowId db = Slider(kFader | ZR2CTL_STYLE_DB, 0.1f, 4.0f, 1.0f, 0.01f);
  // Queued first because the right click opens the menu modally and the script runs inside that
  // loop.
  ui::PushModalScript([](ui::ModalContext& m) {
    ASSERT_NE(ZR2CTL_MenuFind(ZR2CTL_SharedMenu(), 10), nullptr);  // "Mouse Captured"
    // The stored 1.0 reads as 0 db, as a gain of 1 does: 20 * log10(1) = 0.
    EXPECT_STREQ(ZR2CTL_MenuFind(ZR2CTL_SharedMenu(), 50)->text, "Current : 0.000 db");
    EXPECT_EQ(ZR2CTL_MenuFind(ZR2CTL_SharedMenu(), 20), nullptr);  // no "Display Knob Moves"
    m.End(0);
  });
  Press(db, 10, 50, ui::Button::Right);
  Up(db, 10, 50, ui::Button::Right);
  // The same arguments give one decimal at creation, so the change made while building the menu
  // outlasts the menu.
  EXPECT_EQ(S(db).model.decimals, 3u);
}

TEST_F(Sliders, TypedEntryIsRefusedWhenInactiveOrWithoutEditing) {
  // An editor opening here would be an unscripted modal loop, which fails the test.
  ui::WindowId off = Slider(kFader, -24, 24, 0, 1);
  ZR2CTL_SetHighlight(off, 0);
  ClickWith(off, ui::key::kControl, 10, 50);
  ui::WindowId fixed = ZR2CTL_CreateSlide(host_, 8, 10, 20, kFader | ZR2CTL_STYLE_NO_EDIT, TestBitmap(930),
                                          TestBitmap(931), -24, 24, 0, 1, 2, 0, 0, 2, Record, nullptr);
  ClickWith(fixed, ui::key::kControl, 10, 50);
  // Insert asks for typed entry from the keyboard, so the style has to block this way in as well
  // as the Ctrl-click.
  ui::SetFocus(fixed);
  Key(ui::key::kInsert);
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

}  // namespace
}  // namespace fwtest
