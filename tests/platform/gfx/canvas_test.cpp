/*
 * Draws through a Canvas onto Images in memory and compares the pixels with text pictures, point
 * lists, arithmetic or a slower reference drawing. A Canvas writes into the Image it was built on,
 * and that Image gathers the area written until TakeChanged or TakeChangedParts hands it over and
 * clears it. Noise supplies a repeatable ground on which stray writes show, while Painted and
 * Picture turn results into something comparable. The first tests cover differing and changed
 * areas, the later ones edges, pens, raster operations, copies, clipping, mapping and coordinates
 * far outside the image.
 */
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace plat::gfx {
namespace {

constexpr std::uint32_t kPaper = 0xFFFFFFFFu;

// Scans row by row from the top left, so front() is the topmost painted pixel and back() the last
// one in the lowest row. Expected lists have to be in that order too.
std::vector<Point> Painted(const Image& img, std::uint32_t background = kPaper) {
  std::vector<Point> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.At(x, y) != background) out.push_back(Point{x, y});
  return out;
}

// The same seed gives the same picture, and pixels are opaque because the alpha byte is forced to
// 0xFF.
Image Noise(int w, int h, unsigned seed) {
  Image img(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Set(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  return img;
}

// What a window repaints when its source changed: the bounds of every differing pixel.
TEST(Images, DifferingAreaBoundsEveryChangedPixel) {
  const Image base = Noise(40, 30, 7);
  struct Case {
    std::vector<Point> changed;
    // Right and bottom are exclusive: changes at (5, 20) and (30, 3) span columns 5 to 30 and rows
    // 3 to 20, which is Rect{5, 3, 31, 21}.
    Rect area;
  } cases[] = {
      {{}, Rect{}},
      {{{0, 0}}, Rect{0, 0, 1, 1}},
      {{{39, 29}}, Rect{39, 29, 40, 30}},
      {{{5, 20}, {30, 3}}, Rect{5, 3, 31, 21}},
      {{{12, 8}, {2, 9}, {20, 9}}, Rect{2, 8, 21, 10}},
  };
  for (const Case& c : cases) {
    Image other = base;
    // Inverting all bits guarantees a different value whatever the noise put there.
    for (Point p : c.changed) other.Set(p.x, p.y, ~other.At(p.x, p.y));
    EXPECT_EQ(DifferingArea(base, other), c.area) << c.changed.size();
    EXPECT_EQ(DifferingArea(other, base), c.area) << c.changed.size();
  }
  // With unequal sizes the whole of the first image counts as differing.
  EXPECT_EQ(DifferingArea(base, Image(40, 31)), base.bounds()) << "sizes differ";
  // Scattered changes, against the bounds counted pixel by pixel.
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    Image other = base;
    Rect expected;
    // Zero to five changes. With none, expected stays the empty Rect that equal images must give.
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
      const int x = static_cast<int>(rng() % 40), y = static_cast<int>(rng() % 30);
      other.Set(x, y, ~base.At(x, y));  // changed, even when drawn twice
      const Rect pixel{x, y, x + 1, y + 1};
      expected = expected.Empty() ? pixel
                                  : Rect{std::min(expected.left, x), std::min(expected.top, y),
                                         std::max(expected.right, x + 1), std::max(expected.bottom, y + 1)};
    }
    EXPECT_EQ(DifferingArea(base, other), expected) << round;
  }
}

// What a window shows again after a pass: every pixel a drawing changed lies in the image's
// changed area, whatever the clip, mapping, raster operation or source.
TEST(Images, ChangedAreaHoldsEveryPixelADrawingChanged) {
  const Image base = Noise(60, 40, 11);
  const Image picture = Noise(20, 20, 5);
  Image icon = Noise(8, 8, 9);
  // Noise is opaque, so one row is brought down to alpha 0x80 to give the alpha case partly
  // transparent pixels as well.
  for (int x = 0; x < 8; ++x) icon.Set(x, 3, icon.At(x, 3) & 0x80FFFFFFu);
  const Pen red{PenStyle::Solid, 1, Rgb{255, 0, 0}};
  const struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
  } cases[] = {
      {"line", [&](Canvas& c) { c.SetPen(red); c.MoveTo(3, 4); c.LineTo(50, 30); }},
      {"wide dotted line", [&](Canvas& c) { c.SetPen(Pen{PenStyle::Dot, 3, Rgb{0, 0, 255}}); c.MoveTo(50, 2); c.LineTo(10, 37); }},
      {"xor rectangle", [&](Canvas& c) { c.SetRasterOp(RasterOp::Xor); c.SetPen(red); c.Rectangle(Rect{5, 5, 25, 15}); }},
      {"ellipse", [&](Canvas& c) { c.SetPen(red); c.Ellipse(Rect{30, 10, 58, 38}); }},
      {"polygon", [&](Canvas& c) { const Point p[] = {{2, 30}, {20, 2}, {40, 35}}; c.Polygon(p); }},
      {"pattern fill", [&](Canvas& c) { c.FillRect(Rect{12, 12, 33, 27}, Brush::Pattern(picture)); }},
      {"invert", [&](Canvas& c) { c.InvertRect(Rect{40, 0, 70, 9}); }},
      {"text", [&](Canvas& c) { c.SetFont(MakeFont("Arial", 12)); c.TextOut(4, 20, "Mix 12"); }},
      {"copy", [&](Canvas& c) { c.Copy(Point{45, 25}, picture, picture.bounds(), CopyMode::Or); }},
      {"copy within itself", [&](Canvas& c) { c.Copy(Point{7, 9}, c.image(), Rect{0, 0, 20, 20}); }},
      {"stretch", [&](Canvas& c) { c.StretchCopy(Rect{1, 1, 41, 11}, picture, Rect{0, 0, 20, 20}); }},
      {"keyed", [&](Canvas& c) { c.CopyKeyed(Rect{20, 20, 30, 30}, picture, Rect{0, 0, 10, 10}, Rgb{1, 2, 3}); }},
      {"masked", [&](Canvas& c) { c.CopyMasked(Point{33, 3}, picture, Image(20, 20), picture.bounds()); }},
      {"alpha", [&](Canvas& c) { c.DrawAlpha(Point{50, 30}, icon); }},
      {"clipped and excluded", [&](Canvas& c) {
         // What remains open is columns 10 to 19 and 30 to 49 on rows 10 to 29; the fill asks for
         // the whole image.
         c.SetClipRect(Rect{10, 10, 50, 30});
         c.ExcludeClipRect(Rect{20, 0, 30, 40});
         c.FillRect(Rect{0, 0, 60, 40}, Rgb{9, 9, 9});
       }},
      {"mapped", [&](Canvas& c) {
         // Scales by 3/2 and shifts by (10, 5), so the fill below covers device columns 16 to 39
         // and rows 11 to 22.
         c.SetMapping(Point{0, 0}, Size{2, 2}, Point{10, 5}, Size{3, 3});
         c.FillRect(Rect{4, 4, 20, 12}, Rgb{9, 9, 9});
         c.SetPixel(30, 20, Rgb{1, 1, 1});
       }},
  };
  for (const Case& k : cases) {
    Image img = base;
    // A copied image starts out as changed all over, which would make the containment check below
    // pass for anything drawn.
    img.TakeChanged();
    Canvas c(img);
    k.draw(c);
    const Rect differing = DifferingArea(base, img);
    EXPECT_FALSE(differing.Empty()) << k.name << " draws";
    // The reported area may be larger than the pixels that differ, but must contain them: cutting
    // it to the differing area has to give that area back.
    EXPECT_EQ(img.TakeChanged().Intersect(differing), differing) << k.name;
    EXPECT_TRUE(img.TakeChanged().Empty()) << k.name << ": taken";
  }
}

