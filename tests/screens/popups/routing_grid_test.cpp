// The routing grid: set-up, navigation, range selection, headers and the incremental paint
// into the back buffer.

#include <cstring>
#include <random>

#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/windows/objects.h"
#include "platform/gfx/image_file.h"
#include "tests/screens/popups/console_screens_fixture.h"

namespace {

// Checks the grid in two ways: by the state it keeps, and by comparing pictures of the back buffer
// taken before and after a pass. The helpers set up a grid, send one event through one pass and
// play out Shift drags. Tests place the pointed cell first and then run a pass, because the shown
// cursor is read after a pass has taken that cell over.
class GridTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    ConsoleScreensTest::SetUp();
    Draw_SelectTarget(0);
    // The flat grey covers whatever was painted earlier, so the pictures start from one known
    // colour.
    Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{40, 40, 40}.ToPixel());
  }
  // A plain 10 x 10 grid at (100, 100), 10 pixels a cell.
  static void Plain(int rows = 10, int mode = 0, int grouping = 0) {
    // Cell (c, r) starts at (100 + 10c, 100 + 10r), the arithmetic behind the pixel checks: cell
    // (5, 6) starts at (150, 160). The null last argument leaves the grid without a hit test for
    // presses outside its cells.
    Grid_Setup(10, static_cast<std::uint8_t>(rows), 100, 100, 0, 0, 10, 10, static_cast<std::uint8_t>(mode),
               static_cast<std::uint8_t>(grouping), nullptr);
  }
  // An event lasts for one pass: it is cleared after Grid_Run, so a following Run(0) starts empty.
  // The tests expect 154 when the cursor moved, 155 when the cell was acted on, 156 when a drag
  // ended in a selection, and often the event itself when the grid had no use for it.
  static int Run(int code, int value1 = 255, int value2 = 255) {
    InputEvent_Set(code, value1, value2);
    const int event = Grid_Run();
    InputEvent_Clear();
    return event;
  }
  // The pointer over cell (c, r) of the plain grid, near its top (the label band of the
  // odd columns reaches 7 pixels into the last row).
  static int PointAt(int code, int c, int r) {
    // Five pixels in from the cell's left edge and one down from its top: cell (4, 4) gives (145,
    // 141).
    Mouse_StoreCursorPos(105 + 10 * c, 101 + 10 * r);
    return Run(code);
  }
  static void Shift(bool down) {
    if (down) {
      plat::ui::InjectKeyDown(plat::ui::key::kShift);
    } else {
      plat::ui::InjectKeyUp(plat::ui::key::kShift);
    }
    // The injected key is a queued message, so the queue is worked off here, before the grid's
    // next pass looks at Shift.
    plat::ui::ProcessMessages();
  }
  // Shift + press at `from`, drag to `to`, release; the event of the release.
  static int Drag(std::pair<int, int> from, std::pair<int, int> to) {
    // The anchor is made the pointed cell, and a pass run, before the press, so the drag starts
    // from a settled cursor.
    Grid_SetPointedColumn(from.first);
    Grid_SetPointedRow(from.second);
    Run(0);
    Grid_SetShiftSelect(1);
    // Shift is held for the press alone. The move and the release come after it is up, so a
    // selection must carry on without the key once it has started.
    Shift(true);
    PointAt(146, from.first, from.second);
    Shift(false);
    PointAt(151, to.first, to.second);
    Run(0);
    return Run(150);
  }
  // Grid_SaveCursorState writes through a bare pointer, so the vector needs room for its six
  // numbers beforehand. In the expected values they read as anchor column, anchor row, length,
  // column step, row step and a closing 255: {2, 6, 3, 1, 1, 255} runs from (2, 6) three cells
  // diagonally to (5, 9).
  static std::vector<std::int32_t> Saved() {
    std::vector<std::int32_t> v(6);
    Grid_SaveCursorState(v.data());
    return v;
  }
  // Returned by value, so a test can hold the picture from before a pass and compare it with the
  // buffer afterwards.
  static plat::gfx::Image Back() { return Draw_Image(kImageBackBuffer); }
  // The bounding box of the pixels that differ; empty when none.
  static plat::gfx::Rect Diff(const plat::gfx::Image& a, const plat::gfx::Image& b) {
    // The box starts inside out, so the first differing pixel sets all four sides and equal
    // pictures leave right at -1, which Same tests for. Right and bottom are inclusive: one
    // differing pixel at (150, 160) gives 150, 160, 150, 160. The start values suit pictures up to
    // 800 x 600, and b must be at least as large as a.
    plat::gfx::Rect r{800, 600, -1, -1};
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.At(x, y) != b.At(x, y)) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
  }
  static bool Same(const plat::gfx::Image& a, const plat::gfx::Image& b) { return Diff(a, b).right < 0; }
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell3");
    // A failed ASSERT returns from Shot, not from the test that called it; the test is marked
    // failed but runs on.
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell3/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
};

