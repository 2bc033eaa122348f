#pragma once

// Drawing, geometry and metrics of the control library. Every drawing function leaves the
// canvas's pen, brush, font, colours and modes as it found them.
//
// Text style (uint32): bits 0-3 palette colour, bits 8-12 font index, bit 31 a shadow in
// colour 15 at +1, +1 first. Frame style: bits 0-3 first colour, bits 4-7 second colour,
// bit 31 three-dimensional.

#include <cstdint>

#include "plugins/framework/zr2ctl_core.h"

using ZR2CTL_Canvas = plat::gfx::Canvas;

void ZR2CTL_BlitBitmap(ZR2CTL_Canvas& dc, int x, int y, ZR2CTL_Bitmap bitmap);
void ZR2CTL_BlitPart(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap bitmap, int x, int y, int src_x, int src_y,
                     int w, int h);
void ZR2CTL_BlitRect(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap bitmap, int x, int y, int w, int h);
// Repeats the bitmap over the window's client area from (x, y), row by row; a null bitmap
// uses the library's tile (bitmap 1512).
void ZR2CTL_BlitTiled(ZR2CTL_Window window, ZR2CTL_Canvas& dc, int x, int y, ZR2CTL_Bitmap bitmap);
// The image through the mask: (background AND mask) OR image.
void ZR2CTL_BlitMasked(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap image, ZR2CTL_Bitmap mask, int x, int y,
                       int w, int h);

void ZR2CTL_DrawText(ZR2CTL_Canvas& dc, std::uint32_t style, int x, int y, const char* text);
void ZR2CTL_DrawLine(ZR2CTL_Canvas& dc, std::int32_t style, int x1, int y1, int x2, int y2);
void ZR2CTL_DrawFrame(ZR2CTL_Canvas& dc, std::uint32_t style, int left, int top, int right,
                      int bottom);
void ZR2CTL_DrawBorder(ZR2CTL_Canvas& dc, std::uint32_t style, int left, int top, int right,
                       int bottom);
// The mark of a disabled area: the checker brush and pen 0, merged with the inverse of
// what is there.
void ZR2CTL_DrawHatch(ZR2CTL_Canvas& dc, int left, int top, int right, int bottom);
// The inactive mark of a bitmap button without an inactive image.
void ZR2CTL_DrawBevel(ZR2CTL_Canvas& dc, int left, int top, int right, int bottom);
// The focus mark: a small red triangle with 5-pixel legs.
void ZR2CTL_DrawCornerMark(ZR2CTL_Canvas& dc, int x, int y);
void ZR2CTL_DrawDot(ZR2CTL_Canvas& dc, int x, int y);
// With the canvas's current pen and brush.
void ZR2CTL_DrawTriangle(ZR2CTL_Canvas& dc, int x1, int y1, int x2, int y2, int x3, int y3);

// ---- Geometry and metrics ----
int ZR2CTL_PtInClient(ZR2CTL_Window window, int x, int y);
void ZR2CTL_GetBitmapSize(ZR2CTL_Bitmap bitmap, int* width, int* height);
// Width of the widest line, sum of the line heights; an empty line counts the height of
// the line measured last.
void ZR2CTL_TextExtent(ZR2CTL_Window window, const plat::gfx::Font& font, const char* text,
                       int* width, int* height);
// Moves a window that hangs over the right or bottom edge of the work area inside it (never
// past its left or top edge), and shows it.
void ZR2CTL_FitToWorkArea(ZR2CTL_Window window);
void ZR2CTL_GetFrameMetrics(int* frame_width, int* caption_height, int* menu_height);
