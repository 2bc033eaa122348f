// The generated artwork: every region the program reads lies on its picture, is drawn (not
// left as the body colour), and the pixels read back as palette colours are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "deskora/toolkit/skin_regions.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pictures.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

using skin::Region;
using skin::Sheet;

// Picks the picture whose pixels a region's coordinates refer to. Sheet::Meters has no shared
// picture here and ends at the skin, as does a value outside the enum, so a meter region must not
// be checked through this function; the meter test loads its own picture instead.
const plat::gfx::Image& SheetImage(Sheet s) {
  switch (s) {
    case Sheet::Skin: return Draw_Image(kImageSkin);
    case Sheet::Background: return Draw_Image(kImageBackground);
    case Sheet::Objects: return Draw_ObjectsSheet();
    case Sheet::Knobs: return Draw_KnobSheet();
    case Sheet::Meters: break;
  }
  return Draw_Image(kImageSkin);
}

// Collects the button faces and small pieces that must not share a pixel. Two tests use the list:
// one compares its members with each other, the other compares them with the strip and lamp
// pieces, so a region added here comes under both checks.
std::vector<Region> Pieces() {
  std::vector<Region> v(skin::kButtonFaces.begin(), skin::kButtonFaces.end());
  for (const Region& r : {skin::kIconConfirm, skin::kIconCancel, skin::kCheckDisabled, skin::kCheckTicked,
                          skin::kCheckClear, skin::kListUp, skin::kListTrack, skin::kListDown, skin::kListThumb,
                          skin::kStepBox, skin::kKnobValueOn, skin::kKnobValueOff, skin::kStatusField,
                          skin::kEditArrow, skin::kEqButtonStrip})
    v.push_back(r);
  return v;
}

// Gathers the distinct pixel values of a region, both corners included. A flat area gives a set of
// one, which is how the tests tell a drawn piece from one left as plain ground; a region with its
// corners reversed gives an empty set.
std::set<std::uint32_t> Colours(const plat::gfx::Image& img, const Region& r) {
  std::set<std::uint32_t> s;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) s.insert(img.At(x, y));
  return s;
}

class ArtTest : public ToolkitTest {};

TEST_F(ArtTest, PicturesHaveTheirSizes) {
  EXPECT_EQ(Draw_Image(kImageSkin).size(), (plat::gfx::Size{800, 600}));
  EXPECT_EQ(Draw_Image(kImageBackground).size(), (plat::gfx::Size{800, 600}));
  EXPECT_EQ(Draw_ObjectsSheet().size(), (plat::gfx::Size{800, 600}));
  EXPECT_EQ(Draw_KnobSheet().size(), (plat::gfx::Size{skin::kKnobSheetW, skin::kKnobSheetH}));
}

TEST_F(ArtTest, EveryPieceIsDrawnOnItsSheetAndPiecesDoNotOverlap) {
  const auto pieces = Pieces();
  std::vector<Region> all = pieces;
  // These four are checked for lying on their sheet and being drawn, but stay out of the overlap
  // check, which runs over pieces and not over all.
  for (const Region& r : {skin::kCaption, skin::kFrameBands, skin::kRightBorder, skin::kKnobNameBack}) all.push_back(r);
  for (const Region& r : all) {
    const auto& img = SheetImage(r.sheet);
    EXPECT_TRUE(img.Inside(r.x1, r.y1) && img.Inside(r.x2, r.y2)) << r.name;
    EXPECT_GE(Colours(img, r).size(), 2u) << r.name << " is not drawn";
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Region &a = pieces[i], &b = pieces[j];
      // The corners are inclusive, so touching on one column already counts: 0..9 and 9..12
      // overlap, 0..9 and 10..12 do not. Only coordinates are compared, not sheets, so two listed
      // pieces at the same place on different sheets would fail too.
      const bool overlap = a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
      EXPECT_FALSE(overlap) << a.name << " / " << b.name;
    }
}

