/*
 * Paints the self-drawn screens into images held in memory and tells the window port which
 * rectangles were touched. One static table holds the images, a canvas over the back buffer, an
 * optional canvas over the popup's picture, the selected canvas, the pen position and the last
 * font. A drawing call fetches the selected canvas, turns a palette index into RGB where it takes
 * one, paints, and in most cases reports its rectangle. Target, font and pen carry over from one
 * call to the next, so the order of calls matters. Loading the pictures replaces the images and
 * selects the back buffer again.
 */
#include "deskora/toolkit/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "deskora/model/model_startup.h"
#include "deskora/toolkit/fonts.h"
#include "deskora/toolkit/palette.h"
#include "deskora/toolkit/window_port.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/random.h"

namespace {

using plat::gfx::Canvas;
using plat::gfx::Image;
using plat::gfx::Point;
using plat::gfx::Rect;
using plat::gfx::Rgb;

// The canvases refer to images by address, and current is a non-owning pointer to one of the two
// canvases, or null until the next use picks the back buffer. The images are declared before the
// canvases, so on destruction the canvases go first.
struct ImageTable {
  std::array<Image, 4> images{Image(kScreenWidth, kScreenHeight), Image(kScreenWidth, kScreenHeight),
                              Image(kScreenWidth, kScreenHeight), Image(kScreenWidth, kScreenHeight)};
  Image objects{1, 1};
  Image knobs{1, 1};
  std::unique_ptr<Canvas> back_canvas;
  std::unique_ptr<Canvas> popup_canvas;
  Image* popup_image = nullptr;
  Canvas* current = nullptr;
  Point pen{};
  FontChoice font;
};

ImageTable& T() {
  static ImageTable table;
  return table;
}

// Creates the back buffer's canvas on first use and falls back to it when no target is selected,
// so drawing works even before the pictures are loaded.
Canvas& Current() {
  ImageTable& t = T();
  if (!t.back_canvas) t.back_canvas = std::make_unique<Canvas>(t.images[kImageBackBuffer]);
  if (!t.current) t.current = t.back_canvas.get();
  return *t.current;
}

// The corners are passed on as given, neither clipped to the target nor put in order.
void Report(int left, int top, int right, int bottom) { Window_Port().painted(left, top, right, bottom); }

// Paints one line in a 1-pixel pen, the end point left out.
void RawLine(Canvas& c, int x1, int y1, int x2, int y2, Rgb rgb) {
  c.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, rgb});
  c.SetRasterOp(plat::gfx::RasterOp::Copy);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// Inclusive rectangle.
void RawFill(Canvas& c, int x1, int y1, int x2, int y2, Rgb rgb) {
  c.FillRect(Rect{x1, y1, x2 + 1, y2 + 1}.Normalized(), rgb);
}

// Halves round away from zero: 7.5 becomes 8 and -7.5 becomes -8. The circle code depends on this
// for its half-pixel steps.
int Round(double v) { return static_cast<int>(std::lround(v)); }

const Image& SourceImage(int image) { return Draw_Image(image); }

// Corners in order; -1 for dx or dy keeps the source's place.
struct BlitPlan {
  Rect src;  // inclusive corners in order, as right/bottom + 1
  Point dest;
};
// The corners are put in order before -1 is replaced, so "keep the place" means the left or top
// edge whichever way round the caller gave them. For (10, 20)-(19, 29) with dx = dy = -1 the
// source is 10 x 10 pixels and the destination is (10, 20). A real destination of -1 can't be
// asked for.
BlitPlan PlanBlit(int x1, int y1, int x2, int y2, int dx, int dy) {
  Rect r = Rect{x1, y1, x2, y2}.Normalized();
  if (dx == -1) dx = r.left;
  if (dy == -1) dy = r.top;
  return BlitPlan{Rect{r.left, r.top, r.right + 1, r.bottom + 1}, Point{dx, dy}};
}