TEST_F(GridTest, SetUpClampsAndClears) {
  // Each argument is out of range at once: too many columns and rows, a cursor of 255 and both
  // pitches 0.
  Grid_Setup(200, 100, 10, 10, 255, 255, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(Grid_State().columns, 129);
  EXPECT_EQ(Grid_State().rows, 88);
  EXPECT_EQ(Grid_State().column_pitch, 1) << "a pitch of 0 becomes 1";
  EXPECT_EQ(Grid_State().row_pitch, 1);
  // 129 x 88 is 11352 cells, so this asserts rather than expects: the first wrong cell ends the
  // test instead of flooding the log.
  for (int c = 0; c < 129; ++c)
    for (int r = 0; r < 88; ++r) ASSERT_EQ(Grid_GetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r)), 255);
  EXPECT_EQ(Grid_GetCell(129, 0), 255);
  // The cursor is checked after a pass, since that is when it has to lie within the clamped size.
  Run(0);
  EXPECT_LT(Grid_GetCursorColumn(), 129) << "a set-up cursor of 255 lands inside";
  EXPECT_LT(Grid_GetCursorRow(), 88);
  // The lower bound: a size of 0 x 0 becomes a single cell.
  Grid_Setup(0, 0, 10, 10, 0, 0, 5, 5, 0, 0, nullptr);
  EXPECT_EQ(Grid_State().columns, 1);
  EXPECT_EQ(Grid_State().rows, 1);

  // What survives a set-up.
  Grid_SetMarker(3);
  Grid_SetRowColour(4, 0x123456);
  Grid_SetRowNumber(4, 9);
  Grid_SetCellAndFlag(1, 4, 31, 1);
  // The second set-up is the one under test. It must keep the marker and row 4's colour, number
  // and flag, yet clear cell (1, 4), which was given 31 together with that flag.
  Plain();
  EXPECT_EQ(Grid_State().marker_on, 1);
  EXPECT_EQ(Grid_State().marker_column, 3);
  EXPECT_EQ(Grid_State().row_colours[4], 0x123456);
  EXPECT_EQ(Grid_State().row_numbers[4], 9);
  EXPECT_EQ(Grid_State().row_flags[4], 1);
  EXPECT_EQ(Grid_GetCell(1, 4), 255) << "cells are cleared";
}

