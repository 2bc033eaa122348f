/*
 * Paints an 800 by 600 image from top to bottom with pens, shapes, raster operations, image
 * copies, clipping, a mapping and text, and hands the image back without checking anything itself.
 * A single canvas carries its state through the whole function: pen, brush, font, raster
 * operation, clip and mapping stay as they were last set. Sections therefore depend on their
 * order, and each setting that would disturb later drawing is put back before the next section.
 * The lower part is placed by a running y that grows with the measured font heights.
 */
#include "tests/platform/gfx/demo_sheet.h"

#include <cstdio>
#include <string>

#include "platform/gfx/canvas.h"

namespace gfx_demo {

using namespace plat::gfx;

Image DrawDemoSheet() {
  Image img(800, 600, Rgb{235, 235, 228}.ToPixel());
  Canvas c(img);
  c.SetBackgroundMode(BackgroundMode::Transparent);
  const Rgb ink{20, 20, 40}, red{200, 30, 30}, blue{40, 60, 200}, green{30, 150, 60};

  // Leaves its own font and text colour set on the canvas, so a section that needs others must set
  // them after its caption.
  auto caption = [&](int x, int y, const char* text) {
    c.SetFont(MakeFont("Arial", 7));
    c.SetTextColor(ink);
    c.TextOut(x, y, text);
  };

  // Row 1: lines in the pen styles and widths, a polyline, a Bezier.
  caption(10, 4, "pens: solid dash dot dash-dot, widths 1 2 4");
  PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot};
  for (int i = 0; i < 4; ++i) {
    c.SetPen(Pen{styles[i], 1, ink});
    c.MoveTo(10, 22 + 8 * i);
    c.LineTo(150, 22 + 8 * i);
  }
  for (int i = 0; i < 3; ++i) {
    // The shift gives widths 1, 2 and 4 for i = 0, 1 and 2.
    c.SetPen(Pen{PenStyle::Solid, 1 << i, blue});
    c.MoveTo(160 + 20 * i, 20);
    c.LineTo(190 + 20 * i, 55);
  }
  c.SetPen(Pen{PenStyle::Solid, 1, red});
  Point star[] = {{260, 55}, {280, 18}, {300, 55}, {250, 32}, {310, 32}};
  c.Polyline(star);
  Point curve[] = {{320, 55}, {340, 0}, {380, 80}, {400, 20}};
  c.SetPen(Pen{PenStyle::Solid, 1, green});
  c.PolyBezier(curve);
  // Lines in all eight octants from one centre.
  c.SetPen(Pen{PenStyle::Solid, 1, ink});
  for (int i = 0; i < 16; ++i) {
    static const int dx[] = {20, 20, 10, 0, -10, -20, -20, -20, -20, -20, -10, 0, 10, 20, 20, 20};
    static const int dy[] = {0, 10, 20, 20, 20, 10, 0, -10, -20, -20, -20, -20, -20, -20, -10, -20};
    // Each line starts again at the centre, and dx and dy are read with the same index, so the two
    // tables must keep equal length and order.
    c.MoveTo(440, 38);
    c.LineTo(440 + dx[i], 38 + dy[i]);
  }