// Unlike PlanBlit, the right and bottom edges are left out: corners 0 and 20 copy 20 pixels, not
// 21. A piece without width or height is dropped before its key pixel is read, and -1 has no
// special meaning for dx or dy.
void MaskedCopy(const Image& sheet, int x1, int y1, int x2, int y2, int dx, int dy) {
  Rect r = Rect{x1, y1, x2, y2}.Normalized();
  const int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return;
  // The key is the piece's own pixel (1, 1).
  const Rgb key = Rgb::FromPixel(sheet.At(r.left + 1, r.top + 1));
  Current().CopyKeyed(Rect{dx, dy, dx + w, dy + h}, sheet, Rect{r.left, r.top, r.left + w, r.top + h}, key);
}

// The font choice is shared by both targets, while each canvas has its own selected font. Setting
// it on the canvas at every call keeps the two in step after a change of target.
void SelectFontOn(Canvas& c, int font) {
  Font_Apply(font, T().font);
  c.SetFont(T().font.font);
}

// kTransparent is tested before the palette, so palette colour 1 can't serve as a text background.
// An index without a colour also gives transparent text.
void SetTextColours(Canvas& c, Rgb ink, int background) {
  c.SetTextColor(ink);
  std::optional<Rgb> back = background == kTransparent ? std::nullopt : Palette_Colour(background);
  if (back) {
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Opaque);
    c.SetBackgroundColor(*back);
  } else {
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  }
}

// Draws `text` through a font derived from the current one (vertical and large text).
void DerivedText(int x, int y, int align, int font, Rgb ink, int background, std::string_view text,
                 bool vertical) {
  Canvas& c = Current();
  SelectFontOn(c, font);
  // The copy keeps the undamaged font and its baseline; only f is altered, and the saved font goes
  // back on the canvas at the end so that it matches the shared choice again.
  const FontChoice saved = T().font;
  plat::gfx::Font f = saved.font;
  // The bold variant of a font is its index plus kFontBold, so taking that off lets base font 2 be
  // recognised in both forms. Font 2 is drawn narrow at weight 400; other fonts are heavy when
  // horizontal, and when vertical only if they already weigh 600 or more.
  const int base = font >= kFontBold ? font - kFontBold : font;
  f.escapement = vertical ? 900 : 0;
  if (!vertical) f.height = 14;
  if (base == 2) {
    f.width = 4;
    f.weight = 400;
  } else if (!vertical || f.weight >= 600) {
    f.weight = 999;
  } else {
    f.weight = 400;
  }
  c.SetFont(f);
  const plat::gfx::Size ext = plat::gfx::TextExtent(f, text);
  const int cx = ext.width, cy = ext.height;
  switch (align) {
    case kAlignCentreX: x -= cx / 2; break;
    // Vertical text climbs from its start point, so centring moves the start down: with a length
    // of 60 and y = 300 it starts from 330 and rises to 270, before the baseline is added.
    case kAlignCentreY: y += cx / 2; break;
    case kAlignCentre: x -= cx / 2; y -= cy / 2; break;
    case kAlignRight: x -= cx; break;
    default: break;
  }
  SetTextColours(c, ink, background);
  const int ty = y + saved.baseline;
  c.TextOut(x, ty, text);
  c.SetFont(saved.font);
  if (vertical) {
    // For vertical text the extent's width is the distance climbed and its height is the thickness
    // across, so the two change places in the rectangle.
    Report(x, ty - cx, x + cy, ty);
  } else {
    Report(x, y, x + cx, y + cy);
  }
}

}  // namespace

// ---- Images ----