// The area is what was written: a pass that draws little shows little again.
TEST(Images, ChangedAreaIsWhatWasWritten) {
  Image img(50, 40);
  EXPECT_EQ(img.TakeChanged(), img.bounds()) << "a new image";
  EXPECT_EQ(img.TakeChanged(), Rect{}) << "nothing since";
  Canvas c(img);
  c.FillRect(Rect{10, 5, 20, 8}, Rgb{1, 2, 3});
  c.SetPixel(30, 30, Rgb{1, 2, 3});
  // One rectangle around both writes: the fill starts at (10, 5) and the pixel at (30, 30) ends at
  // (31, 31).
  EXPECT_EQ(img.TakeChanged(), (Rect{10, 5, 31, 31}));
  c.SetClipRect(Rect{0, 0, 12, 6});
  c.FillRect(Rect{10, 5, 20, 8}, Rgb{1, 2, 3});
  c.FillRect(Rect{30, 30, 40, 40}, Rgb{1, 2, 3});
  // The first fill is cut to the clip and the second lies wholly outside it, so the second adds
  // nothing.
  EXPECT_EQ(img.TakeChanged(), (Rect{10, 5, 12, 6})) << "clipped";
  // The const reference selects the read-only Row, which must not report a change.
  const Image& read_only = img;
  EXPECT_EQ(read_only.Row(3)[0], img.At(0, 3));
  EXPECT_EQ(img.changed(), Rect{}) << "reads";
  // The writable Row cannot know which pixels its caller will set, so the full width of row 7 is
  // reported for this one write.
  img.Row(7)[2] = 0;
  EXPECT_EQ(img.TakeChanged(), (Rect{0, 7, 50, 8})) << "a writable row";
  // The corners are the wrong way round and reach past the image: put in order they are (45, 35)
  // to (60, 60), then cut to 50 by 40.
  img.MarkChanged(Rect{60, 60, 45, 35});
  EXPECT_EQ(img.TakeChanged(), (Rect{45, 35, 50, 40})) << "reported, within the image";
  Image copy = img;
  EXPECT_EQ(copy.TakeChanged(), copy.bounds()) << "a copy";
  img = Image(50, 40, kPaper);
  // Clears the area first, so that the assignment alone accounts for what is reported next.
  img.TakeChanged();
  img = copy;
  EXPECT_EQ(img.TakeChanged(), img.bounds()) << "assigned";
  img.Fill(kPaper);
  EXPECT_EQ(img.TakeChanged(), img.bounds()) << "filled";
}

// Writes far apart are kept apart, so that what lies between them is not shown again; runs of
// rows join; past the most parts kept, every write is still covered.
TEST(Images, ChangedPartsKeepWritesFarApartApart) {
  Image img(800, 600);
  img.TakeChanged();
  Canvas c(img);
  c.FillRect(Rect{10, 100, 20, 300}, Rgb{1, 2, 3});
  c.FillRect(Rect{700, 100, 710, 300}, Rgb{1, 2, 3});
  // Meets the fill above at row 300 on the same columns, so the two come back as one part, rows
  // 100 to 319.
  c.FillRect(Rect{700, 300, 710, 320}, Rgb{1, 2, 3});
  // Calling the writable Row is enough to mark row 5 across all 800 columns.
  img.Row(5);
  std::vector<Rect> parts = img.TakeChangedParts();
  // Sorted by top and then left so that the comparison does not depend on the order in which parts
  // are handed over.
  std::sort(parts.begin(), parts.end(), [](const Rect& a, const Rect& b) { return a.top < b.top || (a.top == b.top && a.left < b.left); });
  EXPECT_EQ(parts, (std::vector<Rect>{{0, 5, 800, 6}, {10, 100, 20, 300}, {700, 100, 710, 320}}));
  EXPECT_TRUE(img.TakeChangedParts().empty()) << "taken";

  std::vector<Rect> written;
  // Three times as many writes as parts can be kept. Gaps of four columns and changing heights
  // keep neighbours apart; i = 7, for example, gives Rect{56, 200, 60, 240}.
  for (int i = 0; i < 3 * AreaParts::kMax; ++i) written.push_back(Rect{i * 8, (i % 5) * 100, i * 8 + 4, (i % 5) * 100 + 40});
  for (const Rect& r : written) c.FillRect(r, Rgb{4, 5, 6});
  parts = img.TakeChangedParts();
  EXPECT_LE(parts.size(), static_cast<std::size_t>(AreaParts::kMax));
  for (const Rect& r : written)
    for (int y = r.top; y < r.bottom; ++y) {
      // Checked row by row, because a written rectangle may be split between parts from top to
      // bottom. Each of its rows must still lie whole inside a single part.
      const Rect row{r.left, y, r.right, y + 1};
      const bool covered =
          std::any_of(parts.begin(), parts.end(), [&](const Rect& p) { return p.Intersect(row) == row; });
      EXPECT_TRUE(covered) << r.left << "," << y;
    }
  Image copy = img;
  EXPECT_EQ(copy.TakeChangedParts(), std::vector<Rect>{copy.bounds()}) << "a copy";
}

