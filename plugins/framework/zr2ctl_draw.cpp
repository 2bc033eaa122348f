/*
 * Drawing and measuring helpers for the controls, all working on a canvas or window the caller
 * passes in. Colours, pens, brushes and fonts are chosen by index from packed style words, so the
 * masks here have to agree with the layout the callers build. A function that selects a pen,
 * brush, font, mode or raster op first puts a SavedCanvas on the stack, whose scope ends with the
 * function; the blits and the triangle select nothing and need none. Output pointers of the
 * measuring functions may be null when a value is not wanted.
 */
#include "plugins/framework/zr2ctl_draw.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_state.h"

using plat::gfx::Point;
using plat::gfx::Rect;
using zr2ctl::SavedCanvas;

namespace {

// Five bits give font indexes 0 to 31. A text style of 0x80000702 takes font 7 here, while its low
// four bits give colour 2 and its top bit asks for the shadow.
const plat::gfx::Font& StyleFont(std::uint32_t style) { return ZR2CTL_GetFont((style >> 8) & 0x1F); }

// Callers pass an end point one past the last pixel they want, since LineTo is taken to leave its
// end point undrawn. To cover x = 0 to 9, a horizontal line ends at 10.
void Line(ZR2CTL_Canvas& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

}  // namespace

void ZR2CTL_BlitBitmap(ZR2CTL_Canvas& dc, int x, int y, ZR2CTL_Bitmap bitmap) {
  if (bitmap) dc.Copy(Point{x, y}, *bitmap, bitmap->bounds());
}

void ZR2CTL_BlitPart(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap bitmap, int x, int y, int sx, int sy, int w,
                     int h) {
  // The source rectangle is half-open, so sx + w is the first column not copied. It is not limited
  // to the bitmap's bounds here.
  if (bitmap) dc.Copy(Point{x, y}, *bitmap, Rect{sx, sy, sx + w, sy + h});
}

void ZR2CTL_BlitRect(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap bitmap, int x, int y, int w, int h) {
  ZR2CTL_BlitPart(dc, bitmap, x, y, 0, 0, w, h);
}

void ZR2CTL_BlitTiled(ZR2CTL_Window window, ZR2CTL_Canvas& dc, int x, int y, ZR2CTL_Bitmap bitmap) {
  if (!bitmap) bitmap = ZR2CTL_LibraryBitmap(zr2ctl::kBitmapTile);
  // An empty bitmap has to stop here: a width or height of zero would never advance the loops
  // below.
  if (!bitmap || bitmap->empty()) return;
  const Rect client = plat::ui::GetClientRect(window);
  // Tiles are whole bitmaps, so the last row and column may run past the client edge. With a
  // client width of 100, x = 0 and a 32-pixel tile, columns start at 0, 32, 64 and 96.
  for (int ty = y; ty < client.bottom; ty += bitmap->height())
    for (int tx = x; tx < client.right; tx += bitmap->width()) ZR2CTL_BlitBitmap(dc, tx, ty, bitmap);
}

void ZR2CTL_BlitMasked(ZR2CTL_Canvas& dc, ZR2CTL_Bitmap image, ZR2CTL_Bitmap mask, int x, int y,
                       int w, int h) {
  if (!image || !mask || w <= 0 || h <= 0) return;
  // The scratch is as large as the request, so a large button is drawn whole.
  plat::gfx::Image scratch(w, h);
  plat::gfx::Canvas sc(scratch);
  // The background is read from the canvas's underlying image, which is addressed in device
  // coordinates, whereas x and y are the canvas's own.
  const Rect dev = dc.ToDevice(Rect{x, y, x + w, y + h});
  sc.Copy(Point{0, 0}, dc.image(), dev);
  // Set mask bits keep the background and clear bits blank it for the image, so the image should
  // be 0 wherever the mask is set. For background 0x5A, mask 0xFF with image 0 leaves 0x5A; mask 0
  // with image 0x3C gives 0x3C. The order matters: the OR needs the hole already cut.
  sc.Copy(Point{0, 0}, *mask, Rect{0, 0, w, h}, plat::gfx::CopyMode::And);
  sc.Copy(Point{0, 0}, *image, Rect{0, 0, w, h}, plat::gfx::CopyMode::Or);
  // Only the finished composite reaches the canvas, so the blanked intermediate stage is never
  // seen on it.
  dc.Copy(Point{x, y}, scratch, scratch.bounds());
}

void ZR2CTL_DrawText(ZR2CTL_Canvas& dc, std::uint32_t style, int x, int y, const char* text) {
  if (!text) return;
  SavedCanvas saved(dc);
  dc.SetFont(StyleFont(style));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // The shadow goes first so that the text proper covers it where the two overlap.
  if (style & 0x80000000u) {
    dc.SetTextColor(ZR2CTL_GetColor(15));
    dc.TextOut(x + 1, y + 1, text);
  }
  dc.SetTextColor(ZR2CTL_GetColor(style & 0xF));
  dc.TextOut(x, y, text);
}

void ZR2CTL_DrawLine(ZR2CTL_Canvas& dc, std::int32_t style, int x1, int y1, int x2, int y2) {
  SavedCanvas saved(dc);
  // The style is signed here, so a negative value is the same test as bit 31 in the unsigned
  // styles.
  if (style < 0) {
    dc.SetPen(ZR2CTL_GetPen(15));
    Line(dc, x1 + 1, y1 + 1, x2 + 1, y2 + 1);
  }
  dc.SetPen(ZR2CTL_GetPen(static_cast<unsigned>(style) & 0xF));
  Line(dc, x1, y1, x2, y2);
}

void ZR2CTL_DrawFrame(ZR2CTL_Canvas& dc, std::uint32_t style, int left, int top, int right,
                      int bottom) {
  SavedCanvas saved(dc);
  const bool sunken = (style & 0x80000000u) != 0;
  // The two looks read right and bottom differently. The three-dimensional one draws its edges on
  // those coordinates, so its fill must reach one pixel further: with left 0 and right 10 it fills
  // columns 0 to 10, the flat one 0 to 9.
  const int grow = sunken ? 1 : 0;
  dc.FillRect(Rect{left, top, right + grow, bottom + grow}, ZR2CTL_GetBrush((style >> 4) & 0xF));
  if (sunken) {
    // The three-dimensional look has fixed edge pens, 9 at the top left and 15 at the bottom
    // right; the first colour of the style counts only in the flat look.
    dc.SetPen(ZR2CTL_GetPen(9));
    Line(dc, left, bottom, left, top);
    Line(dc, left, top, right + 1, top);
    dc.SetPen(ZR2CTL_GetPen(15));
    Line(dc, right, top + 1, right, bottom + 1);
    Line(dc, left + 1, bottom, right, bottom);
  } else {
    dc.SetPen(ZR2CTL_GetPen(style & 0xF));
    dc.SetBrush(plat::gfx::Brush::Hollow());
    dc.Rectangle(Rect{left, top, right, bottom});
  }
}

// Unlike the frame, this fills nothing and keeps right and bottom exclusive in both looks, hence
// the - 1 on the far edges. The second colour is used only when bit 31 is set, for the right and
// bottom edges.
void ZR2CTL_DrawBorder(ZR2CTL_Canvas& dc, std::uint32_t style, int left, int top, int right,
                       int bottom) {
  SavedCanvas saved(dc);
  if (style & 0x80000000u) {
    dc.SetPen(ZR2CTL_GetPen(style & 0xF));
    Line(dc, left, bottom - 1, left, top);
    Line(dc, left, top, right, top);
    dc.SetPen(ZR2CTL_GetPen((style >> 4) & 0xF));
    Line(dc, right - 1, top + 1, right - 1, bottom);
    Line(dc, left + 1, bottom - 1, right - 1, bottom - 1);
  } else {
    dc.SetPen(ZR2CTL_GetPen(style & 0xF));
    dc.SetBrush(plat::gfx::Brush::Hollow());
    dc.Rectangle(Rect{left, top, right, bottom});
  }
}

void ZR2CTL_DrawHatch(ZR2CTL_Canvas& dc, int left, int top, int right, int bottom) {
  SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetPatternBrush());
  dc.SetRasterOp(plat::gfx::RasterOp::MergePenNot);
  dc.Rectangle(Rect{left, top, right, bottom});
}