plat::gfx::Status Draw_LoadScreenImagesFrom(plat::sys::ModuleId module) {
  auto skin = plat::gfx::LoadPicture(module, kPictureSkin);
  auto back = plat::gfx::LoadPicture(module, kPictureBackground);
  auto objects = plat::gfx::LoadPicture(module, kPictureObjects);
  auto knobs = plat::gfx::LoadPicture(module, kPictureKnobs);
  // All four pictures must load before the table is touched; a failure returns here and leaves the
  // earlier images and canvases in use.
  for (const auto* p : {&skin, &back, &objects, &knobs})
    if (!p->ok()) return plat::gfx::Status::Fail(p->error());
  ImageTable& t = T();
  t.images[kImageSkin] = std::move(skin).value();
  t.images[kImageBackground] = std::move(back).value();
  t.images[kImageBackBuffer] = t.images[kImageBackground];
  Image& noise = t.images[kImageNoise];
  // The copy only gives the noise the background's size; every pixel is overwritten below.
  noise = t.images[kImageBackground];
  for (int y = 0; y < noise.height(); ++y) {
    std::uint32_t* row = noise.Row(y);
    for (int x = 0; x < noise.width(); ++x) {
      // RandomBelow(40) gives 0 to 39, so the grey lies between 80 and 119. The same value goes
      // into red, green and blue, under an opaque alpha byte.
      const std::uint32_t g = static_cast<std::uint32_t>(plat::sys::RandomBelow(40) + 80);
      row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  }
  t.objects = std::move(objects).value();
  t.knobs = std::move(knobs).value();
  // The canvases hold the images by address; they are rebuilt over the new pixels.
  t.back_canvas = std::make_unique<Canvas>(t.images[kImageBackBuffer]);
  // The old back buffer canvas has just been freed, so the selection must move to the new one
  // before anything draws.
  t.current = t.back_canvas.get();
  t.popup_canvas.reset();
  t.pen = Point{};
  return plat::gfx::Status::Ok();
}

void Draw_LoadScreenImages() {
  if (!Draw_LoadScreenImagesFrom(plat::sys::ThisModule())) Fatal_OutOfMemory();
}

Image& Draw_Image(int image) {
  if (image < 0 || image > 3) image = kImageBackBuffer;
  return T().images[static_cast<std::size_t>(image)];
}

const Image& Draw_ObjectsSheet() { return T().objects; }
const Image& Draw_KnobSheet() { return T().knobs; }

void Draw_SetPopupImage(Image* image) {
  ImageTable& t = T();
  // Has to be worked out before the popup canvas is replaced, because afterwards current could
  // point to a freed canvas. If the popup was the target, drawing moves to the new picture, or
  // with null back to the back buffer through Current().
  const bool was_current = t.popup_canvas && t.current == t.popup_canvas.get();
  t.popup_image = image;
  t.popup_canvas = image ? std::make_unique<Canvas>(*image) : nullptr;
  if (was_current) t.current = t.popup_canvas ? t.popup_canvas.get() : nullptr;
}

void Draw_SelectTarget(int target) {
  ImageTable& t = T();
  // Called for its side effect: it creates the back buffer's canvas, so the pointer taken on the
  // next line is not null.
  Current();
  t.current = target == 1 && t.popup_canvas ? t.popup_canvas.get() : t.back_canvas.get();
}

// Don't keep the reference: loading the pictures or setting the popup image replaces canvases, and
// selecting a target changes which one is meant.
Canvas& Draw_Canvas() { return Current(); }

// ---- Colours ----

int Draw_NearestPaletteIndex(Rgb rgb) {
  // The images are 32-bit: every colour is displayable as it is.
  return Palette_FindExact(Current().NearestColor(rgb));
}

Rgb Draw_GetPixel(int x, int y) { return Current().GetPixel(x, y); }

int Draw_GetImagePixelIndex(int x, int y, int image) {
  const Image& img = Draw_Image(image);
  if (!img.Inside(x, y)) return kNoPaletteIndex;
  return Draw_NearestPaletteIndex(Rgb::FromPixel(img.At(x, y)));
}

// The points are fixed places in the skin picture, so new skin artwork must keep its swatches
// there. The answer has a zero top byte and therefore can't be mistaken for kNoSwatch.
std::uint32_t Draw_KindSwatchColour(int code) {
  Point p;
  switch (code) {
    case 0: p = {70, 200}; break;
    case 1: p = {70, 250}; break;
    case 2: case 56: case 58: p = {290, 110}; break;
    case 3: case 57: case 59: p = {360, 110}; break;
    case 4: case 60: case 62: p = {440, 110}; break;
    case 5: case 61: case 63: p = {520, 110}; break;
    default: return kNoSwatch;
  }
  return Rgb::FromPixel(Draw_Image(kImageSkin).At(p.x, p.y)).ToColorRef();
}

// ---- Pixels, lines, rectangles ----

void Draw_Pixel(int x, int y, int colour) {
  // A colour outside the palette paints nothing, yet the rectangle is still reported; the other
  // primitives that take a palette index mostly follow the same rule.
  if (auto c = Palette_Colour(colour)) Current().SetPixel(x, y, *c);
  Report(x, y, x, y);
}

void Draw_PixelRgb(int x, int y, Rgb rgb) { Current().SetPixel(x, y, rgb); }

void Draw_Marker(int x, int y, int w, int h, int colour) {
  Canvas& c = Current();
  if (auto ink = Palette_Colour(colour)) RawFill(c, x, y, x + w, y + h, *ink);
  // The corners are painted after the fill, which would otherwise cover them, and also when the
  // fill colour is unknown.
  const Rgb corner = *Palette_Colour(0);
  for (Point p : {Point{x, y}, Point{x + w, y}, Point{x, y + h}, Point{x + w, y + h}}) c.SetPixel(p.x, p.y, corner);
  Report(x, y, x + w, y + h);
}

void Draw_MoveTo(int x, int y) { T().pen = Point{x, y}; }

// The pen lives in the table, not in the canvas, whose own position is moved by every line drawn.
// It is therefore shared by both targets and survives Draw_SelectTarget.
void Draw_LineTo(int x, int y, int colour) {
  const Point from = T().pen;
  Draw_Line(from.x, from.y, x, y, colour);
  T().pen = Point{x, y};
}

void Draw_LineAndMove(int x1, int y1, int x2, int y2, int colour) {
  Draw_Line(x1, y1, x2, y2, colour);
  T().pen = Point{x2, y2};
}

void Draw_Line(int x1, int y1, int x2, int y2, int colour) {
  if (auto c = Palette_Colour(colour)) RawLine(Current(), x1, y1, x2, y2, *c);
  Report(x1, y1, x2, y2);
}

void Draw_LineRgb(int x1, int y1, int x2, int y2, Rgb rgb) { RawLine(Current(), x1, y1, x2, y2, rgb); }

// Each line omits its end point, and its neighbours fill the gaps. For (0, 0)-(10, 5) the top
// stops at x = 9 and the right line supplies (10, 0), the bottom line supplies (0, 5), and only
// (10, 5) stays empty.
void Draw_Rect(int x1, int y1, int x2, int y2, int colour) {
  Draw_Line(x1, y1, x2, y1, colour);
  Draw_Line(x1, y2, x2, y2, colour);
  Draw_Line(x1, y1, x1, y2, colour);
  Draw_Line(x2, y1, x2, y2, colour);
}

void Draw_FillRectLines(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y < y2; ++y) Draw_Line(x1, y, x2, y, colour);
}

