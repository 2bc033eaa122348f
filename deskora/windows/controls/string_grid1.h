#pragma once
// A 64 x 64 crosspoint grid with two header rows and columns: per-cell colours, "UP" and
// "DN" cells drawn as triangles, and the current row and column highlighted.
#include <array>
#include <string>

#include "platform/ui/grid.h"

class TStringGrid1 : public plat::ui::StringGrid {
 public:
  static constexpr int kCells = 66;

  explicit TStringGrid1(plat::ui::WinControl* parent);

  // Cells outside 0..65 are ignored (white for the colour).
  void SetCellLabel(int col, int row, const std::string& text);
  void SetCellColor(int col, int row, plat::gfx::Rgb c);
  plat::gfx::Rgb GetCellColor(int col, int row) const;
  plat::gfx::Rgb font_color{255, 255, 255};

 protected:
  void DrawCell(plat::gfx::Canvas& c, int col, int row, const plat::ui::Rect& r, unsigned state) override;

 private:
  static bool InRange(int col, int row) { return col >= 0 && row >= 0 && col < kCells && row < kCells; }
  std::array<std::array<plat::gfx::Rgb, kCells>, kCells> colors_{};  // [col][row]
};
