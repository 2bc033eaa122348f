#pragma once

// Grids: a draw grid whose cells the program paints, and a string grid that keeps texts.
// Fixed rows and columns stay in place while the rest scrolls; columns of width 0 are
// hidden. There is no in-place editing: a program places its own edit over a cell.

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/bars.h"

namespace plat::ui {

namespace cell_state {
inline constexpr unsigned kSelected = 1;
inline constexpr unsigned kFocused = 2;
inline constexpr unsigned kFixed = 4;
}  // namespace cell_state

class PLAT_API DrawGrid : public CustomControl {
 public:
  explicit DrawGrid(WinControl* parent);

  void SetColCount(int n);
  void SetRowCount(int n);
  int col_count() const { return static_cast<int>(col_widths_.size()); }
  int row_count() const { return static_cast<int>(row_heights_.size()); }
  void SetFixedCols(int n);
  void SetFixedRows(int n);
  int fixed_cols() const { return fixed_cols_; }
  int fixed_rows() const { return fixed_rows_; }
  void SetDefaultColWidth(int w);
  void SetDefaultRowHeight(int h);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);  // 0 hides the column
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  int grid_line_width = 1;
  gfx::Rgb fixed_color{212, 208, 200};
  gfx::Rgb line_color{128, 128, 128};

  // First scrolling row and column shown.
  int top_row() const { return top_row_; }
  void SetTopRow(int row);
  int left_col() const { return left_col_; }
  void SetLeftCol(int col);
  int VisibleRowCount() const;  // scrolling rows wholly shown
  int VisibleColCount() const;

  int col() const { return col_; }
  int row() const { return row_; }
  void SetCell(int col, int row);  // the current cell, scrolled into view

  // The cell's rectangle in client pixels; empty when it is not shown.
  Rect CellRect(int col, int row) const;
  // The cell under a client point; false (and -1s) outside every cell.
  bool MouseToCell(Point p, int& col, int& row) const;

  // What the user may do.
  bool col_moving = false, row_moving = false, col_sizing = false, row_sizing = false;
  MenuComponent* popup_menu = nullptr;

  std::function<void(gfx::Canvas& c, int col, int row, const Rect& r, unsigned state)> on_draw_cell;
  std::function<void(int col, int row, bool& can_select)> on_select_cell;
  std::function<void(int from, int to)> on_column_moved, on_row_moved;
  std::function<void(int col, int width)> on_column_sized;
  std::function<void(int row, int height)> on_row_sized;
  NotifyEvent on_top_left_changed;

  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintWindow(gfx::Canvas& c, const Rect& area) override;
  virtual void DrawCell(gfx::Canvas& c, int col, int row, const Rect& r, unsigned state);
  virtual void MoveColumn(int from, int to);
  virtual void MoveRow(int from, int to);

 private:
  int ColLeft(int col) const;  // -1 when not shown
  int RowTop(int row) const;
  void UpdateScrollBars();
  void ScrollTo(int top_row, int left_col);
  int LastTopRow() const;
  int LastLeftCol() const;

  std::vector<int> col_widths_, row_heights_;
  int fixed_cols_ = 1, fixed_rows_ = 1;
  int default_col_width_ = 64, default_row_height_ = 24;
  int top_row_ = 1, left_col_ = 1;
  int col_ = 1, row_ = 1;

  enum class Drag { None, SizeCol, SizeRow, MoveCol, MoveRow } drag_ = Drag::None;
  int drag_index_ = -1;
  int drag_start_ = 0;  // the pointer along the drag
  int drag_size_ = 0;
};

class PLAT_API StringGrid : public DrawGrid {
 public:
  explicit StringGrid(WinControl* parent) : DrawGrid(parent) {}
  std::string Cell(int col, int row) const;
  void SetCellText(int col, int row, std::string text);

 protected:
  void DrawCell(gfx::Canvas& c, int col, int row, const Rect& r, unsigned state) override;
  void MoveColumn(int from, int to) override;
  void MoveRow(int from, int to) override;

 private:
  std::vector<std::vector<std::string>> cells_;  // [row][col]
};

}  // namespace plat::ui