void Draw_FillRect(int x1, int y1, int x2, int y2, int style, int colour) {
  Canvas& c = Current();
  if (auto ink = Palette_Colour(colour)) RawFill(c, x1, y1, x2, y2, *ink);
  if (style == 2) {
    const Rgb dot = *Palette_Colour(10);
    // The checker is anchored to the rectangle, not to the screen: with x1 = 4 the first row has
    // dots at 5, 7, 9 and the second at 4, 6, 8. These loops need the corners in order.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1 + ((y - y1) % 2 == 0 ? 1 : 0); x <= x2; x += 2) c.SetPixel(x, y, dot);
  }
  Report(x1, y1, x2, y2);
}

void Draw_FillRectRgb(int x1, int y1, int x2, int y2, Rgb rgb) {
  // No 1 is added to the far corner here, so (0, 0)-(10, 10) paints 100 pixels where Draw_FillRect
  // paints 121.
  Current().FillRect(Rect{x1, y1, x2, y2}.Normalized(), rgb);
  Report(x1, y1, x2, y2);
}

void Draw_ShadeRect(int x1, int y1, int x2, int y2, int type) {
  const Rgb shade = type == 2 ? Rgb::FromHex(0x777777) : type == 31 ? Rgb::FromHex(0xF9D36A) : Rgb::FromHex(0x649F64);
  RawFill(Current(), x1, y1, x2, y2, shade);
  Report(x1, y1, x2, y2);
}

