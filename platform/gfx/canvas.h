#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace plat::gfx {

// Dashes apply to pens of width 1; wider pens always draw solid.
enum class PenStyle { Solid, Dash, Dot, DashDot, Null };

struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;
  Rgb color = kBlack;
};

enum class BrushStyle { Solid, Pattern, Hollow };

struct PLAT_API Brush {
  BrushStyle style = BrushStyle::Solid;
  Rgb color = kWhite;
  // Pattern brushes: 8 x 8 pixels, row by row, repeated from the image's origin.
  std::array<std::uint32_t, 64> pattern{};

  static Brush Solid(Rgb c) { return Brush{BrushStyle::Solid, c, {}}; }
  static Brush Hollow() { return Brush{BrushStyle::Hollow, kWhite, {}}; }
  // From the top-left 8 x 8 pixels of a picture (missing pixels are black).
  static Brush Pattern(const Image& picture);
  // Two colours by bits: bit 7 of rows[y] is x = 0; a set bit takes `one`.
  static Brush Pattern(const std::array<std::uint8_t, 8>& rows, Rgb one, Rgb zero);
};

// How pens and brushes meet the destination.
enum class RasterOp {
  Copy,         // pen
  Xor,          // pen XOR destination
  Not,          // NOT destination
  MergePenNot,  // pen OR (NOT destination)
};

// How copied pixels meet the destination.
enum class CopyMode {
  Copy,        // source
  And,         // source AND destination
  Or,          // source OR destination (paint)
  InvertDest,  // NOT destination, source ignored
};

enum class BackgroundMode { Transparent, Opaque };

// Draw-text layout flags.
namespace text_flags {
inline constexpr unsigned kLeft = 0;
inline constexpr unsigned kCenter = 1;
inline constexpr unsigned kRight = 2;
inline constexpr unsigned kVCenter = 4;
inline constexpr unsigned kBottom = 8;
inline constexpr unsigned kWordBreak = 16;
inline constexpr unsigned kSingleLine = 32;
inline constexpr unsigned kNoPrefix = 64;   // '&' is drawn as it stands
inline constexpr unsigned kCalcRect = 128;  // measure only
inline constexpr unsigned kNoClip = 256;
}  // namespace text_flags

struct FontInstance;

// Draws on an image. Coordinates are logical: with a mapping set they pass through
// device = (logical - window origin) x viewport extent / window extent + viewport origin.
// Every shape leaves its right and bottom edges unpainted, as lines leave their end point.
// Nothing is ever written outside the image or the clip.
class PLAT_API Canvas {
 public:
  explicit Canvas(Image& image);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Image& image() { return *image_; }
  const Image& image() const { return *image_; }

  // ---- State ----
  void SetPen(const Pen& pen) { pen_ = pen; }
  const Pen& pen() const { return pen_; }
  void SetBrush(const Brush& brush) { brush_ = brush; }
  const Brush& brush() const { return brush_; }
  void SetRasterOp(RasterOp op) { rop_ = op; }
  RasterOp raster_op() const { return rop_; }
  void SetFont(const Font& font);
  const Font& font() const { return font_; }
  void SetTextColor(Rgb c) { text_color_ = c; }
  Rgb text_color() const { return text_color_; }
  void SetBackgroundColor(Rgb c) { back_color_ = c; }
  Rgb background_color() const { return back_color_; }
  void SetBackgroundMode(BackgroundMode m) { back_mode_ = m; }
  BackgroundMode background_mode() const { return back_mode_; }

  // ---- Mapping (anisotropic) ----
  void SetMapping(Point window_origin, Size window_extent, Point viewport_origin,
                  Size viewport_extent);
  void ResetMapping();
  Point ToDevice(Point p) const;
  Rect ToDevice(const Rect& r) const;

  // ---- Clip (logical rectangles, fixed in device pixels when set) ----
  void SetClipRect(const Rect& r);
  void ExcludeClipRect(const Rect& r);
  void ResetClip();
  bool Visible(int device_x, int device_y) const;

  // ---- Pixels ----
  // Black outside the image.
  Rgb GetPixel(int x, int y) const;
  // Sets one pixel, whatever the raster operation.
  void SetPixel(int x, int y, Rgb c);
  // The colour the image shows for `c`: on a 32-bit image, `c` itself.
  Rgb NearestColor(Rgb c) const { return c; }

  // ---- Lines (the end point is not painted) ----
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  Point position() const { return position_; }
  void Polyline(std::span<const Point> points);
  // 1 + 3n points: start, then (control, control, end) per curve.
  void PolyBezier(std::span<const Point> points);