TEST_F(ArtTest, CheckBoxesAndButtonFacesDifferFromEachOther) {
  const auto& skin_img = Draw_Image(kImageSkin);
  // Compares pixel by pixel at the same offset from each region's own corner. The size comes from
  // a alone, so b needs to be at least as large for the comparison to stay within it.
  auto same = [&](const Region& a, const Region& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (skin_img.At(a.x1 + x, a.y1 + y) != skin_img.At(b.x1 + x, b.y1 + y)) return false;
    return true;
  };
  EXPECT_FALSE(same(skin::kCheckTicked, skin::kCheckClear));
  EXPECT_FALSE(same(skin::kCheckDisabled, skin::kCheckClear));
  for (std::size_t i = 0; i < skin::kButtonFaces.size(); ++i)
    for (std::size_t j = i + 1; j < skin::kButtonFaces.size(); ++j)
      EXPECT_FALSE(same(skin::kButtonFaces[i], skin::kButtonFaces[j])) << i << " " << j;
}

TEST_F(ArtTest, FrameBandsTileAndTheKnobFramesKeyOnTheirCorner) {
  const auto& s = Draw_Image(kImageSkin);
  // The tiled rows (24..88) are the same colour across each row up to the right border.
  for (int y = 24; y <= 88; ++y)
    for (int x = 3; x < 795; ++x) ASSERT_EQ(s.At(x, y), s.At(3, y)) << x << "," << y;
  // Each knob frame is drawn with the colour of its pixel (1, 1) left out. The corner must carry
  // that colour so that the ground around the knob disappears, and the pixel at (16, 15) must not,
  // or the body would be left out with it.
  const auto& k = Draw_KnobSheet();
  for (int row : skin::kKnobRows)
    for (int col : skin::kKnobColumns) {
      EXPECT_EQ(k.At(col + 1, row + 1), k.At(col, row)) << "corner key";
      EXPECT_NE(k.At(col + 16, row + 15), k.At(col + 1, row + 1)) << "the knob body";
    }
}

