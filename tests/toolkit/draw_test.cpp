// The drawing toolkit: the pixel rules of each primitive, text placement, copies, circles,
// the palette and what each primitive reports to the play list's auto-hide check.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "deskora/toolkit/fonts.h"
#include "tests/support/autohide_probe.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

using plat::gfx::Image;
using plat::gfx::Rgb;
using Report = std::array<int, 4>;

// Outline and disc of radius 0..4 around (20, 20), from x - r - 2 and y - r - 1: the chains of
// segments leave their end points, as every line does.
const char* const kGoldenCircles[] = {
    "....\n....\n....\n",
    "......\n..###.\n......\n..###.\n......\n",
    "........\n..#####.\n..#...#.\n........\n.#.....#\n..#####.\n........\n",
    "..........\n...#####..\n..#.....#.\n.#.......#\n..........\n.#.......#\n..#.....#.\n...#####..\n..........\n",
    "............\n...#######..\n..##.....##.\n..#.......#.\n.#.........#\n............\n.#.........#\n..#.......#.\n..##.....##.\n...#######..\n............\n",
};
// A picture of radius r has 2r + 3 rows of 2r + 4 characters, so radius 1 gives 5 rows of 6. The
// gaps belong to the expected shape: the middle row of radius 1 is "..##..", without the pixel at
// x + 1. Fill and outline both show as '#', so these texts check the shape and not the colours.
const char* const kGoldenDiscs[] = {
    "....\n....\n....\n",
    "......\n..###.\n..##..\n..###.\n......\n",
    "........\n..#####.\n..#####.\n..####..\n.#####.#\n..#####.\n........\n",
    "..........\n...#####..\n..#######.\n.#######.#\n..######..\n.#######.#\n..#######.\n...#####..\n..........\n",
    "............\n...#######..\n..#########.\n..#########.\n.#########.#\n..########..\n.#########.#\n..#########.\n..#########.\n...#######..\n............\n",
};