void ZR2CTL_DrawBevel(ZR2CTL_Canvas& dc, int left, int top, int right, int bottom) {
  SavedCanvas saved(dc);
  // The band thickness follows the shorter side but never drops under 3. A 60 by 25 area gives 25
  // / 5 = 5, so the top-left band lies between the diagonals that cut the edges 5 and 10 pixels
  // from the corner.
  const int d = std::max(3, std::min(right - left, bottom - top) / 5);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetBrush(15));
  // A band across the top-left corner and one across the bottom-right corner.
  const Point a[4] = {{left, top + d}, {left + d, top}, {left + 2 * d, top}, {left, top + 2 * d}};
  // This mirrors the first band. As right and bottom are exclusive, it is measured from the last
  // pixel inside, right - 1 and bottom - 1.
  const Point b[4] = {{right - 1, bottom - 1 - d}, {right - 1 - d, bottom - 1},
                      {right - 1 - 2 * d, bottom - 1}, {right - 1, bottom - 1 - 2 * d}};
  dc.Polygon(a);
  dc.Polygon(b);
}

void ZR2CTL_DrawCornerMark(ZR2CTL_Canvas& dc, int x, int y) {
  SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetBrush(2));
  const Point p[3] = {{x, y}, {x + 5, y}, {x, y + 5}};
  dc.Polygon(p);
}

