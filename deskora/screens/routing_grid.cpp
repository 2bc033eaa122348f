/*
 * Keeps one grid of cells with row and column headers, draws it on the canvas, and turns input
 * events into cursor moves and line selections. All of it works on one shared state: Grid_Setup
 * clears the layout, the setters then fill in cells, labels and kinds, and Grid_Run is called once
 * per pass to paint first and handle one event afterwards. Painting goes by difference, as each
 * drawn value has a "shown" copy that Paint compares with the wanted one. The cursor's cross-hair
 * lies over the cells, so the pixels beneath it are saved before it is drawn and put back before
 * anything under it changes.
 */
#include "deskora/screens/routing_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/console_state.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/draw_rows.h"
#include "deskora/toolkit/palette.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/playlist.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"

namespace {
using plat::gfx::Rgb;

// The one grid there is; a screen takes it over by calling Grid_Setup, which replaces the layout
// of the screen before.
RoutingGrid g;

// Where the overlay's pixels were saved from.
struct OverlayPlace {
  // Centre positions of the cross-hair. The saved strips are rows yc - 2 to yc, columns xc - 1 to
  // xc + 1 and, for the marker, columns xm - 1 to xm + 1.
  int yc = 0, xc = 0, xm = 0;
  // Whether the marker's strip was saved too. Kept here because the grid's own marker setting may
  // change before the overlay is erased.
  bool marker = false;
  // Inclusive bounds of the saved strips, kept from the drawing so that erasing puts the pixels
  // back exactly where they came from.
  int left = 0, right = 0, top = 0, bottom = 0;
};
OverlayPlace g_place;

// Cell codes double as palette indices: a code that DrawCell does not translate is the fill colour
// itself. Grid_GetCell reports the empty and the dotted code as 255.
constexpr int kEmpty = 22;
constexpr int kDotted = 254;
constexpr int kUnavailable = 255;
// A column kind, not a cell code, although it has the same number as the dotted code: such a
// column's cells keep their own code as colour.
constexpr int kKeepColours = 254;
constexpr int kNoKind = 255;

// A pitch includes one pixel for the cell's shadow: at pitch 10 a cell is filled 9 pixels wide.
int Pc() { return g.column_pitch; }
int Pr() { return g.row_pitch; }
// Columns are set apart in eights by 3 extra pixels, with grouping 2 only. Column 17 has two gaps
// before it, so it moves 6 pixels to the right.
int ColGap(int i) { return g.grouping == 2 ? (i / 8) * 3 : 0; }
// Rows are set apart in eights with any grouping other than 0.
int RowGap(int r) { return g.grouping != 0 ? (r / 8) * 3 : 0; }
int CellLeft(int i) { return g.x0 + i * Pc() + ColGap(i); }
int CellTop(int r) { return g.y0 + r * Pr() + RowGap(r); }
// The last pixel column of the grid, inclusive and cut at 799. With x0 100, 20 columns of pitch 12
// and grouping 2 it is 100 + 240 + 6 - 1 = 345.
int RightEdge() { return std::min(799, g.x0 + g.columns * Pc() + ColGap(g.columns - 1) - 1); }
int BottomEdge() { return g.y0 + g.rows * Pr() + RowGap(g.rows - 1) - 1; }
// Where the column headers start. It takes the gap of the row after the last, so a full last group
// adds its 3 pixels: y0 50 and 16 grouped rows of pitch 10 give 216, while BottomEdge gives 212.
int Base() { return g.y0 + g.rows * Pr() + RowGap(g.rows); }
// A header with a remote number needs 23 pixels more than one with the label alone.
int RowLabelWidth() { return g.row_number_kind != 0 ? 58 : 35; }
bool StripGrid() { return g.mode != 0; }

// Labels stand in two staggered columns, so neighbouring rows do not write over each other. On the
// left, odd rows are next to the grid and even rows one width further out: with x0 200 and width
// 35, at 164 and 129. On the right, even rows are the nearer ones.
int RowLabelX(int r) {
  const int w = RowLabelWidth();
  if (g.row_label_set == 0) return r % 2 != 0 ? g.x0 - 1 - w : g.x0 - 1 - 2 * w;
  const int x = g.x0 + g.columns * Pc() + 5;
  return r % 2 == 0 ? x : x + w;
}
int RowLabelY(int r) { return g.y0 + r * Pr() + RowGap(r) - 1; }

// Colour references have blue in the high byte, so 0xFF0000 is blue and 0xFFFF00 is cyan.
Rgb FromRef(std::uint32_t v) { return Rgb::FromColorRef(v); }

int KindColour(int kind, int code) { return kind == kKeepColours ? code : Strip_KindColour(kind); }

// Read from the page each time; g.strip_kinds holds the kinds the grid was set up with, and Paint
// compares the two.
int CurrentKind(int strip) { return PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStripKind); }

// The palette's grey nearest to AAAAAA (the palette has no exact one on every skin).
int Grey() {
  // The palette is searched once, at the first call, for the entry with the smallest squared RGB
  // distance; later calls reuse that index.
  static const int grey = [] {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < kPaletteSize; ++i) {
      const auto c = Palette_Colour(i);
      // Palette entries without a colour take no part in the search.
      if (!c) continue;
      const int dr = c->r - 0xAA, dg = c->g - 0xAA, db = c->b - 0xAA;
      const int d = dr * dr + dg * dg + db * db;
      if (d < best_distance) {
        best = i;
        best_distance = d;
      }
    }
    return best;
  }();
  // Asked at each call and preferred; an answer of 255 falls back to the entry found by the
  // search.
  const int exact = Draw_NearestPaletteIndex(Rgb::FromHex(0xAAAAAA));
  return exact != 255 ? exact : grey;
}

// The number colour for a line's remote-device state (0x7F in the high byte: unknown).
int RemoteColour(int state, int grey) {
  // The high byte holds a number in its low seven bits and a flag in bit 15. State 0x8500 has the
  // flag set and gives colour 60, 0x0500 gives 170, and RemoteNumber reads 5 from both.
  if (((state >> 8) & 0xFF) == 0x7F) return grey;
  return (state & 0x8000) != 0 ? 60 : 170;
}

// ---- Cells ----

// A cell is a few pixels: its fills write the target's rows themselves, the same pixels as
// Draw_FillRect's, and report the rectangle to the play list's auto-hide as it does.
void PlainFill(int left, int top, int right, int bottom, int colour) {
  DrawRows(Draw_Canvas().image()).Fill(left, top, right, bottom, colour);
  Playlist_CheckAutoHide(left, top, right, bottom);
}

// A cell's line, end point left out: straight and 45-degree lines are set pixel by pixel,
// the pixels the canvas's line sets, and reported as Draw_Line reports them; others are
// drawn by Draw_Line.
void CellLine(int x1, int y1, int x2, int y2, int colour) {
  const int dx = x2 - x1, dy = y2 - y1;
  // The number of pixels to set, the end point not counted: (10, 10) to (13, 13) sets the three
  // pixels at 10, 11 and 12.
  const int n = std::max(std::abs(dx), std::abs(dy));
  if (n == 0 || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))) {
    Draw_Line(x1, y1, x2, y2, colour);
    return;
  }
  // A colour without a pixel value sets nothing, but the line is still reported to the play list
  // below.
  if (const auto pixel = DrawRows::Pixel(colour)) {
    plat::gfx::Image& img = Draw_Canvas().image();
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    for (int i = 0; i < n; ++i) {
      const int x = x1 + i * sx, y = y1 + i * sy;
      // The row is written without a change mark, so the rectangle marked after the loop is what
      // tells the image about these pixels.
      if (img.Inside(x, y)) img.RowUnmarked(y)[x] = *pixel;
    }
    // Reported once for the line, not per pixel.
    const int last_x = x1 + (n - 1) * sx, last_y = y1 + (n - 1) * sy;
    img.MarkChanged(plat::gfx::Rect{std::min(x1, last_x), std::min(y1, last_y), std::max(x1, last_x) + 1,
                                    std::max(y1, last_y) + 1});
  }
  Playlist_CheckAutoHide(x1, y1, x2, y2);
}