// Holds the two ways the tests read the back buffer: Painted lists coordinates for exact
// comparison, and Picture renders a small window as text that can be read in a failure message.
class DrawTest : public ToolkitTest {
 protected:
  // The pixels of the back buffer that are not the cleared colour, as "x,y" texts.
  static std::vector<std::string> Painted(int x0, int y0, int x1, int y1, int background = 25) {
    // The scan goes row by row, left to right, with all four limits included, so an expected list
    // must be written in that order. A primitive that paints in the background colour itself
    // leaves no trace here, which is why the tests draw in other colours.
    std::vector<std::string> out;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (At(x, y) != Colour(background)) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
  // The painted pixels around (cx, cy) as rows of '#' and '.'.
  static std::string Picture(int cx, int cy, int r) {
    // The window reaches r + 2 to the left but only r + 1 to the right, above and below, and the
    // golden texts are laid out for just that window. Changing a limit here shifts or resizes all
    // of them.
    std::string s;
    for (int y = cy - r - 1; y <= cy + r + 1; ++y) {
      for (int x = cx - r - 2; x <= cx + r + 1; ++x) s += At(x, y) == Colour(25) ? '.' : '#';
      s += '\n';
    }
    return s;
  }
};

TEST_F(DrawTest, PaletteValuesAndLookup) {
  // With 255 entries the last valid index is 254, so 255 and -1 are the nearest values on either
  // side that must answer no colour.
  EXPECT_EQ(kPaletteSize, 255);
  EXPECT_EQ(Colour(0), Rgb::FromHex(0x8E8E8E));
  EXPECT_EQ(Colour(25), Rgb::FromHex(0x07080A));
  EXPECT_EQ(Colour(158), Rgb::FromHex(0xFFFFFF));
  EXPECT_EQ(Colour(226), Rgb::FromHex(0xFDFDFD));
  EXPECT_EQ(Colour(254), Rgb::FromHex(0x768573));
  EXPECT_FALSE(Palette_Colour(255).has_value());
  EXPECT_FALSE(Palette_Colour(-1).has_value());
  EXPECT_EQ(Draw_NearestPaletteIndex(Rgb::FromHex(0x649F64)), 29);
  // Despite its name the lookup does not settle for the closest entry: a colour that is not in the
  // palette answers kNoPaletteIndex.
  EXPECT_EQ(Draw_NearestPaletteIndex(Rgb::FromHex(0x123456)), kNoPaletteIndex);
  // A colour in two entries answers the first.
  EXPECT_EQ(Draw_NearestPaletteIndex(Colour(73)), Palette_FindExact(Colour(73)));
}

TEST_F(DrawTest, ColoursOutsideThePaletteDrawNothing) {
  Clear();
  Draw_Pixel(5, 5, kNoPaletteIndex);
  Draw_Line(0, 10, 20, 10, 300);
  Draw_FillRect(0, 20, 10, 30, 0, -4);
  // Only the text colour is invalid here, the background 0 is a real entry. Nothing may appear all
  // the same, not even the filled ground behind the text.
  Draw_Text(0, 40, kAlignLeft, 2, kNoPaletteIndex, 0, "TEXT");
  EXPECT_TRUE(Painted(0, 0, 60, 60).empty());
}

TEST_F(DrawTest, EdgeRules) {
  // Each primitive has its own rule for its far edges, and callers depend on them. The rectangle's
  // missing corner follows from its four lines, each of which leaves out its end point: the top
  // line stops before (5, 2), where the right one starts, but the bottom and right lines both end
  // at (5, 4), so no line paints it.
  const struct {
    const char* name;
    void (*draw)();
    std::vector<std::string> painted;  // inside (0..12, 0..12)
  } cases[] = {
      {"Rect leaves its far corner", [] { Draw_Rect(2, 2, 5, 4, 4); },
       {"2,2", "3,2", "4,2", "5,2", "2,3", "5,3", "2,4", "3,4", "4,4"}},
      {"Line leaves its end point", [] { Draw_Line(2, 3, 6, 3, 4); }, {"2,3", "3,3", "4,3", "5,3"}},
      {"FillRect is inclusive", [] { Draw_FillRect(2, 2, 3, 3, 0, 4); }, {"2,2", "3,2", "2,3", "3,3"}},
      {"FillRectRgb leaves right and bottom", [] { Draw_FillRectRgb(2, 2, 4, 4, Rgb::FromHex(0xFFFFFF)); },
       {"2,2", "3,2", "2,3", "3,3"}},
      {"FillRectLines leaves y2", [] { Draw_FillRectLines(2, 2, 4, 4, 4); }, {"2,2", "3,2", "2,3", "3,3"}},
      {"Pixel", [] { Draw_Pixel(7, 8, 4); }, {"7,8"}},
  };
  for (const auto& c : cases) {
    Clear();
    c.draw();
    EXPECT_EQ(Painted(0, 0, 12, 12), c.painted) << c.name;
  }
  // The marker's corners are colour 0, the rest its colour.
  Clear();
  // The marker covers x to x + width and y to y + height inclusive: 2 to 5 by 2 to 4 here, which
  // makes the 12 painted pixels counted below.
  Draw_Marker(2, 2, 3, 2, 4);
  for (auto [x, y] : {std::pair{2, 2}, {5, 2}, {2, 4}, {5, 4}}) EXPECT_EQ(At(x, y), Colour(0)) << x << "," << y;
  EXPECT_EQ(At(3, 3), Colour(4));
  EXPECT_EQ(At(5, 3), Colour(4));
  EXPECT_EQ(Painted(0, 0, 12, 12).size(), 12u);
  // The checker of style 2: colour 10 from x1 + 1 on the first row, from x1 on the next.
  Clear();
  Draw_FillRect(2, 2, 6, 4, 2, 4);
  // A stands for the given colour 4 and C for colour 10. The rectangle 2..6 by 2..4 includes its
  // corners, hence five letters in each of three rows.
  const std::string rows[] = {"ACACA", "CACAC", "ACACA"};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(At(2 + x, 2 + y), Colour(rows[y][x] == 'C' ? 10 : 4)) << x << "," << y;
}

TEST_F(DrawTest, LinesMoveThePen) {
  Clear();
  // A line paints its start but not its end, and leaves the pen on the end, so a chain has no gaps
  // and only its last point stays open. The first chain paints 1 to 3 on row 1, then (4, 1) and
  // (4, 2), and never (4, 3). Draw_LineAndMove leaves the pen at (8, 10), where the last line
  // begins.
  Draw_MoveTo(1, 1);
  Draw_LineTo(4, 1, 4);
  Draw_LineTo(4, 3, 4);
  Draw_LineAndMove(8, 8, 8, 10, 4);
  Draw_LineTo(10, 10, 4);
  EXPECT_EQ(Painted(0, 0, 12, 12), (std::vector<std::string>{"1,1", "2,1", "3,1", "4,1", "4,2", "8,8", "8,9", "8,10", "9,10"}));
}

TEST_F(DrawTest, CirclesAreTheirGoldenShapes) {
  for (int r = 0; r <= 4; ++r) {
    // The buffer is cleared before the outline and again before the disc; otherwise the outline's
    // pixels would fill gaps that the disc is expected to have.
    Clear();
    Draw_Circle(20, 20, r, 4);
    const std::string outline = Picture(20, 20, r);
    Clear();
    Draw_FilledCircle(20, 20, r, r, 27, 4);
    const std::string filled = Picture(20, 20, r);
    EXPECT_EQ(outline, kGoldenCircles[r]) << "r " << r << "\n" << outline;
    EXPECT_EQ(filled, kGoldenDiscs[r]) << "r " << r << "\n" << filled;
  }
}

TEST_F(DrawTest, TextAlignmentCodes) {
  std::string text = "Level";
  while (Draw_TextWidth(3, text) % 2 == 0) text += "1";
  const int w = Draw_TextWidth(3, text);
  ASSERT_EQ(w % 2, 1) << "an odd width shows the truncation";
  const int h = 13;  // font 3
  // The expected rectangles use the same whole number division as the toolkit. With a width of 31,
  // for example, centring gives 100 - 15 = 85 on the left and 85 + 31 = 116 on the right; the
  // height 13 gives 50 - 6 = 44 and 57. Writing the right edge as 100 + w / 2 would be one short.
  const struct {
    int align;
    Report report;
  } cases[] = {{kAlignLeft, {100, 50, 100 + w, 50 + h}},
               {kAlignCentreX, {100 - w / 2, 50, 100 - w / 2 + w, 50 + h}},
               {kAlignCentreY, {100, 50 - h / 2, 100 + w, 50 - h / 2 + h}},
               {kAlignCentre, {100 - w / 2, 50 - h / 2, 100 - w / 2 + w, 50 - h / 2 + h}},
               {kAlignRight, {100 - w, 50, 100, 50 + h}}};
  AutoHideProbe probe;
  for (const auto& c : cases) {
    const auto draw = [&] { Draw_Text(100, 50, c.align, 3, 4, kTransparent, text); };
    EXPECT_TRUE(probe.Reports(draw, c.report[0], c.report[1], c.report[2], c.report[3])) << c.align;
  }
}

// Draws with the toolkit and straight on a canvas, and compares.
class TextPixels : public DrawTest {
 protected:
  // Builds the reference picture without the toolkit's text code: the font comes from Font_Apply,
  // and its baseline offset is added to y, so font 1 with its offset of -4 puts text asked for at
  // 20 out at 16. With underline_first the first character is drawn a second time, underlined,
  // over the plain one.
  static Image Direct(int font, int x, int y, std::string_view text, bool underline_first = false) {
    FontChoice f;
    Font_Apply(font, f);
    // Size, ground colour 25 and text colour 4 must stay the same as in Toolkit below, since the
    // two images are compared whole.
    Image img(200, 60, Colour(25).ToPixel());
    plat::gfx::Canvas c(img);
    c.SetFont(f.font);
    c.SetTextColor(Colour(4));
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    c.TextOut(x, y + f.baseline, text);
    if (underline_first) {
      f.font.underline = true;
      c.SetFont(f.font);
      c.TextOut(x, y + f.baseline, text.substr(0, 1));
    }
    return img;
  }
  // Draws the same text through Draw_Text on a cleared back buffer and cuts out the area that
  // Direct covers. It overwrites the back buffer, so the pixels of an earlier call survive only in
  // the image it returned.
  static Image Toolkit(int font, int x, int y, std::string_view text, int background = kTransparent) {
    Clear();
    Draw_Text(x, y, kAlignLeft, font, 4, background, text);
    return Back().Crop(plat::gfx::Rect{0, 0, 200, 60});
  }
};

TEST_F(TextPixels, BaselineOffsetsAndBoldFont1) {
  FontChoice f;
  ASSERT_TRUE(Font_Apply(1, f));
  EXPECT_EQ(f.baseline, -4);
  EXPECT_GE(f.font.weight, 600) << "font 1 is always bold";
  // Index -1 is a font of its own and not an error value; the indices refused below are -2 and 6,
  // on either side of the range. Its text height is 0, so code that relies on the height must
  // allow for that.
  ASSERT_TRUE(Font_Apply(-1, f));
  EXPECT_EQ(f.baseline, -2);
  EXPECT_EQ(f.text_height, 0);
  ASSERT_TRUE(Font_Apply(4 + kFontBold, f));
  EXPECT_EQ(f.baseline, 0);
  EXPECT_GE(f.font.weight, 600);
  EXPECT_FALSE(Font_Apply(6, f));
  EXPECT_FALSE(Font_Apply(-2, f));
  EXPECT_TRUE(Toolkit(1, 10, 20, "MIX 1") == Direct(1, 10, 20, "MIX 1"));
  // Font 129 has to look exactly like font 1: asking for bold changes nothing on a font that is
  // bold already.
  EXPECT_TRUE(Toolkit(129, 10, 20, "MIX 1") == Direct(1, 10, 20, "MIX 1"));
  EXPECT_TRUE(Toolkit(-1, 10, 20, "12:00") == Direct(-1, 10, 20, "12:00"));
  // An unknown index keeps the font selected last.
  Draw_SelectFont(3);
  EXPECT_TRUE(Toolkit(77, 10, 20, "Keep") == Direct(3, 10, 20, "Keep"));
}

TEST_F(TextPixels, AmpersandUnderlinesTheNextCharacter) {
  EXPECT_TRUE(Toolkit(2, 10, 20, "&Save") == Direct(2, 10, 20, "Save", true));
  // Guards the check above: if the underline did not show in the pixels, both comparisons would
  // hold and the first would prove nothing.
  EXPECT_FALSE(Toolkit(2, 10, 20, "&Save") == Direct(2, 10, 20, "Save"));
  // A trailing '&' is dropped.
  EXPECT_TRUE(Toolkit(2, 10, 20, "Save&") == Direct(2, 10, 20, "Save"));
  // The reported width is the whole text's, '&' included.
  AutoHideProbe probe;
  const auto draw = [] { Draw_Text(10, 20, kAlignLeft, 2, 4, kTransparent, "&Save"); };
  // The corner is expected at 10 plus the width with the '&', although the '&' itself is not
  // drawn, so the reported rectangle is wider than the visible text.
  EXPECT_TRUE(probe.CornerInColumn(draw, 10 + Draw_TextWidth(2, "&Save")));
  EXPECT_FALSE(probe.CornerInColumn(draw, 10 + Draw_TextWidth(2, "Save")));
  // Makes sure that the two columns tested above are really different ones.
  EXPECT_GT(Draw_TextWidth(2, "&Save"), Draw_TextWidth(2, "Save"));
}

TEST_F(TextPixels, BackgroundOneLeavesThePixelsUnderTheText) {
  const Image transparent = Toolkit(2, 10, 20, "OK");
  // The pixel (10, 20) is the top left of the text's box, which the O does not reach. It therefore
  // shows the ground alone: still colour 25 with a transparent background, and colour 0 once a
  // background is given.
  EXPECT_EQ(transparent.At(10, 20), Colour(25).ToPixel());
  const Image opaque = Toolkit(2, 10, 20, "OK", 0);
  EXPECT_EQ(opaque.At(10, 20), Colour(0).ToPixel());
}

TEST_F(TextPixels, VerticalAndLargeText) {
  Clear();
  Draw_TextVertical(50, 150, kAlignLeft, 2, 4, kTransparent, "VERTICAL");
  auto v = Painted(0, 0, 200, 200);
  ASSERT_FALSE(v.empty());
  // The start values lie outside what the scan can find on their side, so the first painted pixel
  // replaces them. The assertion above has already ruled out an empty picture.
  int min_y = 1000, max_x = 0;
  for (int y = 0; y <= 200; ++y)
    for (int x = 0; x <= 200; ++x)
      if (At(x, y) != Colour(25)) {
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
      }
  // The text starts at (50, 150). Some pixel must lie more than 20 above that, which text running
  // to the right would not reach, while the limit on max_x keeps the column narrow.
  EXPECT_LT(min_y, 150 - 20) << "reads upward from y";
  EXPECT_LT(max_x, 50 + 20);
  Clear();
  Draw_TextBold14(10, 10, kAlignLeft, 3, Rgb::FromHex(0xF9D36A), kTransparent, "LARGE");
  EXPECT_FALSE(Painted(0, 0, 200, 60).empty());
  // Only pixels of exactly the requested colour are counted, which shows that the RGB value is
  // used as given and not moved to a palette entry.
  int painted_in_colour = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) painted_in_colour += At(x, y) == Rgb::FromHex(0xF9D36A) ? 1 : 0;
  EXPECT_GT(painted_in_colour, 20);
}