TEST_F(GridTest, KeysMoveTheCursorWithinTheGrid) {
  Plain();
  const plat::gfx::Image before = Back();
  EXPECT_EQ(Run(0), 0) << "the first pass returns the pass's event";
  EXPECT_FALSE(Same(before, Back())) << "and paints everything";
  EXPECT_EQ(Run(109), 154);
  EXPECT_EQ(Grid_GetPointedRow(), 1);
  // One key press from a given cell. A key that can't move the cursor is expected back as its own
  // event; one that moves it gives 154.
  struct Case {
    const char* name;
    int column, row;  // the cursor before
    int key;
    int event;
    int after_column, after_row;
  };
  // With rows 3 and 4 disabled before the table runs, down from row 2 must land on 5 and up from 5
  // on 2.
  Grid_DisableRow(3);
  Grid_DisableRow(4);
  const Case cases[] = {
      {"up on row 0", 4, 0, 105, 105, 4, 0},
      {"right on the last column", 9, 5, 122, 122, 9, 5},
      {"down over disabled rows", 1, 2, 109, 154, 1, 5},
      {"up over disabled rows", 1, 5, 105, 154, 1, 2},
      {"right press acts", 6, 6, 147, 155, 6, 6},
      {"space acts", 6, 6, 127, 155, 6, 6},
      {"up and left together", 5, 7, 106, 154, 4, 6},
  };
  for (const Case& c : cases) {
    // The pass after placing the cursor settles it, so that the key's own pass shows the effect of
    // the key alone.
    Grid_SetPointedColumn(c.column);
    Grid_SetPointedRow(c.row);
    Run(0);
    Mouse_StoreCursorPos(105 + 10 * 2, 105 + 10 * 8);  // elsewhere: a press does not move
    EXPECT_EQ(Run(c.key), c.event) << c.name;
    // Another pass before reading, as these getters give the shown cursor and not the pointed
    // cell.
    Run(0);
    EXPECT_EQ(Grid_GetCursorColumn(), c.after_column) << c.name;
    EXPECT_EQ(Grid_GetCursorRow(), c.after_row) << c.name;
  }
  // The encoder: over disabled rows at an end of the grid it stops.
  Grid_DisableRow(0);
  // Rows 0, 1, 3 and 4 are disabled by now, so row 2 is the topmost one the cursor can rest on.
  Grid_DisableRow(1);
  Grid_SetPointedRow(2);
  Run(0);
  // The second value is the number of steps, and a positive one goes towards row 0. From row 2
  // there is no enabled row above, so the event comes back unchanged and the cursor stays.
  EXPECT_EQ(Run(226, 255, 5), 226);
  EXPECT_EQ(Grid_GetPointedRow(), 2);
  Grid_DisableRow(9);
  Grid_SetPointedRow(8);
  Run(0);
  EXPECT_EQ(Run(226, 255, -3), 226);
  EXPECT_EQ(Grid_GetPointedRow(), 8);
  // The same position with the sign turned round: three rows up from 8 is 5, with 7 and 6 enabled
  // on the way.
  EXPECT_EQ(Run(226, 255, 3), 154);
  EXPECT_EQ(Grid_GetPointedRow(), 5);
}

TEST_F(GridTest, ShiftDragsSelectStraightLines) {
  // A drag and the line it must become: the saved numbers, and the cell where the cursor ends.
  struct Case {
    std::pair<int, int> from, to;
    int rows, mode;
    std::vector<std::int32_t> saved;
    std::pair<int, int> end;
  };
  // The free drag is bent to the nearest straight line. (2, 2) to (9, 4) is 7 across and 2 down,
  // so it becomes horizontal and ends at (9, 2); (2, 2) to (3, 9) becomes vertical. (2, 6) to (6,
  // 9) is 4 across and 3 down and becomes a diagonal of 3. In mode 1 that same drag is one shorter
  // and ends at (4, 8), leaving out the last row.
  const Case cases[] = {
      {{2, 2}, {9, 4}, 10, 0, {2, 2, 7, 1, 0, 255}, {9, 2}},
      {{2, 2}, {6, 6}, 10, 0, {2, 2, 4, 1, 1, 255}, {6, 6}},
      {{2, 2}, {3, 9}, 10, 0, {2, 2, 7, 0, 1, 255}, {2, 9}},
      {{2, 6}, {6, 9}, 10, 0, {2, 6, 3, 1, 1, 255}, {5, 9}},
      {{2, 6}, {6, 9}, 10, 1, {2, 6, 2, 1, 1, 255}, {4, 8}},
  };
  for (const Case& c : cases) {
    Plain(c.rows, c.mode);
    // One kind for the ten columns, so that no change of kind cuts a line short; the strip grid
    // below tests that limit on its own.
    for (int col = 0; col < 10; ++col) Grid_SetColumnKind(static_cast<std::uint8_t>(col), 0);
    Run(0);
    EXPECT_EQ(Drag(c.from, c.to), 156);
    EXPECT_EQ(Saved(), c.saved);
    EXPECT_EQ(Grid_GetPointedColumn(), c.end.first);
    EXPECT_EQ(Grid_GetPointedRow(), c.end.second);
    Run(0);
    EXPECT_EQ(Grid_State().redraw, 1) << "the full repaint after the selection ran";
  }
  // In a strip grid the line stops on the last column of the anchor's kind.
  Plain(10, 1);
  // Columns 0 to 4 are of kind 0 and the others of kind 3. A drag from column 2 to column 8 must
  // stop at 4, which is a length of 2.
  for (int col = 0; col < 10; ++col) Grid_SetColumnKind(static_cast<std::uint8_t>(col), col < 5 ? 0 : 3);
  Run(0);
  EXPECT_EQ(Drag({2, 2}, {8, 2}), 156);
  EXPECT_EQ(Saved(), (std::vector<std::int32_t>{2, 2, 2, 1, 0, 255}));
  // A release without a line, and a press without Shift, select nothing.
  Plain();
  Run(0);
  Grid_SetShiftSelect(1);
  // Selecting is switched on but Shift is up, so the release must return its own 150 and not the
  // 156 of a selection.
  PointAt(146, 3, 3);
  EXPECT_EQ(Run(150), 150);
}