// The arms are one pixel thick where the cell has a middle pixel and two where it has none: left
// 10 and right 18 give 14 twice, left 10 and right 17 give 13 and 14. Lines leave out their end
// point, hence the + 2 on one side against - 1 on the other.
void DrawPlus(int left, int top, int right, int bottom, int colour) {
  const int cx = (left + right) / 2, cx2 = (left + right + 1) / 2;
  const int cy = (top + bottom) / 2, cy2 = (top + bottom + 1) / 2;
  CellLine(cx, cy - 1, cx, cy2 + 2, colour);
  CellLine(cx2, cy - 1, cx2, cy2 + 2, colour);
  CellLine(cx - 1, cy, cx2 + 2, cy, colour);
  CellLine(cx - 1, cy2, cx2 + 2, cy2, colour);
}

void DrawCell(int c, int r) {
  if (c > 128 || r > 87) return;
  const int code = g.cells[c][r];
  // Recorded before the disabled test: Grid_DisableColumn sets cells to 0, and without this Paint
  // would find them changed at each pass.
  g.shown_cells[c][r] = static_cast<std::uint8_t>(code);
  if (g.disabled_columns[c] != 0 || g.disabled_rows[r] != 0) return;
  const int kind = g.column_kinds[c];
  int d = code;
  // In a strip grid the cells without a colour of their own take the colour of the column's kind.
  // In the plain grid an empty cell is drawn in 15, and a dotted one takes over the empty code's
  // 22.
  if (StripGrid()) {
    if (kind != kKeepColours && (code == kEmpty || code == kUnavailable || code == kDotted)) d = KindColour(kind, code);
  } else if (code == kEmpty) {
    d = 15;
  } else if (code == kDotted) {
    d = kEmpty;
  }
  const int left = CellLeft(c), top = CellTop(r);
  const int right = left + Pc() - 2, bottom = top + Pr() - 2;
  // Unavailable cells and columns with a sub kind are a flat patch, without shadow or mark.
  if (code == kUnavailable || g.column_sub_kinds[c] != 0) {
    PlainFill(left, top, right, bottom, 10);
    return;
  }
  // Codes 251 to 253 are fills with another mark: 252 and 253 are colour 60 with a plus where 60
  // itself has a diagonal cross, and 251 is colour 226 with the cross where 226 itself has a plus.
  int fill = d;
  if (d == 253 || d == 252) fill = 60;
  if (d == 251) fill = 226;
  // With index kinds 2 and 6 the last row does not take part in the glyph drawing below.
  const int last = (g.cell_index_kind == 6 || g.cell_index_kind == 2) ? g.rows - 1 : g.rows;
  if (g.cell_index_kind != 255 && d == 31 && r < last) {
    Draw_FillRect(left, top, right, bottom, 0, StripGrid() ? KindColour(kind, code) : 15);
    // The row's flag chooses between two skin glyphs. A glyph starts two pixels left of the cell
    // and one above it, and UnderOverlay counts that margin in.
    if (g.row_flags[r] == 0) {
      Draw_BlitMasked(28, 300, 38, 307, left - 2, top - 1, kImageSkin);
    } else {
      Draw_BlitMasked(13, 312, 23, 319, left - 2, top - 1, kImageSkin);
    }
    return;
  }
  if (code == kDotted) {
    Draw_FillRect(left, top, right, bottom, 2, fill);
  } else {
    PlainFill(left, top, right, bottom, fill);
  }
  // The shadow: the pixels of the lines (left - 1, bottom + 1)-(right + 1, bottom + 1) and
  // (left - 1, top)-(left - 1, bottom + 1), end points excluded, filled as rectangles.
  PlainFill(left - 1, bottom + 1, right, bottom + 1, 0);
  PlainFill(left - 1, top, left - 1, bottom, 0);
  // The mark goes by the translated colour, not by the fill, so codes sharing a fill stay
  // distinguishable. Fill 25 gets its plus in 31, since the usual 25 would not show on it.
  switch (d) {
    case 251:
    case 60:
      CellLine(left, top, right + 1, bottom + 1, 25);
      CellLine(right, top, left - 1, bottom + 1, 25);
      break;
    case 31:
    case 19:
    case 21:
    case 65:
    case 226:
    case 252:
    case 253:
      DrawPlus(left, top, right, bottom, 25);
      break;
    case 25:
      DrawPlus(left, top, right, bottom, 31);
      break;
    default:
      break;
  }
}

// The range tests come first, because the disabled tables are indexed with c and r.
bool CellEnabled(int c, int r) {
  return c >= 0 && r >= 0 && c < g.columns && r < g.rows && g.disabled_columns[c] == 0 && g.disabled_rows[r] == 0;
}

// The anchor gets a wider outline around the cell and keeps its content visible; the other cells
// of the line are outlined inside their own area and filled with a pattern.
void DrawSelectionMark(int c, int r, bool anchor) {
  if (!CellEnabled(c, r)) return;
  const bool output = StripGrid() && Screen_IsCurrent(kScreenPatchOutput);
  const int outline = output ? 226 : 58;
  const int fill = output ? 4 : 22;
  const int left = CellLeft(c), top = CellTop(r);
  if (anchor) {
    Draw_Rect(left - 1, top - 1, left + Pc(), top + Pr(), outline);
    return;
  }
  Draw_Rect(left, top, left + Pc() - 1, top + Pr() - 1, outline);
  Draw_FillRect(left + 1, top + 1, left + Pc() - 3, top + Pr() - 3, 2, fill);
}

// ---- Overlay and group lines ----

constexpr std::uint32_t kGroupColours[3] = {0x6C5A52, 0xCDCDCD, 0x585858};
// Pixels above or left of a group's first cell. For rows, the gap is offsets 1 to 3, and offset 4
// falls on the shadow of the row before, so the lines must be drawn after the cells.
constexpr int kGroupOffsets[3] = {1, 2, 4};

void HorizontalGroupLines(int r) {
  // With columns grouped too, the line is lengthened by their gaps to reach the grid's right side.
  const int e = g.grouping == 2 ? ColGap(g.columns - 1) : 0;
  for (int k = 0; k < 3; ++k) {
    const int y = CellTop(r) - kGroupOffsets[k];
    Draw_LineRgb(g.x0, y, g.x0 + g.columns * Pc() + e, y, FromRef(kGroupColours[k]));
  }
}

void VerticalGroupLines(int i) {
  for (int k = 0; k < 3; ++k) {
    const int x = CellLeft(i) - kGroupOffsets[k];
    Draw_LineRgb(x, g.y0, x, BottomEdge() + 1, FromRef(kGroupColours[k]));
  }
}

// A line is drawn only before a full group of eight: 20 rows get one before row 8 but none before
// row 16, while 24 rows get both. EraseOverlay repeats the same limits.
void DrawGroupLines() {
  if (g.grouping != 0)
    for (int r = 8; r < g.rows - 7; r += 8) HorizontalGroupLines(r);
  if (g.grouping == 2)
    for (int i = 8; i < g.columns - 7; i += 8) VerticalGroupLines(i);
}

// The overlay's pixels are kept as the target's own 32-bit values.
void SaveColumns(std::uint32_t (&buffer)[3][800], int x) {
  // Saves the three pixel columns around x from the grid's top to its bottom, as far as the 800
  // entries of the buffer reach.
  const plat::gfx::Image& img = Draw_Canvas().image();
  for (int k = 0; k < 3; ++k)
    for (int y = g_place.top; y <= g_place.bottom && y - g_place.top < 800; ++y)
      buffer[k][y - g_place.top] = img.At(x - 1 + k, y);
}
void RestoreColumns(const std::uint32_t (&buffer)[3][800], int x) {
  // Works from the bounds noted in g_place, so it must run before DrawOverlay notes new ones.
  plat::gfx::Image& img = Draw_Canvas().image();
  for (int k = 0; k < 3; ++k)
    for (int y = g_place.top; y <= g_place.bottom && y - g_place.top < 800; ++y)
      img.Set(x - 1 + k, y, buffer[k][y - g_place.top]);
}