// ---- Circles ----

void Draw_Circle(int cx, int cy, int r, int colour) {
  if (auto ink = Palette_Colour(colour)) {
    Canvas& c = Current();
    const double big_r = r + 0.5;
    const int top = Round(cy - r - 0.5);
    // Four chains of short lines start at the bottom and top of the circle and run outward to the
    // right and left, one for each quarter. Each segment begins at the previous one's end, which
    // paints the pixel that line left out.
    Point rl{cx, cy + r}, ru{cx, top}, ll{cx, cy + r}, lu{cx, top};
    auto chain = [&](Point& from, int x, int y) {
      RawLine(c, from.x, from.y, x, y, *ink);
      from = Point{x, y};
    };
    // Half steps keep the steep sides smooth. For r = 2, u takes 1, 1.5, 2 and 2.5; at 2.5 the
    // height a is 0, so the upper and lower chains meet on row cy. With r = 0 the loop doesn't run
    // and nothing is drawn.
    for (double u = 1; u <= big_r; u += 0.5) {
      const double a = std::sqrt(big_r * big_r - u * u);
      chain(rl, Round(cx + u), Round(cy + a));
      chain(ru, Round(cx + u), Round(cy - a));
      chain(ll, Round(cx - u - 0.5), Round(cy + a));
      chain(lu, Round(cx - u - 0.5), Round(cy - a));
    }
  }
  Report(cx - r, cy - r, cx + r, cy + r);
}

void Draw_FilledCircle(int cx, int cy, int r, int ry, int fill, int outline) {
  if (auto ink = Palette_Colour(fill)) {
    Canvas& c = Current();
    RawLine(c, cx - r, cy, cx + r, cy, *ink);
    const double big_r = r + 0.5;
    // Half steps visit some rows twice, in the same colour, so the wider line decides the row.
    // With r = 2 and cy = 10, h = 1.5 and h = 2 both land on row 12. At h = 2.5 the line has no
    // length and paints nothing.
    for (double h = 1; h <= big_r; h += 0.5) {
      const double m = std::sqrt(big_r * big_r - h * h);
      RawLine(c, Round(cx - m), Round(cy + h), Round(cx + m), Round(cy + h), *ink);
      RawLine(c, Round(cx - m), Round(cy - h), Round(cx + m), Round(cy - h), *ink);
    }
  }
  Report(cx - r, cy - ry, cx + r, cy + ry);
  // The outline comes last so that it lies over the edge of the disc.
  Draw_Circle(cx, cy, r, outline);
}

// ---- Text ----

void Draw_SelectFont(int font) { SelectFontOn(Current(), font); }

// Measuring also selects the font, so a following Draw_TextHeight answers for this one.
int Draw_TextWidth(int font, std::string_view text) {
  Canvas& c = Current();
  SelectFontOn(c, font);
  return c.TextWidth(text);
}

int Draw_TextHeight() { return T().font.text_height; }

void Draw_Text(int x, int y, int align, int font, int colour, int background, std::string_view text) {
  Canvas& c = Current();
  SelectFontOn(c, font);
  const int w = c.TextWidth(text);
  const int h = T().font.text_height;
  switch (align) {
    case kAlignCentreX: x -= w / 2; break;
    case kAlignCentreY: y -= h / 2; break;
    case kAlignCentre: x -= w / 2; y -= h / 2; break;
    case kAlignRight: x -= w; break;
    default: break;
  }
  const std::optional<Rgb> ink = Palette_Colour(colour);
  if (ink) {
    SetTextColours(c, *ink, background);
    const int ty = y + T().font.baseline;
    // Only the first '&' is a marker; later ones are drawn as text. "S&ave" is drawn as "Save",
    // then the "a" is drawn again, underlined, at the width of "S".
    const std::size_t amp = text.find('&');
    if (amp == std::string_view::npos) {
      c.TextOut(x, ty, text);
    } else {
      std::string shown(text.substr(0, amp));
      shown += text.substr(amp + 1);
      c.TextOut(x, ty, shown);
      if (amp + 1 < text.size()) {
        // The hot key once more, underlined, over itself.
        const int at = x + c.TextWidth(text.substr(0, amp));
        plat::gfx::Font underlined = T().font.font;
        underlined.underline = true;
        c.SetFont(underlined);
        // An opaque background would paint a box behind the repeated character and could cut into
        // its neighbours.
        c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
        c.TextOut(at, ty, text.substr(amp + 1, 1));
        c.SetFont(T().font.font);
      }
    }
  }
  Report(x, y, x + w, y + h);
}