TEST_F(GridTest, ADraggedSelectionIsShown) {
  Plain(10, 0, 0);
  // Two cell values in diagonal stripes, so the picture shows the selection drawn over both: (1,
  // 2) holds 60 and (1, 1) holds 22.
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) Grid_SetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), (c + r) % 3 == 0 ? 60 : 22);
  Run(0);
  Grid_SetShiftSelect(1);
  Grid_SetPointedColumn(1);
  Grid_SetPointedRow(1);
  Run(0);
  // The steps of Drag are written out here because the picture has to be taken before the release,
  // while the selection is still being made.
  Shift(true);
  PointAt(146, 1, 1);
  Shift(false);
  PointAt(151, 7, 7);
  Run(0);
  Shot("grid_selection_dragged.png");
  EXPECT_EQ(Grid_State().selecting, 1);
  // The release ends the drag and the pass after it lets the grid finish, so no selection is left
  // half made.
  Run(150);
  Run(0);
}

TEST_F(GridTest, PointerMovesOnlyAsThePointerModeAllows) {
  Plain();
  Run(0);
  // 255 is the answer for a move that the mode ignores, where an unused press gives back its own
  // code.
  EXPECT_EQ(PointAt(145, 4, 4), 255) << "mode 3: a move does not move the cursor";
  EXPECT_EQ(Grid_GetPointedColumn(), 0);
  // Event 149 switches the pointer mode to 0, and the very same move then takes the cursor along.
  EXPECT_EQ(Run(149), 149);
  EXPECT_EQ(Grid_State().pointer_mode, 0);
  EXPECT_EQ(PointAt(145, 4, 4), 154);
  EXPECT_EQ(Grid_GetPointedColumn(), 4);
  EXPECT_EQ(Grid_GetPointedRow(), 4);
  EXPECT_EQ(PointAt(146, 6, 2), 154) << "a press moves in any mode";
  Mouse_StoreCursorPos(5, 5);
  EXPECT_EQ(Run(146), 146) << "outside without a hit test: the event itself";
}

