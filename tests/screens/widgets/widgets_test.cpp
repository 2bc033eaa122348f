// The widgets, driven by injected input events: buttons, check boxes, list navigation,
// knobs and the step area's repeat, counted in ticks.
#include "deskora/screens/widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/files.h"
#include "deskora/toolkit/skin_regions.h"
#include "tests/support/autohide_probe.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

// Base of the widget and list tests. The widgets keep their states by id or slot outside the
// fixture, so SetUp clears them, the input and the repeat timer; a test then plays passes by
// setting one event and calling a widget's Run.
class WidgetTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    Widgets_ResetState();
    Input_ResetState();
    InputEvent_Clear();
    // Stops the running timer so that time moves just by the tests' own Timer_Tick calls; a repeat
    // countdown left by another test is zeroed with it.
    Timer_Stop();
    Timer_Set(kTimerWidgetRepeat, 0);
  }
  // The pass's event with the mouse at (x, y).
  static void Event(int code, int x = 0, int y = 0, int value2 = 255) {
    // Each call replaces the event, so it stands for one pass; Event(0) is a pass with no event.
    // For an encoder, value2 carries the signed count.
    Mouse_StoreCursorPos(x, y);
    InputEvent_Set(code, 255, value2);
  }
  // Compares the whole region pixel by pixel, so one differing pixel of text over it makes this
  // false. It returns a bool, so a test can also expect a mismatch.
  static bool SameAsSkin(const skin::Region& r, int dx, int dy) {
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        if (Back().At(dx + x, dy + y) != Draw_Image(kImageSkin).At(r.x1 + x, r.y1 + y)) return false;
    return true;
  }
};

// ---- Buttons ----

TEST_F(WidgetTest, ButtonClickedWhenReleasedAfterAPressInside) {
  // In these tests 146 is a left press, 151 the left button held and 150 its release. The button's
  // state goes from 0 to 1 while pressed, to 2 on the click and back to 0 once redrawn up.
  Event(146, 50, 20);
  EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 0);
  EXPECT_EQ(Button_GetState(7), 1);
  Event(151, 60, 20);
  EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 0);
  Event(150, 60, 20);
  EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 1);
  EXPECT_EQ(Button_GetState(7), 2) << "redrawn up on the next pass";
  Event(0, 60, 20);
  AutoHideProbe probe;
  EXPECT_TRUE(probe.DrawsAnything([] { EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 0); }));
  EXPECT_EQ(Button_GetState(7), 0);
}

TEST_F(WidgetTest, ButtonReleasedOutsideIsNotClicked) {
  Event(146, 50, 20);
  Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0);
  Event(151, 121, 20);  // right edge is x + w = 120
  EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 0);
  // Dragging out drops the press for good: the state is 2, waiting for the redraw up, so the
  // release back inside at (50, 20) has no press to complete.
  EXPECT_EQ(Button_GetState(7), 2);
  Event(150, 50, 20);
  EXPECT_EQ(Button_Run(7, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0), 0);
  // On the edge counts as inside.
  Event(146, 50, 20);
  Button_Run(8, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0);
  Event(151, 120, 35);
  Button_Run(8, 40, 10, 80, 25, 0, "SAVE", 0, 0, 0);
  EXPECT_EQ(Button_GetState(8), 1);
}