void Draw_TextVertical(int x, int y, int align, int font, int colour, int background, std::string_view text) {
  const std::optional<Rgb> ink = Palette_Colour(colour);
  if (!ink) {
    // Without a colour the text is never measured, so just its start point is reported.
    Report(x, y, x, y);
    return;
  }
  DerivedText(x, y, align, font, *ink, background, text, true);
}

void Draw_TextBold14(int x, int y, int align, int font, Rgb colour, int background, std::string_view text) {
  DerivedText(x, y, align, font, colour, background, text, false);
}

void Draw_FramedLabel(int x, int y, int w, int h, int shadow, int text_colour, std::string_view text) {
  // The shadow goes first, one pixel down and right, so the frame wins where they cross. The
  // caption comes last, and its background 0 is a real palette colour, not kTransparent, so it
  // covers the frame line behind it.
  Draw_Rect(x + 1, y + 1, x + w + 1, y + h + 1, shadow);
  Draw_Rect(x, y, x + w, y + h, 22);
  Draw_Text(x + 15, y - 5, kAlignLeft, 131, text_colour, 0, text);
}

// ---- Copies ----

void Draw_Blit(int x1, int y1, int x2, int y2, int dx, int dy, int image) {
  const BlitPlan p = PlanBlit(x1, y1, x2, y2, dx, dy);
  Current().Copy(p.dest, SourceImage(image), p.src);
  // The source's right and bottom are one past the last pixel; taking 1 off reports the last
  // column and row painted.
  Report(p.dest.x, p.dest.y, p.dest.x + p.src.Width() - 1, p.dest.y + p.src.Height() - 1);
}

void Draw_BlitObjects(int x1, int y1, int x2, int y2, int dx, int dy) {
  const BlitPlan p = PlanBlit(x1, y1, x2, y2, dx, dy);
  Current().Copy(p.dest, T().objects, p.src);
}

void Draw_BlitMasked(int x1, int y1, int x2, int y2, int dx, int dy, int image) {
  MaskedCopy(SourceImage(image), x1, y1, x2, y2, dx, dy);
  Report(dx, dy, dx + std::abs(x2 - x1), dy + std::abs(y2 - y1));
}

void Draw_BlitKnob(int x1, int y1, int x2, int y2, int dx, int dy) {
  MaskedCopy(T().knobs, x1, y1, x2, y2, dx, dy);
  Report(dx, dy, dx + std::abs(x2 - x1), dy + std::abs(y2 - y1));
}

void Draw_PanelBox(int x1, int y1, int x2, int y2, int flag, int type) {
  // Laying the background first wipes what the box held before; any flag other than 1 or -1 stops
  // there.
  Draw_Blit(x1, y1, x2, y2, x1, y1, kImageBackground);
  if (flag == 1) {
    Draw_ShadeRect(x1, y1, x2, y1 + 15, type);
  } else if (flag == -1) {
    Draw_ShadeRect(x1, y1, x2, y1 + 14, 2);
    // With y1 = 100 the band fills rows 100 to 114, the background shows on 115 and 116, and the
    // noise starts at 117. Keep y2 at y1 + 17 or more: PlanBlit puts reversed corners in order
    // instead of drawing nothing.
    Draw_Blit(x1, y1 + 17, x2, y2, x1, y1 + 17, kImageNoise);
  }
}