TEST_F(GridTest, MovingTheCursorAwayAndBackLeavesTheSamePixels) {
  // Run with two groupings, since restoring a left cell must bring back the grouping drawn around
  // it as well.
  for (int grouping : {0, 2}) {
    Grid_Setup(24, 24, 60, 80, 7, 7, 12, 12, 0, static_cast<std::uint8_t>(grouping), nullptr);
    for (int c = 0; c < 24; ++c)
      for (int r = 0; r < 24; ++r)
        Grid_SetCell(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), (c * r) % 5 == 0 ? 19 : 22);
    Grid_SetMarker(3);
    Run(0);
    // Moves from the set-up cell (7, 7) to (15, 16) and back, with a pass at each stop so that
    // both moves are really painted.
    const auto away_and_back = [] {
      Grid_SetPointedColumn(15);
      Grid_SetPointedRow(16);
      Run(0);
      Grid_SetPointedColumn(7);
      Grid_SetPointedRow(7);
      Run(0);
    };
    away_and_back();
    // The reference is taken after one round trip, so both pictures compared come from incremental
    // painting and not one from the first full paint.
    const plat::gfx::Image first = Back();
    Grid_SetPointedColumn(15);
    Grid_SetPointedRow(16);
    Run(0);
    // Guards the test itself: if moving the cursor painted nothing, the final comparison would
    // pass without proving anything.
    EXPECT_FALSE(Same(first, Back()));
    Grid_SetPointedColumn(7);
    Grid_SetPointedRow(7);
    Run(0);
    const plat::gfx::Rect d = Diff(first, Back());
    EXPECT_LT(d.right, 0) << "grouping " << grouping << ": differs in " << d.left << "," << d.top << "-" << d.right
                          << "," << d.bottom;
    // Set-up keeps the marker, so it is cleared here before another grid is made.
    Grid_ClearMarker();
  }
}

TEST_F(GridTest, OneChangedCellRepaintsOnlyItsPixels) {
  Plain(10, 0, 0);
  Run(0);
  const plat::gfx::Image before = Back();
  // Cell (5, 6) covers x 150 to 159 and y 160 to 169. The checks allow one more pixel on the left,
  // from 149.
  Grid_SetCell(5, 6, 60);
  Run(0);
  const plat::gfx::Rect d = Diff(before, Back());
  EXPECT_GE(d.left, 100 + 50 - 1);
  EXPECT_LE(d.right, 100 + 50 + 9);
  EXPECT_GE(d.top, 100 + 60);
  EXPECT_LE(d.bottom, 100 + 60 + 9);
  // Without this an unpainted cell would pass, because the empty box (left 800, right -1) meets
  // the four limits above.
  EXPECT_GE(d.right, d.left) << "the cell was painted";
}

TEST_F(GridTest, HeadersFollowLabelsNumbersAndTheBlinkPhase) {
  // 88 rows of 6 pixels from y 40, so that labels can be changed on both sides of row 64.
  Grid_Setup(4, 88, 200, 40, 0, 0, 10, 6, 0, 0, nullptr);
  Grid_SetRowLabel(0, 10, "OLD");
  Grid_SetRowLabel(0, 70, "OLD");
  Run(0);
  const plat::gfx::Image before = Back();
  Grid_SetRowLabel(0, 10, "NEWER");
  Grid_SetRowLabel(0, 70, "NEWER");
  // A changed label asks for a partial repaint; the next pass is the one that carries it out.
  EXPECT_EQ(Grid_State().redraw, 4);
  Run(0);
  const plat::gfx::Image after = Back();
  // Looks left of the grid in a band of 11 lines around the row: for row 10, y is 99 and the band
  // runs from 97 to 107. It overlaps the neighbouring rows, which is harmless as their labels did
  // not change.
  const auto row_differs = [&](int r) {
    const int y = 40 + r * 6 - 1;
    for (int yy = y - 2; yy <= y + 8; ++yy)
      for (int x = 0; x < 200; ++x)
        if (before.At(x, yy) != after.At(x, yy)) return true;
    return false;
  };
  EXPECT_TRUE(row_differs(10));
  EXPECT_FALSE(row_differs(70)) << "rows from 64 on wait for a full repaint";

  // Cut to the fields.
  Grid_SetColumnLabel(2, std::string(30, 'C'));
  Grid_SetRowLabel(1, 3, std::string(12, 'R'));
  // 30 characters are cut to 19, and strlen shows that the field still ends in a null.
  EXPECT_EQ(std::strlen(Grid_State().column_labels[2]), 19u);
  Grid_SetRowLabelSide(1);
  // The side chosen above decides which label is read back. Here 12 characters are cut to 9, and
  // row 120, beyond the grid, reads as empty.
  EXPECT_EQ(Grid_GetRowLabel(3), std::string(9, 'R'));
  EXPECT_EQ(Grid_GetRowLabel(120), "");
  Grid_SetRowLabelSide(0);
  Grid_SetRowLabel(0, 3, "AB");
  EXPECT_EQ(Grid_GetRowLabel(3), "AB  ") << "padded to four";

  // A remote number other than the stored one alternates with it.
  Grid_SetRowNumberKind(6);
  Grid_SetRowNumber(0, 2);
  // The remote states are read only with a link: a table whose status is LOCAL.
  Kavi_Entry& status = Kavi_SystemRecord().table.entry[KAVI_POS_STATUS_KAVI];
  // The table belongs to the system record and outlives this test, so the entry is kept and put
  // back at the end.
  const Kavi_Entry unbound = status;
  // The plus turns the lambda, which captures nothing, into a plain function pointer that can be
  // cast to the table's entry type.
  status = reinterpret_cast<Kavi_Entry>(+[]() -> std::int32_t { return kKaviLocal; });
  EsLink_SetPreampStateForTest(6, 0, 5 << 8);
  // Brings the blink to the wanted phase with a timer tick, draws the one header and cuts out its
  // surroundings. Each call sets its own phase, so it doesn't matter which side of the comparison
  // is evaluated first.
  const auto header = [](int blink) {
    if (Objects_GetBlink() != blink) FObjects().Timer1Timer();
    Grid_DrawRowHeader(0, 0);
    return Back().Crop(plat::gfx::Rect{0, 30, 200, 50});
  };
  EXPECT_FALSE(header(0) == header(1));
  // With the remote state gone there is nothing to alternate with, so both phases must give the
  // same picture.
  EsLink_ResetForTest();
  EXPECT_TRUE(header(0) == header(1)) << "an unknown state shows the stored number";
  status = unbound;
}