TEST_F(WidgetTest, ButtonShortcutsAndTheInactiveStyle) {
  Event(125);
  EXPECT_EQ(Button_Run(1, 0, 0, 80, 25, 0, "OK", 125, 0, 0), 1);
  Event(40);
  EXPECT_EQ(Button_Run(1, 0, 0, 80, 25, 0, "OK", 0, 0, 40), 1);
  Event(0);
  EXPECT_EQ(Button_Run(1, 0, 0, 80, 25, 0, "OK", 0, 0, 0), 0) << "code 0 is no shortcut";
  Event(125);
  EXPECT_EQ(Button_Run(2, 0, 0, 80, 25, kButtonInactive, "OK", 125, 0, 0), 0);
  Event(146, 10, 10);
  EXPECT_EQ(Button_Run(2, 0, 0, 80, 25, kButtonInactive, "OK", 125, 0, 0), 0);
  EXPECT_EQ(Button_GetState(2), 0);
  // The event is still the press 146 and 146 is also given as the shortcut, so an accepted id
  // would have clicked here.
  EXPECT_EQ(Button_Run(500, 0, 0, 80, 25, 0, "OK", 146, 0, 0), 0) << "ids from 500 are ignored";
  EXPECT_EQ(Button_GetState(500), 0);
}

TEST_F(WidgetTest, ButtonIcons) {
  const struct {
    const char* text;
    int code;
    const skin::Region* icon;
  } cases[] = {{"OK", 125, &skin::kIconConfirm},
               {"CANCEL", 124, &skin::kIconCancel},
               {"X", 124, nullptr},
               {"NO", 0, nullptr}};
  for (const auto& c : cases) {
    Clear();
    Button_InvalidateAll();
    Event(0);
    Button_Run(3, 100, 100, 120, 25, 0, c.text, c.code, 0, 0);
    // The icon's left edge is 20 pixels left of the text, which is centred in the 120-wide button.
    // X with code 124 gets no icon while QUIT with 124 does, so the code alone does not decide.
    const int x = 100 + 60 - Draw_TextWidth(2, c.text) / 2 - 20;
    const bool confirm = SameAsSkin(skin::kIconConfirm, x, 107);
    const bool cancel = SameAsSkin(skin::kIconCancel, x, 107);
    EXPECT_EQ(confirm, c.icon == &skin::kIconConfirm) << c.text;
    EXPECT_EQ(cancel, c.icon == &skin::kIconCancel) << c.text;
  }
  // Both codes: the cancel icon wins.
  Clear();
  Button_InvalidateAll();
  Button_Run(3, 100, 100, 120, 25, 0, "QUIT", 125, 124, 0);
  EXPECT_TRUE(SameAsSkin(skin::kIconCancel, 100 + 60 - Draw_TextWidth(2, "QUIT") / 2 - 20, 107));
}

TEST_F(WidgetTest, ButtonFaceIsStretchedFromItsPiece) {
  Clear();
  Button_Draw(10, 10, 40, 20, 1, false, "", -1);
  const auto& p = skin::kButtonFaces[1];
  const auto& s = Draw_Image(kImageSkin);
  EXPECT_EQ(Back().At(10, 10), s.At(p.x1, p.y1));
  EXPECT_EQ(Back().At(49, 29), s.At(p.x2, p.y2)) << "the far corner from the piece's far corner";
  EXPECT_EQ(Back().At(50, 30), Colour(25).ToPixel());
  Clear();
  Button_Draw(10, 10, 40, 20, 1, true, "", -1);
  EXPECT_EQ(Back().At(10, 10), Colour(25).ToPixel());
  EXPECT_EQ(Back().At(11, 11), s.At(p.x1, p.y1)) << "pressed moves one pixel";
  EXPECT_EQ(Back().At(48, 28), s.At(p.x2, p.y2));
  EXPECT_EQ(Back().At(49, 29), Colour(25).ToPixel()) << "and is two pixels shorter";
}

// ---- Check boxes ----

