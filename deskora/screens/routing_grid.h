#pragma once
// The routing grid: the one cross-point matrix of the console's screens (up to 129 columns
// by 88 rows), its labels, cross-hair cursor, navigation, range selection and incremental
// paint. One static record, configured by whichever grid screen is entered. GUI thread only.
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kGridColumns = 129;
inline constexpr int kGridRows = 88;
inline constexpr std::int32_t kGridNoColour = 0x1FFFFFFF;

// Grid events.
inline constexpr int kGridMoved = 154;
inline constexpr int kGridAct = 155;
inline constexpr int kGridSelected = 156;
inline constexpr int kGridNothing = 255;

using GridHitTest = std::uint8_t (*)(std::int32_t x, std::int32_t y);

struct RoutingGrid {
  RoutingGrid();
  // Configuration.
  std::uint8_t columns = 0;
  std::uint8_t rows = 0;
  std::int32_t x0 = 0, y0 = 0;
  std::uint8_t column_pitch = 1, row_pitch = 1;
  std::int32_t mode = 0;
  std::uint8_t grouping = 0;
  GridHitTest hit_test = nullptr;
  // Cells, column index first.
  std::uint8_t cells[kGridColumns][kGridRows] = {};
  std::uint8_t shown_cells[kGridColumns][kGridRows] = {};
  std::uint8_t row_flags[kGridRows] = {};
  std::uint8_t shown_row_flags[kGridRows] = {};
  // Labels and per-line attributes.
  char column_labels[kGridColumns][20] = {};
  char row_labels[2][kGridRows][10] = {};
  std::int32_t row_label_set = 0;
  std::uint8_t row_set_written[2] = {};
  std::uint8_t column_number_kind = 0;
  std::uint8_t row_number_kind = 0;
  std::uint8_t row_numbers[kGridRows] = {};
  std::int32_t column_colours[kGridColumns] = {};
  std::int32_t row_colours[kGridRows] = {};
  std::uint8_t column_kinds[kGridColumns] = {};
  std::uint8_t column_sub_kinds[kGridColumns] = {};
  std::uint8_t strip_columns[kGridColumns] = {};
  std::uint8_t disabled_columns[kGridColumns] = {};
  std::uint8_t disabled_rows[kGridRows] = {};
  std::uint8_t strip_kinds[84] = {};
  std::uint8_t cell_index_kind = 255;
  std::int32_t legend_offset = 0;
  std::int32_t legend_label_x[2] = {};
  // Cursor, marker and selection.
  std::int32_t cursor_column = 0, cursor_row = 0;
  std::uint8_t shown_column = 0, shown_row = 0;
  std::uint8_t event = 0;
  std::uint8_t pointer_mode = 3;
  std::int32_t marker_on = 0, marker_column = 0;
  std::int32_t shown_marker_on = 0, shown_marker_column = 0;
  std::uint8_t shift_select = 0;
  std::int32_t selecting = 0;
  std::int32_t selecting_at_paint = 0;
  std::int32_t anchor_column = 0, anchor_row = 0;
  std::int32_t end_column = 0, end_row = 0;
  std::int32_t previous_end_column = -1, previous_end_row = -1;
  std::int32_t count = 0;
  std::int32_t step_column = 0, step_row = 0;
  std::int32_t marker_at_start = 255;
  std::int32_t selection_copy[6] = {};
  // Paint state.
  std::uint8_t redraw = 0;  // 0 set up, 1 up to date, 4 labels changed, 5 full redraw
  std::int32_t overlay_drawn = 0;
  std::uint32_t saved[3][3][800] = {};
};

const RoutingGrid& Grid_State();

// ---- Set-up and run ----
void Grid_Setup(std::uint8_t columns, std::uint8_t rows, std::int32_t x0, std::int32_t y0, std::uint8_t cursor_column,
                std::uint8_t cursor_row, std::uint8_t column_pitch, std::uint8_t row_pitch, std::uint8_t mode,
                std::uint8_t grouping, GridHitTest hit_test);
std::uint8_t Grid_Run();
// The next paint repaints everything.
void Grid_RequestFullRedraw();
std::uint8_t Grid_HitSideLabels(std::int32_t x, std::int32_t y);
std::uint8_t Grid_HitTopLabels(std::int32_t x, std::int32_t y);
std::uint8_t Grid_HitLeftLabels(std::int32_t x, std::int32_t y);

// ---- Cells and rows ----
void Grid_SetCell(std::uint8_t column, std::uint8_t row, std::uint8_t code);
void Grid_SetCellAndFlag(std::uint8_t column, std::uint8_t row, std::uint8_t code, std::uint8_t flag);
// 255 out of range and for the empty codes 22 and 254.
std::uint8_t Grid_GetCell(std::uint8_t column, std::uint8_t row);
void Grid_DisableColumn(std::uint8_t column, std::uint8_t keep_cells);
void Grid_DisableRow(std::uint8_t row);

// ---- Labels and attributes ----
// Texts are cut to 19 (columns) and 9 (rows) characters.
void Grid_SetColumnLabel(std::uint8_t column, const std::string& text);
void Grid_SetRowLabel(std::int32_t set, std::uint8_t row, const std::string& text);
std::string Grid_GetRowLabel(std::uint8_t row);
void Grid_SetRowLabelSide(std::int32_t set);
void Grid_SetRowNumber(std::uint8_t row, std::uint8_t number);
void Grid_SetColumnColour(std::uint8_t column, std::int32_t rgb);
void Grid_SetRowColour(std::uint8_t row, std::int32_t rgb);
void Grid_SetColumnKind(std::uint8_t column, std::uint8_t kind);
void Grid_SetColumnSubKind(std::uint8_t column, std::uint8_t value);
void Grid_SetStripColumn(std::uint8_t strip, std::uint8_t column);
void Grid_SetColumnNumberKind(std::uint8_t kind);
void Grid_SetRowNumberKind(std::uint8_t kind);
void Grid_SetCellIndexKind(std::uint8_t kind);
void Grid_SetLegendOffset(std::int32_t x);
void Grid_SetShiftSelect(std::uint8_t on);
void Grid_SetMarker(std::int32_t column);
void Grid_ClearMarker();
void Grid_MarkSelectedChannel();

// ---- Cursor and selection ----
std::int32_t Grid_GetPointedColumn();
std::int32_t Grid_GetPointedRow();
std::uint8_t Grid_GetCursorColumn();
std::uint8_t Grid_GetCursorRow();
void Grid_SetPointedColumn(std::int32_t column);
void Grid_SetPointedRow(std::int32_t row);
// Anchor column and row, count, step column and row, marker column at start.
std::int32_t* Grid_SaveCursorState(std::int32_t* destination);
std::int32_t Grid_GroupGap(std::uint8_t row);
std::int32_t Grid_ColumnGroupGap(std::uint8_t column);

// ---- Drawing routines of the patch windows ----
void Grid_DrawRowHeader(std::uint8_t row, std::uint8_t highlighted);
void Grid_DrawLegend(std::uint8_t group, std::uint8_t channel_group);
void Grid_DrawLabel(std::uint8_t row, std::uint8_t exact);
void Grid_DrawPatchLegend(std::uint8_t group, std::uint8_t channel_group);
void Grid_DrawLabelText(std::uint8_t column, std::uint8_t highlighted);

// Back to the program-start record (tests).
void Grid_ResetForTests();