TEST_F(GridTest, AStripKindChangeReentersTheScreenOnce) {
  // Mode 0 is the counter-check: the same change of kinds must leave the screen alone there.
  for (int mode : {1, 0}) {
    Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
    Grid_Setup(84, 10, 20, 60, 0, 0, 9, 10, static_cast<std::uint8_t>(mode), 0, nullptr);
    // Two passes let the grid take in the kinds as they stand, so that what follows counts as a
    // change.
    Run(0);
    Run(0);
    PageObj_Set(kPage, objgroup::kStrips, 72, objfield::kStripKind, 3);
    PageObj_Set(kPage, objgroup::kStrips, 73, objfield::kStripKind, 4);
    Run(0);
    EXPECT_EQ(Screen_State().current, mode != 0 ? kScreenNone : kScreenBuilder) << mode;
    // Puts the screen back as if it had been entered again. The kinds are still the new ones, so a
    // second pass must not reset it once more.
    Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
    Run(0);
    EXPECT_EQ(Screen_State().current, kScreenBuilder) << "once: " << mode;
    // Returns the strips to 255, so the next round of the loop starts from a real change again.
    PageObj_Set(kPage, objgroup::kStrips, 72, objfield::kStripKind, 255);
    PageObj_Set(kPage, objgroup::kStrips, 73, objfield::kStripKind, 255);
  }
}

TEST_F(GridTest, StripGridOnTheConsole) {
  Strip_SetLayout(20, 580, 0, 84, 800);
  Grid_Setup(84, 20, 20, 80, 10, 4, 9, 14, 1, 1, nullptr);
  for (int s = 0; s < 84; ++s) {
    const int kind = PageObj_Get(kPage, objgroup::kStrips, s, objfield::kStripKind);
    // 255 marks a strip that does not exist. Its column is disabled and gets no strip, which is
    // why the jump to strip 74 below finds nothing and returns 192.
    if (kind == 255) {
      Grid_DisableColumn(static_cast<std::uint8_t>(s), 0);
      continue;
    }
    Grid_SetColumnKind(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(kind));
    Grid_SetStripColumn(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s));
    Grid_SetColumnLabel(static_cast<std::uint8_t>(s), "STRIP " + std::to_string(s + 1));
    for (int r = 0; r < 20; ++r)
      if ((s + r) % 7 == 0) Grid_SetCell(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(r), 60);
  }
  Grid_SetColumnSubKind(70, 1);
  Grid_SetMarker(64);
  for (int r = 0; r < 20; ++r) Grid_SetRowLabel(0, static_cast<std::uint8_t>(r), "BUS " + std::to_string(r + 1));
  Run(0);
  // The first value names the strip, not the column; the two agree here because column s was given
  // strip s.
  EXPECT_EQ(Run(192, 66), 154) << "the fader-select key jumps to the strip's column";
  EXPECT_EQ(Grid_GetPointedColumn(), 66);
  EXPECT_EQ(Run(192, 74), 192) << "a strip without a column";
  Run(0);
  Shot("grid_strip.png");
}