// Puts the saved strips back; a second call does nothing until the overlay is drawn again. It
// reads shown_row and shown_column, so it has to run before those follow the cursor.
void EraseOverlay() {
  if (g.overlay_drawn == 0) return;
  if (g_place.marker) RestoreColumns(g.saved[2], g_place.xm);
  RestoreColumns(g.saved[1], g_place.xc);
  plat::gfx::Image& img = Draw_Canvas().image();
  for (int k = 0; k < 3; ++k)
    for (int x = g_place.left; x <= g_place.right && x - g_place.left < 800; ++x)
      img.Set(x, g_place.yc - 2 + k, g.saved[0][k][x - g_place.left]);
  // DrawOverlay redraws the cursor's cell, and the shadow of the last row in a group covers one of
  // the group lines below it, outside the saved strips. The lines next to the cursor are therefore
  // drawn anew.
  if (g.grouping != 0 && (g.shown_row + 1) % 8 == 0 && g.shown_row + 1 < g.rows - 7) HorizontalGroupLines(g.shown_row + 1);
  if (g.grouping == 2 && (g.shown_column + 1) % 8 == 0 && g.shown_column + 1 < g.columns - 7)
    VerticalGroupLines(g.shown_column + 1);
  g.overlay_drawn = 0;
}

// Whether cell (c, r), with its shadow, touches the pixels saved under the cross-hair.
bool UnderOverlay(int c, int r) {
  // With no overlay on the canvas there are no saved pixels that a cell could make stale.
  if (g.overlay_drawn == 0) return false;
  // The fill, its shadow, and the row-flag glyph that may reach past a small cell.
  const int left = CellLeft(c) - 2, top = CellTop(r) - 1;
  const int right = CellLeft(c) + std::max(Pc() - 1, 8), bottom = CellTop(r) + std::max(Pr() - 1, 6);
  // The same three columns that SaveColumns keeps around a centre.
  const auto crosses_columns = [&](int x) { return left <= x + 1 && right >= x - 1; };
  if (top <= g_place.yc && bottom >= g_place.yc - 2) return true;
  if (crosses_columns(g_place.xc)) return true;
  if (g_place.marker && crosses_columns(g_place.xm)) return true;
  // The selection marks are not saved: a dragged line repaints under them.
  return g.selecting != 0;
}

// Needs the old overlay erased first, or its lines would be saved as if they were part of the
// grid.
void DrawOverlay() {
  // Shown positions may lie beyond the grid, so they are brought back to the last column before
  // any table is indexed with them.
  if (g.shown_column >= g.columns) g.shown_column = static_cast<std::uint8_t>(g.columns - 1);
  if (g.shown_marker_column >= g.columns) g.shown_marker_column = g.columns - 1;
  const int i = g.shown_column, r = std::min<int>(g.shown_row, g.rows - 1);
  g_place.yc = CellTop(r) + Pr() / 2;
  g_place.xc = CellLeft(i) + Pc() / 2 - 1;
  g_place.marker = g.shown_marker_on != 0;
  g_place.xm = g.x0 + g.shown_marker_column * Pc() + Pc() / 2 - 1;
  g_place.left = g.x0;
  g_place.right = RightEdge();
  g_place.top = g.y0;
  g_place.bottom = BottomEdge();
  const plat::gfx::Image& img = Draw_Canvas().image();
  // All strips are saved before the first line is drawn; otherwise the crossings would be saved in
  // the cross-hair's colour and stay behind after erasing.
  for (int k = 0; k < 3; ++k)
    for (int x = g_place.left; x <= g_place.right && x - g_place.left < 800; ++x)
      g.saved[0][k][x - g_place.left] = img.At(x, g_place.yc - 2 + k);
  SaveColumns(g.saved[1], g_place.xc);
  if (g_place.marker) SaveColumns(g.saved[2], g_place.xm);
  const int kind = g.column_kinds[i];
  const Rgb colour = FromRef(kind == 0 || kind == 1 ? 0xFF0000 : 0xFFFF00);
  if (g.selecting == 0) {
    int xc = g_place.xc;
    const int right = g_place.right + 1, bottom = g_place.bottom + 1;
    Draw_LineRgb(g.x0, g_place.yc - 1, right, g_place.yc - 1, colour);
    Draw_LineRgb(xc, g.y0, xc, bottom, colour);
    // Each axis is two lines. With a marker the second vertical line moves to the marker, which is
    // then two pixels wide while the cursor's column keeps a single one.
    if (g_place.marker) {
      Draw_LineRgb(g_place.xm, g.y0, g_place.xm, bottom, colour);
      xc = g_place.xm;
    }
    Draw_LineRgb(g.x0, g_place.yc, right, g_place.yc, colour);
    Draw_LineRgb(xc + 1, g.y0, xc + 1, bottom, colour);
    // The cells at the crossings are drawn again over the lines so that their state can still be
    // read.
    DrawCell(i, r);
    if (g_place.marker) DrawCell(g.shown_marker_column, r);
  } else if (g.count != 0) {
    // While a line is being selected its marks replace the cross-hair. The count is in steps from
    // the anchor, so count + 1 cells are marked.
    for (int k = 0; k <= g.count; ++k)
      DrawSelectionMark(g.anchor_column + k * g.step_column, g.anchor_row + k * g.step_row, k == 0);
  }
  g.overlay_drawn = 1;
}

// ---- Headers ----

void DrawColumnHeaderPlain(int a) {
  // Labels stand upright in two staggered rows under the grid, 33 pixels below the base for odd
  // columns and 66 for even ones. PointerHandling uses the same positions and must be changed
  // along with them.
  const int grey = g.column_number_kind != 0 ? Grey() : 0;
  const int b = Base();
  for (int i = 0; i < g.columns; ++i) {
    const int x = CellLeft(i) - 3;
    int y = b + (i % 2 == 0 ? 66 : 33);
    if (g.column_number_kind != 0) {
      // Numbers take a second band under each label, so the even labels move 24 pixels down to
      // clear the numbers of the odd ones.
      if (i % 2 == 0) y += 24;
      Draw_FillRect(x + 1, y - 2, x + 11, y + 22, 0, i == a ? 25 : 0);
      char number[16];
      std::snprintf(number, sizeof number, "%02d -", i + 1);
      const int colour = RemoteColour(EsRemote_GetPreampState(i, g.column_number_kind), grey);
      Draw_TextVertical(x - 1, y + 23, kAlignLeft, 1, colour, kTransparent, number);
    }
    int text_colour = 25;
    // A colour set for the column is used whether it is highlighted or not; without one the box is
    // black for the highlighted column and grey for the others.
    if (g.column_colours[i] != kGridNoColour) {
      Draw_FillRectRgb(x + 1, y - 33, x + 13, y + 1, FromRef(static_cast<std::uint32_t>(g.column_colours[i])));
    } else {
      Draw_FillRectRgb(x + 1, y - 33, x + 13, y + 1, i == a ? Rgb{0, 0, 0} : Rgb::FromHex(0x8E8E8E));
      text_colour = 112;
    }
    Draw_TextVertical(x, y, kAlignLeft, -1, i == a ? text_colour : 226, kTransparent, g.column_labels[i]);
  }
}

