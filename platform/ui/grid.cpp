/*
 * Shows a scrollable table whose leading rows and columns stay fixed, and handles its selection,
 * scrolling, sizing and reordering by mouse and keyboard. ColLeft and RowTop turn an index into a
 * pixel position from the sizes, the fixed counts and the first scrolled row and column; painting,
 * visibility and scrolling build on them, and MouseToCell goes the other way. Scrolling goes
 * through ScrollTo, which keeps the position in range and the scroll bars in step. Sizes of 0 or
 * less mean hidden: such a row or column takes no room, not even for its line. StringGrid adds
 * text that is stored row by row and grows on demand.
 */
#include "platform/ui/grid.h"

#include <algorithm>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr int kSizeGrip = 2;  // pixels either side of a line that start a sizing drag

// Takes the entry out before putting it back, so to is its index in the finished list: moving 0 to
// 2 in A B C D gives B C A D. An index outside the list changes nothing.
template <class T>
void MoveEntry(std::vector<T>& v, int from, int to) {
  if (from < 0 || to < 0 || from >= static_cast<int>(v.size()) || to >= static_cast<int>(v.size()) || from == to)
    return;
  T item = std::move(v[static_cast<std::size_t>(from)]);
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, std::move(item));
}

}  // namespace

DrawGrid::DrawGrid(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  window_style_ |= style::kVScroll | style::kHScroll | style::kClientEdge;
  // The window already exists here, so the new style bits are set on it as well. UpdateScrollBars
  // reads them back from the window and would skip both bars without this.
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  bounds_ = Rect{0, 0, 320, 120};
  ApplyBounds();
  col_widths_.assign(5, default_col_width_);
  row_heights_.assign(5, default_row_height_);
  UpdateScrollBars();
}

// Columns that remain keep their widths and new ones get the default. The fixed count is cut first
// because it is the lower bound for the scroll position and the selection; it stays below n, so a
// grid with columns has at least one that scrolls.
void DrawGrid::SetColCount(int n) {
  col_widths_.resize(static_cast<std::size_t>(std::max(n, 0)), default_col_width_);
  fixed_cols_ = std::min(fixed_cols_, std::max(0, n - 1));
  left_col_ = std::clamp(left_col_, fixed_cols_, std::max(fixed_cols_, n - 1));
  col_ = std::clamp(col_, fixed_cols_, std::max(fixed_cols_, n - 1));
  UpdateScrollBars();
  Invalidate();
}

void DrawGrid::SetRowCount(int n) {
  row_heights_.resize(static_cast<std::size_t>(std::max(n, 0)), default_row_height_);
  fixed_rows_ = std::min(fixed_rows_, std::max(0, n - 1));
  top_row_ = std::clamp(top_row_, fixed_rows_, std::max(fixed_rows_, n - 1));
  row_ = std::clamp(row_, fixed_rows_, std::max(fixed_rows_, n - 1));
  UpdateScrollBars();
  Invalidate();
}

// Raises the scroll position and the selection out of the fixed area when it grows; when it
// shrinks, both stay where they are.
void DrawGrid::SetFixedCols(int n) {
  fixed_cols_ = std::clamp(n, 0, std::max(0, col_count() - 1));
  left_col_ = std::max(left_col_, fixed_cols_);
  col_ = std::max(col_, fixed_cols_);
  UpdateScrollBars();
  Invalidate();
}

void DrawGrid::SetFixedRows(int n) {
  fixed_rows_ = std::clamp(n, 0, std::max(0, row_count() - 1));
  top_row_ = std::max(top_row_, fixed_rows_);
  row_ = std::max(row_, fixed_rows_);
  UpdateScrollBars();
  Invalidate();
}

// Overwrites widths that were set one by one, too. A width of 0 hides the columns, while the
// default row height is at least 1.
void DrawGrid::SetDefaultColWidth(int w) {
  default_col_width_ = std::max(0, w);
  std::fill(col_widths_.begin(), col_widths_.end(), default_col_width_);
  UpdateScrollBars();
  Invalidate();
}

void DrawGrid::SetDefaultRowHeight(int h) {
  default_row_height_ = std::max(1, h);
  std::fill(row_heights_.begin(), row_heights_.end(), default_row_height_);
  UpdateScrollBars();
  Invalidate();
}