TEST_F(GridTest, PlainGridOfAPatchPage) {
  // This grid gets a hit test, so a press on the side labels can move the cursor although it lies
  // outside the cells.
  Grid_Setup(32, 32, 250, 110, 5, 9, 12, 11, 0, 2, Grid_HitSideLabels);
  Grid_SetRowNumberKind(4);
  Grid_SetColumnNumberKind(5);
  Grid_SetCellIndexKind(6);
  for (int r = 0; r < 32; ++r) {
    Grid_SetRowLabel(0, static_cast<std::uint8_t>(r), "IN " + std::to_string(r + 1));
    Grid_SetRowNumber(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r));
    // Puts 31 along the diagonal, with the row flag set on the odd rows.
    Grid_SetCellAndFlag(static_cast<std::uint8_t>(r % 32), static_cast<std::uint8_t>(r), 31, r % 2);
  }
  for (int c = 0; c < 32; ++c) {
    Grid_SetColumnLabel(static_cast<std::uint8_t>(c), "OUT " + std::to_string(c + 1));
    if (c % 4 == 0) Grid_SetColumnColour(static_cast<std::uint8_t>(c), 0x3080C0);
  }
  Grid_SetRowColour(3, 0x30A030);
  Grid_SetCell(4, 6, 60);
  Grid_SetCell(7, 2, 251);
  Grid_SetCell(9, 12, 254);
  Run(0);
  Grid_DrawLegend(0, 56);
  Grid_DrawLegend(1, 4);
  Grid_DrawPatchLegend(0, 4);
  Shot("grid_plain_patch.png");
  // A side-label press moves the cursor to that row.
  const int x = 250 - 1 - 58 + 5;  // an odd row's label
  // The labels are spaced slightly wider than the 11-pixel rows: 5 * 11 * 1.055 is 58.025, cut to
  // 58, so the press lands at y 110 + 58 + 2 = 170.
  Mouse_StoreCursorPos(x, 110 + static_cast<int>(5 * 11 * 1.055) + 2);
  EXPECT_EQ(Run(146), 154);
  EXPECT_EQ(Grid_GetPointedRow(), 5);
}

TEST_F(GridTest, RandomSetUpsPointersAndEventsKeepTheCursorInside) {
  // A fixed seed, so a failure can be run again with the same build; the asserts print the set-up
  // and step to look for.
  std::mt19937 random(1234);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int setup = 0; setup < 40; ++setup) {
    // The ranges go past the limits on purpose: sizes up to 255 against 129 x 88, pitches of 0 and
    // origins off the screen. Each set-up then takes 150 events, 6000 passes in total.
    Grid_Setup(static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255)), pick(-50, 400),
               pick(-50, 400), static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255)),
               static_cast<std::uint8_t>(pick(0, 20)), static_cast<std::uint8_t>(pick(0, 20)),
               static_cast<std::uint8_t>(pick(0, 1)), static_cast<std::uint8_t>(pick(0, 3)),
               pick(0, 1) != 0 ? Grid_HitSideLabels : nullptr);
    Grid_SetShiftSelect(static_cast<std::uint8_t>(pick(0, 1)));
    for (int i = 0; i < 10; ++i) {
      // Rows up to 100 and columns up to 140 also reach beyond the largest grid, so the setters
      // must cope with indexes outside it.
      Grid_DisableRow(static_cast<std::uint8_t>(pick(0, 100)));
      Grid_DisableColumn(static_cast<std::uint8_t>(pick(0, 140)), static_cast<std::uint8_t>(pick(0, 1)));
      Grid_SetColumnKind(static_cast<std::uint8_t>(pick(0, 140)), static_cast<std::uint8_t>(pick(0, 255)));
      Grid_SetStripColumn(static_cast<std::uint8_t>(pick(0, 140)), static_cast<std::uint8_t>(pick(0, 255)));
      Grid_SetCell(static_cast<std::uint8_t>(pick(0, 140)), static_cast<std::uint8_t>(pick(0, 100)),
                   static_cast<std::uint8_t>(pick(0, 255)));
    }
    if (pick(0, 3) == 0) Grid_SetMarker(pick(-5, 140));
    for (int step = 0; step < 150; ++step) {
      Mouse_StoreCursorPos(pick(-100, 900), pick(-100, 700));
      Run(pick(0, 255), pick(0, 255), pick(0, 255));
      const RoutingGrid& g = Grid_State();
      // The rule under test: whatever came in, the shown cursor is a cell of the grid.
      ASSERT_LT(g.shown_column, g.columns) << setup << " " << step;
      ASSERT_LT(g.shown_row, g.rows) << setup << " " << step;
    }
    Grid_ClearMarker();
  }
}
}  // namespace