void DrawColumnHeaderStrip(int a) {
  const int b = Base();
  // The band is restored from the skin first, which removes the previous column's label, as just
  // one label is shown at a time.
  Draw_Blit(g.x0 - 2, 30, g.x0 + g.columns * Pc() + ColGap(g.columns) + 2, 39, g.x0 - 2, b + 1, kImageSkin);
  const char* label = g.column_labels[a];
  const int tw = Draw_TextWidth(1, label);
  const int w = tw + 4;
  const int xa = CellLeft(a);
  const int limit = g.x0 + g.columns * Pc() + ColGap(a);
  int box = xa - w / 2, tx = xa, align = kAlignCentreX;
  // A centred label that would stick out of the grid is aligned to its edge: with x0 100, column 0
  // and a 40 pixel text, the left end would be at 80, so the text starts at 100.
  if (xa - tw / 2 < g.x0) {
    tx = g.x0;
    box = g.x0 - 2;
    align = kAlignLeft;
  } else if (limit < xa + tw / 2) {
    tx = limit;
    box = limit - w + 2;
    align = kAlignRight;
  }
  // Tested after the band was restored, so a column without a label leaves it empty.
  if (label[0] == '\0') return;
  Draw_FillRect(box, b + 1, box + w, b + 11, 0, 25);
  const int colour = State_GetAt(StateKey::FaderFree, Sel_GetStrip(), 0, 0) == 1 ? 31 : 112;
  Draw_Text(tx, b + 3, align, 1, colour, kTransparent, label);
}

void DrawColumnHeader(int a) {
  // A column beyond the grid draws nothing and leaves the present header standing.
  if (a >= g.columns) return;
  if (StripGrid()) {
    DrawColumnHeaderStrip(a);
  } else {
    DrawColumnHeaderPlain(a);
  }
}

// Answers -1 when the state is unknown, which Paint takes as nothing to compare.
int RemoteNumber(int r) {
  const int state = EsRemote_GetPreampState(r, g.row_number_kind);
  if (((state >> 8) & 0xFF) == 0x7F) return -1;
  return (state >> 8) & 0x7F;
}

void DrawStripBadges() {
  const int y = Base() + 25;
  for (int s = 0; s < 82; ++s) {
    // Goes from strip to column; 255 stands for a strip without a column in this grid.
    const int c = g.strip_columns[s];
    if (c == 255 || c >= g.columns) continue;
    const int x = g.x0 + c * Pc();
    Draw_Blit(30, 30, 30 + Pc(), 45, x, y, kImageSkin);
    Strip_DrawBadge(x, y, Pc() - 2, g.column_kinds[c], g.column_sub_kinds[c] != 0 ? 1 : 0);
    // A strip numbered 0 gets its badge but no number.
    if (const int n = Strip_GetNumber(s); n != 0) {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", n);
      Draw_Text(x, y - 12, kAlignLeft, 0, 226, kTransparent, text);
    }
  }
}

// ---- Cursor and selection ----

bool CursorMoved() { return g.cursor_column != g.shown_column || g.cursor_row != g.shown_row; }
int Sign(int v) { return (v > 0) - (v < 0); }

// Uses the count and steps of the line as last drawn, so it must run before UpdateSelection sets
// the new ones.
void MarkLineForRepaint() {
  for (int k = 0; k <= g.count; ++k) {
    const int c = g.anchor_column + k * g.step_column, r = g.anchor_row + k * g.step_row;
    if (c < 0 || r < 0 || c >= kGridColumns || r >= kGridRows) continue;
    // Any code other than the cell's own repaints it.
    g.shown_cells[c][r] = g.cells[c][r] == 255 ? 0 : 255;
  }
}

// Snaps the dragged line to horizontal, vertical or 45 degrees, keeps it inside the grid and
// leaves the cursor on its end.
void UpdateSelection() {
  int dc = g.cursor_column - g.anchor_column;
  int dr = g.cursor_row - g.anchor_row;
  if (dc != 0 && dr != 0) {
    // Row distance over column distance decides. With 10 columns, 4 rows give 0.4 and a horizontal
    // line, 6 rows give 0.6 and a diagonal made 10 rows long, and 20 rows give 2.0 and a vertical
    // line.
    const double q = std::fabs(static_cast<double>(dr) / dc);
    if (q < 0.5) {
      dr = 0;
    } else if (q < 2.0) {
      const int s = Sign(dr) * Sign(dc);
      dr = dc * s;
      // In a strip grid the last row cannot be part of a selection; event 146 refuses to start one
      // there too.
      const int last = StripGrid() ? g.rows - 2 : g.rows - 1;
      // Making the diagonal even may push it past the top or bottom, so both distances are cut
      // together. From row 3 with 8 columns to the right and upwards, dr is -8, which becomes -3,
      // and dc becomes 3.
      if (g.anchor_row + dr < 0) {
        dr = -g.anchor_row;
        dc = dr / s;
      } else if (g.anchor_row + dr > last) {
        dr = last - g.anchor_row;
        dc = dr / s;
      }
    } else {
      dc = 0;
    }
  }
  // An end column of -1 marks the first update of a drag, when no earlier line needs repainting.
  if (g.previous_end_column >= 0) MarkLineForRepaint();
  g.end_column = g.anchor_column + dc;
  g.end_row = g.anchor_row + dr;
  // Steps beyond the anchor: the column distance for horizontal and diagonal lines, the row
  // distance for vertical ones.
  g.count = std::abs(g.end_column - g.anchor_column);
  if (g.count == 0) g.count = std::abs(g.end_row - g.anchor_row);
  g.step_column = Sign(g.end_column - g.anchor_column);
  g.step_row = Sign(g.end_row - g.anchor_row);
  // In a strip grid the line stays within one kind of column. If the anchor's kind goes on for two
  // more columns and then changes, a drag over five is shortened to a count of 2. A vertical line
  // stays in its column and passes unchanged.
  if (StripGrid() && g.anchor_column >= 0 && g.anchor_column < kGridColumns) {
    const int kind = g.column_kinds[g.anchor_column];
    for (int k = 1; k <= g.count; ++k) {
      const int c = g.anchor_column + k * g.step_column;
      if (c < 0 || c >= kGridColumns || g.column_kinds[c] != kind) {
        g.count = k - 1;
        g.end_column = g.anchor_column + g.count * g.step_column;
        g.end_row = g.anchor_row + g.count * g.step_row;
        break;
      }
    }
  }
  g.cursor_column = g.end_column;
  g.cursor_row = g.end_row;
  g.previous_end_column = g.end_column;
  g.previous_end_row = g.end_row;
}

// Proposes a new cursor cell. Each axis that is outside the grid or disabled falls back to the
// shown position, while the other may still move. Paint does the drawing in the next pass.
int MoveTo(int c, int r, int event) {
  if (Mouse_GetCursorMode() != g.pointer_mode) Mouse_SetCursorMode(g.pointer_mode);
  g.cursor_column = c;
  g.cursor_row = r;
  if (c < 0 || c >= g.columns || g.disabled_columns[c] != 0) g.cursor_column = g.shown_column;
  if (r < 0 || r >= g.rows || g.disabled_rows[r] != 0) g.cursor_row = g.shown_row;
  int result = CursorMoved() ? kGridMoved : kGridNothing;
  // For event 145 the pointer mode restricts the move: 1 holds the column, 2 holds the row and 3
  // holds both.
  if (event == 145) {
    if (g.pointer_mode == 3) {
      g.cursor_column = g.shown_column;
      g.cursor_row = g.shown_row;
      result = kGridNothing;
    } else if (g.pointer_mode == 2) {
      g.cursor_row = g.shown_row;
    } else if (g.pointer_mode == 1) {
      g.cursor_column = g.shown_column;
    }
  }
  // Runs after the cursor is set, since the line is measured from the anchor to that cell.
  if (event == 151 && g.selecting != 0) UpdateSelection();
  return result;
}