TEST(CanvasRules, RectangleLeavesItsRightAndBottomEdgesUnpainted) {
  Image img(30, 30, kPaper);
  Canvas c(img);
  c.SetBrush(Brush::Solid(Rgb{255, 0, 0}));
  // No pen has been set, so the outline is drawn with the default one, solid black and one pixel
  // wide.
  c.Rectangle(Rect{10, 10, 20, 20});
  EXPECT_EQ(img.At(20, 20), kPaper);
  EXPECT_EQ(img.At(20, 15), kPaper);
  EXPECT_EQ(img.At(15, 20), kPaper);
  EXPECT_EQ(img.At(19, 19), 0xFF000000u);  // the outline's own corner
  EXPECT_EQ(img.At(10, 10), 0xFF000000u);
  EXPECT_EQ(img.At(11, 11), 0xFFFF0000u);  // brush inside
  EXPECT_EQ(img.At(18, 18), 0xFFFF0000u);
  // Columns and rows 10 to 19, outline included, make 10 times 10 pixels.
  EXPECT_EQ(Painted(img).size(), 100u);
}

TEST(CanvasRules, FillRectExcludesRightAndBottomEdges) {
  Image img(30, 30, kPaper);
  Canvas c(img);
  c.FillRect(Rect{5, 6, 15, 9}, Rgb{0, 0, 255});
  auto p = Painted(img);
  // Ten columns, 5 to 14, times three rows, 6 to 8.
  ASSERT_EQ(p.size(), 30u);
  EXPECT_EQ(p.front(), (Point{5, 6}));
  EXPECT_EQ(p.back(), (Point{14, 8}));
  // Corners given the wrong way round fill the same pixels.
  Image img2(30, 30, kPaper);
  Canvas c2(img2);
  c2.FillRect(Rect{15, 9, 5, 6}, Rgb{0, 0, 255});
  EXPECT_EQ(img, img2);
}

struct LineCase {
  const char* name;
  Point end;  // from (10, 10)
  std::vector<Point> pixels;  // row by row
};

// The end pixel stays unpainted but the position moves onto it, so a line continued from there
// paints the joint once. For ENE, five steps right and two down, the row changes after columns 11
// and 13 and the walk stops before (15, 12).
TEST(CanvasRules, LinesInAllEightOctantsLeaveTheEndPoint) {
  const LineCase cases[] = {
      {"ENE", {15, 12}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}}},
      {"SSE", {12, 15}, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}}},
      {"SSW", {8, 15}, {{10, 10}, {10, 11}, {9, 12}, {9, 13}, {8, 14}}},
      {"WSW", {5, 12}, {{9, 10}, {10, 10}, {7, 11}, {8, 11}, {6, 12}}},
      {"WNW", {5, 8}, {{6, 8}, {7, 9}, {8, 9}, {9, 10}, {10, 10}}},
      {"NNW", {8, 5}, {{8, 6}, {9, 7}, {9, 8}, {10, 9}, {10, 10}}},
      {"NNE", {12, 5}, {{12, 6}, {11, 7}, {11, 8}, {10, 9}, {10, 10}}},
      {"ENE up", {15, 8}, {{14, 8}, {12, 9}, {13, 9}, {10, 10}, {11, 10}}},
      {"horizontal", {14, 10}, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {"vertical up", {10, 7}, {{10, 8}, {10, 9}, {10, 10}}},
      {"diagonal", {13, 13}, {{10, 10}, {11, 11}, {12, 12}}},
      {"zero length", {10, 10}, {}},
  };
  for (const auto& k : cases) {
    Image img(21, 21, kPaper);
    Canvas c(img);
    c.MoveTo(10, 10);
    c.LineTo(k.end.x, k.end.y);
    // Painted reports in row order and not in drawing order, which is why the lists for leftward
    // and upward lines do not begin at (10, 10).
    EXPECT_EQ(Painted(img), (k.pixels)) << k.name;
    EXPECT_EQ(c.position(), k.end) << k.name;
  }
}

// One character a pixel: a dot for paper, # for black and o for any other colour, so that a
// failing shape can be read in the test output.
std::string Picture(const Image& img) {
  std::string s;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x)
      s += img.At(x, y) == kPaper ? '.' : img.At(x, y) == 0xFF000000u ? '#' : 'o';
    s += '\n';
  }
  return s;
}

TEST(CanvasRules, EllipseAndRoundRectEdges) {
  Image img(12, 10, kPaper);
  Canvas c(img);
  c.SetBrush(Brush::Solid(Rgb{255, 0, 0}));
  // The box covers columns 1 to 10 and rows 1 to 8, leaving a margin of one pixel in which an
  // overrun would show.
  c.Ellipse(Rect{1, 1, 11, 9});
  EXPECT_EQ(Picture(img),
            "............\n"
            "....####....\n"
            "..##oooo##..\n"
            ".##oooooo##.\n"
            ".#oooooooo#.\n"
            ".#oooooooo#.\n"
            ".##oooooo##.\n"
            "..##oooo##..\n"
            "....####....\n"
            "............\n");
  img.Fill(kPaper);
  // The last two arguments are the width and height of the corner ellipse, so each corner curves
  // within 4 by 3 pixels and the sides between stay straight.
  c.RoundRect(Rect{1, 1, 11, 9}, 8, 6);
  EXPECT_EQ(Picture(img),
            "............\n"
            "...######...\n"
            "..#oooooo#..\n"
            ".#oooooooo#.\n"
            ".#oooooooo#.\n"
            ".#oooooooo#.\n"
            ".#oooooooo#.\n"
            "..#oooooo#..\n"
            "...######...\n"
            "............\n");
}