TEST_F(WidgetTest, CheckBoxTogglesAndRedrawsOnlyWhenTheResultChanges) {
  Event(0);
  AutoHideProbe probe;
  // A reset slot already remembers the result of a clear box, so value 0 draws nothing here. A
  // freshly painted screen needs CheckBox_InvalidateAll first.
  EXPECT_FALSE(probe.DrawsAnything([] { EXPECT_EQ(CheckBox_Run(4, 50, 50, 0, "MUTE", 2, 0, 0, 0), 0); }))
      << "nothing changed: no draw";
  CheckBox_InvalidateAll();
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 0, "MUTE", 2, 0, 0, 0), 0);
  EXPECT_TRUE(SameAsSkin(skin::kCheckClear, 50, 50));
  Event(146, 60, 55);
  // The 1 returned means clicked, not the new value: the box already at 1 further down returns 1
  // as well. The caller inverts its own value and passes it in on the next pass.
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 0, "MUTE", 2, 0, 0, 0), 1);
  EXPECT_TRUE(SameAsSkin(skin::kCheckTicked, 50, 50)) << "drawn inverted at once";
  Event(0);
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 1, "MUTE", 2, 0, 0, 0), 0);
  EXPECT_TRUE(SameAsSkin(skin::kCheckTicked, 50, 50));
  // The label is part of the box: x + 13 + text width + 10.
  const int right = 50 + 13 + Draw_TextWidth(2, "MUTE") + 10;
  Event(146, right - 1, 55);
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 1, "MUTE", 2, 0, 0, 0), 1);
  Event(146, right, 55);
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 1, "MUTE", 2, 0, 0, 0), 0);
  Event(77);
  EXPECT_EQ(CheckBox_Run(4, 50, 50, 1, "MUTE", 2, 0, 77, 0), 1);
}

TEST_F(WidgetTest, DisabledCheckBoxNeverToggles) {
  CheckBox_InvalidateAll();
  Event(146, 55, 55);
  EXPECT_EQ(CheckBox_Run(5, 50, 50, 255, "LINK", 2, 146, 0, 0), 0);
  EXPECT_TRUE(SameAsSkin(skin::kCheckDisabled, 50, 50));
  std::uint8_t flag = 255;
  EXPECT_EQ(CheckBox_RunBound(5, 50, 50, &flag, "LINK", 2, 0, 0, 0), 255);
  EXPECT_EQ(flag, 255);
}

TEST_F(WidgetTest, BoundCheckBoxInvertsItsByte) {
  std::uint8_t flag = 0;
  Event(146, 55, 55);
  EXPECT_EQ(CheckBox_RunBound(6, 50, 50, &flag, "ON", 2, 0, 0, 0), 1);
  // The press is still the current event, since the first call did not use it up, so the second
  // call inverts the byte back to 0.
  EXPECT_EQ(CheckBox_RunBound(6, 50, 50, &flag, "ON", 2, 0, 0, 0), 0);
  Event(0);
  EXPECT_EQ(CheckBox_RunBound(6, 50, 50, &flag, "ON", 2, 0, 0, 0), 0);
  EXPECT_EQ(CheckBox_Run(30, 50, 50, 0, "ON", 2, 0, 0, 0), 0) << "slots from 30 are ignored";
}

// ---- Lists ----

class ListTest : public WidgetTest {
 protected:
  // List 2 at (100, 100), 200 wide, 10 rows of 16.
  static void Setup(int count, int selection, int marks = 0) {
    // The marks argument switches marks mode on. The texts follow the setup because a list that is
    // set up again loses them, as the bounds test shows.
    List_Setup(2, 100, 100, selection, count, 10, 16, 200, 2, marks, 60);
    for (int i = 0; i < count; ++i) List_SetItemText(kListItemText, 2, i, "ITEM " + std::to_string(i));
  }
  // Plays one pass: the same code goes into the event and to List_Run. The result tells whether
  // the list has the focus afterwards, which a click can change.
  static bool Run(bool focused, int code, int x = 0, int y = 0, int value2 = 255) {
    Event(code, x, y, value2);
    return List_Run(2, focused, code);
  }
  static int Sel() { return List_GetProperty(kListSelection, 2); }
  static int First() { return List_GetProperty(kListFirstVisible, 2); }
};

