/*
 * Checks the picture encoders and decoders by sending images through them and comparing what comes
 * back. BMP and PNG must return the small pattern image unchanged, while JPEG loses detail, so the
 * demonstration sheet is compared there by its dimensions and one pixel of a flat area. Saving and
 * loading use real files in a temporary folder. The last test damages valid encodings and expects
 * a refusal whose text names the cause.
 */
#include "platform/gfx/image_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/platform/gfx/demo_sheet.h"

namespace plat::gfx {
namespace {

// Pixels are 0xAARRGGBB, and the factors keep each channel within a byte: the largest values are
// alpha 216, red 180, green 200 and blue 100. With alpha set, column 0 is fully transparent yet
// has colour below the first row, so a round trip that drops the colour of invisible pixels fails.
Image Sample(bool alpha) {
  Image img(7, 5);  // odd width: BMP rows are padded
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      img.Set(x, y, (alpha ? static_cast<std::uint32_t>(x * 36) << 24 : 0xFF000000u) |
                        static_cast<std::uint32_t>(x * 30 << 16 | y * 50 << 8 | (x + y) * 10));
  return img;
}

TEST(ImageFiles, BmpRoundTripsIn24And32Bits) {
  Image opaque = Sample(false);
  // Both temporaries live until the end of the full expression, so the pointer stays valid while
  // DecodeBmp reads; encoding twice must give the same size.
  auto a = DecodeBmp(EncodeBmp(opaque, 24).data(), EncodeBmp(opaque, 24).size());
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a.value(), opaque);
  Image alpha = Sample(true);
  Bytes b32 = EncodeBmp(alpha, 32);
  auto b = DecodeImage(b32.data(), b32.size());
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b.value(), alpha);
}

TEST(ImageFiles, BmpReadsTopDownAndPalettedFiles) {
  // 2 x 2, 8-bit, top-down (negative height), palette of 2.
  Bytes f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0,
             40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0, 0, 0, 0, 0,
             8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
             0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0,  // red, blue (B, G, R, 0)
             0, 1, 0, 0, 1, 1, 0, 0};
  // Two index bytes are padded to four per row. Read top-down, row 0 is 0, 1 and row 1 is 1, 1;
  // taken bottom-up, At(0, 0) would be blue.
  auto img = DecodeBmp(f.data(), f.size());
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img.value().At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(img.value().At(1, 0), 0xFF0000FFu);
  EXPECT_EQ(img.value().At(0, 1), 0xFF0000FFu);
}

TEST(ImageFiles, PngRoundTripKeepsAlpha) {
  for (bool alpha : {false, true}) {
    auto bytes = EncodePng(Sample(alpha));
    ASSERT_TRUE(bytes) << bytes.error();
    auto img = DecodeImage(bytes.value().data(), bytes.value().size());
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img.value(), Sample(alpha));
  }
}

TEST(ImageFiles, JpegQualityChangesTheSizeAndDecodesClose) {
  Image sheet = gfx_demo::DrawDemoSheet();
  auto low = EncodeJpeg(sheet, 10), high = EncodeJpeg(sheet, 95);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low.value().size(), high.value().size());
  auto back = DecodeJpeg(high.value().data(), high.value().size());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value().size(), sheet.size());
  // A flat area survives nearly unchanged.
  std::uint32_t p = back.value().At(790, 595), q = sheet.At(790, 595);
  for (int sh : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((p >> sh) & 0xFF), static_cast<int>((q >> sh) & 0xFF), 4);
}

TEST(ImageFiles, DemoSheetSavesAsPngAndSurvivesAJpegRoundTrip) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("gfx_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Image sheet = gfx_demo::DrawDemoSheet();
  std::string png = (dir / "sheet.png").string(), jpg = (dir / "sheet.jpg").string();
  ASSERT_TRUE(SavePng(png, sheet));
  ASSERT_TRUE(SaveJpeg(jpg, sheet, 75));
  auto again = LoadImageFile(png);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value(), sheet);
  auto decoded = LoadImageFile(jpg);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded.value().size(), (Size{800, 600}));
  EXPECT_FALSE(std::filesystem::exists(png + ".tmp"));
  std::filesystem::remove_all(dir);
}

TEST(ImageFiles, SavingIntoAMissingFolderFailsCleanly) {
  auto s = SavePng("/nonexistent-folder/x.png", Sample(false));
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("/nonexistent-folder/x.png"), std::string::npos);
  auto l = LoadImageFile("/nonexistent-folder/x.png");
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error(), "cannot open /nonexistent-folder/x.png");
}

TEST(ImageFiles, BadFilesGiveAClearErrorAndNoCrash) {
  Image img = Sample(false);
  Bytes bmp = EncodeBmp(img, 24), png = EncodePng(img).value(), jpg = EncodeJpeg(img, 80).value();
  // Both helpers take the bytes by value, so each case damages its own copy and the valid
  // encodings stay usable.
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  auto poke = [](Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  Bytes huge = bmp;
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  std::mt19937 rng(5);
  Bytes noise(300);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  Bytes png_noise = png;
  // The first 40 bytes cover the signature and the 25-byte header chunk, 33 bytes in all, and the
  // last 12 are the end chunk. They stay intact, so the damage is met after the format was
  // recognised.
  for (std::size_t i = 40; i < png_noise.size() - 12; ++i) png_noise[i] = static_cast<std::uint8_t>(rng());
  Bytes jpg_noise = jpg;
  for (std::size_t i = 20; i < jpg_noise.size(); ++i) jpg_noise[i] = static_cast<std::uint8_t>(rng());

  struct Case {
    const char* name;
    Bytes data;
    const char* error_part;
  };
  // Byte 12 is the third byte of the little-endian BMP data offset, so 0x40 there adds 0x400000,
  // far past the end. Depth is at 28 and compression at 30. The PNG header CRC starts at 29: 8
  // signature, 4 length, 4 type and 13 data bytes.
  const Case cases[] = {
      {"empty", {}, "unknown picture format"},
      {"noise", noise, "unknown picture format"},
      {"BMP header only", cut(bmp, 20), "truncated BMP"},
      {"BMP pixels cut", cut(bmp, bmp.size() - 10), "truncated BMP pixel data"},
      {"BMP absurd width", huge, "BMP size out of range"},
      {"BMP 16-bit", poke(bmp, 28, 16), "unsupported BMP depth 16"},
      {"BMP compressed", poke(bmp, 30, 1), "compressed BMP"},
      {"BMP data offset past the end", poke(bmp, 12, 0x40), "truncated BMP pixel data"},
      {"PNG signature only", cut(png, 8), "bad PNG file"},
      {"PNG cut in the middle", cut(png, png.size() / 2), "bad PNG file"},
      {"PNG damaged data", png_noise, "bad PNG file"},
      {"PNG bad header CRC", poke(png, 29, png[29] ^ 0xFF), "bad PNG file"},
      {"JPEG start only", cut(jpg, 2), "not a JPEG file"},
      {"JPEG cut in the middle", cut(jpg, jpg.size() / 2), "bad JPEG file"},
      {"JPEG header cut", cut(jpg, 30), "bad JPEG file"},
      {"JPEG damaged data", jpg_noise, "bad JPEG file"},
  };
  for (const auto& k : cases) {
    auto r = DecodeImage(k.data.data(), k.data.size());
    ASSERT_FALSE(r) << k.name;
    EXPECT_NE(r.error().find(k.error_part), std::string::npos) << k.name << ": " << r.error();
  }
}

}  // namespace
}  // namespace plat::gfx
