#pragma once

// What the equalisers' response displays share: the logarithmic frequency grid from
// 20 Hz, and a cell's handle (square, connector, numbered label box).

#include <vector>

#include "platform/gfx/canvas.h"

// A line from (x0, y0) to (x1, y1), its end point left out, with the canvas's pen.
void FXPLUG_Line(plat::gfx::Canvas& dc, int x0, int y0, int x1, int y1);

// A curve with the canvas's pen: a polyline through (x0 + i, rows[i]).
void FXPLUG_DrawCurve(plat::gfx::Canvas& dc, int x0, const std::vector<int>& rows);

// A frequency axis: 20 Hz at column x0, `per_pixel` decades per pixel, up to `top` Hz.
struct FxLogAxis {
  int x0;
  double top;
  double per_pixel;
};

// Decade lines (`decade_pen`) and their 2..8 multiples (pen 13) between rows top and bottom,
// at x0 + trunc((log10 f - log10 20) / per_pixel), those left of x0 left out; with texts
// (style 0x200 under a decade line, 0x20D under a multiple more than 15 pixels right of
// the last one labelled) `bottom` + 6 and + 2.
void FXPLUG_DrawFrequencyGrid(plat::gfx::Canvas& dc, const FxLogAxis& axis, int top, int bottom, unsigned decade_pen,
                              bool texts);

// A cell's handle at column x0 + x with the canvas's pen and brush: the 5 x 5 square around
// square_y when `square`, the connector from point_y to the label row (turning to the box's
// centre), the box with the cell's number in palette font 9 and `text_colour`.
struct FxCellHandle {
  int x;
  bool square;
  int square_y, point_y, label_y, box_x;
};
void FXPLUG_DrawCellHandle(plat::gfx::Canvas& dc, int x0, const FxCellHandle& h, int number, unsigned text_colour);