int PointerHandling(int event) {
  const int mx = Mouse_GetX(), my = Mouse_GetY();
  // Where there are group gaps, the factor spreads them evenly over the cells instead of
  // subtracting them group by group.
  const double fc = g.grouping == 2 ? 1.055 : 1.0;
  const double fr = g.grouping != 0 ? 1.055 : 1.0;
  const double cx = (mx - g.x0) / (Pc() * fc);
  const double cy = (my - g.y0) / (Pr() * fr);
  const int ci = static_cast<int>(cx);
  const bool over_columns = (mx - g.x0) / Pc() >= 0 && cx <= g.columns;
  const int b = Base();
  // The band where DrawStripBadges puts the badges. A hit there changes the column only and ends a
  // selection in progress.
  if (StripGrid() && over_columns && my >= b + 25 && my <= b + 39) {
    g.selecting = 0;
    return MoveTo(ci, g.shown_row, event);
  }
  if (!StripGrid() && over_columns) {
    // The label's position as DrawColumnHeaderPlain computes it, including the 24 pixels that even
    // columns move down when numbers are shown.
    int yl = b + (ci % 2 == 0 ? 66 : 33);
    if (g.column_number_kind != 0 && ci % 2 == 0) yl += 24;
    if (my >= yl - 40 && my <= yl) {
      g.selecting = 0;
      return MoveTo(ci, g.shown_row, event);
    }
  }
  if ((mx - g.x0) / Pc() >= 0 && (my - g.y0) / Pr() >= 0 && cx < g.columns && cy < g.rows)
    return MoveTo(ci, static_cast<int>(cy), event);
  // Outside the cells and headers a selection ends, and the screen's own hit test decides the
  // result. Without one the event goes back unchanged.
  g.selecting = 0;
  int result = event;
  if (g.hit_test != nullptr) {
    result = g.hit_test(mx, my);
    if (result == kGridNothing) Mouse_SetCursorMode(kCursorDefault);
  }
  return result;
}

int StepRow(int event, int direction) {
  // Passes over disabled rows in the given direction. If that runs off the grid the cursor stays,
  // and the event is returned as it came unless the cursor already differs from the shown cell.
  int r = g.cursor_row + direction;
  while (r >= 0 && r < g.rows && g.disabled_rows[r] != 0) r += direction;
  if (r >= 0 && r < g.rows) g.cursor_row = r;
  return CursorMoved() ? kGridMoved : event;
}

int StepColumn(int event, int direction) {
  int c = g.cursor_column + direction;
  while (c >= 0 && c < g.columns && g.disabled_columns[c] != 0) c += direction;
  if (c >= 0 && c < g.columns) g.cursor_column = c;
  return CursorMoved() ? kGridMoved : event;
}

// ---- Paint ----

void DrawAllRowHeaders(bool highlight_shown) {
  for (int r = 0; r < g.rows; ++r)
    Grid_DrawRowHeader(static_cast<std::uint8_t>(r), highlight_shown && r == g.shown_row ? 1 : 0);
}

// The redraw value says how much to do: 0 is the first paint after Grid_Setup, 5 a requested full
// one, 4 the headers, and 1 just what changed. It ends at 1.
void Paint() {
  if (g.cursor_row >= g.rows) g.cursor_row = 0;
  if (g.cursor_column >= g.columns) g.cursor_column = 0;
  // The selection marks reach outside the saved strips, so once a selection has ended a full
  // repaint is needed to remove them.
  if (g.selecting_at_paint == 1 && g.selecting == 0) g.redraw = 5;
  g.selecting_at_paint = g.selecting;
  // A full paint skips this block, as it draws all headers itself further down.
  if (g.redraw == 1 || g.redraw == 4) {
    if (StripGrid()) {
      for (int s = 0; s < 84; ++s) {
        const int kind = CurrentKind(s);
        if (kind != g.strip_kinds[s]) {
          // The screen rebuilds the grid; once is enough for any number of changes.
          for (int t = 0; t < 84; ++t) g.strip_kinds[t] = static_cast<std::uint8_t>(CurrentKind(t));
          Screen_ForceReenter();
          break;
        }
      }
    }
    // As long as a remote number differs from the stored one, the headers are drawn at each pass.
    // That is what makes Grid_DrawRowHeader's alternating numbers visible.
    bool numbers_changed = false;
    if (g.row_number_kind != 0)
      for (int r = 0; r < std::min<int>(64, g.rows) && !numbers_changed; ++r) {
        const int n = RemoteNumber(r);
        numbers_changed = n >= 0 && n != g.row_numbers[r];
      }
    if (g.redraw == 4 || numbers_changed) {
      DrawColumnHeader(g.shown_column);
      for (int r = 0; r < std::min<int>(64, g.rows); ++r)
        Grid_DrawRowHeader(static_cast<std::uint8_t>(r), r == g.shown_row ? 1 : 0);
    }
  }
  // Together these let the overlay be lifted once at most while cells are compared, and put back
  // once, however many cells under it changed.
  bool erased = false, redrawn = false;
  for (int r = 0; r < g.rows; ++r) {
    // The flag chooses the glyph for cells throughout the row, so a change repaints the whole row.
    const bool flag_changed = g.row_flags[r] != g.shown_row_flags[r];
    for (int c = 0; c < g.columns; ++c) {
      if (g.cells[c][r] == g.shown_cells[c][r] && !flag_changed) continue;
      // A cell clear of the cross-hair leaves its saved pixels valid: no need to lift it.
      if (!erased && UnderOverlay(c, r)) {
        EraseOverlay();
        erased = true;
      }
      DrawCell(c, r);
    }
    // Updated after the row's last cell, so that one flag change reaches all of them.
    g.shown_row_flags[r] = g.row_flags[r];
  }
  if (CursorMoved()) {
    // The overlay has to go before shown_row and shown_column change, because erasing still needs
    // the old position.
    if (!erased) {
      EraseOverlay();
      erased = true;
    }
    // After Grid_Setup the shown row equals the number of rows, so there is no highlighted header
    // to reset.
    if (g.shown_row < g.rows) Grid_DrawRowHeader(g.shown_row, 0);
    g.shown_column = static_cast<std::uint8_t>(g.cursor_column);
    g.shown_row = static_cast<std::uint8_t>(g.cursor_row);
    g.shown_marker_on = g.marker_on;
    g.shown_marker_column = g.marker_column;
    DrawOverlay();
    redrawn = true;
    // When a marker is shown, the highlighted column header is the marker's, not the cursor's.
    DrawColumnHeader(g.shown_marker_on != 0 ? g.shown_marker_column : g.shown_column);
    Grid_DrawRowHeader(g.shown_row, 1);
  }
  // Reached when a cell under the cross-hair changed but the cursor stayed where it was.
  if (erased && !redrawn) DrawOverlay();
  if (g.redraw == 0 || g.redraw == 5) {
    // The order matters: the old overlay goes first, then cells, headers and group lines are
    // drawn, and the overlay comes last because it saves what it finds.
    EraseOverlay();
    for (int c = 0; c < g.columns; ++c)
      for (int r = 0; r < g.rows; ++r) DrawCell(c, r);
    DrawAllRowHeaders(true);
    // With labels on both sides the other side is drawn by switching the set for a moment; the
    // highlight stays on the current side.
    if (g.row_set_written[0] != 0 && g.row_set_written[1] != 0) {
      g.row_label_set ^= 1;
      DrawAllRowHeaders(false);
      g.row_label_set ^= 1;
    }
    DrawColumnHeader(g.shown_column);
    DrawGroupLines();
    DrawOverlay();
  }
  if (StripGrid() && g.redraw != 1) DrawStripBadges();
  g.redraw = 1;
}

void CopyCut(char* dst, std::size_t size, const std::string& text) {
  // Cuts to the field and ends it with a zero: a 10 byte field keeps 9 characters. The size must
  // be at least 1, or size - 1 would wrap around.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}
}  // namespace

RoutingGrid::RoutingGrid() {
  // Without colours of their own the headers use the greys and black of the drawing routines.
  std::fill(std::begin(column_colours), std::end(column_colours), kGridNoColour);
  std::fill(std::begin(row_colours), std::end(row_colours), kGridNoColour);
}

const RoutingGrid& Grid_State() { return g; }