TEST(CanvasRules, PieSweepsCounterClockwiseFromStartToEnd) {
  Image img(12, 12, kPaper);
  Canvas c(img);
  c.SetBrush(Brush::Solid(Rgb{255, 0, 0}));
  // The points only give directions from the centre (6, 6): the first to the right, the second
  // straight up. Exchanged, they would select the other three quarters.
  c.Pie(Rect{1, 1, 11, 11}, Point{11, 6}, Point{6, 1});  // the upper right quarter
  EXPECT_EQ(Picture(img),
            "............\n"
            "......##....\n"
            "......#o##..\n"
            "......#oo#..\n"
            "......#ooo#.\n"
            "......#ooo#.\n"
            "......#####.\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
}

TEST(CanvasRules, PolygonFillsByPixelCentresAndOutlinesItsVertices) {
  Image img(14, 14, kPaper);
  Canvas c(img);
  // Without an outline only the fill shows: 8 by 8 pixels, the right and bottom edges left out.
  c.SetPen(Pen{PenStyle::Null, 1, kBlack});
  c.SetBrush(Brush::Solid(Rgb{255, 0, 0}));
  Point square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  c.Polygon(square);
  auto p = Painted(img);
  ASSERT_EQ(p.size(), 64u);
  EXPECT_EQ(p.front(), (Point{2, 2}));
  EXPECT_EQ(p.back(), (Point{9, 9}));
  // The default black pen runs through the vertices themselves, so the painted square grows to 9
  // by 9, or 81 pixels, and now includes (10, 10).
  c.SetPen(Pen{});
  c.Polygon(square);
  EXPECT_EQ(img.At(10, 10), 0xFF000000u);
  EXPECT_EQ(Painted(img).size(), 81u);
}

TEST(CanvasRules, XorTwiceRestoresTheImage) {
  const Image ground = Noise(64, 48, 1);
  Image img = ground;
  Canvas c(img);
  c.SetRasterOp(RasterOp::Xor);
  c.SetPen(Pen{PenStyle::DashDot, 1, Rgb{0x12, 0x34, 0x56}});
  c.SetBrush(Brush::Pattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, kWhite, kBlack));
  auto draw = [&] {
    c.Rectangle(Rect{4, 4, 40, 30});
    c.MoveTo(0, 47);
    c.LineTo(63, 0);
    Point tri[] = {{10, 40}, {30, 10}, {50, 40}};
    c.Polygon(tri);
    c.SetPen(Pen{PenStyle::Solid, 3, Rgb{0xFF, 0x00, 0x80}});
    c.Ellipse(Rect{20, 5, 60, 45});
    c.Pie(Rect{0, 0, 30, 30}, Point{30, 15}, Point{0, 15});
    Point bez[] = {{0, 0}, {60, 0}, {0, 40}, {60, 40}};
    c.PolyBezier(bez);
    // Puts back the pen that draw began with. Without it the second pass would use the wide pen
    // for the first shapes and could not cancel them.
    c.SetPen(Pen{PenStyle::DashDot, 1, Rgb{0x12, 0x34, 0x56}});
  };
  draw();
  // Shows that something was drawn; an XOR pass that did nothing would also satisfy the final
  // comparison.
  EXPECT_NE(img, ground);
  draw();
  EXPECT_EQ(img, ground);
}

TEST(CanvasRules, XorOutlinePaintsEveryPixelOnce) {
  // White over black under XOR gives white after one painting and black again after two, so a
  // corner shared by two sides would show if it were painted twice.
  Image img(20, 20, 0xFF000000u);
  Canvas c(img);
  c.SetRasterOp(RasterOp::Xor);
  c.SetBrush(Brush::Hollow());
  c.SetPen(Pen{PenStyle::Solid, 1, kWhite});
  c.Rectangle(Rect{2, 2, 10, 10});
  for (Point corner : {Point{2, 2}, Point{9, 2}, Point{2, 9}, Point{9, 9}})
    EXPECT_EQ(img.At(corner.x, corner.y), 0xFFFFFFFFu) << corner.x << "," << corner.y;
}

// Each operation runs twice, with the pen on row 1 and with the brush on row 2, while rows 0 and 3
// must keep the destination. For Xor the red byte is 0x12 ^ 0xF0 = 0xE2; for MergePenNot it is
// 0x12 | 0x0F = 0x1F.
TEST(CanvasRules, RasterOperationsAgainstAKnownDestination) {
  struct Case {
    RasterOp op;
    std::uint32_t pen, dest, expect;
  };
  const Case cases[] = {
      {RasterOp::Copy, 0x123456, 0xF0F0F0, 0x123456},
      {RasterOp::Xor, 0x123456, 0xF0F0F0, 0xE2C4A6},
      {RasterOp::Not, 0x123456, 0xF0F0F0, 0x0F0F0F},
      {RasterOp::MergePenNot, 0x123456, 0xF0F0F0, 0x1F3F5F},  // pen OR NOT dest
      {RasterOp::MergePenNot, 0x000000, 0xFFFFFF, 0x000000},
      {RasterOp::MergePenNot, 0x800000, 0x00FF00, 0xFF00FF},
  };
  for (const auto& k : cases) {
    Image img(4, 4, 0xFF000000u | k.dest);
    Canvas c(img);
    c.SetRasterOp(k.op);
    c.SetPen(Pen{PenStyle::Solid, 1, Rgb::FromHex(k.pen)});
    c.MoveTo(0, 1);
    c.LineTo(4, 1);
    c.SetBrush(Brush::Solid(Rgb::FromHex(k.pen)));
    c.SetPen(Pen{PenStyle::Null, 1, kBlack});
    c.Rectangle(Rect{0, 2, 5, 4});  // a null pen fills one less: row 2
    EXPECT_EQ(img.At(2, 1), 0xFF000000u | k.expect);
    EXPECT_EQ(img.At(2, 2), 0xFF000000u | k.expect);
    EXPECT_EQ(img.At(2, 0), 0xFF000000u | k.dest);
    EXPECT_EQ(img.At(2, 3), 0xFF000000u | k.dest);
  }
}