TEST_F(DrawTest, BlitCornersPlacesAndClipping) {
  auto blit = [](int x1, int y1, int x2, int y2, int dx, int dy) {
    Clear();
    Draw_Blit(x1, y1, x2, y2, dx, dy, kImageSkin);
    return Back().Crop(plat::gfx::Rect{0, 0, 800, 600});
  };
  // The source spans 155 columns and 24 rows from its first pixel, so at (10, 10) its last pixel
  // lands on (165, 34), and (166, 35) must still be the cleared colour.
  const Image straight = blit(586, 527, 741, 551, 10, 10);
  EXPECT_TRUE(blit(741, 551, 586, 527, 10, 10) == straight) << "corners put in order";
  EXPECT_TRUE(blit(586, 551, 741, 527, 10, 10) == straight);
  EXPECT_EQ(straight.At(10, 10), Draw_Image(kImageSkin).At(586, 527));
  EXPECT_EQ(straight.At(165, 34), Draw_Image(kImageSkin).At(741, 551)) << "inclusive";
  EXPECT_EQ(straight.At(166, 35), Colour(25).ToPixel());
  // A destination of -1, -1 is not a place but asks for the copy to land on the source's own
  // coordinates.
  const Image kept = blit(100, 200, 120, 210, -1, -1);
  EXPECT_EQ(kept.At(100, 200), Draw_Image(kImageSkin).At(100, 200));
  EXPECT_EQ(kept.At(120, 210), Draw_Image(kImageSkin).At(120, 210));
  // Rectangles ending at 800 or 600, and places past the edge, are cut at the image.
  Clear();
  Draw_Blit(0, 0, 800, 600, -1, -1, kImageBackground);
  EXPECT_TRUE(Back() == Draw_Image(kImageBackground));
  // Only the first 10 columns and 5 rows of the noise fit at (790, 595). The pixel read below,
  // (795, 598), is then (5, 3) of the source.
  Draw_Blit(0, 0, 800, 600, 790, 595, kImageNoise);
  // Source and place both begin outside their images, and -30 is an ordinary place, unlike -1.
  // Source pixel (10, 10) would land on (0, 0), so the noise in the other corner must be left as
  // it was.
  Draw_Blit(-20, -20, 10, 10, -30, -30, kImageSkin);
  EXPECT_EQ(Back().At(795, 598), Draw_Image(kImageNoise).At(5, 3));
}