// Call this before the setters: it clears labels, column kinds, column colours, strip columns and
// disabled lines. Row flags, row numbers, row colours, the marker and the pointer mode carry over.
void Grid_Setup(std::uint8_t columns, std::uint8_t rows, std::int32_t x0, std::int32_t y0, std::uint8_t cursor_column,
                std::uint8_t cursor_row, std::uint8_t column_pitch, std::uint8_t row_pitch, std::uint8_t mode,
                std::uint8_t grouping, GridHitTest hit_test) {
  g.columns = static_cast<std::uint8_t>(std::clamp<int>(columns, 1, kGridColumns));
  g.rows = static_cast<std::uint8_t>(std::clamp<int>(rows, 1, kGridRows));
  g.x0 = x0;
  g.y0 = y0;
  // At least 1, because mouse positions are divided by the pitch.
  g.column_pitch = std::max<std::uint8_t>(column_pitch, 1);
  g.row_pitch = std::max<std::uint8_t>(row_pitch, 1);
  g.mode = mode;
  g.grouping = grouping;
  g.hit_test = hit_test;
  g.row_label_set = 0;
  g.column_number_kind = 0;
  g.row_number_kind = 0;
  // Wanted and shown cells start equal; the first picture comes from the redraw value 0 below, not
  // from differences.
  for (int c = 0; c < g.columns; ++c)
    for (int r = 0; r < g.rows; ++r) g.cells[c][r] = g.shown_cells[c][r] = kEmpty;
  for (int c = 0; c < kGridColumns; ++c) {
    g.disabled_columns[c] = 0;
    g.column_labels[c][0] = '\0';
    g.column_kinds[c] = kNoKind;
    g.strip_columns[c] = 255;
    g.column_sub_kinds[c] = 0;
    g.column_colours[c] = kGridNoColour;
  }
  for (int r = 0; r < g.rows; ++r) {
    g.disabled_rows[r] = 0;
    g.row_labels[0][r][0] = '\0';
    g.row_labels[1][r][0] = '\0';
  }
  // A cursor outside the grid starts on its first line.
  g.cursor_column = cursor_column < g.columns ? cursor_column : 0;
  g.cursor_row = cursor_row < g.rows ? cursor_row : 0;
  g.redraw = 0;
  // Saved pixels belong to the layout before, so the old overlay is forgotten rather than
  // restored.
  g.overlay_drawn = 0;
  g.event = kGridMoved;
  g.legend_offset = 0;
  g.cell_index_kind = 255;
  g.row_set_written[0] = g.row_set_written[1] = 0;
  const int px = (Mouse_GetX() - x0) / g.column_pitch, py = (Mouse_GetY() - y0) / g.row_pitch;
  if (px >= 1 && py >= 1 && px < g.columns && py < g.rows) Mouse_SetCursorMode(g.pointer_mode);
  g.shift_select = 0;
  g.selecting = 0;
  g.selecting_at_paint = 0;
  if (StripGrid())
    for (int s = 0; s < 84; ++s) g.strip_kinds[s] = static_cast<std::uint8_t>(CurrentKind(s));
  // A position outside the grid cannot equal the cursor, so the first Paint sees a move and draws
  // the cross-hair and the highlighted headers.
  g.shown_column = kGridColumns;
  g.shown_row = g.rows;
}

std::uint8_t Grid_Run() {
  Desk_ToggleRtsLine();
  // Painting comes before the event, so a move made in this pass is drawn in the next one,
  // together with what the caller set in between.
  Paint();
  int event = InputEvent_GetCode();
  switch (event) {
    case 105: event = StepRow(event, -1); break;
    case 109: event = StepRow(event, +1); break;
    case 121: event = StepColumn(event, -1); break;
    case 122: event = StepColumn(event, +1); break;
    case 106:
      // The first result can be dropped, since the second step compares both axes with the shown
      // cell and reports a move in either.
      StepColumn(event, -1);
      event = StepRow(event, -1);
      break;
    case 110:
      StepRow(event, +1);
      event = StepColumn(event, +1);
      break;
    case 127:
    case 147: event = kGridAct; break;
    case 150:
      // Only a line of more than one cell counts as a selection; otherwise event 150 is passed on
      // as it is.
      if (g.selecting != 0 && (g.end_column != g.anchor_column || g.end_row != g.anchor_row)) event = kGridSelected;
      g.selecting = 0;
      break;
    case 149: {
      // Goes round the pointer modes 0, 1, 2 and back to 0; any higher pointer shape also leads to
      // 0.
      const int mode = Mouse_GetCursorMode() + 1;
      g.pointer_mode = static_cast<std::uint8_t>(mode < 3 ? mode : 0);
      Mouse_SetCursorMode(g.pointer_mode);
      break;
    }
    case 146:
      // Shift starts a line at the shown cell if the screen allows it. This comes before
      // PointerHandling, which may clear the selection again when the pointer is off the cells.
      if (plat::ui::IsKeyDown(plat::ui::key::kShift) && g.shift_select == 1 &&
          (!StripGrid() || g.shown_row < g.rows - 1)) {
        g.selecting = 1;
        g.anchor_column = g.shown_column;
        g.anchor_row = g.shown_row;
        g.marker_at_start = g.shown_marker_on != 0 ? g.shown_marker_column : 255;
        g.count = 0;
        g.previous_end_column = g.previous_end_row = -1;
        g.end_column = g.anchor_column;
        g.end_row = g.anchor_row;
      }
      event = PointerHandling(event);
      break;
    case 145:
    case 151: event = PointerHandling(event); break;
    case 192: {
      const int strip = InputEvent_GetValue1();
      if (strip >= 0 && strip < kGridColumns) {
        // Moves to the column of the strip named by the event; a strip without a column, or one
        // whose column has no kind, leaves the cursor alone.
        const int c = g.strip_columns[strip];
        if (c != 255 && c < g.columns && g.column_kinds[c] != kNoKind) g.cursor_column = c;
      }
      event = CursorMoved() ? kGridMoved : event;
      break;
    }
    case 226: {
      // A positive value moves up by that many rows: from row 10 a 3 leads to row 7, and if that
      // is disabled the search goes on to row 6.
      const int n = InputEvent_GetValue2();
      const int direction = n >= 1 ? -1 : 1;
      int r = g.cursor_row - n;
      while (r >= 0 && r < g.rows && g.disabled_rows[r] != 0) r += direction;
      r = std::clamp(r, 0, g.rows - 1);
      // Past disabled rows at an end of the grid the cursor stays.
      if (g.disabled_rows[r] == 0) g.cursor_row = r;
      event = CursorMoved() ? kGridMoved : event;
      break;
    }
    default: break;
  }
  g.event = static_cast<std::uint8_t>(event);
  Desk_ToggleRtsLine();
  return g.event;
}

// Takes effect in the next Paint, so repeated requests within a pass cost one repaint.
void Grid_RequestFullRedraw() { g.redraw = 5; }

std::uint8_t Grid_HitSideLabels(std::int32_t x, std::int32_t y) {
  const double f = g.grouping != 0 ? 1.055 : 1.0;
  const int r = static_cast<int>((y - g.y0) / (Pr() * f));
  if (r < 0 || r >= kGridRows) return kGridNothing;
  // Labels are staggered, so the x range to test depends on whether the row is odd or even.
  const int lx = RowLabelX(r);
  if (lx < x && x < lx + RowLabelWidth()) return static_cast<std::uint8_t>(MoveTo(g.shown_column, r, 0));
  return kGridNothing;
}

std::uint8_t Grid_HitTopLabels(std::int32_t x, std::int32_t y) {
  if (!(g.x0 < x && x < g.x0 + g.columns * Pc() && y >= g.y0 - 81 && y <= g.y0 - 24)) return kGridNothing;
  // The labels form a staircase, ten pixels of height each and one column further right per step.
  // At y0 - 61 the step is 2, so the label starts over column 2 and is 80 wide instead of 40.
  const int k = (y - g.y0 + 81) / 10;
  const int left = g.x0 + k * Pc() + 2;
  if (x >= left && x <= left + (k == 2 ? 80 : 40)) return static_cast<std::uint8_t>(MoveTo(k, g.shown_row, 0));
  return kGridNothing;
}

std::uint8_t Grid_HitLeftLabels(std::int32_t x, std::int32_t y) {
  if (y < g.y0 || y > g.y0 + g.rows * Pr()) return kGridNothing;
  const int r = (y - g.y0) / Pr();
  // The lower border itself gives a row equal to the row count, which is refused here before the
  // table is read.
  if (r >= g.rows || g.disabled_rows[r] != 0 || x < g.x0 - 80 || x > g.x0 - 10) return kGridNothing;
  return static_cast<std::uint8_t>(MoveTo(g.shown_column, r, 0));
}