TEST_F(ArtTest, SkinPixelsReadBackAsExactPaletteColours) {
  // Every third pixel both ways is sampled, 200 rows of 267 pixels, and the first one that matches
  // no palette entry stops the test.
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 800; x += 3) ASSERT_NE(Draw_GetImagePixelIndex(x, y, kImageSkin), kNoPaletteIndex) << x << "," << y;
  for (const auto& sw : skin::kKindSwatches) EXPECT_EQ(Draw_GetImagePixelIndex(sw.x, sw.y, kImageSkin), sw.palette_index);
  // Swatch codes and the colours they answer (0x00BBGGRR).
  const struct {
    // The code is what the caller passes, the swatch an index into kKindSwatches. Codes 0 to 5
    // name their own swatch; 56 to 59 alternate between swatches 2 and 3, and 60 to 63 between 4
    // and 5. Code 58, for example, must answer the colour of swatch 2.
    int code;
    int swatch;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {56, 2}, {58, 2}, {3, 3}, {57, 3}, {59, 3},
               {4, 4}, {60, 4}, {62, 4}, {5, 5}, {61, 5}, {63, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(Draw_KindSwatchColour(c.code), Colour(skin::kKindSwatches[c.swatch].palette_index).ToColorRef()) << c.code;
  // The values next to both accepted ranges, 0 to 5 and 56 to 63, and one far above them, must
  // answer kNoSwatch and not the colour of a neighbour.
  for (int code : {-1, 6, 55, 64, 255}) EXPECT_EQ(Draw_KindSwatchColour(code), kNoSwatch) << code;
}

TEST_F(ArtTest, PopupAndGridPiecesAreDrawnAndTheBandIsPlain) {
  const auto& s = Draw_Image(kImageSkin);
  std::vector<Region> drawn = {skin::kAboutLogo, skin::kRowFlagOff, skin::kRowFlagOn, skin::kEditArrow};
  for (const auto& l : skin::kSideLegends) {
    // The tables hold a legend's top left corner and a common size, while a Region holds inclusive
    // corners, hence the - 1: a legend 10 wide at x 20 would end at 29. Without it the check would
    // take in a column and a row of whatever lies beside the legend.
    drawn.push_back({"left legend", Sheet::Skin, l.left_x, l.left_y, l.left_x + skin::kLegendW - 1,
                     l.left_y + skin::kLegendH - 1});
    drawn.push_back({"right legend", Sheet::Skin, l.right_x, l.right_y, l.right_x + skin::kLegendW - 1,
                     l.right_y + skin::kLegendH - 1});
  }
  for (const auto& l : skin::kBottomLegends)
    drawn.push_back({"bottom legend", Sheet::Skin, l[1], l[2], l[1] + skin::kBottomLegendW - 1,
                     l[2] + skin::kBottomLegendH - 1});
  for (const Region& r : drawn) {
    EXPECT_TRUE(s.Inside(r.x1, r.y1) && s.Inside(r.x2, r.y2)) << r.name;
    EXPECT_GE(Colours(s, r).size(), 2u) << r.name << " at " << r.x1 << "," << r.y1;
  }
  // The glyphs are keyed on their pixel (1, 1), which their marks do not use.
  for (const Region& g : {skin::kRowFlagOff, skin::kRowFlagOn}) {
    // The corner must equal the key so that the glyph's ground is left out when it is drawn, and
    // the middle pixel must differ from it so that the mark itself is seen.
    EXPECT_EQ(s.At(g.x1, g.y1), s.At(g.x1 + 1, g.y1 + 1)) << g.name;
    EXPECT_NE(s.At((g.x1 + g.x2) / 2, (g.y1 + g.y2) / 2), s.At(g.x1 + 1, g.y1 + 1)) << g.name;
  }
  // Every row of the bands the screens restore from is one colour.
  for (const Region& band : {skin::kRequestNameBand, skin::kBadgeBackground, skin::kStripLabelBand,
                             skin::kPanHeadGroundShort, skin::kPanHeadGroundLong, skin::kPanHeaderBand,
                             skin::kShowNameGround})
    for (int y = band.y1; y <= band.y2; ++y)
      for (int x = std::max(band.x1, 3); x <= std::min(band.x2, 794); ++x) ASSERT_EQ(s.At(x, y), s.At(3, y)) << band.name;
  // The legend's ground is read back as a palette index, so this pixel has to match an entry
  // exactly; a shade between two entries would answer kNoPaletteIndex.
  EXPECT_NE(Draw_GetImagePixelIndex(skin::kLegendBackX, skin::kLegendBackY, kImageSkin), kNoPaletteIndex);
  // The swatches under the legends are kept.
  for (const auto& sw : skin::kKindSwatches) EXPECT_EQ(Draw_GetImagePixelIndex(sw.x, sw.y, kImageSkin), sw.palette_index);
}

TEST_F(ArtTest, LinkTitleGroundLiesInsideTheFrameBands) {
  const Region& g = skin::kLinkTitleGround;
  const Region& f = skin::kFrameBands;
  // Shared edges are allowed: the ground may reach the border of the bands but not pass it.
  EXPECT_TRUE(g.x1 >= f.x1 && g.x2 <= f.x2 && g.y1 >= f.y1 && g.y2 <= f.y2);
  EXPECT_GE(Colours(Draw_Image(kImageSkin), g).size(), 1u);
}

TEST_F(ArtTest, MeterPiecesLieOnTheMeterPictureAndDoNotOverlap) {
  // The meter picture is loaded by its resource name, since SheetImage has none to give for it.
  // The assertion on ok() has to come before value() is read.
  const auto loaded = plat::gfx::LoadPicture(plat::sys::ThisModule(), "METERS");
  ASSERT_TRUE(loaded.ok());
  const auto& img = loaded.value();
  EXPECT_EQ(img.size(), (plat::gfx::Size{skin::kMeterSheetW, skin::kMeterSheetH}));
  const auto& pieces = skin::kMeterPieces;
  for (const Region& r : pieces) {
    EXPECT_EQ(r.sheet, Sheet::Meters) << r.name;
    EXPECT_TRUE(img.Inside(r.x1, r.y1) && img.Inside(r.x2, r.y2)) << r.name;
    // Two colours would already pass as drawn elsewhere; a third is asked for here so that a flat
    // bar with an edge does not count as a gradient.
    EXPECT_GE(Colours(img, r).size(), 3u) << r.name << " is not a gradient";
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Region &a = pieces[i], &b = pieces[j];
      EXPECT_FALSE(a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2) << a.name << " / " << b.name;
    }
}

TEST_F(ArtTest, StripAndKaviPiecesAreDrawnAndDoNotOverlapTheOthers) {
  const auto& s = Draw_Image(kImageSkin);
  std::vector<Region> own(skin::kFaderTracks.begin(), skin::kFaderTracks.end());
  for (int c : skin::kCapColumns) {
    // A cap is 7 pixels wide and 15 high, as both corners count: c to c + 6 and top to top + 14.
    // The send and level caps share their columns and differ only in the row they start from.
    own.push_back({"send cap", Sheet::Skin, c, skin::kSendCapTop, c + 6, skin::kSendCapTop + 14});
    own.push_back({"level cap", Sheet::Skin, c, skin::kLevelCapTop, c + 6, skin::kLevelCapTop + 14});
  }
  for (const Region& r : {skin::kLampOn, skin::kLampCue, skin::kLampAssign, skin::kKaviColumn,
                          skin::kKaviColumnSelected})
    own.push_back(r);
  for (const Region& r : skin::kBoardHeaders) own.push_back(r);
  for (const Region& r : skin::kUnitLamps) own.push_back(r);
  for (const Region& r : own) {
    EXPECT_TRUE(s.Inside(r.x1, r.y1) && s.Inside(r.x2, r.y2)) << r.name;
    EXPECT_GE(Colours(s, r).size(), 2u) << r.name << " at " << r.x1 << "," << r.y1 << " is not drawn";
  }
  // Follower caps are the middle of a cap: a body with its index line.
  for (int c : skin::kFollowerCapColumns)
    EXPECT_GE(Colours(s, {"follower cap", Sheet::Skin, c, skin::kLevelCapTop + 2, c + 5, skin::kLevelCapTop + 12}).size(), 2u);
  // The earlier pieces are extended with the side legends and the row glyphs, then each is
  // compared with each member of own. Members of own are not compared with one another here.
  auto pieces = Pieces();
  for (const auto& l : skin::kSideLegends)
    pieces.push_back({"left legend", Sheet::Skin, l.left_x, l.left_y, l.left_x + skin::kLegendW - 1,
                      l.left_y + skin::kLegendH - 1});
  pieces.push_back(skin::kRowFlagOff);
  pieces.push_back(skin::kRowFlagOn);
  for (const Region& a : own)
    for (const Region& b : pieces)
      EXPECT_FALSE(a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2) << a.name << " / " << b.name;
  // Lit lamps differ from each other and from the dark one.
  auto piece = [&](const Region& r) { return s.Crop(plat::gfx::Rect{r.x1, r.y1, r.x2 + 1, r.y2 + 1}); };
  // The crops add 1 to x2 and y2 because Crop leaves out the right and bottom of its rectangle
  // while a Region includes them; without it a difference in the last row or column would go
  // unseen.
  EXPECT_FALSE(piece(skin::kLampOn) == piece(skin::kLampDark));
  EXPECT_FALSE(piece(skin::kLampOn) == piece(skin::kLampCue));
  EXPECT_FALSE(piece(skin::kLampCue) == piece(skin::kLampAssign));
  EXPECT_FALSE(piece(skin::kKaviColumn) == piece(skin::kKaviColumnSelected));
  // The six unit lamps are taken as two groups of three, and each lamp is compared with its
  // counterpart three places on: 0 with 3, 1 with 4, 2 with 5.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(piece(skin::kUnitLamps[i]) == piece(skin::kUnitLamps[i + 3]));
  // The bar colours are exact palette colours.
  for (int slot = 0; slot < 9; ++slot) {
    // The nine bar colours are sampled 8 pixels apart, from x 158 for slot 0 to x 222 for slot 8.
    // Both rows use the same columns, so moving the bars on the picture means changing this
    // formula too.
    const int x = 158 + 8 * slot;
    EXPECT_EQ(Draw_GetImagePixelIndex(x, skin::kBarOwnRow, kImageSkin), skin::kBarOwnColours[static_cast<std::size_t>(slot)]) << slot;
    EXPECT_EQ(Draw_GetImagePixelIndex(x, skin::kBarFollowerRow, kImageSkin),
              skin::kBarFollowerColours[static_cast<std::size_t>(slot)])
        << slot;
  }
  // The marker and the caption band lie in the plain band.
  for (int y = 30; y <= 65; ++y)
    for (int x = 3; x <= 794; ++x) ASSERT_EQ(s.At(x, y), s.At(3, y)) << x << "," << y;
  // The panels' grounds on the main window's picture are one plain colour.
  for (const Region& g : skin::kPanelGrounds) EXPECT_EQ(Colours(Draw_Image(kImageBackground), g).size(), 1u) << g.name;
}

TEST_F(ArtTest, WritesThePicturesForLooking) {
  // The files are for a person to look at. The test fails only if a picture cannot be saved; their
  // content is not compared with anything.
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("shell_skin.png"), Draw_Image(kImageSkin)).ok());
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("shell_background.png"), Draw_Image(kImageBackground)).ok());
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("shell_knobs.png"), Draw_KnobSheet()).ok());
}

}  // namespace