TEST_F(DrawTest, MaskedBlitKeysOnItsPixelOneOne) {
  // A piece of the knob sheet drawn through image copies: the key colour is left out.
  const Image& k = Draw_KnobSheet();
  Clear();
  // Unlike Draw_Blit, this copy leaves out the far column and row: 43 to 85 and 1 to 36 give 42 by
  // 35 pixels. Its key is the colour one pixel in from the source corner, here (44, 2) of the
  // sheet.
  Draw_BlitKnob(43, 1, 85, 36, 100, 100);
  int copied = 0;
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 42; ++x) {
      const auto src = k.At(43 + x, 1 + y);
      if (src == k.At(44, 2)) {
        ASSERT_EQ(Back().At(100 + x, 100 + y), Colour(25).ToPixel()) << x << "," << y;
      } else {
        ASSERT_EQ(Back().At(100 + x, 100 + y), src);
        ++copied;
      }
    }
  // Guards the loop above: if nearly the whole piece were the key colour, the loop would pass with
  // hardly a pixel copied.
  EXPECT_GT(copied, 300);
  EXPECT_EQ(Painted(142, 100, 150, 140).size(), 0u) << "42 x 35, (x2 - x1) x (y2 - y1)";
  EXPECT_EQ(Painted(100, 135, 150, 140).size(), 0u);
  // From an image 0..3 the same.
  Clear();
  Draw_BlitMasked(670, 425, 682, 437, 10, 10, kImageSkin);
  EXPECT_EQ(At(10, 10), Colour(25)) << "the icon's background is its key";
  EXPECT_FALSE(Painted(10, 10, 22, 22).empty());
}