// And gives 0x3C & 0x0F = 0x0C in the red byte. InvertDest ignores the source: 0x0FF000 becomes
// 0xF00FFF. Alpha stays 0xFF in all four modes.
TEST(CanvasRules, CopyModes) {
  struct Case {
    CopyMode mode;
    std::uint32_t src, dest, expect;
  };
  const Case cases[] = {
      {CopyMode::Copy, 0xFF0F0F0F, 0xFFF0F0F0, 0xFF0F0F0F},
      {CopyMode::And, 0xFF3C3C3C, 0xFF0FF0FF, 0xFF0C303C},
      {CopyMode::Or, 0xFF3C3C3C, 0xFF0FF000, 0xFF3FFC3C},
      {CopyMode::InvertDest, 0xFF3C3C3C, 0xFF0FF000, 0xFFF00FFF},
  };
  for (const auto& k : cases) {
    // Placed at (1, 1), the 3 by 3 source covers 1 to 3 on both axes, so the corners (0, 0) and
    // (4, 4) lie just outside the copy.
    Image src(3, 3, k.src), img(5, 5, k.dest);
    Canvas c(img);
    c.Copy(Point{1, 1}, src, src.bounds(), k.mode);
    EXPECT_EQ(img.At(2, 2), k.expect);
    EXPECT_EQ(img.At(0, 0), k.dest);
    EXPECT_EQ(img.At(4, 4), k.dest);
  }
}

TEST(CanvasRules, KeyedCopyLeavesKeyColouredPixelsUntouched) {
  Image src(4, 4, (Rgb{0, 255, 0}.ToPixel()));
  src.Set(1, 1, (Rgb{200, 0, 0}.ToPixel()));
  src.Set(2, 3, (Rgb{0, 0, 9}.ToPixel()));
  const Image ground = Noise(10, 10, 2);
  Image img = ground;
  Canvas c(img);
  // Without scaling, source (1, 1) lands on (4, 4) and source (2, 3) on (5, 6). The other source
  // pixels have the key colour and let the ground through.
  c.CopyKeyed(Rect{3, 3, 7, 7}, src, src.bounds(), Rgb{0, 255, 0});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      std::uint32_t expect = ground.At(x, y);
      if (x == 4 && y == 4) expect = (Rgb{200, 0, 0}.ToPixel());
      if (x == 5 && y == 6) expect = (Rgb{0, 0, 9}.ToPixel());
      EXPECT_EQ(img.At(x, y), expect) << x << "," << y;
    }
  // Stretched twice as large, the kept pixels double.
  img = ground;
  // Four source pixels over eight make each one 2 by 2, so source (1, 1) covers columns and rows 2
  // to 3.
  c.CopyKeyed(Rect{0, 0, 8, 8}, src, src.bounds(), Rgb{0, 255, 0});
  EXPECT_EQ(img.At(2, 2), (Rgb{200, 0, 0}.ToPixel()));
  EXPECT_EQ(img.At(3, 3), (Rgb{200, 0, 0}.ToPixel()));
  EXPECT_EQ(img.At(0, 0), ground.At(0, 0));
}

TEST(CanvasRules, MaskedCopyTakesTheSourceWhereTheMaskIsBlack) {
  Image src(2, 2, 0xFF112233u), mask(2, 2, 0xFFFFFFFFu);
  // Black on one diagonal of the mask lets the source through there; white on the other keeps the
  // destination.
  mask.Set(0, 0, 0xFF000000u);
  mask.Set(1, 1, 0xFF000000u);
  Image img(4, 4, 0xFF777777u);
  Canvas c(img);
  c.CopyMasked(Point{1, 1}, src, mask, src.bounds());
  EXPECT_EQ(img.At(1, 1), 0xFF112233u);
  EXPECT_EQ(img.At(2, 2), 0xFF112233u);
  EXPECT_EQ(img.At(2, 1), 0xFF777777u);
  EXPECT_EQ(img.At(1, 2), 0xFF777777u);
}

TEST(CanvasRules, StretchAndOverlappingCopies) {
  Image src(2, 1);
  src.Set(0, 0, 0xFF0000FFu);
  src.Set(1, 0, 0xFFFF0000u);
  Image img(8, 4, kPaper);
  Canvas c(img);
  // Two source pixels over eight columns: the first fills 0 to 3 and the second 4 to 7, so the
  // colour changes between columns 3 and 4.
  c.StretchCopy(Rect{0, 0, 8, 2}, src, src.bounds());
  EXPECT_EQ(img.At(3, 1), 0xFF0000FFu);
  EXPECT_EQ(img.At(4, 0), 0xFFFF0000u);
  EXPECT_EQ(img.At(4, 2), kPaper);
  // Scrolling an image within itself reads the source before it is overwritten.
  Image strip(6, 1);
  for (int x = 0; x < 6; ++x) strip.Set(x, 0, 0xFF000000u + x);
  Canvas s(strip);
  s.Copy(Point{1, 0}, strip, Rect{0, 0, 5, 1});
  // Copied in place from the left, pixel 0 would be smeared along the strip. Instead each x must
  // hold what x - 1 held before.
  for (int x = 1; x < 6; ++x) EXPECT_EQ(strip.At(x, 0), 0xFF000000u + x - 1);
}