// Worked moves for 10 visible rows: page down from 3 selects 13 and scrolls just far enough, first
// 13 - 9 = 4; from 25 it stops at the last item, 29, with first 20. Page up from 25 selects 15 and
// makes it the first row.
TEST_F(ListTest, Navigation) {
  const struct {
    const char* name;
    int count, selection, first, code;
    bool focused;
    int want_selection, want_first;
  } cases[] = {
      {"page down to the end", 30, 25, 16, 104, true, 29, 20},
      {"page down by a page", 30, 3, 0, 104, true, 13, 4},
      {"page up", 30, 25, 16, 103, true, 15, 15},
      {"page up stops at 0", 30, 4, 0, 103, true, 0, 0},
      {"line down inside the page", 30, 3, 0, 109, true, 4, 0},
      {"line down on the last row scrolls", 30, 9, 0, 109, true, 10, 1},
      {"line down at the end", 30, 29, 20, 109, true, 29, 20},
      {"line up inside the page", 30, 5, 0, 105, true, 4, 0},
      {"line up on the first row scrolls", 30, 10, 10, 105, true, 9, 9},
      {"line up at 0", 30, 0, 0, 105, true, 0, 0},
      {"encoder down", 30, 3, 0, 226, true, 4, 0},
      {"unfocused ignores keys", 30, 3, 0, 109, false, 3, 0},
      {"count 0 ignores navigation", 0, 0, 0, 109, true, 0, 0},
  };
  for (const auto& c : cases) {
    Setup(c.count, c.selection);
    List_SetProperty(kListFirstVisible, 2, c.first);
    // A pending redraw may move the first row to bring the selection into sight, so the flag is
    // lowered to let each case start from its own first row.
    List_SetProperty(kListRedraw, 2, 0);
    Run(c.focused, c.code, 0, 0, c.code == 226 ? 2 : 255);
    EXPECT_EQ(Sel(), c.want_selection) << c.name;
    EXPECT_EQ(First(), c.want_first) << c.name;
    EXPECT_EQ(List_GetProperty(kListSelectionRow, 2), c.want_selection - c.want_first) << c.name;
  }
}

TEST_F(ListTest, RedrawKeepsTheSelectionInSightAndFillsTheEmptyPart) {
  Setup(30, 25);
  Run(true, 0);
  EXPECT_EQ(First(), 16);
  Setup(3, 0);
  Clear();
  Run(true, 0);
  // Rows 3..9 are empty: colour 2 from y + 2 + 3 x 16.
  EXPECT_EQ(At(150, 100 + 2 + 3 * 16 + 5), Colour(2));
  EXPECT_EQ(At(150, 100 + 1 + 10 * 16), Colour(2));
  Setup(0, 0);
  Clear();
  EXPECT_TRUE(Run(true, 0));
  EXPECT_EQ(At(150, 102), Colour(2));
}

TEST_F(ListTest, ClicksFocusAndSelect) {
  Setup(30, 0);
  Run(false, 0);
  // Row 4 lies at y 100 + 2 + 4 x 16.
  const int row4 = 100 + 2 + 4 * 16 + 3;
  EXPECT_TRUE(Run(false, 146, 150, row4)) << "an unfocused list becomes focused";
  EXPECT_EQ(Sel(), 4);
  EXPECT_TRUE(Run(true, 146, 150, 100 + 2 + 6 * 16 + 3));
  EXPECT_EQ(Sel(), 6);
  EXPECT_TRUE(Run(true, 146, 150, 100 + 2 + 6 * 16 + 3));
  EXPECT_EQ(Sel(), 6);
  // The scroll arrows act as page keys and focus the list.
  EXPECT_TRUE(Run(false, 146, 290, 110));
  // The list is 164 high, 10 rows of 16 and 4 pixels more, so y 110 and 259 at x 290 hit the upper
  // and lower arrow. A page up from 6 stops at 0, and a page down from 0 selects 10.
  EXPECT_EQ(Sel(), 0);
  EXPECT_TRUE(Run(false, 146, 290, 100 + 164 - 5));
  EXPECT_EQ(Sel(), 10);
  // Past the count: nothing.
  Setup(3, 1);
  Run(true, 0);
  Run(true, 146, 150, row4);
  EXPECT_EQ(Sel(), 1);
}