TEST_F(DrawTest, ShadesAndPanelBoxes) {
  Clear();
  // The three rectangles stand side by side and each is read at its far corner, which shows both
  // the colour its code stands for and that the corner is included.
  Draw_ShadeRect(0, 0, 2, 2, 2);
  Draw_ShadeRect(3, 0, 5, 2, 31);
  Draw_ShadeRect(6, 0, 8, 2, 7);
  EXPECT_EQ(At(2, 2), Rgb::FromHex(0x777777));
  EXPECT_EQ(At(5, 2), Rgb::FromHex(0xF9D36A));
  EXPECT_EQ(At(8, 2), Rgb::FromHex(0x649F64));
  Clear();
  // With 1 the title band takes rows 100 to 115 in the shade given last, and the body below is the
  // background picture taken from the same coordinates, so that a panel joins its surroundings
  // without a seam.
  Draw_PanelBox(100, 100, 300, 200, 1, 31);
  EXPECT_EQ(At(300, 115), Rgb::FromHex(0xF9D36A));
  EXPECT_EQ(Back().At(300, 116), Draw_Image(kImageBackground).At(300, 116));
  EXPECT_EQ(Back().At(200, 200), Draw_Image(kImageBackground).At(200, 200));
  Clear();
  // With -1 the band is drawn in another shade than the 31 passed in, row 115 shows the background
  // picture, and the body from row 117 on is noise taken from the same coordinates.
  Draw_PanelBox(100, 100, 300, 200, -1, 31);
  EXPECT_EQ(At(300, 114), Rgb::FromHex(0x777777));
  EXPECT_EQ(Back().At(150, 115), Draw_Image(kImageBackground).At(150, 115));
  EXPECT_EQ(Back().At(150, 117), Draw_Image(kImageNoise).At(150, 117));
  EXPECT_EQ(Back().At(300, 200), Draw_Image(kImageNoise).At(300, 200));
}

