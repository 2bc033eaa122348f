/*
 * Tests finding pictures and icons in a module by number or by name, and the run decoder by
 * itself. Lookups that succeed are checked by size and sample pixels; failed picture lookups must
 * name the picture and the module.
 */
#include "platform/gfx/pictures.h"

#include <gtest/gtest.h>

namespace plat::gfx {
namespace {

TEST(Pictures, ByNumberGivesTheGeneratedPixels) {
  auto img = LoadPicture(sys::ThisModule(), 101);
  ASSERT_TRUE(img) << img.error();
  ASSERT_EQ(img.value().size(), (Size{16, 8}));
  // Multiplying 0x010101 by 16 * x gives three equal channels, a grey ramp: x = 3 gives 0x303030
  // and x = 15 gives 0xF0F0F0.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(img.value().At(x, 5), Rgb::FromHex(0x010101u * 16 * x).ToPixel());
}

TEST(Pictures, ByNameIgnoresCase) {
  auto img = LoadPicture(sys::ThisModule(), "swatch");
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img.value().At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(img.value().At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(img.value().At(15, 3), 0xFF00FF00u);
}

TEST(Pictures, IconsCarryTransparency) {
  auto icon = LoadIcon(sys::ThisModule(), 7);
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon.value().size(), (Size{32, 32}));
  EXPECT_EQ(icon.value().At(3, 16) >> 24, 0u);
  EXPECT_EQ(icon.value().At(16, 16), 0xFF00A000u);
  EXPECT_EQ(icon.value().At(0, 0) >> 24, 0x80u);
  EXPECT_TRUE(LoadIcon(sys::ThisModule(), "Dot"));
}

TEST(Pictures, LibraryIconsBelongToTheLibrary) {
  // The message-box icons live in libplatform, not in this test program.
  sys::ModuleId lib{};
  // Ids 0 to 63 are tried; without a match lib keeps its default value, which the assertion below
  // is there to catch.
  for (int i = 0; i < 64; ++i)
    if (sys::ModuleName(sys::ModuleId{i}) == "platform") lib = sys::ModuleId{i};
  ASSERT_TRUE(lib.valid());
  for (const char* name : {"ERROR", "QUESTION", "WARNING", "INFORMATION"})
    EXPECT_TRUE(LoadIcon(lib, name)) << name;
  EXPECT_FALSE(LoadIcon(sys::ThisModule(), "ERROR"));
}

TEST(Pictures, MissingOnesAreReportedByName) {
  auto a = LoadPicture(sys::ThisModule(), 999);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), "picture 999 not found in module platform_gfx_tests");
  auto b = LoadPicture(sys::ThisModule(), "COMP");
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "picture \"COMP\" not found in module platform_gfx_tests");
  // A picture is not an icon and the other way round.
  EXPECT_FALSE(LoadIcon(sys::ThisModule(), 101));
  EXPECT_FALSE(LoadPicture(sys::ThisModule(), 7));
}

TEST(Pictures, DamagedRunsAreRefused) {
  // One run is a count followed by four bytes. A 2 x 2 picture needs exactly four pixels, so a
  // count of 4 is accepted, while 5 and 3 are refused, and so are a run that stops early and a
  // width of 0.
  const std::uint8_t one_run[] = {4, 1, 2, 3, 0xFF};
  EXPECT_TRUE(DecodePictureRuns(2, 2, one_run, sizeof one_run));
  const std::uint8_t too_many[] = {5, 1, 2, 3, 0xFF};
  EXPECT_FALSE(DecodePictureRuns(2, 2, too_many, sizeof too_many));
  const std::uint8_t too_few[] = {3, 1, 2, 3, 0xFF};
  EXPECT_FALSE(DecodePictureRuns(2, 2, too_few, sizeof too_few));
  const std::uint8_t cut[] = {4, 1, 2};
  EXPECT_FALSE(DecodePictureRuns(2, 2, cut, sizeof cut));
  const std::uint8_t endless[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(DecodePictureRuns(2, 2, endless, sizeof endless));
  EXPECT_FALSE(DecodePictureRuns(0, 2, one_run, sizeof one_run));
}

}  // namespace
}  // namespace plat::gfx