TEST_F(ListTest, MarksMode) {
  Setup(10, 2, 1);
  Run(true, 0);
  Run(true, 128);
  EXPECT_EQ(List_GetMark(2, 2), 1);
  Run(true, 128);
  EXPECT_EQ(List_GetMark(2, 2), 0);
  // A right press does both steps in one pass: it selects the row under the mouse and flips that
  // row's mark, while 128 flips the mark of the row already selected.
  Run(true, 147, 150, 100 + 2 + 5 * 16 + 3);
  EXPECT_EQ(Sel(), 5);
  EXPECT_EQ(List_GetMark(2, 5), 1);
  Setup(10, 2, 0);
  Run(true, 128);
  EXPECT_EQ(List_GetMark(2, 2), 0) << "only in marks mode";
}

TEST_F(ListTest, TextsAreBoundedAndOutOfRangeIsNothing) {
  Setup(5, 0);
  List_SetItemText(kListItemText, 2, 1, std::string(60, 'N'));
  EXPECT_EQ(List_GetItemText(kListItemText, 2, 1), std::string(41, 'N'));
  List_SetItemText(kListShortText, 2, 1, "LONGEXTENSION");
  EXPECT_EQ(List_GetItemText(kListShortText, 2, 1), "LONGEXT");
  List_SetItemText(kListItemText, 2, 500, "X");
  EXPECT_EQ(List_GetItemText(kListItemText, 2, 500), "");
  EXPECT_EQ(List_GetItemText(kListItemText, 5, 0), "");
  EXPECT_EQ(List_GetMark(2, -1), 0);
  List_SetProperty(kListSelection, 2, 900);
  EXPECT_EQ(Sel(), 499);
  List_SetProperty(kListCount, 2, 900);
  EXPECT_EQ(List_GetProperty(kListCount, 2), 500);
  List_Setup(2, 0, 0, 0, 501, 10, 16, 200, 2, 0, 60);
  EXPECT_EQ(List_GetProperty(kListCount, 2), 500) << "a count above 500 is refused";
  List_Setup(2, 0, 0, 600, 5, 10, 16, 200, 2, 0, 60);
  EXPECT_EQ(Sel(), 0);
  // Item 0 was named at the top of this test; its empty text here shows that setting a list up
  // again drops the old ones.
  EXPECT_EQ(List_GetSelectedText(2), "");
}

