#pragma once
// The drawing toolkit: the screen images, and the primitives every self-drawn screen,
// popup, widget and grid draws with. GUI thread only.
//
// Coordinates are pixels of the 800 x 600 images; colours are palette indexes
// (palette.h) unless an argument says RGB; fonts are font indexes (fonts.h). Every
// primitive is clipped to its target. A primitive that reports passes the rectangle it
// painted (left, top, right, bottom) to Playlist_CheckAutoHide, so that the floating play
// list hides when the screen draws under it; compound primitives report through their
// parts.

#include <cstdint>
#include <string_view>

#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/gfx/outcome.h"
#include "platform/sys/module.h"

// The images of the image table.
inline constexpr int kImageSkin = 0;        // picture "COMP": the console look and swatches
inline constexpr int kImageBackground = 1;  // the main window's background picture
inline constexpr int kImageBackBuffer = 2;  // what the main loop shows
inline constexpr int kImageNoise = 3;       // grey noise, 80..119
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

// Pictures of the module that loads them (art/deskora.cpp).
inline constexpr const char* kPictureSkin = "COMP";
inline constexpr const char* kPictureBackground = "MAINBACK";
inline constexpr const char* kPictureObjects = "IMAGE11";
inline constexpr const char* kPictureKnobs = "ROTATIFS";

// The value Draw_KindSwatchColour answers for a code without a swatch.
inline constexpr std::uint32_t kNoSwatch = 0x1FFFFFFF;

// Text alignment codes.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCentreX = 1;
inline constexpr int kAlignCentreY = 2;
inline constexpr int kAlignCentre = 3;
inline constexpr int kAlignRight = 4;
// The background argument that leaves the pixels under the text.
inline constexpr int kTransparent = 1;

// ---- Images ----

// Creates the four images and the sprite sheets from this binary's pictures, fills the
// noise and selects the back buffer. A failure ends the program (Fatal_OutOfMemory).
void Draw_LoadScreenImages();
// The same from the pictures of `module`, reporting a failure instead.
plat::gfx::Status Draw_LoadScreenImagesFrom(plat::sys::ModuleId module);
// Image 0..3 (the back buffer for any other number).
plat::gfx::Image& Draw_Image(int image);
const plat::gfx::Image& Draw_ObjectsSheet();
const plat::gfx::Image& Draw_KnobSheet();

// 0: the back buffer; 1: the popup form's picture when one is set, else the back buffer.
void Draw_SelectTarget(int target);
// The popup form's picture (null: none). The image must stay until it is cleared.
void Draw_SetPopupImage(plat::gfx::Image* image);
plat::gfx::Canvas& Draw_Canvas();

// ---- Colours ----

// The first palette index of exactly this colour; 255 when none is.
int Draw_NearestPaletteIndex(plat::gfx::Rgb rgb);
plat::gfx::Rgb Draw_GetPixel(int x, int y);
int Draw_GetImagePixelIndex(int x, int y, int image);
// The skin pixel of a strip-kind swatch as 0x00BBGGRR; kNoSwatch for other codes.
std::uint32_t Draw_KindSwatchColour(int code);

// ---- Pixels, lines, rectangles ----

void Draw_Pixel(int x, int y, int colour);
void Draw_PixelRgb(int x, int y, plat::gfx::Rgb rgb);  // not reported
// (x, y)-(x + w, y + h) inclusive, then its corners in colour 0.
void Draw_Marker(int x, int y, int w, int h, int colour);
void Draw_MoveTo(int x, int y);
void Draw_LineTo(int x, int y, int colour);
void Draw_LineAndMove(int x1, int y1, int x2, int y2, int colour);
// The end point is not painted.
void Draw_Line(int x1, int y1, int x2, int y2, int colour);
void Draw_LineRgb(int x1, int y1, int x2, int y2, plat::gfx::Rgb rgb);  // not reported
// Four lines: top, bottom, left, right; (x2, y2) stays unpainted.
void Draw_Rect(int x1, int y1, int x2, int y2, int colour);
// Lines (x1, y)-(x2, y) for y1 <= y < y2.
void Draw_FillRectLines(int x1, int y1, int x2, int y2, int colour);
// Inclusive; style 2 overlays a checker in colour 10, from x1 + 1 on the first row.
void Draw_FillRect(int x1, int y1, int x2, int y2, int style, int colour);
// Right and bottom edges excluded.
void Draw_FillRectRgb(int x1, int y1, int x2, int y2, plat::gfx::Rgb rgb);
// Inclusive, in 777777 (type 2), F9D36A (type 31) or 649F64 (any other type).
void Draw_ShadeRect(int x1, int y1, int x2, int y2, int type);

// ---- Circles ----

void Draw_Circle(int cx, int cy, int r, int colour);
// The disc, then its outline; reported as (cx - r, cy - ry, cx + r, cy + ry).
void Draw_FilledCircle(int cx, int cy, int r, int ry, int fill, int outline);

// ---- Text ----

// Selects a font index on the current canvas (an unknown index keeps the font).
void Draw_SelectFont(int font);
int Draw_TextWidth(int font, std::string_view text);
// The text height of the font selected last.
int Draw_TextHeight();
// An '&' underlines the next character (a trailing '&' is dropped).
void Draw_Text(int x, int y, int align, int font, int colour, int background, std::string_view text);
// Reading upward.
void Draw_TextVertical(int x, int y, int align, int font, int colour, int background,
                       std::string_view text);
// 14 pixels high, heavy.
void Draw_TextBold14(int x, int y, int align, int font, plat::gfx::Rgb colour, int background,
                     std::string_view text);
// A frame with a shadow and its caption in the top edge.
void Draw_FramedLabel(int x, int y, int w, int h, int shadow, int text_colour, std::string_view text);

// ---- Copies ----

// (x1, y1)-(x2, y2) inclusive of image 0..3 to (dx, dy); -1 keeps x1 or y1.
void Draw_Blit(int x1, int y1, int x2, int y2, int dx, int dy, int image);
// From the objects sheet; not reported.
void Draw_BlitObjects(int x1, int y1, int x2, int y2, int dx, int dy);
// A (x2 - x1) x (y2 - y1) piece whose colour at its pixel (1, 1) is transparent.
void Draw_BlitMasked(int x1, int y1, int x2, int y2, int dx, int dy, int image);
// Draw_BlitMasked from the knob sheet.
void Draw_BlitKnob(int x1, int y1, int x2, int y2, int dx, int dy);
// The background under (x1, y1)-(x2, y2) with a header band (flag 1) or a grey band over
// noise (flag -1).
void Draw_PanelBox(int x1, int y1, int x2, int y2, int flag, int type);