// An index out of range gives 0, which the callers treat like a hidden column.
int DrawGrid::ColWidth(int c) const {
  return c >= 0 && c < col_count() ? col_widths_[static_cast<std::size_t>(c)] : 0;
}

void DrawGrid::SetColWidth(int c, int w) {
  if (c < 0 || c >= col_count()) return;
  col_widths_[static_cast<std::size_t>(c)] = std::max(0, w);
  UpdateScrollBars();
  Invalidate();
}

int DrawGrid::RowHeight(int r) const {
  return r >= 0 && r < row_count() ? row_heights_[static_cast<std::size_t>(r)] : 0;
}

void DrawGrid::SetRowHeight(int r, int h) {
  if (r < 0 || r >= row_count()) return;
  row_heights_[static_cast<std::size_t>(r)] = std::max(0, h);
  UpdateScrollBars();
  Invalidate();
}

// The x of a column in the client area, or -1 when it does not exist or is scrolled away behind
// the fixed ones. With widths of 64, lines of 1, one fixed column and left_col_ 3, column 3 is at
// 65, column 4 at 130 and column 2 gives -1. The result can lie beyond the right edge, so callers
// compare it with the client width.
int DrawGrid::ColLeft(int c) const {
  if (c < 0 || c >= col_count()) return -1;
  int x = 0;
  for (int i = 0; i < fixed_cols_; ++i) {
    if (i == c) return x;
    if (ColWidth(i) > 0) x += ColWidth(i) + grid_line_width;
  }
  if (c < left_col_) return -1;
  for (int i = left_col_; i < c; ++i)
    if (ColWidth(i) > 0) x += ColWidth(i) + grid_line_width;
  return x;
}

int DrawGrid::RowTop(int r) const {
  if (r < 0 || r >= row_count()) return -1;
  int y = 0;
  for (int i = 0; i < fixed_rows_; ++i) {
    if (i == r) return y;
    if (RowHeight(i) > 0) y += RowHeight(i) + grid_line_width;
  }
  if (r < top_row_) return -1;
  for (int i = top_row_; i < r; ++i)
    if (RowHeight(i) > 0) y += RowHeight(i) + grid_line_width;
  return y;
}

// The cell without its grid lines. It is empty when the cell is hidden or starts outside the
// client area, but a cell that is partly visible gives its full size.
Rect DrawGrid::CellRect(int c, int r) const {
  const int x = ColLeft(c), y = RowTop(r);
  const Rect client = ClientRect();
  if (x < 0 || y < 0 || x >= client.Width() || y >= client.Height() || ColWidth(c) <= 0 || RowHeight(r) <= 0)
    return Rect{};
  return Rect{x, y, x + ColWidth(c), y + RowHeight(r)};
}

bool DrawGrid::MouseToCell(Point p, int& c, int& r) const {
  c = r = -1;
  const Rect client = ClientRect();
  if (!client.Contains(p)) return false;
  // Walks one axis in the order it is drawn. The line after a cell belongs to that cell: with a
  // width of 64 and a line of 1, position 64 is still the first column and 65 the next one.
  auto find = [](int pos, int fixed, int first, int count, auto size, int line) {
    int at = 0;
    for (int i = 0; i < count; ++i) {
      // After the fixed entries the walk jumps to the first scrolled one, which may already be
      // past the end.
      if (i == fixed) i = std::max(i, first);
      if (i >= count) break;
      const int s = size(i);
      if (s <= 0) continue;
      if (pos >= at && pos < at + s + line) return i;
      at += s + line;
    }
    return -1;
  };
  c = find(p.x, fixed_cols_, left_col_, col_count(), [this](int i) { return ColWidth(i); }, grid_line_width);
  r = find(p.y, fixed_rows_, top_row_, row_count(), [this](int i) { return RowHeight(i); }, grid_line_width);
  if (c < 0 || r < 0) {
    c = r = -1;
    return false;
  }
  return true;
}

// Counts the scrolling rows that fit completely; a row cut off at the bottom is left out, so
// paging does not skip it.
int DrawGrid::VisibleRowCount() const {
  const int h = ClientRect().Height();
  int n = 0;
  for (int r = top_row_; r < row_count(); ++r) {
    const int y = RowTop(r);
    if (y < 0 || y + RowHeight(r) > h) break;
    ++n;
  }
  return n;
}