  // Row 2: shapes with solid, pattern and hollow brushes.
  caption(10, 70, "rectangle, round rectangle, ellipse, pie, polygon; solid, pattern, hollow brushes");
  Brush brushes[] = {Brush::Solid(Rgb{250, 210, 110}),
                     Brush::Pattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, kWhite, kBlack),
                     Brush::Hollow()};
  for (int b = 0; b < 3; ++b) {
    // Rows start at y = 86, 146 and 206. Shapes are 50 high, which leaves a gap of 10 for the
    // outlines, whose width grows from 1 to 3 with b.
    int y = 86 + 60 * b;
    c.SetBrush(brushes[b]);
    c.SetPen(Pen{PenStyle::Solid, b + 1, ink});
    c.Rectangle(Rect{10, y, 80, y + 50});
    c.RoundRect(Rect{90, y, 160, y + 50}, 20, 20);
    c.Ellipse(Rect{170, y, 240, y + 50});
    c.Pie(Rect{250, y, 320, y + 50}, Point{320, y}, Point{250, y});
    // The outline crosses itself, so the sheet also shows how the fill treats the enclosed middle
    // of a star.
    Point poly[] = {{330, y + 50}, {365, y}, {400, y + 50}, {330, y + 18}, {400, y + 18}};
    c.Polygon(poly);
  }

  // Raster operations and copy modes over a striped ground.
  caption(420, 70, "XOR, NOT, merge-pen-not; copy, AND, OR, invert; keyed, masked, stretched");
  for (int x = 420; x < 790; x += 10) c.FillRect(Rect{x, 86, x + 5, 140}, Rgb{90, 90, 160});
  RasterOp ops[] = {RasterOp::Xor, RasterOp::Not, RasterOp::MergePenNot};
  c.SetBrush(Brush::Solid(Rgb{0, 200, 200}));
  c.SetPen(Pen{PenStyle::Solid, 1, Rgb{200, 0, 0}});
  // The boxes span x = 420 to 470, 480 to 530 and 540 to 590, inside the stripes' height, so each
  // operation meets both stripe and paper colours.
  for (int i = 0; i < 3; ++i) {
    c.SetRasterOp(ops[i]);
    c.Rectangle(Rect{420 + 60 * i, 90, 470 + 60 * i, 135});
  }
  // Without this the shapes further down would still be combined with what lies under them.
  c.SetRasterOp(RasterOp::Copy);
  // The magenta ground is the key colour of CopyKeyed below; the ellipse stays 2 pixels off the
  // edges, so the ground remains visible around it.
  Image chip(40, 40, Rgb{255, 0, 255}.ToPixel());
  {
    Canvas cc(chip);
    cc.SetBrush(Brush::Solid(Rgb{240, 160, 0}));
    cc.SetPen(Pen{PenStyle::Solid, 1, kBlack});
    cc.Ellipse(Rect{2, 2, 38, 38});
  }
  Image mask(40, 40, kWhite.ToPixel());
  {
    Canvas mc(mask);
    mc.SetBrush(Brush::Solid(kBlack));
    // No outline is wanted here: the mask is to be black in its upper 20 rows and white in the
    // lower 20.
    mc.SetPen(Pen{PenStyle::Null, 1, kBlack});
    mc.Rectangle(Rect{0, 0, 40, 20});
  }
  CopyMode modes[] = {CopyMode::Copy, CopyMode::And, CopyMode::Or, CopyMode::InvertDest};
  // Places the 40 pixel chips in a two by two grid with 5 pixels between them: i = 3 lands at
  // (645, 135).
  for (int i = 0; i < 4; ++i) c.Copy(Point{600 + 45 * (i % 2), 90 + 45 * (i / 2)}, chip, chip.bounds(), modes[i]);
  c.CopyKeyed(Rect{420, 145, 460, 185}, chip, chip.bounds(), Rgb{255, 0, 255});
  c.CopyMasked(Point{470, 145}, chip, mask, chip.bounds());
  c.StretchCopy(Rect{520, 145, 590, 175}, chip, chip.bounds());
  c.InvertRect(Rect{700, 90, 780, 110});

  // Clip and exclude-clip, anisotropic mapping.
  caption(420, 190, "clip with an excluded hole; anisotropic mapping (x2, x0.5)");
  c.SetClipRect(Rect{420, 205, 520, 260});
  c.ExcludeClipRect(Rect{450, 220, 480, 240});
  // The fill is larger than the clip on every side, so the visible edges are those of the clip and
  // its hole.
  c.FillRect(Rect{400, 200, 540, 270}, Rgb{60, 160, 90});
  c.ResetClip();
  // One logical unit becomes 2 pixels across and half a pixel down, from (540, 205). The ellipse
  // of 60 by 100 thus covers 120 by 50 pixels.
  c.SetMapping(Point{0, 0}, Size{1, 2}, Point{540, 205}, Size{2, 1});
  c.SetBrush(Brush::Solid(Rgb{250, 210, 110}));
  c.SetPen(Pen{PenStyle::Solid, 1, ink});
  c.Ellipse(Rect{0, 0, 60, 100});
  c.Rectangle(Rect{70, 0, 120, 100});
  c.ResetMapping();

  // Fonts: every mapped face at the sizes the programs use.
  struct FaceSizes {
    const char* face;
    // A zero ends the list, so at most four sizes fit and the last slot must stay 0.
    int sizes[5];
  };
  const FaceSizes faces[] = {{"Arial", {7, 8, 9, 16, 0}},      {"MS Sans Serif", {8, 10, 0}},
                             {"Tahoma", {8, 9, 0}},              {"Lucida Sans", {9, 12, 0}},
                             {"Lucida Console", {9, 10, 0}},     {"Terminal", {8, 9, 0}},
                             {"Small Fonts", {6, 7, 0}}};
  int y = 270;
  c.SetTextColor(ink);
  for (const auto& f : faces) {
    for (int i = 0; f.sizes[i]; ++i) {
      for (int bold = 0; bold < 2; ++bold) {
        Font font = MakeFont(f.face, f.sizes[i], bold ? 700 : 400);
        c.SetFont(font);
        char text[120];
        // The last three bytes lie above ASCII and go through the code page conversion; 0x80 is
        // the euro sign.
        std::snprintf(text, sizeof text, "%s %d%s: The quick brown fox 0123456789 \xE9\xE8\x80", f.face,
                      f.sizes[i], bold ? " bold" : "");
        c.TextOut(bold ? 420 : 10, y, text);
      }
      // Advances once for each pair, by the height of the bold font, which was set last.
      y += c.Metrics().height + 1;
    }
  }
  // Italic, underline, width, opaque background, rotated text, hot keys, laid-out text.
  Font special = MakeFont("Arial", 9);
  special.italic = true;
  special.underline = true;
  c.SetFont(special);
  c.TextOut(10, y + 4, "Italic underlined");
  Font narrow = MakeFont("Arial", 9);
  narrow.width = 4;
  c.SetFont(narrow);
  c.TextOut(160, y + 4, "Condensed to width 4");
  c.SetFont(MakeFont("Arial", 9));
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.SetBackgroundColor(Rgb{255, 255, 150});
  c.TextOut(300, y + 4, "Opaque background");
  c.SetBackgroundMode(BackgroundMode::Transparent);
  Font up;
  up.face = "Lucida Sans";
  up.height = 12;
  up.width = 7;
  up.weight = 999;
  // The angle is in tenths of a degree: 900 makes the text read upward from (760, 590), right of
  // the box that ends at x = 740.
  up.escapement = 900;
  c.SetFont(up);
  c.TextOut(760, 590, "KAVI DSP LINE");
  c.SetFont(MakeFont("Arial", 9));
  Rect box{440, y + 4, 740, 590};
  c.SetPen(Pen{PenStyle::Dot, 1, ink});
  c.SetBrush(Brush::Hollow());
  c.Rectangle(box);
  Rect inner{box.left + 4, box.top + 2, box.right - 4, box.bottom};
  // Single ampersands underline the S, L and x, while the doubled one prints as a plain ampersand.
  c.DrawText(inner, "&Save, &Load && E&xit: a long laid-out text that the layer breaks at the "
             "spaces so that it fits the box, centred line by line.", text_flags::kCenter | text_flags::kWordBreak);
  return img;
}

}  // namespace gfx_demo