TEST(CanvasRules, PatternBrushRepeatsFromTheImageOrigin) {
  Image img(20, 20, kPaper);
  Canvas c(img);
  // The high bit is the leftmost column: 0x80 marks (0, 0) of the 8 by 8 tile and 0x01 in the last
  // row marks (7, 7). Set bits take the first colour, black, and clear bits the second, white.
  std::array<std::uint8_t, 8> rows{0x80, 0, 0, 0, 0, 0, 0, 0x01};
  c.FillRect(Rect{3, 3, 19, 19}, Brush::Pattern(rows, kBlack, kWhite));
  EXPECT_EQ(img.At(8, 8), 0xFF000000u);
  EXPECT_EQ(img.At(16, 16), 0xFF000000u);
  EXPECT_EQ(img.At(15, 7), 0xFF000000u);
  EXPECT_EQ(img.At(9, 8), kPaper);
  // Within 3 to 18 the tile's first column and row fall on 8 and 16, its last on 7 and 15, so each
  // of the two marks appears 2 by 2 times.
  EXPECT_EQ(Painted(img).size(), 4u + 4u);
}

TEST(CanvasRules, DashesFollowThePenStyle) {
  struct Case {
    PenStyle style;
    const char* row;
  };
  // One character a pixel from the start of the line. Dash repeats every 9 pixels, Dot every 3 and
  // DashDot every 13, and the gaps leave the ground untouched.
  const Case cases[] = {
      {PenStyle::Solid, "####################"},
      {PenStyle::Dash, "######...######...##"},
      {PenStyle::Dot, "#..#..#..#..#..#..#."},
      {PenStyle::DashDot, "######...#...######."},
      {PenStyle::Null, "...................."},
  };
  for (const auto& k : cases) {
    Image img(20, 1, kPaper);
    Canvas c(img);
    c.SetPen(Pen{k.style, 1, kBlack});
    c.MoveTo(0, 0);
    c.LineTo(20, 0);
    std::string row;
    for (int x = 0; x < 20; ++x) row += img.At(x, 0) == kPaper ? '.' : '#';
    EXPECT_EQ(row, k.row);
  }
  // Wider pens draw solid whatever their style.
  Image img(20, 5, kPaper);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Dash, 3, kBlack});
  c.MoveTo(2, 2);
  c.LineTo(17, 2);
  // Column 17 is included, since a wide pen covers the end point that a one-pixel pen leaves out.
  for (int x = 2; x <= 17; ++x) EXPECT_NE(img.At(x, 2), kPaper) << x;
  EXPECT_NE(img.At(8, 1), kPaper);
  EXPECT_NE(img.At(8, 3), kPaper);
  // Three pixels about row 2 reach rows 1 to 3 and no further.
  EXPECT_EQ(img.At(8, 0), kPaper);
}

TEST(CanvasRules, WidePenRectangleGrowsAboutItsPath) {
  Image img(30, 30, kPaper);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Solid, 3, kBlack});
  c.SetBrush(Brush::Hollow());
  c.Rectangle(Rect{10, 10, 20, 20});
  // The path runs on 10..19; three pixels wide about it: 9..11 and 18..20.
  for (int x : {9, 10, 11, 18, 19, 20}) EXPECT_EQ(img.At(x, 15), 0xFF000000u) << x;
  // Columns 8 and 21 are just outside the stroke and 12 just inside the frame, where the hollow
  // brush paints nothing.
  EXPECT_EQ(img.At(8, 15), kPaper);
  EXPECT_EQ(img.At(12, 15), kPaper);
  EXPECT_EQ(img.At(21, 15), kPaper);
}

TEST(CanvasRules, ClipAndExcludedRectanglesHoldEveryPrimitive) {
  // Kept as a reference: on noise, a stray write outside the clip shows up as a difference from
  // the ground.
  const Image ground = Noise(40, 40, 3);
  Image img = ground;
  Canvas c(img);
  c.SetClipRect(Rect{10, 10, 30, 30});
  // Cuts a 5 by 5 hole into the 20 by 20 clip, so the primitives below are tested against an inner
  // border as well as an outer one.
  c.ExcludeClipRect(Rect{15, 15, 20, 20});
  c.SetBrush(Brush::Solid(Rgb{1, 2, 3}));
  c.SetPen(Pen{PenStyle::Solid, 4, Rgb{4, 5, 6}});
  c.Rectangle(Rect{-5, -5, 45, 45});
  c.Ellipse(Rect{0, 0, 40, 40});
  c.FillRect(Rect{0, 0, 40, 40}, Rgb{7, 8, 9});
  c.InvertRect(Rect{0, 0, 40, 40});
  c.MoveTo(0, 0);
  c.LineTo(40, 40);
  Image src = Noise(40, 40, 4);
  c.Copy(Point{0, 0}, src, src.bounds());
  c.StretchCopy(Rect{0, 0, 40, 40}, src, Rect{0, 0, 20, 20});
  c.SetFont(MakeFont("Arial", 16));
  c.TextOut(0, 12, "WWWWWWWW");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool visible = x >= 10 && x < 30 && y >= 10 && y < 30 && !(x >= 15 && x < 20 && y >= 15 && y < 20);
      if (!visible) { EXPECT_EQ(img.At(x, y), ground.At(x, y)) << x << "," << y; }
    }
  c.ResetClip();
  c.FillRect(Rect{0, 0, 40, 40}, Rgb{7, 8, 9});
  // Resetting lifts the exclusion as well as the clip. The fill colour is passed as the
  // background, so a count of 0 means that the whole image was filled.
  EXPECT_EQ(Painted(img, (Rgb{7, 8, 9}.ToPixel())).size(), 0u);
}