TEST_F(DrawTest, NoiseIsGreyWithin80To119) {
  const Image& n = Draw_Image(kImageNoise);
  // The limits start at the wrong ends, so the first pixel sets both. Equality is asked for below,
  // not just a range: among the 480000 pixels both 80 and 119 must occur.
  int lo = 255, hi = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Rgb c = Rgb::FromPixel(n.At(x, y));
      ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
      lo = std::min<int>(lo, c.r);
      hi = std::max<int>(hi, c.r);
    }
  EXPECT_EQ(lo, 80);
  EXPECT_EQ(hi, 119);
  // This holds only while the test draws nothing before it; a Clear or any drawing placed above
  // would change the back buffer.
  EXPECT_TRUE(Draw_Image(kImageBackBuffer) == Draw_Image(kImageBackground)) << "the back buffer starts as the picture";
}

TEST_F(DrawTest, WhatEachPrimitiveReports) {
  // Lists the rectangles each primitive reports, which are not always the pixels it paints: a line
  // reports its end point though it leaves it unpainted. The circle reports its centre plus and
  // minus the radius, 50 - 7 to 50 + 7. Draw_Blit reports its corners in order, so 30..10 by
  // 20..40 at (100, 200) becomes 100 to 120 by 200 to 220. An empty list means that nothing may be
  // reported at all.
  const struct {
    const char* name;
    void (*draw)();
    std::vector<Report> reports;
  } cases[] = {
      {"Pixel", [] { Draw_Pixel(3, 4, 4); }, {{3, 4, 3, 4}}},
      {"PixelRgb", [] { Draw_PixelRgb(3, 4, Rgb{}); }, {}},
      {"Line", [] { Draw_Line(1, 2, 30, 40, 4); }, {{1, 2, 30, 40}}},
      {"LineRgb", [] { Draw_LineRgb(1, 2, 30, 40, Rgb{}); }, {}},
      {"Rect", [] { Draw_Rect(1, 2, 3, 4, 4); }, {{1, 2, 3, 2}, {1, 4, 3, 4}, {1, 2, 1, 4}, {3, 2, 3, 4}}},
      {"FillRectLines", [] { Draw_FillRectLines(1, 2, 9, 4, 4); }, {{1, 2, 9, 2}, {1, 3, 9, 3}}},
      {"FillRect", [] { Draw_FillRect(1, 2, 9, 4, 2, 4); }, {{1, 2, 9, 4}}},
      {"FillRectRgb", [] { Draw_FillRectRgb(1, 2, 9, 4, Rgb{}); }, {{1, 2, 9, 4}}},
      {"Marker", [] { Draw_Marker(1, 2, 5, 6, 4); }, {{1, 2, 6, 8}}},
      {"Circle", [] { Draw_Circle(50, 60, 7, 4); }, {{43, 53, 57, 67}}},
      {"FilledCircle", [] { Draw_FilledCircle(50, 60, 7, 3, 4, 5); }, {{43, 57, 57, 63}, {43, 53, 57, 67}}},
      {"ShadeRect", [] { Draw_ShadeRect(1, 2, 9, 4, 2); }, {{1, 2, 9, 4}}},
      {"Blit", [] { Draw_Blit(30, 20, 10, 40, 100, 200, kImageSkin); }, {{100, 200, 120, 220}}},
      {"BlitObjects", [] { Draw_BlitObjects(10, 20, 30, 40, 100, 200); }, {}},
      {"BlitMasked", [] { Draw_BlitMasked(10, 20, 30, 40, 100, 200, kImageSkin); }, {{100, 200, 120, 220}}},
      {"BlitKnob", [] { Draw_BlitKnob(1, 1, 43, 36, 100, 200); }, {{100, 200, 142, 235}}},
      {"PanelBox", [] { Draw_PanelBox(10, 20, 110, 70, 1, 2); }, {{10, 20, 110, 70}, {10, 20, 110, 35}}},
      {"TextBold14", [] { Draw_TextBold14(10, 20, kAlignLeft, 3, Rgb{}, kTransparent, ""); },
       {{10, 20, 10, 20 + plat::gfx::GetFontMetrics([] {
                               // Even an empty text reports a rectangle, of no width but full
                               // height. The height is measured here from the same face, size and
                               // weight, since the metrics depend on the fonts of the machine and
                               // a fixed number would not hold everywhere.
                               plat::gfx::Font f;
                               f.face = "Arial";
                               f.height = 14;
                               f.weight = 999;
                               return f;
                             }()).height}}},
      {"MoveTo", [] { Draw_MoveTo(5, 5); }, {}},
  };
  AutoHideProbe probe;
  for (const auto& c : cases) {
    // An empty list would make the loop below pass without checking anything, so silence is tested
    // separately.
    if (c.reports.empty()) { EXPECT_FALSE(probe.DrawsAnything(c.draw)) << c.name; }
    for (const auto& r : c.reports) EXPECT_TRUE(probe.Reports(c.draw, r[0], r[1], r[2], r[3])) << c.name;
  }
  // The caption's rectangle starts left of the frame's top line.
  EXPECT_TRUE(probe.CornerAt([] { Draw_FramedLabel(10, 20, 100, 50, 7, 4, "EQ"); }, 25, 15));
}

