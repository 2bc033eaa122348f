/*
 * Sets up the grid and its header texts once, then keeps one colour per cell beside the text held
 * by the base grid. The setters compare with the stored value first and invalidate only on a
 * change, so repeating a value causes no redraw. DrawCell reads text, colour and current cell back
 * at paint time and draws stacked header characters, a triangle or centred text.
 */
#include "deskora/windows/controls/string_grid1.h"

#include <cstdio>

namespace {
constexpr plat::gfx::Rgb kHighlight{182, 203, 234};

void Triangle(plat::gfx::Canvas& c, const plat::ui::Rect& r, bool up, plat::gfx::Rgb colour) {
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, colour});
  c.SetBrush(plat::gfx::Brush::Solid(colour));
  const int mid = r.left + r.Width() / 2;
  if (up) {
    const plat::gfx::Point p[] = {{r.left, r.bottom}, {mid, r.top}, {r.right, r.bottom}};
    c.Polygon(p);
  } else {
    const plat::gfx::Point p[] = {{r.left, r.top}, {mid, r.bottom}, {r.right, r.top}};
    c.Polygon(p);
  }
}
}  // namespace

TStringGrid1::TStringGrid1(plat::ui::WinControl* parent) : plat::ui::StringGrid(parent) {
  double_buffered = true;
  SetColCount(kCells);
  SetRowCount(kCells);
  SetFixedCols(2);
  SetFixedRows(2);
  SetDefaultColWidth(12);
  SetDefaultRowHeight(12);
  SetRowHeight(0, 50);
  SetColWidth(0, 40);
  SetBounds(plat::ui::Rect{Left(), Top(), Left() + 594, Top() + 500});
  SetFont(plat::gfx::MakeFont("Arial", 7));
  char text[8];
  // Two header lines come first, so number i sits at index i + 1: 1 lands at 2 and 64 at 65, the
  // last cell.
  for (int i = 1; i <= 64; ++i) {
    std::snprintf(text, sizeof text, "Ou%02d", i);
    SetCellText(i + 1, 0, text);
    SetCellText(i + 1, 1, std::to_string(i));
    std::snprintf(text, sizeof text, "In%02d", i);
    SetCellText(0, i + 1, text);
    SetCellText(1, i + 1, std::to_string(i));
  }
  // DrawCell compares against these starting colours to tell a plain cell from one given a colour
  // of its own.
  for (int col = 0; col < kCells; ++col)
    for (int row = 0; row < kCells; ++row)
      colors_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] =
          col < 2 || row < 2 ? fixed_color : plat::gfx::kWhite;
  on_select_cell = [this](int, int, bool& can_select) {
    Invalidate();  // the new current row and column are highlighted
    can_select = true;
  };
}

void TStringGrid1::SetCellLabel(int col, int row, const std::string& text) {
  if (!InRange(col, row) || Cell(col, row) == text) return;
  SetCellText(col, row, text);
  Invalidate();
}

void TStringGrid1::SetCellColor(int col, int row, plat::gfx::Rgb c) {
  if (!InRange(col, row)) return;
  plat::gfx::Rgb& stored = colors_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
  if (stored == c) return;
  stored = c;
  Invalidate();
}

plat::gfx::Rgb TStringGrid1::GetCellColor(int col, int row) const {
  return InRange(col, row) ? colors_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] : plat::gfx::kWhite;
}

void TStringGrid1::DrawCell(plat::gfx::Canvas& c, int col, int row, const plat::ui::Rect& r, unsigned) {
  if (!InRange(col, row)) return;
  const plat::gfx::Rgb own = GetCellColor(col, row);
  plat::gfx::Rgb back = own;
  plat::gfx::Rgb ink = font_color;
  const bool highlighted = col == this->col() || row == this->row();
  if (highlighted) {
    // Only a plain cell takes the highlight; a cell with its own colour keeps it in the current
    // row or column, and just its ink turns black.
    if (own == plat::gfx::kWhite || own == fixed_color || own == color()) back = kHighlight;
    ink = plat::gfx::kBlack;
  }
  plat::gfx::Font f = font();
  if (row == 0 || col == 0) f = plat::gfx::MakeFont(f.face, 8);
  c.SetFont(f);
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(ink);
  c.FillRect(r, back);
  const std::string text = Cell(col, row);

  // Row 0 is 50 high over columns 12 wide, so its text runs downwards. The font must already be
  // set, as the step comes from its height.
  if (row == 0) {
    // One character under the other, each centred.
    const int step = c.Metrics().height - 4;
    int y = r.top;
    for (char ch : text) {
      const std::string one(1, ch);
      c.TextOut(r.left + (r.Width() - c.TextWidth(one)) / 2, y, one);
      y += step;
    }
    return;
  }
  // The cell was just filled with its own colour, which is also the triangle's, so it needs a
  // neutral background first or the shape would not show.
  if (col > 1 && row > 1 && (text == "UP" || text == "DN")) {
    c.FillRect(r, highlighted ? kHighlight : plat::gfx::kWhite);
    Triangle(c, r, text == "UP", own);
    return;
  }
  const plat::gfx::Size size = c.TextExtent(text);
  const int lower = col == 1 || row == 1 ? 1 : 0;
  c.TextOut(r.left + (r.Width() - size.width) / 2, r.top + (r.Height() - size.height) / 2 + lower, text);
}