// ---- Cells and rows ----

void Grid_SetCell(std::uint8_t column, std::uint8_t row, std::uint8_t code) {
  if (column >= kGridColumns || row >= kGridRows) return;
  // Nothing is drawn here; Paint finds the difference from the shown code.
  g.cells[column][row] = code;
}

void Grid_SetCellAndFlag(std::uint8_t column, std::uint8_t row, std::uint8_t code, std::uint8_t flag) {
  if (column >= kGridColumns || row >= kGridRows) return;
  Grid_SetCell(column, row, code);
  // The flag belongs to the row, so the last call for a row decides for all its cells.
  g.row_flags[row] = flag;
}

std::uint8_t Grid_GetCell(std::uint8_t column, std::uint8_t row) {
  if (column >= kGridColumns || row >= kGridRows) return 255;
  const std::uint8_t code = g.cells[column][row];
  // Empty and dotted cells read as 255, the same answer as for a cell outside the grid.
  return code == kEmpty || code == kDotted ? 255 : code;
}

void Grid_DisableColumn(std::uint8_t column, std::uint8_t keep_cells) {
  if (column >= kGridColumns) return;
  g.disabled_columns[column] = 1;
  // Without keep_cells the column reads as code 0 from then on.
  if (keep_cells == 0)
    for (int r = 0; r < g.rows; ++r) g.cells[column][r] = 0;
}

void Grid_DisableRow(std::uint8_t row) {
  if (row < kGridRows) g.disabled_rows[row] = 1;
}

// ---- Labels and attributes ----

void Grid_SetColumnLabel(std::uint8_t column, const std::string& text) {
  if (column < kGridColumns) CopyCut(g.column_labels[column], sizeof g.column_labels[column], text);
}

void Grid_SetRowLabel(std::int32_t set, std::uint8_t row, const std::string& text) {
  if (row >= kGridRows) return;
  const int s = set == 0 ? 0 : 1;
  // A new label drops the row's colour, so Grid_SetRowColour has to be called after this.
  g.row_colours[row] = kGridNoColour;
  std::string padded = text.substr(0, 9);
  // Short labels are filled with blanks to four characters, so "AB" becomes "AB" and two blanks;
  // Grid_GetRowLabel returns them too.
  if (padded.size() < 4) padded.resize(4, ' ');
  char* field = g.row_labels[s][row];
  // Compared in the padded form that is stored, so setting the same label at each pass asks for no
  // repaint.
  const bool changed = padded != field;
  CopyCut(field, sizeof g.row_labels[s][row], padded);
  g.row_set_written[s] = 1;
  if (changed && g.redraw != 0) g.redraw = 4;
}

std::string Grid_GetRowLabel(std::uint8_t row) {
  if (row >= kGridRows) return {};
  return g.row_labels[g.row_label_set == 0 ? 0 : 1][row];
}

void Grid_SetRowLabelSide(std::int32_t set) { g.row_label_set = set == 0 ? 0 : 1; }

void Grid_SetRowNumber(std::uint8_t row, std::uint8_t number) {
  if (row >= kGridRows) return;
  // A first paint still to come, 0, is left as it is, because it draws the headers anyway.
  if (g.row_numbers[row] != number && g.redraw != 0) g.redraw = 4;
  g.row_numbers[row] = number;
}

void Grid_SetColumnColour(std::uint8_t column, std::int32_t rgb) {
  if (column >= kGridColumns) return;
  // Raised from the idle value 1 only, so a full paint already asked for is not reduced to a
  // header paint.
  if (g.column_colours[column] != rgb && g.redraw == 1) g.redraw = 4;
  g.column_colours[column] = rgb;
}

void Grid_SetRowColour(std::uint8_t row, std::int32_t rgb) {
  // Asks for no repaint; the colour shows when the header is next drawn.
  if (row < kGridRows) g.row_colours[row] = rgb;
}

void Grid_SetColumnKind(std::uint8_t column, std::uint8_t kind) {
  if (column < kGridColumns) g.column_kinds[column] = kind;
}
void Grid_SetColumnSubKind(std::uint8_t column, std::uint8_t value) {
  if (column < kGridColumns) g.column_sub_kinds[column] = value;
}
void Grid_SetStripColumn(std::uint8_t strip, std::uint8_t column) {
  if (strip < kGridColumns) g.strip_columns[strip] = column;
}
void Grid_SetColumnNumberKind(std::uint8_t kind) { g.column_number_kind = kind; }
void Grid_SetRowNumberKind(std::uint8_t kind) { g.row_number_kind = kind; }
// 255 switches the row glyphs off in DrawCell.
void Grid_SetCellIndexKind(std::uint8_t kind) { g.cell_index_kind = kind; }
void Grid_SetLegendOffset(std::int32_t x) { g.legend_offset = x; }
void Grid_SetShiftSelect(std::uint8_t on) { g.shift_select = on; }
void Grid_SetMarker(std::int32_t column) {
  // Paint takes the marker up when the cursor moves to another cell, which includes the first
  // paint after Grid_Setup.
  g.marker_on = 1;
  g.marker_column = column;
}
void Grid_ClearMarker() { g.marker_on = 0; }

// The kind of the selected strip decides which selection is marked: 1 the input strip, 6 the aux
// group strip and 7 the master strip. Other kinds clear the marker.
void Grid_MarkSelectedChannel() {
  const int kind = CurrentKind(Sel_GetStrip());
  const auto mark = [](int strip) {
    if (strip >= 0 && strip < kGridColumns) {
      Grid_SetMarker(g.strip_columns[strip]);
    } else {
      Grid_ClearMarker();
    }
  };
  if (kind == 1) {
    mark(Sel_GetInputStrip());
  } else if (kind == 6) {
    mark(Sel_GetAuxGroupStrip());
  } else if (kind == 7) {
    bool master = false;
    // The master strip is marked only if the page has a strip of kind 2 among the first 82.
    for (int s = 0; s <= 81 && !master; ++s) master = CurrentKind(s) == 2;
    if (master) {
      mark(Sel_GetMasterStrip());
    } else {
      Grid_ClearMarker();
    }
  } else {
    Grid_ClearMarker();
  }
}

// ---- Cursor and selection ----

std::int32_t Grid_GetPointedColumn() { return g.cursor_column; }
std::int32_t Grid_GetPointedRow() { return g.cursor_row; }
// The cell last drawn, which lags behind the pointed one until the next Paint.
std::uint8_t Grid_GetCursorColumn() { return g.shown_column; }
std::uint8_t Grid_GetCursorRow() { return g.shown_row; }

void Grid_SetPointedColumn(std::int32_t column) {
  if (column < 0 || column >= g.columns) return;
  // Moves the wanted cursor and leaves the drawing to Paint; a column outside the grid is ignored.
  g.cursor_column = column;
  g.event = kGridMoved;
}

void Grid_SetPointedRow(std::int32_t row) {
  if (row < 0 || row >= g.rows) return;
  g.cursor_row = row;
  g.event = kGridMoved;
}

std::int32_t* Grid_SaveCursorState(std::int32_t* destination) {
  // The order is fixed: anchor column and row, count, the two steps, and the marker's column at
  // the start of the drag. Cell k of the line is the anchor plus k steps.
  const std::int32_t values[6] = {g.anchor_column, g.anchor_row, g.count, g.step_column, g.step_row, g.marker_at_start};
  std::copy(std::begin(values), std::end(values), g.selection_copy);
  // The destination must have room for all of selection_copy; with null just the internal copy is
  // refreshed.
  if (destination != nullptr) std::copy(std::begin(g.selection_copy), std::end(g.selection_copy), destination);
  return destination;
}

std::int32_t Grid_GroupGap(std::uint8_t row) { return RowGap(row); }
std::int32_t Grid_ColumnGroupGap(std::uint8_t column) { return ColGap(column); }

// ---- Drawing routines of the patch windows ----