void ZR2CTL_DrawDot(ZR2CTL_Canvas& dc, int x, int y) {
  SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetBrush(2));
  dc.Ellipse(Rect{x - 2, y - 2, x + 2, y + 2});
}

void ZR2CTL_DrawTriangle(ZR2CTL_Canvas& dc, int x1, int y1, int x2, int y2, int x3, int y3) {
  const Point p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  dc.Polygon(p);
}

int ZR2CTL_PtInClient(ZR2CTL_Window window, int x, int y) {
  return plat::ui::GetClientRect(window).Contains(Point{x, y}) ? 1 : 0;
}

void ZR2CTL_GetBitmapSize(ZR2CTL_Bitmap bitmap, int* width, int* height) {
  // Without a bitmap the outputs keep their old values, so a caller that may pass null must set
  // them beforehand.
  if (!bitmap) return;
  if (width) *width = bitmap->width();
  if (height) *height = bitmap->height();
}

void ZR2CTL_TextExtent(ZR2CTL_Window, const plat::gfx::Font& font, const char* text, int* width,
                       int* height) {
  int w = 0, h = 0, last = 0;
  if (text) {
    const char* p = text;
    while (*p) {
      const char* end = std::strchr(p, '\n');
      const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
      if (n == 0) {
        h += last;
      } else {
        const plat::gfx::Size s = plat::gfx::TextExtent(font, std::string_view(p, n));
        w = std::max(w, s.width);
        last = s.height;
        h += last;
      }
      if (!end) break;
      p = end + 1;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

void ZR2CTL_FitToWorkArea(ZR2CTL_Window window) {
  const Rect r = plat::ui::GetWindowRect(window);
  const Rect work = plat::ui::GetWorkArea();
  int left = r.left, top = r.top;
  // The extra pixel keeps the window just inside the edge: 200 wide at 1800 with a work area
  // ending at 1920, it moves to 1719 and ends at 1919.
  if (r.right > work.right) left = work.right - r.Width() - 1;
  if (r.bottom > work.bottom) top = work.bottom - r.Height() - 1;
  // This clamp comes last so that a window larger than the work area keeps its top-left corner in
  // view and overhangs at the right or bottom.
  left = std::max(left, work.left);
  top = std::max(top, work.top);
  if (left != r.left || top != r.top) {
    // The shift is added to the placement rectangle instead of moving to left and top directly, so
    // the result holds even if the placement has another origin than the window rectangle.
    const Rect placed = plat::ui::GetWindowPlacement(window);
    plat::ui::MoveWindow(window, placed.Offset(left - r.left, top - r.top));
  }
  plat::ui::ShowWindow(window, plat::ui::Show::Show);
}

void ZR2CTL_GetFrameMetrics(int* frame_width, int* caption_height, int* menu_height) {
  const plat::ui::FrameMetrics m = plat::ui::GetFrameMetrics();
  // No padded border on this window system.
  if (frame_width) *frame_width = m.border + 2;
  if (caption_height) *caption_height = m.caption;
  if (menu_height) *menu_height = m.caption;
}