int DrawGrid::VisibleColCount() const {
  const int w = ClientRect().Width();
  int n = 0;
  for (int c = left_col_; c < col_count(); ++c) {
    const int x = ColLeft(c);
    if (x < 0 || x + ColWidth(c) > w) break;
    ++n;
  }
  return n;
}

// The largest useful top row: the first one from which everything down to the last row fits. Five
// rows of 24 with lines of 1, one of them fixed, in a height of 120 leave room for 95, so three
// rows fit and the result is 2. A last row taller than the room is still returned, so that it can
// be reached.
int DrawGrid::LastTopRow() const {
  int fixed = 0;
  for (int i = 0; i < fixed_rows_; ++i)
    if (RowHeight(i) > 0) fixed += RowHeight(i) + grid_line_width;
  const int room = ClientRect().Height() - fixed;
  int used = 0, top = row_count() - 1;
  for (int r = row_count() - 1; r >= fixed_rows_; --r) {
    const int s = RowHeight(r) > 0 ? RowHeight(r) + grid_line_width : 0;
    if (used + s > room) break;
    used += s;
    top = r;
  }
  return std::max(fixed_rows_, top);
}

int DrawGrid::LastLeftCol() const {
  int fixed = 0;
  for (int i = 0; i < fixed_cols_; ++i)
    if (ColWidth(i) > 0) fixed += ColWidth(i) + grid_line_width;
  const int room = ClientRect().Width() - fixed;
  int used = 0, left = col_count() - 1;
  for (int c = col_count() - 1; c >= fixed_cols_; --c) {
    const int s = ColWidth(c) > 0 ? ColWidth(c) + grid_line_width : 0;
    if (used + s > room) break;
    used += s;
    left = c;
  }
  return std::max(fixed_cols_, left);
}

void DrawGrid::UpdateScrollBars() {
  if (!window_) return;
  const unsigned st = GetWindowStyle(window_);
  if (st & style::kVScroll) {
    const int last = LastTopRow();
    // The maximum is set so that maximum - page + 1 equals the last top row. With last 2 and a
    // page of 3 it is 4. The page is at least 1 even when no row fits completely.
    SetScrollInfo(window_, ScrollBarKind::Vertical,
                  ScrollInfo{fixed_rows_, std::max(fixed_rows_, last + std::max(1, VisibleRowCount()) - 1),
                             std::max(1, VisibleRowCount()), top_row_, 0});
  }
  if (st & style::kHScroll) {
    const int last = LastLeftCol();
    SetScrollInfo(window_, ScrollBarKind::Horizontal,
                  ScrollInfo{fixed_cols_, std::max(fixed_cols_, last + std::max(1, VisibleColCount()) - 1),
                             std::max(1, VisibleColCount()), left_col_, 0});
  }
}

// Returns early when nothing changes after clamping, so on_top_left_changed reports real moves
// only. It is called last and sees the new position with the scroll bars already updated.
void DrawGrid::ScrollTo(int top, int left) {
  top = std::clamp(top, fixed_rows_, LastTopRow());
  left = std::clamp(left, fixed_cols_, LastLeftCol());
  if (top == top_row_ && left == left_col_) return;
  top_row_ = top;
  left_col_ = left;
  UpdateScrollBars();
  Invalidate();
  if (on_top_left_changed) on_top_left_changed();
}

void DrawGrid::SetTopRow(int r) { ScrollTo(r, left_col_); }
void DrawGrid::SetLeftCol(int c) { ScrollTo(top_row_, c); }

// Selects the nearest cell outside the fixed area and scrolls just far enough to show it whole. It
// does not ask on_select_cell; WndProc does that before calling.
void DrawGrid::SetCell(int c, int r) {
  c = std::clamp(c, fixed_cols_, std::max(fixed_cols_, col_count() - 1));
  r = std::clamp(r, fixed_rows_, std::max(fixed_rows_, row_count() - 1));
  if (c != col_ || r != row_) {
    col_ = c;
    row_ = r;
    Invalidate();
  }
  int top = top_row_, left = left_col_;
  if (r < top) top = r;
  // Tries one top row after another until r fits. With a height of 100, rows of 24, lines of 1 and
  // one fixed row, row 4 ends at 124 from top 1 but at 99 from top 2. A row taller than the window
  // ends up at the top.
  while (top < r && (RowTop(r) < 0 || RowTop(r) + RowHeight(r) > ClientRect().Height())) {
    ++top;
    const int keep = top_row_;
    top_row_ = top;  // measure with the new top
    const bool shown = RowTop(r) >= 0 && RowTop(r) + RowHeight(r) <= ClientRect().Height();
    // Put back because ScrollTo compares with the old top row; left changed, it would see no move
    // and skip the repaint.
    top_row_ = keep;
    if (shown) break;
  }
  if (c < left) left = c;
  while (left < c && (ColLeft(c) < 0 || ColLeft(c) + ColWidth(c) > ClientRect().Width())) {
    ++left;
    const int keep = left_col_;
    left_col_ = left;
    const bool shown = ColLeft(c) >= 0 && ColLeft(c) + ColWidth(c) <= ClientRect().Width();
    left_col_ = keep;
    if (shown) break;
  }
  ScrollTo(top, left);
}