void Grid_DrawRowHeader(std::uint8_t row, std::uint8_t highlighted) {
  if (row >= g.rows) return;
  const int x = RowLabelX(row), y = RowLabelY(row), w = RowLabelWidth();
  const char* label = g.row_labels[g.row_label_set == 0 ? 0 : 1][row];
  int text_colour = 25;
  if (label[0] != '\0') {
    // The row's own colour is kept when highlighted; otherwise the box turns black and the text
    // takes 112.
    if (g.row_colours[row] != kGridNoColour) {
      Draw_FillRectRgb(x - 3, y - 2, x + w - 6, y + 9, FromRef(static_cast<std::uint32_t>(g.row_colours[row])));
    } else {
      Draw_FillRectRgb(x - 3, y - 2, x + w - 6, y + 9, highlighted != 0 ? Rgb{0, 0, 0} : Rgb::FromHex(0x8E8E8E));
      text_colour = 112;
    }
  }
  // Numbers are limited to the first 64 rows, the same range that Paint checks for changes.
  const bool numbered = g.row_number_kind != 0 && row < 64;
  if (numbered) {
    if (highlighted == 0) Draw_FillRect(x - 3, y - 2, x + 20, y + 8, 0, 0);
    const int grey = Grey();
    int number = g.row_numbers[row];
    int colour = grey;
    const int state = EsRemote_GetPreampState(row, g.row_number_kind);
    if (((state >> 8) & 0xFF) != 0x7F) {
      const int remote = (state >> 8) & 0x7F;
      colour = (state & 0x8000) != 0 ? 60 : 170;
      number = remote;
      // A number that differs from the stored one alternates with it.
      if (remote != g.row_numbers[row] && Objects_GetBlink() == 0) {
        number = g.row_numbers[row];
        colour = grey;
      }
    }
    char text[16];
    // 255 stands for no number; others are stored from 0 and shown from 1, so 5 reads "06 -".
    if (number == 255) {
      std::snprintf(text, sizeof text, "... -");
    } else {
      std::snprintf(text, sizeof text, "%02d -", number + 1);
    }
    Draw_Text(x, y, kAlignLeft, 1, colour, kTransparent, text);
  }
  Draw_Text(numbered ? x + 21 : x, y, kAlignLeft, -1, highlighted != 0 ? text_colour : 226, kTransparent, label);
}

void Grid_DrawLegend(std::uint8_t group, std::uint8_t channel_group) {
  const int k = channel_group;
  const bool right = k < 3 || k == 58 || k == 59 || k == 62 || k == 63;
  // Some channel groups have their legend to the right of the grid, the rest to the left.
  const int x = right ? g.x0 + g.columns * Pc() + g.legend_offset + 95 : g.x0 + g.legend_offset - 165;
  const int row = 8 * group;
  const int y = g.y0 + row * Pr() + RowGap(row);
  int code = IoName_PatchPointCode(k, group);
  // Groups 56 to 63 use pictures of their own, chosen by negative codes so as not to meet a real
  // one; code 22 keeps its normal picture.
  if (code != 22) {
    if (k == 56 || k == 58) code = -1;
    if (k == 57 || k == 59) code = -2;
    if (k == 60 || k == 62) code = -3;
    if (k == 61 || k == 63) code = -4;
  }
  struct Piece {
    int code, lx, ly, rx, ry;
  };
  // Where each code's picture lies in the skin, first for the left side and then for the right. A
  // code not in the table gets no picture, just its texts.
  static constexpr Piece kPieces[] = {{21, 11, 195, 133, 361}, {22, 11, 95, 133, 411},  {31, 4, 355, 4, 405},
                                      {65, 11, 145, 586, 416}, {180, 11, 245, 586, 366}, {-1, 234, 99, 234, 149},
                                      {-2, 310, 99, 310, 149}, {-3, 385, 99, 385, 149},  {-4, 462, 99, 462, 149}};
  for (const Piece& p : kPieces) {
    if (p.code != code) continue;
    const int sx = right ? p.rx : p.lx, sy = right ? p.ry : p.ly;
    Draw_Blit(sx, sy, sx + 69, sy + 47, x, y, kImageSkin);
  }
  // Grid_DrawLabel picks its position by the label set, so the set is switched to the legend's
  // side for that call and put back afterwards.
  const int saved_set = g.row_label_set;
  int tx = 0;
  if (right) {
    // Kept for later calls of Grid_DrawLabel, which write the number into this legend.
    g.legend_label_x[1] = x + 9;
    tx = x + 46;
    g.row_label_set = 1;
  } else {
    g.legend_label_x[0] = x + 49;
    tx = x + 23;
    g.row_label_set = 0;
  }
  const std::string text1 = IoName_PatchPointText(k, row, 1);
  Draw_Text(tx, y + 10, kAlignCentreX, 2, 25, kTransparent, IoName_PatchPointText(k, row, 4));
  Draw_Text(tx, y + 25, kAlignCentreX, 2, 25, kTransparent, text1);
  Grid_DrawLabel(static_cast<std::uint8_t>(row), 0);
  g.row_label_set = saved_set;
  if (text1 == "RK8" && group < 8) PatchWindow_ShowRackPanel(group, right ? tx + 23 : tx + 48, y - 45);
}

void Grid_DrawLabel(std::uint8_t row, std::uint8_t exact) {
  // With exact 0 the number of the group's first row is written, so row 13 gives row 8; otherwise
  // the row's own number goes to the same place in the highlight colour.
  const int r = exact == 0 ? row / 8 * 8 : row;
  // The background is read from the skin, so a new number covers the one before it without leaving
  // a visible box.
  const int bg = Draw_GetImagePixelIndex(30, 110, kImageSkin);
  const int x = g.legend_label_x[g.row_label_set == 0 ? 0 : 1];
  const int y = g.y0 + (row / 8) * 8 * Pr() + RowGap(row) + 17;
  Draw_Text(x, y, kAlignLeft, 130, exact == 0 ? 25 : 226, bg, IoName_Number(r));
}

void Grid_DrawPatchLegend(std::uint8_t group, std::uint8_t channel_group) {
  const int column = 8 * group;
  const int x = CellLeft(column);
  // Stays -1 for a code without a picture; the texts are drawn all the same.
  int sy = -1;
  switch (IoName_PatchPointCode(channel_group, group)) {
    case 31:
    case 22: sy = 96; break;
    case 21: sy = 140; break;
    case 65: sy = 229; break;
    case 180: sy = 185; break;
    default: break;
  }
  if (sy >= 0) Draw_Blit(170, sy, 170 + 55, sy + 41, x, 553, kImageSkin);
  Draw_TextVertical(x + 6, 574, kAlignCentreY, 2, 25, kTransparent, IoName_PatchPointText(channel_group, column, 4));
  Draw_TextVertical(x + 17, 574, kAlignCentreY, 2, 25, kTransparent, IoName_PatchPointText(channel_group, column, 1));
  Grid_DrawLabelText(static_cast<std::uint8_t>(column), 0);
}

void Grid_DrawLabelText(std::uint8_t column, std::uint8_t highlighted) {
  const int bg = Draw_GetImagePixelIndex(30, 110, kImageSkin);
  // The position is that of the column's group, so all eight columns write their number to the
  // same spot: column 13 lands at eight pitches plus 3 plus 38 from x0.
  const int x = g.x0 + (column / 8) * 8 * Pc() + ColGap(column) + 38;
  Draw_TextVertical(x, 581, kAlignLeft, 130, highlighted != 0 ? 226 : 25, bg, IoName_Number(column));
}

void Grid_ResetForTests() {
  // Goes through the constructor, so the colour tables are set to no colour again.
  g = RoutingGrid{};
  g_place = OverlayPlace{};
}

namespace {
// The model has the routing grid redrawn through its screen port.
const bool g_model_port_here = [] {
  // Runs while the program's static objects are set up, so the port's redraw routine is in place
  // without any screen having to register it.
  ScreenPort& port = Screen_Port();
  port.redraw_routing_grid = Grid_RequestFullRedraw;
  return true;
}();
}  // namespace