TEST(CanvasRules, DrawingFarOutsideTheImageWritesNothingOutside) {
  // Run under the sanitizers: any write outside the pixel buffer fails the test run.
  Image img(16, 16, kPaper);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Solid, 5, kBlack});
  c.SetBrush(Brush::Solid(Rgb{9, 9, 9}));
  const int far = 100000;
  c.Rectangle(Rect{-far, -far, far, far});
  c.Ellipse(Rect{-40, -40, 56, 56});
  c.RoundRect(Rect{-40, -3, 56, 19}, 30, 30);
  c.Pie(Rect{-40, -40, 56, 56}, Point{56, 0}, Point{-40, 0});
  Point poly[] = {{-50, -50}, {70, 8}, {-50, 70}};
  c.Polygon(poly);
  c.MoveTo(-far, 8);
  c.LineTo(far, 9);
  c.FillRect(Rect{-far, -far, far, far}, Rgb{1, 1, 1});
  c.InvertRect(Rect{-far, -far, far, far});
  Image big(64, 64, 0xFF123456u);
  c.Copy(Point{-30, -30}, big, big.bounds());
  // Here the source rectangle also reaches beyond its own image, so reads have to be held within
  // bounds as well as writes.
  c.Copy(Point{0, 0}, big, Rect{-10, -10, 80, 80});
  c.StretchCopy(Rect{-100, -100, 100, 100}, big, big.bounds());
  c.CopyKeyed(Rect{-5, -5, 30, 30}, big, Rect{-5, -5, 70, 70}, kBlack);
  c.CopyMasked(Point{-8, 8}, big, big, big.bounds());
  c.SetFont(MakeFont("Arial", 16));
  c.TextOut(-5, -5, "Outside");
  Font up = MakeFont("Arial", 16);
  up.escapement = 900;
  c.SetFont(up);
  c.TextOut(8, 4, "Up and away");
  EXPECT_EQ(img.width(), 16);
  // Reading outside the image gives black.
  EXPECT_EQ(c.GetPixel(-1, 0), kBlack);
  c.SetPixel(-1, 0, kWhite);  // ignored
}

TEST(CanvasRules, HugeShapesPaintOnlyTheirVisiblePart) {
  // Shapes reaching 100,000 pixels out cost no more than the image they land on.
  auto peak_kb = [] {
    // ru_maxrss is a high-water mark, in kilobytes on Linux, and never falls. The difference taken
    // at the end therefore also catches memory that was freed again in between.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
  };
  const long peak_before = peak_kb();
  const int far = 100000;
  Image img(64, 48, kPaper);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Null, 1, kBlack});
  c.SetBrush(Brush::Solid(kBlack));
  Point wedge[] = {{8, 8}, {far + 8, 8}, {far + 8, far + 8}};  // below the diagonal y = x
  c.Polygon(wedge);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(img.At(x, y) == 0xFF000000u, y >= 8 && x >= y) << x << "," << y;

  // Under XOR each pixel is painted once, clipped or not: twice gives the image back.
  const Image ground = Noise(64, 48, 3);
  img = ground;
  c.SetRasterOp(RasterOp::Xor);
  c.SetPen(Pen{PenStyle::Solid, 4, Rgb{0x40, 0x80, 0xC0}});
  c.SetBrush(Brush::Solid(Rgb{0x11, 0x22, 0x33}));
  auto draw = [&] {
    c.Polygon(wedge);
    c.Pie(Rect{-far, -far, far, far}, Point{far, 0}, Point{0, -far});
    Point path[] = {{-far, -far}, {far, far}, {-far, far}};
    c.Polyline(path);
  };
  // Two unclipped passes enclose two clipped ones, so pixels inside the clip are drawn by four
  // passes and those outside by two. Both counts are even, and XOR must bring the ground back.
  draw();
  EXPECT_NE(img, ground);
  c.SetClipRect(Rect{10, 10, 30, 40});
  draw();
  draw();
  c.ResetClip();
  draw();
  EXPECT_EQ(img, ground);
  // The limit is 64 MB. A mask of 100,000 by 100,000 pixels would take 10 GB even at one byte a
  // pixel.
  EXPECT_LT(peak_kb() - peak_before, 64 * 1024);
}

// The stroke as first written: every pixel of the walk, the pen stamped whole at each one
// that can reach the image. Slow on long lines; the reference for the clipped walk.
void ReferenceStroke(Image& img, std::vector<Point> pts, bool closed, int w, PenStyle style, std::uint32_t pixel) {
  // The pen reaches lo pixels to the left and up and hi to the right and down: 1 and 1 for width
  // 3, 0 and 1 for width 2.
  const int lo = (w - 1) / 2, hi = w / 2;
  // c is the centre of the pen, 0 for odd widths and 0.5 for even ones. For width 3, r2 is 2.5, so
  // the corner offset (1, 1), with 2, still belongs to it.
  const double c = (hi - lo) / 2.0, r2 = (w / 2.0) * (w / 2.0) + 0.25;
  std::int64_t phase = 0;
  auto plot = [&](int x, int y) {
    // Dash: 6 on, 3 off.
    const bool on = w > 1 || style == PenStyle::Solid || phase % 9 < 6;
    // Advances for gaps and for points far outside too, so a dash pattern enters the image at the
    // same place as if the line had been visible all along.
    ++phase;
    if (!on || x < -w || y < -w || x > img.width() + w || y > img.height() + w) return;
    for (int j = -lo; j <= hi; ++j)
      for (int i = -lo; i <= hi; ++i)
        if ((w <= 2 || (i - c) * (i - c) + (j - c) * (j - c) <= r2) && img.Inside(x + i, y + j))
          img.Set(x + i, y + j, pixel);
  };
  const std::size_t n = pts.size();
  // A closed path has as many segments as points, the last leading back to the first through the
  // modulo; an open one has one fewer. At least one point is needed.
  for (std::size_t s = 0; s < (closed ? n : n - 1); ++s) {
    const Point a = pts[s], b = pts[(s + 1) % n];
    const std::int64_t dx = std::abs(std::int64_t{b.x} - a.x), dy = -std::abs(std::int64_t{b.y} - a.y);
    std::int64_t err = dx + dy, x = a.x, y = a.y;
    // Stops before b, so a point shared by two segments is stamped once, as the start of the next
    // one.
    while (x != b.x || y != b.y) {
      plot(static_cast<int>(x), static_cast<int>(y));
      const std::int64_t e2 = 2 * err;
      // Bresenham's step for all octants: dy is kept negative and err carries both axes, so one
      // pass may move x, y or both.
      if (e2 >= dy) err += dy, x += a.x < b.x ? 1 : -1;
      if (e2 <= dx) err += dx, y += a.y < b.y ? 1 : -1;
    }
  }
  // An open wide stroke also stamps its last point, while a thin one leaves it out.
  if (!closed && w > 1) plot(pts[n - 1].x, pts[n - 1].y);
}