namespace {
TEST_F(GridTest, TheMarkerFollowsTheSelectedChannelAndHitTestsMoveTheCursor) {
  Grid_Setup(84, 10, 60, 60, 0, 0, 8, 10, 1, 0, nullptr);
  // Column s shows strip s, so the marker columns expected below are strip numbers too.
  for (int s = 0; s < 84; ++s) Grid_SetStripColumn(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s));
  struct Case {
    int current;  // the current strip, by its kind
    int marker_on, marker_column;
  };
  // 71 input follower: the last input (0); 70 aux/group follower: the last aux/group (64);
  // 77 master follower: none while no strip 0..81 is a master (the fixture's is 83); an
  // input: none.
  const Case cases[] = {{71, 1, 0}, {70, 1, 64}, {77, 0, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    State_Set(StateKey::CurrentStrip, c.current);
    Grid_MarkSelectedChannel();
    EXPECT_EQ(Grid_State().marker_on, c.marker_on) << c.current;
    if (c.marker_on != 0) { EXPECT_EQ(Grid_State().marker_column, c.marker_column) << c.current; }
  }
  // One master among strips 0..81 is enough to turn the marker on, but it goes to the selected
  // master, 83, and not to strip 40.
  PageObj_Set(kPage, objgroup::kStrips, 40, objfield::kStripKind, 2);
  State_Set(StateKey::CurrentStrip, 77);
  Grid_MarkSelectedChannel();
  EXPECT_EQ(Grid_State().marker_on, 1) << "a master among strips 0..81";
  EXPECT_EQ(Grid_State().marker_column, 83) << "the last selected master";

  // The left labels and the staircase above the grid.
  Grid_Setup(10, 10, 200, 200, 0, 0, 10, 10, 0, 0, nullptr);
  Run(0);
  // y 235 is 35 below the grid's top, and at 10 pixels a row that is row 3.
  EXPECT_EQ(Grid_HitLeftLabels(150, 235), 154);
  EXPECT_EQ(Grid_GetPointedRow(), 3);
  EXPECT_EQ(Grid_HitLeftLabels(195, 235), 255) << "too close to the grid";
  Grid_DisableRow(6);
  // y 265 falls on row 6, which was disabled just above.
  EXPECT_EQ(Grid_HitLeftLabels(150, 265), 255) << "a disabled row";
  Run(0);
  // x 225 is 25 into the grid, hence column 2. The height must match that column's own line as
  // well, as the same x at y 150 is refused.
  EXPECT_EQ(Grid_HitTopLabels(225, 200 - 81 + 25), 154) << "line 2 of the staircase";
  EXPECT_EQ(Grid_GetPointedColumn(), 2);
  EXPECT_EQ(Grid_HitTopLabels(225, 150), 255) << "outside the staircase's lines";
}
}  // namespace