  // ---- Shapes: outline in the pen, inside in the brush ----
  void Rectangle(const Rect& r);
  void RoundRect(const Rect& r, int corner_width, int corner_height);
  void Ellipse(const Rect& r);
  // The part of the ellipse from the ray through `start` counter-clockwise to the ray
  // through `end`.
  void Pie(const Rect& r, Point start, Point end);
  void Polygon(std::span<const Point> points);
  // Brush only, right and bottom edges excluded; the raster operation does not apply.
  void FillRect(const Rect& r, const Brush& brush);
  void FillRect(const Rect& r, Rgb c) { FillRect(r, Brush::Solid(c)); }
  void InvertRect(const Rect& r);

  // ---- Copies (source rectangles in the source image's pixels) ----
  void Copy(Point dest, const Image& src, const Rect& src_rect, CopyMode mode = CopyMode::Copy);
  void StretchCopy(const Rect& dest, const Image& src, const Rect& src_rect,
                   CopyMode mode = CopyMode::Copy);
  // Pixels of `key` colour are left out (stretched when the sizes differ).
  void CopyKeyed(const Rect& dest, const Image& src, const Rect& src_rect, Rgb key);
  // Where the mask (same placement as the source) is black the source is copied; where it
  // is any other colour the destination stays.
  void CopyMasked(Point dest, const Image& src, const Image& mask, const Rect& src_rect);
  // Draws a picture with alpha (icons): transparent pixels are left out, partly
  // transparent ones blended.
  void DrawAlpha(Point dest, const Image& src);

  // ---- Text (8-bit code page) ----
  // (x, y) is the top-left of the text cell; with escapement 900 the text reads upward
  // from (x, y), its cell lying to the right of x.
  void TextOut(int x, int y, std::string_view text);
  Size TextExtent(std::string_view text) const;
  int TextWidth(std::string_view text) const { return TextExtent(text).width; }
  int TextHeight(std::string_view text) const { return TextExtent(text).height; }
  FontMetrics Metrics() const;
  // Lays text out in `r` (see text_flags); '&' marks the next character as a hot key,
  // drawn underlined ("&&" is a plain '&'). Returns the height of the text drawn; with
  // kCalcRect only measures, and `r` gets the bounds.
  int DrawText(Rect& r, std::string_view text, unsigned flags);

 private:
  struct Mask;
  // Device pixels that drawing can reach: the image within the clip rectangle.
  Rect PaintArea() const;
  void PaintPixel(int x, int y, std::uint32_t c);
  void PaintPixelUnmarked(int x, int y, std::uint32_t c);  // a visible pixel; the caller reports it
  void PaintSpan(int y, int x0, int x1, std::uint32_t c);
  // Sets pixels whatever the raster operation (text).
  void RawSpan(int y, int x0, int x1, std::uint32_t pixel);
  void SolidSpan(std::uint32_t* row, int a, int b, std::uint32_t pixel);
  void BrushSpan(int y, int x0, int x1, const Brush& b, bool use_rop);
  void PaintMask(const Mask& m);
  void StrokeLine(Point a, Point b, bool paint_end);
  // Calls `mark`(x, y) for every pixel of the pen along a path of device points.
  template <class Mark>
  void StrokePath(std::span<const Point> device_points, bool closed, Mark&& mark);
  // Paints the pixels once each (width-1 pens).
  void PaintPoints(std::vector<Point>& points);
  int DeviceWidth(int logical) const;
  int DeviceHeight(int logical) const;
  template <class F>
  void ForVisible(int y, int x0, int x1, F&& f) const;
  void RoundShape(Rect box, int rx2, int ry2);
  void DrawTextLine(int x, int y, std::string_view text, int hot_index);
  FontInstance& Face() const;

  Image* image_;
  Pen pen_;
  Brush brush_;
  RasterOp rop_ = RasterOp::Copy;
  Font font_;
  mutable std::shared_ptr<FontInstance> face_;
  Rgb text_color_ = kBlack;
  Rgb back_color_ = kWhite;
  BackgroundMode back_mode_ = BackgroundMode::Opaque;
  bool mapped_ = false;
  Point window_origin_{}, viewport_origin_{};
  Size window_extent_{1, 1}, viewport_extent_{1, 1};
  bool has_clip_ = false;
  Rect clip_;
  std::vector<Rect> excluded_;
  Point position_{};
  int dash_phase_ = 0;
  // A row of one colour to copy from: filling by memcpy is several times faster than a loop.
  std::vector<std::uint32_t> solid_row_;
  std::uint32_t solid_color_ = 0;
};

}  // namespace plat::gfx