TEST_F(ListTest, FillWithFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("shell_list_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "SHOW");
  for (const char* name : {"ZETA.PGE", "alpha.pge", "Mid.Pge", "two.dots.PGE", "other.TXT", "plain", "B.V71",
                           "c.73N", "sub.PGE"}) {
    std::ofstream(dir / "SHOW" / name) << "x";
  }
  std::filesystem::create_directory(dir / "SHOW" / "folder");
  const struct {
    const char* extension;
    std::vector<std::string> names;
  } cases[] = {
      {"PGE", {"B", "Mid", "ZETA", "alpha", "c", "sub", "two"}},
      {"", {"B", "c", "folder", "plain"}},
      {"V71", {"B", "c"}},
  };
  // Extensions match in either case and names are cut at the first dot, so two.dots.PGE becomes
  // two. B.V71 and c.73N show up in every case, the folder and the file without an extension just
  // with the empty one. Capitals sort before small letters: ZETA comes before alpha.
  for (const auto& c : cases) {
    List_Setup(1, 0, 0, 0, 0, 10, 16, 200, 2, 0, 60);
    List_FillWithFiles(1, kRootAsGiven, dir.string(), "SHOW", c.extension, "ZETA");
    std::vector<std::string> got;
    for (int i = 0; i < List_GetProperty(kListCount, 1); ++i) got.push_back(List_GetItemText(kListItemText, 1, i));
    EXPECT_EQ(got, c.names) << c.extension;
  }
  List_FillWithFiles(1, kRootAsGiven, dir.string(), "SHOW", "PGE", "ZETA");
  EXPECT_EQ(List_GetSelectedText(1), "ZETA");
  EXPECT_EQ(List_GetItemText(kListShortText, 1, 0), "V71");
  EXPECT_EQ(List_GetItemText(kListShortText, 1, 2), "PGE");
  List_FillWithFiles(1, kRootAsGiven, dir.string(), "../SHOW", "PGE", "");
  EXPECT_EQ(List_GetProperty(kListCount, 1), 0) << "a name that leaves its folder lists nothing";
  // At most 500 items.
  for (int i = 0; i < 520; ++i) std::ofstream(dir / "SHOW" / ("N" + std::to_string(i) + ".PGE")) << "x";
  List_FillWithFiles(1, kRootAsGiven, dir.string(), "SHOW", "PGE", "");
  EXPECT_EQ(List_GetProperty(kListCount, 1), 500);
  std::filesystem::remove_all(dir);
}

// ---- Knobs and stepping ----

TEST_F(WidgetTest, KnobTableAndPointer) {
  EXPECT_EQ(Knob_TableValue(0), -96.0f);
  EXPECT_EQ(Knob_TableValue(1), -89.5f);
  EXPECT_EQ(Knob_TableValue(180), 0.0f);
  EXPECT_EQ(Knob_TableValue(240), 30.0f);
  EXPECT_EQ(Knob_TableValue(241), 0.0f);
  EXPECT_EQ(Knob_TableValue(-1), 0.0f);
  const struct {
    int v, x, y;
  } points[] = {{0, -7, 7}, {96, 0, -10}, {192, 7, 7}, {64, -7, -7}, {128, 7, -7}};
  // The pointer turns clockwise from lower left at 0, through straight up at 96, to lower right at
  // 192, with y growing downwards. The 192 steps cover 270 degrees, so 64 is a quarter turn from
  // the start; at length 10 the diagonal 7.07 becomes 7.
  for (const auto& p : points) {
    EXPECT_EQ(Knob_OffsetX(p.v), p.x) << p.v;
    EXPECT_EQ(Knob_OffsetY(p.v), p.y) << p.v;
  }
}

TEST_F(WidgetTest, KnobDrawsWhenDirtyAndSteps) {
  Clear();
  bool dirty = true;
  Event(0);
  // The flag goes in and out: the knob draws when it is true and sets it false, so the caller must
  // raise it again to show a new value.
  EXPECT_EQ(Knob_Draw(200, 200, 192, "+6.0", 227, 31, true, "GAIN", &dirty, 1), 0);
  EXPECT_FALSE(dirty);
  EXPECT_EQ(At(200 + 7 - 1, 200 + 7 - 1), Colour(226)) << "the pointer toward (x + 7, y + 7)";
  EXPECT_TRUE(SameAsSkin(skin::kKnobValueOn, 200 - 29, 219) == false) << "the value text is over the box";
  EXPECT_EQ(Back().At(200 - 29, 219), Draw_Image(kImageSkin).At(660, 99));
  Event(0);
  AutoHideProbe probe;
  EXPECT_FALSE(probe.DrawsAnything([&] { Knob_Draw(200, 200, 192, "+6.0", 227, 31, true, "GAIN", &dirty, 1); }))
      << "clean: nothing drawn";
  Event(146, 205, 205);
  // The result is a change for the caller to apply to its own value. A left press gives minus the
  // step, a right press plus the step.
  EXPECT_EQ(Knob_Draw(200, 200, 100, "", 227, 31, true, "GAIN", &dirty, 3), -3);
  Event(147, 195, 195);
  EXPECT_EQ(Knob_Draw(200, 200, 100, "", 227, 31, true, "GAIN", &dirty, 3), 3);
  // Its encoder code: the event's count, and the cursor moves beside the knob.
  Event(227, 10, 10, -4);
  // An encoder count comes back as it is, -4, not multiplied by the step of 3, and the mouse need
  // not be on the knob.
  EXPECT_EQ(Knob_Draw(200, 200, 100, "", 227, 31, true, "GAIN", &dirty, 3), -4);
  EXPECT_EQ(Mouse_GetX(), 208);
  EXPECT_EQ(Mouse_GetY(), 203);
  Event(255, 10, 10, 5);
  EXPECT_EQ(Knob_Draw(200, 200, 100, "", 255, 31, true, "GAIN", &dirty, 3), 0) << "code 255 has no encoder";
}

TEST_F(WidgetTest, KnobAbove192IsDisabledWithoutSteps) {
  Clear();
  bool dirty = true;
  Event(146, 205, 205);
  // 193 is the first disabled position. The press inside gives no step, but the knob is still
  // drawn and its dirty flag cleared.
  EXPECT_EQ(Knob_Draw(200, 200, 193, "OFF", 227, 31, true, "GAIN", &dirty, 3), 0);
  EXPECT_FALSE(dirty);
  EXPECT_EQ(Back().At(200 - 29, 219), Draw_Image(kImageSkin).At(660, 302)) << "the disabled value box";
  // The disabled frame of the sheet, column 1.
  EXPECT_EQ(Back().At(200, 200), Draw_KnobSheet().At(1 + 16, 1 + 15));
}

TEST_F(WidgetTest, StepAreaRepeatsAfter500MsThenEvery100Ms) {
  Event(146, 15, 15);
  EXPECT_EQ(Widget_StepArea(10, 10, 20, 20, 2), -2);
  int steps = 0, ticks = 0;
  std::vector<int> at;
  for (; ticks < 20; ++ticks) {
    Timer_Tick();
    Event(151, 15, 15);
    const int s = Widget_StepArea(10, 10, 20, 20, 2);
    if (s != 0) {
      EXPECT_EQ(s, -2);
      ++steps;
      at.push_back(ticks + 1);
    }
  }
  // 500 ms are 9 ticks, 100 ms one tick: the countdown expires on tick 9, then every tick.
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.front(), 9);
  // Steps fall on ticks 9 to 20, and 20 - 9 + 1 = 12.
  EXPECT_EQ(at.size(), 12u);
  // 152 is the right button held: it steps up, and a single tick is enough because the 100 ms
  // countdown is running by now.
  Event(152, 15, 15);
  Timer_Tick();
  EXPECT_EQ(Widget_StepArea(10, 10, 20, 20, 2), 2);
  Event(151, 40, 15);
  Timer_Tick();
  EXPECT_EQ(Widget_StepArea(10, 10, 20, 20, 2), 0) << "held outside";
}

TEST_F(WidgetTest, StepBoxDrawsWhenInvalidated) {
  Clear();
  Event(0);
  EXPECT_EQ(StepBox_Run(20, 100, 100, 80, 20, "1.5", 2, 4), 0);
  EXPECT_EQ(At(100, 100), Colour(25)) << "not invalidated: not drawn";
  // A step box shares the buttons' redraw states, so its id must not be one that a button on the
  // same screen uses.
  Button_Invalidate(20);
  StepBox_Run(20, 100, 100, 80, 20, "1.5", 2, 4);
  EXPECT_EQ(Back().At(100, 100), Draw_Image(kImageSkin).At(625, 570));
  EXPECT_EQ(Back().At(179, 119), Draw_Image(kImageSkin).At(795, 597));
  EXPECT_EQ(Button_GetState(20), 0);
  Event(147, 110, 110);
  EXPECT_EQ(StepBox_Run(20, 100, 100, 80, 20, "1.5", 2, 4), 1);
}

}  // namespace