TEST(CanvasRules, StrokesFarBeyondTheImagePaintWhatTheWholeWalkWould) {
  // Lines and outlines reaching 10^7 pixels out: the walk is clipped to the image grown by
  // the pen, and lands on the same pixels as walking it all.
  struct Case {
    const char* what;
    std::vector<Point> path;
    bool polygon;
    int width;
    PenStyle style;
  } cases[] = {
      {"width 3 across", {{400 - 10000000, 300 - 3000000}, {400 + 10000000, 300 + 3000000}}, false, 3, PenStyle::Solid},
      {"width 3 steep", {{400 + 123457, 300 + 10000000}, {400 - 123457, 300 - 10000000}}, false, 3, PenStyle::Solid},
      {"dashes keep their phase", {{-10000000, 299}, {10000000, 301}}, false, 1, PenStyle::Dash},
      {"thin and steep", {{390, -10000000}, {420, 10000000}}, false, 1, PenStyle::Solid},
      {"width 7 outline", {{-10000000, 150}, {10000000, 450}, {500, 10000000}, {600, -10000000}}, true, 7, PenStyle::Solid},
      {"width 2 from inside out", {{400, 300}, {-7000001, 9000000}}, false, 2, PenStyle::Solid},
  };
  for (const Case& k : cases) {
    Image drawn(800, 600, kPaper), expected(800, 600, kPaper);
    Canvas c(drawn);
    c.SetPen(Pen{k.style, k.width, kBlack});
    c.SetBrush(Brush::Hollow());
    if (k.polygon) c.Polygon(k.path);
    else c.Polyline(k.path);
    ReferenceStroke(expected, k.path, k.polygon, k.width, k.style, 0xFF000000u);
    // Makes sure that the path crosses the image at all; otherwise two blank images would compare
    // equal.
    EXPECT_FALSE(Painted(expected).empty()) << k.what;
    EXPECT_EQ(drawn, expected) << k.what;
  }
}

TEST(CanvasRules, AWidePenFarBeyondTheImageIsTheUnionOfItsDiscs) {
  // Width 500 along the diagonal from -30000 to 30000: Bresenham's pixels are (t, t), so a
  // pixel is painted when some disc of the pen at (t, t) holds it.
  Image img(800, 600, kPaper);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Solid, 500, kBlack});
  c.MoveTo(-30000, -30000);
  c.LineTo(30000, 30000);
  // The extents and centre for width 500, by the same formulas as in ReferenceStroke.
  const int lo = 249, hi = 250;
  const double centre = 0.5, r2 = 250.0 * 250.0 + 0.25;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      bool in = false;
      // The disc nearest to a pixel has t close to (x + y) / 2, so if none of the five around it
      // holds the pixel, no other does.
      const int t0 = (x + y) / 2;
      for (int t = t0 - 2; t <= t0 + 2 && !in; ++t) {
        const int i = x - t, j = y - t;
        in = i >= -lo && i <= hi && j >= -lo && j <= hi &&
             (i - centre) * (i - centre) + (j - centre) * (j - centre) <= r2;
      }
      ASSERT_EQ(img.At(x, y) == 0xFF000000u, in) << x << "," << y;
    }
}

TEST(CanvasRules, AnisotropicMappingScalesEachAxis) {
  Image img(40, 40, kPaper);
  Canvas c(img);
  // Logical 0..100 wide to 0..20 pixels, 0..10 high to 0..30 pixels, shifted by (5, 2).
  c.SetMapping(Point{0, 0}, Size{100, 10}, Point{5, 2}, Size{20, 30});
  // Across 5 + 50 * 20 / 100 = 15, down 2 + 5 * 30 / 10 = 17.
  EXPECT_EQ(c.ToDevice(Point{50, 5}), (Point{15, 17}));
  c.FillRect(Rect{0, 0, 100, 10}, Rgb{0, 0, 0});
  auto p = Painted(img);
  ASSERT_EQ(p.size(), 20u * 30u);
  EXPECT_EQ(p.front(), (Point{5, 2}));
  EXPECT_EQ(p.back(), (Point{24, 31}));
  // A negative extent turns the axis over.
  c.SetMapping(Point{0, 0}, Size{1, 1}, Point{0, 39}, Size{1, -1});
  // Up becomes positive: the row is 39 - 4 = 35.
  EXPECT_EQ(c.ToDevice(Point{3, 4}), (Point{3, 35}));
  c.ResetMapping();
  EXPECT_EQ(c.ToDevice(Point{3, 4}), (Point{3, 4}));
}

TEST(CanvasRules, NearestColourOfATrueColourImageIsTheColourItself) {
  Image img(1, 1);
  Canvas c(img);
  EXPECT_EQ(c.NearestColor(Rgb{0x12, 0x34, 0x56}), (Rgb{0x12, 0x34, 0x56}));
}

TEST(CanvasRules, AlphaPicturesBlendOverTheGround) {
  // White with alpha 0 must leave the black ground alone, which shows that colours are stored
  // without being multiplied by their alpha.
  Image icon(2, 1, 0x00FFFFFFu);
  icon.Set(1, 0, 0x80FFFFFFu);
  Image img(2, 1, 0xFF000000u);
  Canvas c(img);
  c.DrawAlpha(Point{0, 0}, icon);
  EXPECT_EQ(img.At(0, 0), 0xFF000000u);
  // Alpha 0x80 is 128 of 255, so white over black gives 128, or 0x80, in each channel, and the
  // result stays opaque.
  EXPECT_EQ(img.At(1, 0), 0xFF808080u);
}

}  // namespace
}  // namespace plat::gfx