void DrawGrid::DrawCell(gfx::Canvas& c, int col, int row, const Rect& r, unsigned state) {
  if (on_draw_cell) {
    on_draw_cell(c, col, row, r, state);
    return;
  }
  c.FillRect(r, (state & cell_state::kFixed) ? fixed_color : (state & cell_state::kSelected) ? gfx::Rgb{10, 36, 106}
                                                                                               : color_);
}

void DrawGrid::PaintWindow(gfx::Canvas& c, const Rect& area) {
  const Rect client = ClientRect();
  // Covers the space beyond the last cell, which no cell paints.
  c.FillRect(area, color_);
  auto rows = [&](auto&& each) {
    for (int r = 0; r < fixed_rows_ && r < row_count(); ++r) each(r);
    for (int r = top_row_; r < row_count(); ++r) {
      const int y = RowTop(r);
      if (y < 0 || y >= client.Height()) break;
      each(r);
    }
  };
  rows([&](int r) {
    const int y = RowTop(r), h = RowHeight(r);
    // Skips this row only. The line below it counts as part of the row, so an area that touches
    // just the line still gets it repainted.
    if (h <= 0 || y + h + grid_line_width <= area.top || y >= area.bottom) return;
    auto cell = [&](int col) {
      const int x = ColLeft(col), w = ColWidth(col);
      if (w <= 0) return;
      const Rect rect{x, y, x + w, y + h};
      const Rect with_lines{x, y, x + w + grid_line_width, y + h + grid_line_width};
      if (with_lines.Intersect(area).Empty()) return;
      unsigned state = 0;
      if (col < fixed_cols_ || r < fixed_rows_) state |= cell_state::kFixed;
      if (col == col_ && r == row_) state |= cell_state::kSelected | (Focused() ? cell_state::kFocused : 0);
      // Keeps a draw handler from painting outside its cell. The lines lie outside that clip, so
      // it is widened to area again before they are drawn.
      c.SetClipRect(rect.Intersect(area));
      DrawCell(c, col, r, rect, state);
      c.SetClipRect(area);
      if (grid_line_width > 0) {
        // The vertical line also takes the corner pixels, and the horizontal one stops short of
        // them.
        c.FillRect(Rect{rect.right, y, rect.right + grid_line_width, y + h + grid_line_width}, line_color);
        c.FillRect(Rect{x, rect.bottom, rect.right, rect.bottom + grid_line_width}, line_color);
      }
    };
    for (int col = 0; col < fixed_cols_ && col < col_count(); ++col) cell(col);
    for (int col = left_col_; col < col_count(); ++col) {
      const int x = ColLeft(col);
      if (x < 0 || x >= client.Width()) break;
      cell(col);
    }
  });
}

// Moves only the widths and does not repaint; the selection and scroll position keep their
// indexes, and the drop in WndProc calls Invalidate afterwards.
void DrawGrid::MoveColumn(int from, int to) { MoveEntry(col_widths_, from, to); }
void DrawGrid::MoveRow(int from, int to) { MoveEntry(row_heights_, from, to); }