TEST_F(DrawTest, PopupTargetAndPixelReadBack) {
  Image popup(300, 200, Colour(0).ToPixel());
  // The toolkit draws straight into this local image through the pointer, so the image must
  // outlive its use as the popup; the pointer is set back to null before the test ends.
  Draw_SetPopupImage(&popup);
  Draw_SelectTarget(1);
  Draw_Pixel(5, 5, 4);
  EXPECT_EQ(Rgb::FromPixel(popup.At(5, 5)), Colour(4));
  EXPECT_EQ(Draw_GetPixel(5, 5), Colour(4));
  Draw_SelectTarget(0);
  // Reading follows the selected target as drawing does: with target 0 the same coordinates give
  // the back buffer's pixel and no longer the popup's.
  EXPECT_EQ(Draw_GetPixel(5, 5), Rgb::FromPixel(Back().At(5, 5)));
  Draw_SetPopupImage(nullptr);
  Draw_SelectTarget(1);
  Draw_Pixel(6, 6, 4);
  EXPECT_EQ(At(6, 6), Colour(4)) << "no popup: the back buffer";
  EXPECT_EQ(Draw_GetImagePixelIndex(6, 6, kImageBackBuffer), 4);
  // A place outside the image answers kNoPaletteIndex, the same value as a colour that is not in
  // the palette, so a caller cannot tell the two apart.
  EXPECT_EQ(Draw_GetImagePixelIndex(-1, 6, kImageBackBuffer), kNoPaletteIndex);
}

}  // namespace
