/*
 * Checks font lookup, metrics and text drawing against the fonts shipped under DK_DIST. The Fonts
 * tests mostly ask the font functions directly, comparing sizes, widths and file names with fixed
 * values. The Text tests draw on a white image and read the pixels back, usually through InkOf,
 * which reduces an image to the count and bounding box of its changed pixels. Several of them use
 * an opaque background so that the whole text cell becomes visible, or compare two images drawn
 * with one setting changed. The font folder is shared by the whole process, so a test that changes
 * it has to restore it.
 */
#include "platform/gfx/font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gfx/canvas.h"

namespace plat::gfx {
namespace {

// Opaque white. Pixels hold alpha in the top byte, then red, green and blue, so Rgb{0, 0, 255}
// reads back as 0xFF0000FF.
constexpr std::uint32_t kPaper = 0xFFFFFFFFu;

struct Ink {
  int count = 0;
  // Starts inverted so that the first changed pixel sets all four sides. With no changed pixel it
  // stays inverted and count is 0.
  Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool only_ink = true;  // every changed pixel is exactly the text colour
};

// Every pixel that is not paper enters count and bounds, whatever its colour; the ink argument
// decides only_ink alone. Bounds of text on a coloured background therefore cover the background
// and the glyphs together.
Ink InkOf(const Image& img, std::uint32_t ink = 0xFF000000u) {
  Ink r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      std::uint32_t p = img.At(x, y);
      if (p == kPaper) continue;
      if (p != ink) r.only_ink = false;
      ++r.count;
      r.bounds.left = std::min(r.bounds.left, x);
      r.bounds.top = std::min(r.bounds.top, y);
      // Right and bottom are exclusive, hence the + 1: a single pixel at (3, 4) gives {3, 4, 4,
      // 5}, which compares directly with the Rects passed to the canvas.
      r.bounds.right = std::max(r.bounds.right, x + 1);
      r.bounds.bottom = std::max(r.bounds.bottom, y + 1);
    }
  return r;
}

TEST(Fonts, PointSizesAtNinetySixDpi) {
  // Points times 96 / 72, rounded to the nearest pixel: 7 gives 9.33 and so 9, 8 gives 10.67 and
  // so 11.
  EXPECT_EQ(PointsToPixels(7), 9);
  EXPECT_EQ(PointsToPixels(8), 11);
  EXPECT_EQ(PointsToPixels(9), 12);
  EXPECT_EQ(PointsToPixels(16), 21);
  EXPECT_EQ(PointsToPixels(10), 13);
}

TEST(Fonts, TheRunTreeFolderIsFoundFromTheLibrary) {
  // Both paths are normalised first, so a different spelling of the same folder does not fail the
  // test.
  EXPECT_EQ(std::filesystem::weakly_canonical(FontFolder()),
            std::filesystem::weakly_canonical(std::string(DK_DIST) + "/fonts"));
}

// Golden metrics of the shipped fonts: a change of font package shows here.
struct Golden {
  const char* face;
  int points;
  int weight;
  // In pixels. The cell is ascent plus descent, and width is that of the sample string measured in
  // the loop below, so changing that string means measuring every row again.
  int ascent, descent, cell, width;
  const char* file;
};

TEST(Fonts, GoldenMetricsOfTheMappedFaces) {
  const Golden table[] = {
      {"Arial", 7, 400, 9, 2, 11, 68, "LiberationSans-Regular.ttf"},
      {"Arial", 8, 400, 10, 3, 13, 78, "LiberationSans-Regular.ttf"},
      {"Arial", 8, 700, 10, 3, 13, 82, "LiberationSans-Bold.ttf"},
      {"Arial", 9, 400, 11, 3, 14, 86, "LiberationSans-Regular.ttf"},
      {"Arial", 16, 400, 20, 5, 25, 154, "LiberationSans-Regular.ttf"},
      {"MS Sans Serif", 8, 400, 10, 3, 13, 78, "LiberationSans-Regular.ttf"},
      {"Tahoma", 8, 400, 10, 3, 13, 78, "LiberationSans-Regular.ttf"},
      {"Lucida Sans", 9, 400, 12, 3, 15, 99, "DejaVuSans.ttf"},
      {"Lucida Console", 9, 400, 12, 3, 15, 112, "DejaVuSansMono.ttf"},
      {"Terminal", 8, 400, 11, 3, 14, 112, "DejaVuSansMono.ttf"},
      {"Small Fonts", 7, 400, 9, 3, 12, 68, "DejaVuSansCondensed.ttf"},
      {"Courier New", 10, 400, 12, 3, 15, 96, "LiberationSans-Regular.ttf"},  // unknown face
  };
  for (const auto& g : table) {
    Font f = MakeFont(g.face, g.points, g.weight);
    FontMetrics m = GetFontMetrics(f);
    // The label leaves out the weight, so both Arial 8 rows report under the same name; the
    // expected values tell them apart.
    std::string what = std::string(g.face) + " " + std::to_string(g.points);
    EXPECT_EQ(m.ascent, g.ascent) << what;
    EXPECT_EQ(m.descent, g.descent) << what;
    EXPECT_EQ(m.height, g.cell) << what;
    EXPECT_EQ(TextWidth(f, "Mix 12: -10.5 dB"), g.width) << what;
    EXPECT_EQ(std::filesystem::path(FontFile(f)).filename(), g.file) << what;
  }
}

// A negative height is the character (em) height, a positive one the cell height: the em
// shrinks until its cell fits. Both sizes of a number live side by side in the cache.
TEST(Fonts, APositiveHeightIsTheCellANegativeOneTheCharacterHeight) {
  struct Case {
    const char* face;
    int height;
    // Arial at 14 fills its cell exactly with 11 + 3, while at 38 it gets 30 + 7 = 37, the cell
    // staying within the request. At -14 the cell grows to 13 + 3 = 16.
    int ascent, descent;  // of the cell
  } cases[] = {
      {"Arial", 14, 11, 3},  {"Arial", -14, 13, 3}, {"Arial", 38, 30, 7},  {"Arial", -38, 35, 9},
      {"Arial", 10, 8, 2},   {"Arial", -10, 10, 3}, {"Tahoma", 19, 15, 4}, {"Tahoma", -19, 18, 5},
  };
  for (const auto& c : cases) {
    Font f;
    f.face = c.face;
    f.height = c.height;
    const FontMetrics m = GetFontMetrics(f);
    const std::string what = std::string(c.face) + " " + std::to_string(c.height);
    EXPECT_EQ(m.ascent, c.ascent) << what;
    EXPECT_EQ(m.descent, c.descent) << what;
    EXPECT_EQ(m.height, m.ascent + m.descent) << what;
    // Taking the internal leading off the cell must give back the requested em: for -14 with a
    // cell of 16 the leading has to be 2.
    if (c.height < 0) { EXPECT_EQ(m.height - m.internal_leading, -c.height) << what; }
  }
  for (const char* face : {"Arial", "Lucida Console", "Small Fonts", "Arial Black"})
    for (int h = 6; h <= 40; ++h) {
      Font cell;
      cell.face = face;
      cell.height = h;
      Font em = cell;
      em.height = -h;
      // Over all sizes from 6 to 40 the cell may fall short of the request by up to 3 pixels but
      // may not exceed it, while the same number taken as an em needs a taller cell and gives
      // wider text.
      EXPECT_LE(GetFontMetrics(cell).height, h) << face << " " << h;
      EXPECT_GE(GetFontMetrics(cell).height, h - 3) << face << " " << h;
      EXPECT_GT(GetFontMetrics(em).height, h) << face << " " << h;
      EXPECT_LT(TextWidth(cell, "Compressor"), TextWidth(em, "Compressor")) << face << " " << h;
    }
  // Point sizes give character heights; the default is 8 points.
  EXPECT_EQ(MakeFont("Arial", 9).height, -12);
  EXPECT_EQ(Font{}.height, MakeFont("Arial", 8).height);
}

TEST(Fonts, FaceNamesIgnoreCaseAndStylesPickTheirFiles) {
  Font f = MakeFont("ARIAL", 9);
  EXPECT_EQ(std::filesystem::path(FontFile(f)).filename(), "LiberationSans-Regular.ttf");
  f.italic = true;
  EXPECT_EQ(std::filesystem::path(FontFile(f)).filename(), "LiberationSans-Italic.ttf");
  // The font is still italic from the step before, so the heavy weight has to select the file that
  // combines both styles.
  f.weight = 999;
  EXPECT_EQ(std::filesystem::path(FontFile(f)).filename(), "LiberationSans-BoldItalic.ttf");
  // A shipped family named exactly is used as it is.
  EXPECT_EQ(std::filesystem::path(FontFile(MakeFont("Liberation Mono", 9))).filename(),
            "LiberationMono-Regular.ttf");
}

TEST(Fonts, WidthScalesTheCharactersHorizontally) {
  Font natural = MakeFont("Lucida Sans", 9);
  // Sets the em explicitly, so that both fonts differ in nothing but width.
  natural.height = -12;
  Font narrow = natural;
  narrow.width = 4;
  EXPECT_EQ(GetFontMetrics(narrow).average_width, 4);
  // Reaching the requested average is not enough: real text must also shrink below three quarters
  // of its natural width, with the height unchanged.
  EXPECT_LT(TextWidth(narrow, "DSP LINE"), TextWidth(natural, "DSP LINE") * 3 / 4);
  EXPECT_EQ(GetFontMetrics(narrow).height, GetFontMetrics(natural).height);
}

TEST(Fonts, CodePageTextIsConvertedInsideTheFontLayer) {
  EXPECT_EQ(CodePageToUnicode('A'), U'A');
  // Bytes 0x80 and 0x9F move to other code points, 0xE9 keeps its value, and 0x81 passes through
  // as the control code of the same number.
  EXPECT_EQ(CodePageToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(CodePageToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(CodePageToUnicode(0xE9), U'\u00E9');
  EXPECT_EQ(CodePageToUnicode(0x81), U'\u0081');
  Font f = MakeFont("Arial", 16);
  Image a(40, 30, kPaper), b(40, 30, kPaper);
  Canvas ca(a), cb(b);
  ca.SetFont(f);
  cb.SetFont(f);
  ca.SetBackgroundMode(BackgroundMode::Transparent);
  cb.SetBackgroundMode(BackgroundMode::Transparent);
  ca.TextOut(2, 2, "\x80");  // the euro sign
  cb.TextOut(2, 2, "E");
  // Shows that the byte draws a glyph of some substance and that it is not a plain E; the exact
  // shape is not checked.
  EXPECT_GT(InkOf(a).count, 10);
  EXPECT_NE(a, b);
}

TEST(Fonts, AddedFontFilesServeThisProcessAndMissingOnesAreHarmless) {
  const std::string dist_fonts = std::string(DK_DIST) + "/fonts";
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto tmp = std::filesystem::temp_directory_path() / ("gfx_fonts_" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp);
  std::filesystem::copy_file(dist_fonts + "/LiberationSans-Regular.ttf", tmp / "LiberationSans-Regular.ttf");
  SetFontFolder(tmp.string());
  // The folder holds a single font, so a face it lacks has to fall back to that one. This also
  // sets the starting point for the same lookup after AddFontFile below.
  EXPECT_EQ(std::filesystem::path(FontFile(MakeFont("DejaVu Serif", 9))).filename(),
            "LiberationSans-Regular.ttf");
  auto missing = AddFontFile((tmp / "nothing.ttf").string());
  EXPECT_FALSE(missing);
  // The error has to name the file, so that a caller's message tells which font could not be
  // loaded.
  EXPECT_NE(missing.error.find("nothing.ttf"), std::string::npos);
  auto not_font = tmp / "not-a-font.ttf";
  { std::ofstream(not_font) << "hello"; }
  // The stream above is a temporary that closes at the end of its statement, so the text is on
  // disk when this call reads the file.
  EXPECT_FALSE(AddFontFile(not_font.string()));
  // The same 78 pixels as in the golden table: failed additions must leave the existing fonts
  // usable.
  EXPECT_EQ(TextWidth(MakeFont("Arial", 8), "Mix 12: -10.5 dB"), 78);
  ASSERT_TRUE(AddFontFile(dist_fonts + "/DejaVuSerif.ttf"));
  EXPECT_EQ(std::filesystem::path(FontFile(MakeFont("DejaVu Serif", 9))).filename(), "DejaVuSerif.ttf");
  // The setting outlives this test, so the shipped folder is put back before the temporary one is
  // deleted.
  SetFontFolder(dist_fonts);
  std::filesystem::remove_all(tmp);
}

TEST(Text, GlyphsAreDrawnWithoutAntiAliasing) {
  Image img(200, 40, kPaper);
  Canvas c(img);
  // With no background painted, the glyphs alone change pixels, and a blended edge would show up
  // as a colour other than black.
  c.SetBackgroundMode(BackgroundMode::Transparent);
  for (const char* face : {"Arial", "Lucida Sans", "Lucida Console", "Small Fonts"}) {
    c.SetFont(MakeFont(face, 9));
    // The four faces are drawn over each other on purpose or not at no cost to the check, which
    // looks at colours and not at shapes.
    c.TextOut(2, 2, "Aa Gg Qq &%@ 0123");
  }
  Ink ink = InkOf(img);
  EXPECT_GT(ink.count, 100);
  EXPECT_TRUE(ink.only_ink);
}

TEST(Text, TextLiesInItsCellAndOpaqueBackgroundFillsTheCell) {
  Image img(120, 40, kPaper);
  Canvas c(img);
  Font f = MakeFont("Arial", 9);
  c.SetFont(f);
  c.SetBackgroundMode(BackgroundMode::Transparent);
  c.TextOut(10, 5, "Hy|jg");
  Size ext = c.TextExtent("Hy|jg");
  Ink ink = InkOf(img);
  EXPECT_GE(ink.bounds.left, 10);
  // One pixel of overhang is allowed on the right; the other three sides have to stay within the
  // cell.
  EXPECT_LE(ink.bounds.right, 10 + ext.width + 1);
  EXPECT_GE(ink.bounds.top, 5);
  EXPECT_LE(ink.bounds.bottom, 5 + ext.height);
  img.Fill(kPaper);
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.SetBackgroundColor(Rgb{0, 0, 255});
  c.TextOut(10, 5, "Hy|jg");
  // Black glyph pixels are counted along with the blue ones, so the equality below also shows that
  // no glyph leaves the filled cell.
  Ink back = InkOf(img, 0xFF0000FFu);
  EXPECT_EQ(back.bounds, (Rect{10, 5, 10 + ext.width, 5 + ext.height}));
}

TEST(Text, NinetyDegreeTextOccupiesTheRotatedExtent) {
  Font f = MakeFont("Arial", 9);
  Image flat(200, 200, kPaper), up(200, 200, kPaper);
  Canvas cf(flat), cu(up);
  cf.SetFont(f);
  cf.SetBackgroundMode(BackgroundMode::Opaque);
  cf.SetBackgroundColor(Rgb{255, 0, 0});
  f.escapement = 900;
  cu.SetFont(f);
  cu.SetBackgroundMode(BackgroundMode::Opaque);
  cu.SetBackgroundColor(Rgb{255, 0, 0});
  Size ext = cu.TextExtent("KAVI DSP");
  // The extent is measured along the text and does not turn with it, so width runs up the image in
  // the checks below.
  EXPECT_EQ(ext, cf.TextExtent("KAVI DSP"));
  cf.TextOut(20, 30, "KAVI DSP");
  cu.TextOut(20, 150, "KAVI DSP");
  // Reading upward from (20, 150): the cell lies right of x = 20 and above y = 150.
  Ink cell = InkOf(up, 0xFFFF0000u);
  EXPECT_EQ(cell.bounds, (Rect{20, 150 - ext.width, 20 + ext.height, 150}));
  // The same glyph pixels, turned: (u, v) of the flat text is (20 + v, 149 - u).
  int differences = 0;
  // Example: the cell's top left pixel, u = v = 0, is (20, 30) in the flat image and (20, 149) in
  // the turned one. It is 149 because the bottom edge at 150 is exclusive.
  for (int v = 0; v < ext.height; ++v)
    for (int u = 0; u < ext.width; ++u)
      differences += flat.At(20 + u, 30 + v) != up.At(20 + v, 149 - u);
  EXPECT_EQ(differences, 0);
}

TEST(Text, NarrowedUpwardTextIsTheNarrowedTextTurned) {
  // 12 pixels high and 5 wide, as the vertical tabs label their tabs.
  Font f;
  f.face = "Arial";
  f.height = 12;
  f.width = 5;
  Image flat(120, 120, kPaper), up(120, 120, kPaper);
  Canvas cf(flat), cu(up);
  cf.SetFont(f);
  const Size ext = cf.TextExtent("LINK 12");
  EXPECT_LT(ext.width, TextWidth(MakeFont("Arial", 9), "LINK 12")) << "narrowed";
  f.escapement = 900;
  cu.SetFont(f);
  EXPECT_EQ(cu.TextExtent("LINK 12"), ext);
  // Both canvases get the same settings, so the escapement is the one difference between the two
  // drawings.
  for (Canvas* c : {&cf, &cu}) {
    c->SetBackgroundMode(BackgroundMode::Transparent);
    c->SetTextColor(kBlack);
  }
  cf.TextOut(10, 20, "LINK 12");
  cu.TextOut(10, 100, "LINK 12");
  int ink = 0, differences = 0;
  for (int v = 0; v < ext.height; ++v)
    for (int u = 0; u < ext.width; ++u) {
      // Counting the black pixels guards against two blank images, which would also show no
      // differences.
      ink += flat.At(10 + u, 20 + v) == 0xFF000000u;
      differences += flat.At(10 + u, 20 + v) != up.At(10 + v, 99 - u);
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(differences, 0);
}

// A scaled canvas scales the height and keeps what its sign says.
TEST(Text, AScaledCanvasKeepsEmAndCellHeightsApart) {
  for (int h : {-8, 8}) {
    Image img(200, 100, kPaper);
    Canvas c(img);
    // Logical units count two pixels each way, so a height of -8 has to become -16 on the device
    // and 8 has to become 16.
    c.SetMapping(Point{0, 0}, Size{1, 1}, Point{0, 0}, Size{2, 2});
    Font logical = MakeFont("Arial", 9);
    logical.height = h;
    c.SetFont(logical);
    Font device = logical;
    device.height = 2 * h;
    // The canvas metrics are compared in device pixels, unlike TextExtent, which answers in
    // logical units under a mapping.
    EXPECT_EQ(c.Metrics().height, GetFontMetrics(device).height) << h;
  }
}

TEST(Text, HotKeyPrefixUnderlinesTheNextCharacter) {
  Image with(100, 30, kPaper), plain(100, 30, kPaper);
  Canvas cw(with), cp(plain);
  for (Canvas* c : {&cw, &cp}) {
    c->SetFont(MakeFont("Arial", 9));
    c->SetBackgroundMode(BackgroundMode::Transparent);
  }
  Rect r{0, 0, 100, 30};
  cw.DrawText(r, "&Save", text_flags::kSingleLine);
  cp.DrawText(r, "Save", text_flags::kSingleLine);
  // Both limits come from the plain canvas: the S starts at x = 0, so its width bounds the
  // underline, and the ascent is the first row below the baseline.
  const int s_width = cp.TextWidth("S");
  const int baseline = cp.Metrics().ascent;
  // Only pixels under the S, below the baseline, differ.
  int extra = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      if (with.At(x, y) == plain.At(x, y)) continue;
      ++extra;
      EXPECT_LT(x, s_width) << x << "," << y;
      EXPECT_GE(y, baseline) << x << "," << y;
    }
  // The line has to run under nearly the whole S; 2 pixels of slack are left for its ends.
  EXPECT_GE(extra, s_width - 2);
  // "&&" is a plain ampersand and no prefix is taken with kNoPrefix.
  Image amp(100, 30, kPaper), lit(100, 30, kPaper);
  Canvas ca(amp), cl(lit);
  for (Canvas* c : {&ca, &cl}) {
    c->SetFont(MakeFont("Arial", 9));
    c->SetBackgroundMode(BackgroundMode::Transparent);
  }
  ca.DrawText(r, "A&&B", text_flags::kSingleLine);
  cl.DrawText(r, "A&B", text_flags::kSingleLine | text_flags::kNoPrefix);
  EXPECT_EQ(amp, lit);
}

TEST(Text, DrawTextAlignsAndWrapsInItsRectangle) {
  Image img(200, 100, kPaper);
  Canvas c(img);
  c.SetFont(MakeFont("Arial", 9));
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.SetBackgroundColor(Rgb{255, 0, 0});
  const int w = c.TextWidth("OK"), h = c.Metrics().height;
  struct Case {
    unsigned flags;
    Rect cell;
  };
  // The box is 100 wide and 50 high, the numbers used in the centred case. An odd remainder rounds
  // down, toward the left and the top.
  const Rect box{20, 10, 120, 60};
  const Case cases[] = {
      {text_flags::kSingleLine, {20, 10, 20 + w, 10 + h}},
      {text_flags::kSingleLine | text_flags::kRight, {120 - w, 10, 120, 10 + h}},
      {text_flags::kSingleLine | text_flags::kCenter | text_flags::kVCenter,
       {20 + (100 - w) / 2, 10 + (50 - h) / 2, 20 + (100 - w) / 2 + w, 10 + (50 - h) / 2 + h}},
      {text_flags::kSingleLine | text_flags::kBottom, {20, 60 - h, 20 + w, 60}},
  };
  for (const auto& k : cases) {
    img.Fill(kPaper);
    // Works on a copy, since DrawText can write to the rectangle it is given, as the measuring
    // call below shows.
    Rect r = box;
    c.DrawText(r, "OK", k.flags);
    EXPECT_EQ(InkOf(img, 0xFFFF0000u).bounds, k.cell) << k.flags;
  }
  // Word breaking: every line fits, the measured height counts the lines.
  Rect measure{0, 0, 60, 0};
  // Starts with a width of 60 and no height. With kCalcRect the call returns the height of the
  // broken text and also stores it in the rectangle.
  int height = c.DrawText(measure, "one two three four five six", text_flags::kWordBreak | text_flags::kCalcRect);
  EXPECT_EQ(height, measure.Height());
  EXPECT_GE(height, 3 * h);
  // A whole multiple of the line height means that no extra space is added between lines.
  EXPECT_EQ(height % h, 0);
  img.Fill(kPaper);
  Rect r{0, 0, 60, 100};
  c.DrawText(r, "one two three four five six", text_flags::kWordBreak);
  EXPECT_LE(InkOf(img, 0xFFFF0000u).bounds.right, 60);
  // Measuring and drawing have to break the lines alike, or the painted background would end at
  // another row. The rectangle is 100 high so that clipping does not decide the result.
  EXPECT_EQ(InkOf(img, 0xFFFF0000u).bounds.bottom, height);
  // Text is clipped to its rectangle.
  img.Fill(kPaper);
  Rect small{0, 0, 10, 5};
  c.DrawText(small, "WIDE TEXT", text_flags::kSingleLine);
  // The text is larger than 10 by 5 both ways, so the background has to fill the rectangle exactly
  // and stop at its edges.
  EXPECT_EQ(InkOf(img, 0xFFFF0000u).bounds, (Rect{0, 0, 10, 5}));
}

TEST(Text, UnderlinedFontsUnderlineTheWholeText) {
  Font f = MakeFont("Arial", 9);
  f.underline = true;
  Image img(100, 30, kPaper);
  Canvas c(img);
  c.SetFont(f);
  c.SetBackgroundMode(BackgroundMode::Transparent);
  c.TextOut(0, 0, "a b");
  // The underline is expected in the second row below the baseline. The loop crosses the space as
  // well, so a line drawn under the letters alone would fail.
  const int row = c.Metrics().ascent + 1;
  for (int x = 0; x < c.TextWidth("a b"); ++x) EXPECT_EQ(img.At(x, row), 0xFF000000u) << x;
}

}  // namespace
}  // namespace plat::gfx

namespace plat::gfx {
namespace {

TEST(Text, MappedCanvasesScaleTheFont) {
  Image img(200, 100, kPaper);
  Canvas c(img);
  c.SetFont(MakeFont("Arial", 9));
  // Taken before the mapping is set, as the reference for both the scaled and the restored state.
  const Size plain = c.TextExtent("Scale");
  c.SetMapping(Point{0, 0}, Size{1, 1}, Point{0, 0}, Size{2, 2});
  // Twice the pixels, about the same logical extent.
  const Size logical = c.TextExtent("Scale");
  // The doubled font is measured in pixels and brought back to logical units, so rounding can move
  // the result slightly.
  EXPECT_NEAR(logical.height, plain.height, 1);
  EXPECT_NEAR(logical.width, plain.width, 2);
  c.SetBackgroundMode(BackgroundMode::Opaque);
  c.SetBackgroundColor(Rgb{255, 0, 0});
  c.TextOut(0, 0, "Scale");
  // InkOf reads device pixels, hence the factor 2; the tolerance of 4 pixels equals the 2 logical
  // units allowed above.
  EXPECT_NEAR(InkOf(img, 0xFFFF0000u).bounds.right, 2 * plain.width, 4);
  c.ResetMapping();
  // Equality is exact here: once the mapping is gone, nothing of the scaled font may remain in
  // use.
  EXPECT_EQ(c.TextExtent("Scale"), plain);
}

}  // namespace
}  // namespace plat::gfx