LResult DrawGrid::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSize: {
      const LResult r = CustomControl::WndProc(m, wp, lp);
      // A larger window may show more rows than are left below the top one, so the position is
      // clamped again. The bars are updated separately because ScrollTo does nothing when the
      // position stays, although the page has changed.
      ScrollTo(top_row_, left_col_);
      UpdateScrollBars();
      return r;
    }
    case msg::kVScroll:
    case msg::kHScroll: {
      const bool v = m == msg::kVScroll;
      const int code = static_cast<int>(wp & 0xFFFF), pos = static_cast<int>((wp >> 16) & 0xFFFF);
      int at = v ? top_row_ : left_col_;
      const int page = std::max(1, v ? VisibleRowCount() : VisibleColCount());
      switch (code) {
        case scroll::kLineUp: --at; break;
        case scroll::kLineDown: ++at; break;
        case scroll::kPageUp: at -= page; break;
        case scroll::kPageDown: at += page; break;
        case scroll::kThumbTrack:
        case scroll::kThumbPosition: at = pos; break;
        default: return 0;
      }
      if (v) ScrollTo(at, left_col_);
      else ScrollTo(top_row_, at);
      return 0;
    }
    case msg::kMouseWheel: {
      // The cast keeps the sign of the wheel's upper 16 bits: -240 is -2 notches and scrolls 6
      // rows down. A turn of less than 120 gives 0.
      const int notches = static_cast<std::int16_t>((wp >> 16) & 0xFFFF) / 120;
      ScrollTo(top_row_ - 3 * notches, left_col_);
      return 0;
    }
    case msg::kLButtonDown: {
      CustomControl::WndProc(m, wp, lp);
      const Point p = ParamPoint(lp);
      int c = -1, r = -1;
      if (!MouseToCell(p, c, r)) return 0;
      const Rect rect{ColLeft(c), RowTop(r), ColLeft(c) + ColWidth(c), RowTop(r) + RowHeight(r)};
      drag_ = Drag::None;
      // Sizing is tested before moving, as both start in the fixed cells. The edge is that of the
      // cell under the pointer, whose area includes the line after it.
      if (r < fixed_rows_ && col_sizing && std::abs(p.x - rect.right) <= kSizeGrip) {
        drag_ = Drag::SizeCol;
        drag_index_ = c;
        drag_start_ = p.x;
        drag_size_ = ColWidth(c);
      } else if (c < fixed_cols_ && row_sizing && std::abs(p.y - rect.bottom) <= kSizeGrip) {
        drag_ = Drag::SizeRow;
        drag_index_ = r;
        drag_start_ = p.y;
        drag_size_ = RowHeight(r);
      } else if (r < fixed_rows_ && c >= fixed_cols_ && col_moving) {
        drag_ = Drag::MoveCol;
        drag_index_ = c;
      } else if (c < fixed_cols_ && r >= fixed_rows_ && row_moving) {
        drag_ = Drag::MoveRow;
        drag_index_ = r;
      } else if (c >= fixed_cols_ && r >= fixed_rows_) {
        bool can = true;
        // The handler can refuse the cell by clearing can; the selection then stays.
        if (on_select_cell) on_select_cell(c, r, can);
        if (can) SetCell(c, r);
      }
      return 0;
    }
    case msg::kMouseMove: {
      const Point p = ParamPoint(lp);
      // Measured from the size and pointer at the press: a column of 64 pressed at 100 and dragged
      // to 120 becomes 84. Dragging far back stops at 0.
      if (drag_ == Drag::SizeCol) SetColWidth(drag_index_, drag_size_ + p.x - drag_start_);
      else if (drag_ == Drag::SizeRow) SetRowHeight(drag_index_, drag_size_ + p.y - drag_start_);
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kLButtonUp: {
      const Point p = ParamPoint(lp);
      // The drag is over before a handler runs, so a message that arrives during the call finds
      // none in progress.
      const Drag d = std::exchange(drag_, Drag::None);
      if (d == Drag::SizeCol && on_column_sized) on_column_sized(drag_index_, ColWidth(drag_index_));
      if (d == Drag::SizeRow && on_row_sized) on_row_sized(drag_index_, RowHeight(drag_index_));
      if (d == Drag::MoveCol || d == Drag::MoveRow) {
        const bool cols = d == Drag::MoveCol;
        // The column (row) under the pointer, along its own axis only.
        Point probe = cols ? Point{std::clamp(p.x, 0, ClientRect().Width() - 1), 0}
                           : Point{0, std::clamp(p.y, 0, ClientRect().Height() - 1)};
        int c = -1, r = -1;
        MouseToCell(probe, c, r);
        // A drop on a fixed column counts as a drop on the first one that moves. Beyond the last
        // column the index is -1, and the test below leaves the order alone.
        const int to = cols ? std::max(c, fixed_cols_) : std::max(r, fixed_rows_);
        if ((cols ? c : r) >= 0 && to != drag_index_) {
          if (cols) {
            MoveColumn(drag_index_, to);
            if (on_column_moved) on_column_moved(drag_index_, to);
          } else {
            MoveRow(drag_index_, to);
            if (on_row_moved) on_row_moved(drag_index_, to);
          }
          Invalidate();
        }
      }
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kRButtonDown:
      CustomControl::WndProc(m, wp, lp);
      if (popup_menu) popup_menu->Popup(ClientToScreen(window_, ParamPoint(lp)), window_);
      return 0;
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      int c = col_, r = row_;
      switch (k) {
        case key::kLeft: --c; break;
        case key::kRight: ++c; break;
        case key::kUp: --r; break;
        case key::kDown: ++r; break;
        case key::kPageUp: r -= std::max(1, VisibleRowCount()); break;
        case key::kPageDown: r += std::max(1, VisibleRowCount()); break;
        case key::kHome: c = fixed_cols_; break;
        case key::kEnd: c = col_count() - 1; break;
        // k is used instead of wp, so a handler that changes k redirects the key, and one that
        // sets it to 0 drops it.
        default: return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      }
      // Clamped before the question, so the handler is not asked about cells beyond the edge. At
      // an edge the cell stays the same, but SetCell still runs and scrolls it back into view.
      c = std::clamp(c, fixed_cols_, std::max(fixed_cols_, col_count() - 1));
      r = std::clamp(r, fixed_rows_, std::max(fixed_rows_, row_count() - 1));
      bool can = true;
      if (on_select_cell && (c != col_ || r != row_)) on_select_cell(c, r, can);
      if (can) SetCell(c, r);
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- StringGrid ----

std::string StringGrid::Cell(int c, int r) const {
  // Rows and columns that never got a text may not be stored at all; they read as empty.
  if (r < 0 || r >= static_cast<int>(cells_.size())) return {};
  const auto& row = cells_[static_cast<std::size_t>(r)];
  return c >= 0 && c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : std::string();
}

// Cells outside the grid are ignored. Storage grows just as far as this cell, so stored rows can
// differ in length.
void StringGrid::SetCellText(int c, int r, std::string text) {
  if (c < 0 || r < 0 || c >= col_count() || r >= row_count()) return;
  if (static_cast<int>(cells_.size()) <= r) cells_.resize(static_cast<std::size_t>(r + 1));
  auto& row = cells_[static_cast<std::size_t>(r)];
  if (static_cast<int>(row.size()) <= c) row.resize(static_cast<std::size_t>(c + 1));
  row[static_cast<std::size_t>(c)] = std::move(text);
  const Rect rect = CellRect(c, r);
  // Qualified because the control's own Invalidate hides the free function, which repaints just
  // this cell.
  if (!rect.Empty()) plat::ui::Invalidate(window_, &rect, false);
}

void StringGrid::DrawCell(gfx::Canvas& c, int col, int row, const Rect& r, unsigned state) {
  // Tested here as well, since the base method would call the handler and return, and the text
  // would then be drawn over its work.
  if (on_draw_cell) {
    on_draw_cell(c, col, row, r, state);
    return;
  }
  DrawGrid::DrawCell(c, col, row, r, state);
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  c.SetTextColor((state & cell_state::kSelected) && !(state & cell_state::kFixed) ? gfx::kWhite : gfx::kBlack);
  Rect t{r.left + 2, r.top, r.right - 2, r.bottom};
  c.DrawText(t, Cell(col, row), gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine | gfx::text_flags::kNoPrefix);
}

void StringGrid::MoveColumn(int from, int to) {
  DrawGrid::MoveColumn(from, to);
  for (auto& row : cells_) {
    // Short rows are filled up first: MoveEntry ignores an index past the end, so a row with 2
    // texts would keep its order when column 1 moves to 3, and its text would end up under the
    // wrong heading.
    if (static_cast<int>(row.size()) < col_count()) row.resize(static_cast<std::size_t>(col_count()));
    MoveEntry(row, from, to);
  }
}

void StringGrid::MoveRow(int from, int to) {
  DrawGrid::MoveRow(from, to);
  // Filled up for the same reason; whole rows of text then move along with their heights.
  if (static_cast<int>(cells_.size()) < row_count()) cells_.resize(static_cast<std::size_t>(row_count()));
  MoveEntry(cells_, from, to);
}

}  // namespace plat::ui
