// Grids driven by injected input on the headless screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

// Drives a 25 by 502 string grid with injected mouse, keyboard and scroll messages and checks what
// it reports back. The fixture builds a fresh borderless form and grid for each test, and the
// tests take cell rectangles from the grid, map them to screen points and inject input there.
// Injected input takes effect when ProcessMessages runs, so it comes before the checks, while
// scroll messages are sent straight to the grid's window. The last test only draws a sample screen
// to a picture file.
class Grids : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    form_ = std::make_unique<Form>();
    form_->SetBorderStyle(BorderStyle::None);
    form_->SetBounds(Rect{0, 0, 700, 400});
    grid_ = std::make_unique<StringGrid>(form_.get());
    grid_->SetBounds(Rect{10, 10, 594, 299});  // 584 x 289 outside
    grid_->SetColCount(25);
    grid_->SetRowCount(502);
    grid_->SetDefaultRowHeight(18);
    for (int c = 0; c < 25; ++c) grid_->SetCellText(c, 0, "C" + std::to_string(c));
    form_->Show();
    ProcessMessages();
  }
  void TearDown() override {
    // The grid was built on the form, so it goes first; the window system is reset only when both
    // are gone.
    grid_.reset();
    form_.reset();
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
  // Injected mouse input takes screen points, while CellRect answers in the grid's client
  // coordinates.
  Point Screen(Point client) const { return ClientToScreen(grid_->Handle(), client); }

  std::unique_ptr<Form> form_;
  std::unique_ptr<StringGrid> grid_;
};

TEST_F(Grids, MouseToCellAndCellRectanglesAgreeAfterScrolling) {
  grid_->SetColWidth(3, 0);  // hidden
  // Each pass checks first and scrolls afterwards, so the mapping is tried unscrolled, then after
  // one and two scrolls; the third scroll is covered by the checks below the loop.
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    for (int r = 0; r < grid_->row_count(); r += 7)
      for (int c = 0; c < grid_->col_count(); ++c) {
        // The part on the screen (the last row and column may show in part).
        const Rect rect = grid_->CellRect(c, r).Intersect(grid_->ClientRect());
        // Skips the hidden column and cells scrolled out of view, which have no point to hit.
        if (rect.Empty()) continue;
        int mc = -1, mr = -1;
        ASSERT_TRUE(grid_->MouseToCell(Point{rect.left, rect.top}, mc, mr));
        EXPECT_EQ(mc, c);
        EXPECT_EQ(mr, r);
        // Right and bottom are exclusive, so the cell's last pixel is one less on both axes.
        ASSERT_TRUE(grid_->MouseToCell(Point{rect.right - 1, rect.bottom - 1}, mc, mr));
        EXPECT_EQ(mc, c);
      }
    EXPECT_TRUE(grid_->CellRect(3, 0).Empty());
    // Fixed rows and columns stay; the others move.
    EXPECT_EQ(grid_->CellRect(0, 0).top, 0);
    SendMessage(grid_->Handle(), msg::kVScroll, scroll::kPageDown);
    SendMessage(grid_->Handle(), msg::kHScroll, scroll::kLineDown);
  }
  // Column 0 is fixed, so scrolling starts at column 1 and three single steps give 4: the hidden
  // column 3 counts as a step.
  EXPECT_EQ(grid_->left_col(), 4);
  EXPECT_GT(grid_->top_row(), 1);
  EXPECT_TRUE(grid_->CellRect(1, 1).Empty());
  EXPECT_EQ(grid_->CellRect(1, grid_->top_row()), Rect{});
  EXPECT_EQ(grid_->CellRect(grid_->left_col() + 1, grid_->top_row()).top, 19);
  // The bottom: the last row shows whole.
  SendMessage(grid_->Handle(), msg::kVScroll, scroll::kThumbPosition | (10000u << 16));
  // Position 10000 in the message's high word is far beyond row 501, so the grid has to stop at
  // its end. Column 0 is used because it stays in view although the grid is scrolled sideways.
  const Rect last = grid_->CellRect(1 - 1, 501);
  EXPECT_FALSE(last.Empty());
  EXPECT_LE(last.bottom, grid_->ClientRect().Height());
}

TEST_F(Grids, AStringGridReportsAUserColumnMoveAndSize) {
  grid_->col_moving = true;
  grid_->col_sizing = true;
  std::vector<std::pair<int, int>> moved, sized;
  grid_->on_column_moved = [&](int from, int to) { moved.emplace_back(from, to); };
  grid_->on_column_sized = [&](int col, int width) { sized.emplace_back(col, width); };
  // Drag the header of column 1 onto column 3.
  const Rect h1 = grid_->CellRect(1, 0), h3 = grid_->CellRect(3, 0);
  InjectMouseDown(Screen(Point{h1.left + 10, 5}));
  InjectMouseMove(Screen(Point{h3.left + 10, 5}));
  InjectMouseUp(Screen(Point{h3.left + 10, 5}));
  ProcessMessages();
  // Column 1 lands at index 3 and the columns between shift left, so the headers now read C2, C3,
  // C1 from column 1.
  ASSERT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(grid_->Cell(3, 0), "C1");
  EXPECT_EQ(grid_->Cell(1, 0), "C2");
  // Size column 2 by its right edge.
  const Rect h2 = grid_->CellRect(2, 0);
  // The right edge is exclusive, so this presses just past column 2's last pixel, on the boundary
  // that sizes it.
  InjectMouseDown(Screen(Point{h2.right, 5}));
  InjectMouseMove(Screen(Point{h2.right + 30, 5}));
  InjectMouseUp(Screen(Point{h2.right + 30, 5}));
  ProcessMessages();
  // The 30 pixel drag is added to the starting width: 64 + 30 = 94.
  ASSERT_EQ(sized, (std::vector<std::pair<int, int>>{{2, 94}}));
  EXPECT_EQ(grid_->ColWidth(2), 94);
  // Without the options: a click on a header does neither.
  grid_->col_moving = grid_->col_sizing = false;
  // h1 and h3 were measured before column 2 grew by 30, so the release now falls in column 2,
  // still a different header from the one pressed.
  InjectMouseDown(Screen(Point{h1.left + 10, 5}));
  InjectMouseUp(Screen(Point{h3.left + 10, 5}));
  ProcessMessages();
  EXPECT_EQ(moved.size(), 1u);
}

TEST_F(Grids, ClicksAndKeysMoveTheCurrentCellWhenAllowed) {
  bool allow = true;
  grid_->on_select_cell = [&](int, int r, bool& can) { can = allow && r != 5; };
  const Rect r = grid_->CellRect(2, 3);
  InjectClick(Screen(Point{r.left + 3, r.top + 3}));
  ProcessMessages();
  EXPECT_EQ(grid_->col(), 2);
  EXPECT_EQ(grid_->row(), 3);
  InjectKey(key::kDown);
  InjectKey(key::kDown);  // row 5 is refused
  ProcessMessages();
  EXPECT_EQ(grid_->row(), 4);
  // From row 4 there are 497 rows to go and roughly 14 fit in view, so 40 pages overshoot and the
  // current row must stop at 501. A page jump also passes over the refused row 5.
  for (int i = 0; i < 40; ++i) InjectKey(key::kPageDown);
  ProcessMessages();
  EXPECT_EQ(grid_->row(), 501);
  EXPECT_FALSE(grid_->CellRect(2, 501).Empty());  // scrolled into view
}

TEST_F(Grids, AMaskEditOverACellKeepsItsLiteralsAndExitsWhenTheGridTakesTheFocus) {
  const Rect cell = grid_->CellRect(2, 4);
  MaskEdit edit(form_.get());
  // The edit is a child of the form, not of the grid, so the cell's corner goes through screen
  // coordinates into the form's.
  const Point at = ScreenToClient(form_->Handle(), Screen(Point{cell.left, cell.top}));
  edit.SetBounds(Rect{at.x, at.y, at.x + cell.Width(), at.y + cell.Height()});
  edit.SetMask("!99:99:99;1;_");
  int exits = 0;
  edit.on_exit = [&] { ++exits; };
  edit.SetFocus();
  InjectText("0130");
  ProcessMessages();
  // Four digits fill the first two pairs; the colons stay in the text and the two unfilled places
  // read as spaces.
  EXPECT_EQ(edit.Text(), "01:30:  ");
  const Rect other = grid_->CellRect(3, 6);
  InjectClick(Screen(Point{other.left + 3, other.top + 3}));
  ProcessMessages();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(grid_->Focused());
  EXPECT_EQ(grid_->row(), 6);
}

}  // namespace
}  // namespace plat::ui

#include <filesystem>

namespace plat::ui {
namespace {

TEST_F(Grids, DemoPicture) {
  grid_->SetBounds(Rect{10, 10, 594, 299});
  grid_->SetFixedCols(1);
  grid_->SetColWidth(0, 30);
  for (int r = 1; r < 20; ++r) {
    grid_->SetCellText(0, r, std::to_string(r));
    grid_->SetCellText(1, r, "Scene " + std::to_string(r));
    // The remainder keeps the last digit single, so row 12 shows 00:02:00.
    grid_->SetCellText(2, r, "00:0" + std::to_string(r % 10) + ":00");
  }
  grid_->SetCell(2, 3);
  grid_->SetFocus();
  StatusBar status(form_.get());
  status.panels = {{"Play list", 120}, {"19 scenes", 0}};
  SpinEdit spin(form_.get());
  spin.SetBounds(Rect{610, 10, 690, 32});
  spin.SetValue(96);
  RadioGroup group(form_.get());
  group.SetBounds(Rect{610, 40, 690, 130});
  group.SetCaption("Beat");
  group.SetItems({"16", "8", "4"});
  group.SetItemIndex(2);
  PageControl pages(form_.get());
  pages.SetBounds(Rect{10, 305, 400, 378});
  pages.AddSheet("Inputs");
  pages.AddSheet("Outputs");
  Gauge gauge(form_.get());
  gauge.SetBounds(Rect{410, 310, 690, 330});
  gauge.SetPosition(64);
  ProcessMessages();
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // The picture is written beside the test executable; the test checks that saving succeeds, not
  // what the picture shows.
  EXPECT_TRUE(SaveScreenPng((dir / "ui_grid_demo.png").string()));
}

}  // namespace
}  // namespace plat::ui
